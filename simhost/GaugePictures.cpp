#include "simhost/GaugePictures.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/graphics/PngWriter.h"

namespace simhost {

std::string GaugePictureName(const char* gauge_name, int element_index, const std::string& tag) {
  std::string name = gauge_name ? gauge_name : "gauge";
  if (element_index > 0) name += "-" + std::to_string(element_index);
  if (!tag.empty()) name += "@" + tag;
  return name + ".png";
}

namespace {

OverlayReader g_overlay_reader = nullptr;

uint16_t Rgb555(int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); }

uint16_t OverlayColour(uint8_t code) {
  struct Colour {
    uint8_t bit;
    int r, g, b;
  };
  static constexpr Colour kColours[] = {
      {128, 255, 0, 0}, {64, 255, 255, 0}, {32, 0, 255, 0}, {16, 0, 255, 255}, {8, 255, 0, 255}};
  for (const Colour& c : kColours) {
    if (!(code & c.bit)) continue;
    const int shade = (code & 0x06) ? 2 : 1;  // the dotted classes as a darker shade
    return Rgb555(c.r / shade, c.g / shade, c.b / shade);
  }
  return 0;
}

int WriteOverlayPictures(const std::string& folder, const std::string& tag, int* failures) {
  if (!g_overlay_reader) return 0;
  int written = 0;
  static constexpr const char* kNames[2][2] = {{"mfd1-overlay", "mfd2-overlay"},
                                               {"egpws-terrain-1", "egpws-terrain-2"}};
  std::vector<uint8_t> cells(kOverlayRows * kOverlayColumns);
  std::vector<uint16_t> pixels(kOverlayRows * kOverlayColumns * kOverlayCellPixels * kOverlayCellPixels);
  for (int source = 0; source < 2; ++source) {
    for (int display = 0; display < 2; ++display) {
      if (!g_overlay_reader(source, display, cells.data(), static_cast<int32_t>(cells.size()))) continue;
      OverlayCodesToRgb555(cells.data(), pixels.data());
      const std::string path = folder + "/" + GaugePictureName(kNames[source][display], 0, tag);
      const int width = kOverlayColumns * kOverlayCellPixels;
      const gdi::PngWriteResult result =
          gdi::WritePngRgb555(path, width, kOverlayRows * kOverlayCellPixels, width * 2, pixels.data());
      if (result == gdi::PngWriteResult::kOk) {
        ++written;
      } else {
        std::fprintf(stderr, "kvz27-host: cannot write %s: %s\n", path.c_str(), gdi::Describe(result));
        if (failures) ++*failures;
      }
    }
  }
  return written;
}

}  // namespace

void SetOverlayReader(OverlayReader reader) { g_overlay_reader = reader; }

void OverlayCodesToRgb555(const uint8_t* cells, uint16_t* pixels) {
  const int width = kOverlayColumns * kOverlayCellPixels;
  for (int y = 0; y < kOverlayRows * kOverlayCellPixels; ++y) {
    const int row = kOverlayRows - 1 - y / kOverlayCellPixels;
    for (int x = 0; x < width; ++x)
      pixels[y * width + x] = OverlayColour(cells[row * kOverlayColumns + x / kOverlayCellPixels]);
  }
}

int WriteGaugePictures(const std::vector<gauge::GaugeHeader*>& gauges, const std::string& folder,
                       const std::string& tag, int* failures) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int written = 0;
  for (const gauge::GaugeHeader* g : gauges) {
    if (!g || !g->elements_list) continue;
    int index = 0;
    for (const gauge::ElementHeader* e = *g->elements_list; e; e = e->next, ++index) {
      const gauge::ImageBuffer& image = e->image;
      if (!image.pixels || image.width <= 0 || image.height <= 0) continue;
      const std::string path = folder + "/" + GaugePictureName(g->gauge_name, index, tag);
      const gdi::PngWriteResult result =
          gdi::WritePngRgb555(path, image.width, image.height, image.stride_bytes, image.pixels);
      if (result == gdi::PngWriteResult::kOk) {
        ++written;
      } else {
        std::fprintf(stderr, "kvz27-host: cannot write %s: %s\n", path.c_str(), gdi::Describe(result));
        if (failures) ++*failures;
      }
    }
  }
  return written + WriteOverlayPictures(folder, tag, failures);
}

int GaugePictureSchedule::Frame(const std::vector<gauge::GaugeHeader*>& gauges, double t_s) {
  if (!IsEnabled() || interval_s_ <= 0) return 0;
  if (next_s_ == 0) next_s_ = interval_s_;
  if (t_s + 1e-9 < next_s_) return 0;
  next_s_ += interval_s_;
  char tag[32];
  std::snprintf(tag, sizeof tag, "%gs", std::round(t_s * 1000.0) / 1000.0);
  return WriteGaugePictures(gauges, folder_, tag, &failures_);
}

int GaugePictureSchedule::Finish(const std::vector<gauge::GaugeHeader*>& gauges) {
  return IsEnabled() ? WriteGaugePictures(gauges, folder_, {}, &failures_) : 0;
}

}  // namespace simhost
