#include "systems/air/CAirSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "blocks/CabinSystemData.h"
#include "systems/air/AirCurves.h"
#include "systems/air/DuctNetwork.h"
#include "tests/systems/air/AirSystemTestBed.h"

TEST(CAirSystem, ConstructionSetsTheControlDefaultsOverTheStartingNetwork) {
  AirSystemTestBed bed;
  const AirControlsType& c = bed.air.controls;
  EXPECT_EQ(+c.landing_altitude_input, 0xD800);
  EXPECT_EQ(+c.AC_pack_1_sw, 1);
  EXPECT_EQ(+c.AC_pack_2_sw, 1);
  EXPECT_EQ(+c.pressureMode_Switch, 2);
  EXPECT_EQ(+bed.air.logic.oxygenPressure, 1800.0);
  EXPECT_EQ(std::memcmp(&bed.air.airSystem, &AirNodeDefaults(), sizeof bed.air.airSystem), 0);
  EXPECT_EQ(bed.system->ControllerCounter(), 0);
  EXPECT_TRUE(bed.system->IsConstructed());
  EXPECT_EQ(bed.system->RateDivider(), 0);
  for (const char* name : {"Audio System data", "Cabin System data", "AHRS System data"})
    EXPECT_NE(bed.registry.getObject(name), nullptr) << name;
}

TEST(CAirSystem, TeardownFreesTheBlockAndItsDescriptorTable) {
  AirSystemTestBed bed;
  ASSERT_NE(bed.registry.getObject("Air System data"), nullptr);
  bed.system.reset();
  EXPECT_EQ(bed.registry.getObject("Air System data"), nullptr);
  EXPECT_EQ(bed.registry.getObject("ICP Air System"), nullptr);
}

TEST(CAirSystem, ControllersRunOnTheFirstCallAndThenOnEveryNinth) {
  // GIVEN a lit FAULT lamp and caution lamps at brightness 0: the lamp takes
  // the brightness only when the controllers run
  AirSystemTestBed bed;
  bed.electrics->out.advcau_bright = 0;
  bed.air.logic.pressurepanel_FAULT_light = 1;
  bed.RunPasses(1);
  EXPECT_EQ(+bed.air.logic.pressurepanel_FAULT_light, 0) << "first call";
  EXPECT_EQ(bed.system->ControllerCounter(), 1);

  bed.air.logic.pressurepanel_FAULT_light = 1;
  bed.RunPasses(8);
  EXPECT_EQ(+bed.air.logic.pressurepanel_FAULT_light, 1) << "calls 2 to 9";
  EXPECT_EQ(bed.system->ControllerCounter(), 0);
  bed.RunPasses(1);
  EXPECT_EQ(+bed.air.logic.pressurepanel_FAULT_light, 0) << "tenth call";

  bed.electrics->out.advcau_bright = 128;
  bed.air.logic.pressurepanel_FAULT_light = 1;
  bed.RunPasses(9);
  EXPECT_EQ(+bed.air.logic.pressurepanel_FAULT_light, 128) << "a lit lamp carries the lamp brightness";
}

TEST(CAirSystem, OxygenIsDrawnOnControllerCallsWhileTheCabinIsHigh) {
  // GIVEN a depressurised cabin at 30000 ft (the first step fills it to
  // ambient), indications powered
  AirSystemTestBed bed;
  bed.PowerIndications(true);
  bed.SetFlight(30000, -45, false);
  bed.air.controls.pressureMode_Switch = 1;
  // The first call's controllers see the cabin altitude before any step.
  bed.RunPasses(9);
  EXPECT_EQ(+bed.air.logic.oxygenPressure, 1800.0);
  EXPECT_GT(+bed.air.logic.cabinAltitudeIndication, 14000);
  bed.RunPasses(1);
  EXPECT_NEAR(bed.air.logic.oxygenPressure, 1800 - 0.014, 1e-9);
  bed.RunPasses(8);
  EXPECT_NEAR(bed.air.logic.oxygenPressure, 1800 - 0.014, 1e-9);
  bed.RunPasses(1);
  EXPECT_NEAR(bed.air.logic.oxygenPressure, 1800 - 0.028, 1e-9);
}

