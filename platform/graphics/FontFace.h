#pragma once
// Internal to the drawing stand-in's text sources: FreeType and AGG are heavy,
// and no public header pulls them in.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <agg_path_storage.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace gdi::fonts {

// One glyph in font units, y up as the file has it.
struct GlyphOutline {
  agg::path_storage path;
  double advance = 0;
  // The box of the path's points, curve controls included, which holds the
  // outline however it is flattened; x1 above x2 when there is no outline.
  agg::rect_d bounds{1, 1, 0, 0};
};

// A parsed font file with its outline cache. Outlines are kept unscaled, one
// per character and weight, so every size and every mapping of every surface
// draws from the same cache; the size is applied as a transform.
class FontFace {
 public:
  // The bytes stay valid while owner lives; a null owner means bytes of the
  // module's own (embedded files), valid for as long as the face can be used.
  FontFace(std::shared_ptr<const void> owner, std::span<const unsigned char> bytes, FT_Face face);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& family_name() const { return family_name_; }
  std::span<const unsigned char> bytes() const { return bytes_; }
  double units_per_em() const { return units_per_em_; }
  // Cell ascent and descent (both positive) and the average character width,
  // in font units, as the platform's text metrics take them.
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  double average_width() const { return average_width_; }

  // Draws this face in place of another whose cell is laid out otherwise:
  // glyphs at `scale` of their size, moved left by `shift` (a share of this
  // face's em), in a cell with `ascent` and `descent` (shares of the em the
  // scaled glyphs are drawn in). Call before the first glyph is taken.
  struct StandIn {
    double scale, shift, ascent, descent;
  };
  void DrawAs(const StandIn& stand_in);

  bool HasGlyph(char32_t c) const;
  // The cached outline, emboldened when asked; null when the face has no
  // glyph for the character. The pointer stays valid while the face lives.
  const GlyphOutline* Glyph(char32_t c, bool embolden) const;

 private:
  std::shared_ptr<const void> owner_;
  std::span<const unsigned char> bytes_;
  FT_Face face_;
  std::string family_name_;
  double units_per_em_ = 2048;
  double ascent_ = 0;
  double descent_ = 0;
  double average_width_ = 0;
  FT_Pos shift_ = 0;  // font units, taken off every outline's x
  mutable std::mutex mutex_;  // FreeType faces are not thread-safe
  mutable std::map<std::pair<char32_t, bool>, std::unique_ptr<GlyphOutline>> glyphs_;
  // The outlines of the characters below 128 once made, plain and
  // emboldened, found without the lock: a display's readouts take a
  // handful of them for every line, and an outline once made stays.
  static constexpr char32_t kQuickCharacters = 128;
  mutable std::array<std::atomic<const GlyphOutline*>, 2 * kQuickCharacters> quick_{};
};

}  // namespace gdi::fonts
