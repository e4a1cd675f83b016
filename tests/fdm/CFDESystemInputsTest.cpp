// The bridge's inputs on the project's aircraft: each test writes the blocks
// the bridge reads, runs passes and looks at the flight model.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks/AFCSSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "fdm/FG2StageTurboprop.h"
#include "fdm/FdeFormulas.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "framework/Random.h"
#include "tests/fdm/BridgeBed.h"
#include "tests/support/LogCapture.h"

namespace {

using flightdynamics::FGFCS;

// The bridge on the project's aircraft with the blocks it reads at hand, and
// the model placed at rest on a field 500 m high.
struct InputsBed : BridgeBed {
  // The base bed is constructed before these initializers run, so its registry already exists when
  // the blocks are looked up. Writing through these pointers is how a test feeds the bridge.
  FlightControlsSystemData* fc = GetFlightControlsSystemData(&reg);
  AFCSSystemData* afcs = GetAFCSSystemData(&reg);
  FADECSystemData* fadec = GetFADECSystemData(&reg);
  PCUSystemData* pcu = GetPCUSystemData(&reg);
  FuelSystemData* fuel = GetFuelSystemData(&reg);
  ElectricalSystemData* elec = GetElectricalSystemData(&reg);
  AntiiceSystemData* ice = GetAntiiceSystemData(&reg);
  InstructorSystemData* instructor = GetInstructorSystemData(&reg);
  SharedCockpitSystemData* sc = GetSharedCockpitSystemData(&reg);
  // A fixed seed keeps the noise repeatable. The bridge draws from this very object, so a test can
  // reseed it after the bed is built.
  Random15 random{12345};

  InputsBed() {
    fde->SetRandom(random);
    PlaceOnField();
  }
  flightdynamics::FGFDMExec* exec() const { return fde->FlightModel(); }
  FGFCS* fcs() const { return exec()->GetFCS(); }
  // The cast yields null for another engine type, and the tests use the result directly, so they
  // depend on the aircraft having two-stage turboprops.
  flightdynamics::FG2StageTurboprop* engine(int e) const {
    return dynamic_cast<flightdynamics::FG2StageTurboprop*>(exec()->GetPropulsion()->GetEngine(e));
  }
  flightdynamics::FGPropeller* prop(int e) const {
    return dynamic_cast<flightdynamics::FGPropeller*>(exec()->GetPropulsion()->GetEngine(e)->GetThruster());
  }
  flightdynamics::FGTank* tank(int t) const { return exec()->GetPropulsion()->GetTank(t); }
  // In the gear test units 0 and 8 follow the centre leg, 1 and 9 the left leg, and 2 and 10 the
  // right leg.
  flightdynamics::FGLGear* unit(int u) const { return exec()->GetGroundReactions()->GetGearUnit(u); }

  // One placement on the field, then the model flies (state 0).
  void PlaceOnField() {
    FDESystemPositionType& host = d->position_loopback;
    // Clearing the whole record first leaves speeds and attitude at zero, so the aircraft is
    // placed at rest and level.
    host = {};
    host.latitude_rad = 0.83;
    host.longitude_rad = 0.22;
    host.altitude_m = 503.0;
    // Despite its name this field takes the elevation of the ground, 500 m. With the aircraft at
    // 503 m its reference point starts 3 m above the field.
    d->reportedAGL_m = 500.0;
    d->commendReposition = 1;
    RunPasses(1);
    // The request must be dropped after its one pass, or the following passes would go on
    // repositioning instead of flying.
    d->commendReposition = 0;
    d->position.altitude_m = 503.0;  // the trigger reads the last pass's model altitude
  }
};

}  // namespace

