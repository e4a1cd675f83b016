#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "systems/air/AirCurves.h"
#include "systems/air/PackControl.h"
#include "tests/systems/air/AirSystemTestBed.h"

namespace {

// One controller call per nine update calls, the first included.
void RunControllerCalls(AirSystemTestBed& bed, int calls) { bed.RunPasses(9 * calls); }

}  // namespace

TEST(CAirSystemControllers, TheFaultLampShowsNoPackAndGoesOutOnTheThirtyFirstCallAfterOneStarts) {
  AirSystemTestBed bed;
  bed.electrics->out.advcau_bright = 255;
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+bed.air.logic.pressurepanel_FAULT_light, 255) << "no pack running";
  bed.RunEngines(0);  // packs powered, engines stopped
  RunControllerCalls(bed, 30);
  EXPECT_EQ(+bed.air.logic.ECUs[0].state, 1);
  EXPECT_EQ(+bed.air.logic.ECUs[1].state, 1);
  EXPECT_EQ(+bed.air.logic.pressurepanel_FAULT_light, 255) << "30 calls after the start";
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+bed.air.logic.pressurepanel_FAULT_light, 0) << "31st call";
  EXPECT_EQ(+bed.electrics->CBs.LeftDC[7][2].load, 63) << "ECU 0 draws through its automatic breaker";
  EXPECT_EQ(+bed.electrics->CBs.RightDC[6][15].load, 0);
}

TEST(CAirSystemControllers, AnOverheatedAirCycleMachineSwitchesItsPackOffUntilItCools) {
  AirSystemTestBed bed;
  bed.RunEngines(0);
  RunControllerCalls(bed, 1);
  ASSERT_EQ(+bed.air.logic.ECUs[0].state, 1);
  bed.Node(kLeftAirCycleMachineNode).temperature = 200;
  RunControllerCalls(bed, 1);  // the controllers run first in the call
  EXPECT_EQ(+bed.air.logic.ECUs[0].state, 0);
  EXPECT_EQ(+bed.air.logic.ECUs[0].overheat, 1);
  EXPECT_EQ(+bed.air.logic.ECUs[1].state, 1) << "the other pack runs on";
  EXPECT_EQ(+bed.Node(kLeftTurbineShutoffValveNode).opening, 0.0f);
  bed.Node(kLeftAirCycleMachineNode).temperature = 150;
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+bed.air.logic.ECUs[0].state, 1);
  EXPECT_EQ(+bed.air.logic.ECUs[0].overheat, 0);
}

TEST(CAirSystemControllers, CoolingFansFollowTheirBreakersFailuresAndTheMainBuses) {
  AirSystemTestBed bed;
  bed.SetFlight(0, 15, true);
  auto& cbs = bed.electrics->CBs;
  cbs.LeftDC[6][12].powered = 1;
  cbs.RightDC[9][11].powered = 1;
  cbs.LeftDC[6][2].powered = 1;
  RunControllerCalls(bed, 1);
  const AirLogicType& logic = bed.air.logic;
  // Held at low while the recirculation fan's start timer runs.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(+logic.coolingFanState[i], 1) << i;
  EXPECT_EQ(+logic.toEFISreducebrightness, 0);

  bed.air.airFailures.coolingFanFailed[1] = 1;
  bed.air.airFailures.coolingFanFailed[2] = 1;
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+logic.coolingFanState[1], 0);
  EXPECT_EQ(+logic.coolingFanState[2], 0);
  EXPECT_EQ(+logic.toEFISreducebrightness, 1) << "exactly one fan runs";

  // In flight with both main buses down only fan 1 runs, at low speed.
  bed.air.airFailures.coolingFanFailed[1] = bed.air.airFailures.coolingFanFailed[2] = 0;
  bed.SetFlight(10000, -5, false);
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+logic.coolingFanState[0], 1);
  EXPECT_EQ(+logic.coolingFanState[1], 0);
  EXPECT_EQ(+logic.coolingFanState[2], 0);
  bed.electrics->out.LeftMainBus.Voltage = 28;
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+logic.coolingFanState[2], 1);
}

TEST(CAirSystemControllers, RunningEnginesTakeBleedAndTheSelectorsSetTheirModes) {
  AirSystemTestBed bed;
  bed.SetFlight(0, 15, true);
  bed.RunEngines(80);
  bed.air.controls.bleed2_sw = 0;
  bed.air.controls.bleed_mode_sw = 2;
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+bed.fadec->FADEC_engines[0].bleed_mode, 3) << "maximum";
  EXPECT_EQ(+bed.fadec->FADEC_engines[1].bleed_mode, 0) << "bleed 2 off";
  EXPECT_DOUBLE_EQ(bed.fde->bleedDemand[0], 0.03);
  EXPECT_DOUBLE_EQ(bed.fde->bleedDemand[1], 0.03) << "the compressors run whatever the bleed switch";
  EXPECT_EQ(+bed.Node(kEngine2HpValveNode).opening, 0.0f) << "but its HP valve is shut";
  EXPECT_EQ(+bed.Node(kEngine2WingIsolationNode).opening, 0.0f);
  EXPECT_EQ(+bed.Node(kEngine1HpCompressorNode).drive, 80.0f);

  // Below 60 % NH the compressors stand and take no bleed.
  bed.RunEngines(59.9);
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+bed.Node(kEngine1HpCompressorNode).drive, 0.0f);
  EXPECT_DOUBLE_EQ(bed.fde->bleedDemand[0], 0);
}

