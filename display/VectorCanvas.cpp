#include "display/VectorCanvas.h"

#include "platform/graphics/ClampedVertices.h"

#include <agg_basics.h>
#include <agg_conv_close_polygon.h>
#include <agg_conv_curve.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
// The library's span walk reads its span pointers only after setting them,
// which the optimiser cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <agg_scanline_boolean_algebra.h>
#pragma GCC diagnostic pop
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>
#include <agg_trans_viewport.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/graphics/FontFace.h"
#include "platform/graphics/FontFaces.h"
#include "platform/graphics/RasterCache.h"
#include "platform/graphics/TextRender.h"

namespace {

using PixelFormat = agg::pixfmt_rgb555;
using BaseRenderer = agg::renderer_base<PixelFormat>;
using SolidRenderer = agg::renderer_scanline_aa_solid<BaseRenderer>;
using Rasterizer = agg::rasterizer_scanline_aa<>;
using FontEngine = agg::font_engine_freetype_int32;
using FontCache = agg::font_cache_manager<FontEngine>;
// The cache keeps glyphs of up to this many engine states (height, hinting,
// transform). When a new state finds the pool full the library shifts its
// table with an overlapping memcpy, which is undefined behaviour: the canvas
// starts a fresh cache before that can happen.
constexpr unsigned kFontCacheStates = 32;

constexpr double kMinScale = 0.00001;
// A dashed path is cut into at most this many dashes; a finer dash over a
// long path would cost without end, so such a stroke is not drawn.
constexpr double kMaxDashes = 100000;
// Glyphs are built by the font engine in 26.6 fixed point; an em larger than
// this many device pixels is not drawn.
constexpr double kMaxDeviceEm = 2048;
// World coordinates are held to this size: strokes are built in world units,
// and a squared length beyond double's range would collapse a stroke.
constexpr double kWorldLimit = 1e12;
constexpr int32_t kMaxSide = 1 << 16;
constexpr int kMinEllipseSteps = 8;
constexpr int kMaxEllipseSteps = 4096;

bool AreFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

double HeldWorld(double v) { return std::clamp(v, -kWorldLimit, kWorldLimit); }


agg::rgba8 Opaque(uint32_t colour) {
  return agg::rgba8((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, 0xFF);
}

// A non-zero colour is opaque; 0 stays transparent and draws nothing.
agg::rgba8 StrokeColour(uint32_t colour) {
  agg::rgba8 c = Opaque(colour);
  if (colour == 0) c.a = 0;
  return c;
}

// The step count the ellipse generator derives from the radii at scale 1,
// held to a range so a huge radius costs a bounded number of vertices.
unsigned EllipseSteps(double rx, double ry) {
  const double ra = (std::fabs(rx) + std::fabs(ry)) / 2;
  if (!(ra > 0)) return kMinEllipseSteps;
  const double da = std::acos(ra / (ra + 0.125)) * 2;
  const double steps = da > 0 ? std::round(2 * std::numbers::pi / da) : kMaxEllipseSteps;
  return static_cast<unsigned>(std::clamp(steps, double{kMinEllipseSteps}, double{kMaxEllipseSteps}));
}

double PathLength(agg::path_storage& path) {
  double length = 0;
  double last_x = 0, last_y = 0;
  path.rewind(0);
  double x, y;
  unsigned command;
  while (!agg::is_stop(command = path.vertex(&x, &y))) {
    if (agg::is_line_to(command)) length += std::hypot(x - last_x, y - last_y);
    if (agg::is_vertex(command)) {
      last_x = x;
      last_y = y;
    }
  }
  return length;
}

// The horizontal scale that gives the face an average character width of
// (text height / 2.2) truncated at an em of height, as a logical font asked
// for with that width is drawn; a width of 0 asks for the face's own.
double AverageWidthScale(const gdi::fonts::FontFace& face, double text_height, double height) {
  const double width = std::trunc(text_height / 2.2);
  const double average = face.average_width() * height / face.units_per_em();
  return width > 0 && average > 0 ? width / average : 1;
}

// The size, hinting and linear transform last given to a font's engine:
// every change renames the engine's glyph cache, which costs a formatted
// signature, so a text in the same state as the last changes nothing.
struct EngineState {
  bool is_set = false;
  bool hinting = false;
  double height = 0;
  double linear[4] = {};

  bool operator==(const EngineState&) const = default;
};

struct FontRecord {
  bool in_use = false;
  EngineState engine_state;
  std::array<char, VectorCanvas::kMaxFaceName + 1> name{};
  std::unique_ptr<FontEngine> engine;
  std::unique_ptr<FontCache> cache;
  std::vector<EngineState> cached_states;  // the engine states the cache holds glyphs of
  // The registry face the engine reads its bytes from; held so they stay.
  gdi::fonts::ResolvedFace face;
  bool face_loaded = false;
  bool face_failed = false;
};

// What one text drew, glyph after glyph: the rasteriser's spans as the
// solid renderer blended them, so the same text at the same place in the
// same state blends them again without rasterising.
struct TextSpans {
  struct Span {
    int32_t x;
    int32_t y;
    int32_t length;  // below 0: a run of -length pixels of one cover
    int32_t covers;  // offset of the span's covers
  };
  std::vector<Span> spans;
  std::vector<agg::int8u> covers;
  double start_x = 0;  // pen start after alignment, device pixels
  double start_y = 0;
  double advance = 0;
  int32_t glyphs = 0;

  size_t Bytes() const { return sizeof *this + spans.size() * sizeof(Span) + covers.size(); }
};

void WidenInk(CanvasRecord& record, int left, int top, int right, int bottom) {
  if (record.ink_left >= record.ink_right) {
    record.ink_left = left, record.ink_top = top, record.ink_right = right, record.ink_bottom = bottom;
    return;
  }
  record.ink_left = std::min(record.ink_left, left);
  record.ink_top = std::min(record.ink_top, top);
  record.ink_right = std::max(record.ink_right, right);
  record.ink_bottom = std::max(record.ink_bottom, bottom);
}

// The solid renderer, also handing every span it blends (x, y, length as
// the scanline gives it, covers) to tap: to keep a text's spans, or to widen
// its ink box by what a clip shape leaves of a glyph.
template <class Solid, class Tap>
class TappedRenderer {
 public:
  TappedRenderer(Solid& solid, Tap tap) : solid_(solid), tap_(std::move(tap)) {}
  void prepare() { solid_.prepare(); }
  template <class Scanline>
  void render(const Scanline& scanline) {
    const int y = scanline.y();
    auto span = scanline.begin();
    for (unsigned n = scanline.num_spans(); n > 0; --n, ++span) tap_(span->x, y, span->len, span->covers);
    solid_.render(scanline);
  }

 private:
  Solid& solid_;
  Tap tap_;
};

// Texts kept per canvas: a few pictures' worth of a head-up display's.
constexpr size_t kTextMemoBytes = size_t{4} << 20;
constexpr size_t kTextMemoEntries = 2048;

// One glyph's spans in one font state at one fraction of a pixel, as the
// rasteriser gave them for the glyph placed kGlyphBase pixels further right
// and down: moved by whole pixels, a glyph's outline keeps every vertex's
// fraction, and so its cells and covers. A changed number in a text that
// stays in place (a readout, a scale's label) then blends the spans of its
// glyphs without rasterising them.
//
// The fraction is the pen's own, whatever it is: a narrowed face's advances
// are no round numbers, so the pens after a text's first glyph fall anywhere
// in the pixel, and the same text at the same place gives the same fractions
// again. At kGlyphBase the fraction keeps 2^-39 of a pixel, far below the
// rasteriser's 1/256 subpixel, so the cells are those of the glyph at the
// pen. Every vertex lies inside the rasterizer's clip box at positive
// coordinates, where rounding to the subpixels moves with the glyph; a glyph
// reaching the edge is rasterised in place.
struct GlyphSpans {
  std::vector<TextSpans::Span> spans;  // x and y from the placement's whole pixels
  std::vector<agg::int8u> covers;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // the vertices, from the same pixels

  size_t Bytes() const { return sizeof *this + spans.size() * sizeof(TextSpans::Span) + covers.size(); }
};
constexpr double kGlyphBase = 8192;  // past any glyph of an em of kMaxDeviceEm
// Places on this grid of a pixel are round ones: a layout's places in world
// units mapped to the picture land on it, a moving element's seldom.
constexpr double kGlyphGrid = 65536;
constexpr size_t kGlyphMemoBytes = size_t{4} << 20;
constexpr size_t kGlyphMemoEntries = 4096;

bool IsOnGlyphGrid(double fraction) {
  const double steps = fraction * kGlyphGrid;
  return steps == std::floor(steps);
}

// A vertex source keeping the bounds of the vertices it passes on.
template <class Source>
class BoundedVertices {
 public:
  explicit BoundedVertices(Source& source) : source_(source) {}
  void rewind(unsigned path_id) { source_.rewind(path_id); }
  unsigned vertex(double* x, double* y) {
    const unsigned command = source_.vertex(x, y);
    if (agg::is_vertex(command)) {
      min_x = std::min(min_x, *x);
      max_x = std::max(max_x, *x);
      min_y = std::min(min_y, *y);
      max_y = std::max(max_y, *y);
    }
    return command;
  }
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;

 private:
  Source& source_;
};

// The clip shape's rasterizer as the combining walk's second shape, its
// sweep started at the drawing's first row: for a subtraction or an
// intersection the walk passes over every clip row above the drawing
// without using it, so starting there gives the same rows after it. The
// rows and their covers are the rasterizer's own; each row's covers start
// from nothing, whichever row the sweep begins at.
class ClipRowsFrom {
 public:
  ClipRowsFrom(Rasterizer& clip, const Rasterizer& drawing) : clip_(clip), drawing_(drawing) {}
  // Called after the drawing's own rewind, whose first row is known then.
  bool rewind_scanlines() {
    if (!clip_.rewind_scanlines()) return false;
    const int start = drawing_.min_y();
    return start <= clip_.min_y() || clip_.navigate_scanline(start);
  }
  template <class Scanline>
  bool sweep_scanline(Scanline& scanline) {
    return clip_.sweep_scanline(scanline);
  }
  int min_x() const { return clip_.min_x(); }
  int min_y() const { return clip_.min_y(); }
  int max_x() const { return clip_.max_x(); }
  int max_y() const { return clip_.max_y(); }

 private:
  Rasterizer& clip_;
  const Rasterizer& drawing_;
};

}  // namespace

struct VectorCanvas::Impl {
  Impl(void* pixels, int32_t width, int32_t height, int32_t stride)
      : buffer(static_cast<agg::int8u*>(pixels), static_cast<unsigned>(width), static_cast<unsigned>(height), stride),
        format(buffer),
        base(format),
        solid(base) {
    // Only what lands on the picture is rasterised, whatever the geometry's size.
    SetRasterizerClip(0, 0, width, height);
    clip_rasterizer.clip_box(0, 0, width, height);
  }