// The expected pitch command is the negated elevator, less a damping term when the autopilot does
// not hold the pitch channel: a rate of 0.1 gives 0.3, so -(0.2 - 0.3) = 0.1. Roll adds trim to
// the aileron and limits the sum to -1..1, so 0.8 + 0.5 becomes 1. Outside autopilot roll control
// the effectiveness scales the aileron but not the trim: 0.4 x 0.5 + 0.1 = 0.3.
TEST(CFDESystemInputs, ControlsReachTheFlightControlSystem) {
  InputsBed bed;
  struct Row {
    uint8_t ap_engaged, pitch_disconnect, roll_disconnect;
    float elevator, aileron, trim;
    double theta_dot, effectiveness;
    double de_cmd, da_cmd;
    const char* note;
  };
  const Row rows[] = {
      {0, 0, 0, 0.2f, 0.8f, 0.5f, 0.1, 1.0, -(0.2 - 0.3), 1.0, "autopilot off: damped elevator, aileron limited"},
      {1, 0, 0, 0.2f, -0.9f, -0.2f, 0.1, 1.0, -0.2, -1.0, "autopilot on: elevator as commanded, limit below"},
      {1, 1, 0, 0.2f, 0.4f, 0.0f, 0.1, 0.5, -(0.2 - 0.3), 0.4, "pitch channel disconnected"},
      {1, 0, 1, 0.0f, 0.4f, 0.1f, 0.0, 0.5, 0.0, 0.3, "roll channel disconnected: effectiveness applies"},
      {0, 0, 0, 0.0f, 0.4f, 0.1f, 0.0, 0.5, 0.0, 0.3, "autopilot off: effectiveness applies"},
  };
  // The rows share one bed, so each row sets all of its inputs again and nothing carries over from
  // the row before.
  for (const Row& row : rows) {
    bed.afcs->outputs.AP_engaged = row.ap_engaged;
    bed.afcs->pitchChannelFSIDisconnect = row.pitch_disconnect;
    bed.afcs->rollChannelFSIDisconnect = row.roll_disconnect;
    bed.fc->out.Elevator_cmd = row.elevator;
    bed.fc->out.Aileron_cmd = row.aileron;
    bed.fc->out.aileronTrim_cmd = row.trim;
    bed.d->aileronsEffectiveness = row.effectiveness;
    // The pitch rate is an output of the previous pass that the next one reads for its damping, so
    // it has to be written just before the update.
    bed.d->position.thetaDot_rps = row.theta_dot;
    bed.fde->Update();
    EXPECT_NEAR(bed.fcs()->GetDeCmd(), row.de_cmd, 1e-6) << row.note;
    EXPECT_NEAR(bed.fcs()->GetDaCmd(), row.da_cmd, 1e-6) << row.note;
  }

  bed.fc->out.Rudder_cmd = 0.5f;
  // Two of the spoiler panels are raised to 4 each, which makes the 8 in the drag sum below.
  bed.fc->out.Spoilers_LI_cmd = bed.fc->out.Spoilers_RO_cmd = 4.0f;
  bed.fc->out.GearPosC = bed.fc->out.GearPosL = bed.fc->out.GearPosR = 1.0f;
  bed.fc->out.Steering_cmd = -0.25f;
  bed.fc->out.BrakeL_cmd = 0.75f;
  bed.fc->out.BrakeR_cmd = 0.5f;
  bed.fc->out.FlapsPos_cmd = 0.5f;
  bed.fde->Update();
  // The rudder command of 0.5 arrives as 0.3, while steering and brakes arrive unchanged.
  EXPECT_NEAR(bed.fcs()->GetDrCmd(), 0.3, 1e-6);
  // The speed brake channel carries both drags: 8 / 32 = 0.25 from the spoilers and 3 x 0.075 =
  // 0.225 from three legs fully down, 0.475 together.
  EXPECT_NEAR(bed.fcs()->GetDsbPos(FGFCS::ofNorm), 8.0 / 32.0 + 3.0 * 0.075, 1e-6) << "spoilers and gear add drag";
  EXPECT_NEAR(bed.fcs()->GetDsCmd(), -0.25, 1e-6);
  EXPECT_NEAR(bed.fcs()->GetLBrake(), 0.75, 1e-6);
  EXPECT_NEAR(bed.fcs()->GetRBrake(), 0.5, 1e-6);
  EXPECT_NEAR(bed.fcs()->GetDfPos(FGFCS::ofDeg), 17.5, 1e-6);
}

