/*
 * Drives the flight controls pass by pass and checks the numbers that come out, from calibrated
 * seat inputs through coupling, autopilot and pusher to surfaces, trims, brakes, steering,
 * spoilers, flaps and lamps. The bed's tests write raw words, pressures, breaker states or
 * failures into shared data blocks, run a number of passes and compare fields of those blocks.
 * State carries over between passes, so the pass count is part of an expected value, and a table
 * test has to undo what its last row moved. Two tests do without the bed: one calls the
 * calibration functions directly, the other builds its own system and registry.
 */
#include "systems/CFlightControlsSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/Random.h"
#include "tests/systems/FlightControlsTestBed.h"

namespace {

// Both functions give (raw - center) / deflection held to a range, -1 to 1 for an axis and 0 to 1
// for a brake. The half-way row is (49148 - 32768) / 32760 = 16380 / 32760 = 0.5. A deflection of
// 0 has to be caught before the division and reads 0.
TEST(FlightControlsCalibration, AxisAndBrakeCurvesFollowTheirCalibration) {
  struct Row {
    uint16_t raw;
    double center, deflection;
    double axis, brake;
    const char* note;
  };
  const Row rows[] = {
      {32768, 32768, 32760, 0.0, 0.0, "centre"},
      {65528, 32768, 32760, 1.0, 1.0, "full deflection"},
      {8, 32768, 32760, -1.0, 0.0, "full opposite; a brake never goes negative"},
      {65535, 32768, 32760, 1.0, 1.0, "past the range, held at 1"},
      {0, 32768, 32760, -1.0, 0.0, "past the range on the other side, held at -1"},
      {49148, 32768, 32760, 0.5, 0.5, "half way"},
      {40000, 32768, 0, 0.0, 0.0, "no deflection (or ON) calibration reads 0"},
      {1000, 0, 2000, 0.5, 0.5, "other centre"},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(CalibratedAxis(r.raw, r.center, r.deflection), r.axis, 1e-9) << r.note;
    EXPECT_NEAR(CalibratedBrake(r.raw, r.center, r.deflection), r.brake, 1e-9) << r.note;
  }
}

TEST_F(FlightControlsBed, ConstructionSetsIndicationScalesAndStartValues) {
  EXPECT_DOUBLE_EQ(+fc.ini_params.ElevatorIndScale, 1.0 / fde.elevatorEffectiveness);
  EXPECT_DOUBLE_EQ(+fc.ini_params.AileronIndScale, 2.0);
  EXPECT_DOUBLE_EQ(+fc.ini_params.RudderIndScale, 0.92 / fde.ruddersEffectiveness);
  EXPECT_EQ(+fc.sensors.steeringSwitch, 1);
  EXPECT_EQ(+fc.sensors.GearHandlePos, 1);
  EXPECT_FLOAT_EQ(+fc.out.brake_L_temp_dgr, 1.5f);
}

TEST_F(FlightControlsBed, SeatsAreCoupledUnlessTheDisconnectHandlesArePulled) {
  fc.sensors.Elevator0_ADC = Word(0.6);
  fc.sensors.Aileron1_ADC = Word(-0.4);
  // The column values settle at once, but an elevator half travels 0.016 a pass, so reaching 0.3
  // takes 19 passes. Checks on a surface position therefore need the long run.
  RunPasses(kElevatorTravelPasses);
  EXPECT_NEAR(+fc.sensors.Elevator0, 0.3, 1e-4);
  EXPECT_NEAR(+fc.sensors.Elevator1, 0.3, 1e-4);
  EXPECT_NEAR(+fc.sensors.Aileron0, -0.2, 1e-4);
  EXPECT_NEAR(+fc.sensors.Aileron1, -0.2, 1e-4);
  EXPECT_NEAR(+fc.out.Elevator_cmd, 0.3, 1e-4);

  fc.sensors.ElevatorDisconnect_switch = 1;
  fc.sensors.AileronDisconnect_switch = 1;
  RunPasses(kElevatorTravelPasses);
  EXPECT_NEAR(+fc.sensors.Elevator0, 0.6, 1e-4);
  EXPECT_NEAR(+fc.sensors.Elevator1, 0.0, 1e-4);
  EXPECT_NEAR(+fc.sensors.Aileron0, 0.0, 1e-4);
  EXPECT_NEAR(+fc.sensors.Aileron1, -0.4, 1e-4);
  EXPECT_NEAR(+fc.out.ElevatorL_pos, 0.6, 1e-4);
  EXPECT_NEAR(+fc.out.ElevatorR_pos, 0.0, 1e-4);
}

// A deflection of 0 marks a seat as uncalibrated. Its word is then left out altogether: averaging
// 0.5 with the -1.0 set here would give -0.25, while the test wants the calibrated seat's 0.5 on
// both sides.
TEST_F(FlightControlsBed, ASeatWithoutCalibrationFollowsTheOther) {
  fc.ini_params.ELEVATOR1_DEFLECTION = 0.0;
  fc.sensors.Elevator0_ADC = Word(0.5);
  fc.sensors.Elevator1_ADC = Word(-1.0);
  // One pass is enough because the seat values are checked here, not the slower surfaces.
  RunPasses(1);
  EXPECT_NEAR(+fc.sensors.Elevator1_dmd, 0.5, 1e-4);
  EXPECT_NEAR(+fc.sensors.Elevator1, 0.5, 1e-4);

  // With no calibrated seat left there is nothing to follow, so the columns go to 0 even though
  // both words ask for 0.9.
  fc.ini_params.ELEVATOR0_DEFLECTION = 0.0;  // neither calibrated
  fc.sensors.Elevator0_ADC = Word(0.9);
  fc.sensors.Elevator1_ADC = Word(0.9);
  RunPasses(kElevatorTravelPasses);
  EXPECT_EQ(+fc.sensors.Elevator0, 0.0);
  EXPECT_EQ(+fc.out.Elevator_cmd, 0.0f);
}

// A raw word is turned into a demand when it differs from the one seen before, so whatever else
// wrote the demand stays in force while the word stands still. The tolerance of 1e-9 shows that
// 0.7 is kept as it was written and not worked out again from a word.
TEST_F(FlightControlsBed, AnUnchangedRawWordKeepsAnOverrideValueUntilTheWordMoves) {
  RunPasses(1);
  fc.FSI_elevator_pos_override = 0.7;
  // Bit 0x02 makes the pass take the elevator override. Clearing it again stops the override from
  // being applied but does not bring back the old demand.
  fc.QTGFlightControls = 0x02;
  RunPasses(1);
  fc.QTGFlightControls = 0;
  RunPasses(kElevatorTravelPasses);
  EXPECT_NEAR(+fc.sensors.Elevator0_dmd, 0.7, 1e-9);
  EXPECT_NEAR(+fc.out.Elevator_cmd, 0.7, 1e-6);
  fc.sensors.Elevator0_ADC = Word(0.1);
  RunPasses(1);
  EXPECT_NEAR(+fc.sensors.Elevator0_dmd, 0.1, 1e-4);
}

TEST_F(FlightControlsBed, TheAutopilotServosMoveBothColumnsAndWheelsByTheirIncrements) {
  EngageAutopilot();
  afcs.outputs.pitch_servo_cmd = 0.01;
  RunPasses(10);
  EXPECT_NEAR(+fc.sensors.Elevator0, 0.1, 1e-9);
  EXPECT_NEAR(+fc.sensors.Elevator1, 0.1, 1e-9);

  // The autopilot runs on every fourth pass and sets a new roll increment
  // each time; the wheels take each one once, whatever passes lie between.
  for (int run = 0; run < 10; ++run) {
    afcs.outputs.roll_servo_cmd = -0.02;
    // Alternating 4 and 1 passes shows that the total depends on how often an increment was set
    // and not on how many passes went by. Adding it on each pass would give -0.5 after these 25
    // passes.
    RunPasses(run % 2 == 0 ? 4 : 1);
    EXPECT_EQ(+afcs.outputs.roll_servo_cmd, 0.0) << "consumed";
  }
  EXPECT_NEAR(+fc.sensors.Aileron0, -0.2, 1e-9);
  EXPECT_NEAR(+fc.sensors.Aileron1, -0.2, 1e-9);
  EXPECT_NEAR(+fc.out.Aileron_cmd, -0.2, 1e-6);  // no dead band with the autopilot flying

  // Releasing the servos gives the controls back to the pilots' inputs.
  afcs.outputs.TCS_active = 1;
  RunPasses(1);
  EXPECT_EQ(+fc.sensors.Elevator0, 0.0);
  EXPECT_EQ(+fc.sensors.Aileron0, 0.0);
}

// Four increments of 0.05 bring both wheels to 0.2. The fifth comes with the disconnect handle
// pulled and must not be added: the left wheel stays at 0.2 instead of reaching 0.25.
TEST_F(FlightControlsBed, WithTheAutopilotOnTheAileronDisconnectFreezesTheLeftWheelAndZeroesTheRight) {
  EngageAutopilot();
  for (int run = 0; run < 4; ++run) {
    afcs.outputs.roll_servo_cmd = 0.05;
    RunPasses(4);
  }
  fc.sensors.AileronDisconnect_switch = 1;
  afcs.outputs.roll_servo_cmd = 0.05;
  RunPasses(5);
  EXPECT_NEAR(+fc.sensors.Aileron0, 0.2, 1e-9);
  EXPECT_EQ(+fc.sensors.Aileron1, 0.0);
}

// With the seats at 0.1 the column position settles at 2 x 0.1 = 0.2 and the wheel position at 6 x
// 0.1 = 0.6. Before the autopilot is engaged the column position reads 0.
TEST_F(FlightControlsBed, AutopilotControlPositionsSettleAtTwiceAndSixTimesTheirCommands) {
  fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = Word(0.1);
  fc.sensors.Aileron0_ADC = fc.sensors.Aileron1_ADC = Word(0.1);
  RunPasses(1);
  EXPECT_EQ(+fc.out.APColumnPos, 0.0f);
  EngageAutopilot();  // with no servo increments the controls stay where they are
  // The positions approach their targets gradually, hence the long run and the wide tolerance of
  // 1e-3.
  RunPasses(5000);
  EXPECT_NEAR(+fc.out.Elevator_cmd, 0.1, 1e-4);
  EXPECT_NEAR(+fc.out.APColumnPos, 0.2, 1e-3);
  EXPECT_NEAR(+fc.out.APWheelPos, 0.6, 1e-3);
  // Disengaging skips the gradual approach: both positions are 0 after a single pass.
  afcs.outputs.AP_engaged = 0;
  RunPasses(1);
  EXPECT_EQ(+fc.out.APColumnPos, 0.0f);
  EXPECT_EQ(+fc.out.APWheelPos, 0.0f);
}

// The delay is counted in passes: 63 with the signal leave the column at 0.5, and the next one
// brings it to 0.25. One valid module is enough to push. The push is not stored in the pilots'
// demand, so the column is back at 0.5 one pass after the module turns invalid.
TEST_F(FlightControlsBed, ThePusherPushesNoseDownFromTheSixtyFourthPassOfItsSignal) {
  fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = Word(0.5);
  stall.SPM[1].valid = 1;
  stall.SPM[1].stick_pusher_signal = 1;
  RunPasses(63);
  EXPECT_NEAR(+fc.sensors.Elevator0, 0.5, 1e-4);
  RunPasses(1);
  EXPECT_NEAR(+fc.sensors.Elevator0, 0.25, 1e-4);
  EXPECT_NEAR(+fc.sensors.Elevator1, 0.25, 1e-4);

  // A signal from a module that is not valid does not push.
  stall.SPM[1].valid = 0;
  RunPasses(1);
  EXPECT_NEAR(+fc.sensors.Elevator0, 0.5, 1e-4);
}

// A half moves when at least one of its actuators has more than 350 psi. Without that it holds its
// place at 120 kt and sags toward neutral at 30 kt.
TEST_F(FlightControlsBed, ElevatorsHoldWithoutPressureInFlightAndSagOnTheGround) {
  fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = Word(0.4);
  RunPasses(kElevatorTravelPasses);
  SetLeftElevatorPressures(350.0);  // not above the threshold
  air_data.ADC[0].outputs.IAS = 120.0;
  fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = Word(-0.4);
  // The right half still has pressure and crosses from 0.4 to -0.4, which takes 0.8 / 0.016 = 50
  // passes. The elevator command is the mean of the halves, here (0.4 - 0.4) / 2 = 0.
  RunPasses(kElevatorTravelPasses);
  EXPECT_NEAR(+fc.out.ElevatorL_pos, 0.4, 1e-4);
  EXPECT_NEAR(+fc.out.ElevatorR_pos, -0.4, 1e-4);
  EXPECT_NEAR(+fc.out.Elevator_cmd, 0.0, 1e-4);

  air_data.ADC[0].outputs.IAS = 30.0;
  RunPasses(1);
  // A pass on the ground leaves 100/101 of the deflection, so 0.4 becomes about 0.39604.
  EXPECT_NEAR(+fc.out.ElevatorL_pos, 0.4 * 100.0 / 101.0, 1e-4);

  // One actuator with pressure is enough.
  hyd.systemN3.LH_ELEVATOR_INBD_ACT.Pressure = 351.0;
  RunPasses(kElevatorTravelPasses);
  EXPECT_NEAR(+fc.out.ElevatorL_pos, -0.4, 1e-4);
}

// Demand is written to a node's ConductanceReturn in proportion to how far the surface moved in
// that pass. It has to return to 0 at rest, apart from the leak of the left N3 actuator.
TEST_F(FlightControlsBed, SurfaceMovementReachesTheActuatorNodesAsFluidDemand) {
  RunPasses(1);
  fc.sensors.Elevator0_ADC = Word(0.2);
  fc.sensors.Elevator1_ADC = Word(0.2);
  fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(0.4);
  RunPasses(1);
  // Each half travels 0.016 a pass; both share their demand alike.
  EXPECT_NEAR(+fc.out.ElevatorL_pos, 0.016, 1e-6);
  // The demand of one pass is 0.016 x 0.03 = 0.00048. The N1 and N2 nodes carry half of it,
  // 0.00024, and the N3 nodes a quarter, 0.00012. The left N3 node never goes below its leak of
  // 0.00015, so the leak is what shows there.
  const double a = 0.016 * 0.03;
  for (const auto& [left, right] : {std::pair{+hyd.systemN1.LH_ELEVATOR_OUTBD_ACT.ConductanceReturn,
                                              +hyd.systemN1.RH_ELEVATOR_OUTBD_ACT.ConductanceReturn},
                                    std::pair{+hyd.systemN2.LH_ELEVATOR_INBD_ACT.ConductanceReturn,
                                              +hyd.systemN2.RH_ELEVATOR_INBD_ACT.ConductanceReturn}}) {
    EXPECT_NEAR(left, a / 2, 1e-6);
    EXPECT_NEAR(right, a / 2, 1e-6);
  }
  EXPECT_NEAR(+hyd.systemN3.LH_ELEVATOR_INBD_ACT.ConductanceReturn, 0.00015, 1e-9) << "a / 4 is below the leak";
  EXPECT_NEAR(+hyd.systemN3.RH_ELEVATOR_INBD_ACT.ConductanceReturn, a / 4, 1e-9);
  // The rudder covers its full 0.4 in this one pass, so its demand is 0.4 x 0.0015 = 0.0006.
  EXPECT_NEAR(+hyd.systemN2.RUDDER_UPPER_ACT.ConductanceReturn, 0.4 * 0.0015, 1e-6);
  EXPECT_NEAR(+hyd.systemN1.RUDDER_LOWER_ACT.ConductanceReturn, 0.4 * 0.0015, 1e-6);

  // At rest the right side uses nothing; the left N3 actuator keeps its leak.
  RunPasses(kElevatorTravelPasses);
  hyd.outs_.N3_FSW_CLOSED_SIGNAL = 1;
  RunPasses(1);
  EXPECT_EQ(+hyd.systemN1.RH_ELEVATOR_OUTBD_ACT.ConductanceReturn, 0.0);
  EXPECT_EQ(+hyd.systemN3.RH_ELEVATOR_INBD_ACT.ConductanceReturn, 0.0);
  EXPECT_DOUBLE_EQ(+hyd.systemN3.LH_ELEVATOR_INBD_ACT.ConductanceReturn, 0.00015);
  EXPECT_EQ(+hyd.systemN2.RUDDER_UPPER_ACT.ConductanceReturn, 0.0);
  fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = Word(0.0);
  RunPasses(1);
  // With the N3 signal set, the same travel of 0.016 is counted with a factor of 0.3 instead of
  // 0.03, ten times the demand seen above: 0.0024 on this node.
  EXPECT_NEAR(+hyd.systemN1.RH_ELEVATOR_OUTBD_ACT.ConductanceReturn, 0.016 * 0.3 / 2, 1e-6);
}

// A dip in the actuators' pressure (a flap retraction, a brisk input) holds
// both halves; their nodes regain pressure a hydraulic step apart, and the
// halves catch up at their actuators' rate, so they stay together and the
// asymmetry monitor keeps quiet. A half that cannot move parts for real.
TEST_F(FlightControlsBed, ElevatorHalvesTrackAfterAPressureDipAndOnlyARealSplitTripsTheMonitor) {
  PowerFcecu();
  air_data.ADC[0].outputs.IAS = 190.0;
  RunPasses(2);
  // 80 psi is well below the 350 psi the elevators need, so both halves stay where they are while
  // the demand is already at -0.8.
  SetAllActuatorPressures(80.0);
  fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = Word(-0.8);
  RunPasses(4);
  SetLeftElevatorPressures(3000.0);
  double widest = 0.0;
  for (int pass = 0; pass < kElevatorTravelPasses; ++pass) {
    // The left half has its pressure back two passes before the right one. At 0.016 a pass that is
    // a lead of about 0.032, which the monitor has to tolerate.
    if (pass == 2) SetAllActuatorPressures(3000.0);
    RunPasses(1);
    // The widest split is not checked itself; it is kept so that a failing assertion can report it
    // along with the pass.
    widest = std::max(widest, std::fabs(static_cast<double>(fc.out.ElevatorL_pos) - fc.out.ElevatorR_pos));
    ASSERT_EQ(fc.FCECU.failure_flags & 1, 0) << "pass " << pass << " split " << widest;
  }
  EXPECT_NEAR(+fc.out.ElevatorL_pos, -0.8, 1e-4);
  EXPECT_NEAR(+fc.out.ElevatorR_pos, -0.8, 1e-4);

  // The right half jammed: the left one moves away from it.
  fc.failures.induced_elevator1_failure = 3;
  fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = Word(0.0);
  RunPasses(kElevatorTravelPasses);
  EXPECT_EQ(fc.FCECU.failure_flags & 1, 1);
}

// The dead band is 0.03 wide on either side and is subtracted rather than cut out, so the command
// has no jump at its edge: 0.5 gives 0.47. A left inboard spoiler at 1.0 adds 0.002.
TEST_F(FlightControlsBed, HandFlownRollCommandHasADeadBandAndTheSpoilersShare) {
  struct Row {
    double wheel;
    float spoiler_li;
    double cmd;
    const char* note;
  };
  const Row rows[] = {{0.02, 0.0f, 0.0, "inside the dead band"},
                      {0.5, 0.0f, 0.47, "moved toward 0 by the band"},
                      {-0.5, 0.0f, -0.47, "either side"},
                      {0.5, 1.0f, 0.472, "the left inboard spoiler adds its share"}};
  // Without pressure the spoilers stay down, so only the value set here counts.
  hyd.systemN1.INBD_ROLL_SPOILERS_ACT.Pressure = hyd.systemN2.OUTBD_ROLL_SPOILERS_ACT.Pressure = 0.0;
  for (const Row& r : rows) {
    // The spoiler value is written before each pass because the roll command works with the value
    // it finds when the pass starts.
    fc.out.Spoilers_LI_cmd = r.spoiler_li;
    fc.sensors.Aileron0_ADC = fc.sensors.Aileron1_ADC = Word(r.wheel);
    RunPasses(1);
    EXPECT_NEAR(+fc.out.Aileron_cmd, r.cmd, 1e-4) << r.note;
  }
}

// The roll command comes from the two ailerons: a failed one takes its half
// of the authority with it. Full right wheel after the wheel stood at "before".
TEST_F(FlightControlsBed, TheRollCommandIsWhatTheTwoAileronsGive) {
  struct Row {
    uint8_t left, right;
    double before, cmd;
    const char* note;
  };
  const Row rows[] = {{0, 0, 0.0, 0.97, "no failure"},
                      {3, 0, 0.0, 0.47, "left jammed at neutral: half"},
                      {0, 3, 0.0, 0.47, "right jammed at neutral: half"},
                      {3, 3, 0.0, 0.0, "both jammed at neutral: none"},
                      {3, 3, -1.0, -0.97, "both jammed full left: the wheel does nothing"},
                      {2, 0, -1.0, 0.47, "left run down from full left to neutral"},
                      {1, 0, 0.0, 0.94, "left following the command of the pass before"},
                      {1, 1, 0.0, 0.0, "both following it: nothing drives them"}};
  hyd.systemN1.INBD_ROLL_SPOILERS_ACT.Pressure = hyd.systemN2.OUTBD_ROLL_SPOILERS_ACT.Pressure = 0.0;
  for (const Row& r : rows) {
    // The failures are cleared and the wheel set for one pass first, so that both ailerons stand
    // at the row's starting place when the failure comes. A jam keeps that place, so inducing it
    // earlier would carry over the place from the row before.
    fc.failures.induced_aileron0_failure = fc.failures.induced_aileron1_failure = 0;
    fc.sensors.Aileron0_ADC = fc.sensors.Aileron1_ADC = Word(r.before);
    RunPasses(1);
    fc.failures.induced_aileron0_failure = r.left;
    fc.failures.induced_aileron1_failure = r.right;
    fc.sensors.Aileron0_ADC = fc.sensors.Aileron1_ADC = Word(1.0);
    // The long run lets code 2 run the aileron down to neutral and lets the feedback of code 1
    // settle.
    RunPasses(500);
    EXPECT_NEAR(+fc.out.Aileron_cmd, r.cmd, 1e-3) << r.note;
  }
}

// The damper alone gives 0.1 x 6.666 x 0.15, about 0.1 of rudder. At a pedal input of 0.2 it adds
// nothing; if it still did, the command would be about 0.3.
TEST_F(FlightControlsBed, TheYawDamperActsInFlightAndGivesWayToLargeRudder) {
  afcs.outputs.YD_engaged = 3;
  afcs.outputs.yaw_damper_cmd = 0.1;
  RunPasses(1);
  EXPECT_NEAR(+fc.out.Rudder_cmd, 0.1 * 6.666 * 0.15, 1e-5);
  fde.gearContactC = 1;  // on the nose wheel the damper is off
  RunPasses(1);
  EXPECT_EQ(+fc.out.Rudder_cmd, 0.0f);
  fde.gearContactC = 0;
  fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(0.2);
  RunPasses(1);
  EXPECT_NEAR(+fc.out.Rudder_cmd, 0.2, 1e-4);
}

TEST_F(FlightControlsBed, ASlaveSeatTakesTheMastersControlsAndTheHarderBrakes) {
  auto& sc = *GetSharedCockpitSystemData(&registry_);
  fc.sensors.Elevator0_ADC = Word(0.4);
  fc.sensors.BrakeL0_ADC = fc.sensors.BrakeL1_ADC = 65535;
  RunPasses(1);
  // A stand-alone seat publishes its values.
  EXPECT_NEAR(+sc.SCFCS.elevator, 0.4, 1e-4);
  EXPECT_FLOAT_EQ(+sc.SCFCS.brake_left, 1.0f);
  EXPECT_FLOAT_EQ(+sc.SCSlave.brake_left, 1.0f);

  sc.connected = 1;
  // With this status and a connection the values in SCFCS become inputs: both seats take the other
  // side's elevator and rudder, and the seat's own 0.4 no longer counts.
  sc.FCSStatus = 'S';
  sc.SCFCS.elevator = -0.2f;
  sc.SCFCS.rudder = 0.1f;
  sc.SCFCS.brake_right = 0.6f;
  RunPasses(1);
  EXPECT_NEAR(+fc.sensors.Elevator0, -0.2, 1e-6);
  EXPECT_NEAR(+fc.sensors.Rudder1, 0.1, 1e-6);
  // The local right pedals are released, so the 0.6 from the other side is the harder brake. A
  // warm brake squares the pedal, which gives 0.36.
  EXPECT_NEAR(+fc.out.BrakeR_cmd, 0.6 * 0.6, 1e-4);
  EXPECT_FLOAT_EQ(+sc.SCFCS.elevator, -0.2f);  // the master's value is left alone
}

// Authority rises in a straight line from 0 at 350 psi to 1 at 1150 psi. At 750 psi it is (750 -
// 350) / 800 = 0.5, so a pedal of 0.5 gives 0.25 after one pass.
TEST_F(FlightControlsBed, RudderAuthorityGrowsWithActuatorPressure) {
  struct Row {
    double psi;
    double rudder;
    const char* note;
  };
  const Row rows[] = {{350.0, 0.0, "at 350 psi it holds"},
                      {750.0, 0.25, "half authority"},
                      {1150.0, 0.5, "full authority"},
                      {3000.0, 0.5, "beyond full authority"}};
  for (const Row& r : rows) {
    // Each row starts with a pass at full pressure and centred pedals. Without it the 350 psi row,
    // which holds the rudder, would show whatever position was left over.
    fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = kCentre;
    hyd.systemN2.RUDDER_UPPER_ACT.Pressure = hyd.systemN1.RUDDER_LOWER_ACT.Pressure = 3000.0;
    RunPasses(1);
    hyd.systemN2.RUDDER_UPPER_ACT.Pressure = hyd.systemN1.RUDDER_LOWER_ACT.Pressure = r.psi;
    fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(0.5);
    RunPasses(1);
    EXPECT_NEAR(+fc.out.Rudder_cmd, r.rudder, 1e-4) << r.note;
  }
}

// Trim is added to the pedals before the limit is applied: 1.0 + 0.5 is cut to 0.6, or to 0.9 with
// the flap lever at 2, while -1.0 + 0.5 = -0.5 passes unchanged.
TEST_F(FlightControlsBed, RudderCommandWithTrimStaysWithinTheFlapLimit) {
  fc.out.rudderTrim_cmd = 0.5f;
  fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(1.0);
  RunPasses(1);
  EXPECT_FLOAT_EQ(+fc.out.Rudder_cmd, 0.6f);
  // The limit goes by the lever and not by the flaps, which could hardly have moved in the one
  // pass that follows.
  fc.sensors.FlapsInput = 2;
  RunPasses(1);
  EXPECT_FLOAT_EQ(+fc.out.Rudder_cmd, 0.9f);
  fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(-1.0);
  RunPasses(1);
  EXPECT_NEAR(+fc.out.Rudder_cmd, -0.5, 1e-4);
}

// The switch moves the trim by the unit's rate, 50 x 0.002 = 0.1. The byte runs the other way,
// from 127 at neutral down to 114 here and up to 254 at full nose down. Using the switch also asks
// the autopilot to disengage.
TEST_F(FlightControlsBed, PitchTrimRunsOnItsBreakersAndTakesTheAutopilotIncrement) {
  fc.FCECU.pitch_trim_rate = 0.002;
  RunPasses(1);
  EXPECT_EQ(+fc.out.ElevatorTrimByte, 127);

  fc.sensors.ElevatorTrimUp = 1;
  RunPasses(50);
  EXPECT_NEAR(+fc.out.ElevatorTrim_cmd, 0.1, 1e-5);
  EXPECT_EQ(+fc.out.ElevatorTrimByte, static_cast<uint8_t>(127 - 127 * fc.out.ElevatorTrim_cmd));
  EXPECT_EQ(+afcs.inputs.AP_disengage, 1);
  EXPECT_EQ(+electrics.CBs.LeftDC[4][7].load, 63);
  EXPECT_EQ(+electrics.CBs.RightDC[4][7].load, 63);

  // Without power the switch moves nothing, and the motor draws nothing once
  // the trim stood still for a pass.
  electrics.CBs.LeftDC[4][7].powered = electrics.CBs.RightDC[4][7].powered = 0;
  RunPasses(2);
  EXPECT_NEAR(+fc.out.ElevatorTrim_cmd, 0.1, 1e-5);
  EXPECT_EQ(+electrics.CBs.LeftDC[4][7].load, 0);

  fc.sensors.ElevatorTrimUp = 0;
  // One of the two breakers is enough to move the trim; the left one stays off from here on.
  electrics.CBs.RightDC[4][7].powered = 1;
  EngageAutopilot();
  afcs.outputs.pitch_trim_cmd = -0.05;
  RunPasses(1);
  // The autopilot's increment is added whole and not scaled by the trim rate: 0.1 - 0.05 = 0.05.
  // It is cleared when taken, so a second pass changes nothing.
  EXPECT_NEAR(+fc.out.ElevatorTrim_cmd, 0.05, 1e-5);
  EXPECT_EQ(+afcs.outputs.pitch_trim_cmd, 0.0);  // consumed
  RunPasses(1);
  EXPECT_NEAR(+fc.out.ElevatorTrim_cmd, 0.05, 1e-5);

  fc.sensors.ElevatorTrimDn = 1;
  fc.FCECU.pitch_trim_rate = 1.0;
  // Three passes at a rate of 1.0 would carry the trim to -2.95; it is held at -1.
  RunPasses(3);
  EXPECT_FLOAT_EQ(+fc.out.ElevatorTrim_cmd, -1.0f);
  EXPECT_EQ(+fc.out.ElevatorTrimByte, 254);
}

// The trim moves 0.001 a pass, so 100 passes give 0.1, and a quarter of that reaches the command.
// Losing the breaker keeps the trim where it is but blanks the gauge.
TEST_F(FlightControlsBed, AileronTrimMovesOnItsBreakerAndDisconnectCentresIt) {
  fc.sensors.AileronTrimHandlePos = 2;
  RunPasses(100);
  EXPECT_NEAR(+fc.aileronTrim_effect, 0.1, 1e-9);
  EXPECT_NEAR(+fc.out.aileronTrim_out_gauge, 138, 1);
  EXPECT_NEAR(+fc.out.aileronTrim_cmd, 0.025, 1e-6);
  EXPECT_EQ(+electrics.CBs.LeftDC[8][7].load, 2);

  electrics.CBs.LeftDC[8][7].powered = 0;
  RunPasses(10);
  EXPECT_NEAR(+fc.aileronTrim_effect, 0.1, 1e-9);
  EXPECT_EQ(+fc.out.aileronTrim_out_gauge, 0);

  // The breaker is still off here, so centring by the disconnect handle does not depend on power.
  fc.sensors.AileronDisconnect_switch = 1;
  RunPasses(1);
  EXPECT_EQ(+fc.aileronTrim_effect, 0.0);
}

// Positions 1 and 4 are the fast ones, 0.001 a pass, and 2 and 3 the slow ones at half that rate;
// 1 and 2 move the trim negative. The trim is zeroed for each row so that the steps of one do not
// add to the next.
TEST_F(FlightControlsBed, RudderTrimStepsByHandlePositionWithItsIndicator) {
  struct Row {
    uint8_t handle;
    double per_pass;
  };
  for (const Row r : {Row{1, -0.001}, Row{2, -0.0005}, Row{3, 0.0005}, Row{4, 0.001}}) {
    fc.out.rudderTrim_cmd = 0.0f;
    fc.sensors.RudderTrimHandlePos = r.handle;
    RunPasses(100);
    // The unary plus turns the 8-bit handle into an int, so that a failure prints a number and not
    // a character.
    EXPECT_NEAR(+fc.out.rudderTrim_cmd, 100 * r.per_pass, 1e-5) << +r.handle;
    EXPECT_EQ(+electrics.CBs.LeftDC[7][6].load, 51);
    EXPECT_EQ(+electrics.CBs.LeftDC[7][7].load, 2);
  }
  EXPECT_NEAR(+fc.out.rudderTrim_out_gauge, 140, 1);
  // The motor and the indicator hang on separate breakers. The motor's load goes because the
  // handle is at rest, the gauge goes because its own breaker is off.
  fc.sensors.RudderTrimHandlePos = 0;
  electrics.CBs.LeftDC[7][7].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+electrics.CBs.LeftDC[7][6].load, 0);
  EXPECT_EQ(+fc.out.rudderTrim_out_gauge, 0);
}

