#include "systems/CStallSystem.h"

#include <gtest/gtest.h>

#include "systems/StallShakerSpeed.h"

#include <memory>

#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "systems/StallShakerSpeed.h"
#include "tests/support/BlockCleanup.h"

namespace {

constexpr uint8_t kBright = 128;  // caution brightness, told apart from the logic's 1
constexpr double kRadPerDeg = 1.0 / 57.29577951308232;
// Shaker speed at 44000 lb, flaps up, no torque: 130 / 1.23 + 10.
constexpr double kShakerSpeedClean_kt = 130.0 / 1.23 + 10.0;

// The stall system's blocks, set up for flight at 150 kt and 1000 ft with
// the vanes heated, both modules and both pushers powered.
class StallBed : public ::testing::Test {
 protected:
  StallBed()
      : states(GetStatesSystemData(&reg)),
        electrics(GetElectricalSystemData(&reg)),
        fde(GetFDESystemData(&reg)),
        controls(GetFlightControlsSystemData(&reg)),
        air_data(GetAirdataSystemData(&reg)),
        nav(GetNavSystemData(&reg)),
        antiice(GetAntiiceSystemData(&reg)),
        pseu(GetPSEUSystemData(&reg)),
        system(std::make_unique<CStallSystem>(&reg)) {
    stall = system->block();
    electrics->out.advcau_bright = kBright;
    Spm1Breaker().powered = Spm2Breaker().powered = 1;
    Pusher1Breaker().powered = Pusher2Breaker().powered = 1;
    air_data->ADC[0].outputs.IAS = air_data->ADC[1].outputs.IAS = 150;
    nav->RadioAltimeters[0].altitude = 1000;
    antiice->outputs.AoaHeaterOnLeft = antiice->outputs.AoaHeaterOnRight = 1;
    fde->aircraftWeight_lbs = 44000;
    fde->commendReposition = 0;  // the block is created repositioning
    controls->FCU.FlapIndR_valid = 1;
  }
  ~StallBed() override {
    system.reset();
    ReleaseAllBlocks(reg);
  }

  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system->Update();
  }
  // A new system on a new block; the other blocks keep their values.
  void Restart() {
    system.reset();
    system = std::make_unique<CStallSystem>(&reg);
    stall = system->block();
  }
  void SetAoA(double degrees) { fde->flightInstrumentData.alpha_rad = degrees * kRadPerDeg; }
  void SetIas(double kt) { air_data->ADC[0].outputs.IAS = air_data->ADC[1].outputs.IAS = kt; }
  // Stall warning at 3000 ft and 140 kt with 15 degrees: shakers on, push condition met.
  void SetPushCondition() {
    SetAoA(15);
    SetIas(140);
    nav->RadioAltimeters[0].altitude = 3000;
  }

  electricsCBType& Spm1Breaker() { return electrics->CBs.Avionics[2][6]; }
  electricsCBType& Spm2Breaker() { return electrics->CBs.Avionics[5][6]; }
  electricsCBType& Pusher1Breaker() { return electrics->CBs.Avionics[6][10]; }
  electricsCBType& Pusher2Breaker() { return electrics->CBs.Avionics[1][10]; }

  CProp reg;
  StatesSystemData* states;
  ElectricalSystemData* electrics;
  FDESystemData* fde;
  FlightControlsSystemData* controls;
  AirdataSystemData* air_data;
  NavSystemData* nav;
  AntiiceSystemData* antiice;
  PSEUSystemData* pseu;
  std::unique_ptr<CStallSystem> system;
  StallSystemData* stall;
};

TEST_F(StallBed, ModulesTakeTheirBreakerPowerAndDrawTheirLoad) {
  Spm2Breaker().powered = 0;
  RunPasses(1);
  EXPECT_EQ(stall->SPM[0].powered, 1);
  EXPECT_EQ(stall->SPM[1].powered, 0);
  EXPECT_EQ(Spm1Breaker().load, 25);
  EXPECT_EQ(Spm2Breaker().load, 25);
  EXPECT_EQ(stall->SPM[0].valid, 1);
  EXPECT_EQ(stall->SPM[1].valid, 0);
}

