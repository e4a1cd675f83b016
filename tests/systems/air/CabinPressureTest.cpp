#include "systems/air/CabinPressure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "systems/air/AirCurves.h"
#include "systems/air/AirNode.h"

namespace {

// A logic record and a node table with the cabin and the atmosphere at the
// given pressures [psi].
class CabinSteps : public testing::Test {
 protected:
  CabinSteps() {
    std::memset(&logic_, 0, sizeof logic_);
    network_ = AirNodeDefaults();
    SetCabinPsi(14.128);
    network_.nodes[kAtmosphereNode].pressure = 141.28;
  }
  void SetCabinPsi(double psi) {
    AirNode& cabin = network_.nodes[kCabinNode];
    cabin.pressure = psi * 10;
    cabin.mass = cabin.volume * psi * 0.01;
  }
  void Indications(bool powered = true, uint8_t selector = 0) {
    StepCabinIndications(logic_, network_, CabinIndicationInputs{powered, selector});
  }
  // The outflow step in the air with the levers up, unless told otherwise.
  void Outflow(uint8_t mode_switch, bool on_ground = false, bool levers_low = false, bool inc = false,
               bool dec = false) {
    StepOutflowValve(logic_, network_, OutflowValveInputs{on_ground, levers_low, mode_switch, inc, dec},
                     previous_cabin_mass_, doors_open_);
  }
  AirNode& Cabin() { return network_.nodes[kCabinNode]; }

  AirLogicType logic_;
  AirSystemComponents network_;
  double previous_cabin_mass_ = 0;
  uint8_t doors_open_ = 0;
};

}  // namespace

TEST_F(CabinSteps, CabinAltitudeFollowsTheCabinPressure) {
  struct Row {
    double cabin_psi;
    double expected_ft;
    const char* note;
  };
  const Row rows[] = {
      {14.7, -1000, "above 14.16 psi"},
      {14.16, -1000, "at 14.16 psi"},
      {11.8, 6000, "between breakpoints"},
      {5.46, 25000, "at 5.46 psi"},
      {4.0, 25000, "below 5.46 psi"},
  };
  for (const Row& row : rows) {
    SetCabinPsi(row.cabin_psi);
    Indications();
    EXPECT_NEAR(logic_.cabinAltitudeIndication, row.expected_ft, 1e-6) << row.note;
  }
}

TEST_F(CabinSteps, ARisingCabinDrivesTheRateToItsLimitAndTheIndicationFollowsSlowly) {
  // GIVEN a cabin climbing 1 ft on every call from 3000 ft
  double altitude_ft = 3000;
  SetCabinPsi(AmbientPressureCurve.Evaluate(altitude_ft));
  Indications();
  logic_.cabinRateUnfiltered = 0;
  logic_.cabinRateIndication = 0;
  // WHEN 1501 calls run
  for (int i = 0; i < 1501; ++i) {
    altitude_ft += 1;
    SetCabinPsi(AmbientPressureCurve.Evaluate(altitude_ft));
    Indications();
  }
  // THEN the unfiltered rate sits at +3000 ft/min and the indication has come
  // one time constant of the way
  EXPECT_NEAR(logic_.cabinAltitudeIndication, altitude_ft, 1e-6);
  EXPECT_DOUBLE_EQ(logic_.cabinRateUnfiltered, 3000);
  EXPECT_NEAR(logic_.cabinRateIndication, 3000 * (1 - std::pow(1500.0 / 1501, 1501)), 1.0);
}

TEST_F(CabinSteps, TheRateShownIsTheRateFlownAtTheCabinStepsOfASecond) {
  // GIVEN a cabin climbing or descending steadily, one cabin step at a time
  for (const double flown_ftmin : {600.0, -1000.0, 2000.0}) {
    double altitude_ft = 5000;
    SetCabinPsi(AmbientPressureCurve.Evaluate(altitude_ft));
    Indications();
    logic_.cabinRateUnfiltered = 0;
    logic_.cabinRateIndication = 0;
    // WHEN a minute of steps runs
    const int steps = static_cast<int>(60 * kCabinStepsPerSecond);
    for (int i = 0; i < steps; ++i) {
      altitude_ft += flown_ftmin / 60.0 / kCabinStepsPerSecond;
      SetCabinPsi(AmbientPressureCurve.Evaluate(altitude_ft));
      Indications();
    }
    // THEN both rates read the rate flown
    EXPECT_NEAR(logic_.cabinRateUnfiltered, flown_ftmin, 0.01 * std::fabs(flown_ftmin)) << flown_ftmin;
    EXPECT_NEAR(logic_.cabinRateIndication, flown_ftmin, 0.01 * std::fabs(flown_ftmin)) << flown_ftmin;
  }
}

