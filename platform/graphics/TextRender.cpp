#include "platform/graphics/TextRender.h"

#include "platform/graphics/ClampedVertices.h"

#include <agg_conv_curve.h>
#include <agg_conv_transform.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "platform/graphics/AggCanvas.h"
#include "platform/graphics/FontFace.h"

namespace gdi::fonts {
namespace {

struct Observer {
  std::mutex mutex;
  TextObserver observer;
  // Read without the lock by every line drawn: an observer is a test's.
  std::atomic<bool> is_set{false};
};

Observer& TheObserver() {
  static Observer* observer = new Observer;
  return *observer;
}

// What drawing a line takes besides the line, kept by each drawing thread
// from line to line: fresh ones allocate their blocks again for every line,
// and a display draws its characters one line each.
struct LineTools {
  std::vector<PlacedGlyph> glyphs;
  agg::path_storage outlines;
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
};

LineTools& ThreadLineTools() {
  thread_local LineTools tools;
  return tools;
}

// One glyph chosen for a character: its face, whether the outline must be
// emboldened, and the scale from font units to logical units.
struct GlyphChoice {
  const GlyphOutline* glyph = nullptr;
  const FontFace* face = nullptr;
  double scale = 0;
};

GlyphChoice Choose(const TextFont& font, char32_t c, const std::shared_ptr<FontFace>& fallback) {
  auto pick = [&](const std::shared_ptr<FontFace>& regular, const std::shared_ptr<FontFace>& bold) -> GlyphChoice {
    if (!regular) return {};
    const FontFace& face = font.is_bold && bold ? *bold : *regular;
    const bool embolden = font.is_bold && !bold;
    if (const GlyphOutline* glyph = face.Glyph(c, embolden))
      return {glyph, &face, font.em_size / face.units_per_em()};
    return {};
  };
  GlyphChoice choice = pick(font.face.regular, font.face.bold);
  // A glyph the face lacks (the seven-segment face has few letters) comes
  // from the fallback face, so no character silently disappears.
  if (choice.glyph == nullptr && fallback && fallback != font.face.regular)
    choice = pick(fallback, BoldFileFor(*fallback));
  return choice;
}

}  // namespace

// The cached outlines are shared between threads, and a path's own vertex
// walk keeps its position inside it; each draw walks it with a cursor of its own.
class PathCursor {
 public:
  void Start(const agg::path_storage& path) {
    path_ = &path;
    next_ = 0;
  }
  void rewind(unsigned) { next_ = 0; }
  unsigned vertex(double* x, double* y) {
    if (!path_ || next_ >= path_->total_vertices()) return agg::path_cmd_stop;
    return path_->vertex(next_++, x, y);
  }

