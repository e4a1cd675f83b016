// The composed third cockpit sheet that the scenario_vc-sheet3-cdu-arcdu run
// wrote at its end: each of the six screens drawn, a black screen with lit
// characters on it, where an undrawn one keeps its element's placeholder
// tint or stays black. Run by the host_vc_sheet3_pictures test, which names
// the picture folder; skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/Picture.h"

namespace {

struct Screen {
  const char* name;
  int32_t x, y, width, height;  // the screen element's place on the sheet
};

struct Count {
  int dark = 0;
  int lit = 0;
  int all = 0;
};

Count CountPixels(const RgbPicture& p, const Screen& s) {
  Count n;
  for (int32_t y = s.y; y < s.y + s.height; ++y)
    for (int32_t x = s.x; x < s.x + s.width; ++x) {
      const uint8_t* c = p.At(x, y);
      n.dark += c[0] + c[1] + c[2] < 60;
      n.lit += c[0] >= 96 || c[1] >= 96 || c[2] >= 96;
      ++n.all;
    }
  return n;
}

TEST(Sheet3Pictures, EverySheetScreenIsDrawn) {
  const char* folder = std::getenv("KVZ_VC_SHEET3_PICTURES");
  if (!folder) GTEST_SKIP() << "run by host_vc_sheet3_pictures, after scenario_vc-sheet3-cdu-arcdu";
  const std::string path = std::string(folder) + "/VC_sheet3_gauges@sheet.png";
  RgbPicture sheet;
  ASSERT_TRUE(ReadPng(path, &sheet)) << path;
  constexpr Screen kScreens[] = {
      {"CDU 1", 4, 3, 251, 160},      {"CDU 2", 261, 3, 251, 160},     {"ARCDU 1", 821, 581, 201, 200},
      {"ARCDU 2", 620, 581, 201, 200}, {"standby VHF", 894, 149, 77, 37}, {"HGS panel", 483, 671, 132, 111},
  };
  // The picture spans the shown elements from the sheet's corner (0, 0).
  for (const Screen& s : kScreens) {
    ASSERT_LE(s.x + s.width, sheet.width) << s.name;
    ASSERT_LE(s.y + s.height, sheet.height) << s.name;
    const Count n = CountPixels(sheet, s);
    EXPECT_GT(n.dark * 2, n.all) << s.name << ": a screen's black ground, not the element's placeholder";
    EXPECT_GT(n.lit, 40) << s.name << ": characters drawn";
  }
}

}  // namespace