  void SetRasterizerClip(double x1, double y1, double x2, double y2) {
    rasterizer.clip_box(x1, y1, x2, y2);
    rasterizer_clip[0] = x1;
    rasterizer_clip[1] = y1;
    rasterizer_clip[2] = x2;
    rasterizer_clip[3] = y2;
  }

  // Widens the text's ink box by the glyph's at the pen, inside the clip
  // box and the rasteriser's: for glyphs no clip shape cuts.
  void AddInk(CanvasRecord& record, const agg::glyph_cache& glyph, double pen_x, double pen_y) const {
    if (glyph.bounds.x1 > glyph.bounds.x2) return;
    const agg::rect_i& clip = base.clip_box();
    const int left = std::max({static_cast<int>(std::floor(pen_x + glyph.bounds.x1)), clip.x1,
                               static_cast<int>(std::floor(rasterizer_clip[0]))});
    const int top = std::max({static_cast<int>(std::floor(pen_y + glyph.bounds.y1)), clip.y1,
                              static_cast<int>(std::floor(rasterizer_clip[1]))});
    const int right = std::min({static_cast<int>(std::ceil(pen_x + glyph.bounds.x2)), clip.x2 + 1,
                                static_cast<int>(std::ceil(rasterizer_clip[2]))});
    const int bottom = std::min({static_cast<int>(std::ceil(pen_y + glyph.bounds.y2)), clip.y2 + 1,
                                 static_cast<int>(std::ceil(rasterizer_clip[3]))});
    if (left >= right || top >= bottom) return;
    WidenInk(record, left, top, right, bottom);
  }