TEST_F(FlightControlsBed, ToeBrakesOfBothSeatsAreAveragedAndScaledByTemperature) {
  fc.sensors.BrakeL0_ADC = 65535;
  RunPasses(1);
  // Half a pedal at a warm brake: 0.5 x min(0.5 x 1, 1).
  EXPECT_NEAR(+fc.out.BrakeL_cmd, 0.25, 1e-4);
  EXPECT_EQ(+fc.out.BrakeR_cmd, 0.0f);

  // Cold brakes grip half: at 0, warmed by one pass's cooling toward ambient
  // to 0.00032, k = 0.00032 / 1.25 + 0.5.
  fc.out.brake_L_temp_dgr = 0.0f;
  fc.sensors.BrakeL1_ADC = 65535;
  RunPasses(1);
  // With both pedals full the averaged pedal is 1, so the command equals the grip factor k itself.
  EXPECT_NEAR(+fc.out.BrakeL_cmd, 0.500256, 1e-6);
  EXPECT_NEAR(+fc.out.BrakeEffectivenessL, 0.500256, 1e-6);

  // An ON calibration of 0 reads no brake.
  fc.ini_params.BRAKER0_ON = 0.0;
  fc.sensors.BrakeR0_ADC = 65535;
  RunPasses(1);
  EXPECT_EQ(+fc.sensors.BrakeR0, 0.0);
}