TEST(CFDESystemInputs, GearLegsComeDownAtNinetyPercentAndAFailedSideSitsLower) {
  InputsBed bed;
  // The centre leg stops just short of the threshold and the left leg sits right on it. As a float
  // 0.9 is about 0.89999998, so a comparison against the double 0.9 would wrongly leave that leg
  // up.
  bed.fc->out.GearPosC = 0.89f;
  bed.fc->out.GearPosL = 0.9f;
  bed.fc->out.GearPosR = 1.0f;
  // The value 2 is the failure that moves the contact points; the right side gets 1 to show that
  // the two bits act separately.
  bed.fc->failures.gear_failureL = 2;
  bed.fc->failures.gear_failureR = 1;  // a collapse bit alone leaves the units in place
  bed.fde->Update();
  for (int u : {0, 8}) {
    EXPECT_TRUE(bed.unit(u)->GetGearUnitUp()) << u;
    EXPECT_FALSE(bed.unit(u)->GetGearUnitDown()) << u;
    EXPECT_NEAR(bed.unit(u)->GetGearUnitPos(), 0.89, 1e-6) << u;
  }
  for (int u : {1, 9, 2, 10}) EXPECT_TRUE(bed.unit(u)->GetGearUnitDown()) << u;
  // The contact indices interleave the sides: 0 and 2 belong to the left units 1 and 9, 1 and 3 to
  // the right units 2 and 10. A failure adds 4.5 to the Z of both contacts on its side.
  EXPECT_DOUBLE_EQ(bed.unit(1)->GetLocationZ(), bed.fde->ContactZ(0) + 4.5);
  EXPECT_DOUBLE_EQ(bed.unit(9)->GetLocationZ(), bed.fde->ContactZ(2) + 4.5);
  EXPECT_DOUBLE_EQ(bed.unit(2)->GetLocationZ(), bed.fde->ContactZ(1));
  EXPECT_DOUBLE_EQ(bed.unit(10)->GetLocationZ(), bed.fde->ContactZ(3));
  // Neither failure value touches the tyre pressure.
  for (int u = 0; u < 3; ++u) EXPECT_EQ(bed.unit(u)->GetTirePressure(), 1.0) << u;

  bed.fc->failures.gear_failureL = 0;
  // The mended unit must land exactly on its base height, which requires the offset to be applied
  // to the stored contact height and not to the unit's current location.
  bed.fde->Update();
  EXPECT_DOUBLE_EQ(bed.unit(1)->GetLocationZ(), bed.fde->ContactZ(0)) << "a mended gear returns";
}

// One request drives both engines, but the condition lever position decides whether the propeller
// is set too. Lever position 1 keeps its blade angle and low speed, while position 4 gets a fixed
// blade angle and a high speed. The request and the trim flags are cleared in the same pass, so a
// second pass would not start the engines again.
TEST(CFDESystemInputs, QuickStartSpinsTheSpoolsAndOnlyAGoverningPropellerIsSetAndIsConsumed) {
  InputsBed bed;
  bed.fadec->FADEC_engines[0].CL_in_pos = 1;  // start/feather: propeller left alone
  bed.fadec->FADEC_engines[1].CL_in_pos = 4;
  // An angle the quick start would not set itself, so an untouched propeller can be told from one
  // that was written.
  bed.pcu->PCUs[0].outs_.real_prop_beta = 1.4;
  bed.pcu->PCUs[0].outs_.uptrim = bed.pcu->PCUs[1].outs_.uptrim = 1;
  bed.fadec->FADEC_engines[0].uptrim = bed.fadec->FADEC_engines[1].uptrim = 1;
  bed.instructor->engineQuickStartRequest = 1;
  bed.fde->Update();
  // The unary plus passes a plain value to the macro instead of a reference to the block's field,
  // and a small integer is printed as a number instead of a character.
  EXPECT_EQ(+bed.instructor->engineQuickStartRequest, 0);
  // The pass's engine step runs after the request, so the spools already moved on a little.
  EXPECT_NEAR(bed.engine(0)->NH, 64.2, 2.0);
  EXPECT_NEAR(bed.engine(1)->NH, 63.5, 2.0);
  // The two spool targets differ by only 0.7, less than the tolerance of 2.0 above, so the order
  // is checked separately to catch swapped engines.
  EXPECT_GT(bed.engine(0)->NH, bed.engine(1)->NH);
  EXPECT_DOUBLE_EQ(+bed.pcu->PCUs[0].outs_.real_prop_beta, 1.4);
  EXPECT_LT(bed.prop(0)->GetRPM(), 500.0);
  EXPECT_DOUBLE_EQ(+bed.pcu->PCUs[1].outs_.real_prop_beta, 0.3141592653589793);
  EXPECT_GT(bed.prop(1)->GetRPM(), 900.0);
  for (int e = 0; e < 2; ++e) {
    EXPECT_EQ(+bed.pcu->PCUs[e].outs_.uptrim, 0) << e;
    EXPECT_EQ(+bed.fadec->FADEC_engines[e].uptrim, 0) << e;
  }
}

