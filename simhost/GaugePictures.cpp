/*
 * Composes gauge bitmaps, panel windows and overlay codes into RGB555 pictures and saves them as
 * PNG files. A composition walks the shown elements twice, once to find the size and once to
 * paint, and both walks must use the same gauges and offsets because painting does no clipping.
 * WriteGaugePictures drives a full set: gauges, windows, the cockpit view, then overlays. Windows
 * and overlays come from callbacks held in file-wide pointers, and a null one skips its part.
 * GaugePictureSchedule decides when a set is due, and a failed file is counted without stopping
 * the rest.
 */
#include "simhost/GaugePictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/graphics/PngWriter.h"

namespace simhost {

std::string GaugePictureName(const char* gauge_name, int element_index, const std::string& tag) {
  std::string name = gauge_name ? gauge_name : "gauge";
  if (element_index >= 0) name += "-" + std::to_string(element_index);
  if (!tag.empty()) name += "@" + tag;
  return name + ".png";
}

namespace {

OverlayReader g_overlay_reader = nullptr;
WindowPictureSource g_window_source = nullptr;
void* g_window_context = nullptr;

// Channels must lie in 0..255, as nothing is clamped. The low three bits are dropped and bit 15
// stays clear: (255, 127, 0) gives 31, 15 and 0, which is 0x7DE0.
uint16_t Rgb555(int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); }

uint16_t OverlayColour(uint8_t code) {
  struct Colour {
    uint8_t bit;
    int r, g, b;
  };
  // Ordered from the highest bit down, because the loop takes the first match. Code 0x84 has bit
  // 128 and bit 4, so it is red halved to 127, or 0x3C00.
  static constexpr Colour kColours[] = {
      {128, 255, 0, 0}, {64, 255, 255, 0}, {32, 0, 255, 0}, {16, 0, 255, 255}, {8, 255, 0, 255}};
  for (const Colour& c : kColours) {
    if (!(code & c.bit)) continue;
    const int shade = (code & 0x06) ? 2 : 1;  // the dotted classes as a darker shade
    return Rgb555(c.r / shade, c.g / shade, c.b / shade);
  }
  return 0;
}

// Writes one PNG; a failure is reported on stderr and counted.
bool WritePng(const std::string& path, int width, int height, int stride_bytes, const uint16_t* pixels,
              int* failures) {
  const gdi::PngWriteResult result = gdi::WritePngRgb555(path, width, height, stride_bytes, pixels);
  if (result == gdi::PngWriteResult::kOk) return true;
  std::fprintf(stderr, "kvz27-host: cannot write %s: %s\n", path.c_str(), gdi::Describe(result));
  if (failures) ++*failures;
  return false;
}

bool WritePicture(const std::string& path, const Picture& picture, int* failures) {
  return WritePng(path, picture.width, picture.height, picture.width * 2, picture.pixels.data(), failures);
}

// Adds the pixel and size tests to IsElementShown, so that the walks below can read rows without
// checking again.
bool IsShown(const gauge::ElementHeader& e) {
  return e.image.pixels && e.image.width > 0 && e.image.height > 0 && IsElementShown(e);
}

// The stride counts bytes, not pixels, so the step is made on a byte pointer; rows may carry
// padding that a Picture does not have.
const uint16_t* ImageRow(const gauge::ImageBuffer& image, int y) {
  return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(image.pixels) +
                                           static_cast<ptrdiff_t>(y) * image.stride_bytes);
}

// Copies source into target with its top left at (x, y), clipped.
void Blit(Picture& target, const Picture& source, int x, int y) {
  // Each source pixel is copied as it is, black ones included; there is no transparency here.
  // Clipping is done per pixel, so x and y may be negative.
  for (int row = 0; row < source.height; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= target.height) continue;
    for (int col = 0; col < source.width; ++col) {
      const int tx = x + col;
      if (tx < 0 || tx >= target.width) continue;
      target.pixels[static_cast<size_t>(ty) * target.width + tx] = source.pixels[static_cast<size_t>(row) * source.width + col];
    }
  }
}

// Rows of the built-in font, five dots wide, the leftmost dot in bit 4.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'.', {0, 0, 0, 0, 0, 12, 12}},      {'@', {14, 17, 1, 13, 21, 21, 14}},
};
// The advance is one dot more than the width, which leaves the gap between letters.
constexpr int kGlyphWidth = 5, kGlyphHeight = 7, kGlyphAdvance = 6;

// Small letters are folded to capitals. Null means the font lacks the character, and
// DrawPictureText then leaves a blank of normal width.
const uint8_t* GlyphRows(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return g.rows;
  return nullptr;
}