// 850 psi is too little to set the brake and 900 is enough. Pressure matters for setting alone:
// once set, the brake survives a node at 0 psi and is let go by the handle.
TEST_F(FlightControlsBed, ParkingBrakeSetsOnlyWithAccumulatorPressureAndHoldsAfterwards) {
  auto& node = hyd.systemN2.PARK_BRAKES_ACT;
  node.Pressure = 850.0;
  fc.sensors.PBrake_handle = 255;
  RunPasses(3);
  EXPECT_EQ(+fc.out.ParkBrakeSet, 0);
  EXPECT_EQ(+node.ConductanceReturn, 0.0);

  node.Pressure = 900.0;
  RunPasses(1);
  EXPECT_EQ(+fc.out.ParkBrakeSet, 1);
  EXPECT_DOUBLE_EQ(+node.ConductanceReturn, 0.00065);
  EXPECT_FLOAT_EQ(+fc.out.BrakeL_cmd, 1.0f);
  EXPECT_FLOAT_EQ(+fc.out.BrakeR_cmd, 1.0f);
  EXPECT_FLOAT_EQ(+fc.out.brake_L_temp_dgr, 1.0f);  // held at ambient

  node.Pressure = 0.0;
  RunPasses(10);
  EXPECT_EQ(+fc.out.ParkBrakeSet, 1);
  // Setting the brake starts the demand at 0.00065, and it then fades by 0.000005 a pass, leaving
  // 0.0006 after 10 passes.
  EXPECT_NEAR(+node.ConductanceReturn, 0.00065 - 10 * 5e-6, 1e-12);

  fc.sensors.PBrake_handle = 0;
  RunPasses(1);
  EXPECT_EQ(+fc.out.ParkBrakeSet, 0);
  EXPECT_EQ(+fc.out.BrakeL_cmd, 0.0f);
}