  // Whether Render combines with the clip shape; else it renders the
  // rasterizer's spans as they are.
  bool IsShapeClipped(int32_t rule) {
    return HasClip() && rule >= agg::sbool_or && rule <= agg::sbool_b_minus_a;
  }

  agg::rendering_buffer buffer;
  PixelFormat format;
  BaseRenderer base;
  SolidRenderer solid;
  Rasterizer rasterizer;
  Rasterizer clip_rasterizer;
  agg::scanline_u8 scanline;
  agg::scanline_u8 clip_scanline;
  agg::scanline_u8 result_scanline;
  agg::path_storage path;
  agg::path_storage clip_path;
  agg::trans_viewport viewport;
  agg::trans_affine transform;
  std::array<FontRecord, kMaxFonts> fonts;
  int32_t font_count = 0;
  double rasterizer_clip[4] = {};  // the box the rasterizer clips to, device pixels
  // Whether clip_rasterizer holds the clip shape mapped by clip_mapping.
  bool is_clip_rasterized = false;
  double clip_mapping[6] = {};
  gdi::detail::RasterCache<TextSpans> text_memo{kTextMemoBytes, kTextMemoEntries};
  gdi::detail::RepeatFilter text_repeats;  // which missed texts are memoised
  gdi::detail::RasterKey key;
  gdi::detail::RasterCache<GlyphSpans> glyph_memo{kGlyphMemoBytes, kGlyphMemoEntries};
  gdi::detail::RasterKey glyph_key;
  gdi::detail::RepeatFilter glyph_repeats;  // which missed glyphs are memoised
  Rasterizer glyph_rasterizer;  // unclipped: glyphs at kGlyphBase
  double world_width = 0;
  double world_height = 0;

  // Blends the glyph at the pen from the glyph memo, rasterising it there at
  // its fraction first when new, and adds its spans to drawn (when given); false
  // (nothing drawn) when the pen or the glyph's place does not allow it.
  bool BlendGlyph(FontRecord& font, const EngineState& state, char32_t code, const agg::glyph_cache* glyph,
                  double pen_x, double pen_y, const agg::rgba8& paint, TextSpans* drawn) {
    const double whole_x = std::floor(pen_x);
    const double whole_y = std::floor(pen_y);
    const double fraction_x = pen_x - whole_x;
    const double fraction_y = pen_y - whole_y;
    if (rasterizer_clip[0] < 0 || rasterizer_clip[1] < 0) return false;
    glyph_key.Clear();
    glyph_key.Add(&font).Add(font.face.regular.get()).Add(state.hinting).Add(state.height);
    for (double m : state.linear) glyph_key.Add(m);
    glyph_key.Add(static_cast<uint32_t>(code)).Add(fraction_x).Add(fraction_y);
    const gdi::detail::HashedKey hashed = glyph_key.Hashed();
    const GlyphSpans* made = glyph_memo.Find(hashed);
    if (made == nullptr) {
      // A glyph at a fraction seen once (a text moving by a fraction of a
      // pixel each frame) is rasterised in place and costs no entry.
      if (!glyph_repeats.IsRepeat(hashed)) return false;
      GlyphSpans spans;
      font.cache->init_embedded_adaptors(glyph, kGlyphBase + fraction_x, kGlyphBase + fraction_y);
      agg::conv_curve<FontCache::path_adaptor_type> curves(font.cache->path_adaptor());
      BoundedVertices<decltype(curves)> bounded(curves);
      glyph_rasterizer.reset();
      glyph_rasterizer.add_path(bounded);
      spans.min_x = bounded.min_x - kGlyphBase;
      spans.min_y = bounded.min_y - kGlyphBase;
      spans.max_x = bounded.max_x - kGlyphBase;
      spans.max_y = bounded.max_y - kGlyphBase;
      if (glyph_rasterizer.rewind_scanlines()) {
        scanline.reset(glyph_rasterizer.min_x(), glyph_rasterizer.max_x());
        while (glyph_rasterizer.sweep_scanline(scanline)) {
          const int y = scanline.y() - static_cast<int>(kGlyphBase);
          auto span = scanline.begin();
          for (unsigned n = scanline.num_spans(); n > 0; --n, ++span) {
            spans.spans.push_back({span->x - static_cast<int>(kGlyphBase), y, span->len,
                                   static_cast<int32_t>(spans.covers.size())});
            spans.covers.insert(spans.covers.end(), span->covers, span->covers + (span->len > 0 ? span->len : 1));
          }
        }
      }
      glyph_rasterizer.reset();
      const size_t bytes = spans.Bytes();
      made = glyph_memo.Store(glyph_key.View(), std::move(spans), bytes);
      if (made == nullptr) return false;
    }
    // Every vertex well inside the clip box, so that no edge is cut there.
    constexpr double kMargin = 1.0 / 64;
    const bool is_inside = whole_x + made->min_x >= rasterizer_clip[0] + kMargin &&
                           whole_x + made->max_x <= rasterizer_clip[2] - kMargin &&
                           whole_y + made->min_y >= rasterizer_clip[1] + kMargin &&
                           whole_y + made->max_y <= rasterizer_clip[3] - kMargin;
    if (!is_inside)
      return made->spans.empty() && made->min_x > made->max_x;  // a glyph of no outline draws nothing anywhere
    const int dx = static_cast<int>(whole_x);
    const int dy = static_cast<int>(whole_y);
    for (const TextSpans::Span& span : made->spans) {
      const agg::int8u* covers = made->covers.data() + span.covers;
      const int x = span.x + dx;
      const int y = span.y + dy;
      if (span.length > 0)
        base.blend_solid_hspan(x, y, static_cast<unsigned>(span.length), paint, covers);
      else
        base.blend_hline(x, y, x - span.length - 1, paint, *covers);
      if (drawn == nullptr) continue;
      drawn->spans.push_back({x, y, span.length, static_cast<int32_t>(drawn->covers.size())});
      drawn->covers.insert(drawn->covers.end(), covers, covers + (span.length > 0 ? span.length : 1));
    }
    return true;
  }