// The first gauge with exactly this name wins; null entries and gauges without a name are passed
// over.
const gauge::GaugeHeader* FindGauge(const std::vector<gauge::GaugeHeader*>& gauges, const char* name) {
  for (const gauge::GaugeHeader* g : gauges)
    if (g && g->gauge_name && !std::strcmp(g->gauge_name, name)) return g;
  return nullptr;
}

int WriteOverlayPictures(const std::string& folder, const std::string& tag, int* failures) {
  if (!g_overlay_reader) return 0;
  int written = 0;
  static constexpr const char* kNames[2][2] = {{"mfd1-overlay", "mfd2-overlay"},
                                               {"egpws-terrain-1", "egpws-terrain-2"}};
  // Sizes are 75 x 104 = 7800 codes and 225 x 312 = 70200 pixels. Both buffers are reused for all
  // four overlays.
  std::vector<uint8_t> cells(kOverlayRows * kOverlayColumns);
  std::vector<uint16_t> pixels(kOverlayRows * kOverlayColumns * kOverlayCellPixels * kOverlayCellPixels);
  for (int source = 0; source < 2; ++source) {
    for (int display = 0; display < 2; ++display) {
      // A display the reader has nothing for is left out and does not count as a failure.
      if (!g_overlay_reader(source, display, cells.data(), static_cast<int32_t>(cells.size()))) continue;
      OverlayCodesToRgb555(cells.data(), pixels.data());
      const std::string path = folder + "/" + GaugePictureName(kNames[source][display], kComposedPicture, tag);
      const int width = kOverlayColumns * kOverlayCellPixels;
      if (WritePng(path, width, kOverlayRows * kOverlayCellPixels, width * 2, pixels.data(), failures)) ++written;
    }
  }
  return written;
}

}  // namespace

// The plain hidden flag applies to static images too; they are exempt only from the wait for a
// first picture.
bool IsElementShown(const gauge::ElementHeader& e) {
  if (e.image_flags & gauge::IMAGE_HIDDEN) return false;
  // A static image's picture is its bitmap, loaded with the gauge: it is
  // there from the start, so waiting for a first picture never hides it (a
  // cockpit sheet's background carries that flag and nothing clears it).
  return e.type == gauge::ELEMENT_TYPE_STATIC_IMAGE || !(e.image_flags & gauge::IMAGE_HIDDEN_UNTIL_PICTURE);
}

void SetOverlayReader(OverlayReader reader) { g_overlay_reader = reader; }

// The context is kept as a raw pointer and handed back on each call, so it must outlive its use by
// the source.
void SetWindowPictureSource(WindowPictureSource source, void* context) {
  g_window_source = source;
  g_window_context = context;
}

namespace {

// A gauge's shown elements at their places, shifted by (dx, dy); a place left
// of or above the picture counts as 0.
template <typename Visit>
void EachShownElement(const gauge::GaugeHeader& gauge, int dx, int dy, Visit&& visit) {
  // The sizing and painting walks share this loop so that they agree on which elements count and
  // where they lie. An element at x = -5 is moved to 0 with its full width, not cropped. The list
  // is reached through a pointer to its head, and an empty list visits nothing.
  if (!gauge.elements_list) return;
  for (const gauge::ElementHeader* e = *gauge.elements_list; e; e = e->next)
    if (IsShown(*e)) visit(*e, std::max(dx + e->x, 0), std::max(dy + e->y, 0));
}

// Only ever enlarges the picture, so several gauges can be run through it in turn. An element of
// 100 x 50 at (20, 10) needs at least 120 x 60.
void GrowToElements(Picture& picture, const gauge::GaugeHeader& gauge, int dx, int dy) {
  EachShownElement(gauge, dx, dy, [&](const gauge::ElementHeader& e, int x, int y) {
    picture.width = std::max(picture.width, x + e.image.width);
    picture.height = std::max(picture.height, y + e.image.height);
  });
}

// Paints the elements into a picture already grown to them. A masked
// element's pixels without bit 15 are transparent; an unmasked one, an image
// with no bit-15 pixel at all unless always_masked, is painted whole.
void PaintElements(Picture& picture, const gauge::GaugeHeader& gauge, int dx, int dy, bool always_masked) {
  EachShownElement(gauge, dx, dy, [&](const gauge::ElementHeader& e, int x, int y) {
    const gauge::ImageBuffer& image = e.image;
    bool masked = always_masked;
    // The search for a bit-15 pixel stops at the first row that has one; with always_masked it
    // does not run at all.
    for (int row = 0; row < image.height && !masked; ++row) {
      const uint16_t* line = ImageRow(image, row);
      masked = std::any_of(line, line + image.width, [](uint16_t p) { return (p & 0x8000) != 0; });
    }
    for (int row = 0; row < image.height; ++row) {
      const uint16_t* line = ImageRow(image, row);
      // There is no bounds check here: the target fits only because GrowToElements ran before with
      // the same gauge and offsets. Bit 15 is cleared on writing, and later elements in the list
      // cover earlier ones.
      uint16_t* out = &picture.pixels[static_cast<size_t>(y + row) * picture.width + x];
      for (int col = 0; col < image.width; ++col)
        if (!masked || (line[col] & 0x8000)) out[col] = line[col] & 0x7FFF;
    }
  });
}

}  // namespace

