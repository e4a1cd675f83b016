#include "systems/AntiiceIcing.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The icing step alone, on a zero-filled block with every level at 10 and no
// icing input: only the protection under test removes ice.
struct IcingStepBed {
  AntiiceSystemData antiice{};
  AntiiceState state;
  IcingInputs in;

  IcingStepBed() {
    in.oat_c = -10;
    auto& o = antiice.outputs;
    o.icingLevelPropL = o.icingLevelPropR = 10;
    o.icingLevelEngineDoorL = o.icingLevelEngineDoorR = 10;
    o.icingLevelPltSideWdo = 10;
    o.IntakeDoorPosLeft = o.IntakeDoorPosRight = 42;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) StepIcing(antiice, state, in);
  }
};

TEST(AntiiceIcing, IntakeDoorEdgesClearWhileClosedOrHeated) {
  IcingStepBed bed;
  auto& o = bed.antiice.outputs;
  o.IntakeDoorPosLeft = 9;         // nearly closed: warm
  o.engine_intake_R_HTR_lt = 128;  // open but heated
  bed.Steps(1);
  EXPECT_NEAR(+o.icingLevelEngineDoorL, 9.8, 1e-12);
  EXPECT_NEAR(+o.icingLevelEngineDoorR, 9.8, 1e-12);
  o.IntakeDoorPosLeft = 10;
  o.engine_intake_R_HTR_lt = 0;
  bed.Steps(1);
  EXPECT_NEAR(+o.icingLevelEngineDoorL, 9.8, 1e-12);
  EXPECT_NEAR(+o.icingLevelEngineDoorR, 9.8, 1e-12);
}

TEST(AntiiceIcing, PropellerClearsWhileItsAdvisoryLampIsLit) {
  IcingStepBed bed;
  auto& o = bed.antiice.outputs;
  o.prop_advisory_L_lt = 128;
  bed.Steps(2);
  EXPECT_NEAR(+o.icingLevelPropL, 10 * 0.98 * 0.98, 1e-12);
  EXPECT_EQ(+o.icingLevelPropR, 10);
}

TEST(AntiiceIcing, SideWindowHeatNeedsSwitchPowerAndSixSteps) {
  IcingStepBed bed;
  auto& o = bed.antiice.outputs;
  bed.antiice.controls.plt_side_wdo_ht_sw = 1;
  bed.Steps(3);
  EXPECT_EQ(+o.icingLevelPltSideWdo, 10) << "no power";
  bed.in.is_side_window_heat_powered = true;
  bed.Steps(5);
  EXPECT_EQ(+o.icingLevelPltSideWdo, 10);
  EXPECT_EQ(o.PilotWdoDemistOperating, 0);
  bed.Steps(1);
  EXPECT_NEAR(+o.icingLevelPltSideWdo, 4.9, 1e-12);
  EXPECT_EQ(o.PilotWdoDemistOperating, 1);
}

TEST(AntiiceIcing, NonFiniteMistInputsCountAsNoMist) {
  IcingStepBed bed;
  bed.in.flight_deck_temperature_c = std::numeric_limits<double>::quiet_NaN();
  bed.in.altitude_ft = std::numeric_limits<double>::infinity();
  bed.Steps(1);
  EXPECT_EQ(+bed.antiice.outputs.mistLevelAmbient, 0);
}

}  // namespace