  agg::trans_affine ToDevice() const {
    agg::trans_affine m = transform;
    m *= viewport.to_affine();
    return m;
  }

  void EmptyPath() {
    path.remove_all();
    rasterizer.reset();
  }

  bool HasClip() { return clip_path.total_vertices() > 0; }

  // Renders what the rasterizer holds, combined with the clip shape by the
  // rule when there is one (rules outside the library's set draw unclipped).
  void Render(agg::rgba8 colour, int32_t rule) { Render(colour, rule, solid); }
  // As Render, through a renderer that passes the spans on to the solid one.
  template <class Renderer>
  void Render(agg::rgba8 colour, int32_t rule, Renderer& renderer) {
    solid.color(colour);
    if (IsShapeClipped(rule)) {
      // The clip shape's cells stay in its rasterizer, which sweeps them
      // again for every drawing until the shape or the world window changes.
      const agg::trans_affine to_device = viewport.to_affine();
      double mapping[6];
      to_device.store_to(mapping);
      if (!is_clip_rasterized || !std::equal(mapping, mapping + 6, clip_mapping)) {
        clip_rasterizer.reset();
        agg::conv_transform<agg::path_storage, const agg::trans_affine> mapped(clip_path, to_device);
        gdi::ClampedVertices<decltype(mapped)> clamped(mapped);
        clip_rasterizer.add_path(clamped);
        std::copy(mapping, mapping + 6, clip_mapping);
        is_clip_rasterized = true;
      }
      const auto op = static_cast<agg::sbool_op_e>(rule);
      if (op == agg::sbool_a_minus_b || op == agg::sbool_and) {
        ClipRowsFrom clip_rows(clip_rasterizer, rasterizer);
        agg::sbool_combine_shapes_aa(op, rasterizer, clip_rows, scanline, clip_scanline, result_scanline, renderer);
      } else {
        agg::sbool_combine_shapes_aa(op, rasterizer, clip_rasterizer, scanline, clip_scanline, result_scanline,
                                     renderer);
      }
    } else {
      agg::render_scanlines(rasterizer, scanline, renderer);
    }
  }
};

VectorCanvas::VectorCanvas(void* pixels, int32_t width, int32_t height, double world_width, double world_height,
                           int32_t stride)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  // A picture larger than the rasteriser's range, or none, is drawn as empty.
  if (pixels == nullptr || width_ > kMaxSide || height_ > kMaxSide) width_ = height_ = 0;
  if (stride < width_ * 2) stride = width_ * 2;
  impl_ = std::make_unique<Impl>(pixels, width_, height_, stride);
  impl_->world_width = world_width > 0 && std::isfinite(world_width) ? world_width : width_;
  impl_->world_height = world_height > 0 && std::isfinite(world_height) ? world_height : height_;
  impl_->viewport.preserve_aspect_ratio(0.5, 0.5, agg::aspect_ratio_stretch);
  impl_->viewport.device_viewport(0, 0, width_, height_);
  impl_->viewport.world_viewport(0, 0, impl_->world_width, impl_->world_height);
}

VectorCanvas::~VectorCanvas() = default;

void VectorCanvas::SetWorldWindow(double offset_x, double offset_y, double scale_x, double scale_y) {
  if (!AreFinite({offset_x, offset_y})) return;
  scale_x = scale_x >= kMinScale && std::isfinite(scale_x) ? scale_x : kMinScale;
  scale_y = scale_y >= kMinScale && std::isfinite(scale_y) ? scale_y : kMinScale;
  const double half_w = impl_->world_width / (2 * scale_x);
  const double half_h = impl_->world_height / (2 * scale_y);
  impl_->viewport.world_viewport(-offset_x - half_w, -offset_y - half_h, -offset_x + half_w, -offset_y + half_h);
}

