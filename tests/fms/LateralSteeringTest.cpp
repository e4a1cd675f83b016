#include "fms/LateralSteering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "blocks/FDESystemData.h"
#include "blocks/NavSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "framework/GreatCircle.h"
#include "tests/systems/SystemTestBed.h"

// Hand-built chunks: a 10 nm east-bound great circle on the equator and a
// circle of 5 nm about 0N 0E. One nm is 1/60 degree of arc, so the expected
// values follow from the geometry.

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr double kNmRad = 1.0 / kNmPerRadian;  // one nm of arc in radians

FMCPathChunk EastboundChunk() {
  FMCPathChunk c{};
  c.type = kChunkStraight;
  c.startLat = 0.0;
  c.startLon = 0.0;
  c.endLat = 0.0;
  c.endLon = 10.0 * kNmRad;
  c.length = 10.0;
  c.course = 90.0 * kRad;
  return c;
}

// A circle of 5 nm about 0N 0E from its north point to its east point
// (clockwise) or its west point (counter-clockwise).
FMCPathChunk ArcChunk(bool is_right) {
  FMCPathChunk c{};
  c.type = kChunkArc;
  c.radius = 5.0;
  c.startLat = 5.0 * kNmRad;
  c.endLon = (is_right ? 5.0 : -5.0) * kNmRad;
  c.flags = is_right ? ChunkTurnRight : ChunkTurnLeft;
  c.length = 5.0 * kPi / 2.0;
  return c;
}

SteeringInputs At(double north_nm, double east_nm) {
  SteeringInputs in;
  in.latitude_rad = north_nm * kNmRad;
  in.longitude_rad = east_nm * kNmRad;
  in.true_airspeed_kt = 200.0;
  return in;
}

class LateralSteeringTest : public ::testing::Test {
 protected:
  LateralSteeringTest() : nav_(std::make_unique<FMCNavType>()) { nav_->FMCToChunk = 0; }
  std::unique_ptr<FMCNavType> nav_;
};

TEST_F(LateralSteeringTest, OnAStraightChunkMidwayTheAircraftIsOnTrackAndHeadingForTheEnd) {
  SteeringInputs in = At(0.0, 5.0);
  in.mag_var_rad = 5.0 * kRad;  // east: magnetic is 5 degrees less
  nav_->steer_by_bank = 1;

  SteerStraightChunk(*nav_, EastboundChunk(), in);

  EXPECT_EQ(+nav_->steer_by_bank, 0);
  EXPECT_NEAR(nav_->desired_track, 90.0, 1e-6);
  EXPECT_NEAR(nav_->desiredTrackMagnetic, 85.0, 1e-6);
  EXPECT_NEAR(nav_->bearingToGo, 85.0, 1e-6);
  EXPECT_NEAR(nav_->leg_distance_to_go, 5.0, 1e-6);
  EXPECT_NEAR(nav_->cross_track, 0.0, 1e-6);
  EXPECT_NEAR(nav_->track_angle_error, 0.0, 0.01);
  EXPECT_DOUBLE_EQ(nav_->toFromIndicator, 1.0);
}

TEST_F(LateralSteeringTest, LeftOfTheTrackThePathLiesToTheRight) {
  // 1 nm north of the midpoint: the end point is 11.3 degrees right of the
  // track, 5.10 nm away; the error is that distance times the arc tangent of
  // the angle in radians (close to its sine here).
  SteerStraightChunk(*nav_, EastboundChunk(), At(1.0, 5.0));

  const double offset_deg = std::atan(1.0 / 5.0) / kRad;
  const double xtk_nm = std::atan(offset_deg * kRad) * std::sqrt(26.0);
  EXPECT_NEAR(nav_->track_angle_error, offset_deg, 0.01);
  EXPECT_NEAR(nav_->relativeBearingToGo, offset_deg, 0.01);
  EXPECT_NEAR(nav_->cross_track, xtk_nm, 1e-3);
  EXPECT_NEAR(nav_->desired_track, 90.0, 0.01);  // at the abeam point the track is still due east
  EXPECT_DOUBLE_EQ(nav_->toFromIndicator, 1.0);

  SteerStraightChunk(*nav_, EastboundChunk(), At(-1.0, 5.0));
  EXPECT_NEAR(nav_->cross_track, -xtk_nm, 1e-3);
}

