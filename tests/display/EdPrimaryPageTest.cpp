/*
 * Draws the engine display's primary page from simulated engine data and checks it in two ways.
 * Golden pictures and an overlap check cover the whole page in cruise and at its limits. A second
 * fixture records the calls of single redraws, so that colours, needle angles, pens and fonts can
 * be tested at exact thresholds. The tests start from the same cruise values, overwrite the few
 * that matter and then redraw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/EnginePages.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "display/EngineReadouts.h"
#include "tests/display/EngineDisplayFixture.h"
#include "tests/display/TextOverlap.h"
#include "tests/support/GoldenPicture.h"

namespace {

// Clears the engine messages before powering up the display, because they live outside the fixture
// and one test leaves counters in them.
class EdPrimaryPageTest : public EngineDisplayFixture {
 protected:
  void SetUp() override {
    EngineDisplayFixture::SetUp();
    EngineMessages() = {};
    PowerUp(efis_->ED_, 4);
  }

  // Both engines in cruise.
  void Cruise() {
    // Most values differ between the engines, torque 72.4 against 73.4 for instance, so a readout
    // drawn from the wrong engine changes the picture.
    for (int n = 0; n < 2; ++n) {
      FADEC_engines_type& e = Engine(n);
      e.sensors.prop_trq = 72.4 + n;
      e.trq_bug = 80;
      e.sensors.Nh = 86.34 + n;
      e.limits.Nh_limit = 101.5;
      e.sensors.prop_rpm = static_cast<int16_t>(900 + n * 19);
      e.sensors.ITT = 655.4 + 10 * n;
      e.limits.ITT_limit = 800;
      e.sensors.oil_temp = 74.6;
      e.limits.oil_temp_min = 0;
      e.sensors.oil_press = 62.2 + n * 3;
      e.sensors.FF = 853.7 - n * 20;
      e.sensors.NL = 88.9;
      e.sensors.fuel_quantity = static_cast<int16_t>(4412 - n * 100);
      e.sensors.engine_base_temp = 14.6;
      e.engine_rating_mode = 6;
      e.engine_rating_procent = 85;
      e.CL_in_pos = 3;
      e.bleed_mode = 2;
    }
    air_data_->ADC[0].outputs.SAT = -21.7;
  }
};

TEST_F(EdPrimaryPageTest, CruiseIsItsGoldenPicture) {
  Cruise();
  EXPECT_TRUE(MatchesGolden("ed_primary_cruise", DrawThrough(RenderEd)));
  EXPECT_EQ(uint32_t{Table().ED_interval[2]}, 2u);
}

TEST_F(EdPrimaryPageTest, NoTwoTextsOverlapInCruise) {
  Cruise();
  // TextsOf runs the drawing and collects its texts; any overlapping pairs are listed one to a
  // line in the failure message.
  const std::vector<std::string> overlaps = OverlappingTexts("ED primary", TextsOf([&] { DrawThrough(RenderEd); }));
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

// Engine 1 beyond every limit, engine 2's FADEC failed without a rating, and
// the messages at the foot of the page.
TEST_F(EdPrimaryPageTest, DialsAtTheirLimitsAndTheMessagesAreItsGoldenPicture) {
  Cruise();
  FADEC_engines_type& e1 = Engine(0);
  // Past 121, where the needle stops, so the picture shows it pinned.
  e1.sensors.prop_trq = 130;
  e1.trq_bug = 125;
  e1.sensors.Nh = 104.2;
  e1.sensors.prop_rpm = 1250;
  e1.sensors.ITT = 1180;
  e1.sensors.oil_temp = -85;
  e1.sensors.oil_press = 30;
  e1.engine_rating_mode = 1;
  e1.CL_in_pos = 4;
  e1.bleed_mode = 3;
  e1.engine_rating_mode = 2;
  FADEC_engines_type& e2 = Engine(1);
  e2.engine_rating_procent = -1;
  e2.engine_rating_mode = 0;
  // The bug is drawn only above 5, so this value hides it.
  e2.trq_bug = 5;
  e2.FADEC_failure = 1;
  e2.sensors.prop_trq = 0;
  e2.sensors.Nh = 0;
  e2.sensors.prop_rpm = 0;
  e2.sensors.ITT = 20;
  e2.sensors.oil_press = 0;
  e2.reduced_Np_landing = 1;
  pcu_->PCUs[1].outs_.uptrim = 1;
  pcu_->PCUs[0].Autofeather_armed = 1;
  fuel_->fuel_disbalance = 1;
  EngineMessages().balance = 8;  // shown on this redraw
  stall_->ice_detected = 1;
  stall_->REF_SPEED_switch = 1;
  EngineMessages().icing = 40;
  air_data_->ADC[1].outputs.testActive = 1;
  efis_->PFD2_.blank = 1;
  pcu_->OSG_test_performed = 1;
  pcu_->OSG_test_result = 2;
  efis_->FUEL_KG_UNITS = 1;
  EXPECT_TRUE(MatchesGolden("ed_primary_limits", DrawThrough(RenderEd)));
}

// The calls of one redraw of the page on the virtual-cockpit texture.
class EdPrimaryPageCallsTest : public EdPrimaryPageTest {
 protected:
  void SetUp() override {
    EdPrimaryPageTest::SetUp();
    Cruise();
    surface_.graphics->AttachRecorder(&recorder_);
  }
  // The recorder belongs to this class and is destroyed before the base fixture's members, so the
  // graphics object must let go of it first.
  void TearDown() override {
    surface_.graphics->AttachRecorder(nullptr);
    EdPrimaryPageTest::TearDown();
  }
  // Starts from an empty log and a zeroed table, so neither the records nor the table's state of
  // an earlier redraw reaches this one.
  void Redraw(uint8_t variant = 0) {
    recorder_.records.clear();
    Table() = {};
    EXPECT_TRUE(RenderEd(surface_.memory_dc, surface_.graphics, &surface_, variant));
  }
  // The colour of the first text drawn with these characters; 1 when none.
  uint32_t ColourOf(const std::string& text) const {
    // The match is exact, padding included: the NH readout must be asked for as " 98." with its
    // leading blank.
    for (const gdi::CallRecord& r : recorder_.records)
      if (r.has_text && r.text.text == text) return r.brush_colour;
    return 1;
  }
  // The rotation of the first filled shape: engine 1's torque needle.
  double FirstNeedleRotation() const {
    const auto polygons = recorder_.Of("FillPolygon");
    // NaN fails every EXPECT_NEAR, so a missing needle cannot pass as some angle.
    if (polygons.empty()) return NAN;
    // The first two matrix entries are the cosine and sine of the turn, times the scale, which
    // cancels out in atan2. The result lies between -180 and 180 degrees, enough for the dial's
    // -116 to about 117.
    return std::atan2(polygons[0]->world[1], polygons[0]->world[0]) * 180 / M_PI;
  }
  int CyanShapes() const {
    int count = 0;
    for (const gdi::CallRecord* r : recorder_.Of("FillPolygon"))
      count += r->brush_colour == drawing_.ScaleColour(0x8BFDED);
    return count;
  }
  // Recorded colours have gone through the drawing object's scaling, so expected ones must take
  // the same path.
  uint32_t Drawn(uint32_t colour) const { return drawing_.ScaleColour(colour); }

  gdi::CallRecorder recorder_;
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0xFEEE62;
constexpr uint32_t kRed = 0xFD334E;

TEST_F(EdPrimaryPageCallsTest, NeedlesAndReadoutsTakeTheirBandColours) {
  enum Value { kTorque, kNh, kRpm, kOilTemp, kOilPress };
  // Rows sit in pairs on either side of a threshold. Colour follows the value, not the rounded
  // text: 97.57 and 97.58 both read "98", yet only the second is yellow. Propeller speed is cut to
  // tens, so 1029 reads "1020", while oil temperature rounds, -39.6 giving "-40".
  const struct {
    Value value;
    double v;
    const char* text;
    uint32_t colour;
  } kRows[] = {
      {kTorque, 97.57, "98", kWhite},   {kTorque, 97.58, "98", kYellow}, {kTorque, 105.55, "106", kYellow},
      {kTorque, 105.56, "106", kRed},   {kNh, 98.39, " 98.", kWhite},    {kNh, 98.4, " 98.", kYellow},
      {kNh, 100.3, "100.", kYellow},    {kNh, 100.31, "100.", kRed},     {kRpm, 1025, "1020", kWhite},
      {kRpm, 1026, "1020", kYellow},    {kRpm, 1029, "1020", kYellow},   {kRpm, 1072, "1070", kRed},
      {kOilTemp, -45, "-45", kRed},     {kOilTemp, -39.6, "-40", kYellow}, {kOilPress, 43.9, "44", kRed},
      {kOilPress, 44, "44", kYellow},   {kOilPress, 61.4, "61", kWhite}, {kOilPress, 80.2, "80", kYellow},
  };
  for (const auto& row : kRows) {
    // Undoes the extreme value the previous row left behind.
    Cruise();
    FADEC_engines_type& e = Engine(0);
    // Replaces the cruise limit of 101.5; the NH rows, yellow up to 100.3 and red from 100.31, are
    // written for a limit of 100.
    e.limits.Nh_limit = 100;
    switch (row.value) {
      case kTorque: e.sensors.prop_trq = row.v; break;
      case kNh: e.sensors.Nh = row.v; break;
      case kRpm: e.sensors.prop_rpm = static_cast<int16_t>(row.v); break;
      case kOilTemp: e.sensors.oil_temp = row.v; break;
      case kOilPress: e.sensors.oil_press = row.v; break;
    }
    Redraw();
    EXPECT_EQ(ColourOf(row.text), Drawn(row.colour)) << int{row.value} << " at " << row.v;
  }
}

// Without its FADEC's power an engine's readings are frozen: its eight
// readouts (torque, NH, propeller, ITT, oil temperature and pressure, fuel
// flow, NL) show no data in white and its six needles are gone; the other
// engine's stay.
TEST_F(EdPrimaryPageCallsTest, AnEngineWhoseFadecHasNoPowerShowsNoData) {
  Redraw();
  const size_t needles = recorder_.Of("FillPolygon").size();
  const auto no_data = [&] {
    int n = 0;
    for (const gdi::CallRecord& r : recorder_.records) n += r.has_text && r.text.text == "---";
    return n;
  };
  // Counted with both engines powered and subtracted below, so dashes shown elsewhere on the page
  // do not matter.
  const int dashes_powered = no_data();
  Engine(1).FADEC_electrical_power_available = 0;
  Redraw();
  EXPECT_EQ(no_data() - dashes_powered, 8);
  EXPECT_EQ(recorder_.Of("FillPolygon").size(), needles - 6);
  EXPECT_EQ(ColourOf("---"), Drawn(kWhite));
}

TEST_F(EdPrimaryPageCallsTest, TheTorqueNeedleStopsAtTheScaleEndAndTheBugShowsAboveFive) {
  // One unit of torque is 1.9245 degrees from a start of -116. The needle stands 0.45 ahead of the
  // value: torque 0 gives about -115.13 degrees, and 120.55 just reaches 121, or 116.86 degrees,
  // where 300 stays too.
  const struct {
    double torque, bug;
    double rotation;
    int bugs;
  } kRows[] = {
      {0, 5, 0.45 * 1.9245 - 116, 1},        // engine 2's bug of 80 only
      {120.55, 5.01, 121 * 1.9245 - 116, 2},  // pinned at 121
      {300, 0, 121 * 1.9245 - 116, 1},
  };
  for (const auto& row : kRows) {
    Engine(0).sensors.prop_trq = row.torque;
    Engine(0).trq_bug = row.bug;
    Redraw();
    EXPECT_NEAR(FirstNeedleRotation(), row.rotation, 1e-3) << row.torque;
    EXPECT_EQ(CyanShapes(), row.bugs) << row.bug;
  }
  // Reads the log of the last row, torque 300.
  EXPECT_EQ(ColourOf("300"), Drawn(kRed)) << "the readout shows the true value";
}

// Values that are no numbers reach no integer conversion and no needle; the
// readouts still stand where they belong.
TEST_F(EdPrimaryPageCallsTest, NonFiniteEngineValuesDrawWithoutFault) {
  // For each page, the number of texts with ordinary values is the yardstick for the redraw with
  // the non-finite ones.
  for (uint8_t page : {4, 1}) {
    efis_->ED_.system_page = page;
    Redraw();
    size_t texts_before = 0;
    for (const gdi::CallRecord& r : recorder_.records) texts_before += r.has_text;
    for (int n = 0; n < 2; ++n) {
      // Packed fields: assigned one by one, never through pointers.
      FADEC_engines_type& e = Engine(n);
      // One redraw covers both kinds: NaN in engine 1, infinity in engine 2.
      const double v = n == 0 ? NAN : INFINITY;
      e.sensors.prop_trq = e.trq_bug = e.sensors.Nh = e.limits.Nh_limit = e.sensors.ITT = v;
      e.limits.ITT_limit = e.sensors.oil_temp = e.limits.oil_temp_min = e.sensors.oil_press = v;
      e.sensors.FF = e.sensors.NL = e.sensors.engine_base_temp = v;
    }
    air_data_->ADC[0].outputs.SAT = -INFINITY;
    Redraw();
    size_t texts = 0;
    for (const gdi::CallRecord& r : recorder_.records) texts += r.has_text;
    EXPECT_EQ(texts, texts_before) << "page " << int{page};
    // Engine 2's infinite torque is held at the top of the 32-bit signed range.
    EXPECT_EQ(ColourOf("2147483647"), Drawn(kRed)) << "an endless torque reads the largest value, in red";
    // Overwrites every non-finite value set above, so the next page's yardstick is counted from
    // ordinary data.
    Cruise();
  }
}

TEST_F(EdPrimaryPageCallsTest, PanelsAndPopupsTakeTheThinnerPenAndTheSecondFontOfEachPair) {
  for (uint8_t variant : {0, 1}) {
    Redraw(variant);
    const auto arcs = recorder_.Of("DrawArc");
    ASSERT_FALSE(arcs.empty());
    EXPECT_FLOAT_EQ(arcs[0]->pen.width, variant == 0 ? 12.0f : 8.0f);
    EXPECT_EQ(arcs[0]->pen.start_cap, gdiplus::LineCapRound);
    EXPECT_EQ(arcs[0]->pen.line_join, gdiplus::LineJoinBevel);
    for (const gdi::CallRecord& r : recorder_.records)
      if (r.has_text && r.text.text == "TRQ") {
        // The pair here is fonts 20 and 21, with the variant as the offset.
        EXPECT_EQ(r.text.requested_face, fonts_.Font(20 + variant)->FamilyName());
      }
  }
}

}  // namespace