void VectorCanvas::Clear() {
  // Row by row through the stride, so padded rows are cleared to their last pixel.
  for (int32_t y = 0; y < height_; ++y) std::memset(impl_->buffer.row_ptr(y), 0, static_cast<size_t>(width_) * 2);
  impl_->EmptyPath();
  impl_->transform.reset();
}

int32_t VectorCanvas::AddFont(const char* face_name) {
  if (face_name == nullptr || impl_->font_count >= kMaxFonts) return -1;
  const size_t length = strnlen(face_name, kMaxFaceName + 1);
  if (length > kMaxFaceName) return -1;
  FontRecord& record = impl_->fonts[static_cast<size_t>(impl_->font_count)];
  record.engine = std::make_unique<FontEngine>();
  record.cache = std::make_unique<FontCache>(*record.engine, kFontCacheStates);
  std::memcpy(record.name.data(), face_name, length);
  record.name[length] = 0;
  record.in_use = true;
  ++impl_->font_count;
  if (fontIndex == -1) fontIndex = 0;
  return impl_->font_count - 1;
}

namespace {

// The face binds when it is first drawn or measured: a face registered
// after AddFont is found; an unknown name draws in the fallback face.
void BindFace(FontRecord& font) {
  if (font.face_loaded || font.face_failed) return;
  font.face = gdi::fonts::FaceRegistry::Process().Resolve(font.name.data());
  font.face_loaded = font.face.regular &&
                     font.engine->load_font(font.name.data(), 0, agg::glyph_ren_outline,
                                            reinterpret_cast<const char*>(font.face.regular->bytes().data()),
                                            static_cast<long>(font.face.regular->bytes().size()));
  font.face_failed = !font.face_loaded;
}

// Gives the font's engine the state, its glyph cache holding that state's glyphs.
void SetEngineState(FontRecord& font, const EngineState& state, const agg::trans_affine& linear) {
  const double height = state.height;
  FontEngine& engine = *font.engine;
  if (!(font.engine_state == state)) {
    // Only what changed is given again: every setter formats the engine's
    // signature anew, and two heights drawn in turn would pay for five
    // formattings a text.
    const EngineState& was = font.engine_state;
    if (!was.is_set || was.hinting != state.hinting) engine.hinting(state.hinting);
    if (!was.is_set || was.height != state.height) engine.height(height);
    if (!was.is_set) {
      engine.width(0);  // square: the width rule is in the transform
      engine.flip_y(true);
    }
    if (!was.is_set || !std::equal(std::begin(was.linear), std::end(was.linear), std::begin(state.linear)))
      engine.transform(linear);
    // A state the cache already holds finds its glyphs there again; only a
    // new one takes a place (two heights drawn in turn must not fill the
    // cache and start it afresh every few texts).
    if (std::find(font.cached_states.begin(), font.cached_states.end(), state) == font.cached_states.end()) {
      if (font.cached_states.size() + 1 >= kFontCacheStates) {
        font.cache = std::make_unique<FontCache>(engine, kFontCacheStates);
        font.cached_states.clear();
      }
      // The printable codes are loaded at a fresh cache's first text; a
      // later state (a rotated label's) loads only the glyphs it draws, as
      // each costs a hinted outline.
      const bool is_fresh = font.cached_states.empty();
      font.cached_states.push_back(state);
      if (is_fresh)
        for (unsigned code = 32; code < 128; ++code) font.cache->glyph(code);
    }
    font.engine_state = state;
  }
}

// What drawing and measuring a text both set up, so that a measured text's
// advances are those it is drawn with: the font, the device matrix, the em
// in device pixels and the engine's state for the glyphs.
struct TextSetUp {
  FontRecord* font = nullptr;
  agg::trans_affine matrix;
  agg::trans_affine linear;
  double height = 0;
  EngineState state;
};

// False where no glyph can be drawn: no text, no such font, an em that is not
// finite or outside the engine's range, a face that does not load.
bool SetUpText(const char* text, FontRecord* fonts, int32_t font_count, int32_t font_index,
               const agg::trans_affine& matrix, double text_height, bool hinting, TextSetUp& out) {
  if (text == nullptr || text[0] == 0 || font_index < 0 || font_index >= font_count) return false;
  if (!std::isfinite(text_height)) return false;
  FontRecord& font = fonts[static_cast<size_t>(font_index)];
  const double height = std::trunc(std::clamp(text_height, 0.0, kMaxDeviceEm));
  const double device_scale = std::max(std::hypot(matrix.sx, matrix.shy), std::hypot(matrix.shx, matrix.sy));
  if (!(height > 0) || !(height * device_scale <= kMaxDeviceEm)) return false;
  BindFace(font);
  if (!font.face_loaded) return false;
  // The engine takes the linear part; the pen carries the translation in
  // double, so far positions never reach the engine's fixed point. The font
  // is asked for as a logical font whose em is that height (a negative
  // logical height) and whose average character width is height / 2.2: the
  // face is narrowed (or widened) until its average character width at that
  // em is that width.
  agg::trans_affine linear = agg::trans_affine_scaling(AverageWidthScale(*font.face.regular, text_height, height), 1);
  linear *= matrix;
  linear.tx = linear.ty = 0;
  out.font = &font;
  out.matrix = matrix;
  out.linear = linear;
  out.height = height;
  out.state = {true, hinting, height, {linear.sx, linear.shy, linear.shx, linear.sy}};
  return true;
}

}  // namespace