TEST_F(StallBed, ShakerSpeedFollowsWeightFlapsAndPowerAndIsZeroOnTheGround) {
  RunPasses(1);
  EXPECT_NEAR(+stall->SPM[0].shaker_speed, kShakerSpeedClean_kt, 1e-9);
  EXPECT_NEAR(+stall->SPM[1].shaker_speed, kShakerSpeedClean_kt, 1e-9);
  EXPECT_NEAR(+stall->SPM[0].shaker_speed_out, kShakerSpeedClean_kt, 1e-9);

  // The right flap indication wins; the left one is used when only it is valid.
  controls->FCU.FlapAngleR_dgr = 40;
  controls->FCU.FlapAngleL_dgr = 0;
  fde->engine_Params[0].torqueFiltered_pct = 80;
  RunPasses(1);
  EXPECT_NEAR(+stall->SPM[1].shaker_speed, 120 / 1.23 + 10 - 2, 1e-9);
  controls->FCU.FlapIndR_valid = 0;
  controls->FCU.FlapIndL_valid = 1;
  stall->REF_SPEED_switch = 1;
  RunPasses(1);
  EXPECT_NEAR(+stall->SPM[1].shaker_speed, 150 / 1.23 + 10 - 2, 1e-9);

  pseu->outputs.WOW = 1;
  RunPasses(1);
  EXPECT_EQ(+stall->SPM[0].shaker_speed, 0);
  EXPECT_EQ(+stall->SPM[1].shaker_speed_out, 0);
}

TEST_F(StallBed, ShakersAtTheirSpeedsAndAnglesOfAttack) {
  struct Row {
    double ias_kt, aoa_dgr, radio_altitude_ft;
    uint8_t reposition;
    uint8_t adc1_failed, adc2_failed;
    double adc2_ias_kt;  // when the first computer has failed
    uint8_t shaker;
    const char* note;
  };
  const double speed = kShakerSpeedClean_kt;
  const Row rows[] = {
      {150, 0, 1000, 0, 0, 0, 150, 0, "normal flight"},
      {speed + 4.9, 0, 1000, 0, 0, 0, speed + 4.9, 1, "just below shaker speed + 5"},
      {speed + 5.1, 0, 1000, 0, 0, 0, speed + 5.1, 0, "just above shaker speed + 5"},
      {150, 9.6, 1000, 0, 0, 0, 150, 1, "angle of attack above 9.5, 1.5 degrees below the pusher's"},
      {150, 9.4, 1000, 0, 0, 0, 150, 0, "angle of attack below 9.5"},
      {100, 12, 49, 0, 0, 0, 100, 0, "radio altitude below 50: low and slow"},
      {49, 12, 1000, 0, 0, 0, 49, 0, "below 50 kt"},
      {100, 12, 1000, 1, 0, 0, 100, 0, "repositioning"},
      {150, 0, 1000, 0, 1, 0, 100, 1, "first computer failed: the second's airspeed"},
      {100, 12, 1000, 0, 1, 1, 100, 0, "both computers failed: modules invalid"},
  };
  for (const Row& r : rows) {
    air_data->ADC[0].outputs.IAS = r.ias_kt;
    air_data->ADC[1].outputs.IAS = r.adc2_ias_kt;
    air_data->ADC[0].outputs.invalid = r.adc1_failed;
    air_data->ADC[1].outputs.invalid = r.adc2_failed;
    SetAoA(r.aoa_dgr);
    nav->RadioAltimeters[0].altitude = r.radio_altitude_ft;
    fde->commendReposition = r.reposition;
    RunPasses(1);
    EXPECT_EQ(stall->SPM[0].stick_shaker_signal, r.shaker) << r.note;
    EXPECT_EQ(stall->SPM[1].stick_shaker_signal, r.shaker) << r.note;
  }
}

TEST_F(StallBed, UnheatedVanesReadZeroAndInvalidateTheModulesInFlight) {
  antiice->outputs.AoaHeaterOnLeft = antiice->outputs.AoaHeaterOnRight = 0;
  SetAoA(15);
  RunPasses(1);
  EXPECT_EQ(+stall->SPM[0].AoA, 0);
  EXPECT_EQ(stall->SPM[0].valid, 0);
  EXPECT_EQ(stall->SPM[1].valid, 0);
  EXPECT_EQ(stall->SPM[0].stick_shaker_signal, 0);
  EXPECT_EQ(stall->SPM1_fail, 1);
  EXPECT_EQ(stall->SPM2_fail, 1);

  // On the ground the modules stay valid with the heaters off.
  pseu->outputs.WOW = 1;
  RunPasses(1);
  EXPECT_EQ(stall->SPM[0].valid, 1);
  EXPECT_EQ(stall->SPM1_fail, 0);
}

