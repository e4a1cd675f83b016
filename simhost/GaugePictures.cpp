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
  return written;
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
