#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The fonts of the drawing stand-in: font files parsed by FreeType, and the
// process-wide registry of face names that GDI fonts, GDI+ families and the
// vector canvas resolve their names through.
namespace gdi::fonts {

class FontFace;

// A name resolved to what draws it. bold is the face's own bold file where
// the registry knows one; without it bold text is an emboldened outline.
struct ResolvedFace {
  std::string name;  // the registry name that matched (or the fallback's)
  std::shared_ptr<FontFace> regular;
  std::shared_ptr<FontFace> bold;
  bool is_fallback = false;  // the name was not registered
};

// The face every unknown name resolves to, and the face a glyph missing from
// its own face is drawn from.
inline constexpr const char* kFallbackFamily = "DejaVu Sans";

// Parses a font file; null when FreeType refuses it (short, corrupt, not a
// font). Equal bytes share one parsed face.
std::shared_ptr<FontFace> ParseFace(const void* bytes, size_t size);

class FaceRegistry {
 public:
  // The process's registry, seeded with the installed faces on first use.
  static FaceRegistry& Process();

  // Registers a memory font under the family name FreeType reads from it and,
  // when given, under face_name as well. False (and nothing registered) when
  // FreeType refuses the bytes. The same bytes under a name already holding
  // them add nothing, so a module loaded again never grows the registry.
  bool AddMemoryFont(const void* bytes, size_t size, const char* face_name);

  // The face registered under the name, matched without regard to case.
  std::optional<ResolvedFace> Find(std::string_view name) const;
  // As Find, with unknown names resolved to the fallback face, as the
  // platform's font mapping substitutes a face for a missing one.
  ResolvedFace Resolve(std::string_view name) const;

  size_t Count() const;
  // For tests: drop one name, or put the installed faces back.
  void Forget(std::string_view name);
  void SeedInstalledFaces();

 private:
  FaceRegistry();
  void AddLocked(const std::string& name, const std::shared_ptr<FontFace>& face);
  ResolvedFace MakeResolved(const std::string& name, const std::shared_ptr<FontFace>& face) const;

  friend std::shared_ptr<FontFace> BoldFileFor(const FontFace& face);
  friend std::shared_ptr<FontFace> FallbackFace();

  // Looked up by any string, without making one: a face is resolved for
  // every text a display draws.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using FacesByName = std::unordered_map<std::string, std::shared_ptr<FontFace>, NameHash, std::equal_to<>>;

  mutable std::mutex mutex_;
  FacesByName by_name_;  // key in lower case
  // Bold files by the family name of their regular face.
  FacesByName bold_by_family_;
  std::shared_ptr<FontFace> fallback_;
};

// The bold file the registry knows for a face's family, or null.
std::shared_ptr<FontFace> BoldFileFor(const FontFace& face);
// The fallback face (DejaVu Sans), always there.
std::shared_ptr<FontFace> FallbackFace();

std::string LowerCase(std::string_view text);

}  // namespace gdi::fonts