TEST_F(StallBed, AnIcedVaneHoldsItsLastAngleOfAttack) {
  SetAoA(5);
  RunPasses(1);
  antiice->outputs.icingLevelAlphaSensorL = 0.75;
  SetAoA(8);
  RunPasses(1);
  EXPECT_NEAR(+stall->SPM[0].AoA, 5, 1e-9);
  EXPECT_NEAR(+stall->SPM[1].AoA, 8, 1e-9);
  antiice->outputs.icingLevelAlphaSensorL = 0.74;
  RunPasses(1);
  EXPECT_NEAR(+stall->SPM[0].AoA, 8, 1e-9);
}

TEST_F(StallBed, PusherNeedsAShakerInThePassBeforeAndItsConditions) {
  struct Row {
    double aoa_dgr, radio_altitude_ft, ias_kt;
    uint8_t off_switch1, off_switch2;
    bool pusher1_cb, pusher2_cb;
    uint8_t pusher1, pusher2;
    const char* note;
  };
  const Row rows[] = {
      {15, 3000, 140, 0, 0, true, true, 143, 143, "stall warning at altitude: both push"},
      {10.9, 3000, 100, 0, 0, true, true, 0, 0, "angle of attack not above 11 (shaking on speed)"},
      {15, 200, 140, 0, 0, true, true, 0, 0, "radio altitude not above 200"},
      {15, 3000, 215, 0, 0, true, true, 0, 0, "airspeed not below 215"},
      {15, 3000, 140, 1, 0, true, true, 0, 0, "pusher-off switch 1"},
      {15, 3000, 140, 0, 1, true, true, 0, 0, "pusher-off switch 2"},
      {15, 3000, 140, 0, 0, false, true, 0, 143, "pusher 1 breaker unpowered"},
      {15, 3000, 140, 0, 0, true, false, 143, 0, "pusher 2 breaker unpowered"},
  };
  for (const Row& r : rows) {
    // A fresh system for each row: the authority counters persist between pushes.
    Restart();
    SetAoA(r.aoa_dgr);
    nav->RadioAltimeters[0].altitude = r.radio_altitude_ft;
    SetIas(r.ias_kt);
    stall->StickPusherOFFSwitch1 = r.off_switch1;
    stall->StickPusherOFFSwitch2 = r.off_switch2;
    Pusher1Breaker().powered = r.pusher1_cb;
    Pusher2Breaker().powered = r.pusher2_cb;
    RunPasses(1);
    EXPECT_EQ(stall->SPM[0].stick_pusher_signal, 0) << r.note << ": the first pass has no shaker before it";
    RunPasses(1);
    EXPECT_EQ(stall->SPM[0].stick_pusher_signal, r.pusher1) << r.note;
    EXPECT_EQ(stall->SPM[1].stick_pusher_signal, r.pusher2) << r.note;
    EXPECT_EQ(stall->StickPusherOFF, r.off_switch1 | r.off_switch2) << r.note;
  }
}

// Slowdowns at 1.5 kt a second, clean and iced, flaps 0 and 15: ice takes
// lift away, so at a given speed the wing flies at a higher angle, which the
// shaker speed does not know. Whatever the ice, the shaker starts at least
// 1.5 s before the pusher. The angle follows the lift a weight needs: it is
// 9.5 degrees at the clean shaker speed + 5 kt, and each ice level takes 10 %
// of the lift away.
TEST_F(StallBed, TheShakerWarnsWellBeforeThePusherAtEveryIceLevel) {
  constexpr double kPassSeconds = 0.01;
  for (const uint8_t flaps : {uint8_t{0}, uint8_t{15}}) {
    for (int ice = 0; ice <= 4; ++ice) {
      Restart();
      controls->FCU.FlapAngleR_dgr = flaps;
      nav->RadioAltimeters[0].altitude = 8000;
      const double warning_kt = ShakerSpeed_kt(flaps, 44000, false, 0, 0) + 5.0;
      const double lift = 1.0 - 0.1 * ice;
      int shaker_pass = -1, pusher_pass = -1;
      for (int pass = 0; pass < 9000 && pusher_pass < 0; ++pass) {
        const double ias = 190.0 - 1.5 * kPassSeconds * pass;
        SetIas(ias);
        SetAoA(9.5 * (warning_kt / ias) * (warning_kt / ias) / lift);
        RunPasses(1);
        if (shaker_pass < 0 && stall->SPM[0].stick_shaker_signal != 0) shaker_pass = pass;
        if (stall->SPM[0].stick_pusher_signal != 0) pusher_pass = pass;
      }
      ASSERT_GE(shaker_pass, 0) << "flaps " << +flaps << ", ice " << ice;
      ASSERT_GE(pusher_pass, 0) << "flaps " << +flaps << ", ice " << ice;
      EXPECT_GE((pusher_pass - shaker_pass) * kPassSeconds, 1.5) << "flaps " << +flaps << ", ice " << ice;
    }
  }
}