// The two engines get different values nearly everywhere, so an input wired to the wrong side
// shows up.
TEST(CFDESystemInputs, EngineAndPropellerInputs) {
  InputsBed bed;
  // Fuel demand is scaled by 16384: 8192 gives a throttle of 0.5, and 16383 gives about 0.99994,
  // just short of full.
  bed.fadec->FADEC_engines[0].out.fuel_demand = 8192.0;
  bed.fadec->FADEC_engines[1].out.fuel_demand = 16383.0;
  // Fuel feed acts inverted on the engine: feed 1 clears the cutoff and feed 0 sets it.
  bed.fuel->systems[0].fuelFeed = 1;
  bed.fuel->systems[1].fuelFeed = 0;
  bed.fadec->FADEC_engines[0].out.ignition = 1;
  bed.elec->out.dcgen_starter_operating[1] = 1;
  bed.fadec->FADEC_engines[0].sensors.prop_rpm = 1000;
  bed.fadec->FADEC_engines[1].sensors.prop_rpm = 1000;
  bed.pcu->PCUs[0].outs_.real_prop_beta = 0.1;
  // Far below the range of the pitch curve, so the result is the fixed -50 degrees and not an
  // extrapolation.
  bed.pcu->PCUs[1].outs_.real_prop_beta = -2.0;
  bed.d->bleedDemand[0] = 0.25;
  bed.d->bleedDemand[1] = 0.5;
  bed.d->flightInstrumentData.IAS_kt = 150.0;
  for (int e = 0; e < 2; ++e) {
    bed.d->engine_Params[e].propRPM = 1000.0;
    bed.d->engine_Params[e].torque_pct = 90.0;
    // The filtered torque is set far from the raw 90 so that the factors below, computed with 90,
    // fail if the bridge reads the filtered value.
    bed.d->engine_Params[e].torqueFiltered_pct = 5.0;
    bed.d->prop_J[e] = 0.25;
  }
  // The icing model's highest levels on the right propeller.
  bed.ice->outputs.icingLevelPropR = 4.0;
  bed.fde->Update();

  EXPECT_NEAR(bed.fcs()->GetThrottleCmd(0), 0.5, 1e-9);
  EXPECT_NEAR(bed.fcs()->GetThrottleCmd(1), 16383.0 / 16384.0, 1e-9);
  EXPECT_FALSE(bed.engine(0)->Cutoff);
  EXPECT_TRUE(bed.engine(1)->Cutoff);
  EXPECT_EQ(bed.engine(0)->Ignition, 1);
  EXPECT_EQ(bed.engine(1)->Ignition, 0);
  EXPECT_FALSE(bed.engine(0)->GetStarter());
  EXPECT_TRUE(bed.engine(1)->GetStarter());
  EXPECT_NEAR(bed.prop(0)->GetPitch(), 5.093, 1e-3) << "flight curve";
  EXPECT_DOUBLE_EQ(bed.prop(1)->GetPitch(), -50.0) << "below the curve";
  EXPECT_EQ(bed.engine(0)->BleedDemand, 0.25);
  EXPECT_EQ(bed.engine(1)->BleedDemand, 0.5);

  // The pass read the density altitude before its step.
  const double density_altitude_ft = bed.exec()->GetAtmosphere()->GetDensityAltitude();
  // The density altitude here is read after the step and the bridge used the one before it, so the
  // tolerance allows for that small difference.
  EXPECT_NEAR(bed.prop(0)->CtFactor, PropellerCtFactor(0.0, 1000.0, density_altitude_ft, 90.0, 0.25), 1e-3);
  EXPECT_GT(bed.prop(0)->CtFactor, 1.0);
  EXPECT_GE(bed.prop(1)->CtFactor, 0.0) << "ice never turns the thrust coefficient negative";
  EXPECT_NEAR(bed.prop(0)->CtOffset, -0.0175, 1e-12);
  EXPECT_NEAR(bed.engine(0)->FuelFlowFactor, EngineFuelFlowFactor(density_altitude_ft, 90.0, 150.0), 1e-3);
}