// The line gives (psi - 800) / 1200 of a full pedal, held between 0 and 1, and the pedal is cut to
// that before it is squared. At 1400 psi the cut is at 0.5, so a full pedal gives 0.25 while a
// pedal of 0.4 passes whole and gives 0.16.
TEST_F(FlightControlsBed, ToeBrakesBrakeNoHarderThanTheNormalBrakePressureAllows) {
  struct Row {
    double psi, pedal, cmd;
    const char* note;
  };
  // A warm brake grips fully: the command is the metered pedal squared.
  const Row rows[] = {{3000.0, 1.0, 1.0, "full pressure, full pedal"},
                      {2000.0, 1.0, 1.0, "full from 2000 psi"},
                      {1400.0, 1.0, 0.25, "half the pressure range: at most half a pedal"},
                      {1400.0, 0.4, 0.16, "a light pedal within what the line gives"},
                      {800.0, 1.0, 0.0, "none where the other actuators stop"},
                      {76.0, 1.0, 0.0, "a dead system"}};
  for (const Row& r : rows) {
    hyd.systemN1.NORM_BRAKES_ACT.Pressure = r.psi;
    const auto word = static_cast<uint16_t>(r.pedal * 65535.0);
    // All four words are the same, so averaging the seats does not change the pedal.
    fc.sensors.BrakeL0_ADC = fc.sensors.BrakeL1_ADC = fc.sensors.BrakeR0_ADC = fc.sensors.BrakeR1_ADC = word;
    RunPasses(1);
    EXPECT_NEAR(+fc.out.BrakeL_cmd, r.cmd, 1e-3) << r.note;
    EXPECT_NEAR(+fc.out.BrakeR_cmd, r.cmd, 1e-3) << r.note;
  }

  // The parking brake on its own accumulator brakes fully without N1.
  hyd.systemN2.PARK_BRAKES_ACT.Pressure = 3000.0;
  fc.sensors.PBrake_handle = 255;
  RunPasses(1);
  EXPECT_FLOAT_EQ(+fc.out.BrakeL_cmd, 1.0f);
  EXPECT_FLOAT_EQ(+fc.out.BrakeR_cmd, 1.0f);
}