// At flight idle the turbine is hot while the core turns slowly: the ports'
// air follows the core and stays below the overheat closing, so the HP port
// takes over from the LP port and the packs keep their flow.
TEST(CAirSystemControllers, AtFlightIdleTheHpPortsOpenWithTheirAirBelowTheOverheatLimit) {
  AirSystemTestBed bed;
  bed.SetFlight(20000, -25, false);
  bed.RunEngines(60, -2000);
  for (auto& engine : bed.fadec->FADEC_engines) {
    engine.sensors.NL = 30;
    engine.sensors.ITT = 575;
  }
  bed.RunFor(120);
  for (int node : {kEngine1NacelleValveNode, kEngine2NacelleValveNode}) {
    EXPECT_GT(+bed.Node(node).temperature, 100.0f) << node;
    EXPECT_LT(+bed.Node(node).temperature, 250.0f) << node;
  }
  EXPECT_EQ(+bed.Node(kEngine1HpValveNode).opening, 1.0f);
  EXPECT_EQ(+bed.Node(kEngine2HpValveNode).opening, 1.0f);
}

TEST(CAirSystemControllers, DoorsAndTheReliefSetTheOutflowTerms) {
  AirSystemTestBed bed;
  bed.SetFlight(0, 15, true);
  bed.SetPowerLevers(80);  // no ground opening
  bed.air.controls.pressureMode_Switch = 0;
  GetAudioSystemData(&bed.registry)->entertainment.cockpitDoorPosition = 50;
  CabinSystemData* cabin = GetCabinSystemData(&bed.registry);
  cabin->inputs.DoorFWDPAX_open = 30;
  cabin->inputs.DoorSERVICE_open = 30;
  bed.RunEngines(60);
  RunControllerCalls(bed, 1);
  EXPECT_DOUBLE_EQ(bed.air.logic.flightDeckDoorOpening, 0.5);
  EXPECT_FLOAT_EQ(bed.Node(kFlightDeckNode).opening, 0.5f);
  EXPECT_DOUBLE_EQ(bed.air.logic.cabinDoorLeakage, 0.6);
  EXPECT_FLOAT_EQ(bed.Node(kCabinNode).leak, 0.6f);
  EXPECT_EQ(+bed.air.logic.reliefValveOpening, 1) << "on the ground below take-off power";
  bed.RunEngines(75);
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+bed.air.logic.reliefValveOpening, 0);
}

TEST(CAirSystemControllers, TheScheduleFollowsAClimbCruiseAndDescentNearItsRateLimit) {
  // GIVEN engines running with both packs on the ground at a 1200 ft field,
  // landing altitude 499 ft
  AirSystemTestBed bed;
  bed.PowerIndications(true);
  bed.SetFlight(1200, 15, true);
  bed.SetPowerLevers(40);
  bed.RunEngines(80);
  RunControllerCalls(bed, 10);
  const AirLogicType& logic = bed.air.logic;
  EXPECT_EQ(+logic.pressurizationMode, 1);
  EXPECT_NEAR(logic.cabinAltitudeTarget, 800, 1e-9) << "the field less 400 ft";

  // WHEN it climbs to 12000 ft at 4000 ft/min, cruises, and descends back at
  // 3500 ft/min
  double altitude_ft = 1200;
  double worst_excess_ftmin = 0;
  auto fly = [&](double vertical_speed_ftmin, double to_ft) {
    bed.RunEngines(80, vertical_speed_ftmin);
    while (vertical_speed_ftmin > 0 ? altitude_ft < to_ft : altitude_ft > to_ft) {
      altitude_ft += vertical_speed_ftmin / 60 / 125 * 9;
      bed.SetFlight(altitude_ft, 15, false);
      RunControllerCalls(bed, 1);
      worst_excess_ftmin = std::max(worst_excess_ftmin, std::fabs(logic.cabinRateIndication) - logic.cabinRateLimit);
    }
  };
  fly(4000, 12000);
  EXPECT_EQ(+logic.pressurizationMode, 2);
  // The target is one controller call behind the climb.
  EXPECT_NEAR(logic.cabinAltitudeTarget, CabinAltitudeScheduleCurve.Evaluate(altitude_ft) - 400, 2);
  EXPECT_EQ(+logic.cabinRateLimit, 1000) << "climbing";
  bed.RunEngines(80, 0);
  RunControllerCalls(bed, 2000);
  EXPECT_NEAR(logic.cabinAltitudeIndication, logic.cabinAltitudeTarget, 10) << "the cabin sits on its schedule";
  EXPECT_EQ(+logic.cabinRateLimit, 300) << "level";
  fly(-3500, 1200);

  // THEN the cabin rate stayed near its limit (the valve law overshoots it by
  // about 600 ft/min just after take-off, where the packs had held the cabin
  // below the floor of the altitude curve, -1000 ft, so that the law sees it
  // only once it comes up through it), and after landing the mode is 3 with
  // the selected landing altitude as target
  EXPECT_LT(worst_excess_ftmin, 700);
  bed.SetFlight(1200, 15, true);
  RunControllerCalls(bed, 1);
  EXPECT_EQ(+logic.pressurizationMode, 3);
  EXPECT_EQ(+logic.cabinAltitudeTarget, 499);
  EXPECT_EQ(+logic.cabinRateLimit, 500);
}