double VectorCanvas::TextAdvance(const char* text) {
  TextSetUp set_up;
  if (!SetUpText(text, impl_->fonts.data(), impl_->font_count, fontIndex, impl_->ToDevice(), textHeight, hinting != 0,
                 set_up))
    return 0;
  const double x_scale = std::hypot(set_up.matrix.sx, set_up.matrix.shy);
  if (!(x_scale > 0)) return 0;
  FontRecord& font = *set_up.font;
  SetEngineState(font, set_up.state, set_up.linear);
  double advance_x = 0, advance_y = 0;
  for (char32_t c : gdi::fonts::DecodeWindows1252(text, std::strlen(text))) {
    if (!font.face.regular->HasGlyph(c)) continue;
    if (const agg::glyph_cache* glyph = font.cache->glyph(c)) {
      advance_x += glyph->advance_x;
      advance_y += glyph->advance_y;
    }
  }
  return std::hypot(advance_x, advance_y) / x_scale;
}

int32_t VectorCanvas::DrawText(double x, double y, const char* text, uint32_t colour, int32_t alignment) {
  if (!AreFinite({x, y})) return 0;
  TextSetUp set_up;
  if (!SetUpText(text, impl_->fonts.data(), impl_->font_count, fontIndex, impl_->ToDevice(), textHeight, hinting != 0,
                 set_up))
    return 0;
  FontRecord& font = *set_up.font;
  const agg::trans_affine& matrix = set_up.matrix;
  const agg::trans_affine& linear = set_up.linear;
  const double height = set_up.height;
  const EngineState& state = set_up.state;
  double pen_x = x, pen_y = y;
  matrix.transform(&pen_x, &pen_y);
  const size_t length = std::strlen(text);
  // A text anchored at a round place (a layout's readout or label) draws its
  // glyphs from the glyph memo; one anchored anywhere in a pixel (a scale
  // moving with the aircraft) finds its fractions seldom again, and its
  // glyphs are rasterised in place.
  const bool is_anchored = IsOnGlyphGrid(pen_x - std::floor(pen_x)) && IsOnGlyphGrid(pen_y - std::floor(pen_y));

  CanvasRecord record;
  record.kind = CanvasRecord::Kind::kText;
  record.colour = colour;
  record.clip_rule = clipRule;
  record.is_clipped = impl_->HasClip();
  record.text = text;
  record.face = font.face.name;
  record.height = height;

  const agg::rgba8 paint = StrokeColour(colour);
  // Unclipped by a shape, the text's spans, advance and glyph count depend
  // only on what the key holds; a clip shape combines with the spans, so
  // such a text is drawn afresh.
  const bool is_memo_used = paint.a != 0 && !impl_->IsShapeClipped(clipRule);
  gdi::detail::RasterKey& key = impl_->key;
  bool is_kept = false;  // missed before: its spans are recorded and kept
  if (is_memo_used) {
    key.Clear();
    key.Add(&font).Add(font.face.regular.get()).Add(state.hinting).Add(state.height);
    for (double m : state.linear) key.Add(m);
    for (double c : impl_->rasterizer_clip) key.Add(c);
    key.Add(pen_x).Add(pen_y).Add(alignment);
    key.AddBytes(text, length);
    if (const TextSpans* memo = impl_->text_memo.Find(key.View())) {
      for (const TextSpans::Span& span : memo->spans) {
        const agg::int8u* covers = memo->covers.data() + span.covers;
        if (span.length > 0)
          impl_->base.blend_solid_hspan(span.x, span.y, static_cast<unsigned>(span.length), paint, covers);
        else
          impl_->base.blend_hline(span.x, span.y, span.x - span.length - 1, paint, *covers);
        if (observer_ != nullptr)
          WidenInk(record, span.x, span.y, span.x + std::abs(span.length), span.y + 1);
      }
      record.start_x = memo->start_x;
      record.start_y = memo->start_y;
      record.advance = memo->advance;
      record.glyphs = memo->glyphs;
      if (observer_ != nullptr) observer_->records.push_back(std::move(record));
      return memo->glyphs;
    }
    // A text drawn once (a number that moves on) costs no entry.
    is_kept = impl_->text_repeats.IsRepeat(key.View());
  }

  SetEngineState(font, state, linear);
  const std::u32string codes = gdi::fonts::DecodeWindows1252(text, length);
  const gdi::fonts::FontFace& face = *font.face.regular;
  double advance = 0;
  for (char32_t c : codes) {
    if (!face.HasGlyph(c)) continue;
    if (const agg::glyph_cache* glyph = font.cache->glyph(c)) advance += glyph->advance_x;
  }
  if (alignment == 1) pen_x -= advance / 2;
  else if (alignment == 2) pen_x -= advance;
  record.start_x = pen_x;
  record.start_y = pen_y;
  record.advance = advance;

  TextSpans drawn;
  drawn.start_x = pen_x;
  drawn.start_y = pen_y;
  drawn.advance = advance;
  TappedRenderer recording(impl_->solid, [&drawn](int x, int y, int length, const agg::int8u* covers) {
    drawn.spans.push_back({x, y, length, static_cast<int32_t>(drawn.covers.size())});
    drawn.covers.insert(drawn.covers.end(), covers, covers + (length > 0 ? length : 1));
  });
  int32_t count = 0;
  for (char32_t c : codes) {
    if (!face.HasGlyph(c)) continue;
    const agg::glyph_cache* glyph = font.cache->glyph(c);
    if (glyph == nullptr) continue;
    if (is_memo_used && is_anchored &&
        impl_->BlendGlyph(font, state, c, glyph, pen_x, pen_y, paint, is_kept ? &drawn : nullptr)) {
      if (observer_ != nullptr) impl_->AddInk(record, *glyph, pen_x, pen_y);
      pen_x += glyph->advance_x;
      pen_y += glyph->advance_y;
      ++count;
      continue;
    }
    font.cache->init_embedded_adaptors(glyph, pen_x, pen_y);
    agg::conv_curve<FontCache::path_adaptor_type> curves(font.cache->path_adaptor());
    gdi::ClampedVertices<decltype(curves)> clamped(curves);
    impl_->rasterizer.reset();
    impl_->rasterizer.add_path(clamped);
    if (is_kept) {
      impl_->solid.color(paint);
      agg::render_scanlines(impl_->rasterizer, impl_->scanline, recording);
      if (observer_ != nullptr) impl_->AddInk(record, *glyph, pen_x, pen_y);
    } else if (paint.a != 0 && observer_ != nullptr) {
      const agg::rect_i& clip = impl_->base.clip_box();
      TappedRenderer ink(impl_->solid, [&clip, &record](int x, int y, int length, const agg::int8u*) {
        const int left = std::max(x, clip.x1);
        const int right = std::min(x + std::abs(length), clip.x2 + 1);
        if (left < right && y >= clip.y1 && y <= clip.y2) WidenInk(record, left, y, right, y + 1);
      });
      impl_->Render(paint, clipRule, ink);
    } else if (paint.a != 0) {
      impl_->Render(paint, clipRule);
    }
    pen_x += glyph->advance_x;
    pen_y += glyph->advance_y;
    ++count;
  }
  impl_->rasterizer.reset();
  record.glyphs = count;
  if (is_kept) {
    drawn.glyphs = count;
    const size_t bytes = drawn.Bytes();
    impl_->text_memo.Store(key.View(), std::move(drawn), bytes);
  }
  if (observer_ != nullptr) observer_->records.push_back(std::move(record));
  return count;
}