TEST_F(CabinSteps, TheDifferentialPressureIsFilteredAgainstTheAtmosphere) {
  SetCabinPsi(19.128);
  Indications();
  EXPECT_NEAR(logic_.cabinPressureDiffIndication, 5.0 / 1001, 1e-9);
  for (int i = 0; i < 20000; ++i) Indications();
  EXPECT_NEAR(logic_.cabinPressureDiffIndication, 5.0, 1e-6);
}

TEST_F(CabinSteps, WithoutPowerTheIndicationsAndGaugeReadZeroButTheRateIsKept) {
  SetCabinPsi(10.91);
  network_.nodes[kLeftMixerNode].temperature = 30;
  Indications();
  ASSERT_NE(+logic_.cabinAltitudeIndication, 0);
  const double rate = logic_.cabinRateUnfiltered;
  Indications(false);
  EXPECT_EQ(+logic_.cabinAltitudeIndication, 0);
  EXPECT_EQ(+logic_.cabinRateIndication, 0);
  EXPECT_EQ(+logic_.cabinPressureDiffIndication, 0);
  EXPECT_EQ(+logic_.temperatureGaugeOutput, 0);
  EXPECT_EQ(+logic_.cabinRateUnfiltered, rate);
}

TEST_F(CabinSteps, TheGaugeShowsTheSelectedTemperatureHeldToPlusMinus100) {
  struct Row {
    uint8_t selector;
    int node;
    float temperature_degc;
    uint8_t expected;
    const char* note;
  };
  const Row rows[] = {
      {0, kLeftMixerNode, 22.7f, 22, "left mixer, truncated"},
      {1, kRightMixerNode, 150.0f, 100, "right mixer, held to 100"},
      {2, kCabinNode, -5.9f, 251, "cabin, -5 as two's complement"},
      {2, kCabinNode, -150.0f, 156, "cabin, held to -100"},
      {3, kCabinNode, 40.0f, 156, "another selector value leaves the gauge"},
  };
  for (const Row& row : rows) {
    network_.nodes[row.node].temperature = row.temperature_degc;
    Indications(true, row.selector);
    EXPECT_EQ(+logic_.temperatureGaugeOutput, +row.expected) << row.note;
  }
}

TEST_F(CabinSteps, TheGroundOpeningHoldsTheValveOpenBelowTakeOffPower) {
  struct Row {
    bool on_ground;
    bool levers_low;
    uint8_t controller_mode;
    double expected;
    const char* note;
  };
  const Row rows[] = {
      {true, true, 0, 1, "on the ground, levers low"},
      {true, true, 2, 1, "in the controller's ground mode"},
      {true, false, 0, 0.2, "take-off power"},
      {true, true, 3, 1, "after landing, whatever the landing altitude selected"},
      {true, false, 3, 0.2, "after landing at take-off power"},
      {false, true, 0, 0.2, "in the air"},
  };
  for (const Row& row : rows) {
    logic_.outflowValvePosition = 0.2;
    logic_.pressurizationMode = row.controller_mode;
    Outflow(0, row.on_ground, row.levers_low);
    EXPECT_DOUBLE_EQ(logic_.outflowValvePosition, row.expected) << row.note;
  }
}

