#pragma once
// Writes what the pilot would see of the module's gauges: the image of each
// gauge element that carries pixels, as PNG files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gauge/Gauge.h"

namespace simhost {

// The file of element n of a gauge: <gauge name>.png for the first element,
// <gauge name>-<n>.png for later ones, with an optional tag before the
// extension (<gauge name>@12s.png).
std::string GaugePictureName(const char* gauge_name, int element_index, const std::string& tag);

// Writes every element image with pixels of the gauges into folder (made
// when missing), and with an overlay reader set the overlay pictures
// mfd<1|2>-overlay and egpws-terrain-<1|2>. Returns the number of files written; failures are reported
// on stderr and counted in *failures when given.
int WriteGaugePictures(const std::vector<gauge::GaugeHeader*>& gauges, const std::string& folder,
                       const std::string& tag = {}, int* failures = nullptr);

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
  GaugePictureSchedule(std::string folder, double interval_s) : folder_(std::move(folder)), interval_s_(interval_s) {}
  bool IsEnabled() const { return !folder_.empty(); }
  // Called once per frame at simulated time t_s; writes tagged pictures when due.
  int Frame(const std::vector<gauge::GaugeHeader*>& gauges, double t_s);
  // Called at the end of the run: the untagged pictures.
  int Finish(const std::vector<gauge::GaugeHeader*>& gauges);
  // Pictures that were due but could not be written, over the whole run.
  int Failures() const { return failures_; }

 private:
  std::string folder_;
  double interval_s_;
  double next_s_ = 0;
  int failures_ = 0;
};

}  // namespace simhost