TEST_F(StallBed, AnInvalidModuleNeitherShakesNorPushes) {
  SetPushCondition();
  Spm2Breaker().powered = 0;
  RunPasses(2);
  EXPECT_EQ(stall->SPM[0].stick_shaker_signal, 1);
  EXPECT_EQ(stall->SPM[0].stick_pusher_signal, 143);
  EXPECT_EQ(stall->SPM[1].stick_shaker_signal, 0);
  EXPECT_EQ(stall->SPM[1].stick_pusher_signal, 0);
}

TEST_F(StallBed, ContinuousPushConditionPushesThenRestsAndRepeats) {
  // GIVEN the push condition; the first pass only starts the shakers
  SetPushCondition();
  RunPasses(1);

  // WHEN the condition holds THEN 120 pushing passes, 479 resting, 120 pushing
  auto count_run = [&](bool pushing) {
    int n = 0;
    for (;; ++n) {
      RunPasses(1);
      const bool is_pushing = stall->SPM[0].stick_pusher_signal != 0;
      EXPECT_EQ(stall->SPM[1].stick_pusher_signal != 0, is_pushing);
      if (is_pushing != pushing || n > 1000) return n;
    }
  };
  EXPECT_EQ(count_run(true), 120);
  EXPECT_EQ(count_run(false) + 1, 479);  // the pass that ended the push rested too
  EXPECT_EQ(count_run(true) + 1, 120);
}

TEST_F(StallBed, PusherAuthorityIsKeptBetweenPushes) {
  SetPushCondition();
  RunPasses(61);  // 60 pushing passes after the first shaker pass
  SetAoA(10);
  SetIas(150);
  RunPasses(10);  // no push condition: the counters sit still
  SetPushCondition();
  int pushing = 0;
  for (int i = 0; i < 100; ++i) {
    RunPasses(1);
    pushing += stall->SPM[0].stick_pusher_signal != 0;
  }
  EXPECT_EQ(pushing, 60);  // the rest of the 120 pushing passes, then the rest period
}

TEST_F(StallBed, IceDetection) {
  struct Row {
    bool detector1_cb, detector2_cb;
    double icing_ambient;
    uint8_t lamp_test;
    uint8_t valid, detected;
    const char* note;
  };
  const Row rows[] = {
      {true, false, 0.2, 0, 1, 1, "ice, first detector"},
      {false, true, 0.2, 0, 1, 1, "ice, second detector"},
      {true, true, 0.1, 0, 1, 0, "icing not above 0.1"},
      {false, false, 0.9, 0, 0, 0, "no detector powered"},
      {false, false, 0.0, 1, 0, 1, "lamp test"},
  };
  for (const Row& r : rows) {
    electrics->CBs.ACVAR_a[6][1].powered = r.detector1_cb;
    electrics->CBs.ACVAR_a[6][4].powered = r.detector2_cb;
    antiice->outputs.icingLevelAmbient = r.icing_ambient;
    electrics->out.adv_test = r.lamp_test;
    RunPasses(1);
    EXPECT_EQ(stall->ice_detecting_valid, r.valid) << r.note;
    EXPECT_EQ(stall->ice_detected, r.detected) << r.note;
  }
}