TEST(CAirSystem, TheFirstStepFillsTheCabinAndFlightDeckWithOutsideAir) {
  AirSystemTestBed bed;
  bed.SetFlight(8000, -1, true);
  bed.RunPasses(1);
  // Set at the start of the call; the leaks of the call add a little.
  EXPECT_NEAR(bed.Node(kAtmosphereNode).mass, 1e7 * 10.91 * 0.01, 1e-4 * 1091000);
  EXPECT_NEAR(bed.Node(kLeftRamAirPortNode).sourcePressure, 163.65, 1e-4);
  for (int plenum : {kCabinNode, kFlightDeckNode}) {
    // What the starting table's overfilled ducts let go comes on top.
    EXPECT_NEAR(bed.Node(plenum).pressure, 109.1, 0.2) << plenum;
    EXPECT_NEAR(bed.Node(plenum).temperature, -1, 0.05) << plenum;
  }
  // Only once: a later call leaves the cabin to the transfers.
  bed.Node(kCabinNode).mass = 1200;
  bed.RunPasses(1);
  EXPECT_GT(+bed.Node(kCabinNode).mass, 1150);
}

TEST(CAirSystem, WithEnginesAndApuOffTheNetworkSettlesAtTheFieldsPressure) {
  for (double field_ft : {0.0, 2000.0, 5500.0}) {
    SCOPED_TRACE(testing::Message() << "field at " << field_ft << " ft");
    // GIVEN the aircraft parked with power on the indications
    AirSystemTestBed bed;
    bed.PowerIndications(true);
    bed.SetFlight(field_ft, 15, true);
    // WHEN 20 s pass
    bed.RunFor(20);
    // THEN the cabin and what stays open to it are at ambient (the closed
    // bleed and pack valves shut the ducts off), and the cabin altitude is
    // the field's
    const double ambient = AmbientPressureCurve.Evaluate(field_ft) * 10;
    for (int node : {kCabinNode, kFlightDeckNode, kLeftMixerNode, kRightMixerNode, kLeftAirCycleMachineNode,
                     kRightAirCycleMachineNode})
      EXPECT_NEAR(bed.Node(node).pressure, ambient, 0.1) << bed.Node(node).name;
    EXPECT_NEAR(bed.air.logic.cabinAltitudeIndication, field_ft, 10);
    EXPECT_NEAR(bed.air.logic.cabinPressureDiffIndication, 0, 0.01);
    EXPECT_EQ(+bed.air.logic.outflowValvePosition, 1) << "held open on the ground";
    EXPECT_TRUE(IsAirNetworkFinite(bed.air.airSystem));
  }
}

TEST(CAirSystem, RunningEnginesPressuriseTheCabinAndTheAutomaticLawBringsItToItsTarget) {
  // GIVEN a climb through 20000 ft at 3500 ft/min with both engines at 80 %
  // NH, both bleeds on and both packs in automatic
  AirSystemTestBed bed;
  bed.PowerIndications(true);
  bed.SetFlight(20000, -25, false);
  bed.SetPowerLevers(80);
  bed.RunEngines(80, 3500);

  // WHEN the cabin has been pressurising for a minute
  bed.RunFor(60);
  // THEN the controller flies mode 2 toward the scheduled cabin altitude
  // (5303 ft less 400) at its climb rate limit, and the cabin has come down
  // 1000-2000 ft from the outside air's altitude in that minute, above its
  // pressure
  const AirLogicType& logic = bed.air.logic;
  EXPECT_EQ(+logic.pressurizationMode, 2);
  EXPECT_NEAR(logic.cabinAltitudeTarget, 4903, 1e-6);
  EXPECT_EQ(+logic.cabinRateLimit, 1000);
  EXPECT_GT(+logic.cabinAltitudeIndication, 18000);
  EXPECT_LT(+logic.cabinAltitudeIndication, 19500);
  EXPECT_NEAR(logic.cabinRateIndication, -1000, 30);
  EXPECT_GT(+bed.Node(kCabinNode).pressure, bed.Node(kAtmosphereNode).pressure + 2);

  // AND it holds the target once there, the packs delivering their demand
  bed.RunFor(960);
  EXPECT_NEAR(logic.cabinAltitudeIndication, 4903, 5);
  EXPECT_NEAR(logic.cabinRateIndication, 0, 20);
  EXPECT_NEAR(logic.cabinPressureDiffIndication, AmbientPressureCurve.Evaluate(4903) - 6.76, 0.05);
  // Each nacelle valve trims the packflow valve's flow to its own pack's share.
  EXPECT_NEAR(bed.Node(kPackflowValveNode).flow * 750, logic.ECUs[0].flowDemand, 1);
  EXPECT_GT(+bed.Node(kLeftMixerNode).flow, 0) << "air reaches the cabin through the left pack";
  EXPECT_GT(+bed.Node(kRightMixerNode).flow, 0) << "and through the right pack into the flight deck";
  EXPECT_TRUE(IsAirNetworkFinite(bed.air.airSystem));
}

