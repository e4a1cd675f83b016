#include "systems/CPSEUSystem.h"

#include <gtest/gtest.h>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "tests/systems/SystemTestBed.h"

namespace {

class CPSEUSystemTest : public SystemTestBed<CPSEUSystem> {
 protected:
  CPSEUSystemTest() {
    fde_->commendReposition = 0;  // flying
    SetWowPower(true);
    SetContacts(0, 0);
  }

  void SetWowPower(bool on) {
    electrics_->CBs.LeftDC[6][5].powered = on;
    electrics_->CBs.LeftDC[6][6].powered = on;
  }
  void SetContacts(uint8_t left, uint8_t right, uint8_t nose = 0) {
    fde_->gearContactL = left;
    fde_->gearContactR = right;
    fde_->gearContactC = nose;
  }
  // On the ground at idle with the take-off configuration safe.
  void SetSafeGroundConfiguration() {
    SetContacts(1, 1, 1);
    RunPasses(17);
    ASSERT_EQ(pseu_->outputs.WOW, 1);
    electrics_->CBs.LeftDC[10][5].powered = 1;
    for (FADEC_engines_type& engine : fadec_->FADEC_engines) {
      engine.CL_in_pos = 4;
      engine.PL_in_dgr = 35;
      engine.sensors.prop_trq = 10;
    }
    flight_controls_->FCU.FlapAngleL_dgr = 15;
    flight_controls_->out.ElevatorTrim_cmd = 0.1f;
    flight_controls_->out.ParkBrakeSet = 0;
  }
  void SetTakeoffPower() {
    for (FADEC_engines_type& engine : fadec_->FADEC_engines) {
      engine.PL_in_dgr = 75;
      engine.sensors.prop_trq = 90;
    }
  }

  PSEUSystemData* pseu_ = system_->block();
  ElectricalSystemData* electrics_ = GetElectricalSystemData(&registry_);
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  FlightControlsSystemData* flight_controls_ = GetFlightControlsSystemData(&registry_);
  FADECSystemData* fadec_ = GetFADECSystemData(&registry_);
};

TEST_F(CPSEUSystemTest, TouchdownIsRecognisedAfterSeventeenPassesOnBothMainGears) {
  // GIVEN airborne, WHEN both main gears touch
  SetContacts(1, 1);
  RunPasses(16);
  // THEN 16 passes are not enough, the 17th sets weight on wheels
  EXPECT_EQ(pseu_->outputs.WOW, 0);
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.WOW, 1);
  EXPECT_EQ(pseu_->sensors.WOW_L, 1);
  EXPECT_EQ(pseu_->sensors.WOW_R, 1);
  EXPECT_EQ(pseu_->outputs.unpowered, 0);
  EXPECT_EQ(electrics_->CBs.LeftDC[6][5].load, 127);
  EXPECT_EQ(electrics_->CBs.LeftDC[6][6].load, 127);
}

TEST_F(CPSEUSystemTest, OneMainGearOrTheNoseGearAloneNeverSetsWeightOnWheels) {
  SetContacts(1, 0, 1);
  RunPasses(100);
  EXPECT_EQ(pseu_->outputs.WOW, 0);
  SetContacts(0, 1, 1);
  RunPasses(100);
  EXPECT_EQ(pseu_->outputs.WOW, 0);
  EXPECT_EQ(pseu_->sensors.WOW_C, 1);
}

TEST_F(CPSEUSystemTest, ABounceShorterThanTheDebounceRestartsTheCount) {
  // GIVEN 16 passes on both mains, WHEN one pass bounces off
  SetContacts(1, 1);
  RunPasses(16);
  SetContacts(1, 0);
  RunPasses(1);
  // THEN the count starts again from the next touch
  SetContacts(1, 1);
  RunPasses(16);
  EXPECT_EQ(pseu_->outputs.WOW, 0);
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.WOW, 1);
}

TEST_F(CPSEUSystemTest, LiftOffIsRecognisedAfterThirtyThreePassesOffEitherMainGear) {
  SetContacts(1, 1);
  RunPasses(17);
  ASSERT_EQ(pseu_->outputs.WOW, 1);
  // WHEN only the right main gear leaves the ground, on the pass right after
  // touchdown was recognised
  SetContacts(1, 0);
  RunPasses(32);
  EXPECT_EQ(pseu_->outputs.WOW, 1);
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.WOW, 0);
  // A touchdown straight after lift-off needs the full 17 passes again.
  SetContacts(1, 1);
  RunPasses(16);
  EXPECT_EQ(pseu_->outputs.WOW, 0);
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.WOW, 1);
}

