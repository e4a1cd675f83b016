#include "display/StandbyInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "display/DisplayEntries.h"
#include "display/PopupRenderers.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/TextRecords.h"
#include "tests/display/DisplayPictureTest.h"
#include "tests/display/TextOverlap.h"

namespace {

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

constexpr double kFeetPerMetre = 3.2808399;
constexpr double kDegToRad = 0.017453292519943295;

struct DrawnText {
  std::string text;
  double x, y;
};

// The standby drawn the popup's way (variant 2) into a surface twice its
// 200 x 196 window, from the EFIS, FDE, anti-ice and air data blocks. The
// filtered values and clip regions are module-wide, so every test starts
// them afresh.
class StandbyInstrumentTest : public DisplayPictureTest {
 protected:
  static constexpr int32_t kWidth = 400;
  static constexpr int32_t kHeight = 392;

  StandbyInstrumentTest()
      : DisplayPictureTest(kWidth, kHeight),
        efis_(std::make_unique<EFISSystemData>()),
        fde_(std::make_unique<FDESystemData>()),
        antiice_(std::make_unique<AntiiceSystemData>()),
        air_(std::make_unique<AirdataSystemData>()) {}

  void SetUp() override {
    for (uint8_t v = 0; v < kDisplayVariantCount; ++v) FreeStbyClipRegions(v);
    StbyDerived() = {};
    AttachDrawing();
    DisplayBlocks().EFISdata_ = efis_.get();
    DisplayBlocks().fdeData_ = fde_.get();
    DisplayBlocks().Antiice_ = antiice_.get();
    DisplayBlocks().airData_ = air_.get();
    g_now = 1000;
    SetDisplayTickSource(TestClock);
    StoreDisplayDrawBusy(0);
    efis_->STBY_.powered = 1;
    efis_->STBY_.brightness = 255;
    efis_->STBY_QNH = 1013.0f;
    fde_->environmentalData.QNH_hPa = 1013.0;  // no barometric correction
    fde_->flightInstrumentData.IAS_kt = 150;
    air_->ADC[0].outputs.VMO = 240;
    SetAltitude(3000);
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 200, 196));
  }
  void TearDown() override {
    for (uint8_t v = 0; v < kDisplayVariantCount; ++v) FreeStbyClipRegions(v);
    FreeDisplaySurface(&surface_);
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    BasePenWidth = 2;
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  void SetAltitude(double feet) { fde_->position.altitude_m = feet / kFeetPerMetre; }
  // Attitude as the pilot sees it: nose up and right wing down positive.
  void SetAttitude(double pitch_dgr, double right_bank_dgr) {
    fde_->position.pitch_rad = -pitch_dgr * kDegToRad;
    fde_->position.bank_rad = -right_bank_dgr * kDegToRad;
  }

  // One redraw through the popup's entry, whatever the schedule says, with
  // its drawing calls and texts.
  bool Draw(uint8_t variant = kDisplayVariantPopupWindow, uint32_t ticks = 1000) {
    texts_.clear();
    recorder_.records.clear();
    g_now += ticks;
    surface_.graphics->AttachRecorder(&recorder_);
    const bool drawn = RenderStby(surface_.memory_dc, surface_.graphics, &surface_, variant);
    surface_.graphics->AttachRecorder(nullptr);
    for (const gdi::CallRecord& r : recorder_.records)
      if (r.has_text) texts_.push_back({r.text.text, r.text.x, r.text.y});
    return drawn;
  }
  // The pixel at a window point, as 0xRRGGBB with the low three bits clear.
  uint32_t At(double x, double y) const {
    const int32_t px = static_cast<int32_t>(x * kWidth / 200), py = static_cast<int32_t>(y * kHeight / 196);
    const uint16_t p = surface_.pixels[static_cast<size_t>(py) * surface_.row_stride_bytes / 2 + px];
    return ((p >> 10 & 0x1F) << 19) | ((p >> 5 & 0x1F) << 11) | ((p & 0x1F) << 3);
  }
  int Ink() const {
    int count = 0;
    for (int32_t y = 0; y < surface_.pixel_height; ++y)
      for (int32_t x = 0; x < surface_.pixel_width; ++x)
        count += (surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] & 0x7FFF) != 0;
    return count;
  }
  // Lit pixels in a window rectangle.
  int InkIn(double left, double top, double right, double bottom) const {
    int count = 0;
    for (int32_t y = static_cast<int32_t>(top * kHeight / 196); y < static_cast<int32_t>(bottom * kHeight / 196); ++y)
      for (int32_t x = static_cast<int32_t>(left * kWidth / 200); x < static_cast<int32_t>(right * kWidth / 200); ++x)
        count += (surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] & 0x7FFF) != 0;
    return count;
  }
  std::vector<DrawnText> Texts(const std::string& text) const {
    std::vector<DrawnText> found;
    for (const DrawnText& t : texts_)
      if (t.text == text) found.push_back(t);
    return found;
  }
  bool Has(const std::string& text) const { return !Texts(text).empty(); }
  // The text drawn with its box's top at y (within half a unit).
  bool HasAt(const std::string& text, double y) const {
    for (const DrawnText& t : Texts(text))
      if (std::fabs(t.y - y) < 0.5) return true;
    return false;
  }
  // A cell of the packed redraw table, by its row's offset.
  unsigned char* Row(size_t offset) const { return reinterpret_cast<unsigned char*>(&efis_->DisplayRedrawTable) + offset; }
  uint32_t Cell(size_t offset, uint8_t variant) const { return DisplayRedrawRow::Cell(Row(offset), variant); }
  static constexpr size_t kInterval = offsetof(DisplayRedrawTableType, STBY_interval);
  static constexpr size_t kLastDraw = offsetof(DisplayRedrawTableType, STBY_lastDraw);

  static bool IsSky(uint32_t rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x40; }
  static bool IsGround(uint32_t rgb) { return (rgb >> 16) > 0xA0 && ((rgb >> 8) & 0xFF) > 0x70 && (rgb & 0xFF) < 0x30; }
  static bool IsRed(uint32_t rgb) { return (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x60; }
  static bool IsAmber(uint32_t rgb) { return (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xB0 && (rgb & 0xFF) < 0x60; }

  std::unique_ptr<EFISSystemData> efis_;
  std::unique_ptr<FDESystemData> fde_;
  std::unique_ptr<AntiiceSystemData> antiice_;
  std::unique_ptr<AirdataSystemData> air_;
  gdi::CallRecorder recorder_;
  std::vector<DrawnText> texts_;
};

TEST_F(StandbyInstrumentTest, FrameKeepsTheScheduleAndAnUnpoweredStandbyStaysBlack) {
  // Powered: drawn, the interval of 4 ticks recorded with the tick.
  ASSERT_TRUE(Draw());
  EXPECT_EQ(Cell(kInterval, 2), kStbyRedrawInterval);
  EXPECT_EQ(Cell(kLastDraw, 2), g_now);
  EXPECT_EQ(+LoadDisplayDrawBusy(), 0);
  EXPECT_GT(Ink(), 1000);

  // Not due three ticks later, due at four; another entry drawing holds it.
  g_now += 3;
  EXPECT_FALSE(RenderStby(surface_.memory_dc, surface_.graphics, &surface_, 2));
  g_now += 1;
  StoreDisplayDrawBusy(1);
  EXPECT_FALSE(IsStbyRedrawDue(2));
  StoreDisplayDrawBusy(0);
  EXPECT_TRUE(IsStbyRedrawDue(2));
  drawing_.VECTOR_RATE = 1;  // the interval doubles
  EXPECT_FALSE(IsStbyRedrawDue(2));
  drawing_.VECTOR_RATE = 0;
  EXPECT_FALSE(IsStbyRedrawDue(3));

  // Unpowered: black, the interval kept, the draw recorded.
  efis_->STBY_.powered = 0;
  DisplayRedrawRow::SetCell(Row(kInterval), 2, 9);
  g_now += 100;
  ASSERT_TRUE(RenderStby(surface_.memory_dc, surface_.graphics, &surface_, 2));
  EXPECT_EQ(Ink(), 0);
  EXPECT_EQ(Cell(kInterval, 2), 9u);
  EXPECT_EQ(Cell(kLastDraw, 2), g_now);
}

TEST_F(StandbyInstrumentTest, AlignmentCountChoosesStartPageAlignmentOrAttitude) {
  struct Case {
    uint16_t countdown;
    bool start_page, aligning, sphere;
    const char* count_text;
  };
  const Case cases[] = {
      {92, true, false, false, nullptr},   {80, true, false, false, nullptr}, {79, false, true, false, "078"},
      {1, false, true, false, "000"},      {0, false, false, true, nullptr},
      {0x0100, false, false, true, nullptr},  // only the low byte counts
  };
  for (const Case& c : cases) {
    efis_->STBY_.selfTestCountdown = c.countdown;
    ASSERT_TRUE(Draw()) << c.countdown;
    EXPECT_EQ(Has("P/N : D15983KZ01"), c.start_page) << c.countdown;
    EXPECT_EQ(Has("A/C : KVZ27-1016A "), c.start_page) << c.countdown;
    if (c.start_page) {
      EXPECT_EQ(texts_.size(), 7u) << "only the start page's texts";
      EXPECT_TRUE(HasAt("FUNCTIONAL TIME 01712h", 118));
      continue;
    }
    EXPECT_EQ(Has("ALIGNING"), c.aligning) << c.countdown;
    if (c.count_text) {
      EXPECT_TRUE(HasAt(c.count_text, 128)) << c.countdown;
    }
    // The sphere and its ladder only once aligned; tapes, symbol and setting always.
    EXPECT_EQ(IsSky(At(150, 60)), c.sphere) << c.countdown;
    EXPECT_EQ(Has("50"), c.sphere) << "the ladder's labels, " << c.countdown;
    EXPECT_TRUE(Has("hPa")) << c.countdown;
    EXPECT_TRUE(Has("1013")) << c.countdown;
    EXPECT_TRUE(Has("120")) << "airspeed label, " << c.countdown;
    EXPECT_EQ(At(75, 103) & 0xFFFFFF, 0u) << "the black inside of the left wing, " << c.countdown;
  }
}

TEST_F(StandbyInstrumentTest, AirspeedIsHeldAt30AndLagsUnderPitotIcing) {
  struct Case {
    double icing;
    double ias;
    float expected;
    const char* note;
  };
  // Each row starts from the shown speed of the row before.
  const Case cases[] = {
      {0.0, 12, 30.0f, "below 30 shows 30"},
      {0.0, 150, 150.0f, "no icing: at once"},
      {0.1, 210, 160.0f, "weight 5: one sixth of the difference"},
      {0.01, 200, 180.0f, "weight at least 1: one half"},
  };
  for (const Case& c : cases) {
    antiice_->outputs.icingLevelPitotTubeSby = c.icing;
    fde_->flightInstrumentData.IAS_kt = c.ias;
    ASSERT_TRUE(Draw(kDisplayVariantPopupWindow, kStbyRedrawInterval));  // one picture at the instrument's rate
    EXPECT_NEAR(StbyDerived().airspeed_kt, c.expected, 1e-3) << c.note;
  }
  // At 180 kt the 180 label is centred on the pointer, 200 is 32 units above.
  EXPECT_TRUE(HasAt("180", 92)) << "label of the speed at the pointer";
  EXPECT_TRUE(HasAt("200", 60));
}

// The iced pitot's lag is one of time: 1.6 s after a step of the airspeed the
// shown speed stands where it would at the instrument's own rate, however
// often it is drawn; a heated probe has nearly caught up, an unheated one not.
TEST_F(StandbyInstrumentTest, TheIcedAirspeedLagsByTimeAtAnyPictureRate) {
  constexpr uint32_t kTicksPerSecond = 125;  // 8 ms ticks
  const auto shown_after_a_step = [&](double icing, uint32_t ticks_per_picture) {
    antiice_->outputs.icingLevelPitotTubeSby = 0;
    fde_->flightInstrumentData.IAS_kt = 150;
    Draw();
    antiice_->outputs.icingLevelPitotTubeSby = icing;
    fde_->flightInstrumentData.IAS_kt = 200;
    for (uint32_t t = 0; t < kTicksPerSecond * 8 / 5; t += ticks_per_picture)
      Draw(kDisplayVariantPopupWindow, ticks_per_picture);
    return StbyDerived().airspeed_kt;
  };
  const struct {
    double icing;
    float low, high;
    const char* note;
  } kRows[] = {{0.38, 195.0f, 200.0f, "heated probe: within 5 kt"}, {1.0, 175.0f, 185.0f, "unheated: 15-25 kt low"}};
  for (const auto& row : kRows) {
    const float designed = shown_after_a_step(row.icing, kStbyRedrawInterval);
    EXPECT_GE(designed, row.low) << row.note;
    EXPECT_LE(designed, row.high) << row.note;
    for (const uint32_t ticks : {20u, 100u})
      EXPECT_NEAR(shown_after_a_step(row.icing, ticks), designed, 0.01) << row.note << ", " << ticks << " ticks a picture";
  }
}

TEST_F(StandbyInstrumentTest, AirspeedBoxTurnsRedAboveAMaximumSpeedOver100) {
  fde_->flightInstrumentData.IAS_kt = 250;
  ASSERT_TRUE(Draw());
  EXPECT_TRUE(IsRed(At(36, 89))) << "above 240";
  air_->ADC[0].outputs.VMO = 0;
  ASSERT_TRUE(Draw());
  EXPECT_EQ(At(36, 89) & 0xFFFFFF, 0u) << "a maximum of 0 never turns it red";
  air_->ADC[0].outputs.VMO = 260;
  ASSERT_TRUE(Draw());
  EXPECT_EQ(At(36, 89) & 0xFFFFFF, 0u) << "below the maximum";
}

TEST_F(StandbyInstrumentTest, BaroSettingIsPrintedAtOnceAndTheAltitudeFollowsItsSmoothedValue) {
  ASSERT_TRUE(Draw());
  EXPECT_NEAR(StbyDerived().altitude_ft, 3000, 0.01);
  efis_->STBY_QNH = 1000.0f;
  ASSERT_TRUE(Draw(kDisplayVariantPopupWindow, kStbyRedrawInterval));  // at the instrument's own picture rate
  EXPECT_TRUE(Has("1000")) << "the printed setting is the block's";
  EXPECT_TRUE(Has("29.53"));
  EXPECT_NEAR(StbyDerived().baro_setting_hpa, 1011.7f, 1e-3) << "one tenth of the way";
  const double expected_correction = (1 - std::pow((1011.7 - 1013 + 1013.25) / 1013.25, 0.190261)) * 145442.2;
  EXPECT_NEAR(StbyDerived().baro_correction_ft, expected_correction, 0.05);
  EXPECT_NEAR(StbyDerived().altitude_ft, 3000 - expected_correction, 0.05);
  int redraws = 1;
  while (StbyDerived().baro_setting_hpa != 1000.0f && redraws < 100) {
    ASSERT_TRUE(Draw(kDisplayVariantPopupWindow, kStbyRedrawInterval));
    ++redraws;
  }
  EXPECT_EQ(StbyDerived().baro_setting_hpa, 1000.0f) << "snaps within 0.05";
  EXPECT_LT(redraws, 60);
  EXPECT_NEAR(StbyDerived().altitude_ft, 3000 - 13 * 27.6, 30) << "about 27 ft per hPa";
}

// The setting follows the knob in time: 4 s after a change it stands where
// it would at the instrument's own rate, however often it is drawn.
TEST_F(StandbyInstrumentTest, TheSettingFollowsTheKnobAtTheSameRateAtAnyPictureRate) {
  constexpr uint32_t kTicksPerSecond = 125;  // 8 ms ticks
  const auto setting_after_4_s = [&](uint32_t ticks_per_picture) {
    efis_->STBY_QNH = 1013.0f;
    for (int i = 0; i < 3 && StbyDerived().baro_setting_hpa != 1013.0f; ++i) Draw();  // settled on 1013
    EXPECT_EQ(StbyDerived().baro_setting_hpa, 1013.0f);
    efis_->STBY_QNH = 1030.0f;
    for (uint32_t t = 0; t < 4 * kTicksPerSecond; t += ticks_per_picture) Draw(kDisplayVariantPopupWindow, ticks_per_picture);
    return StbyDerived().baro_setting_hpa;
  };
  // 31.25 pictures a second, 5 a second and 1 a second.
  const float designed = setting_after_4_s(kStbyRedrawInterval);
  EXPECT_EQ(designed, 1030.0f) << "settled within 4 s at the designed rate";
  for (const uint32_t ticks : {kStbyRedrawInterval, 25u, 125u}) {
    EXPECT_EQ(setting_after_4_s(ticks), designed) << ticks << " ticks a picture";
  }
  // Half a second after a change at one picture a second: one step of half a
  // second's worth, not a tenth of the way.
  efis_->STBY_QNH = 1013.0f;
  Draw();
  efis_->STBY_QNH = 1030.0f;
  Draw(kDisplayVariantPopupWindow, kTicksPerSecond / 2);
  EXPECT_NEAR(StbyDerived().baro_setting_hpa, 1013.0 + 17.0 * (1 - std::pow(0.9, 62.0 / 4)), 0.01);
}

TEST_F(StandbyInstrumentTest, AltitudeReadoutDrums) {
  struct Case {
    double feet;
    std::vector<std::string> present;
    bool has_thousands;
    const char* note;
  };
  const Case cases[] = {
      {9990, {"\u00A7", "9", "80", "00"}, true, "below 10,000 ft: the mark; the units half way from 80 to 00"},
      {12340, {"1", "2", "3", "40"}, true, "every drum"},
      {950, {"9", "50", "\u00A7"}, false, "no thousands digit below 1,000 ft"},
  };
  for (const Case& c : cases) {
    SetAltitude(c.feet);
    ASSERT_TRUE(Draw());
    for (const std::string& t : c.present) EXPECT_TRUE(Has(t)) << t << ": " << c.note;
    EXPECT_EQ(InkIn(163, 92, 171, 108) > 0, c.has_thousands) << c.note;
  }
  // At 12,340 ft the digits sit still in the window's middle line.
  SetAltitude(12340);
  ASSERT_TRUE(Draw());
  EXPECT_TRUE(HasAt("40", 92.5)) << "tens and units";
  EXPECT_TRUE(HasAt("3", 91)) << "hundreds";
  // 9,995 ft: the ten-thousands drum has begun to roll the 1 in from above.
  SetAltitude(9995);
  ASSERT_TRUE(Draw());
  EXPECT_TRUE(HasAt("1", 100 - (10000 - 5000) * 0.002 - 9)) << "the next value rolling in";
  EXPECT_TRUE(HasAt("\u00A7", 100 + 5000 * 0.002 - 12));
}

TEST_F(StandbyInstrumentTest, NoTwoTextsOverlapAtTheAltitudesOfTheDrums) {
  std::vector<std::string> overlaps;
  for (double feet : {9990.0, 12340.0, 950.0, -700.0}) {
    SetAltitude(feet);
    const std::string screen = "standby at " + std::to_string(static_cast<int>(feet)) + " ft";
    for (const std::string& pair : OverlappingTexts(screen, TextsOf([&] { ASSERT_TRUE(Draw()); })))
      overlaps.push_back(pair);
  }
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(StandbyInstrumentTest, NegativeAltitudeShowsMagnitudesWithAmberMarks) {
  SetAltitude(-700);
  ASSERT_TRUE(Draw());
  EXPECT_TRUE(IsAmber(At(145, 92))) << "the N box in the ten-thousands place";
  EXPECT_GE(Texts("N").size(), 2u) << "the box's N and the marks of the lines below zero";
  // Lines labelled by magnitude: 500 ft (5) above the pointer, 1000 ft (10) below it.
  const std::vector<DrawnText> five = Texts("    5"), ten = Texts("   10");
  ASSERT_FALSE(five.empty());
  ASSERT_FALSE(ten.empty());
  EXPECT_LT(five[0].y, 92) << "smaller magnitude higher";
  EXPECT_GT(ten[0].y, 92) << "larger magnitude lower";
  EXPECT_TRUE(Has("    0"));
}

TEST_F(StandbyInstrumentTest, BankTurnsTheSphereAndPointerButNotTheScale) {
  ASSERT_TRUE(Draw());
  EXPECT_TRUE(IsSky(At(140, 96))) << "level: above the horizon";
  EXPECT_TRUE(IsGround(At(60, 115)));

  SetAttitude(0, 30);
  ASSERT_TRUE(Draw());
  const gdi::CallRecorder& recorder = recorder_;
  EXPECT_TRUE(IsGround(At(140, 96))) << "right wing down: the horizon rises on the right";
  EXPECT_TRUE(IsSky(At(60, 115))) << "and falls on the left";
  // The fills of the bank pointer and the zero-bank index by their first
  // corners: the pointer is turned by 30 degrees, the index is not.
  auto world_of = [&](double x1, double y1, double x2, double y2) -> const gdi::CallRecord* {
    for (const gdi::CallRecord* r : recorder.Of("FillPolygon"))
      if (r->arguments.size() >= 5 && r->arguments[1] == x1 && r->arguments[2] == y1 && r->arguments[3] == x2 &&
          r->arguments[4] == y2)
        return r;
    return nullptr;
  };
  const gdi::CallRecord* pointer = world_of(100, 34, 95, 42);
  const gdi::CallRecord* index = world_of(100, 34, 95, 25);
  const gdi::CallRecord* slip = world_of(95, 42, 93, 45);
  ASSERT_TRUE(pointer && index && slip);
  EXPECT_NEAR(pointer->world[1], -std::sin(30 * kDegToRad), 1e-4);
  EXPECT_NEAR(index->world[1], 0, 1e-9);
  EXPECT_NEAR(index->world[4], 0, 1e-9);
  EXPECT_NEAR(slip->world[1], -std::sin(30 * kDegToRad), 1e-4) << "the slip indicator turns with the pointer";
}

TEST_F(StandbyInstrumentTest, SlipIndicatorSlidesAndStopsAtItsTravel) {
  SetAttitude(0, 0);
  fde_->pilot_acceleration_Y = -1e6;  // far beyond the indicator's travel
  ASSERT_TRUE(Draw());
  const gdi::CallRecorder& recorder = recorder_;
  EXPECT_GT(StbyDerived().slip, 1);
  int found = 0;
  for (const gdi::CallRecord* r : recorder.Of("FillPolygon"))
    if (r->arguments.size() >= 3 && r->arguments[1] == 95 && r->arguments[2] == 42) {
      EXPECT_NEAR(r->world[4], 12.37, 1e-3);
      ++found;
    }
  EXPECT_EQ(found, 1);
}

TEST_F(StandbyInstrumentTest, ClipRegionsAreBuiltPerPlaceAndRebuiltOnAResize) {
  ASSERT_TRUE(Draw(0));
  ASSERT_TRUE(Draw(2));
  const StbyClipSet* vc = StbyClipSetOf(0);
  const StbyClipSet* popup = StbyClipSetOf(2);
  EXPECT_EQ(vc->built, kStbyRegionsBuilt);
  EXPECT_EQ(popup->viewport, (gdi::SIZE{kWidth, kHeight}));
  const gdi::HRGN vc_attitude = vc->regions[0];
  // The attitude region's corners at twice the window.
  EXPECT_TRUE(gdi::PtInRegion(popup->regions[0], 64, 48));
  EXPECT_FALSE(gdi::PtInRegion(popup->regions[0], 63, 48));
  EXPECT_TRUE(gdi::PtInRegion(popup->regions[1], 200, 90)) << "the pitch scale's ellipse";
  EXPECT_FALSE(gdi::PtInRegion(popup->regions[1], 60, 90));

  // A smaller popup surface: only the popup's regions are made again.
  FreeDisplaySurface(&surface_);
  element_.image.width = 200;
  element_.image.height = 196;
  ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 200, 196));
  ASSERT_TRUE(Draw(2));
  EXPECT_EQ(popup->viewport, (gdi::SIZE{200, 196}));
  EXPECT_TRUE(gdi::PtInRegion(popup->regions[0], 32, 24));
  EXPECT_EQ(vc->regions[0], vc_attitude);
  EXPECT_EQ(vc->viewport, (gdi::SIZE{kWidth, kHeight}));
}

TEST_F(StandbyInstrumentTest, BrokenInputsAreHeldToWhatTheInstrumentCanShow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  fde_->flightInstrumentData.IAS_kt = 150;
  ASSERT_TRUE(Draw());
  fde_->flightInstrumentData.IAS_kt = nan;
  fde_->position.altitude_m = 1e30;
  fde_->pilot_acceleration_Y = nan;
  air_->ADC[0].outputs.VMO = 1e30;
  efis_->STBY_QNH = std::numeric_limits<float>::infinity();
  ASSERT_TRUE(Draw());
  const StbyDerivedValues& v = StbyDerived();
  EXPECT_EQ(v.airspeed_kt, 150.0f) << "a broken airspeed keeps the last one";
  EXPECT_LE(std::fabs(v.altitude_ft), 99999.0f);
  EXPECT_TRUE(std::isfinite(v.slip));
  EXPECT_EQ(v.max_speed_kt, std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(std::isfinite(v.baro_setting_hpa));
  fde_->flightInstrumentData.IAS_kt = 120;
  ASSERT_TRUE(Draw());
  EXPECT_EQ(v.airspeed_kt, 120.0f) << "and recovers with the next good value";
}

}  // namespace
