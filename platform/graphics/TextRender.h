#pragma once
// Internal to the drawing stand-in: lays out and draws one line of text with
// FreeType outlines through AGG. GDI's TextOut and DrawText and GDI+'s
// DrawString all come here.
#include <agg_color_rgba.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/FontFaces.h"
#include "platform/graphics/ObjectTable.h"
#include "platform/graphics/TextRecords.h"

namespace gdi::fonts {

class FontFace;
struct GlyphOutline;
struct GlyphWalk;

struct TextFont {
  std::string requested_face;
  ResolvedFace face;
  double em_size = 16;  // logical units
  double x_scale = 1;   // GDI fonts with a width of their own are narrowed or widened
  bool is_bold = false;
};

// Line metrics in logical units.
double TextAscent(const TextFont& font);
double TextLineHeight(const TextFont& font);
// The sum of the advances: where the next character would start.
double MeasureAdvance(const TextFont& font, std::u32string_view text);

// The affine map from logical units to pixels of a device context.
agg::trans_affine MappingTransform(const Mapping& mapping);

// Device coordinates are held to a range the rasterizer's integer cells can
// take: a huge font or position would otherwise convert out of range. The
// picture lies well inside, so only geometry far off it is bent. Inline, as
// every vertex of every shape passes through it.
inline double ClampDeviceCoordinate(double v) {
  constexpr double kLimit = 1 << 20;
  if (!(v > -kLimit)) return -kLimit;  // NaN goes here too
  return v < kLimit ? v : kLimit;
}

// Pixel rectangle, right and bottom outside; no clip when empty.
struct PixelClip {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

// One glyph of a laid-out line: its outline, the face it came from and the
// map from its font units to device units.
struct PlacedGlyph {
  const GlyphOutline* glyph = nullptr;
  const FontFace* face = nullptr;
  agg::trans_affine to_device;
};

// The line's glyphs as TextOutlines places them, with the top of its line
// box at (x, y) in logical units; into glyphs (emptied first).
void LayOutLine(const agg::trans_affine& to_device, const TextFont& font, std::u32string_view text, double x,
                double y, std::vector<PlacedGlyph>& glyphs);
// What the line asked for and the families its laid-out glyphs came from.
TextRecord RecordOf(const TextFont& font, std::u32string_view text, double x, double y,
                    const std::vector<PlacedGlyph>& glyphs);
// Appends the glyph's outline in device units, curves flattened and
// coordinates clamped, as TextOutlines gives it.
void AppendGlyphOutline(const PlacedGlyph& placed, agg::path_storage& outlines);

// The outlines of a line's placed glyphs one after the other, as
// AppendGlyphOutline appends them to a path, as a vertex source walked
// straight from the glyphs (not clamped): a line at a new place is walked
// once, into the rasteriser, with no path between.
class GlyphOutlines {
 public:
  explicit GlyphOutlines(const std::vector<PlacedGlyph>& glyphs) : glyphs_(glyphs) {}
  void rewind(unsigned path_id);
  unsigned vertex(double* x, double* y);

 private:
  void StartGlyph();
  const std::vector<PlacedGlyph>& glyphs_;
  size_t next_ = 0;  // the glyph after the one being walked
  GlyphWalk* walk_ = nullptr;  // the drawing thread's, walking glyph next_ - 1; null between glyphs
};

// The outlines of the line's glyphs in device units, curves flattened and
// coordinates clamped, with the top of its line box at (x, y) in logical
// units and the glyphs on the baseline one ascent below; record, when given,
// receives what was asked for and the faces the glyphs came from.
agg::path_storage TextOutlines(const agg::trans_affine& to_device, const TextFont& font, std::u32string_view text,
                               double x, double y, TextRecord* record);
// The same into outlines (emptied first), whose storage is kept for the next line.
void TextOutlines(const agg::trans_affine& to_device, const TextFont& font, std::u32string_view text, double x,
                  double y, TextRecord* record, agg::path_storage& outlines);

// Draws the line with the top of its line box at (x, y) in logical units and
// the glyphs on the baseline one ascent below, through to_device onto the
// target, and tells the text observer (and record, when given). Nothing is
// drawn for alpha 0.
void DrawTextLine(const detail::DrawTarget& target, const agg::trans_affine& to_device, const TextFont& font,
                  std::u32string_view text, double x, double y, agg::rgba8 colour, const PixelClip& clip,
                  TextRecord* record = nullptr);

// Windows-1252 to code points, as the platform reads 8-bit text.
std::u32string DecodeWindows1252(const char* text, size_t length);
std::u32string FromUtf16(const char16_t* text, size_t length);
std::string ToUtf8(std::u32string_view text);

}  // namespace gdi::fonts

namespace gdiplus {
class Font;
// The face, size and style a GDI+ font draws with.
gdi::fonts::TextFont TextFontOf(const Font& font);
}  // namespace gdiplus