// In the air at FL220 with the cabin held about 8,000 ft by both packs: a
// dump climbs it at a dump valve's rate, an open door as through a hole.
TEST(CAirSystem, InTheAirADumpClimbsTheCabinSteadilyAndAnOpenDoorEmptiesIt) {
  struct Row {
    bool is_dump;
    double min_climb_5s_ft, max_climb_5s_ft;
    const char* note;
  };
  const Row rows[] = {{true, 200, 1000, "dump: about 5,000 ft/min"},
                      {false, 5000, 20000, "aft baggage door open"}};
  for (const Row& r : rows) {
    AirSystemTestBed bed;
    CabinSystemData* cabin = GetCabinSystemData(&bed.registry);
    bed.PowerIndications(true);
    bed.SetFlight(22000, -29, false);
    bed.SetPowerLevers(80);
    bed.RunEngines(80);
    bed.RunPasses(1);
    bed.Node(kCabinNode).pressure = 118.0;  // 11.8 psi, about 6,000 ft
    bed.Node(kCabinNode).mass = bed.Node(kCabinNode).volume * 11.8 * 0.01;
    bed.RunFor(30);
    const double start_ft = bed.air.logic.cabinAltitudeIndication;
    ASSERT_LT(start_ft, 9000) << r.note;
    if (r.is_dump)
      bed.air.controls.pressureMode_Switch = 1;
    else
      cabin->inputs.DoorAFTBAGGAGE_open = 100;
    bed.RunFor(5);
    const double climb_ft = bed.air.logic.cabinAltitudeIndication - start_ft;
    EXPECT_GT(climb_ft, r.min_climb_5s_ft) << r.note;
    EXPECT_LT(climb_ft, r.max_climb_5s_ft) << r.note;
    EXPECT_EQ(+bed.air.logic.outflowValvePosition, 1) << r.note;
    if (r.is_dump) {
      bed.RunFor(55);
      EXPECT_GT(bed.air.logic.cabinAltitudeIndication - start_ft, 4000) << "the dump goes on";
    }
  }
}

TEST(CAirSystem, ManualPressureButtonsMoveTheValveWhileHeld) {
  AirSystemTestBed bed;
  bed.SetFlight(20000, -25, false);
  bed.air.controls.pressureMode_Switch = 0;
  bed.air.logic.outflowValvePosition = 0.5;
  bed.air.controls.manual_pressure_inc_pressed = 1;
  bed.RunPasses(125);
  EXPECT_EQ(+bed.air.controls.manual_pressure_inc_pressed, 1) << "the panel lets it go, not the air system";
  const double after_inc = bed.air.logic.outflowValvePosition;
  // The travel from an opening of 1e-5 to 1 takes 30 s, by equal ratios.
  EXPECT_NEAR(after_inc, 0.5 * std::pow(1e5, 1.0 / 30), 1e-9) << "a second held: a thirtieth of the travel";
  bed.air.controls.manual_pressure_inc_pressed = 0;
  bed.RunPasses(125);
  EXPECT_DOUBLE_EQ(bed.air.logic.outflowValvePosition, after_inc) << "let go: the valve stays";
  bed.air.controls.manual_pressure_dec_pressed = 1;
  bed.RunPasses(125);
  EXPECT_NEAR(bed.air.logic.outflowValvePosition, 0.5, 1e-9);
}

TEST(CAirSystem, UnpoweredIndicationsReadZero) {
  AirSystemTestBed bed;
  bed.SetFlight(5000, 10, true);
  bed.Node(kLeftMixerNode).temperature = 30;
  bed.RunPasses(10);
  EXPECT_EQ(+bed.air.logic.cabinAltitudeIndication, 0);
  EXPECT_EQ(+bed.air.logic.cabinPressureDiffIndication, 0);
  EXPECT_EQ(+bed.air.logic.cabinRateIndication, 0);
  EXPECT_EQ(+bed.air.logic.temperatureGaugeOutput, 0);
  bed.electrics->CBs.LeftDC[5][11].powered = 1;  // either breaker powers them
  bed.RunPasses(1);
  EXPECT_NEAR(bed.air.logic.cabinAltitudeIndication, 5000, 50);
}

TEST(CAirSystem, ANonFiniteOutsideTemperatureOrAltitudeIsNotTaken) {
  AirSystemTestBed bed;
  bed.SetFlight(3000, 10, true);
  bed.RunPasses(20);
  bed.fde->environmentalData.OAT_C = std::numeric_limits<double>::quiet_NaN();
  bed.fde->position.altitude_m = std::numeric_limits<double>::infinity();
  bed.RunPasses(20);
  EXPECT_TRUE(IsAirNetworkFinite(bed.air.airSystem));
  const double ambient_mass = 1e7 * AmbientPressureCurve.Evaluate(3000) * 0.01;
  EXPECT_NEAR(bed.Node(kAtmosphereNode).mass, ambient_mass, 1e-4 * ambient_mass);
  EXPECT_EQ(+bed.Node(kLeftRamAirPortNode).temperature, 10.0f);
}

