#include <gtest/gtest.h>

#include "display/EnginePages.h"
#include "display/EngineReadouts.h"
#include "tests/display/EngineDisplayFixture.h"
#include "tests/support/GoldenPicture.h"

namespace {

class EdPrimaryPageTest : public EngineDisplayFixture {
 protected:
  void SetUp() override {
    EngineDisplayFixture::SetUp();
    EngineMessages() = {};
    PowerUp(efis_->ED_, 4);
  }

  // Both engines in cruise.
  void Cruise() {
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

// Engine 1 beyond every limit, engine 2's FADEC failed without a rating, and
// the messages at the foot of the page.
TEST_F(EdPrimaryPageTest, DialsAtTheirLimitsAndTheMessagesAreItsGoldenPicture) {
  Cruise();
  FADEC_engines_type& e1 = Engine(0);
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

}  // namespace