TEST(CFDESystemInputs, EachFuelTransferMovesItsMassOnceAndNoTankLeavesItsRange) {
  InputsBed bed;
  bed.tank(0)->SetContents(3000.0);
  bed.tank(1)->SetContents(3000.0);
  // 10 kg / 0.453592 is about 22.05 lb. The left tank should go from 3000 to about 3022.05 lb and
  // the right one down to about 2977.95 lb.
  bed.fuel->fuel_to_transfer = 10.0;  // kg into the left tank
  bed.RunPasses(8);                   // the fuel system runs once in eight bridge passes
  // Zeroing the request is what keeps the remaining passes from moving the same fuel again.
  EXPECT_EQ(double{bed.fuel->fuel_to_transfer}, 0.0) << "taken";
  EXPECT_NEAR(bed.tank(0)->GetContents(), 3000.0 + 10.0 / 0.453592, 1e-6);
  EXPECT_NEAR(bed.tank(1)->GetContents(), 3000.0 - 10.0 / 0.453592, 1e-6);
  EXPECT_NEAR(+bed.fuel->systems[0].FuelQuantity_Kgs, bed.tank(0)->GetContents() * 0.453592, 1e-9);
  EXPECT_NEAR(+bed.fuel->systems[1].FuelQuantity_Kgs, bed.tank(1)->GetContents() * 0.453592, 1e-9);

  // Into a nearly full left tank from a nearly empty right one.
  bed.tank(0)->SetContents(bed.tank(0)->GetCapacity() - 1.0);
  // 5 kg is about 11.02 lb, but the left tank has room for 1 lb and the right one holds 2 lb. Each
  // tank is limited on its own, so the left gains 1 lb while the right loses 2 lb.
  bed.tank(1)->SetContents(2.0);
  bed.fuel->fuel_to_transfer = 5.0;
  bed.fde->Update();
  EXPECT_EQ(bed.tank(0)->GetContents(), bed.tank(0)->GetCapacity());
  EXPECT_EQ(bed.tank(1)->GetContents(), 0.0);
  // A negative amount moves fuel from left to right; this one is far beyond both tanks, so it
  // reaches the opposite limits.
  bed.fuel->fuel_to_transfer = -1e9;
  bed.fde->Update();
  EXPECT_EQ(bed.tank(0)->GetContents(), 0.0);
  EXPECT_EQ(bed.tank(1)->GetContents(), bed.tank(1)->GetCapacity());
}

TEST(CFDESystemInputs, TheApuBurnsFromTheLeftTankOnlyWhileTheModelFlies) {
  InputsBed bed;
  bed.tank(0)->SetContents(3000.0);
  bed.elec->APU.runningValue = 202.0;
  bed.fde->Update();
  // The burn of one pass is 202 x 0.5669905 / 450000, about 0.00025 lb. With passes of 8 ms an
  // hour holds 450000 of them.
  EXPECT_NEAR(bed.tank(0)->GetContents(), 3000.0 - 202.0 * 0.5669905 / 450000.0, 1e-9);
  bed.d->modelFreeze = 1;
  // The tank is refilled to a round figure after the freeze is set, so even one pass of burning
  // would break the exact comparison.
  bed.tank(0)->SetContents(3000.0);
  bed.fde->Update();
  EXPECT_EQ(bed.tank(0)->GetContents(), 3000.0) << "frozen";
}