TEST_F(StallBed, FailAndPusherLights) {
  struct Row {
    bool spm1_cb, spm2_cb, pusher1_cb, pusher2_cb;
    uint8_t off_switch1, lamp_test;
    uint8_t spm1_fail, spm2_fail, pusher_inop, pusher_light;
    const char* note;
  };
  const Row rows[] = {
      {true, true, true, true, 0, 0, 0, 0, 0, 0, "all well"},
      {false, true, true, true, 0, 0, 1, 0, 0, 0, "module 1 unpowered"},
      {true, false, true, true, 0, 0, 0, 1, 0, 0, "module 2 unpowered"},
      {true, true, false, true, 0, 0, 0, 0, 0, 0, "one pusher breaker is enough"},
      {true, true, false, false, 0, 0, 0, 0, 1, 0, "both pusher breakers unpowered"},
      {true, true, true, true, 1, 0, 0, 0, 1, kBright, "pusher off"},
      {true, true, true, true, 0, 1, 0, 0, 0, kBright, "lamp test"},
  };
  for (const Row& r : rows) {
    Spm1Breaker().powered = r.spm1_cb;
    Spm2Breaker().powered = r.spm2_cb;
    Pusher1Breaker().powered = r.pusher1_cb;
    Pusher2Breaker().powered = r.pusher2_cb;
    stall->StickPusherOFFSwitch1 = r.off_switch1;
    electrics->out.adv_test = r.lamp_test;
    RunPasses(1);
    EXPECT_EQ(stall->SPM1_fail, r.spm1_fail) << r.note;
    EXPECT_EQ(stall->SPM2_fail, r.spm2_fail) << r.note;
    EXPECT_EQ(stall->pusher_inop, r.pusher_inop) << r.note;
    EXPECT_EQ(stall->StickPusher_Light, r.pusher_light) << r.note;
  }
}

TEST_F(StallBed, EachModuleSelfTestSettlesThenShakesItsOwnStick) {
  struct Row {
    uint8_t position;
    int tested, other;
  };
  for (const Row& r : {Row{1, 0, 1}, Row{2, 1, 0}}) {
    // GIVEN a stall warning, so that the test's silence shows
    Restart();
    SetPushCondition();
    RunPasses(3);
    ASSERT_NE(stall->SPM[r.other].stick_pusher_signal, 0);

    // WHEN the switch is held: 47 passes with everything off
    stall->STALL_computer_TEST_switch = r.position;
    for (int pass = 1; pass <= 47; ++pass) {
      RunPasses(1);
      EXPECT_EQ(nav->RadioAltimeters[r.tested].test_request, 1) << "pass " << pass;
      EXPECT_EQ(nav->RadioAltimeters[r.other].test_request, 0) << "pass " << pass;
      EXPECT_EQ(stall->SPM[r.tested].valid, 0) << "pass " << pass;
      for (const StallComputerType& m : stall->SPM) {
        EXPECT_EQ(m.stick_shaker_signal, 0) << "pass " << pass;
        EXPECT_EQ(m.stick_pusher_signal, 0) << "pass " << pass;
      }
    }
    // THEN from the 48th pass the tested module shakes and reports its failure
    for (int pass = 48; pass <= 60; ++pass) {
      RunPasses(1);
      EXPECT_EQ(stall->SPM[r.tested].valid, 1);
      EXPECT_EQ(stall->SPM[r.tested].stick_shaker_signal, 1);
      EXPECT_EQ(stall->SPM[r.other].stick_shaker_signal, 0);
      EXPECT_EQ(stall->SPM[0].stick_pusher_signal, 0);
      EXPECT_EQ(stall->SPM[1].stick_pusher_signal, 0);
      EXPECT_EQ(r.tested == 0 ? stall->SPM1_fail : stall->SPM2_fail, 1);
      EXPECT_EQ(stall->pusher_inop, 1);
    }

    // WHEN released THEN the radio-altimeter request clears and a new test settles again
    stall->STALL_computer_TEST_switch = 0;
    RunPasses(1);
    EXPECT_EQ(nav->RadioAltimeters[r.tested].test_request, 0);
    EXPECT_EQ(stall->pusher_inop, 0);
    stall->STALL_computer_TEST_switch = r.position;
    RunPasses(47);
    EXPECT_EQ(stall->SPM[r.tested].stick_shaker_signal, 0) << "position " << int{r.position};
    stall->STALL_computer_TEST_switch = 0;
  }
}

TEST_F(StallBed, SelfTestNeedsItsModulePowered) {
  Spm1Breaker().powered = 0;
  stall->STALL_computer_TEST_switch = 1;
  RunPasses(60);
  EXPECT_EQ(nav->RadioAltimeters[0].test_request, 0);
  EXPECT_EQ(stall->SPM[0].stick_shaker_signal, 0);
  EXPECT_EQ(stall->pusher_inop, 0);
}

}  // namespace