// A situation file may leave any value in the logic record: the outflow valve
// and the indications take it within the network step, so each is held to its
// range and a non-finite one keeps the last value, on a call between
// controller calls too.
TEST(CAirSystem, ALogicRecordFromOutsideIsHeldBeforeTheStepTakesIt) {
  AirSystemTestBed bed;
  bed.SetFlight(3000, 10, false);
  bed.RunPasses(20);
  ASSERT_NE(bed.system->ControllerCounter(), 0);
  const double oxygen_psi = bed.air.logic.oxygenPressure;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  AirLogicType& logic = bed.air.logic;
  logic.cabinAltitudeTarget = nan;
  logic.cabinRateLimit = inf;
  logic.cabinAltitudeIndication = -inf;
  logic.cabinRateUnfiltered = nan;
  logic.cabinRateIndication = 1e300;
  logic.cabinPressureDiffIndication = nan;
  logic.outflowValvePosition = nan;
  logic.reliefValveOpening = 1e300;
  logic.fwdOutflowValveOpening = nan;
  logic.flightDeckDoorOpening = nan;
  logic.cabinDoorLeakage = -inf;
  logic.oxygenPressure = nan;
  logic.pressurizationMode = 200;
  bed.Node(kReheaterNode).flow = -1.0f / 750.0f;  // would zero the reheater's divisor
  bed.RunPasses(30);
  EXPECT_TRUE(IsAirNetworkFinite(bed.air.airSystem));
  for (double v : {+logic.cabinAltitudeTarget, +logic.cabinRateLimit, +logic.cabinAltitudeIndication,
                   +logic.cabinRateUnfiltered, +logic.cabinRateIndication, +logic.cabinPressureDiffIndication,
                   +logic.outflowValvePosition, +logic.reliefValveOpening, +logic.fwdOutflowValveOpening,
                   +logic.flightDeckDoorOpening, +logic.cabinDoorLeakage})
    EXPECT_TRUE(std::isfinite(v)) << v;
  EXPECT_LE(+logic.reliefValveOpening, 1.0);
  EXPECT_LE(+logic.pressurizationMode, 3);
  EXPECT_EQ(+logic.oxygenPressure, oxygen_psi);
}

TEST(CAirSystem, AnAutomaticPackHoldsItsMixerNearItsLimitWhenTheBleedAirHeats) {
  // GIVEN a cold day on the ground, both engines at idle for two minutes: the
  // packs open their bypass valves to warm the compartments
  AirSystemTestBed bed;
  bed.SetFlight(1645, -18, true);
  bed.SetPowerLevers(40);
  bed.RunEngines(70);
  bed.RunFor(120);
  ASSERT_GT(+bed.Node(kLeftPackBypassValveNode).opening, 0.15f) << "the cabin pack warms its cold cabin";
  // WHEN take-off power heats the bleed air by some 250 degC at once
  bed.RunEngines(100);
  // THEN neither mixer rises far above its 60 degC limit
  float hottest_degc = -100;
  for (int pass = 0; pass < 60 * 125; ++pass) {
    bed.RunPasses(1);
    hottest_degc = std::max({hottest_degc, +bed.Node(kLeftMixerNode).temperature, +bed.Node(kRightMixerNode).temperature});
  }
  EXPECT_LT(hottest_degc, 90);
  EXPECT_EQ(+bed.air.logic.ECUs[0].state, 1) << "no overheat trip";
  EXPECT_EQ(+bed.air.logic.ECUs[1].state, 1);
}

TEST(CAirSystem, TheCompartmentsStartAtTheFirstOutsideTemperatureTheFlightModelGives) {
  // GIVEN the flight model's block still at 0 degC for the first passes
  AirSystemTestBed bed;
  bed.SetFlight(1645, 0, true);
  bed.RunPasses(10);
  // WHEN its first temperature comes
  bed.SetFlight(1645, 11.7, true);
  bed.RunPasses(1);
  // THEN the flight deck and the cabin start there
  EXPECT_NEAR(+bed.Node(kCabinNode).temperature, 11.7, 0.01);
  EXPECT_NEAR(+bed.Node(kFlightDeckNode).temperature, 11.7, 0.01);
  // AND later changes of the outside air reach them only through the ducts
  bed.SetFlight(1645, 30, true);
  bed.RunPasses(1);
  EXPECT_NEAR(+bed.Node(kCabinNode).temperature, 11.7, 0.01);
}