TEST(CFDESystemInputs, WingCorrectionsForPropwashBuffetAndIce) {
  InputsBed bed;
  FDESystemData* d = bed.d;
  // The pass overwrites these outputs of the last pass, so each is set before it.
  auto pass = [&](double thrust_left, double thrust_right, double nh_right, double alpha_deg) {
    d->prop_Thrust[0] = thrust_left;
    d->prop_Thrust[1] = thrust_right;
    d->engine_Params[0].propRPM = 400.0;  // slow: 400/800 of the lift
    d->engine_Params[1].propRPM = 1000.0;
    d->engine_Params[0].NH_pct = 70.0;
    d->engine_Params[1].NH_pct = nh_right;
    d->flightInstrumentData.alpha_rad = alpha_deg / 57.29577951308232;
    d->flightInstrumentData.IAS_kt = 100.0;
    bed.fde->Update();
  };
  pass(0.2, 0.1, 70.0, 0.0);
  // The lift is twice the thrust value: 2 x 0.2 = 0.4 on the left, halved by the slow propeller,
  // and 2 x 0.1 = 0.2 on the right.
  EXPECT_NEAR(bed.fde->FdeWingLiftAdditionLeft(), 0.4 * 0.5, 1e-12);
  EXPECT_NEAR(bed.fde->FdeWingLiftAdditionRight(), 0.2, 1e-12);
  pass(0.2, 0.1, 40.0, 0.0);  // an engine below idle: both wings take the larger
  EXPECT_NEAR(bed.fde->FdeWingLiftAdditionLeft(), 0.2, 1e-12);
  EXPECT_NEAR(bed.fde->FdeWingLiftAdditionRight(), 0.2, 1e-12);

  // Buffet: a bounded noise on each wing, none outside 11..40 degrees.
  bool differs = false;
  for (int i = 0; i < 20; ++i) {
    // With no thrust there is no propwash lift, so at 16 degrees whatever remains is the buffet
    // noise.
    pass(0.0, 0.0, 70.0, 16.0);
    EXPECT_LE(std::fabs(bed.fde->FdeWingLiftAdditionLeft()), 1.1 * 1.25 + 1e-9);
    // Collected over 20 passes, because a single pair of draws could happen to be equal.
    differs |= bed.fde->FdeWingLiftAdditionLeft() != bed.fde->FdeWingLiftAdditionRight();
  }
  EXPECT_TRUE(differs) << "each wing draws its own noise";
  pass(0.0, 0.0, 70.0, 5.0);
  EXPECT_EQ(bed.fde->FdeWingLiftAdditionLeft(), 0.0);

  // Ice, at the icing model's highest levels.
  bed.ice->outputs.icingLevelWingL = 4.0;
  // The expected factors fit 1 - 0.3 x level for lift and 1 + 0.4 x level for drag. Level 4 would
  // give a lift of -0.2, which is held at 0.1, and a drag of 2.6; level 1 gives 0.7 and 1.4.
  bed.ice->outputs.icingLevelWingR = 1.0;
  bed.fde->Update();
  EXPECT_DOUBLE_EQ(bed.fde->FdeWingLiftFactorLeft(), 0.1) << "lift held at 0.1";
  EXPECT_DOUBLE_EQ(bed.fde->FdeWingDragFactorLeft(), 2.6);
  EXPECT_DOUBLE_EQ(bed.fde->FdeWingLiftFactorRight(), 0.7);
  EXPECT_DOUBLE_EQ(bed.fde->FdeWingDragFactorRight(), 1.4);
  bed.ice->outputs.icingLevelWingL = 10.0;
  // Ambient ice fits 1 + 0.1 x level, so 2 gives 1.2 even though the wing's own level of 10 would
  // ask for far more.
  bed.ice->outputs.icingLevelAmbient = 2.0;
  bed.fde->Update();
  EXPECT_DOUBLE_EQ(bed.fde->FdeWingDragFactorLeft(), 1.2) << "ambient ice replaces the wing's drag";
  // 1 + 0.1 x 40 would be 5, which is held at 3 on both wings.
  bed.ice->outputs.icingLevelAmbient = 40.0;
  bed.fde->Update();
  EXPECT_DOUBLE_EQ(bed.fde->FdeWingDragFactorLeft(), 3.0) << "drag held at 3";
  EXPECT_DOUBLE_EQ(bed.fde->FdeWingDragFactorRight(), 3.0);
}

