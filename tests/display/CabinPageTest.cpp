/*
 * Draws the cabin pressure gauges and the caution panel into a memory surface and checks both the
 * recorded drawing calls and the finished pixels. The fixture lends its own data blocks to the
 * global block pointers, a test sets indications or lamp bytes in them, and Record runs one draw
 * with a recorder on the GDI and the GDI+ side. Needle angles come from the recorded world matrix,
 * colours from the recorded brushes, ink from the surface. The caution panel counts its calls in
 * state outside the fixture, so that state is reset around each test and the number of draws
 * before a check matters.
 */
#include "display/CabinPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AirSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "platform/graphics/CallRecorder.h"
#include "tests/display/DisplayPictureTest.h"
#include "tests/display/TextOverlap.h"

namespace {

// A screen of the given logical size, one pixel a unit, with the blocks the
// two screens read; the calls of one draw, GDI+ and GDI alike.
class SmallScreenTest : public DisplayPictureTest {
 protected:
  SmallScreenTest(int32_t width, int32_t height) : DisplayPictureTest(width, height) {}
  // The block pointers are set before the first draw because the screens read their data through
  // them. A failed ASSERT on the surface makes gtest skip the test body, so no test draws without
  // a surface, but TearDown still runs.
  void SetUp() override {
    AttachDrawing();
    drawing_.alphaMask = 0xFF000000;  // as once a display entry has run
    DisplayBlocks().Air_ = air_.get();
    DisplayBlocks().CautionWarning_ = caution_.get();
    DisplayBlocks().electricsData_ = electrics_.get();
    ResetCautionPanelState();
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, width_, height_));
  }
  void TearDown() override {
    // The surface is freed before the live objects are counted, otherwise its own GDI objects
    // would show up as left over.
    FreeDisplaySurface(&surface_);
    DisplayBlocks() = {};
    ResetCautionPanelState();
    CabinScreenInputs = {};
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  // Runs the screen once and returns the calls it made. The recorder is a local, so both
  // attachments are taken off before it is returned; a later draw would otherwise write through a
  // pointer to a dead object. The interval the screen returns is checked on each call, even when
  // nothing is drawn: the tests expect 16 from the cabin screen and 1 from the caution panel.
  gdi::CallRecorder Record(uint32_t (*screen)(gdi::HDC, gdiplus::Graphics*), uint32_t expected_interval) {
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    gdi::AttachRecorder(surface_.memory_dc, &recorder);
    EXPECT_EQ(screen(surface_.memory_dc, surface_.graphics), expected_interval);
    surface_.graphics->AttachRecorder(nullptr);
    gdi::AttachRecorder(surface_.memory_dc, nullptr);
    return recorder;
  }
  static std::vector<std::string> Texts(const gdi::CallRecorder& recorder) {
    std::vector<std::string> texts;
    for (const gdi::CallRecord& r : recorder.records)
      if (r.has_text) texts.push_back(r.text.text);
    return texts;
  }
  // Turns 0xRRGGBB into the colour a recorded brush should hold: first scaled by the drawing
  // object's brightness, then reordered, as a COLORREF keeps red in its low byte. Unscaled,
  // 0x0FAAFF would become 0x00FFAA0F.
  gdi::COLORREF GdiColour(uint32_t rgb) const {
    const uint32_t scaled = drawing_.ScaleColourRgb(rgb);
    return gdi::RGB(static_cast<uint8_t>(scaled >> 16), static_cast<uint8_t>(scaled >> 8),
                    static_cast<uint8_t>(scaled));
  }
  RgbPicture SurfacePicture() const {
    return PictureFromRgb555(surface_.pixel_width, surface_.pixel_height, surface_.row_stride_bytes, surface_.pixels);
  }
  // Counts the pixels that are not zero. The stride is in bytes and a pixel takes two, hence the
  // division by 2 to reach the start of row y.
  int Ink() const {
    int count = 0;
    for (int32_t y = 0; y < surface_.pixel_height; ++y)
      for (int32_t x = 0; x < surface_.pixel_width; ++x)
        count += surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] != 0;
    return count;
  }

  // The fixture owns the blocks and the global pointers only borrow them, so TearDown clears those
  // pointers before these members are destroyed.
  std::unique_ptr<AirSystemData> air_ = std::make_unique<AirSystemData>();
  std::unique_ptr<CautionWarningSystemData> caution_ = std::make_unique<CautionWarningSystemData>();
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
};