// A pass adds heat to the excess over ambient and then keeps 0.99968 of it. From 1.5 the left
// brake goes to 1 + (0.5 + 0.0016) x 0.99968; the right one gets no heat and just cools.
TEST_F(FlightControlsBed, BrakesHeatWhileBrakingARollingWheelAndCool) {
  fde.wheelSpeed_fps[1] = 100.0;
  fc.sensors.BrakeL0_ADC = fc.sensors.BrakeL1_ADC = 65535;
  RunPasses(1);
  EXPECT_NEAR(+fc.out.brake_L_temp_dgr, 1.0 + (0.5 + 0.0016) * 0.99968, 1e-6);
  EXPECT_NEAR(+fc.out.brake_R_temp_dgr, 1.0 + 0.5 * 0.99968, 1e-6);
  // Heating of 0.0016 a pass always beats cooling, which is at most 1.5 x 0.00032 = 0.00048, so
  // the limit is reached well within 2000 passes.
  RunPasses(2000);
  EXPECT_FLOAT_EQ(+fc.out.brake_L_temp_dgr, 2.5f);  // limited

  // A lost brake neither heats nor brakes.
  fc.failures.gear_failureL = 0x04;
  RunPasses(1);
  EXPECT_NEAR(+fc.out.brake_L_temp_dgr, 1.0 + 1.5 * 0.99968, 1e-5);
  EXPECT_EQ(+fc.out.BrakeL_cmd, 0.0f);
}

