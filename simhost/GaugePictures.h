#pragma once
// Writes what the pilot would see of the module's gauges as PNG files: one
// composed picture per gauge, one of the flight displays side by side, and on
// request the image of each gauge element on its own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gauge/Gauge.h"

namespace simhost {

// The file of a gauge's composed picture, <gauge name>.png (element_index
// below 0), or of its element n, <gauge name>-<n>.png, with an optional tag
// before the extension (<gauge name>@12s.png).
inline constexpr int kComposedPicture = -1;
std::string GaugePictureName(const char* gauge_name, int element_index, const std::string& tag);

// An RGB555 picture, rows top-down, no padding.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Whether the host shows an element (its pixels aside): not hidden, and not
// waiting for its first picture; a static image has its picture from the
// start.
bool IsElementShown(const gauge::ElementHeader& e);

// The gauge as its window shows it: every element with pixels that is not
// hidden, in list order, at its position. An element whose pixels carry bit
// 15 (a popup's screen masked with its window) is drawn only where that bit
// is set, so the bezel shows around it; on a virtual-cockpit sheet
// ("VC_sheet..." gauges, one texture) every element is drawn so, its
// transparent pixels left out. Empty when no element has pixels.
bool IsVirtualCockpitSheet(const gauge::GaugeHeader& gauge);
Picture ComposeGaugePicture(const gauge::GaugeHeader& gauge);

// A window of panel gauges as the host shows it: each gauge's shown elements
// at their places in the window (a panel loads its elements there: its
// header's x and y plus their places in the panel), in list order; pixels
// without bit 15 are transparent.
// Empty when nothing is shown.
Picture ComposeWindowPicture(const std::vector<const gauge::GaugeHeader*>& gauges);

// The pictures of the host's shown panel windows, by file name stem
// ("window-70"); each png writes them beside the gauges' pictures.
struct NamedPicture {
  std::string name;
  Picture picture;
};
using WindowPictureSource = std::vector<NamedPicture> (*)(void* context);
// Null, the default, writes none.
void SetWindowPictureSource(WindowPictureSource source, void* context);

// The flight displays of the cockpit, side by side with their names under
// each: PFD, engine display, MFD and standby. Gauges missing or without
// pixels are left out; empty when none has any.
struct CockpitDisplay {
  const char* gauge_name;
  const char* label;
};
inline constexpr CockpitDisplay kCockpitDisplays[] = {
    {"PFD1_gauge", "PFD"}, {"ED_gauge", "ENGINE DISPLAY"}, {"MFD1_gauge", "MFD"}, {"STBYPOPUP_gauge", "STANDBY"}};
Picture ComposeCockpitPicture(const std::vector<gauge::GaugeHeader*>& gauges);

// Writes text in capitals, digits and a few signs (others as blanks) with a
// small built-in 5 x 7 font, each dot scale x scale pixels, its top left at (x, y).
void DrawPictureText(Picture& picture, int x, int y, const char* text, int scale, uint16_t colour);

// Writes the composed picture of each gauge and cockpit.png into folder
// (made when missing), with elements also each element image with pixels
// on its own, and with an overlay reader set the overlay pictures
// mfd<1|2>-overlay and egpws-terrain-<1|2>. Returns the number of files
// written; failures are reported on stderr and counted in *failures when
// given.
int WriteGaugePictures(const std::vector<gauge::GaugeHeader*>& gauges, const std::string& folder,
                       const std::string& tag = {}, int* failures = nullptr, bool elements = false);

// Where the overlay colour codes come from (the host port's read_overlay);
// null, the default, writes no overlay pictures.
using OverlayReader = bool (*)(int32_t source, int32_t display, uint8_t* cells, int32_t capacity);
void SetOverlayReader(OverlayReader reader);

// The overlay colour codes of one display as a small picture, row 0 (at the
// aircraft) at the bottom, each cell 3 x 3 pixels: 8 magenta, 16 cyan,
// 32 green, 64 yellow, 128 red by the highest such bit, a darker shade when
// bit 2 or 4 is set as well, 0 black.
void OverlayCodesToRgb555(const uint8_t* cells, uint16_t* pixels);
inline constexpr int kOverlayRows = 75;
inline constexpr int kOverlayColumns = 104;
inline constexpr int kOverlayCellPixels = 3;

// When pictures are due during a run: every interval_s simulated seconds
// (0: only at the end).
class GaugePictureSchedule {
 public:
  GaugePictureSchedule(std::string folder, double interval_s, bool elements = false)
      : folder_(std::move(folder)), interval_s_(interval_s), elements_(elements) {}
  bool IsEnabled() const { return !folder_.empty(); }
  // Runs before each picture is written (the host's settle; none by default).
  void SetSettle(std::function<void()> settle) { settle_ = std::move(settle); }
  // Called once per frame at simulated time t_s; writes tagged pictures when due.
  int Frame(const std::vector<gauge::GaugeHeader*>& gauges, double t_s);
  // Called at the end of the run: the untagged pictures.
  int Finish(const std::vector<gauge::GaugeHeader*>& gauges);
  // Pictures that were due but could not be written, over the whole run.
  int Failures() const { return failures_; }

 private:
  std::string folder_;
  double interval_s_;
  bool elements_;
  std::function<void()> settle_;
  double next_s_ = 0;
  int failures_ = 0;
};

}  // namespace simhost