TEST(CFDESystemInputs, WindReachesTheAtmosphereAndTurbulenceFollowsTheSeed) {
  // Builds a fresh bed for each call so that runs share no state. The auto return type copies the
  // vector out before the bed is destroyed.
  auto wind_after = [](uint8_t level, uint32_t seed, int passes) {
    InputsBed bed;
    // Reseeding comes after the placement pass in the constructor, so the draws that follow depend
    // only on this seed.
    bed.random.Seed(seed);
    bed.d->environmentalData.windDirection_dgr = 90.0;  // from the east
    bed.d->environmentalData.windSpeed_kt = 10.0;
    bed.d->environmentalData.verticalWind_kt = 1.0;
    bed.d->environmentalData.turbulenceLevel = level;
    bed.RunPasses(passes);
    return bed.exec()->GetAtmosphere()->GetWindNED();
  };
  // At level 5 the result is the host's wind alone. 10 kt is about 16.878 ft/s, negative in the
  // east component because the wind comes from the east; the vertical 1 kt appears as a positive
  // down component.
  const flightdynamics::FGColumnVector3 calm = wind_after(5, 1, 3);
  EXPECT_NEAR(calm(1), 0.0, 1e-6);
  EXPECT_NEAR(calm(2), -16.878098571012, 1e-9) << "blowing west";
  EXPECT_NEAR(calm(3), 1.6878098571012, 1e-9);

  // A host wind that is not a number is not taken.
  {
    InputsBed bed;
    bed.d->environmentalData.windDirection_dgr = 90.0;
    bed.d->environmentalData.windSpeed_kt = 10.0;
    bed.RunPasses(2);
    bed.d->environmentalData.windDirection_dgr = std::nan("");
    // The last good wind has to stay in the atmosphere, since one NaN would spread through the
    // equations of motion.
    bed.RunPasses(1);
    EXPECT_NEAR(bed.exec()->GetAtmosphere()->GetWindNED(2), -16.878098571012, 1e-9);
  }

  const flightdynamics::FGColumnVector3 a = wind_after(255, 7, 50);
  const flightdynamics::FGColumnVector3 b = wind_after(255, 7, 50);
  const flightdynamics::FGColumnVector3 c = wind_after(255, 8, 50);
  // Equal seeds must repeat the turbulence bit for bit. The north component shows it best, as a
  // wind from due east adds practically nothing there.
  EXPECT_EQ(a(1), b(1));
  EXPECT_EQ(a(3), b(3));
  EXPECT_NE(a(1), c(1));
  EXPECT_NE(a(1), 0.0);
  EXPECT_LE(std::fabs(a(1)), 75.0);
  // The vertical bound is taken about the host's own 1.6878 ft/s, on which the turbulence is
  // added.
  EXPECT_LE(std::fabs(a(3) - 1.6878098571012), 200.0);
}

TEST(CFDESystemInputs, FreezeStopsTheModelWhileItsTimeRuns) {
  InputsBed bed;
  bed.RunPasses(300);  // the settle after the placement has run out
  // A precondition: a settle still running would mix its own effects into the frozen passes.
  ASSERT_EQ(uint16_t{bed.d->settleCounter}, 0);
  bed.d->modelFreeze = 1;
  const flightdynamics::FGColumnVector3 before = bed.exec()->GetPropagate()->GetLocation().GetECEF();
  const double time_s = bed.d->modelTime_s;
  bed.RunPasses(10);
  // Ten passes of 8 ms advance the clock by 0.08 s although the position stays identical to the
  // last bit.
  EXPECT_NEAR(+bed.d->modelTime_s, time_s + 0.08, 1e-9);
  EXPECT_EQ(bed.exec()->GetPropagate()->GetLocation().GetECEF(), before);
  EXPECT_EQ(+bed.d->modelStepping, 0);
}