TEST_F(FlightControlsBed, BrakesCoolToAmbientInFlightAndBrakeFullyAtTheFirstPedal) {
  // GIVEN hot brakes after a take-off, the right one overheated
  fc.out.brake_L_temp_dgr = 2.5f;
  fc.out.brake_R_temp_dgr = 2.5f;
  fc.failures.gear_failureR = 0x08;
  fc.failures.brakeR_overheat = 1;
  // WHEN ten minutes of flight pass
  RunPasses(125 * 600);
  // THEN the normal brake has settled at ambient (not below it); the
  // overheated one is still hot
  EXPECT_NEAR(+fc.out.brake_L_temp_dgr, 1.0, 1e-3);
  EXPECT_GE(+fc.out.brake_L_temp_dgr, 1.0f);
  EXPECT_GT(+fc.out.brake_R_temp_dgr, 1.5);

  // WHEN both seats press full pedal at touchdown
  fc.failures.gear_failureR = 0;
  fc.failures.brakeR_overheat = 0;
  fde.wheelSpeed_fps[1] = fde.wheelSpeed_fps[2] = 190.0;
  fc.sensors.BrakeL0_ADC = fc.sensors.BrakeL1_ADC = 65535;
  fc.sensors.BrakeR0_ADC = fc.sensors.BrakeR1_ADC = 65535;
  RunPasses(1);
  // THEN the first pass brakes fully
  EXPECT_FLOAT_EQ(+fc.out.BrakeL_cmd, 1.0f);
  EXPECT_FLOAT_EQ(+fc.out.BrakeR_cmd, 1.0f);
  EXPECT_FLOAT_EQ(+fc.out.BrakeEffectivenessL, 1.0);
}

// With the overheat failure set, a hot brake and weight on the wheels raise the overheat flag and
// add bit 0x02, after which the brake is fully on without any pedal. At 61 kt the flag is cleared
// although the weight is still on the wheels.
TEST_F(FlightControlsBed, AnOverheatedBrakeSeizesOnTheGroundUntilTheAircraftIsFast) {
  fc.failures.gear_failureR = 0x08;
  fc.out.brake_R_temp_dgr = 2.0f;
  pseu.outputs.WOW = 1;
  RunPasses(1);
  EXPECT_EQ(+fc.failures.brakeR_overheat, 1);
  EXPECT_EQ(+fc.failures.gear_failureR, 0x08 | 0x02);
  EXPECT_FLOAT_EQ(+fc.out.BrakeR_cmd, 1.0f);  // seized

  fde.flightInstrumentData.IAS_kt = 61.0;
  RunPasses(1);
  EXPECT_EQ(+fc.failures.brakeR_overheat, 0);
}

// The nose wheel turns 0.004 a pass, so the way from -1 to 1 takes 2 / 0.004 = 500 passes; after
// 499 it stands at 0.996.
TEST_F(FlightControlsBed, SteeringFromFullLeftToFullRightTakesFiveHundredPasses) {
  fc.ini_params.TillerInput = 2;
  fc.out.Steering_cmd = -1.0f;
  // The first eight changes of the tiller word are start-up noise.
  for (int i = 0; i < 8; ++i) {
    // Subtracting i makes every word differ from the one before. A repeated word would not count
    // as a change, and the start-up guard would not run out.
    fc.sensors.Tiller_ADC = static_cast<uint16_t>(Word(1.0) - i);
    RunPasses(1);
    EXPECT_EQ(+fc.sensors.Tiller, 0.0) << i;
  }
  // The tiller read 0 during those eight passes, so the wheel has been moving toward straight and
  // must be set back to full left before counting.
  fc.out.Steering_cmd = -1.0f;
  fc.sensors.Tiller_ADC = Word(1.0);
  RunPasses(499);
  EXPECT_LT(+fc.out.Steering_cmd, 1.0f);
  RunPasses(1);
  EXPECT_NEAR(+fc.out.Steering_cmd, 1.0, 1e-3);

  // The steering switch off leaves no demand.
  fc.sensors.steeringSwitch = 0;
  RunPasses(10);
  EXPECT_NEAR(+fc.out.Steering_cmd, 1.0 - 10 * 0.004, 1e-3);
}

TEST_F(FlightControlsBed, WithoutPressureAtItsActuatorTheNoseWheelIsNotSteered) {
  // GIVEN full right pedal and tiller at taxi speed, the wheel steered right
  fc.ini_params.TillerInput = 2;
  for (int i = 0; i < 9; ++i) {  // past the tiller's start-up guard
    fc.sensors.Tiller_ADC = static_cast<uint16_t>(Word(1.0) - i);
    RunPasses(1);
  }
  fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(1.0);
  RunPasses(300);
  ASSERT_GT(+fc.out.Steering_cmd, 0.9f);

  // WHEN the steering actuator's pressure is down to where actuators stop,
  // THEN the wheel comes back straight at its rate and stays there
  hyd.systemN2.NOSE_STEERING_ACT.Pressure = 800.0;
  RunPasses(10);
  EXPECT_NEAR(+fc.out.Steering_cmd, 1.0 - 10 * 0.004, 1e-3);
  RunPasses(300);
  EXPECT_EQ(+fc.out.Steering_cmd, 0.0f);

  // WHEN the pressure returns, THEN the pedals and tiller steer again
  hyd.systemN2.NOSE_STEERING_ACT.Pressure = 801.0;
  RunPasses(10);
  EXPECT_NEAR(+fc.out.Steering_cmd, 10 * 0.004, 1e-3);
}