class CabinScreenTest : public SmallScreenTest {
 protected:
  CabinScreenTest() : SmallScreenTest(192, 81) {}
  // The clockwise rotation from twelve o'clock of the needle about (cx, 40).
  static double NeedleRotation(const gdi::CallRecorder& recorder, double cx) {
    for (const gdi::CallRecord* r : recorder.Of("FillPolygon")) {
      // A needle is known by the second recorded argument of its polygon, which lies 4 units left
      // of the pivot: 27 for the gauge at 31. Moving a pivot or changing the needle's shape means
      // changing this match too.
      if (r->arguments.size() < 9 || std::fabs(r->arguments[1] - (cx - 4)) > 0.01) continue;
      // The first row of a rotation matrix is (cos, sin), so atan2 gives the angle back, positive
      // clockwise because y grows downwards. The result lies between -180 and 180 degrees.
      const double angle = std::atan2(r->world[1], r->world[0]) * 180 / M_PI;
      return angle;
    }
    // NAN makes the caller's EXPECT_NEAR fail as well, so a missing needle cannot pass for one at
    // zero.
    ADD_FAILURE() << "no needle about x " << cx;
    return NAN;
  }
};

TEST_F(CabinScreenTest, NeedlesTurnByTheIndicationsAndTheRateIsHeldToThreeThousand) {
  struct Case {
    double psi, ft, rate;
    double diff_deg, alt_deg, rate_deg;
    const char* note;
  };
  // The angles follow 45 degrees per PSI, 0.015 degrees per foot and, for the rate, -90 plus 0.045
  // degrees per foot a minute. A rate of -5000 is held at -3000, which gives -90 - 135 = -225.
  const Case cases[] = {
      {2, 0, 5000, 90, 0, 45, "2 PSI on the label 2; a climb of 5000 drawn as 3000, on the climb side's 3"},
      {0, 4000, -5000, 0, 60, -225, "a descent of 5000 drawn as -3000"},
      {1, 8000, 0, 45, 120, -90, "no climb points at nine o'clock"},
  };
  for (const Case& c : cases) {
    air_->logic.cabinPressureDiffIndication = c.psi;
    air_->logic.cabinAltitudeIndication = c.ft;
    air_->logic.cabinRateIndication = c.rate;
    const gdi::CallRecorder recorder = Record(DrawCabinScreen, 16);
    EXPECT_NEAR(CabinScreenInputs.rate_ft_per_min, std::clamp(c.rate, -3000.0, 3000.0), 1e-3) << c.note;
    // Angles are compared modulo a full turn: -225 comes back from atan2 as 135, the difference is
    // 360, and the remainder is 0.
    auto folded = [](double a) { return std::remainder(a, 360.0); };
    EXPECT_NEAR(folded(NeedleRotation(recorder, 31) - c.diff_deg), 0, 1e-3) << c.note;
    EXPECT_NEAR(folded(NeedleRotation(recorder, 99) - c.alt_deg), 0, 1e-3) << c.note;
    EXPECT_NEAR(folded(NeedleRotation(recorder, 165) - c.rate_deg), 0, 1e-3) << c.note;
  }
}