TEST_F(CabinSteps, HeldManualButtonsMoveTheValveOverItsTravelInTensOfSecondsIncreaseFirst) {
  // A held INC opens the valve from shut to fully open in 20-40 s of steps.
  logic_.outflowValvePosition = 0;
  int steps = 0;
  while (logic_.outflowValvePosition < 1 && steps < 100000) {
    Outflow(0, false, false, true, false);
    ++steps;
  }
  EXPECT_GE(steps, 20 * kCabinStepsPerSecond);
  EXPECT_LE(steps, 40 * kCabinStepsPerSecond);
  EXPECT_EQ(+logic_.outflowValvePosition, 1) << "held to 1";
  // A held DEC closes it again over the same time.
  steps = 0;
  while (logic_.outflowValvePosition > 0 && steps < 100000) {
    Outflow(0, false, false, false, true);
    ++steps;
  }
  EXPECT_GE(steps, 20 * kCabinStepsPerSecond);
  EXPECT_LE(steps, 40 * kCabinStepsPerSecond);
  EXPECT_EQ(+logic_.outflowValvePosition, 0) << "held to 0";
  // Both held: the increase wins; neither: the valve stays.
  logic_.outflowValvePosition = 0.5;
  Outflow(0, false, false, true, true);
  EXPECT_GT(+logic_.outflowValvePosition, 0.5);
  const double held = logic_.outflowValvePosition;
  Outflow(0);
  EXPECT_EQ(+logic_.outflowValvePosition, held);
}

TEST_F(CabinSteps, TheAutomaticLawOpensOnSurplusAirAndClosesOnShortage) {
  struct Row {
    double surplus;       // cabin mass above what the schedule wants
    double gain_of_mass;  // since the previous call
    double start;
    double expected;
    const char* note;
  };
  const Row rows[] = {
      {0.5, 0, 0.1, 0.2, "surplus: opens by surplus x 2v"},
      {0, 0.25, 0.1, 0.15, "gaining air opens too"},
      {-0.2, 0, 0.1, 0.06, "shortage closes"},
      {-100, 0, 0.1, 1e-5, "never below 1e-5"},
      {0.5, 0, 0, 0.0005, "a shut valve opens with a gain of 0.001"},
      {100, 0, 0.5, 1, "held to 1"},
  };
  for (const Row& row : rows) {
    // Cabin at 6000 ft, aiming there: the schedule wants the mass it has.
    logic_.cabinAltitudeIndication = 6000;
    logic_.cabinAltitudeTarget = 6000;
    logic_.cabinRateLimit = 500;
    logic_.outflowValvePosition = row.start;
    const double wanted = Cabin().volume * AmbientPressureCurve.Evaluate(6000) / 100;
    Cabin().mass = wanted + row.surplus;
    previous_cabin_mass_ = Cabin().mass - row.gain_of_mass;
    Outflow(2);
    EXPECT_NEAR(logic_.outflowValvePosition, row.expected, 1e-9) << row.note;
    EXPECT_EQ(previous_cabin_mass_, +Cabin().mass);
  }
}

TEST_F(CabinSteps, TheAutomaticLawAimsOneRateStepAheadWithinTheRateLimit) {
  // Target far below at a 600 ft/min limit: the law wants the mass of one
  // cabin step's descent lower (600 ft/min over 250 steps a second), so a
  // cabin holding the mass of 6000 ft is short.
  logic_.cabinAltitudeIndication = 6000;
  logic_.cabinAltitudeTarget = 0;
  logic_.cabinRateLimit = 600;
  logic_.outflowValvePosition = 0.1;
  Cabin().mass = Cabin().volume * AmbientPressureCurve.Evaluate(6000) / 100;
  previous_cabin_mass_ = Cabin().mass;
  Outflow(2);
  const double wanted = Cabin().volume * AmbientPressureCurve.Evaluate(6000 - 600.0 / 15000) / 100;
  EXPECT_NEAR(logic_.outflowValvePosition, 0.1 + (Cabin().mass - wanted) * 0.2, 1e-12);
  EXPECT_LT(+logic_.outflowValvePosition, 0.1);
}