 private:
  const agg::path_storage* path_ = nullptr;
  unsigned next_ = 0;
};

// A glyph's outline on its way into a line's path, kept by each drawing
// thread: the curve flattening allocates its point blocks again when made
// fresh for every glyph. Its settings are never changed, so a kept one cuts
// the curves as a fresh one does.
struct GlyphWalk {
  static inline const agg::trans_affine kIdentity;
  PathCursor cursor;
  agg::conv_transform<PathCursor, const agg::trans_affine> mapped{cursor, kIdentity};
  agg::conv_curve<agg::conv_transform<PathCursor, const agg::trans_affine>> curved{mapped};
};

namespace {

GlyphWalk& ThreadGlyphWalk() {
  thread_local GlyphWalk walk;
  return walk;
}


// The pixels the rasterised line covers, inside the target and the clip.
void InkOf(const agg::rasterizer_scanline_aa<>& rasterizer, const detail::DrawTarget& target, const PixelClip& clip,
           TextRecord& record) {
  if (rasterizer.min_x() > rasterizer.max_x()) return;
  int left = std::max(rasterizer.min_x(), 0), top = std::max(rasterizer.min_y(), 0);
  int right = std::min(rasterizer.max_x() + 1, target.width), bottom = std::min(rasterizer.max_y() + 1, target.height);
  if (!clip.IsEmpty()) {
    left = std::max(left, clip.left);
    top = std::max(top, clip.top);
    right = std::min(right, clip.right);
    bottom = std::min(bottom, clip.bottom);
  }
  if (left >= right || top >= bottom) return;
  record.ink_left = left;
  record.ink_top = top;
  record.ink_right = right;
  record.ink_bottom = bottom;
  record.surface = target.pixels;
}

double FaceScale(const TextFont& font) {
  return font.face.regular ? font.em_size / font.face.regular->units_per_em() : 0;
}

}  // namespace

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void SetTextObserver(TextObserver observer) {
  Observer& o = TheObserver();
  std::lock_guard lock(o.mutex);
  o.observer = std::move(observer);
  o.is_set = static_cast<bool>(o.observer);
}

bool HasTextObserver() { return TheObserver().is_set.load(std::memory_order_relaxed); }

void TellTextObserver(const TextRecord& record) {
  TextObserver observer;
  {
    Observer& o = TheObserver();
    std::lock_guard lock(o.mutex);
    observer = o.observer;
  }
  if (observer) observer(record);
}

double TextAscent(const TextFont& font) {
  return font.face.regular ? font.face.regular->ascent() * FaceScale(font) : 0;
}

double TextLineHeight(const TextFont& font) {
  if (!font.face.regular) return 0;
  return (font.face.regular->ascent() + font.face.regular->descent()) * FaceScale(font);
}

double MeasureAdvance(const TextFont& font, std::u32string_view text) {
  const std::shared_ptr<FontFace> fallback = FallbackFace();
  double width = 0;
  for (char32_t c : text) {
    const GlyphChoice choice = Choose(font, c, fallback);
    if (choice.glyph != nullptr) width += choice.glyph->advance * choice.scale * font.x_scale;
  }
  return width;
}

agg::trans_affine MappingTransform(const Mapping& mapping) {
  const double sx = static_cast<double>(mapping.viewport_ext.cx) / mapping.window_ext.cx;
  const double sy = static_cast<double>(mapping.viewport_ext.cy) / mapping.window_ext.cy;
  return agg::trans_affine(sx, 0, 0, sy, mapping.viewport_org.x - mapping.window_org.x * sx,
                           mapping.viewport_org.y - mapping.window_org.y * sy);
}

agg::path_storage TextOutlines(const agg::trans_affine& to_device, const TextFont& font, std::u32string_view text,
                               double x, double y, TextRecord* record) {
  agg::path_storage outlines;
  TextOutlines(to_device, font, text, x, y, record, outlines);
  return outlines;
}

void LayOutLine(const agg::trans_affine& to_device, const TextFont& font, std::u32string_view text, double x,
                double y, std::vector<PlacedGlyph>& glyphs) {
  const std::shared_ptr<FontFace> fallback = FallbackFace();
  glyphs.clear();
  const double baseline = y + TextAscent(font);
  double pen_x = x;
  for (char32_t c : text) {
    const GlyphChoice choice = Choose(font, c, fallback);
    if (choice.glyph == nullptr) continue;
    PlacedGlyph& placed = glyphs.emplace_back();
    placed.glyph = choice.glyph;
    placed.face = choice.face;
    placed.to_device = agg::trans_affine_scaling(choice.scale * font.x_scale, -choice.scale);
    placed.to_device *= agg::trans_affine_translation(pen_x, baseline);
    placed.to_device *= to_device;
    pen_x += choice.glyph->advance * choice.scale * font.x_scale;
  }
}

TextRecord RecordOf(const TextFont& font, std::u32string_view text, double x, double y,
                    const std::vector<PlacedGlyph>& glyphs) {
  TextRecord record{font.requested_face, font.face.name, {}, font.em_size, font.is_bold, ToUtf8(text), x, y};
  for (const PlacedGlyph& placed : glyphs) {
    const std::string& family = placed.face->family_name();
    if (std::find(record.used_families.begin(), record.used_families.end(), family) == record.used_families.end())
      record.used_families.push_back(family);
  }
  return record;
}

void AppendGlyphOutline(const PlacedGlyph& placed, agg::path_storage& outlines) {
  GlyphWalk& walk = ThreadGlyphWalk();
  walk.cursor.Start(placed.glyph->path);
  walk.mapped.transformer(placed.to_device);
  ClampedVertices<decltype(walk.curved)> clamped(walk.curved);
  outlines.concat_path(clamped);
}

void GlyphOutlines::rewind(unsigned) {
  next_ = 0;
  walk_ = nullptr;
}

void GlyphOutlines::StartGlyph() {
  walk_ = &ThreadGlyphWalk();
  walk_->cursor.Start(glyphs_[next_].glyph->path);
  walk_->mapped.transformer(glyphs_[next_].to_device);
  walk_->curved.rewind(0);
  ++next_;
}

unsigned GlyphOutlines::vertex(double* x, double* y) {
  for (;;) {
    if (walk_ == nullptr) {
      if (next_ >= glyphs_.size()) return agg::path_cmd_stop;
      StartGlyph();
    }
    const unsigned command = walk_->curved.vertex(x, y);
    if (!agg::is_stop(command)) return command;
    walk_ = nullptr;
  }
}

void TextOutlines(const agg::trans_affine& to_device, const TextFont& font, std::u32string_view text, double x,
                  double y, TextRecord* record, agg::path_storage& outlines) {
  std::vector<PlacedGlyph> glyphs;
  LayOutLine(to_device, font, text, x, y, glyphs);
  if (record != nullptr) *record = RecordOf(font, text, x, y, glyphs);
  outlines.remove_all();
  for (const PlacedGlyph& placed : glyphs) AppendGlyphOutline(placed, outlines);
}

void DrawTextLine(const detail::DrawTarget& target, const agg::trans_affine& to_device, const TextFont& font,
                  std::u32string_view text, double x, double y, agg::rgba8 colour, const PixelClip& clip,
                  TextRecord* out) {
  TextObserver observer;
  {
    Observer& o = TheObserver();
    std::lock_guard lock(o.mutex);
    observer = o.observer;
  }
  LineTools& tools = ThreadLineTools();
  LayOutLine(to_device, font, text, x, y, tools.glyphs);
  // The record's strings cost more than a character's outline: made only
  // for someone who reads it.
  TextRecord record;
  if (observer || out != nullptr) record = RecordOf(font, text, x, y, tools.glyphs);

  if (colour.a != 0) {
    agg::path_storage& outlines = tools.outlines;
    outlines.remove_all();
    for (const PlacedGlyph& placed : tools.glyphs) AppendGlyphOutline(placed, outlines);
    agg::rasterizer_scanline_aa<>& rasterizer = tools.rasterizer;
    rasterizer.reset();
    // Glyphs far outside the picture (a huge font, a far transform) cost
    // nothing: the rasterizer keeps only what lands on the target.
    rasterizer.clip_box(0, 0, target.width, target.height);
    rasterizer.add_path(outlines);
    if (observer || out != nullptr) InkOf(rasterizer, target, clip, record);
    DrawInto(target, [&](auto& renderer) {
      if (!clip.IsEmpty()) renderer.clip_box(clip.left, clip.top, clip.right - 1, clip.bottom - 1);
      agg::render_scanlines_aa_solid(rasterizer, tools.scanline, renderer, colour);
    });
  }

  if (observer) observer(record);
  if (out != nullptr) *out = std::move(record);
}

std::u32string DecodeWindows1252(const char* text, size_t length) {
  // 0x80..0x9F differ from Latin-1; 0 marks the five unassigned codes, kept as
  // their own value as the platform's conversion does.
  static constexpr std::array<char16_t, 32> k80To9F = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u32string out;
  if (text == nullptr) return out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    out += byte >= 0x80 && byte <= 0x9F ? static_cast<char32_t>(k80To9F[byte - 0x80]) : static_cast<char32_t>(byte);
  }
  return out;
}

std::u32string FromUtf16(const char16_t* text, size_t length) {
  std::u32string out;
  if (text == nullptr) return out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else {
      out += unit;
    }
  }
  return out;
}

}  // namespace gdi::fonts