TEST_F(FlightControlsBed, PedalsSteerAFractionOfTheRudderAndTheTillerOnlyAtTaxiSpeed) {
  // With 1 the tiller is read from the left aileron axis, with 2 from its own word. The aileron
  // axis is taken after a single change, without the guard of eight.
  fc.ini_params.TillerInput = 1;
  fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(0.47);
  fc.sensors.Aileron0_ADC = Word(0.5);
  RunPasses(300);
  // The pedals give 0.47 / 4.7 = 0.1 and the tiller adds 0.5. Reaching 0.6 at 0.004 a pass takes
  // 150 of the 300 passes.
  EXPECT_NEAR(+fc.out.Steering_cmd, 0.47 / 4.7 + 0.5, 1e-3);

  struct Row {
    double ias_kt, lever_dgr, tiller;
    const char* note;
  };
  const Row rows[] = {{40.0, 59.0, 0.3, "taxi speed, levers back"},
                      {41.0, 59.0, 0.0, "too fast"},
                      {10.0, 60.0, 0.0, "a lever forward"}};
  for (const Row& r : rows) {
    air_data.ADC[0].outputs.IAS = r.ias_kt;
    // A single lever is moved here, so the last row shows that one lever at 60 degrees is enough
    // to shut the tiller off.
    fadec.FADEC_engines[1].PL_in_dgr = r.lever_dgr;
    fc.sensors.Aileron0_ADC = Word(0.3);
    RunPasses(1);
    fc.sensors.Aileron0_ADC = static_cast<uint16_t>(Word(0.3) + 1);  // a change is needed to read the axis
    RunPasses(1);
    EXPECT_NEAR(+fc.sensors.Tiller, r.tiller, 1e-3) << r.note;
  }
}

TEST_F(FlightControlsBed, TheLampTestLightsEveryLampAndLitLampsTakeTheBrightness) {
  fc.out.gearL_locked_ind = 1;
  PowerFcecu();
  fc.FCECU.gaugedata.elev_trim_shutoff1_cmd = 1;  // lights the trim-off light
  RunPasses(1);
  EXPECT_EQ(+fc.out.gearL_locked_ind, kBright);
  EXPECT_EQ(+fc.out.gearR_locked_ind, 0);
  EXPECT_EQ(+fc.FCECU.gaugedata.elev_trim_off_light, kBright);

  // A unit light holding anything but its logic's 1 is left alone.
  fc.FCECU.gaugedata.rudder_H_PCU_push_light = 2;
  FlightControlsInputs lit;
  lit.advcau_bright = kBright;
  // The step is called on its own, with inputs built here, so no other step of a pass can touch
  // the light first.
  StepLightTest(fc, lit);
  EXPECT_EQ(+fc.FCECU.gaugedata.rudder_H_PCU_push_light, 2);

  // The lamp test overrides what the lamps hold: unlit ones and the light holding 2 go to full
  // brightness as well.
  electrics.out.adv_test = 1;
  RunPasses(1);
  for (uint8_t lamp : {fc.out.gearR_locked_ind, fc.out.GearLightOn, fc.out.gearC_alt_ind,
                       fc.FCECU.gaugedata.rudder_H_PCU_push_light, fc.FCECU.gaugedata.spoiler_2_off_light,
                       fc.FCECU.gaugedata.roll_inbd_adv_light})
    EXPECT_EQ(lamp, kBright);
}

// The aileron word is copied over the tiller's word, and both pedals take the aileron value
// although their own words stay at the centre.
TEST_F(FlightControlsBed, WithRudderFromAileronsTheAileronAxisMovesPedalsAndTiller) {
  fc.ini_params.RuderToAilerons = 1;
  fc.sensors.Aileron0_ADC = fc.sensors.Aileron1_ADC = Word(0.5);
  RunPasses(1);
  EXPECT_EQ(+fc.sensors.Tiller_ADC, Word(0.5));
  EXPECT_NEAR(+fc.sensors.Rudder0, 0.5, 1e-4);
  EXPECT_NEAR(+fc.sensors.Rudder1, 0.5, 1e-4);
}

// The curve is a straight line from 0 at a wheel of 0.2 to 0.5 at 0.9, and flat beyond. At 0.55 it
// gives (0.55 - 0.2) / 0.7 x 0.5 = 0.25.
TEST_F(FlightControlsBed, RollSpoilersFollowTheWheelsThroughTheirCurve) {
  struct Row {
    double wheel0, wheel1;
    float li, lo, ri, ro;
    const char* note;
  };
  const Row rows[] = {
      {0.2, -0.2, 0.0f, 0.0f, 0.0f, 0.0f, "inside +-0.2 no spoiler"},
      {-0.9, -0.9, 0.5f, 0.5f, 0.0f, 0.0f, "left wheel down raises the left pair"},
      {0.9, 0.9, 0.0f, 0.0f, 0.5f, 0.5f, "right wheel down raises the right pair"},
      {-0.55, -0.55, 0.25f, 0.25f, 0.0f, 0.0f, "half way up the curve"},
      {-1.0, -1.0, 0.5f, 0.5f, 0.0f, 0.0f, "past the end, held"},
  };
  fc.sensors.ElevatorDisconnect_switch = 1;
  for (const Row& r : rows) {
    fc.sensors.AileronDisconnect_switch = 1;  // each seat keeps its own wheel
    fc.sensors.Aileron0_ADC = Word(r.wheel0);
    fc.sensors.Aileron1_ADC = Word(r.wheel1);
    RunPasses(1);
    EXPECT_NEAR(+fc.out.Spoilers_LI_cmd, r.li, 1e-4) << r.note;
    EXPECT_NEAR(+fc.out.Spoilers_LO_cmd, r.lo, 1e-4) << r.note;
    EXPECT_NEAR(+fc.out.Spoilers_RI_cmd, r.ri, 1e-4) << r.note;
    EXPECT_NEAR(+fc.out.Spoilers_RO_cmd, r.ro, 1e-4) << r.note;
  }
  // Spoiler demand follows the position held and not the travel: in the last row the panel moved
  // by 0.25, but 0.5 x 0.0005 is expected.
  EXPECT_NEAR(+hyd.systemN1.INBD_ROLL_SPOILERS_ACT.ConductanceReturn, 0.5 * 0.0005, 1e-9);
}

