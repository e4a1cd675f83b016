/*
 * Renders HUD frames from hand-filled system blocks and checks the recorded texts and strokes, the
 * lit pixels and the values the HUD keeps in hud::Hud(). The fixture publishes its blocks,
 * attaches its canvas and its drawn_ flag, and supplies the clock; Frame() then clears the flag
 * and draws once. The HUD remembers things from frame to frame, such as latched alerts, flash
 * start times and shown-or-hidden states with hysteresis, so the order of steps inside a test is
 * part of what is tested. Tests outside the fixture call hud functions directly with tables of
 * values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/FontsSubsystem.h"
#include "display/HudAnnunciations.h"
#include "display/HudFlightPath.h"
#include "display/HudFrame.h"
#include "display/HudSpeedScale.h"
#include "display/VectorCanvas.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "resources/ModuleResources.h"
#include "tests/display/TextOverlap.h"

namespace {

constexpr int kWidth = 1022;
constexpr int kHeight = 613;
// Degrees in a radian: tests divide by it to fill the blocks and multiply by it to work out
// expected places.
constexpr double kRad = 57.29577951308232;
// Goes into NAVSource, while the tests fill NavSources[1] with a literal index. Both have to name
// the same slot.
constexpr double kNavSlot = 1;

// The time the HUD sees. It stands still until a test moves it, which makes the flashing texts
// repeatable.
uint32_t g_tick = 1000;
uint32_t TestClock() { return g_tick; }

// The blocks the HUD reads, zero-filled, then set to a powered HUD in the
// primary mode in flight (regime 2) at 150 kt, wings level, heading 90; a
// canvas over the 1022 x 613 HUD picture.
class HudTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fonts_ = new FontsSubsystem;
    fonts_->stringFormat = new gdiplus::StringFormat(0, 0);
    fonts_->instance = resources::ModuleInstance();
    LoadEmbeddedFonts(*fonts_);
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
  }

  // Sets values on blocks that the member initialisers have zero-filled. It does not rebuild them,
  // so a second call within one test would not undo the test's own changes.
  void SetUp() override {
    DisplayBlockPointers& b = DisplayBlocks();
    b.HGS_ = hgs_.get();
    b.EFISdata_ = efis_.get();
    b.fdeData_ = fde_.get();
    b.airData_ = air_.get();
    b.Nav_ = nav_.get();
    b.AFCS_ = afcs_.get();
    b.AHRS_ = ahrs_.get();
    b.PSEU_ = pseu_.get();
    b.Stall_ = stall_.get();
    hgs_->HUDOutput.hudOn = 1;
    hgs_->HUDOutput.HUDActiveMode = hud::kModePri;
    hgs_->HUDOutput.HUDFlightRegime = 2;
    efis_->HUD_brightness = 255;
    efis_->PFD1_.NAVSource = kNavSlot;
    efis_->bugs.HDG_L_bug = 90;
    fde_->flightInstrumentData.magHeading_rad = 90 / kRad;
    air_->ADC[0].outputs.IAS = 150;
    nav_->NavSources[1].selected_course = 90;
    // High enough for what depends on 50 or 70 ft, and below the 2505 ft at which the digits go.
    nav_->RadioAltimeters[0].altitude = 2000;
    g_tick = 1000;
    SetDisplayTickSource(TestClock);
    // The kept state lives outside the fixture, so without this a latch or flash time from the
    // previous test could carry over.
    hud::ResetHudState();
    AttachHudCanvas(&canvas_, &drawn_);
    canvas_.AttachObserver(&observer_);
  }
  // The canvas, the flag and the blocks are members and die after this, so the HUD has to let go
  // of them here.
  void TearDown() override {
    AttachHudCanvas(nullptr, nullptr);
    hud::ResetHudState();
    SetDisplayTickSource(nullptr);
    DisplayBlocks() = DisplayBlockPointers{};
  }

  // One frame, taken by the sheet at once.
  void Frame() {
    observer_.records.clear();
    // RenderHud() leaves the picture alone while this is 1, and sets it to 1 when it has made one.
    drawn_ = 0;
    RenderHud();
  }
  // Negative degrees raise the nose: -2 moves the horizon down by 63 units.
  void SetPitch(double deg) { fde_->position.pitch_rad = deg / kRad; }
  void SetBank(double deg) { fde_->position.bank_rad = deg / kRad; }
  void SetHeading(double deg) { fde_->flightInstrumentData.magHeading_rad = deg / kRad; }

  // Whether a pixel within one unit of the world point is lit (any colour).
  bool LitNear(double x, double y) const {
    // World coordinates start at the picture's centre with y growing downwards, so (-420, -58) is
    // column 91, row 248. The 3 by 3 block around it absorbs rounding at a line's edge, and parts
    // of it outside the picture are skipped.
    const int col = static_cast<int>(std::floor(x + kWidth / 2.0));
    const int row = static_cast<int>(std::floor(y + kHeight / 2.0));
    for (int r = row - 1; r <= row + 1; ++r)
      for (int c = col - 1; c <= col + 1; ++c)
        if (r >= 0 && r < kHeight && c >= 0 && c < kWidth && (pixels_[r * kWidth + c] & 0x7FFF) != 0) return true;
    return false;
  }
  int LitPixels() const {
    return static_cast<int>(std::count_if(pixels_.begin(), pixels_.end(), [](uint16_t p) { return (p & 0x7FFF) != 0; }));
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const CanvasRecord& r : observer_.records)
      if (r.kind == CanvasRecord::Kind::kText) texts.push_back(r.text);
    return texts;
  }
  bool HasText(const std::string& text) const {
    const std::vector<std::string> texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Texts whose pen starts at world x, with their world baselines.
  std::vector<std::pair<std::string, double>> TextsStartingAt(double x) const {
    std::vector<std::pair<std::string, double>> texts;
    // Record positions count from the picture's corner, hence the added half width. Baselines are
    // rounded to hundredths so that they can be compared exactly with the expected pairs.
    for (const CanvasRecord& r : observer_.records)
      if (r.kind == CanvasRecord::Kind::kText && std::fabs(r.start_x - (x + kWidth / 2.0)) < 1e-6)
        texts.emplace_back(r.text, std::round((r.start_y - kHeight / 2.0) * 100) / 100);
    return texts;
  }
  // Texts whose pen ends at world x (right-aligned there), with their world baselines.
  std::vector<std::pair<std::string, double>> TextsEndingAt(double x) const {
    std::vector<std::pair<std::string, double>> texts;
    // The pen's end is its start plus the advance, which need not be the right edge of the ink.
    for (const CanvasRecord& r : observer_.records)
      if (r.kind == CanvasRecord::Kind::kText && std::fabs(r.start_x + r.advance - (x + kWidth / 2.0)) < 1e-6)
        texts.emplace_back(r.text, std::round((r.start_y - kHeight / 2.0) * 100) / 100);
    return texts;
  }
  // Gives the first match, or null. The pointer leads into observer_.records and is good until the
  // next Frame() clears them.
  const CanvasRecord* FindText(const std::string& text) const {
    for (const CanvasRecord& r : observer_.records)
      if (r.kind == CanvasRecord::Kind::kText && r.text == text) return &r;
    return nullptr;
  }
  // The dash length tells the line types apart: 4 for a mark held at its limit, 12 for the rungs
  // below the horizon, 20 for the glidepath line. The match is exact.
  int StrokesWithDash(double dash) const {
    return static_cast<int>(std::count_if(observer_.records.begin(), observer_.records.end(), [dash](const CanvasRecord& r) {
      return r.kind == CanvasRecord::Kind::kStroke && r.dash == dash;
    }));
  }

  static FontsSubsystem* fonts_;
  std::unique_ptr<HGSSystemData> hgs_ = std::make_unique<HGSSystemData>();
  std::unique_ptr<EFISSystemData> efis_ = std::make_unique<EFISSystemData>();
  std::unique_ptr<FDESystemData> fde_ = std::make_unique<FDESystemData>();
  std::unique_ptr<AirdataSystemData> air_ = std::make_unique<AirdataSystemData>();
  std::unique_ptr<NavSystemData> nav_ = std::make_unique<NavSystemData>();
  std::unique_ptr<AFCSSystemData> afcs_ = std::make_unique<AFCSSystemData>();
  std::unique_ptr<AHRSSystemData> ahrs_ = std::make_unique<AHRSSystemData>();
  std::unique_ptr<PSEUSystemData> pseu_ = std::make_unique<PSEUSystemData>();
  std::unique_ptr<StallSystemData> stall_ = std::make_unique<StallSystemData>();
  // Must stay ahead of canvas_, which takes its data pointer when it is built.
  std::vector<uint16_t> pixels_ = std::vector<uint16_t>(kWidth * kHeight, 0);
  VectorCanvas canvas_{pixels_.data(), kWidth, kHeight, kWidth, kHeight};
  CanvasObserver observer_;
  uint8_t drawn_ = 0;
};

FontsSubsystem* HudTest::fonts_ = nullptr;

TEST(HudVisibleTest, SelectorsFollowModeRegimeAndFlags) {
  struct Case {
    uint8_t mode, regime;
    bool aiii, takeoff;
    std::vector<int> selectors;
    bool expected;
    const char* note;
  };
  const Case cases[] = {
      {0, 0, false, true, {1}, true, "PRI take-off"},
      {0, 0, false, false, {1}, false, "PRI regime 0 without take-off"},
      {0, 0, false, false, {2}, true, "PRI regime 0"},
      {0, 1, false, false, {3}, true, "PRI regime 1"},
      {0, 2, false, false, {3}, true, "PRI regime 2"},
      {0, 3, false, false, {3}, false, "PRI regime 3"},
      {1, 2, true, false, {4}, true, "AIII regime 2"},
      {1, 3, true, false, {4}, false, "AIII regime 3 is s5's"},
      {1, 3, true, false, {5}, true, "AIII regime 3"},
      {1, 0, false, false, {6}, true, "IMC without AIII"},
      {1, 0, true, false, {6}, false, "IMC with AIII"},
      {2, 1, false, false, {7}, true, "VMC"},
      {2, 1, false, false, {1, 2, 3, 4, 5, 6}, false, "VMC not selected"},
  };
  for (const Case& c : cases) {
    HUDOutputType out{};
    out.HUDActiveMode = c.mode;
    out.HUDFlightRegime = c.regime;
    out.HUDCATIIIActive = c.aiii;
    out.takeoffActive = c.takeoff;
    // Entry 0 stays unused so that a selector's number is its index; s[1] to s[7] go to the call
    // in that order.
    bool s[8] = {};
    for (int n : c.selectors) s[n] = true;
    EXPECT_EQ(hud::HudVisible(out, s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.expected) << c.note;
  }
}

TEST(HudVisibleTest, AllSelectorsLeaveOnlyThreeStatesUncovered) {
  for (uint8_t mode = 0; mode < 4; ++mode)
    for (uint8_t regime = 0; regime < 4; ++regime)
      for (uint8_t aiii = 0; aiii < 2; ++aiii) {
        HUDOutputType out{};
        out.HUDActiveMode = mode;
        out.HUDFlightRegime = regime;
        out.HUDCATIIIActive = aiii;
        EXPECT_FALSE(hud::HudVisible(out, false, false, false, false, false, false, false));
        // The gaps are the clear mode, the primary mode in regime 3, and AIII in regime 0. Without
        // AIII, mode 1 is covered in all four regimes.
        const bool uncovered = mode == 3 || (mode == 0 && regime == 3) || (mode == 1 && aiii && regime == 0);
        EXPECT_EQ(hud::HudVisible(out, true, true, true, true, true, true, true), !uncovered)
            << "mode " << int(mode) << " regime " << int(regime) << " aiii " << int(aiii);
      }
}

TEST(HudGeometryTest, WrappedDifferenceTakesTheShortWayRound) {
  // 370 - 5 = 365 comes out as 5, 350 - 10 = 340 as -20, and half a turn, 0 - 180, keeps its minus
  // sign.
  struct Case {
    double a, b, expected;
  };
  // 10 - 310 is the fault case: a plain remainder gives -300.
  for (const Case& c : {Case{10, 310, 60}, Case{350, 10, -20}, Case{370, 5, 5}, Case{-10, 10, -20}, Case{90, 90, 0},
                        Case{0, 180, -180}})
    EXPECT_DOUBLE_EQ(hud::WrappedDifference(c.a, c.b), c.expected) << c.a << " - " << c.b;
}

// The primary mode cruising, the IMC mode on an approach with its
// minimums, and the VMC mode with the DH value shown.
TEST_F(HudTest, NoTwoTextsOverlapInThreeFrames) {
  // Draws a frame from the blocks as they stand at the call. Changes made for one screen stay for
  // the next, so the VMC frame still has the radio altitude of 400 ft and the DH of 200 ft.
  const auto overlaps_of = [&](const char* screen) {
    Frame();
    TextPlaces places;
    places.AddCanvasTexts(observer_);
    return OverlappingTexts(screen, places.texts);
  };
  air_->ADC[0].outputs.altitude = 4500;
  afcs_->inputs.selected_altitude = 5000;
  std::vector<std::string> overlaps = overlaps_of("HUD primary");
  hgs_->HUDOutput.HUDActiveMode = hud::kModeImc;
  nav_->RadioAltimeters[0].altitude = 400;
  efis_->bugs.dh_L = 200;
  for (const std::string& pair : overlaps_of("HUD IMC")) overlaps.push_back(pair);
  hgs_->HUDOutput.HUDActiveMode = hud::kModeVmc;
  hgs_->HUDOutput.HUDFlightRegime = 1;
  for (const std::string& pair : overlaps_of("HUD VMC")) overlaps.push_back(pair);
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(HudTest, TakenPictureIsNotOverdrawn) {
  drawn_ = 1;
  pixels_[5] = 0x7FFF;
  // Called directly, since Frame() would clear drawn_ first. The white pixel at index 5 shows that
  // not even the background was cleared.
  RenderHud();
  EXPECT_EQ(pixels_[5], 0x7FFF);
  EXPECT_TRUE(observer_.records.empty());
}

TEST_F(HudTest, HudOffOrClearModeGivesABlackPictureMarkedDrawn) {
  Frame();
  // Proves there was something to clear, so that the zero counts below mean the picture was
  // blacked.
  ASSERT_GT(LitPixels(), 1000);
  hgs_->HUDOutput.hudOn = 0;
  Frame();
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(drawn_, 1);
  hgs_->HUDOutput.hudOn = 1;
  hgs_->HUDOutput.HUDActiveMode = hud::kModeClr;
  Frame();
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(drawn_, 1);
}

TEST_F(HudTest, BrightnessZeroDrawsNothingVisible) {
  efis_->HUD_brightness = 0;
  Frame();
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(HudTest, SnapshotTakesTheFirstWorkingAirDataComputerAndAtLeast30Knots) {
  air_->ADC[0].outputs.invalid = 1;
  air_->ADC[1].outputs.IAS = 120;
  Frame();
  EXPECT_EQ(hud::Hud().snapshot.airspeed, 120);
  // With both computers invalid, neither speed is used and the floor of 30 kt is what remains.
  air_->ADC[1].outputs.invalid = 1;
  Frame();
  EXPECT_EQ(hud::Hud().snapshot.airspeed, 30);
}

TEST_F(HudTest, PitchScaleFollowsTheUnusualAttitudeModes) {
  Frame();
  // Units per degree of pitch, the factor used for expected places in later tests: 31.5 normally,
  // 9 in an unusual attitude, 5.25 when the bank is excessive as well.
  EXPECT_EQ(hud::Hud().pitch_scale, 31.5);
  hgs_->HUDOutput.unusualAttitude = 1;
  Frame();
  EXPECT_EQ(hud::Hud().pitch_scale, 9.0);
  hgs_->HUDOutput.excessiveBank = 1;
  Frame();
  EXPECT_EQ(hud::Hud().pitch_scale, 5.25);
}

TEST_F(HudTest, HorizonMovesWithPitchAndTurnsWithBank) {
  Frame();
  EXPECT_TRUE(LitNear(-420, -58));
  EXPECT_FALSE(LitNear(-420, -40));
  // -58 is the horizon's place at zero pitch, and expected heights in other tests are counted from
  // it.
  EXPECT_EQ(hud::Hud().values.horizon_y, -58);

  SetPitch(-2);  // nose up: the horizon moves down 63 units
  Frame();
  EXPECT_EQ(hud::Hud().values.horizon_y, -58 + 63);
  EXPECT_TRUE(LitNear(-420, 5));
  EXPECT_FALSE(LitNear(-420, -58));

  SetPitch(0);
  SetBank(10);
  Frame();
  double x = -420, y = -58;
  // Changes x and y in place to where the point of the level horizon lands after the turn.
  hud::TurnAboutReference(10, x, y);
  EXPECT_TRUE(LitNear(x, y));
  EXPECT_FALSE(LitNear(-420, -58));
}

TEST_F(HudTest, HeadingLabelsWrapAroundNorth) {
  SetHeading(359.6);
  efis_->bugs.HDG_L_bug = 360;
  nav_->NavSources[1].selected_course = 0;
  Frame();
  for (const char* label : {"33", "34", "35", "00", "01"}) EXPECT_TRUE(HasText(label)) << label;
  // HasText() compares whole texts, so a three-digit readout cannot pass for the label 36. North
  // is labelled 00.
  EXPECT_FALSE(HasText("36"));
  EXPECT_FALSE(HasText("32"));
}

TEST_F(HudTest, MarksOnTheHorizonStopAtTheirLimitDashed) {
  Frame();
  EXPECT_EQ(StrokesWithDash(4), 0);
  efis_->bugs.HDG_L_bug = 110;
  Frame();
  // 20 degrees away is beyond the limit of 15, so the bug is held there and drawn dashed.
  EXPECT_EQ(StrokesWithDash(4), 1);
  // The bug sits 15 degrees right of the centre, 472.5 units.
  EXPECT_TRUE(LitNear(472.5 + 12, -58 - 6));
  nav_->NavSources[1].selected_course = 60;
  Frame();
  EXPECT_EQ(StrokesWithDash(4), 2);
  // The course is 30 degrees left of the heading and held at 15. The value is positive on that
  // side, unlike the picture's x.
  EXPECT_EQ(hud::Hud().values.course_offset, 15 * 31.5);
}

TEST_F(HudTest, PitchLadderOnlyAbove80Knots) {
  Frame();
  for (const char* label : {"5", "40", "-5", "-40"}) EXPECT_TRUE(HasText(label)) << label;
  EXPECT_FALSE(HasText("45"));
  EXPECT_EQ(StrokesWithDash(12), 8);  // the rungs below the horizon
  // 80 itself is already too slow. The rungs and their labels go, but the horizon line stays.
  air_->ADC[0].outputs.IAS = 80;
  Frame();
  EXPECT_FALSE(HasText("-5"));
  EXPECT_EQ(StrokesWithDash(12), 0);
  EXPECT_TRUE(LitNear(-420, -58));
}

TEST_F(HudTest, UnusualAttitudeCompressesTheLadder) {
  hgs_->HUDOutput.unusualAttitude = 1;
  Frame();
  for (const char* label : {"10", "70", "-70", "PITCH"}) EXPECT_TRUE(HasText(label)) << label;
  EXPECT_FALSE(HasText("-5"));
  EXPECT_FALSE(HasText("-80"));
  EXPECT_FALSE(HasText("ROLL"));
  // 10 degrees up at 9 units per degree.
  EXPECT_TRUE(LitNear(0, -58 - 90));
}

TEST_F(HudTest, RollModeShowsTheRoundAttitudeDisplay) {
  hgs_->HUDOutput.unusualAttitude = 1;
  hgs_->HUDOutput.excessiveBank = 1;
  Frame();
  EXPECT_TRUE(HasText("ROLL"));
  EXPECT_FALSE(HasText("-10"));  // no rungs below the horizon
  // The circle has radius 204 about the middle of the level horizon, (0, -58), which gives the
  // points checked below and beside it.
  EXPECT_TRUE(LitNear(0, -58 + 204));   // the circle
  EXPECT_TRUE(LitNear(-204, -58));
  EXPECT_FALSE(LitNear(-300, -58));     // the horizon stops at the circle
  EXPECT_TRUE(LitNear(0, -58 + 150));   // the vertical ground line
  EXPECT_TRUE(LitNear(211, -60.5));     // the 90-degree mark of the roll scale
}

TEST_F(HudTest, GlidepathLineNeedsAnAngleAndSeventyFeet) {
  hgs_->HUDOutput.RWYAttDegrees = -3.0f;
  Frame();
  const std::vector<std::string> texts = Texts();
  // The angle is written twice, while the line itself is one dashed stroke.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "-3.00"), 2);
  EXPECT_EQ(StrokesWithDash(20), 1);
  EXPECT_TRUE(LitNear(-100, -58 + 3 * 31.5));
  nav_->RadioAltimeters[0].altitude = 60;
  Frame();
  EXPECT_EQ(StrokesWithDash(20), 0);
  nav_->RadioAltimeters[0].altitude = 2000;
  hgs_->HUDOutput.RWYAttDegrees = 0;
  Frame();
  EXPECT_EQ(StrokesWithDash(20), 0);
}

TEST_F(HudTest, DeviationLinesInImcAirborneOnly) {
  hgs_->HUDOutput.HUDActiveMode = hud::kModeImc;
  hgs_->HUDOutput.RWYAttDegrees = -3.0f;
  nav_->NavSources[1].needle_avail = 1;
  nav_->NavSources[1].needle = 0.5;
  // The lines stand about the glidepath point (-58 + 94.5): 63 x 0.5 to the right.
  Frame();
  // The needle moves the upright line sideways, so it is probed 40 units above the glidepath
  // point.
  EXPECT_TRUE(LitNear(31.5, 36 - 40));
  pseu_->outputs.WOW = 1;
  Frame();
  EXPECT_FALSE(LitNear(31.5, 36 - 40));
  pseu_->outputs.WOW = 0;
  hgs_->HUDOutput.HUDActiveMode = hud::kModePri;
  Frame();
  EXPECT_FALSE(LitNear(31.5, 36 - 40));
}

TEST_F(HudTest, PitchLimitBarLowWithTheNoseUpAndSinking) {
  hgs_->HUDOutput.HUDFlightRegime = 0;
  SetPitch(-5);  // horizon at 99.5, truncated 99
  nav_->RadioAltimeters[0].altitude = 80;
  // Pitch exists in both the FDE and the AHRS block; both are set so that they agree on five
  // degrees nose up.
  ahrs_->AHRS[0].outputs.Pitch_rad = -5 / kRad;
  ahrs_->AHRS[0].outputs.vSpeed = -100;
  // The bar stands 4.25 degrees above the truncated horizon: 99 - 133.875 = -34.875.
  const double y = 99 - 4.25 * 31.5;
  Frame();
  EXPECT_TRUE(LitNear(0, y));
  EXPECT_TRUE(LitNear(-35, y + 4));
  // A sink of 100 shows the bar, one of 40 does not.
  ahrs_->AHRS[0].outputs.vSpeed = -40;
  Frame();
  EXPECT_FALSE(LitNear(0, y));
}

TEST_F(HudTest, GuidanceCueOnlyWhileValidAndTheTouchControlIsOff) {
  hgs_->HUDOutput.fdValid = 1;
  hgs_->HUDOutput.fdVerticalCue = -5;  // 0.1 k x -5 = 15.75 above the symbol
  hgs_->HUDOutput.fdLateralCue = -10;  // 31.5 to the right
  // The symbol itself stands 13.5 above the level horizon, which puts the cue at -87.25. A
  // negative vertical cue is up and a negative lateral one is right.
  const double cue_y = -58 - 13.5 - 15.75;
  Frame();
  EXPECT_TRUE(LitNear(31.5 + 9, cue_y));
  afcs_->outputs.TCS_active = 1;
  Frame();
  EXPECT_FALSE(LitNear(31.5 + 9, cue_y));
}

TEST_F(HudTest, CompassRoseStaysBetweenItsLimits) {
  hgs_->HUDOutput.HUDFlightRegime = 1;
  Frame();  // the flight path of the load state still counts (157 + 134 = 291)
  // The rose's centre is 128 units below this edge. Once the load state has passed, level flight
  // gives 156, a centre at 284, and ten degrees nose up gives 197, a centre at 325.
  EXPECT_EQ(hud::Hud().values.attitude_clip_bottom, 291 - 128);
  Frame();
  EXPECT_EQ(hud::Hud().values.attitude_clip_bottom, 156);
  SetPitch(-10);  // horizon at 257
  Frame();
  EXPECT_EQ(hud::Hud().values.attitude_clip_bottom, 197);
}

TEST_F(HudTest, CompassRoseOnlyInThePrimaryModeInFlight) {
  efis_->bugs.HDG_L_bug = 7;
  Frame();
  // 007 is the bug's value padded to three digits. 33 has to come from the rose, since the
  // horizon's labels near heading 90 do not reach that far.
  for (const char* label : {"HDG", "007", "N", "E", "S", "W", "33"}) EXPECT_TRUE(HasText(label)) << label;
  // Heading 90: E under the lubber mark, N on the left at the rose's radius.
  EXPECT_TRUE(LitNear(0, 291 - 102));
  EXPECT_TRUE(LitNear(-90, 291));
  hgs_->HUDOutput.HUDFlightRegime = 3;
  Frame();
  EXPECT_FALSE(HasText("HDG"));
  EXPECT_FALSE(HasText("E"));
}

TEST_F(HudTest, CourseArrowShowsTheBarAndTriangleOnlyWithAValidDeviation) {
  Frame();
  // The rose moves between the first and the second frame, so two are drawn before its centre is
  // read.
  Frame();
  const double C = hud::Hud().values.attitude_clip_bottom + 128;  // where the rose stands from now on
  // Draws a frame each time it is called, so the LitNear() checks after it look at that frame's
  // pixels.
  const auto circles_and_lines = [&] {
    Frame();
    return LitNear(0, C - 21);  // the TO triangle's base
  };
  EXPECT_FALSE(circles_and_lines());
  nav_->NavSources[1].needle_avail = 1;
  nav_->NavSources[1].to_from = 1;
  nav_->NavSources[1].needle = 1;
  EXPECT_TRUE(circles_and_lines());
  EXPECT_TRUE(LitNear(0, C - 70));  // arrow head (course 90 = heading)
  EXPECT_TRUE(LitNear(44, C - 30));  // the bar at full deviation
  // Without a to-from indication the triangle goes, although the deviation is still valid.
  nav_->NavSources[1].to_from = 0;
  EXPECT_FALSE(circles_and_lines());
}

TEST_F(HudTest, FlightPathSitsOnTheDriftLineBelowTheHorizon) {
  fde_->GS = 40;
  fde_->position.vDown_fps = -20;
  Frame();
  // At a ground speed of 40 the climb is not applied: the path stays 13.5 above the horizon
  // although vDown_fps is -20, which is upwards.
  EXPECT_DOUBLE_EQ(hud::Hud().values.path_y, -58 - 13.5);
  EXPECT_DOUBLE_EQ(hud::Hud().values.path_y_77, -58 - 13.5 + 77);

  fde_->GS = 100;
  fde_->flightInstrumentData.WDA_rad = 2 / kRad;
  SetBank(20);
  Frame();
  double x = 2 * 31.5;
  // The factor turns knots into feet per second. The climb is atan(20 / 168.78), about 6.76
  // degrees or 212.9 units, so the point before the turn is about (63, -284.4).
  double y = -58 + std::atan(-20 / (100 * 1.68780986)) * kRad * 31.5 - 13.5;
  hud::TurnAboutReference(20, x, y);
  EXPECT_NEAR(hud::Hud().values.path_x, x, 1e-9);
  EXPECT_NEAR(hud::Hud().values.path_y, y, 1e-9);
  EXPECT_LT(hud::Hud().values.path_y, -58 - 13.5);  // climbing: above the horizon
  EXPECT_TRUE(LitNear(x, y + 13));                  // the symbol's circle
}

TEST_F(HudTest, OnTheGroundOutsideTheFlightPathModesTheCaretUsesTheFixedPlace) {
  hgs_->HUDOutput.HUDFlightRegime = 0;
  pseu_->outputs.WOW = 1;
  Frame();
  EXPECT_EQ(hud::Hud().values.path_x, 0);
  // The fixed place is a whole number, unlike the -71.5 that the path gives in level flight.
  EXPECT_EQ(hud::Hud().values.path_y, -71);
  // Take-off guidance: the fixed take-off symbol, then the caret on the ground.
  hgs_->HUDOutput.takeoffActive = 1;
  pseu_->outputs.WOW = 0;
  Frame();
  EXPECT_EQ(hud::Hud().values.path_y, -19);
  EXPECT_TRUE(LitNear(-40, -6));
}

TEST_F(HudTest, SlipTrapezoidAndLateralArrowHaveHysteresis) {
  struct Step {
    float slip;
    bool shown;
  };
  // One sequence through the same kept state: 0.15 is hidden on the way up and shown on the way
  // down, because the trapezoid comes on between 0.15 and 0.25 and goes off between 0.15 and 0.09.
  for (const Step& s : {Step{0.15f, false}, Step{0.25f, true}, Step{0.15f, true}, Step{0.09f, false}}) {
    hgs_->slipIndication = s.slip;
    Frame();
    EXPECT_EQ(hud::Hud().values.is_slip_shown, s.shown) << s.slip;
  }

  hgs_->HUDOutput.HUDFlightRegime = 0;
  hgs_->HUDOutput.takeoffActive = 1;
  struct Deviation {
    double ft;
    bool shown;
  };
  // The size of the deviation counts, not its side: -23 keeps the arrow that 27 brought up, and 22
  // drops it.
  for (const Deviation& d : {Deviation{25, false}, Deviation{27, true}, Deviation{-23, true}, Deviation{22, false}}) {
    // cross_track is in nautical miles of 6076.11549 ft.
    nav_->NavSources[1].cross_track = d.ft / 6076.11549;
    Frame();
    EXPECT_EQ(hud::Hud().values.is_lateral_arrow_shown, d.shown) << d.ft;
    // This point lies in the left-hand arrow, which is lit for negative deviations.
    EXPECT_EQ(LitNear(-96, -19), d.shown && d.ft < 0) << d.ft;
  }
}

TEST(HudRadioAltitudeTest, ShownInStepsOf10Above200AndOf5Below) {
  struct Case {
    double ra, shown;
  };
  // Values are cut down to the step, not rounded to the nearest: 198 gives 195 and 57 gives 55.
  for (const Case& c : {Case{203.4, 200}, Case{198, 195}, Case{200, 200}, Case{0, 0}, Case{2504, 2500}, Case{57, 55}})
    EXPECT_EQ(hud::HudRadioAltitudeShown(c.ra), c.shown) << c.ra;
}

TEST_F(HudTest, RadioAltitudeDigitsUpTo2505Feet) {
  nav_->RadioAltimeters[0].altitude = 203.4;
  Frame();
  EXPECT_TRUE(HasText("200"));
  // Above the limit the digits vanish instead of staying at 2500.
  nav_->RadioAltimeters[0].altitude = 2510;
  Frame();
  EXPECT_FALSE(HasText("2510"));
  EXPECT_FALSE(HasText("2500"));
}

TEST_F(HudTest, MdaAlertFlashesForItsFirst256TicksThenStaysUntilWellAbove) {
  // The alert beside the flight path symbol, not the MDA value's label at x 208.
  auto MdaAlertShown = [this] {
    return std::any_of(observer_.records.begin(), observer_.records.end(), [](const CanvasRecord& r) {
      return r.kind == CanvasRecord::Kind::kText && r.text == "MDA" && std::fabs(r.start_x - (208 + kWidth / 2.0)) > 1e-6;
    });
  };
  efis_->bugs.mda_L = 1000;
  air_->ADC[0].outputs.altitude = 1100;
  Frame();
  EXPECT_FALSE(MdaAlertShown());
  air_->ADC[0].outputs.altitude = 960;
  struct Step {
    uint32_t elapsed;
    bool shown;
  };
  // While it flashes, bit 6 of the elapsed ticks hides the alert: 64 and 200 have it set, 0 and
  // 128 do not. 320 has it set too but is past the first 256.
  for (const Step& s : {Step{0, true}, Step{64, false}, Step{128, true}, Step{200, false}, Step{320, true}}) {
    g_tick = 1000 + s.elapsed;
    Frame();
    EXPECT_EQ(MdaAlertShown(), s.shown) << s.elapsed;
  }
  air_->ADC[0].outputs.altitude = 1200;  // back above, still latched
  Frame();
  EXPECT_TRUE(MdaAlertShown());
  // The latch lets go somewhere between 200 and 260 ft above the minimum. Coming back down to 1200
  // does not set it again, since the altitude has not gone below the minimum.
  air_->ADC[0].outputs.altitude = 1260;
  Frame();
  EXPECT_FALSE(MdaAlertShown());
  air_->ADC[0].outputs.altitude = 1200;
  Frame();
  EXPECT_FALSE(MdaAlertShown());
}

TEST_F(HudTest, ApproachWarningWinsOverTakeoffWarningAndFlashesAtFirst) {
  hgs_->HUDOutput.annunciators[2] = 200;  // NO AIII
  hgs_->HUDOutput.annunciators[6] = 200;  // take-off guidance lost
  g_tick = 1000;
  Frame();
  EXPECT_TRUE(HasText("APCH WARN"));
  EXPECT_FALSE(HasText("TO WARN"));
  // Four ticks after the start bit 2 is set, which hides the text.
  g_tick = 1004;
  Frame();
  EXPECT_FALSE(HasText("APCH WARN"));
  g_tick = 1000 + 628;  // bit 2 set, but steady after 625 ticks
  Frame();
  EXPECT_TRUE(HasText("APCH WARN"));
  // The take-off flag has been set all along, and its text shows as soon as the approach warning
  // goes.
  hgs_->HUDOutput.annunciators[2] = 0;
  Frame();
  EXPECT_TRUE(HasText("TO WARN"));
}

TEST(HudSpeedScaleTest, ScaleRemainderTable) {
  struct Case {
    double a, m, expected;
  };
  // The sign follows the first argument, so -30 mod 20 is -10 and not 10.
  for (const Case& c : {Case{150, 20, 10}, Case{99.5, 100, 99.5}, Case{30, 20, 10}, Case{99.5, 1, 0.5}, Case{-30, 20, -10}})
    EXPECT_NEAR(hud::HudScaleFmod(c.a, c.m), c.expected, 1e-4) << c.a << " mod " << c.m;
}

TEST_F(HudTest, SpeedReadoutRollsItsDigits) {
  using Drawn = std::vector<std::pair<std::string, double>>;
  air_->ADC[0].outputs.IAS = 99.5;
  Frame();
  // No current hundreds "0"; the "1" enters from above, half way.
  EXPECT_EQ(TextsStartingAt(-357), (Drawn{{"1", 5}}));
  // Digits are 22 units apart and rest at 16. Half a knot past 99 the 9 has moved 11 down to 27,
  // and the 0 follows at 5.
  EXPECT_EQ(TextsStartingAt(-341), (Drawn{{"9", 27}, {"0", 5}}));
  EXPECT_EQ(TextsStartingAt(-325), (Drawn{{"9", 27}, {"0", 5}}));
  air_->ADC[0].outputs.IAS = 123;
  Frame();
  EXPECT_EQ(TextsStartingAt(-357), (Drawn{{"1", 16}}));
  EXPECT_EQ(TextsStartingAt(-341), (Drawn{{"2", 16}}));
  // The next ones digit waits above the window, clipped.
  EXPECT_EQ(TextsStartingAt(-325), (Drawn{{"3", 16}, {"4", -6}}));
}

TEST_F(HudTest, SpeedScaleHasNoLabelsBelowZero) {
  air_->ADC[0].outputs.IAS = 10;  // taken as 30
  Frame();
  EXPECT_TRUE(HasText("20"));
  EXPECT_FALSE(HasText("-20"));
  EXPECT_FALSE(HasText("-40"));
}

TEST_F(HudTest, VSpeedsAtOrBelow79AreNotSet) {
  efis_->bugs.V1BugShown = 1;
  efis_->bugs.debug_IAS_V1_bug = 75;
  Frame();
  // -1 stands for not set; 75 counts as such because it is not above 79.
  EXPECT_EQ(hud::Hud().values.v1, -1);
  EXPECT_EQ(hud::Hud().values.list_top_y, 143);
  EXPECT_FALSE(HasText("V1"));
  EXPECT_FALSE(LitNear(-320, 143 - 1));  // no line over the list
  efis_->bugs.debug_IAS_V1_bug = 140;
  efis_->bugs.V2BugShown = 1;
  efis_->bugs.debug_IAS_V2_bug = 145;
  Frame();
  // The list grows upwards: its top goes from 143 when it is empty to 74.
  EXPECT_EQ(hud::Hud().values.list_top_y, 74);
  for (const char* text : {"V1", "140", "V2", "145", "1", "2"}) EXPECT_TRUE(HasText(text)) << text;
  EXPECT_FALSE(HasText("VR"));
  EXPECT_TRUE(LitNear(-320, 74));
  // V1 10 kt below the airspeed: 32 units below the readout's centre line.
  EXPECT_TRUE(LitNear(-292, 11.5 + 32));
}

TEST_F(HudTest, OnlyReferenceSpeed2TakesTheUpperRowInOutline) {
  efis_->bugs.ref_bug_L_2_kts = 135;
  Frame();
  EXPECT_EQ(hud::Hud().values.ref1, -1);
  EXPECT_EQ(hud::Hud().values.ref2, 135);
  // Reference 2 borrows the upper triangle, in outline, as long as reference 1 is unset. The unlit
  // point at 158 is the triangle's inside.
  EXPECT_TRUE(LitNear(-348, 151));   // triangle A's apex
  EXPECT_FALSE(LitNear(-348, 158));  // not filled
  EXPECT_FALSE(LitNear(-348, 171));  // no triangle B
  efis_->bugs.ref_bug_L_1_kts = 130;
  Frame();
  EXPECT_TRUE(LitNear(-348, 158));   // reference 1 filled in A
  EXPECT_TRUE(LitNear(-348, 171));   // reference 2 moves to B
}

TEST_F(HudTest, SpeedTrendArrowHasHysteresis) {
  struct Step {
    double kt;
    bool shown;
  };
  // The arrow comes on between 3.5 and 4.2 kt and goes off between 3.5 and 2.9, so 3.5 has both
  // answers depending on the frame before.
  for (const Step& s : {Step{3.5, false}, Step{4.2, true}, Step{3.5, true}, Step{2.9, false}, Step{-4.0, true}}) {
    // Turns the wanted trend in knots back into an acceleration: 4.2 kt becomes about 0.747.
    ahrs_->AHRS[0].outputs.accel_Long = s.kt / (3.333 * 1.6877777777777778);
    Frame();
    EXPECT_EQ(hud::Hud().values.is_trend_shown, s.shown) << s.kt;
    // A rising speed is probed at 5 and a falling one at 18, on either side of the centre line at
    // 11.5.
    EXPECT_EQ(LitNear(-304, s.kt > 0 ? 5 : 18), s.shown) << s.kt;
  }
}

TEST_F(HudTest, StallBandNeedsTheRadioAltitudeAbove50Feet) {
  air_->ADC[0].outputs.VMO = 400;  // no overspeed band in the column
  stall_->SPM[0].valid = 1;
  // The scale has 3.2 units to the knot around the readout's centre at 11.5, so 30 kt below is
  // 11.5 + 96.
  stall_->SPM[0].shaker_speed_out = 120;  // 30 kt below: the band starts at 107.5
  Frame();
  EXPECT_TRUE(LitNear(-291.5, 112));
  EXPECT_FALSE(LitNear(-291.5, 100));
  // Exactly 50 ft is not above the limit.
  nav_->RadioAltimeters[0].altitude = 50;
  Frame();
  EXPECT_FALSE(LitNear(-291.5, 112));
}

TEST_F(HudTest, OverspeedBandHangsFromTheTopUnlessTheAirDataFailed) {
  air_->ADC[0].outputs.VMO = 170;  // 20 kt above: the band ends at -52.5
  Frame();
  EXPECT_TRUE(LitNear(-291.5, -57));
  EXPECT_FALSE(LitNear(-291.5, -40));
  air_->ADC[0].outputs.invalid = 1;
  // The second computer keeps the airspeed at 150, so the band goes because of the first one's
  // failure and not for lack of a speed.
  air_->ADC[1].outputs.IAS = 150;
  Frame();
  EXPECT_FALSE(LitNear(-291.5, -57));
}

TEST_F(HudTest, GroundSpeedReadout) {
  fde_->GS = 123.9;
  Frame();
  EXPECT_TRUE(HasText("GS"));
  // The fraction is cut off: 123.9 is not rounded up to 124.
  EXPECT_TRUE(HasText("123"));
}

TEST_F(HudTest, AltitudeDrumsWithBothAirDataComputersFailed) {
  using Drawn = std::vector<std::pair<std::string, double>>;
  air_->ADC[0].outputs.invalid = 1;
  air_->ADC[1].outputs.invalid = 1;
  // Both failed computers hold an altitude, so a result of 0 shows that neither was used.
  air_->ADC[0].outputs.altitude = 5000;
  air_->ADC[1].outputs.altitude = 6000;
  Frame();
  EXPECT_EQ(hud::Hud().values.altitude, 0);
  // Steps of 20 ft are 14 units apart with the current one at 17.5; the other drums have 21 units
  // to the digit and rest at 16.5. Below zero the digits mirror those above, so 20 and 40 appear
  // on both sides.
  EXPECT_EQ(TextsEndingAt(357), (Drawn{{"40", 45.5}, {"20", 31.5}, {"00", 17.5}, {"20", 3.5}, {"40", -10.5}}));
  EXPECT_EQ(TextsEndingAt(332), (Drawn{{"1", 37.5}, {"0", 16.5}, {"1", -4.5}}));
  // Only the thousand above is drawn, outside its window.
  EXPECT_EQ(TextsEndingAt(317), (Drawn{{"1", -4.5}}));
  // The text @ takes the place of the zero in the ten-thousands drum.
  EXPECT_EQ(TextsEndingAt(302), (Drawn{{"1", 37.5}, {"@", 16.5}, {"1", -4.5}}));
}

TEST_F(HudTest, AltitudeDrumsRollTheirNextDigitInLate) {
  using Drawn = std::vector<std::pair<std::string, double>>;
  // 12990 is ten feet short of 13000, and by then the hundreds and thousands are half way through
  // their 21 units. The ten-thousands drum is still at rest on 1.
  air_->ADC[0].outputs.altitude = 12990;
  Frame();
  // Hundreds: "9" is 10.5 units on its way down; thousands likewise.
  EXPECT_EQ(TextsEndingAt(332), (Drawn{{"8", 48}, {"9", 27}, {"0", 6}}));
  EXPECT_EQ(TextsEndingAt(317), (Drawn{{"1", 48}, {"2", 27}, {"3", 6}}));
  EXPECT_EQ(TextsEndingAt(302), (Drawn{{"@", 37.5}, {"1", 16.5}, {"2", -4.5}}));
  // Scale labels every 200 ft around 12,800.
  for (const char* label : {"12400", "12800", "13400"}) EXPECT_TRUE(HasText(label)) << label;
}

TEST_F(HudTest, NegativeAltitudeMirrorsTheDrumsAndDropsTheTenThousands) {
  air_->ADC[0].outputs.altitude = -50;
  Frame();
  const auto twenties = TextsEndingAt(357);
  ASSERT_EQ(twenties.size(), 5u);
  // g = 40 ft below the aircraft's 50: drawn 7 units above the centre line, not below.
  EXPECT_EQ(twenties[2], (std::pair<std::string, double>{"40", 10.5}));
  EXPECT_TRUE(TextsEndingAt(302).empty());
  EXPECT_TRUE(HasText("-200"));  // negative labels on the scale
}

TEST_F(HudTest, SelectedAltitudeSplitsThousandsIntoTheLargeFont) {
  using Drawn = std::vector<std::pair<std::string, double>>;
  afcs_->inputs.selected_altitude = 12500;
  Frame();
  EXPECT_EQ(TextsEndingAt(305), (Drawn{{"12", -135}}));
  EXPECT_EQ(TextsStartingAt(310), (Drawn{{"500", -131}}));
  // Without thousands nothing is drawn at the large font's place, and the hundreds keep theirs.
  afcs_->inputs.selected_altitude = 800;
  Frame();
  EXPECT_TRUE(TextsEndingAt(305).empty());
  EXPECT_EQ(TextsStartingAt(310), (Drawn{{"800", -131}}));
}

TEST_F(HudTest, AltitudeBugsStopAt550FeetFromTheReadout) {
  air_->ADC[0].outputs.altitude = 5000;
  // 1000 ft away is treated as 550; at 0.2525 units per foot that is 138.875 above the centre.
  afcs_->inputs.selected_altitude = 6000;  // the bug stops at y = 11.5 - 138.875
  Frame();
  EXPECT_TRUE(LitNear(264, -127.375 + 12));
  EXPECT_TRUE(LitNear(268, -127.375 + 18));
  afcs_->inputs.selected_altitude = 0;
  efis_->bugs.mda_L = 4800;  // 200 ft below: y = 62
  Frame();
  EXPECT_FALSE(LitNear(264, -127.375 + 12));
  EXPECT_TRUE(LitNear(330, 62));
  EXPECT_EQ(TextsStartingAt(208), (std::vector<std::pair<std::string, double>>{{"MDA", 139}}));
  EXPECT_EQ(TextsEndingAt(196), (std::vector<std::pair<std::string, double>>{{"4800", 139}}));
}

TEST_F(HudTest, VerticalSpeedReadoutAndArrow) {
  struct Case {
    double fpm;
    const char* text;
    bool up, down;
  };
  // The text is the size of the speed in thousands, with a limit of 10.0, and the direction is
  // left to the arrow. At 20 neither arrow is drawn.
  for (const Case& c : {Case{1500, "1.5", true, false}, Case{-800, "0.8", false, true}, Case{20, "0.0", false, false},
                        Case{-25000, "10.0", false, true}}) {
    ahrs_->AHRS[0].outputs.vSpeed = c.fpm;
    Frame();
    const auto at242 = TextsEndingAt(242);  // shared with the course readout above it
    EXPECT_NE(std::find(at242.begin(), at242.end(), std::pair<std::string, double>{c.text, 227}), at242.end()) << c.fpm;
    EXPECT_EQ(LitNear(259.5, 218), c.up) << c.fpm;
    EXPECT_EQ(LitNear(259.5, 225), c.down) << c.fpm;
  }
}

TEST_F(HudTest, BaroSettingInHectopascalsOrInches) {
  // 1013.25 hPa is 29.92 inches of mercury, so one block value serves both units.
  air_->ADC[0].outputs.barometric_correction = 1013.25;
  Frame();
  EXPECT_TRUE(HasText("29.92"));
  efis_->QNH_HPA_UNITS = 1;
  Frame();
  EXPECT_TRUE(HasText("1013"));
}

TEST_F(HudTest, DhValueShowsFor625TicksAfterAChangeInVmcButStaysInPrimary) {
  efis_->bugs.dh_L = 200;
  Frame();  // primary mode in flight: always drawn
  EXPECT_TRUE(HasText("DH"));
  hgs_->HUDOutput.HUDActiveMode = hud::kModeVmc;
  // Tick 1625 is exactly 625 after the first VMC frame and still counts. The first pair is spelled
  // out so that the list's type can be deduced for the bare braces.
  for (const auto& [tick, shown] : {std::pair{1000u, true}, {1625u, true}, {1626u, false}, {3000u, false}}) {
    g_tick = tick;
    Frame();
    EXPECT_EQ(HasText("DH"), shown) << tick;
  }
  efis_->bugs.dh_L = 250;  // a new value starts the time again
  Frame();
  EXPECT_TRUE(HasText("250"));
  // Tick 9000 is long past the 625, so it is the mode that keeps the value on. In this mode the
  // remembered value goes back to -1.
  hgs_->HUDOutput.HUDActiveMode = hud::kModePri;
  g_tick = 9000;
  Frame();
  EXPECT_TRUE(HasText("DH"));
  EXPECT_EQ(hud::Hud().values.dh_value_last, -1);
}

TEST_F(HudTest, AdcSourceTakesTheFontDrawnBeforeIt) {
  // The source's text is expected in the face of the text before it: the large one with no DH set,
  // the normal one once the DH value is drawn.
  efis_->ESCP_controls.EFIS_adc_source_selector = 2;
  Frame();
  ASSERT_NE(FindText("ADC2"), nullptr);
  EXPECT_EQ(FindText("ADC2")->face, hud::kLargeFace);
  efis_->bugs.dh_L = 200;
  efis_->ESCP_controls.EFIS_adc_source_selector = 1;
  Frame();
  ASSERT_NE(FindText("ADC1"), nullptr);
  EXPECT_EQ(FindText("ADC1")->face, hud::kNormalFace);
}

TEST_F(HudTest, FlightModeTextsFollowTheSourceKindAndSubmodes) {
  struct Case {
    uint16_t kind;
    uint8_t lat_mode, submode, capture, over_station;
    const char* expected;
  };
  // Kind 0x1 gives the VOR texts and 0x11 the LOC and BC ones, with a star once captured. Submode
  // 1 turns VOR into VOR APP, and submode 2 turns LOC into BC. The last case and the first one of
  // kind 0x80 have no text at all.
  const Case cases[] = {
      {0x1, 5, 0, 1, 0, "VOR*"},   {0x1, 5, 0, 0, 1, "VOR OS"}, {0x1, 5, 1, 0, 0, "VOR APP"},
      {0x11, 5, 2, 1, 0, "BC*"},   {0x11, 5, 0, 0, 0, "LOC"},   {0x80, 5, 0, 1, 0, ""},
      {0x80, 6, 2, 0, 0, "LNAV HDG INT"}, {0, 4, 0, 0, 0, "HDG  SEL"}, {0, 9, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    nav_->NavSources[1].navsource_type = c.kind;
    afcs_->FGM[0].current_lat_mode = c.lat_mode;
    afcs_->FGM[0].lat_submode = c.submode;
    afcs_->FGM[0].lat_capture = c.capture;
    afcs_->FGM[0].over_station = c.over_station;
    Frame();
    EXPECT_EQ(hud::HudActiveLateralText(), c.expected) << c.expected;
  }
  afcs_->FGM[0].current_lat_mode = 3;
  afcs_->FGM[0].current_vert_mode = 3;
  afcs_->FGM[0].current_vertcmd_vspeed = 500;
  afcs_->FGM[0].ALTSEL_armed = 1;
  afcs_->FGM[0].vert_armed = 1;
  Frame();
  // Active modes are on the row at -267 and armed ones below it at -248. The armed GS is aligned
  // to the right, so it shares its row with ALT SEL.
  EXPECT_EQ(TextsStartingAt(-193), (std::vector<std::pair<std::string, double>>{{"HDG HOLD", -267}}));
  EXPECT_EQ(TextsStartingAt(130), (std::vector<std::pair<std::string, double>>{{"VS +500", -267}, {"ALT SEL", -248}}));
  EXPECT_EQ(TextsEndingAt(247), (std::vector<std::pair<std::string, double>>{{"GS", -248}}));
  afcs_->outputs.TCS_active = 1;  // touch control steering: no commanded value
  afcs_->FGM[0].current_vert_mode = 4;
  Frame();
  EXPECT_EQ(hud::HudActiveVerticalText(), "IAS ---");
  afcs_->FGM[0].current_vert_mode = 3;
  Frame();
  EXPECT_EQ(hud::HudActiveVerticalText(), "VS ----");
}

TEST_F(HudTest, ChangedLateralModeFlashesFor500TicksFromEachRisingEdge) {
  afcs_->FGM[0].current_lat_mode = 1;
  afcs_->FGM[0].lat_mode_highlight = 1;
  struct Step {
    uint32_t tick;
    uint8_t changed;
    bool shown;
  };
  // Bit 6 of the elapsed ticks shows the text here, the reverse of the MDA alert, so each flash
  // begins hidden. At 1600 the flag is still up and makes no new edge; it falls at 1700, and 1800
  // starts the next flash.
  for (const Step& s : {Step{1000, 1, false}, Step{1064, 1, true}, Step{1128, 1, false}, Step{1501, 1, true},
                        Step{1600, 1, true}, Step{1700, 0, true}, Step{1800, 1, false}, Step{1864, 1, true}}) {
    g_tick = s.tick;
    afcs_->FGM[0].lat_mode_highlight = s.changed;
    Frame();
    EXPECT_EQ(HasText("WING LVL"), s.shown) << s.tick;
  }
}

TEST_F(HudTest, HgsModeLinesAndAutopilotStatus) {
  struct Case {
    uint8_t mode, regime, aiii, rollout, no_aiii, to_active, to_armed, rollout_armed = 0, rollout_caution = 0;
    const char* first;
    const char* second;
  };
  // The roll-out names read the output record's bytes at their places:
  // armed the AIII-airborne byte, active the AIII-roll-out byte, the caution
  // annunciator 4.
  const Case cases[] = {
      {hud::kModeImc, 2, 1, 1, 0, 0, 0, 0, 0, "RO", nullptr},  // rollout wins over AIII
      {hud::kModeImc, 2, 1, 0, 0, 0, 0, 0, 0, "AIII", nullptr},
      {hud::kModeImc, 2, 0, 0, 1, 0, 1, 0, 0, "NO AIII", "TO ARM"},
      {hud::kModePri, 0, 0, 0, 0, 1, 0, 0, 0, "TO", nullptr},
      {hud::kModeVmc, 2, 0, 0, 0, 0, 1, 0, 0, "VMC", nullptr},  // no armed line outside PRI and IMC
      {hud::kModeImc, 2, 1, 0, 0, 0, 1, 1, 0, "AIII", "RO ARM"},  // roll-out armed wins over TO ARM
      {hud::kModeImc, 3, 1, 0, 0, 0, 0, 0, 1, "RO CTN", nullptr},  // the caution wins over AIII
      {hud::kModeImc, 3, 1, 0, 1, 0, 0, 0, 1, "NO AIII", nullptr},  // NO AIII wins over the caution
  };
  for (const Case& c : cases) {
    HUDOutputType& out = hgs_->HUDOutput;
    out.HUDActiveMode = c.mode;
    out.HUDFlightRegime = c.regime;
    out.HUDCATIIIActive = c.aiii;
    out.aiiiRollout = c.rollout;
    out.aiiiAirborne = c.rollout_armed;
    out.annunciators[4] = c.rollout_caution;
    out.annunciators[2] = c.no_aiii;
    out.takeoffActive = c.to_active;
    out.takeoffArmed = c.to_armed;
    Frame();
    // Both HGS lines start at x 188, so the list has one entry or two, in drawing order.
    const auto lines = TextsStartingAt(188);
    ASSERT_FALSE(lines.empty()) << c.first;
    EXPECT_EQ(lines[0], (std::pair<std::string, double>{c.first, -200})) << c.first;
    if (c.second != nullptr) {
      ASSERT_EQ(lines.size(), 2u) << c.first;
      EXPECT_EQ(lines.back(), (std::pair<std::string, double>{c.second, -181})) << c.first;
    } else {
      EXPECT_EQ(lines.size(), 1u) << c.first;
    }
  }
  // Clears the flags of the last case. It also switches the HUD off, so hudOn has to be set again.
  hgs_->HUDOutput = HUDOutputType{};
  hgs_->HUDOutput.hudOn = 1;
  hgs_->HUDOutput.HUDFlightRegime = 2;
  afcs_->outputs.AP_engaged = 1;
  afcs_->outputs.AP_diseng_indicator = 1;
  Frame();
  EXPECT_TRUE(HasText("AP/YD DIS"));
  afcs_->failure = 1;
  Frame();
  EXPECT_TRUE(HasText("AP FAIL"));
  afcs_->failure = 3;
  Frame();
  EXPECT_TRUE(HasText("AP/YD FAIL"));
  // The plain AP text is gone although AP_engaged is still 1.
  EXPECT_FALSE(HasText("AP"));
}

TEST_F(HudTest, NavigationBlockNamesIlsAndTheDme) {
  // 110.30 is a localizer channel and 110.20 a VOR one: in this part of the band the odd tenths
  // belong to the ILS.
  nav_->NavSources[1].freq_value = 110.30;
  nav_->NavSources[1].dme_valid = 1;
  nav_->NavSources[1].dme_distance = 12.34;
  Frame();
  EXPECT_TRUE(HasText("ILS1"));
  EXPECT_TRUE(HasText("12.3"));
  EXPECT_TRUE(HasText("090"));
  nav_->NavSources[1].freq_value = 110.20;  // a VOR channel
  // The distance of 12.34 is still in the block, but once it is not valid dashes are drawn for it.
  nav_->NavSources[1].dme_valid = 0;
  Frame();
  EXPECT_TRUE(HasText("VOR1"));
  EXPECT_TRUE(HasText("---"));
}

TEST_F(HudTest, RunwayElevationEntryShowsFor625Ticks) {
  hgs_->HUDOutput.RWYElevation = -11;
  // The time runs from the first frame with the new elevation, at tick 1000, and 1625 is still
  // inside it.
  for (const auto& [tick, shown] : {std::pair{1000u, true}, {1625u, true}, {1626u, false}}) {
    g_tick = tick;
    Frame();
    EXPECT_EQ(HasText("ELV"), shown) << tick;
    EXPECT_EQ(HasText("-11"), shown) << tick;
  }
}

TEST_F(HudTest, RunwayRemainingSplitsThousands) {
  hgs_->HUDOutput.HUDFlightRegime = 0;
  hgs_->HUDOutput.takeoffActive = 1;
  hgs_->HUDOutput.remainingRunway = 7500;
  Frame();
  // The thousands end at 212 and the rest starts at 215, so 7500 reads as one number. At 500 the
  // place for the thousands is left empty.
  EXPECT_EQ(TextsEndingAt(212), (std::vector<std::pair<std::string, double>>{{"7", 96}}));
  EXPECT_EQ(TextsStartingAt(215), (std::vector<std::pair<std::string, double>>{{"500", 99.5}}));
  hgs_->HUDOutput.remainingRunway = 500;
  Frame();
  EXPECT_TRUE(TextsEndingAt(212).empty());
  EXPECT_EQ(TextsStartingAt(215), (std::vector<std::pair<std::string, double>>{{"500", 99.5}}));
}

TEST_F(HudTest, RunwayOutlineRefusesFarPoints) {
  HUDOutputType& out = hgs_->HUDOutput;
  out.HUDActiveMode = hud::kModeImc;  // without AIII
  out.runwayVisible = 1;
  // Points 0 and 1 are the ends of the left edge, (-100, 200) and (-20, 100); the probe at (-60,
  // 150) is its middle.
  const float xs[4] = {-100, -20, 100, 20}, ys[4] = {200, 100, 200, 100};
  std::copy(xs, xs + 4, out.runwayX);
  std::copy(ys, ys + 4, out.runwayY);
  Frame();
  EXPECT_TRUE(LitNear(-60, 150));
  // Moves a corner of the right edge. The left edge does not touch that corner and still goes, so
  // one far point is enough to drop it.
  out.runwayX[3] = 1200;
  Frame();
  EXPECT_FALSE(LitNear(-60, 150));
}

TEST_F(HudTest, WindArrowFrom3Knots) {
  fde_->environmentalData.windSpeed_kt = 2;
  Frame();
  EXPECT_FALSE(LitNear(-281, -200));
  // The speed is padded to three characters, so 2 would have two blanks before it, and 10.7 is cut
  // to 10 with one blank.
  EXPECT_FALSE(HasText("  2"));
  fde_->environmentalData.windSpeed_kt = 10.7;
  fde_->environmentalData.windDirection_dgr = 90;
  ahrs_->AHRS[0].outputs.THDG_rad = 90 / kRad;  // head wind: the arrow points down
  Frame();
  EXPECT_TRUE(HasText(" 10"));
  EXPECT_TRUE(LitNear(-281, -190));
}

}  // namespace