// All gauges are measured before any is painted, since the row length, and with it each pixel's
// index, depends on the final width. Later gauges cover earlier ones, and places nobody paints
// stay 0, black.
Picture ComposeWindowPicture(const std::vector<const gauge::GaugeHeader*>& gauges) {
  Picture picture;
  // A panel gauge's elements are placed in its window already.
  for (const gauge::GaugeHeader* g : gauges)
    if (g) GrowToElements(picture, *g, 0, 0);
  if (picture.Empty()) return {};
  picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  for (const gauge::GaugeHeader* g : gauges)
    if (g) PaintElements(picture, *g, 0, 0, true);
  return picture;
}

// Compares the first eight characters only, so numbered sheets such as VC_sheet4_gauges match; a
// gauge without a name is no sheet.
bool IsVirtualCockpitSheet(const gauge::GaugeHeader& gauge) {
  return gauge.gauge_name && std::strncmp(gauge.gauge_name, "VC_sheet", 8) == 0;
}

// The picture starts at the gauge's own origin, not at its first element: a lone element at (20,
// 10) keeps 20 black columns and 10 black rows before it.
Picture ComposeGaugePicture(const gauge::GaugeHeader& gauge) {
  Picture picture;
  GrowToElements(picture, gauge, 0, 0);
  if (picture.Empty()) return {};
  picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  // A sheet's elements are textures laid over each other: their transparent
  // pixels always show what lies below.
  PaintElements(picture, gauge, 0, 0, IsVirtualCockpitSheet(gauge));
  return picture;
}

// Text must not be null. Parts outside the picture are clipped, and x moves on even for characters
// the font lacks.
void DrawPictureText(Picture& picture, int x, int y, const char* text, int scale, uint16_t colour) {
  for (; *text; ++text, x += kGlyphAdvance * scale) {
    const uint8_t* rows = GlyphRows(*text);
    if (!rows) continue;
    for (int gy = 0; gy < kGlyphHeight * scale; ++gy) {
      const int py = y + gy;
      if (py < 0 || py >= picture.height) continue;
      for (int gx = 0; gx < kGlyphWidth * scale; ++gx) {
        const int px = x + gx;
        // Dividing by scale repeats each dot: at scale 2, gx 0 and 1 test bit 4 of the row, gx 2
        // and 3 test bit 3.
        if (px < 0 || px >= picture.width || !(rows[gy / scale] & (0x10 >> (gx / scale)))) continue;
        picture.pixels[static_cast<size_t>(py) * picture.width + px] = colour;
      }
    }
  }
}

Picture ComposeCockpitPicture(const std::vector<gauge::GaugeHeader*>& gauges) {
  // The label band is 7 x 2 + 16 = 30 pixels: the text with 8 pixels above and below it.
  constexpr int kGap = 16, kLabelScale = 2, kLabelBand = kGlyphHeight * kLabelScale + 2 * 8;
  constexpr uint16_t kBackground = 0x0C63, kLabelColour = 0x6F7B;  // dark grey panel, light grey names
  struct Placed {
    Picture picture;
    const char* label;
  };
  // The displays are composed first and kept, because the canvas size depends on all of them.
  // Their order is that of kCockpitDisplays, whatever the order of gauges.
  std::vector<Placed> placed;
  int width = kGap, height = 0;
  for (const CockpitDisplay& d : kCockpitDisplays) {
    const gauge::GaugeHeader* g = FindGauge(gauges, d.gauge_name);
    if (!g) continue;
    Picture p = ComposeGaugePicture(*g);
    if (p.Empty()) continue;
    // Counts the gap after the last letter too, so "PFD" takes 36 pixels here and 34 when drawn.
    // The canvas is thus never narrower than the columns need.
    const int label_width = static_cast<int>(std::strlen(d.label)) * kGlyphAdvance * kLabelScale;
    width += std::max(p.width, label_width) + kGap;
    height = std::max(height, p.height);
    placed.push_back({std::move(p), d.label});
  }
  if (placed.empty()) return {};
  Picture cockpit;
  cockpit.width = width;
  cockpit.height = kGap + height + kLabelBand;
  cockpit.pixels.assign(static_cast<size_t>(cockpit.width) * cockpit.height, kBackground);
  int x = kGap;
  for (const Placed& p : placed) {
    // Leaves out the gap after the last letter, so that the visible text is what gets centred.
    const int label_width = static_cast<int>(std::strlen(p.label)) * kGlyphAdvance * kLabelScale - kLabelScale;
    const int column = std::max(p.picture.width, label_width);
    // Displays are centred in their column and stand on a common lower edge: with a tallest
    // display of 400, one of 300 starts at y = 116.
    Blit(cockpit, p.picture, x + (column - p.picture.width) / 2, kGap + height - p.picture.height);
    DrawPictureText(cockpit, x + (column - label_width) / 2, kGap + height + 8, p.label, kLabelScale, kLabelColour);
    x += column + kGap;
  }
  return cockpit;
}