TEST_F(LateralSteeringTest, PastTheEndPointTheIndicatorShowsFromAndTheAngleFoldsBack) {
  // 2 nm beyond the end and 0.5 nm left: the end point is behind; the angle
  // off the reciprocal line still puts the path to the right.
  SteerStraightChunk(*nav_, EastboundChunk(), At(0.5, 12.0));

  EXPECT_DOUBLE_EQ(nav_->toFromIndicator, 2.0);
  EXPECT_GT(std::fabs(nav_->relativeBearingToGo), 90.0);
  const double folded_deg = std::atan(0.5 / 2.0) / kRad;  // the angle off the reciprocal line
  EXPECT_NEAR(nav_->track_angle_error, folded_deg, 0.01);
  EXPECT_GT(+nav_->cross_track, 0.0);
  EXPECT_LE(std::fabs(nav_->track_angle_error), 90.0);
  EXPECT_NEAR(nav_->leg_distance_to_go, std::sqrt(4.25), 1e-3);
  // Beyond the chunk the flown fraction is 1: the chunk's own course holds.
  EXPECT_NEAR(nav_->desired_track, 90.0, 1e-6);
}

TEST_F(LateralSteeringTest, APointChunkKeepsTheLastTrackAndTheEndPointGivesTheChunksCourse) {
  FMCPathChunk point = EastboundChunk();
  point.length = 0.0;
  point.endLon = 0.0;
  nav_->desired_track = 123.0;
  SteerStraightChunk(*nav_, point, At(3.0, 3.0));
  EXPECT_NEAR(nav_->desired_track, 123.0, 1e-9);

  FMCPathChunk chunk = EastboundChunk();
  chunk.course = 91.0 * kRad;  // told apart from the geometry's 90
  SteerStraightChunk(*nav_, chunk, At(0.0, 10.0));
  EXPECT_NEAR(nav_->desired_track, 91.0, 1e-9);
  EXPECT_NEAR(nav_->leg_distance_to_go, 0.0, 1e-9);
}

TEST(SteeringGainTest, TheCorrectionIs20DegreesPerNmTimesTheSpeedsGainWithin60) {
  struct Row {
    double tas_kt, xtk_nm, expected_deg;
    const char* note;
  } rows[] = {
      {0.0, 1.0, 26.0, "at rest, gain 1.3"},
      {100.0, 1.0, 20.0 * (1.3 - 100.0 / 120.0 * 0.1), "between 0 and 120 kt"},
      {150.0, 1.0, 23.0, "midway 120..180"},
      {220.0, 1.0, 20.0, "gain 1.0 from 220 kt"},
      {250.0, 1.0, 20.0, "flat beyond"},
      {400.0, -1.0, -20.0, "left of the path, past the curve's end"},
      {250.0, 3.5, 60.0, "held at 60"},
      {0.0, -3.5, -60.0, "held at -60"},
  };
  for (const Row& r : rows) EXPECT_NEAR(ComputeSteeringGain(r.tas_kt, r.xtk_nm), r.expected_deg, 1e-9) << r.note;
}

TEST_F(LateralSteeringTest, TheHeadingCommandAddsTheCorrectionLessTheDrift) {
  const FMCPathChunk chunk = EastboundChunk();
  SteeringInputs in = At(0.0, 0.0);
  in.true_airspeed_kt = 250.0;
  in.fde_drift_rad = 2.0 * kRad;
  in.bank_rad = 3.0 * kRad;
  nav_->steeringValid = 1.0;
  nav_->desiredTrackMagnetic = 90.0;
  nav_->cross_track = 1.0;

  ComputeHeadingCommand(*nav_, &chunk, in);
  EXPECT_NEAR(nav_->commanded_track, 90.0 + 20.0 - 2.0, 1e-9);
  EXPECT_NEAR(nav_->commanded_bank, 3.0, 1e-9);

  nav_->approach_state = 2;  // on an approach the same error weighs half as much again
  ComputeHeadingCommand(*nav_, &chunk, in);
  EXPECT_NEAR(nav_->commanded_track, 90.0 + 30.0 - 2.0, 1e-9);

  nav_->desiredTrackMagnetic = 350.0;
  ComputeHeadingCommand(*nav_, &chunk, in);
  EXPECT_NEAR(nav_->commanded_track, 350.0 + 30.0 - 2.0 - 360.0, 1e-9);
}

TEST_F(LateralSteeringTest, TheHeadingCommandIsThePilotsInHeadingModeAndUntouchedWithoutHeadingSteering) {
  const FMCPathChunk straight = EastboundChunk();
  const FMCPathChunk arc = ArcChunk(true);
  const SteeringInputs in = At(0.0, 0.0);
  nav_->desiredTrackMagnetic = 90.0;
  nav_->cross_track = 1.0;
  nav_->commanded_track = 11.0;

  nav_->steeringValid = 0.0;
  ComputeHeadingCommand(*nav_, &straight, in);
  EXPECT_DOUBLE_EQ(nav_->commanded_track, 11.0) << "no chunk steered";

  nav_->steeringValid = 1.0;
  nav_->steer_by_bank = 1;
  ComputeHeadingCommand(*nav_, &arc, in);
  EXPECT_DOUBLE_EQ(nav_->commanded_track, 11.0) << "roll steering";

  nav_->steer_by_bank = 0;
  ComputeHeadingCommand(*nav_, &arc, in);
  EXPECT_NEAR(nav_->commanded_track, 90.0, 1e-9) << "no cross-track correction off a straight chunk";

  nav_->FMCToChunk = -1;
  nav_->hdg_sel_mode = 1;
  nav_->commandedHeading = 275;
  ComputeHeadingCommand(*nav_, nullptr, in);
  EXPECT_DOUBLE_EQ(nav_->commanded_track, 275.0);
}

