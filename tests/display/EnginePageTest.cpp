/*
 * Draws the ENGINE page, both on the ED and as the page MFD1 takes over, and checks it in three
 * ways: against golden pictures, for texts that overlap, and by the colours of the recorded text
 * calls. The fixture gives both engines a full set of readings, and each test changes the ones it
 * needs before it draws. The picture tests go through DrawThrough, which also copies the surface
 * into the element image, while the colour test calls RenderEd directly with a recorder attached.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/EnginePages.h"
#include "display/EngineReadouts.h"
#include "platform/graphics/CallRecorder.h"
#include "tests/display/EngineDisplayFixture.h"
#include "tests/display/TextOverlap.h"
#include "tests/support/GoldenPicture.h"

namespace {

using namespace engine_colours;

class EnginePageTest : public EngineDisplayFixture {
 protected:
  void SetUp() override {
    EngineDisplayFixture::SetUp();
    // The message state lives outside the fixture, so counts left by an earlier test would change
    // how the messages are drawn.
    EngineMessages() = {};
    for (int n = 0; n < 2; ++n) {
      FADEC_engines_type& e = Engine(n);
      // The terms with n set the engines apart, here 88.6 and 86.6, so that exchanged columns
      // would change the picture.
      e.sensors.prop_trq = 88.6 - n * 2;
      e.trq_bug = 100;
      e.sensors.Nh = 93.27 + n * 0.5;
      e.limits.Nh_limit = 101.5;
      e.sensors.prop_rpm = 1019;
      e.sensors.ITT = 742.6 - n * 12;
      e.limits.ITT_limit = 800;
      e.sensors.oil_temp = 81.4;
      e.limits.oil_temp_min = 55;
      e.sensors.oil_press = 64.8;
      e.sensors.FF = 1104.2 - n * 16;
      e.sensors.NL = 95.3;
      e.sensors.fuel_quantity = static_cast<int16_t>(5230 - n * 42);
      e.sensors.engine_base_temp = 21.2;
      e.engine_rating_mode = 5;
      e.engine_rating_procent = 92;
      e.CL_in_pos = 4;
      e.bleed_mode = 1;
    }
    air_data_->ADC[0].outputs.SAT = 3.8;
  }
};

// The ED has failed and MFD2 shows the PFD format: MFD1 takes the ENGINE
// page, with the separator line above the (combined) lower strip.
TEST_F(EnginePageTest, OnMfd1AfterTheEngineDisplayFailedItIsItsGoldenPicture) {
  PowerAll(4, 6, 5);
  // Has to follow PowerAll, which sets every blank flag back to 0.
  efis_->ED_.blank = 1;
  EXPECT_TRUE(MatchesGolden("engine_page_reverted_mfd1", DrawThrough(RenderMfd1)));
  // DrawThrough draws the popup variant by default, and its interval is in slot 2.
  EXPECT_EQ(uint32_t{Table().MFD1_interval[2]}, 2u);
}

TEST_F(EnginePageTest, NoTwoTextsOverlapOnTheEnginePageOfMfd1) {
  PowerAll(4, 6, 5);
  efis_->ED_.blank = 1;
  const std::vector<std::string> overlaps =
      OverlappingTexts("MFD ENGINE", TextsOf([&] { DrawThrough(RenderMfd1); }));
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(EnginePageTest, ValuesAtTheirBandEdgesAndTheMessagesAreItsGoldenPicture) {
  PowerAll(1, 6, 6);
  // The pairs sit on both sides of a band edge: torque 105.5 is yellow and 105.6 red, propeller
  // speed 1071 yellow and 1072 red. An Nh of 101.81 is just past the limit of 101.5 plus 0.3.
  Engine(0).sensors.prop_trq = 105.5;
  Engine(1).sensors.prop_trq = 105.6;
  Engine(0).sensors.Nh = 99.96;
  Engine(1).sensors.Nh = 101.81;
  Engine(0).sensors.prop_rpm = 1071;
  Engine(1).sensors.prop_rpm = 1072;
  Engine(0).sensors.oil_temp = -45;
  Engine(0).limits.oil_temp_min = 0;
  Engine(1).sensors.oil_press = 40;
  Engine(1).engine_rating_procent = -1;
  Engine(1).engine_rating_mode = 0;
  Engine(0).engine_rating_mode = 3;
  Engine(0).bleed_mode = 2;
  pcu_->PCUs[0].outs_.uptrim = 1;
  pcu_->AutofeatherSelectLight = 1;
  stall_->ice_detected = 1;
  Engine(1).FADEC_failure = 1;  // no POWERPLANT here
  EXPECT_TRUE(MatchesGolden("engine_page_edges", DrawThrough(RenderEd)));
}

TEST_F(EnginePageTest, TheBandsGiveTheDigitsTheirColours) {
  gdi::CallRecorder recorder;
  surface_.graphics->AttachRecorder(&recorder);
  PowerAll(1, 6, 6);
  Engine(0).sensors.prop_trq = 105.5;
  Engine(1).sensors.prop_trq = 105.6;
  Engine(0).sensors.Nh = 99.96;
  Engine(0).sensors.prop_rpm = 1071;
  Engine(1).sensors.prop_rpm = 1072;
  Engine(0).sensors.oil_temp = -45;
  Engine(0).limits.oil_temp_min = 0;
  EXPECT_TRUE(RenderEd(surface_.memory_dc, surface_.graphics, &surface_, 0));
  surface_.graphics->AttachRecorder(nullptr);
  // Gives the colour of the first recorded text that matches and starts left of x_below, or 1 when
  // there is none. A bound of 501 keeps the search to engine 1's half.
  const auto colour_of = [&](const std::string& text, double x_below) -> uint32_t {
    for (const gdi::CallRecord& r : recorder.records)
      if (r.has_text && r.text.text == text && r.text.x < x_below) return r.brush_colour;
    return 1;
  };
  // The recorder sees colours after the drawing object has scaled them, so the expected ones are
  // scaled the same way.
  const auto drawn = [&](uint32_t colour) { return drawing_.ScaleColour(colour); };
  EXPECT_EQ(colour_of("106", 501), drawn(kYellow));
  EXPECT_EQ(colour_of("106", 1002), drawn(kYellow)) << "engine 1's comes first";
  EXPECT_EQ(colour_of("100.", 501), drawn(kYellow)) << "99.96 reads 100.0, past 101.5 + 0.3 - 1.91";
  EXPECT_EQ(colour_of("0", 200), drawn(kYellow)) << "the tenths digit";
  EXPECT_EQ(colour_of("1070", 501), drawn(kYellow));
  EXPECT_EQ(colour_of("-45", 501), drawn(kYellow)) << "no low-temperature red on the ENGINE page";
  // Both torques read 106 and both propeller speeds 1070, so a search by text finds engine 1's
  // yellow ones first. Counting the red ones reaches engine 2's.
  int reds = 0;
  for (const gdi::CallRecord& r : recorder.records)
    reds += r.has_text && r.brush_colour == drawn(kRed) && (r.text.text == "106" || r.text.text == "1070");
  EXPECT_EQ(reds, 2) << "engine 2's torque of 105.6 and propeller of 1072";
}

}  // namespace