// The caller provides room for the full grid: 7800 codes in, 70200 pixels out.
void OverlayCodesToRgb555(const uint8_t* cells, uint16_t* pixels) {
  const int width = kOverlayColumns * kOverlayCellPixels;
  for (int y = 0; y < kOverlayRows * kOverlayCellPixels; ++y) {
    const int row = kOverlayRows - 1 - y / kOverlayCellPixels;
    for (int x = 0; x < width; ++x)
      pixels[y * width + x] = OverlayColour(cells[row * kOverlayColumns + x / kOverlayCellPixels]);
  }
}

int WriteGaugePictures(const std::vector<gauge::GaugeHeader*>& gauges, const std::string& folder,
                       const std::string& tag, int* failures, bool elements) {
  std::error_code ec;
  // With ec passed, a filesystem error does not throw; the writes below report their own failures.
  std::filesystem::create_directories(folder, ec);
  int written = 0;
  for (const gauge::GaugeHeader* g : gauges) {
    if (!g || !g->elements_list) continue;
    const Picture composed = ComposeGaugePicture(*g);
    if (!composed.Empty() &&
        WritePicture(folder + "/" + GaugePictureName(g->gauge_name, kComposedPicture, tag), composed, failures))
      ++written;
    if (!elements) continue;
    // The index counts elements without pixels as well, so a file's number is the element's place
    // in the list and does not shift when another element's image is absent.
    int index = 0;
    for (const gauge::ElementHeader* e = *g->elements_list; e; e = e->next, ++index) {
      const gauge::ImageBuffer& image = e->image;
      // Tests only for pixels, not IsElementShown, so hidden elements get a file too.
      if (!image.pixels || image.width <= 0 || image.height <= 0) continue;
      const std::string path = folder + "/" + GaugePictureName(g->gauge_name, index, tag);
      if (WritePng(path, image.width, image.height, image.stride_bytes, image.pixels, failures)) ++written;
    }
  }
  if (g_window_source)
    for (const NamedPicture& window : g_window_source(g_window_context))
      if (!window.picture.Empty() &&
          WritePicture(folder + "/" + GaugePictureName(window.name.c_str(), kComposedPicture, tag), window.picture,
                       failures))
        ++written;
  const Picture cockpit = ComposeCockpitPicture(gauges);
  if (!cockpit.Empty() && WritePicture(folder + "/" + GaugePictureName("cockpit", kComposedPicture, tag), cockpit, failures))
    ++written;
  return written + WriteOverlayPictures(folder, tag, failures);
}

int GaugePictureSchedule::Frame(const std::vector<gauge::GaugeHeader*>& gauges, double t_s) {
  if (!IsEnabled() || interval_s_ <= 0) return 0;
  // Zero means no picture has been scheduled yet; the first is due after one full interval, not at
  // time 0.
  if (next_s_ == 0) next_s_ = interval_s_;
  // The small tolerance absorbs rounding in the summed due time: 0.1 added three times is slightly
  // more than 0.3, and a frame at 0.3 must still count.
  if (t_s + 1e-9 < next_s_) return 0;
  // Moves on by one interval from the due time, not from t_s, so late frames do not make the
  // schedule drift. After a jump over several intervals, each following call writes one set until
  // it has caught up.
  next_s_ += interval_s_;
  if (settle_) settle_();
  char tag[32];
  // Rounded to milliseconds, and %g drops trailing zeros: 0.5 gives "0.5s" and 12.0 gives "12s".
  std::snprintf(tag, sizeof tag, "%gs", std::round(t_s * 1000.0) / 1000.0);
  return WriteGaugePictures(gauges, folder_, tag, &failures_, elements_);
}

// Does not look at the interval, so it also writes when no timed pictures were asked for; the
// empty tag keeps its file names apart from the timed ones.
int GaugePictureSchedule::Finish(const std::vector<gauge::GaugeHeader*>& gauges) {
  if (!IsEnabled()) return 0;
  if (settle_) settle_();
  return WriteGaugePictures(gauges, folder_, {}, &failures_, elements_);
}

}  // namespace simhost