TEST_F(CabinScreenTest, NoTwoTextsOverlap) {
  air_->logic.cabinPressureDiffIndication = 1;
  air_->logic.cabinAltitudeIndication = 8000;
  air_->logic.cabinRateIndication = -5000;
  const std::vector<std::string> overlaps =
      OverlappingTexts("CABIN", TextsOf([&] { Record(DrawCabinScreen, 16); }));
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(CabinScreenTest, LabelsAreWhiteAndUnitsBlueInTheScreensBrightness) {
  // A brightness below full shows that the colours really pass through the scaling; the expected
  // values go through the same function.
  drawing_.brightness = 200;
  const gdi::CallRecorder recorder = Record(DrawCabinScreen, 16);
  int white = 0, blue = 0;
  for (const gdi::CallRecord& r : recorder.records) {
    if (!r.has_text) continue;
    if (r.text.text == "CABIN" || r.text.text == "DIFF" || r.text.text == "27") {
      EXPECT_EQ(r.brush_colour, GdiColour(0xFFFFFF)) << r.text.text;
    }
    if (r.text.text == "PSI" || r.text.text == "DOWN") {
      EXPECT_EQ(r.brush_colour, GdiColour(0x0FAAFF)) << r.text.text;
    }
    white += r.brush_colour == GdiColour(0xFFFFFF);
    blue += r.brush_colour == GdiColour(0x0FAAFF);
  }
  // The totals catch a label in the wrong colour that the loop does not name: 29 texts in white
  // and 7 in blue.
  EXPECT_EQ(white, 1 + 3 + 25);
  EXPECT_EQ(blue, 7);
}

TEST_F(CabinScreenTest, TheBorderIsWhiteAndTheZeroMarkRed) {
  Record(DrawCabinScreen, 16);
  const RgbPicture picture = SurfacePicture();
  struct Spot {
    int32_t x, y;
    bool is_red;
    const char* note;
  };
  const Spot spots[] = {{140, 0, false, "top border"}, {191, 60, false, "right border"},
                        {3, 40, true, "the zero mark of the pressure gauge"}};
  for (const Spot& spot : spots) {
    const uint8_t* p = picture.At(spot.x, spot.y);
    if (spot.is_red) {
      EXPECT_GT(p[0], 150) << spot.note;
      EXPECT_LT(p[1], 100) << spot.note;
    } else {
      EXPECT_GT(std::min({p[0], p[1], p[2]}), 100) << spot.note;
    }
  }
  // The rate gauge has its pivot at (165, 40). At zero the needle points left, so the point 20
  // units to the left is bright and the one 20 units to the right stays wholly black.
  EXPECT_GT(picture.At(145, 40)[1], 150) << "no climb: the rate needle points at nine o'clock";
  EXPECT_EQ(picture.At(185, 40)[0] + picture.At(185, 40)[1] + picture.At(185, 40)[2], 0) << "right of the rate pivot";
}

// 1e300 is a finite double but far above the largest float, about 3.4e38, so it is treated like
// NAN and infinity. The infinite descent is read as zero and not held at -3000: the needle stands
// at -90, not at -225.
TEST_F(CabinScreenTest, ReadingsThatAreNoNumberOrBeyondFloatShowAsZero) {
  air_->logic.cabinPressureDiffIndication = NAN;
  air_->logic.cabinAltitudeIndication = 1e300;
  air_->logic.cabinRateIndication = -INFINITY;
  const gdi::CallRecorder recorder = Record(DrawCabinScreen, 16);
  EXPECT_NEAR(NeedleRotation(recorder, 31), 0, 1e-3);
  EXPECT_NEAR(NeedleRotation(recorder, 99), 0, 1e-3);
  EXPECT_NEAR(NeedleRotation(recorder, 165), -90, 1e-3);
}

// The screen still has to return its interval of 16, which Record checks, although it makes no
// call.
TEST_F(CabinScreenTest, WithoutTheAirBlockNothingIsDrawn) {
  DisplayBlocks().Air_ = nullptr;
  EXPECT_TRUE(Record(DrawCabinScreen, 16).records.empty());
}

class CautionScreenTest : public SmallScreenTest {
 protected:
  CautionScreenTest() : SmallScreenTest(897, 300) {}
  // Lamp bytes lie row by row, 14 to a row in 7 rows, so (6, 2) is byte 86. The reference lets a
  // test switch the lamp by assignment.
  uint8_t& Lamp(int row, int column) { return caution_->outs_.light_outputs[14 * row + column]; }
  // Calls until the counter stands one short of a multiple of 32.
  void RunTo31() {
    // This holds only from a reset count, as SetUp or ResetCautionPanelState leaves it; the next
    // draw is then call 32.
    for (int n = 0; n < 31; ++n) DrawCautionPanelScreen(surface_.memory_dc, surface_.graphics);
  }
};

TEST_F(CautionScreenTest, AllLampsDarkLeaveTheScreenBlack) {
  const gdi::CallRecorder recorder = Record(DrawCautionPanelScreen, 1);
  EXPECT_TRUE(Texts(recorder).empty());
  EXPECT_EQ(Ink(), 0);
}

TEST_F(CautionScreenTest, SmokeIsRedOrDarkRedByTheBrightnessByte) {
  Lamp(6, 2) = 1;
  electrics_->out.advcau_bright = 255;
  gdi::CallRecorder recorder = Record(DrawCautionPanelScreen, 1);
  ASSERT_EQ(Texts(recorder), std::vector<std::string>{"SMOKE"});
  const gdi::CallRecord* smoke = recorder.Of("DrawText").back();
  EXPECT_EQ(smoke->brush_colour, GdiColour(0xFD334E));
  EXPECT_GT(Ink(), 0);
  int red = 0;
  const RgbPicture picture = SurfacePicture();
  for (int32_t y = 211; y < 240; ++y)
    for (int32_t x = 131; x < 191; ++x) red += picture.At(x, y)[0] > 150 && picture.At(x, y)[1] < 100;
  EXPECT_GT(red, 20) << "red ink in the SMOKE cell";
  // Cells are 64 units wide, so column 2 runs from 128 to 192 and the text has to start inside it.
  EXPECT_GE(smoke->text.x, 64 * 2 + 3);
  EXPECT_LE(smoke->text.x, 64 * 2 + 63);

  electrics_->out.advcau_bright = 128;
  recorder = Record(DrawCautionPanelScreen, 1);
  ASSERT_EQ(Texts(recorder), std::vector<std::string>{"SMOKE"});
  EXPECT_EQ(recorder.Of("DrawText").back()->brush_colour, GdiColour(0xC80000));
}

TEST_F(CautionScreenTest, CautionsAreYellowOrDimYellowByTheBrightnessByte) {
  Lamp(1, 10) = 1;
  Lamp(0, 0) = 1;
  electrics_->out.advcau_bright = 255;
  gdi::CallRecorder recorder = Record(DrawCautionPanelScreen, 1);
  const std::vector<std::string> texts = Texts(recorder);
  EXPECT_EQ(texts, (std::vector<std::string>{"PITCH TRM", "#1 STBY HYD PUMP HOT"}));
  for (const gdi::CallRecord& r : recorder.records)
    if (r.has_text) {
      EXPECT_EQ(r.brush_colour, GdiColour(0xFEEE62)) << r.text.text;
    }
  electrics_->out.advcau_bright = 0;
  recorder = Record(DrawCautionPanelScreen, 1);
  for (const gdi::CallRecord& r : recorder.records)
    if (r.has_text) {
      EXPECT_EQ(r.brush_colour, GdiColour(0xC8C800)) << r.text.text;
    }
}

TEST_F(CautionScreenTest, EveryThirtySecondCallIsSkippedUnlessTheLampSumChanged) {
  Lamp(0, 9) = 1;
  RunTo31();
  // The panel had a lit lamp on the 31 calls before, so an empty record means the call was skipped
  // and not that there was nothing to show.
  EXPECT_TRUE(Record(DrawCautionPanelScreen, 1).records.empty()) << "call 32, nothing changed";
  EXPECT_FALSE(Record(DrawCautionPanelScreen, 1).records.empty()) << "call 33";

  // (0, 9) and (4, 0) both weigh 36: swapping them keeps the sum.
  ResetCautionPanelState();
  DrawCautionPanelScreen(surface_.memory_dc, surface_.graphics);
  // With the single call above this makes 31 draws, all with lamp (0, 9) lit, so the swap below
  // first meets the panel on call 32.
  for (int n = 1; n < 31; ++n) DrawCautionPanelScreen(surface_.memory_dc, surface_.graphics);
  Lamp(0, 9) = 0;
  Lamp(4, 0) = 1;
  EXPECT_TRUE(Record(DrawCautionPanelScreen, 1).records.empty()) << "same sum on call 32";

  ResetCautionPanelState();
  RunTo31();
  // The last lamp weighs 9 * 6 + 4 * 13 = 106 and lifts the sum from 36 to 142, so call 32 draws
  // after all.
  Lamp(6, 13) = 1;
  const gdi::CallRecorder recorder = Record(DrawCautionPanelScreen, 1);
  const std::vector<std::string> texts = Texts(recorder);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "FUSELAGE DOORS"), texts.end()) << "a new lamp on call 32";
}