TEST_F(CPSEUSystemTest, ARepositionFollowsTheMainContactsAtOnce) {
  fde_->commendReposition = 1;
  SetContacts(1, 1);
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.WOW, 1);
  SetContacts(0, 1);
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.WOW, 0);
}

TEST_F(CPSEUSystemTest, WithoutPowerWeightOnWheelsAndTheSensorsFreeze) {
  SetContacts(1, 1);
  RunPasses(17);
  // WHEN both supply breakers lose power and the aircraft lifts off
  SetWowPower(false);
  SetContacts(0, 0);
  RunPasses(50);
  EXPECT_EQ(pseu_->outputs.WOW, 1);
  EXPECT_EQ(pseu_->sensors.WOW_L, 1);
  EXPECT_EQ(pseu_->outputs.unpowered, 1);
  // THEN either breaker alone brings the unit back
  electrics_->CBs.LeftDC[6][6].powered = 1;
  RunPasses(33);
  EXPECT_EQ(pseu_->outputs.WOW, 0);
  EXPECT_EQ(pseu_->outputs.unpowered, 0);
}

TEST_F(CPSEUSystemTest, TheTestSwitchShowsEveryUnsafeItemOnTheGround) {
  struct Row {
    const char* note;
    void (*make_unsafe)(FlightControlsSystemData&, FADECSystemData&);
  };
  const Row rows[] = {
      {"a spoiler above 45", [](FlightControlsSystemData& fc, FADECSystemData&) { fc.FCECU.SpoilerRO_ind = 46; }},
      {"flaps at 2 degrees", [](FlightControlsSystemData& fc, FADECSystemData&) { fc.FCU.FlapAngleL_dgr = 2; }},
      {"flaps at 21 degrees", [](FlightControlsSystemData& fc, FADECSystemData&) { fc.FCU.FlapAngleL_dgr = 21; }},
      {"condition lever 2 below 1020",
       [](FlightControlsSystemData&, FADECSystemData& f) { f.FADEC_engines[1].CL_in_pos = 3; }},
      {"pitch trim nose down",
       [](FlightControlsSystemData& fc, FADECSystemData&) { fc.out.ElevatorTrim_cmd = -0.08f; }},
      {"pitch trim nose up", [](FlightControlsSystemData& fc, FADECSystemData&) { fc.out.ElevatorTrim_cmd = 0.31f; }},
      {"parking brake set", [](FlightControlsSystemData& fc, FADECSystemData&) { fc.out.ParkBrakeSet = 1; }},
  };
  SetSafeGroundConfiguration();
  pseu_->controls.to_warn_switch = 1;
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.takeoff_warning, 0) << "safe configuration";

  for (const Row& row : rows) {
    FlightControlsSystemData saved_fc = *flight_controls_;
    FADECSystemData saved_fadec = *fadec_;
    row.make_unsafe(*flight_controls_, *fadec_);
    RunPasses(1);
    EXPECT_EQ(pseu_->outputs.takeoff_warning, 1) << row.note;
    // Without the test switch and at idle, nothing is checked.
    pseu_->controls.to_warn_switch = 0;
    RunPasses(1);
    EXPECT_EQ(pseu_->outputs.takeoff_warning, 0) << row.note << " at idle without the test switch";
    pseu_->controls.to_warn_switch = 1;
    *flight_controls_ = saved_fc;
    *fadec_ = saved_fadec;
  }
}

TEST_F(CPSEUSystemTest, TakeoffPowerWithAnUnsafeConfigurationRaisesTheWarning) {
  SetSafeGroundConfiguration();
  flight_controls_->FCU.FlapAngleL_dgr = 21;
  SetTakeoffPower();
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.takeoff_warning, 1);

  // One engine below take-off torque: no longer take-off power.
  fadec_->FADEC_engines[0].sensors.prop_trq = 50;
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.takeoff_warning, 0);

  // In the air, or with the warning's breaker unpowered, no warning.
  fadec_->FADEC_engines[0].sensors.prop_trq = 90;
  electrics_->CBs.LeftDC[10][5].powered = 0;
  RunPasses(1);
  EXPECT_EQ(pseu_->outputs.takeoff_warning, 0) << "breaker unpowered";
  electrics_->CBs.LeftDC[10][5].powered = 1;
  SetContacts(0, 0);
  RunPasses(33);
  EXPECT_EQ(pseu_->outputs.takeoff_warning, 0) << "airborne";
}

}  // namespace
