#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "systems/FADECBladeCommand.h"
#include "systems/FADECControlLaws.h"
#include "systems/FADECFuelDemand.h"

namespace {

constexpr double kDeg = fadec::kDegToRad;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FADECScaleDemand, GivesTheCountsOfAnNhTargetWithAPushOnLargeErrors) {
  struct Row {
    double target, idle, span, nh;
    int expected;
    const char* note;
  };
  const Row rows[] = {
      {64.1, 60, 40, 64.1, 1679, "4.1 / 40 x 16384, no error"},
      {64.1, 60, 40, 64.6, 1679, "error 0.5 %: no push"},
      {64, 60, 40, 62, 1838, "error 2 %: 200 counts more"},
      {64, 60, 40, 66, 1438, "error -2 %: 200 counts less"},
      {61, 60, 40, 80, 0, "a push below 0 gives 0"},
      {59, 60, 40, 59, 0, "target below idle"},
      {110, 60, 40, 100, 16383, "held at the top"},
      {64.1, 60, 0, 64.1, 0, "no span yet: no engine output from the flight model"},
      {64.1, 60, -5, 64.1, 0, "negative span"},
      {kNaN, 60, 40, 64.1, 0, "target not a number"},
  };
  for (const Row& r : rows) EXPECT_EQ(fadec::ScaleDemandCounts(r.target, r.idle, r.span, r.nh), r.expected) << r.note;
}