// A lamp adds its byte value times 9 * row + 4 * column. Byte 9 is row 0, column 9, and byte 56 is
// row 4, column 0; both give 36, which is why the swap in the test above goes unnoticed.
TEST(CautionLampWeightedSum, WeighsRowsByNineAndColumnsByFour) {
  uint8_t lamps[98] = {};
  lamps[9] = 1;
  EXPECT_EQ(CautionLampWeightedSum(lamps), 36u);
  lamps[9] = 0;
  lamps[14 * 4] = 1;
  EXPECT_EQ(CautionLampWeightedSum(lamps), 36u);
  // The byte's value counts, not just whether it is lit: 255 * 106 = 27030, and with the 36
  // already there 27066.
  lamps[97] = 255;
  EXPECT_EQ(CautionLampWeightedSum(lamps), 36u + 255u * (54 + 52));
}

}  // namespace

// With every lamp lit, each label's lines stand whole in its cell: the
// words drawn are the labels' words, every line as tall as a line of
// capitals (none cut at the foot of its cell), and no two texts touch.
TEST_F(CautionScreenTest, EveryLabelFitsItsCellWithEveryLampLit) {
  std::fill(std::begin(caution_->outs_.light_outputs), std::begin(caution_->outs_.light_outputs) + 14 * 7, 1);
  const std::vector<PlacedText> texts = TextsOf([&] { Record(DrawCautionPanelScreen, 1); });
  std::vector<std::string> drawn_words;
  for (const PlacedText& t : texts) {
    // The column follows from the text's left edge: a text starting at 131 is in column 2 and may
    // reach 192 at most.
    const int column = t.left / 64;
    // A whole line of capitals is 7 rows or more at this size ("FLTR" 7, "SMOKE" 9).
    if (t.text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) {
      EXPECT_GE(t.bottom - t.top, 7) << t.text << " cut at its cell's foot";
    }
    EXPECT_LE(t.right, 64 * column + 64) << t.text << " past its cell";
    for (size_t start = 0; start < t.text.size();) {
      // find gives npos after the last word, and the minimum turns that into the end of the text.
      // Two spaces in a row give an empty word, which is not stored.
      const size_t end = std::min(t.text.find(' ', start), t.text.size());
      if (end > start) drawn_words.push_back(t.text.substr(start, end - start));
      start = end + 1;
    }
  }
  // Labels are broken over several lines in their cells, so these samples are compared word by
  // word and do not depend on where a line breaks.
  const std::vector<std::string> labels = {"#1 FUEL FLTR BYPASS", "#2 FUEL FLTR BYPASS", "FLT COMPT DUCT HOT",
                                           "ROLL SPLR OUTBD GND", "#1 STBY HYD PUMP HOT"};
  for (const std::string& label : labels)
    for (size_t start = 0; start < label.size();) {
      const size_t end = std::min(label.find(' ', start), label.size());
      const std::string word = label.substr(start, end - start);
      EXPECT_NE(std::find(drawn_words.begin(), drawn_words.end(), word), drawn_words.end())
          << word << " of " << label << " was not drawn";
      start = end + 1;
    }
  // Repeated words are counted each time, so a word lost from one label is noticed even if another
  // label has the same word.
  EXPECT_EQ(drawn_words.size(), 286u) << "every word of the 98 labels";
  const std::vector<std::string> overlaps = OverlappingTexts("CAUTION", texts);
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}
