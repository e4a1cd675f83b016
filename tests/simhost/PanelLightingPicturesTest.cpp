// The pictures the host_panel_lighting run wrote of the FMS popup: at night
// the unit's body is darker than at noon, and the dome light brightens it
// again. Run by the host_panel_lighting_pictures test, which names the
// picture folder; skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/Picture.h"

namespace {

// Mean of the three channels over a strip of the body above the screen and
// the keys, inside the bitmap's frame.
double BodyBrightness(const std::string& path) {
  RgbPicture picture;
  EXPECT_TRUE(ReadPng(path, &picture)) << path;
  constexpr int32_t kLeft = 2, kTop = 2, kRight = 286, kBottom = 20;
  if (picture.width <= kRight || picture.height <= kBottom) {
    ADD_FAILURE() << path << " is " << picture.width << " x " << picture.height;
    return 0;
  }
  double sum = 0;
  for (int32_t y = kTop; y < kBottom; ++y)
    for (int32_t x = kLeft; x < kRight; ++x) {
      const uint8_t* p = picture.At(x, y);
      sum += p[0] + p[1] + p[2];
    }
  return sum / (3.0 * (kRight - kLeft) * (kBottom - kTop));
}

TEST(PanelLightingPictures, NightIsDarkerThanNoonAndTheDomeLightBrightensTheBody) {
  const char* folder = std::getenv("KVZ_PANEL_LIGHTING_PICTURES");
  if (!folder) GTEST_SKIP() << "run by host_panel_lighting_pictures, after host_panel_lighting";
  const std::string at = std::string(folder) + "/FMSPOPUP_gauge@";
  const double noon = BodyBrightness(at + "noon.png");
  const double night = BodyBrightness(at + "night.png");
  const double dome = BodyBrightness(at + "night-dome.png");
  EXPECT_LT(night, noon * 0.5) << "noon " << noon << ", night " << night;
  EXPECT_GT(dome, night * 1.5) << "night " << night << ", dome light " << dome;
}

}  // namespace