TEST_F(LateralSteeringTest, HalfANmOutsideARightArcTheTrackTurnsInWithoutFeedForward) {
  SteeringInputs in = At(5.5, 0.0);
  in.track_rad = 107.5 * kRad;
  in.gps_track_rad = 100.0 * kRad;

  SteerArcChunk(*nav_, ArcChunk(true), in, 1.75);

  // Tangent 90 plus 35 x 0.5 toward the centre; roll from the GPS track's
  // 7.5 degree error only.
  EXPECT_EQ(+nav_->steer_by_bank, 1);
  EXPECT_NEAR(nav_->commanded_bank, 7.5 * 1.75, 0.01);
  EXPECT_NEAR(nav_->cross_track, 0.5, 1e-6);
  EXPECT_NEAR(nav_->track_angle_error, 15.0, 1e-4);
  EXPECT_NEAR(nav_->leg_distance_to_go, 5.0 * kPi / 2.0, 1e-3);  // a quarter circle to the east point
  EXPECT_NEAR(nav_->desired_track, 107.5, 1e-9);                  // the arc shows the present track
  EXPECT_DOUBLE_EQ(nav_->toFromIndicator, 1.0);
}

TEST_F(LateralSteeringTest, CloseToTheCircleTheLevelTurnBankIsFedForwardOnEitherHand) {
  const double bank_deg = std::atan(200.0 * 200.0 / (11.26 * 5.2 * 6076.11549)) / kRad;
  for (const bool is_right : {true, false}) {
    const double sense = is_right ? 1.0 : -1.0;
    SteeringInputs in = At(5.2, 0.0);
    in.track_rad = (is_right ? 97.0 : 263.0) * kRad;  // on the turned-in tangent
    in.gps_track_rad = in.track_rad;

    SteerArcChunk(*nav_, ArcChunk(is_right), in, 1.75);

    // The track difference of 0 comes through the binary angles as up to 0.0088 degrees.
    EXPECT_NEAR(nav_->commanded_bank, sense * bank_deg, 0.02) << is_right;
    EXPECT_NEAR(nav_->cross_track, sense * 0.2, 1e-6) << is_right;
    EXPECT_NEAR(nav_->leg_distance_to_go, 5.0 * kPi / 2.0, 1e-3) << is_right;
  }
}

TEST_F(LateralSteeringTest, ArcRollCommandsAreHeldAt25DegreesEitherWay) {
  for (const double gps_track_deg : {20.0, 200.0}) {
    SteeringInputs in = At(5.5, 0.0);
    in.gps_track_rad = gps_track_deg * kRad;
    in.gps_drift_rad = 50.0 * kRad;
    SteerArcChunk(*nav_, ArcChunk(true), in, 1.75);
    EXPECT_NEAR(std::fabs(nav_->commanded_bank), 25.0, 1e-9) << gps_track_deg;
  }
}

TEST_F(LateralSteeringTest, AtTheCentreOfAnArcNoBankIsFedForward) {
  SteeringInputs in = At(0.0, 0.0);
  in.true_airspeed_kt = 0.0;
  in.track_rad = in.gps_track_rad = 90.0 * kRad;
  SteerArcChunk(*nav_, ArcChunk(true), in, 1.75);
  EXPECT_TRUE(std::isfinite(nav_->commanded_bank));
  EXPECT_LE(std::fabs(nav_->commanded_bank), 25.0);
}

// The system's steering step: pacing, the active chunk, heading mode.
class SteeringFms : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  using CFMSSystem::ComputeLateralSteering;
  using CFMSSystem::ComputeSteeringCommand;
  using CFMSSystem::legChangePending;
  using CFMSSystem::predictionCycle;
  using CFMSSystem::steeringOwnVertical;
};

class SteeringStepTest : public SystemTestBed<SteeringFms> {
 protected:
  SteeringStepTest() {
    GetFDESystemData(&registry_)->commendReposition = 0;
    nav_ = GetNavSystemData(&registry_);
  }
  FMCUnitType& Unit(int n) { return system_->block()->FMC[n]; }
  void FlyEastbound(int n) {
    FMCNavType& nav = Unit(n).nav;
    nav.FMCPathChunks[0] = EastboundChunk();
    std::strcpy(nav.FMCPathChunks[0].ident, "EAST");
    nav.FMCPathChunksCount = 1;
    nav.FMCToChunk = 0;
    Unit(n).sensorData.latitude = 1.0 * kNmRad;
    Unit(n).sensorData.longitude = 5.0 * kNmRad;
    Unit(n).sensorData.trueAirspeed = 250.0;
  }
  NavSystemData* nav_;
};