TEST(FADECPropSpeedDemand, IntegratesTheSpeedErrorIntoThePresentDemand) {
  struct Row {
    double target;
    int rpm;
    double excess, present, expected;
    const char* note;
  };
  const Row rows[] = {
      {900, 750, 0, 1000, 1402, "150 rpm low: g 8055.6, 402 counts a pass"},
      {900, 1000, -10000, 1000, 1194, "100 rpm high, excess torque pushing up"},
      {900, 1001, -10000, 1000, 1000, "101 rpm high: signal held at 0 or below"},
      {900, 499, 0, 1000, 0, "propeller below 500 rpm"},
      {900, 600, 0, 16000, 16383, "300 rpm low, at most 1000 a pass, held at the top"},
      {900, 1200, 0, 500, 0, "300 rpm high: held at 0"},
      {900, 900, 50000, 5000, 4000, "signal limited to -20000"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(fadec::PropSpeedDemandCounts(r.target, r.rpm, r.excess, r.present), r.expected) << r.note;
}

// An engine of 60000 ft*lbf/s at idle NH 60 % and 600000 at 100 %.
constexpr fadec::TorqueEngineTerms kEngine = {60, 40, 0, 60000, 540000, 0};

double NhTarget(double target, double raw, const fadec::TorqueEngineTerms& engine = kEngine) {
  double h = -1;
  EXPECT_TRUE(fadec::TorqueNhTarget(target, raw, 450000, engine, h));
  return h;
}

TEST(FADECTorqueDemand, InvertsTheEnginePowerRelation) {
  const double n = std::sqrt((450000 * 0.593939 - 60000) / 540000.0);
  EXPECT_NEAR(NhTarget(59.3939, 59.3939), 60 + 40 * n, 1e-4);
  EXPECT_NEAR(NhTarget(600000 / 4500.0, 600000 / 4500.0), 100, 1e-4) << "full power at full NH";
  EXPECT_EQ(NhTarget(5, 5), 60) << "below idle power: idle NH";
  EXPECT_NEAR(NhTarget(200, 200), 60 + 40 * std::sqrt((630000 - 60000) / 540000.0), 1e-4) << "held at 140 %";

  // Torque 2 % low: the target used is 4 % higher; within 1.5 % it is not.
  EXPECT_EQ(NhTarget(50, 48), NhTarget(54, 54));
  EXPECT_EQ(NhTarget(50, 49), NhTarget(50, 50));

  // (The tolerances above allow for the small terms that keep the inverse
  // away from a division by zero.)
  // Bleed takes its share of the shaft power; friction adds to the load.
  fadec::TorqueEngineTerms bleed = kEngine;
  bleed.BleedDemand = 0.1;
  EXPECT_NEAR(NhTarget(50, 50, bleed), 60 + 40 * std::sqrt((225000 / (0.9 + 1e-6) - 60000) / 540000), 1e-4);
  fadec::TorqueEngineTerms friction = kEngine;
  friction.shaft_friction = 22500;
  EXPECT_NEAR(NhTarget(50, 50, friction), NhTarget(55, 55), 1e-9) << "the engine also turns the friction";

  fadec::TorqueEngineTerms no_power = kEngine;
  no_power.full_power_increment = 0;
  double h = 0;
  EXPECT_FALSE(fadec::TorqueNhTarget(50, 50, 450000, no_power, h));
}

TEST(FADECTorqueDemand, GovernsTheTorqueTheShaftCarries) {
  // 1000 ft*lbf accelerating a propeller at 1020 rpm is 106814 ft*lbf/s,
  // 23.74 % of 450000.
  struct Row {
    double aero, excess, rpm, gear, expected;
    const char* note;
  };
  const Row rows[] = {
      {55.6, 0, 1020, 1, 55.6, "on speed: the aerodynamic torque"},
      {31.86, 1000, 1020, 1, 55.6, "a fine blade step: the propeller takes up the difference"},
      {79.34, -1000, 1020, 1, 55.6, "a coarse blade step"},
      {31.86, 2000, 1020, 2, 55.6, "through a gearbox of 2"},
      {55.6, kNaN, 1020, 1, 55.6, "excess torque not a number"},
      {55.6, 1000, 1020, 0, 55.6, "no gear ratio"},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(fadec::ShaftTorquePct(r.aero, r.excess, r.rpm, r.gear, 450000), r.expected, 0.01) << r.note;

  // The overdrive acts on the shaft torque: a blade step alone asks nothing
  // of the engine.
  EXPECT_EQ(NhTarget(55.6, fadec::ShaftTorquePct(31.86, 1000, 1020, 1, 450000)), NhTarget(55.6, 55.6));
}

TEST(FADECGovernBladeAngle, MovesAtMostAFixedStepAPassWithinItsBounds) {
  struct Row {
    double cmd_dgr, target;
    int rpm;
    double excess, min_dgr, sign, expected_dgr, cmd_after_dgr;
    const char* note;
  };
  const Row rows[] = {
      {20, 1020, 920, 0, 16.5, 1, 19.53125, 20, "100 rpm low: finer by 0.46875"},
      {16.6, 1020, 920, 0, 16.5, 1, 16.5, 16.6, "not below the minimum"},
      {20, 1020, 1120, 0, 16.5, 1, 20.46875, 20, "100 rpm high: coarser"},
      {20, 1020, 1000, 0, 16.5, 1, 20 - 2800 / 750.0 * 0.075, 20, "20 rpm low: proportional"},
      {20, 1020, 1000, 2800, 16.5, 1, 20, 20, "excess torque cancels the error"},
      {74.9, 1020, 1220, 0, 0, 1, 75, 74.9, "held at 75"},
      {0.2, 1020, 820, 0, 0, 1, 0, 0.2, "held at 0"},
      {-20, 1020, 920, 0, 16.5, -1, -19.53125, -20, "reverse: magnitude governed, sign given"},
      {85, 1020, 920, 0, 16.5, 1, 16.5, 16.5, "feathered: restarts from 16.5"},
  };
  for (const Row& r : rows) {
    double cmd = r.cmd_dgr * kDeg;
    const double a = fadec::GovernBladeAngle(cmd, r.target, r.min_dgr * kDeg, r.sign, {r.rpm, r.excess});
    EXPECT_NEAR(a / kDeg, r.expected_dgr, 1e-9) << r.note;
    EXPECT_NEAR(cmd / kDeg, r.cmd_after_dgr, 1e-9) << r.note;
  }
}

// In the beta range (ground idle) the over-speed limit coarsens the blade
// from the lever's angle at the governor's rate toward 720 rpm, between the
// lever's angle and 18.5 degrees, in place of a jump to 18.5 degrees.
TEST(FADECBladeCommand, BetaRangeHoldsTheSpeedAt720RpmByGoverning) {
  struct Row {
    double ref_dgr;
    int rpm;
    double cmd_dgr, expected_dgr;
    const char* note;
    bool at_speed = false;
    double excess = 0.0;
  };
  const Row rows[] = {
      {-4.71, 800, -4.71, -4.71 + 0.46875, "80 rpm over at DISC: one full step coarser, not -18.5"},
      {5, 800, 10, 10, "80 rpm over but already slowing: held, no coarser", false, -50.0},
      {5, 700, 10, 10 - 2850.0 / 750 * 0.075, "slowing 20 rpm under: back toward the lever", false, -50.0},
      {5, 800, 18.3, 18.5, "never coarser than 18.5"},
      {5, 700, 10, 10 - 2800.0 / 750 * 0.075, "20 rpm under: back toward the lever"},
      {5, 600, 5.1, 5, "never finer than the lever"},
      {5, 700, -20, 5, "from reverse: the lever's angle at once"},
      {5, 720, 12, 12, "on 720: held"},
      // Rolling fast the air drives the propeller: past flat pitch it brakes it.
      {2.5, 800, 2.5, 2.5 - 0.46875, "rolling, 80 rpm over: one full step finer", true},
      {2.5, 800, -18.3, -18.5, "rolling: never finer than -18.5", true},
      {2.5, 700, -10, -10 + 2800.0 / 750 * 0.075, "rolling, 20 rpm under: back toward the lever", true},
      {2.5, 600, 2.4, 2.5, "rolling: never coarser than the lever", true},
  };
  for (const Row& r : rows) {
    double cmd = r.cmd_dgr * kDeg;
    fadec::UpdateBladeCommand(cmd, 0, r.ref_dgr * kDeg, 660, {r.rpm, r.excess}, {false, false, 0}, true,
                              r.at_speed);
    EXPECT_NEAR(cmd / kDeg, r.expected_dgr, 1e-9) << r.note;
  }
}

TEST(FADECBladeCommand, CombinesReferenceGovernorAndOverSpeedLimits) {
  struct Row {
    uint8_t mode;
    double ref_dgr;
    int16_t np_ref;
    int rpm;
    bool latched, osg;
    int32_t osg_rpm;
    double cmd_dgr, expected_dgr;
    const char* note;
  };
  const Row rows[] = {
      {0, -0.01, 1020, 0, false, false, 0, 0, -0.05, "never flat: -0.05"},
      {0, 0, 1020, 0, false, false, 0, 5, 0.05, "0 gives +0.05"},
      {0, 0.04, 1020, 0, false, false, 0, 5, 0.05, "small positive"},
      {0, 10, 1020, 800, false, false, 0, 10, 18.5, "over 720 rpm: at least 18.5"},
      {0, -10, 1020, 800, false, false, 0, -10, -18.5, "over 720 rpm in reverse"},
      {0, 30, 1020, 800, false, false, 0, 30, 30, "over-speed rule weaker than the reference"},
      {1, 18.5, 1020, 920, false, false, 0, 40, 39.53125, "governor above the reference"},
      {1, 18.5, 1020, 920, true, false, 0, 40, 18.5, "feather latch: reference"},
      {2, 18.5, 1020, 920, false, false, 0, 33, 33, "other modes keep the command"},
      {0, 10, 1020, 650, false, true, 800, 30, 29.53125, "overspeed governor within 200 rpm"},
      {0, -10, 1020, 650, false, true, 800, -20, -19.53125, "overspeed governor in reverse"},
      {0, 10, 1020, 650, false, false, 800, 30, 10, "overspeed governor not available"},
      {0, 10, 1020, 600, false, true, 800, 30, 10, "200 rpm below it: not yet"},
      {0, -24.944, 854, 1300, false, false, 0, -24.944, -24.944, "over-speed rule stops at full reverse"},
      {0, -20, 854, 1200, false, true, 1060, -40, -24.944, "overspeed governor stops at full reverse"},
  };
  for (const Row& r : rows) {
    double cmd = r.cmd_dgr * kDeg;
    fadec::UpdateBladeCommand(cmd, r.mode, r.ref_dgr * kDeg, r.np_ref, {r.rpm, 0.0},
                              {r.latched, r.osg, r.osg_rpm}, false);
    EXPECT_NEAR(cmd / kDeg, r.expected_dgr, 1e-9) << r.note;
  }
}

// The flight model's torques are on the module's scale, a sixth of the real
// propeller's: 452 ft*lbf of its excess torque weighs as the 2,800 of the
// governor's signal that a 20-rpm error gives, and so holds the blade.
TEST(FADECGovernBladeAngle, WeighsTheFlightModelsExcessTorqueAtTheRealPropellersSize) {
  EXPECT_NEAR(fadec::GovernorExcessTorque(451.85), 2800.0, 0.1);
  double cmd = 20 * kDeg;
  const double a = fadec::GovernBladeAngle(cmd, 1020, 16.5 * kDeg, 1, {1000, fadec::GovernorExcessTorque(451.85)});
  EXPECT_NEAR(a / kDeg, 20, 1e-3);
}

// Rolling fast, a propeller above 900 rpm on the forward side is slowed by a
// coarser blade before the command turns into reverse: through flat pitch the
// air drives it on by a further 100-150 rpm.
TEST(FADECBladeCommand, AtSpeedTheBladeTurnsIntoReverseOnlyBelow900RpmAndLowTorque) {
  struct Row {
    double ref_dgr;
    bool beta, at_speed;
    int rpm;
    double cmd_dgr, expected_dgr;
    const char* note;
    double torque_pct = 0.0;
  };
  const Row rows[] = {
      {-24.944, false, true, 1000, 20, 20.46875, "full reverse at speed, 100 rpm over: one step coarser"},
      {-4.71, true, true, 1000, 20, 20.46875, "ground idle at speed: the same"},
      {-24.944, false, true, 950, 0.05, 0.05 + 0.46875, "from flat pitch too"},
      {-24.944, false, true, 900, 20, -24.944, "at 900 rpm: into reverse"},
      {-24.944, false, false, 1000, 20, -24.944, "at rest: into reverse at once"},
      {-24.944, false, true, 1000, -10, -24.944, "already in reverse: on to full reverse"},
      {-24.944, false, true, 880, 20, 20 - 2800.0 / 750 * 0.075, "under 900 rpm but 30 % torque: waits, finer toward 900", 30},
      {-24.944, false, true, 880, 20, -24.944, "under 900 rpm and 19 % torque: into reverse", 19},
      {-24.944, false, false, 880, 20, -24.944, "at rest the torque does not hold it", 60},
  };
  for (const Row& r : rows) {
    double cmd = r.cmd_dgr * kDeg;
    fadec::UpdateBladeCommand(cmd, 0, r.ref_dgr * kDeg, 854, {r.rpm, 0.0, true, r.torque_pct}, {false, false, 0},
                              r.beta, r.at_speed);
    EXPECT_NEAR(cmd / kDeg, r.expected_dgr, 1e-9) << r.note;
  }
}

// An engine without power (fuel off, or run down below idle) cannot hold its
// propeller by the fuel: its blade stays on the forward side, governed toward
// 900 rpm, and one already in reverse comes no further than -18.5 degrees,
// whatever the lever, the over-speed rule or the overspeed governor ask.
TEST(FADECBladeCommand, WithoutEnginePowerTheBladeStaysOutOfReverse) {
  struct Row {
    double ref_dgr;
    bool beta, at_speed;
    int rpm;
    double cmd_dgr, expected_dgr;
    const char* note;
  };
  const Row rows[] = {
      {-24.944, false, true, 1000, 20, 20.46875, "full reverse at speed, 100 rpm over: coarser"},
      {-24.944, false, true, 850, 20, 20 - 0.46875, "full reverse at speed, 50 rpm under 900: finer, still forward"},
      {-4.71, true, true, 850, 0.3, 0.05, "ground idle: down to flat pitch, not into reverse"},
      {-24.944, false, false, 300, 0.05, 0.05, "at rest: flat pitch"},
      {-24.944, false, true, 1000, -20, -18.5, "already in reverse: back to -18.5"},
      {-4.71, true, true, 1000, -18.5, -18.5, "ground idle in reverse, fast: held at -18.5, not on to full reverse"},
  };
  for (const Row& r : rows) {
    double cmd = r.cmd_dgr * kDeg;
    fadec::UpdateBladeCommand(cmd, 0, r.ref_dgr * kDeg, 854, {r.rpm, 0.0, false}, {false, true, 1060}, r.beta,
                              r.at_speed);
    EXPECT_NEAR(cmd / kDeg, r.expected_dgr, 1e-9) << r.note;
  }
}

TEST(FADECSlewUnfeather, InFlightTheBladeComesOutOfFeatherAQuarterGovernorStepAPass) {
  constexpr double kSlewDgr = 0.1171875;
  struct Row {
    bool in_flight, unfeathering;
    double previous_dgr, cmd_dgr, expected_dgr;
    bool expected_unfeathering;
    const char* note;
  };
  const Row rows[] = {
      {true, false, 87, 30, 87 - kSlewDgr, true, "starts from a feathered command"},
      {true, true, 60, 18.5, 60 - kSlewDgr, true, "keeps on below 80 degrees"},
      {true, true, 40, 40.2, 40.2, false, "ends where the governors ask for more"},
      {true, false, 40, 18.5, 18.5, false, "a governed blade is left alone"},
      {false, false, 87, 0, 0, false, "on the ground the command is left alone"},
      {false, true, 60, 0, 0, false, "landing ends it"},
  };
  for (const Row& r : rows) {
    double cmd = r.cmd_dgr * kDeg;
    bool unfeathering = r.unfeathering;
    fadec::SlewUnfeather(cmd, r.previous_dgr * kDeg, r.in_flight, unfeathering);
    EXPECT_NEAR(cmd / kDeg, r.expected_dgr, 1e-9) << r.note;
    EXPECT_EQ(unfeathering, r.expected_unfeathering) << r.note;
  }
}

}  // namespace
