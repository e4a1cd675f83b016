// The pictures that the sheet and panel scenario runs wrote, read back: the
// first cockpit sheet on its background with its clock digits whole, and the
// panel windows with every screen drawn to its edges, the standby instrument
// and the clock windows not covered, the power levers shown under the
// forward console. Run by the host_panel_pictures test, which names the
// folder holding the runs' picture folders; skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/support/Picture.h"

namespace {

struct Box {
  const char* name;
  int32_t x, y, width, height;
};

RgbPicture Read(const std::string& run, const std::string& file) {
  RgbPicture p;
  const std::string path = std::string(std::getenv("KVZ_PANEL_PICTURES")) + "/" + run + "/" + file;
  EXPECT_TRUE(ReadPng(path, &p)) << path;
  return p;
}

bool Same(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Pixels of the box's outer rows and columns that show the colour of the
// panel or bezel around it: a screen cut short shows it there.
int BorderShowing(const RgbPicture& p, const Box& b, const uint8_t* around) {
  int n = 0;
  for (int32_t x = b.x; x < b.x + b.width; ++x)
    n += Same(p.At(x, b.y), around) + Same(p.At(x, b.y + b.height - 1), around);
  for (int32_t y = b.y + 1; y < b.y + b.height - 1; ++y)
    n += Same(p.At(b.x, y), around) + Same(p.At(b.x + b.width - 1, y), around);
  return n;
}

int Lit(const RgbPicture& p, int32_t x0, int32_t y, int32_t width) {
  int n = 0;
  for (int32_t x = x0; x < x0 + width; ++x) {
    const uint8_t* c = p.At(x, y);
    n += c[0] >= 30 || c[1] >= 30 || c[2] >= 30;
  }
  return n;
}

class PanelPictures : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("KVZ_PANEL_PICTURES")) GTEST_SKIP() << "run by host_panel_pictures, after the scenario runs";
  }
};

TEST_F(PanelPictures, TheFirstSheetLiesOnItsBackgroundAndItsClockDigitsShowTheirTops) {
  const RgbPicture sheet = Read("scenario_vc-sheet1", "VC_sheet1_gauges.png");
  ASSERT_EQ(sheet.width, 1024) << "the sheet's full size";
  ASSERT_EQ(sheet.height, 1024);
  const uint8_t* corner = sheet.At(1010, 1010);
  EXPECT_GT(corner[0] + corner[1] + corner[2], 60) << "the background, not black";
  // The four digit windows, 49 x 13: the top segments are bars across the
  // digits, so the top two rows carry clearly more ink than the two under
  // them; a digit cut at its top shows only its side strokes there.
  for (const Box& w : {Box{"clock 1 upper", 772, 591, 49, 13}, Box{"clock 1 lower", 772, 618, 49, 13},
                       Box{"clock 2 upper", 771, 644, 49, 13}, Box{"clock 2 lower", 771, 671, 49, 13}}) {
    const int top = Lit(sheet, w.x, w.y, w.width) + Lit(sheet, w.x, w.y + 1, w.width);
    const int under = Lit(sheet, w.x, w.y + 2, w.width) + Lit(sheet, w.x, w.y + 3, w.width);
    EXPECT_GE(top, under + 12) << w.name;
    EXPECT_GT(Lit(sheet, w.x, w.y + w.height - 2, w.width), 10) << w.name << ": the bottom segments";
  }
}

TEST_F(PanelPictures, TheForwardConsoleShowsItsScreensWholeAndTheLeversUnderIt) {
  // Window 30: the forward console (938 x 540) and the lever quadrant right
  // under it.
  const RgbPicture w = Read("scenario_panels-levers-engine-start", "window-30@started.png");
  ASSERT_EQ(w.width, 938);
  ASSERT_EQ(w.height, 540 + 552);
  uint8_t console[3], quadrant[3];
  std::copy_n(w.At(5, 5), 3, console);
  std::copy_n(w.At(200, 990), 3, quadrant);
  for (const Box& s : {Box{"CDU 1", 20, 100, 251, 160}, Box{"CDU 2", 668, 100, 251, 160}})
    EXPECT_EQ(BorderShowing(w, s, console), 0) << s.name << ": its outer rows and columns drawn";
  const uint8_t* between = w.At(100, 545);
  EXPECT_GT(between[0] + between[1] + between[2], 60) << "no black band between the two";
  for (const Box& lever : {Box{"power lever 1", 312, 540 + 360, 109, 180}, Box{"power lever 2", 447, 540 + 360, 109, 180}})
    EXPECT_FALSE(Same(w.At(lever.x + lever.width / 2, lever.y + lever.height / 2), quadrant)) << lever.name;
}

TEST_F(PanelPictures, TheAftConsoleShowsItsRadioScreensWhole) {
  const RgbPicture w = Read("scenario_panels-consoles", "window-40.png");
  uint8_t console[3];
  std::copy_n(w.At(5, 5), 3, console);
  for (const Box& s : {Box{"ARCDU 1", 21, 80, 200, 200}, Box{"ARCDU 2", 600, 80, 200, 200}})
    EXPECT_EQ(BorderShowing(w, s, console), 0) << s.name << ": its outer rows and columns drawn";
}

TEST_F(PanelPictures, TheMainPanelsBezelAndClockFaceLeaveTheStandbyAndTheDigitWindowsOpen) {
  const RgbPicture w = Read("scenario_panels-main-and-side", "window-10.png");
  uint8_t bezel[3], face[3];
  std::copy_n(w.At(1018, 638), 3, bezel);
  std::copy_n(w.At(730, 415), 3, face);
  EXPECT_EQ(BorderShowing(w, {"standby", 1040, 660, 92, 72}, bezel), 0) << "the bezel is open over the screen";
  EXPECT_FALSE(Same(w.At(1086, 696), bezel)) << "the standby instrument's middle is drawn";
  for (const Box& d : {Box{"clock upper", 767, 447, 49, 13}, Box{"clock lower", 767, 486, 49, 13}})
    EXPECT_EQ(BorderShowing(w, d, face), 0) << d.name << ": not under the face or the hand";
}

}  // namespace
