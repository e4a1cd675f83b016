#include "avionics/CFDRSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

constexpr int kRate = 32;
constexpr uint8_t kBright = 128;

class FDRTest : public testing::Test {
 protected:
  FDRTest() : bed("CFDRSystem") {
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[3]", 6, true);
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[4]", 6, true);
    bed.SetAdvisoryLights(kBright, 0);
    bed.SetOnGround(true);
  }
  void Run(int n = 1) { bed.RunPasses(n * kRate); }
  FDRSystemData& fdr() { return *bed.system->block(); }
  // The indicator over n passes, 1 for lit.
  std::vector<int> Indicator(int n) {
    std::vector<int> lit;
    for (int i = 0; i < n; ++i) {
      Run();
      lit.push_back(fdr().ELT_test_indicator == 128 ? 1 : 0);
    }
    return lit;
  }

  AvionicsTestBed<CFDRSystem> bed;
};

}  // namespace

TEST_F(FDRTest, TheRecorderCautionLightsOnlyOnTheGroundWithEnginesStoppedAndTheBeaconOff) {
  struct Row {
    bool on_ground;
    double oil1_psi, oil2_psi;
    uint8_t beacon;
    uint8_t test_button;
    bool powered;
    int expected;
    const char* note;
  };
  const Row rows[] = {
      {true, 0, 0, 0, 0, true, 1, "engines stopped on the ground"},
      {true, 43.9, 43.9, 0, 0, true, 1, "just below 44"},
      {true, 44, 0, 0, 0, true, 0, "engine 1 at 44"},
      {true, 0, 60, 0, 0, true, 0, "engine 2 running"},
      {true, 0, 0, 1, 0, true, 0, "anti-collision lights on"},
      {true, 0, 0, 0, 1, true, 0, "test button pressed"},
      {false, 0, 0, 0, 0, true, 0, "airborne"},
      {true, 0, 0, 0, 0, false, 0, "recorder unpowered"},
  };
  for (const Row& row : rows) {
    bed.SetOnGround(row.on_ground);
    bed.fadec->FADEC_engines[0].sensors.oil_press = row.oil1_psi;
    bed.fadec->FADEC_engines[1].sensors.oil_press = row.oil2_psi;
    bed.electrics->control.acol_light_sw = row.beacon;
    fdr().FDR_test_button_pressed = row.test_button;
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[3]", 6, row.powered);
    Run();
    EXPECT_EQ(+fdr().CL_FDR, row.expected) << row.note;
    EXPECT_EQ(bed.BreakerLoad("electricsData_->CBs.Avionics[3]", 6), 2) << row.note;
  }
}

TEST_F(FDRTest, ACvrTestLightsTheStatusLedForThreePasses) {
  Run();
  fdr().CVR_test_button_pressed = 1;
  std::vector<int> led;
  for (int i = 0; i < 5; ++i) {
    Run();
    led.push_back(fdr().CVR_status_led);
  }
  EXPECT_EQ(led, (std::vector<int>{kBright, kBright, kBright, 0, 0}));
  EXPECT_EQ(+fdr().CVR_test_button_pressed, 0);
  EXPECT_EQ(bed.BreakerLoad("electricsData_->CBs.Avionics[4]", 6), 2);
}

TEST_F(FDRTest, ACvrPressWithoutPowerIsDiscarded) {
  bed.SetBreakerPowered("electricsData_->CBs.Avionics[4]", 6, false);
  fdr().CVR_test_button_pressed = 1;
  fdr().CVR_erase_button_pressed = 1;
  Run();
  EXPECT_EQ(+fdr().CVR_test_button_pressed, 0);
  EXPECT_EQ(+fdr().CVR_erase_button_pressed, 0);
  bed.SetBreakerPowered("electricsData_->CBs.Avionics[4]", 6, true);
  Run();
  EXPECT_EQ(+fdr().CVR_status_led, 0) << "the press did not wait for power";
}

TEST_F(FDRTest, ACrashTriggerFlashesTheEltUntilTestResetClearsIt) {
  bed.Position().ax_fps2 = -300;
  Run();
  bed.Position().ax_fps2 = 0;
  EXPECT_EQ(+fdr().ELT_triggered, 1);
  EXPECT_EQ(+fdr().ELT_transmitting, 1);
  // Lit on 2 passes of every 17 (the first pass above counted as the first of 17).
  std::vector<int> expected;
  for (int i = 1; i < 34; ++i) expected.push_back(i % 17 == 15 || i % 17 == 16 ? 1 : 0);
  EXPECT_EQ(Indicator(33), expected);

  fdr().ELT_switch = 1;
  Run();
  EXPECT_EQ(+fdr().ELT_triggered, 0);
  fdr().ELT_switch = 0;
  EXPECT_EQ(Indicator(20), std::vector<int>(20, 0)) << "back at ARM without a trigger";
  EXPECT_EQ(+fdr().ELT_transmitting, 0);
}

TEST_F(FDRTest, TheEltTestIsDarkElevenPassesThenLitSixteenThenDark) {
  fdr().ELT_switch = 1;
  std::vector<int> expected(11, 0);
  expected.insert(expected.end(), 16, 1);
  expected.insert(expected.end(), 10, 0);
  EXPECT_EQ(Indicator(37), expected);
}

TEST_F(FDRTest, TheEltSwitchedOnTransmitsWithoutATrigger) {
  fdr().ELT_switch = 2;
  Run();
  EXPECT_EQ(+fdr().ELT_transmitting, 1);
  EXPECT_EQ(+fdr().ELT_triggered, 0);
}