TEST_F(SteeringStepTest, GuidanceIsComputedOnOddCyclesAndAfterASequencedChunk) {
  FlyEastbound(1);
  system_->steeringOwnVertical[1] = 1;

  system_->predictionCycle[1] = 2;
  system_->ComputeLateralSteering(1);
  EXPECT_EQ(system_->steeringOwnVertical[1], 0) << "cleared on every call";
  EXPECT_EQ(+Unit(1).nav.steeringUpdated, 0);

  system_->legChangePending[1] = 1;
  system_->ComputeLateralSteering(1);
  EXPECT_EQ(+Unit(1).nav.steeringUpdated, 1);
  EXPECT_EQ(system_->legChangePending[1], 0);
  EXPECT_NEAR(Unit(1).nav.cross_track, 0.994, 1e-3);
  // Unit 1 fills the second FMS source, unit 0's stays empty.
  EXPECT_EQ(std::string(nav_->NavSources[NavSystem_NAVSOURCE_FMS2].ident, 4), "EAST");
  EXPECT_EQ(+nav_->NavSources[NavSystem_NAVSOURCE_FMS1].ident[0], 0);

  system_->ComputeSteeringCommand(1);
  EXPECT_NEAR(Unit(1).nav.commanded_track, 90.0 + ComputeSteeringGain(250.0, Unit(1).nav.cross_track), 0.01);

  Unit(1).nav.steeringUpdated = 0;
  system_->predictionCycle[1] = 3;
  system_->ComputeLateralSteering(1);
  EXPECT_EQ(+Unit(1).nav.steeringUpdated, 1);
}

TEST_F(SteeringStepTest, WithoutAChunkOrHeadingModeNothingIsWritten) {
  FlyEastbound(0);
  Unit(0).nav.FMCToChunk = -1;
  Unit(0).nav.steer_by_bank = 1;
  nav_->NavSources[NavSystem_NAVSOURCE_FMS1].signal_valid = 1;
  system_->predictionCycle[0] = 1;

  system_->ComputeLateralSteering(0);

  EXPECT_EQ(+Unit(0).nav.steer_by_bank, 1);
  EXPECT_EQ(+nav_->NavSources[NavSystem_NAVSOURCE_FMS1].signal_valid, 1);
}

TEST_F(SteeringStepTest, InHeadingModeWithoutAChunkThePilotsHeadingIsFlownAndTheSourceEmptied) {
  FMCNavType& nav = Unit(0).nav;
  nav.FMCToChunk = -1;
  nav.hdg_sel_mode = 1;
  nav.commandedHeading = 240;
  nav.steer_by_bank = 1;
  nav.steeringValid = 1.0;
  NavSourceType& source = nav_->NavSources[NavSystem_NAVSOURCE_FMS1];
  source.ident[0] = 'X';
  source.signal_valid = source.pointer_valid = source.dme_valid = 1;
  source.needle = 0.7;
  system_->predictionCycle[0] = 1;

  system_->ComputeLateralSteering(0);
  system_->ComputeSteeringCommand(0);

  EXPECT_EQ(+nav.steer_by_bank, 0);
  EXPECT_DOUBLE_EQ(nav.commanded_track, 240.0);
  EXPECT_DOUBLE_EQ(nav.steeringValid, 0.0);
  EXPECT_EQ(source.ident[0], 0);
  EXPECT_EQ(source.signal_valid | source.pointer_valid | source.dme_valid, 0);
  EXPECT_EQ(source.needle_avail, 1);
  EXPECT_DOUBLE_EQ(source.needle, 0.0);
}

TEST_F(SteeringStepTest, AnActiveIndexPastTheChunksBuiltSteersNothing) {
  FlyEastbound(0);
  Unit(0).nav.FMCToChunk = 5000;  // as a damaged situation could leave it
  Unit(0).nav.desired_track = 12.0;
  system_->predictionCycle[0] = 1;

  system_->ComputeLateralSteering(0);
  system_->ComputeSteeringCommand(0);

  EXPECT_DOUBLE_EQ(Unit(0).nav.desired_track, 12.0);
  EXPECT_DOUBLE_EQ(Unit(0).nav.steeringValid, 0.0);
  EXPECT_EQ(+nav_->NavSources[NavSystem_NAVSOURCE_FMS1].needle_avail, 0);
}

}  // namespace