// The accepted range runs from just above 0 to 64507 inclusive. A refused value leaves the weight
// alone, is reset to 0 and costs one log line, so the six bad values give six lines. NaN needs
// care because every ordered comparison with it is false.
TEST(CFDESystemInputs, AnEmptyWeightTheStructureCannotHaveIsRefused) {
  InputsBed bed;
  flightdynamics::FGMassBalance* mass = bed.exec()->GetMassBalance();
  const double before = mass->GetEmptyWeight();
  LogCapture log;
  for (double refused : {-60000.0, -1e-3, 64508.0, 1e9, std::nan(""), HUGE_VAL}) {
    bed.instructor->empty_weight_set = refused;
    bed.fde->Update();
    EXPECT_EQ(mass->GetEmptyWeight(), before) << refused;
    EXPECT_EQ(+bed.instructor->empty_weight_set, 0.0) << refused;  // consumed
  }
  EXPECT_EQ(log.lines().size(), 6u);
  EXPECT_TRUE(log.Contains("instructor empty weight -60000 lb refused"));
  // Every weight the aircraft can have is taken, up to its maximum take-off weight.
  for (double taken : {1.0, 37920.0, 64507.0}) {
    bed.instructor->empty_weight_set = taken;
    bed.fde->Update();
    EXPECT_EQ(mass->GetEmptyWeight(), taken);
  }
  // Still six lines: accepted weights log nothing.
  EXPECT_EQ(log.lines().size(), 6u);
}

TEST(CFDESystemInputs, LateInputsWeightTemperaturePressureAndPushback) {
  InputsBed bed;
  FDESystemData* d = bed.d;
  bed.instructor->empty_weight_set = 30000.0;
  d->environmentalData.hostOAT_C = 25.0;
  d->hostSeaLevelPressure_hPa = 1023.0;
  bed.fde->Update();
  EXPECT_EQ(bed.exec()->GetMassBalance()->GetEmptyWeight(), 30000.0);
  EXPECT_EQ(+bed.instructor->empty_weight_set, 0.0);
  // The atmosphere takes an offset from its standard temperature at the aircraft's altitude, not
  // an absolute one. 25 degrees C is 536.67 degrees Rankine, from which the standard value is
  // subtracted.
  const double std_R = bed.exec()->GetAtmosphere()->GetStdTemperature(d->position.altitude_m * 3.2808399);
  EXPECT_NEAR(bed.exec()->GetAtmosphere()->GetDeltaT(), CFDESystem::CelsiusToRankine(25.0) - std_R, 1e-9);
  // Flying, the pressure creeps toward the host's.
  EXPECT_NEAR(+d->environmentalData.QNH_hPa, (500.0 * 1013.0 + 1023.0) / 501.0, 1e-9);
  // One pass moves the pressure by 10 / 501, about 0.01996 hPa, and the factor turns that into a
  // deviation of about 0.0417 lb/ft2.
  EXPECT_NEAR(bed.exec()->GetAtmosphere()->GetSLPressureDev(), (d->environmentalData.QNH_hPa - 1013.0) * 2.08854342,
              1e-9);
  EXPECT_FLOAT_EQ(+bed.sc->masterEnv.sea_level_pressure_hpa, 1023.0f) << "handed on for a slave seat";

  // A slave seat takes the master's pressure, at once while repositioning.
  bed.sc->connected = 1;
  bed.sc->FCSStatus = 'S';
  bed.sc->masterEnv.sea_level_pressure_hpa = 990.0f;
  // While a reposition is requested the pressure jumps straight to the target instead of taking
  // 1/501 of the way per pass.
  d->commendReposition = 2;
  bed.fde->Update();
  EXPECT_EQ(+d->hostSeaLevelPressure_hPa, 990.0);
  EXPECT_EQ(+d->environmentalData.QNH_hPa, 990.0);

  struct Row {
    uint8_t active;
    double target_kt, force;
  };
  // The aircraft stands, so its ground speed is about 0.
  for (const Row& row :
       {Row{1, 2.0, -2000.0}, Row{1, -3.0, 3000.0}, Row{1, 20.0, -5000.0}, Row{1, -20.0, 5000.0}, Row{0, 20.0, 0.0}}) {
    d->FSI_apply_pushback_speed_active = row.active;
    d->FSI_apply_pushback_speed = row.target_kt;
    bed.fde->Update();
    // At 1000 per knot the tolerance of 5 allows for a ground speed of 0.005 kt.
    EXPECT_NEAR(bed.fde->FdeExternalForce(), row.force, 5.0) << row.target_kt;
  }
}