TEST_F(CabinSteps, DumpAndOpenDoorsOpenTheValveInAnyModeAndInTheAirTheLeakIsSmall) {
  logic_.outflowValvePosition = 0.01;
  Outflow(1);
  EXPECT_EQ(+logic_.outflowValvePosition, 1);
  EXPECT_FLOAT_EQ(Cabin().leak, 0.001f) << "in the air a leak above 0.01 becomes 0.001";
  Outflow(1, true);
  EXPECT_FLOAT_EQ(Cabin().leak, 0.5f);

  logic_.outflowValvePosition = 0.01;
  logic_.cabinDoorLeakage = 1;
  Outflow(2, true);
  EXPECT_EQ(doors_open_, 1);
  EXPECT_EQ(+logic_.outflowValvePosition, 1);
  EXPECT_FLOAT_EQ(Cabin().leak, 1.0f);

  logic_.cabinDoorLeakage = 0.6;
  logic_.outflowValvePosition = 0.01;
  Outflow(0, true);
  EXPECT_EQ(doors_open_, 0) << "only a full door opening counts as open doors";
  EXPECT_DOUBLE_EQ(logic_.outflowValvePosition, 0.01);
  EXPECT_FLOAT_EQ(Cabin().leak, 0.6f) << "but the leak is at least the door leakage";
}

// With the cabin 4.8 psi above the outside air, the leak in the air of a
// wide-open valve is its near-choked flow over the differential, a door's
// that of a hole.
TEST_F(CabinSteps, InTheAirAWideOpenValveLeaksAtItsFlowAndADoorAsAHole) {
  struct Row {
    uint8_t mode;
    double position, door;
    bool on_ground;
    float leak;
    const char* note;
  };
  const Row rows[] = {
      {1, 0.0, 0.0, false, 0.0015f / 48.0f, "dump: the open valve's flow"},
      {0, 2e-5, 0.0, false, 1e-5f, "an automatic opening passes"},
      {0, 1e-4, 0.0, false, 0.0015f / 48.0f, "a larger one passes no more than wide open"},
      {2, 0.01, 1.0, false, 0.001f, "a door open: a hole"},
      {0, 2e-5, 0.01, false, 0.001f, "a door 1 % open leaks no more than one wide open"},
      {0, 2e-5, 0.0005, false, 0.0005f, "a smaller opening leaks as it is"},
      {1, 0.0, 0.0, true, 0.5f, "on the ground the dump is wide open"},
  };
  for (const Row& r : rows) {
    SetCabinPsi(11.8);
    network_.nodes[kAtmosphereNode].pressure = 70.0;
    logic_.outflowValvePosition = r.position;
    logic_.cabinDoorLeakage = r.door;
    Outflow(r.mode, r.on_ground);
    EXPECT_FLOAT_EQ(Cabin().leak, r.leak) << r.note;
  }
}

TEST_F(CabinSteps, TheOutflowTermsBecomeTheCabinAndFlightDeckConductances) {
  struct Row {
    double position;
    double relief;
    bool on_ground;
    float expected_leak;
    const char* note;
  };
  const Row rows[] = {
      {0.015, 0, false, 0.0075f, "small openings pass in the air"},
      {0.1, 0, false, 0.001f, "larger ones are cut to 0.001 in the air"},
      {0.1, 0, true, 0.05f, "on the ground they are not"},
      {1, 1, true, 0.50001f, "the relief adds 1e-5"},
      {0, 1, false, 1e-5f, "relief alone"},
  };
  logic_.flightDeckDoorOpening = 0.25;
  logic_.fwdOutflowValveOpening = 0.5;
  for (const Row& row : rows) {
    logic_.outflowValvePosition = row.position;
    logic_.reliefValveOpening = row.relief;
    Outflow(0, row.on_ground, false);
    EXPECT_FLOAT_EQ(Cabin().leak, row.expected_leak) << row.note;
  }
  EXPECT_FLOAT_EQ(network_.nodes[kFlightDeckNode].opening, 0.25f);
  EXPECT_FLOAT_EQ(network_.nodes[kFlightDeckNode].leak, 0.00075f);
}

TEST(OxygenSupply, FallsOnlyAboveFourteenThousandFeetAndStopsAtZero) {
  EXPECT_EQ(OxygenPressureAfterCall(1800, 14000), 1800);
  EXPECT_NEAR(OxygenPressureAfterCall(1800, 14001), 1799.986, 1e-9);
  EXPECT_EQ(OxygenPressureAfterCall(0.01, 20000), 0);
  double pressure = 1800;
  int calls = 0;
  while (pressure > 0 && calls < 200000) {
    pressure = OxygenPressureAfterCall(pressure, 25000);
    ++calls;
  }
  EXPECT_NEAR(calls, 1800 / 0.014, 2);
  EXPECT_EQ(OxygenPressureAfterCall(pressure, 25000), 0);
}