uint32_t VectorCanvas::ScaleColour(uint32_t colour, uint8_t brightness) {
  const uint32_t b = brightness;
  const uint32_t r = (((colour >> 16) & 0xFF) * b) >> 8;
  const uint32_t g = (((colour >> 8) & 0xFF) * b) >> 8;
  const uint32_t bl = ((colour & 0xFF) * b) >> 8;
  return ((r << 16) | (g << 8) | bl) & 0xF8F8F8;
}

void VectorCanvas::AddLine(double x1, double y1, double x2, double y2, uint32_t colour) {
  if (!AreFinite({x1, y1, x2, y2})) return;
  if (batching == 0) impl_->EmptyPath();
  if (x2 == kContinueLine) {
    impl_->path.line_to(HeldWorld(x1), HeldWorld(y1));
  } else {
    impl_->path.move_to(HeldWorld(x1), HeldWorld(y1));
    impl_->path.line_to(HeldWorld(x2), HeldWorld(y2));
  }
  if (batching == 0) RenderPath(colour, 0);
}

void VectorCanvas::AddEllipse(double cx, double cy, double rx, double ry, uint32_t colour) {
  if (!AreFinite({cx, cy, rx, ry})) return;
  if (batching == 0) impl_->EmptyPath();
  agg::ellipse ellipse(HeldWorld(cx), HeldWorld(cy), HeldWorld(rx), HeldWorld(ry), EllipseSteps(rx, ry));
  impl_->path.concat_path(ellipse);
  if (batching == 0) RenderPath(colour, 0);
}

namespace {

// The points of a list as one closed sub-path; false when the list holds
// no point or a coordinate that is not finite.
bool AppendPolygon(agg::path_storage& path, const double* points, int32_t byte_length) {
  if (points == nullptr || byte_length < 16) return false;
  const int32_t count = byte_length / 16;
  for (int32_t i = 0; i < 2 * count; ++i)
    if (!std::isfinite(points[i])) return false;
  path.move_to(HeldWorld(points[0]), HeldWorld(points[1]));
  for (int32_t i = 1; i < count; ++i) path.line_to(HeldWorld(points[2 * i]), HeldWorld(points[2 * i + 1]));
  path.close_polygon();
  return true;
}

bool AreFinitePoints(const double* points, int32_t byte_length) {
  if (points == nullptr || byte_length < 16) return false;
  for (int32_t i = 0; i < 2 * (byte_length / 16); ++i)
    if (!std::isfinite(points[i])) return false;
  return true;
}

}  // namespace

void VectorCanvas::AddPolygon(const double* points, int32_t byte_length, uint32_t colour, uint8_t fill) {
  if (!AreFinitePoints(points, byte_length)) return;
  if (batching == 0) impl_->EmptyPath();
  AppendPolygon(impl_->path, points, byte_length);
  if (fill != 0) impl_->path.close_polygon();
  if (batching == 0) {
    if (fill != 0) FillPath(colour);
    else RenderPath(colour, 0);
  }
}