TEST_F(FlightControlsBed, SpoilersLockOutboardAtSpeedDeployOnTheGroundAndDropWithoutPressure) {
  fc.sensors.Aileron0_ADC = fc.sensors.Aileron1_ADC = Word(-0.9);
  air_data.ADC[0].outputs.IAS = 170.0;
  RunPasses(1);
  EXPECT_NEAR(+fc.out.Spoilers_LI_cmd, 0.5, 1e-4);
  EXPECT_EQ(+fc.out.Spoilers_LO_cmd, 0.0f);

  // The electronic unit deploys them once both main wheels touch with the
  // power levers back; the spoiler step follows on the next pass, the panels
  // running out over about a second (the left ones from their roll 0.5).
  PowerFcecu();
  pseu.sensors.WOW_L = pseu.sensors.WOW_R = 1;
  RunPasses(2);
  // The first pass raises the unit's deploy command and the second moves the panels by 0.008, or
  // 1/125. The outboard panels run out too, although the airspeed that locks them for roll is
  // still 170 kt.
  EXPECT_NEAR(+fc.out.Spoilers_LI_cmd, 0.508, 1e-6);
  EXPECT_NEAR(+fc.out.Spoilers_RO_cmd, 0.008, 1e-6);
  RunPasses(124);
  for (float c : {fc.out.Spoilers_LI_cmd, fc.out.Spoilers_LO_cmd, fc.out.Spoilers_RI_cmd, fc.out.Spoilers_RO_cmd})
    EXPECT_EQ(c, 1.0f);

  // A shut-off pair retracts gradually (from the pass after the button is
  // taken); a jammed spoiler stays; no pressure drops it.
  fc.FCECU.gaugedata.spoiler_1_shutoff_button = 1;
  fc.failures.induced_spoilerRO_failure = 1;
  // Both outboard panels lose their pressure. The left one drops to 0, while the jammed right one
  // stays at 1, so a jam wins over the loss of pressure.
  hyd.systemN2.OUTBD_ROLL_SPOILERS_ACT.Pressure = 800.0;
  RunPasses(3);
  EXPECT_NEAR(+fc.out.Spoilers_LI_cmd, 0.5625, 1e-6);
  EXPECT_EQ(+fc.out.Spoilers_LO_cmd, 0.0f);
  EXPECT_EQ(+fc.out.Spoilers_RO_cmd, 1.0f);
}

// The rate grows with pressure up to 2500 psi and no further, since 3000 psi gives the same base
// rate. At 800 psi there is no drive at all, and flaps that should move but cannot raise the
// fault.
TEST_F(FlightControlsBed, FlapsRunAtThePressureRateFasterBeyondSeventeenDegreesAndStopAtTheLever) {
  struct Row {
    double psi, rate;
    const char* note;
  };
  const Row rows[] = {{2500.0, 0.00021048, "full pressure"},
                      {1250.0, 0.00010524, "half pressure, half rate"},
                      {800.0, 0.0, "at 800 psi no drive"}};
  for (const Row& r : rows) {
    fc.out.FlapL_pos = fc.out.FlapR_pos = 0.0f;
    hyd.systemN1.FLAPS_ACT.Pressure = r.psi;
    fc.sensors.FlapsInput = 4;
    RunPasses(10);
    EXPECT_NEAR(+fc.out.FlapL_pos, 10 * r.rate, 1e-6) << r.note;
    EXPECT_NEAR(+fc.out.FlapR_pos, 10 * r.rate, 1e-6) << r.note;
    EXPECT_EQ(+fc.FCU.FlapFault, r.rate == 0.0 ? 1 : 0) << r.note;
  }
  hyd.systemN1.FLAPS_ACT.Pressure = 3000.0;
  // 0.3 rad is 17.2 degrees, just past the point where the flaps run four times as fast.
  fc.out.FlapL_pos = fc.out.FlapR_pos = 0.3f;
  RunPasses(1);
  EXPECT_NEAR(+fc.out.FlapL_pos, 0.3 + 4 * 0.00021048, 1e-6);
  RunPasses(1000);
  // Lever position 4 is 35 degrees, or 0.610865 rad. The factor 1.637 turns that into a command of
  // almost exactly 1.
  EXPECT_FLOAT_EQ(+fc.out.FlapL_pos, 0.610865f);
  EXPECT_FLOAT_EQ(+fc.out.FlapsPos_cmd, static_cast<float>(0.610865 * 1.637));
  EXPECT_EQ(+fc.FCU.FlapAngleL_dgr, 34);  // 34.99... truncated
  EXPECT_EQ(+hyd.systemN1.FLAPS_ACT.ConductanceReturn, 0.0);  // at rest
  EXPECT_EQ(+fc.FSI_flaps_pos_override, 4.0);

  // Above the placard speed of full flap (about 158 kt) the overspeed shows.
  air_data.ADC[0].outputs.IAS = 157.0;
  RunPasses(1);
  EXPECT_EQ(+fc.FCU.FlapOverspeed, 0);
  air_data.ADC[0].outputs.IAS = 159.0;
  RunPasses(1);
  EXPECT_EQ(+fc.FCU.FlapOverspeed, 1);
}

TEST_F(FlightControlsBed, AFlapSplitLatchesTheAsymmetryAndStopsBothFlaps) {
  fc.sensors.FlapsInput = 2;
  fc.out.FlapL_pos = 0.05f;
  // The split is 1.6 degrees, turned into radians. The lever asks for more flap, so flaps that
  // stand still in the following passes were stopped and are not merely at rest.
  fc.out.FlapR_pos = static_cast<float>(0.05 + 1.6 / 57.29579);
  RunPasses(1);
  EXPECT_EQ(+fc.FCU.FlapAsymmetry, 1);
  // The positions are taken after the pass that found the split, because that pass may still have
  // moved the flaps.
  const float left = fc.out.FlapL_pos, right = fc.out.FlapR_pos;
  RunPasses(20);
  EXPECT_EQ(+fc.out.FlapL_pos, left);
  EXPECT_EQ(+fc.out.FlapR_pos, right);
  EXPECT_EQ(+fc.FCU.FlapFault, 1);

  // Without the flap-control breaker nothing in the flap step runs.
  electrics.CBs.LeftDC[7][11].powered = 0;
  // The asymmetry is still latched and would raise the fault again, so a fault that stays 0 shows
  // that the step was skipped.
  fc.FCU.FlapFault = 0;
  RunPasses(1);
  EXPECT_EQ(+fc.FCU.FlapFault, 0);
}

// Losing one indication channel is enough for both warnings. No airspeed is set here, so the
// overspeed comes from the lost channel and not from flying too fast.
TEST_F(FlightControlsBed, ALostFlapIndicationChannelShowsAFaultAndOverspeed) {
  electrics.CBs.RightDC[7][6].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+fc.FCU.FlapIndL_valid, 1);
  EXPECT_EQ(+fc.FCU.FlapIndR_valid, 0);
  EXPECT_EQ(+fc.FCU.FlapFault, 1);
  EXPECT_EQ(+fc.FCU.FlapOverspeed, 1);
}

// The control-position filters start after a random delay of one to eight
// passes and then run on every sixth pass.
TEST(FlightControlsFilters, FiltersFirstRunWithinNinePassesThenEverySixth) {
  for (uint32_t seed : {1u, 7u, 12345u, 99u}) {
    CProp registry;
    Random15 random(seed);
    {
      // The system lives in an inner scope so that it is destroyed before the registry's blocks
      // are released.
      CFlightControlsSystem system(&registry, random);
      FlightControlsSystemData& fc = *system.block();
      fc.ini_params.ELEVATOR0_DEFLECTION = fc.ini_params.ELEVATOR1_DEFLECTION = 1.0;
      // A steady input away from zero makes the column position move a little on each filter run,
      // which is how a run is noticed below.
      fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = 1;
      std::vector<int> runs;
      float last = 0.0f;
      for (int pass = 1; pass <= 30; ++pass) {
        system.Update();
        if (fc.out.ColumnPos0 != last) runs.push_back(pass);
        last = fc.out.ColumnPos0;
      }
      // Needed before the indexing below. Even a first run at pass 9 leaves runs at 15, 21 and 27
      // within the 30 passes.
      ASSERT_GE(runs.size(), 3u) << seed;
      EXPECT_GE(runs[0], 2) << seed;
      EXPECT_LE(runs[0], 9) << seed;
      EXPECT_EQ(runs[1] - runs[0], 6) << seed;
      EXPECT_EQ(runs[2] - runs[1], 6) << seed;
    }
    ReleaseAllBlocks(registry);
  }
}

}  // namespace
