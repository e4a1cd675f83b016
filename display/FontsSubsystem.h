#pragma once

// The module's font table: the GDI and GDI+ fonts of the embedded font
// resources, built once at start-up and shared by every renderer.
class FontsSubsystem {
 public:
  FontsSubsystem() = default;
  ~FontsSubsystem() = default;
  FontsSubsystem(const FontsSubsystem&) = delete;
  FontsSubsystem& operator=(const FontsSubsystem&) = delete;

  // Fills the table from the embedded font resources. The resources and the
  // drawing layer come with the display renderers; until then the table stays
  // empty.
  void Build() { is_built_ = true; }
  bool IsBuilt() const { return is_built_; }

 private:
  bool is_built_ = false;
};