void VectorCanvas::RenderPath(uint32_t colour, double dash) {
  Impl& impl = *impl_;
  agg::trans_affine matrix = impl.ToDevice();
  impl.rasterizer.reset();
  impl.rasterizer.filling_rule(agg::fill_non_zero);
  const double width = std::isfinite(lineWidth) ? std::fabs(lineWidth) : 0;
  bool drawable = std::isfinite(dash) && width > 0;
  if (drawable && dash != 0) {
    dash = std::fabs(dash);
    drawable = PathLength(impl.path) / dash <= kMaxDashes;
  }
  CanvasRecord record;
  record.kind = CanvasRecord::Kind::kStroke;
  record.colour = colour;
  record.dash = dash;
  record.clip_rule = clipRule;
  record.is_clipped = impl.HasClip();
  if (drawable) {
    if (dash == 0) {
      agg::conv_stroke<agg::path_storage> stroke(impl.path);
      stroke.width(width);
      agg::conv_transform<decltype(stroke)> mapped(stroke, matrix);
      gdi::ClampedVertices<decltype(mapped)> clamped(mapped);
      impl.rasterizer.add_path(clamped);
    } else {
      agg::conv_dash<agg::path_storage> dashes(impl.path);
      dashes.remove_all_dashes();
      dashes.add_dash(dash, dash);
      agg::conv_stroke<decltype(dashes)> stroke(dashes);
      stroke.width(width);
      agg::conv_transform<decltype(stroke)> mapped(stroke, matrix);
      gdi::ClampedVertices<decltype(mapped)> clamped(mapped);
      impl.rasterizer.add_path(clamped);
    }
    const agg::rgba8 paint = StrokeColour(colour);
    if (paint.a != 0) impl.Render(paint, clipRule);
  }
  impl.path.remove_all();
  impl.rasterizer.reset();
  batching = 0;
  if (observer_ != nullptr) observer_->records.push_back(std::move(record));
}

void VectorCanvas::FillPath(uint32_t colour) {
  Impl& impl = *impl_;
  impl.rasterizer.reset();
  impl.rasterizer.filling_rule(agg::fill_non_zero);
  agg::conv_close_polygon<agg::path_storage> closed(impl.path);
  agg::trans_affine matrix = impl.ToDevice();
  agg::conv_transform<decltype(closed)> mapped(closed, matrix);
  gdi::ClampedVertices<decltype(mapped)> clamped(mapped);
  impl.rasterizer.add_path(clamped);
  impl.Render(Opaque(colour), clipRule);
  impl.rasterizer.reset();
  batching = 0;
  if (observer_ != nullptr) {
    CanvasRecord record;
    record.kind = CanvasRecord::Kind::kFill;
    record.colour = colour;
    record.clip_rule = clipRule;
    record.is_clipped = impl.HasClip();
    observer_->records.push_back(std::move(record));
  }
}

void VectorCanvas::SetClipPolygon(const double* points, int32_t byte_length) {
  if (!AreFinitePoints(points, byte_length)) return;
  AppendPolygon(impl_->clip_path, points, byte_length);
  impl_->is_clip_rasterized = false;
  if (batching == 0) impl_->path.remove_all();
}

void VectorCanvas::SetClipEllipse(double cx, double cy, double rx, double ry) {
  if (!AreFinite({cx, cy, rx, ry})) return;
  agg::ellipse ellipse(HeldWorld(cx), HeldWorld(cy), HeldWorld(rx), HeldWorld(ry), EllipseSteps(rx, ry));
  impl_->clip_path.concat_path(ellipse);
  impl_->clip_path.close_polygon();
  impl_->is_clip_rasterized = false;
  if (batching == 0) impl_->path.remove_all();
}

void VectorCanvas::ClearClipPath() {
  impl_->clip_path.remove_all();
  impl_->is_clip_rasterized = false;
}

bool VectorCanvas::SetClipBox(double x1, double y1, double x2, double y2) {
  if (!AreFinite({x1, y1, x2, y2})) return false;
  const agg::trans_affine to_device = impl_->viewport.to_affine();
  to_device.transform(&x1, &y1);
  to_device.transform(&x2, &y2);
  auto pixel = [](double v) { return static_cast<int>(std::floor(gdi::fonts::ClampDeviceCoordinate(v))); };
  const int left = pixel(std::min(x1, x2));
  const int top = pixel(std::min(y1, y2));
  const int right = pixel(std::max(x1, x2)) - 1;
  const int bottom = pixel(std::max(y1, y2)) - 1;
  return impl_->base.clip_box(left, top, right, bottom);
}

void VectorCanvas::ResetClipBox() { impl_->base.reset_clipping(true); }

void VectorCanvas::ClipRasterizer(double x1, double y1, double x2, double y2) {
  if (!AreFinite({x1, y1, x2, y2})) return;
  if (x1 == x2 || y1 == y2) {
    impl_->SetRasterizerClip(0, 0, width_, height_);
    return;
  }
  const agg::trans_affine to_device = impl_->viewport.to_affine();
  to_device.transform(&x1, &y1);
  to_device.transform(&x2, &y2);
  using gdi::fonts::ClampDeviceCoordinate;
  impl_->SetRasterizerClip(ClampDeviceCoordinate(x1), ClampDeviceCoordinate(y1), ClampDeviceCoordinate(x2),
                           ClampDeviceCoordinate(y2));
}

void VectorCanvas::Translate(double dx, double dy) {
  if (!AreFinite({dx, dy})) return;
  impl_->transform *= agg::trans_affine_translation(dx, dy);
}

void VectorCanvas::Rotate(double degrees) {
  if (!std::isfinite(degrees)) return;
  impl_->transform *= agg::trans_affine_rotation(degrees * std::numbers::pi / 180);
}

void VectorCanvas::ResetTransform() { impl_->transform.reset(); }

void VectorCanvas::SetTransform(double sx, double shy, double shx, double sy, double tx, double ty) {
  if (!AreFinite({sx, shy, shx, sy, tx, ty})) return;
  impl_->transform = agg::trans_affine(sx, shy, shx, sy, tx, ty);
}

void VectorCanvas::BeginPath() {
  impl_->EmptyPath();
  batching = 1;
}
