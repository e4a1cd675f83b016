#include <gtest/gtest.h>

#include <cstring>

#include "tests/fms/NavStepTestBed.h"

namespace {

class NavigationStepTest : public NavStepTestBed {
 protected:
  tFMS_waypoint& PlanEntry(int i) { return Unit().mainFlightPlan.entries[i]; }

  // A plan of four fixes 10 nm apart, east then south, with the leg from
  // entry 0 to entry 1 active and the path built from it.
  void FlyFourFixPlan() {
    const GeoPosition a = Deg(10.0, 10.0);
    const GeoPosition b = ProjectPosition(a, 90.0, 10.0);
    const GeoPosition c = ProjectPosition(b, 180.0, 10.0);
    const GeoPosition d = ProjectPosition(c, 180.0, 10.0);
    Add(0, Entry("IF", 100, a));
    Add(0, Entry("TF", 101, b));
    Add(0, Entry("TF", 102, c));
    Add(0, Entry("TF", 103, d));
    Unit().mainFlightPlan.changed = 1;
    system_->UpdateNavigation(Unit());  // starts the plan and builds its path
    Unit().mainFlightPlan.changed = 0;
    Nav().load_flag = 0;
    system_->UpdateNavigation(Unit());  // makes its first chunk active
    system_->legSequenced[0] = 0;
  }

  // A hold pattern's chunks as the path builder lays them out: 0 the entry
  // leg to the fix, then a circuit of four (1 turn, 2 outbound, 3 turn,
  // 4 inbound with ChunkHoldLoop), then the next entry's chunk 5.
  void FlyHold(const char* code) {
    Add(0, Entry("TF", 200, Deg(10.0, 10.0)));
    Add(0, Entry(code, 201, Deg(10.0, 10.2)));
    Add(0, Entry("TF", 202, Deg(10.0, 10.4)));
    Nav().active_from = PlanEntry(0);
    Nav().active_to = PlanEntry(1);
    Nav().direct_to_entry_id = 202;
    system_->lastToWaypointId[0] = 201;
    for (int i = 0; i < 5; ++i) Straight(0, i, Deg(10.0, 10.0 + 0.01 * i), Deg(10.0, 10.01 + 0.01 * i), 1);
    Nav().FMCPathChunks[0].waypoint = kPathChunkRefTo;
    for (int i = 1; i < 5; ++i) Nav().FMCPathChunks[i].waypoint = kPathChunkRefTo;
    Nav().FMCPathChunks[4].flags |= ChunkHoldLoop;
    Straight(0, 5, Deg(10.0, 10.2), Deg(10.0, 10.4), 2);
  }
  int AdvanceFrom(int chunk) {
    Nav().FMCToChunk = chunk;
    system_->legSequenced[0] = 1;
    system_->CheckLegExtended(Unit());
    return Nav().FMCToChunk;
  }
};

TEST_F(NavigationStepTest, APendingRebuildSkipsTheDecisionsForOnePass) {
  Nav().active_to = Entry("HM", 7, Deg(10.0, 10.0));
  Nav().holdState = 1;
  Nav().load_flag = 1;
  system_->UpdateNavigation(Unit());
  // Only the path was rebuilt (which takes the request).
  EXPECT_EQ(+Nav().holdState, 1);
  EXPECT_EQ(+Nav().load_flag, 0);
  EXPECT_GT(+Nav().FMCPathChunksCount, 0);
  system_->UpdateNavigation(Unit());
  EXPECT_EQ(+Nav().holdState, 2);
}

TEST_F(NavigationStepTest, TheHoldBecomesActiveOnTheHoldLegAndEndsAfterIt) {
  Nav().active_to = Entry("TF", 7);
  Nav().holdState = 1;
  Nav().holdExitRequest = 1;
  system_->UpdateHoldState(Unit());
  EXPECT_EQ(+Nav().holdState, 1);
  EXPECT_EQ(+Nav().holdExitRequest, 0);  // only an active hold can be left

  std::strcpy(Nav().active_to.leg_code, "HF");
  system_->UpdateHoldState(Unit());
  EXPECT_EQ(+Nav().holdState, 2);
  Nav().holdExitRequest = 1;
  system_->UpdateHoldState(Unit());
  EXPECT_EQ(+Nav().holdExitRequest, 1);

  std::strcpy(Nav().active_to.leg_code, "TF");
  system_->UpdateHoldState(Unit());
  EXPECT_EQ(+Nav().holdState, 0);
  EXPECT_EQ(+Nav().holdExitRequest, 0);
}

TEST_F(NavigationStepTest, PositionQualityComparesTheEstimateWithThePhasesRequirement) {
  struct Row {
    uint8_t to_kind, approach_state, missed, manual;
    double rnp_entered, anp;
    uint8_t phase;
    double rnp;
    bool good;
    const char* note;
  };
  const Row rows[] = {
      {4, 0, 0, 0, 0.0, 2.7, 1, 2.8, true, "en route"},
      {2, 0, 0, 0, 0.0, 1.2, 2, 1.0, false, "departure leg: terminal"},
      {3, 2, 0, 0, 0.0, 0.4, 3, 0.5, true, "approach active"},
      {3, 2, 1, 0, 0.0, 0.4, 2, 1.0, true, "missed approach: terminal again"},
      {4, 0, 0, 1, 0.3, 0.25, 1, 0.3, true, "pilot's RNP"},
      {4, 0, 0, 1, 0.3, 0.0, 1, 0.3, false, "no estimate is never good"},
  };
  for (const Row& r : rows) {
    Nav().active_to.entry_kind = r.to_kind;
    Nav().approach_state = r.approach_state;
    Nav().missedApproach = r.missed;
    Nav().rnpManual = r.manual;
    Nav().rnpValue = r.rnp_entered;
    Nav().anpValue = r.anp;
    system_->positionErrorCounter[0] = 5;
    system_->CheckPositionQuality(Unit());
    EXPECT_EQ(+Nav().navPhase, r.phase) << r.note;
    EXPECT_DOUBLE_EQ(Nav().rnpValue, r.rnp) << r.note;
    EXPECT_EQ(system_->positionErrorCounter[0], r.good ? 0u : 6u) << r.note;
  }
}

TEST_F(NavigationStepTest, APoorPositionRaisesTheAlarmAfterThePhasesDelayAndLatchesUntilGoodAgain) {
  Nav().active_to.entry_kind = 4;
  Nav().anpValue = 3.0;
  for (int pass = 1; pass <= 864; ++pass) system_->CheckPositionQuality(Unit());
  EXPECT_EQ(+Nav().positionUncertain, 0);
  system_->CheckPositionQuality(Unit());
  EXPECT_EQ(+Nav().positionUncertain, 1);
  EXPECT_TRUE(system_->Listed(0, "GPS NO RAIM"));
  EXPECT_TRUE(system_->Listed(0, "POSITION UNCERTAIN"));
  // Latched: the counter stops.
  system_->CheckPositionQuality(Unit());
  EXPECT_EQ(system_->positionErrorCounter[0], 865u);

  Nav().anpValue = 0.2;
  system_->CheckPositionQuality(Unit());
  EXPECT_EQ(+Nav().positionUncertain, 0);
  EXPECT_FALSE(system_->Listed(0, "POSITION UNCERTAIN"));
  EXPECT_TRUE(system_->Listed(0, "GPS NO RAIM"));

  // On the approach the alarm comes after 224 passes.
  Nav().approach_state = 2;
  Nav().active_to.entry_kind = 3;
  Nav().anpValue = 0.6;
  for (int pass = 1; pass <= 224; ++pass) system_->CheckPositionQuality(Unit());
  EXPECT_EQ(+Nav().positionUncertain, 0);
  system_->CheckPositionQuality(Unit());
  EXPECT_EQ(+Nav().positionUncertain, 1);
}

TEST_F(NavigationStepTest, ANewPlanStartsOnItsFirstLegUnlessItBeginsWithAGlidePathMarker) {
  Add(0, Entry("IF", 1, Deg(10.0, 10.0)));
  Add(0, Entry("TF", 2, Deg(10.0, 10.2)));
  Unit().mainFlightPlan.changed = 1;
  system_->CheckLegExtended(Unit());
  EXPECT_EQ(+Nav().active_from.id, 1);
  EXPECT_EQ(+Nav().active_to.id, 2);
  EXPECT_EQ(+Nav().direct_to_entry_id, -1);  // entry 1 is the last

  Nav().active_to = tFMS_waypoint{};
  Nav().active_from = tFMS_waypoint{};
  std::strcpy(PlanEntry(1).leg_code, "GP");
  system_->CheckLegExtended(Unit());
  EXPECT_EQ(+Nav().active_to.entry_kind, 0);
}

TEST_F(NavigationStepTest, AFlyByFixIsSequencedAtTheTurnPointOntoTheNextLeg) {
  FlyFourFixPlan();
  ASSERT_EQ(+Nav().active_to.id, 101);
  ASSERT_EQ(+Nav().direct_to_entry_id, 102);
  ASSERT_EQ(+Nav().FMCToChunk, 0);
  const FMCPathChunk first = Nav().FMCPathChunks[0];

  // 1.55 nm before the right-angle turn at 120 kt, with fresh guidance.
  Place(0, ProjectPosition({first.endLat, first.endLon}, 270.0, 1.55), first.course / kRad, 120.0);
  Guidance(0, 1.55);
  ArmSequencing(0);
  system_->UpdateNavigation(Unit());

  EXPECT_EQ(+Nav().active_from.id, 101);
  EXPECT_EQ(+Nav().active_to.id, 102);
  EXPECT_EQ(+Nav().direct_to_entry_id, 103);
  EXPECT_EQ(system_->legChangePending[0], 1);
  // The active path, built in the same step from the new leg, makes its first chunk active.
  EXPECT_EQ(+Nav().FMCToChunk, 0);
  EXPECT_NEAR(Nav().FMCPathChunks[0].course / kRad, 180.0, 0.5);
  Nav().load_flag = 0;
  system_->UpdateNavigation(Unit());
  EXPECT_EQ(+Nav().FMCToChunk, 0);
  EXPECT_NEAR(Nav().FMCPathChunks[0].course / kRad, 180.0, 0.5);
}

TEST_F(NavigationStepTest, TheVnavWaypointIsReportedWhenItsLegIsLeft) {
  FlyFourFixPlan();
  Unit().vnav.active_point.id = 101;
  Nav().FMCToChunk = 0;
  system_->legSequenced[0] = 1;
  system_->CheckLegExtended(Unit());
  EXPECT_EQ(+Nav().active_to.id, 102);
  EXPECT_EQ(+Nav().vnav_leg_restart, 1);
}

TEST_F(NavigationStepTest, TheEndOfTheRouteKeepsTheLastLegAndWarnsOnceItsEndIsBehind) {
  Add(0, Entry("IF", 1, Deg(10.0, 10.0)));
  Add(0, Entry("TF", 2, Deg(10.0, 10.2)));
  Nav().active_from = PlanEntry(0);
  Nav().active_to = PlanEntry(1);
  system_->lastToWaypointId[0] = 2;
  Straight(0, 0, Deg(10.0, 10.0), Deg(10.0, 10.2), 1);
  Nav().FMCToChunk = 0;
  for (double relative_bearing : {45.0, 95.0}) {
    Nav().relativeBearingToGo = relative_bearing;
    Nav().load_flag = 0;
    system_->legSequenced[0] = 1;
    system_->CheckLegExtended(Unit());
    EXPECT_EQ(+Nav().load_flag, 1);
    EXPECT_EQ(+Nav().FMCToChunk, 0);
    EXPECT_EQ(+Nav().active_to.id, 2);
    EXPECT_EQ(system_->legSequenced[0], 1);
    EXPECT_EQ(system_->Listed(0, "CURRENT LEG EXTENDED"), relative_bearing > 90.0);
  }
}

// Before a discontinuity the path goes on with the entries beyond it, but the
// TO entry's last chunk is the end of the leg: flown on, extended, as at the
// plan's end, not restarted at the TO entry's first chunk.
TEST_F(NavigationStepTest, TheLastFixBeforeADiscontinuityIsTheEndOfTheRoute) {
  Add(0, Entry("IF", 1, Deg(10.0, 10.0)));
  Add(0, Entry("TF", 2, Deg(10.0, 10.2)));
  Add(0, Entry("GP", 3));
  Add(0, Entry("IF", 4, Deg(10.5, 10.5)));
  Add(0, Entry("TF", 5, Deg(10.5, 10.7)));
  Nav().active_from = PlanEntry(0);
  Nav().active_to = PlanEntry(1);
  Nav().direct_to_entry_id = 3;
  system_->lastToWaypointId[0] = 2;
  Straight(0, 0, Deg(10.0, 10.0), Deg(10.0, 10.2), 1);
  Straight(0, 1, Deg(10.5, 10.5), Deg(10.5, 10.7), 2);
  Nav().FMCPathChunks[0].waypoint = kPathChunkRefTo;
  Nav().FMCPathChunks[1].waypoint = PathChunkEntryRef(4);
  Nav().FMCToChunk = 0;
  for (double relative_bearing : {45.0, 95.0}) {
    Nav().relativeBearingToGo = relative_bearing;
    Nav().load_flag = 0;
    system_->legSequenced[0] = 1;
    system_->CheckLegExtended(Unit());
    EXPECT_EQ(+Nav().FMCToChunk, 0);
    EXPECT_EQ(+Nav().active_to.id, 2);
    EXPECT_EQ(+Nav().direct_to_entry_id, 3);
    EXPECT_EQ(system_->Listed(0, "CURRENT LEG EXTENDED"), relative_bearing > 90.0);
  }
}

// A last direct-to-fix leg follows the aircraft until shortly before its
// fix, then is held, and past the fix is flown on as it stands: built again
// from the present position it would lead back to the fix, round and round.
TEST_F(NavigationStepTest, ALastDirectToFixLegIsHeldNearItsFixAndFlownOnPastIt) {
  Add(0, Entry("IF", 1, Deg(10.0, 10.0)));
  Add(0, Entry("DF", 2, Deg(10.0, 10.2)));
  Nav().active_from = PlanEntry(0);
  Nav().active_to = PlanEntry(1);
  Nav().direct_to_entry_id = -1;
  system_->lastToWaypointId[0] = 2;
  Nav().FMCPathChunksCount = 1;  // as the full rebuild leaves it
  Nav().FMCToChunk = 0;
  Nav().toFromIndicator = 1.0;
  auto fly_at = [&](GeoPosition p, double to_go_nm) {
    Unit().sensorData.latitude = p.lat_rad;
    Unit().sensorData.longitude = p.lon_rad;
    Nav().leg_distance_to_go = to_go_nm;
    system_->BuildActivePath(Unit());
  };
  const GeoPosition far = Deg(10.0, 10.1);
  fly_at(far, 5.9);
  EXPECT_DOUBLE_EQ(Nav().FMCPathChunks[0].startLon, far.lon_rad);  // from the present position
  fly_at(Deg(10.0, 10.17), 1.8);
  EXPECT_DOUBLE_EQ(Nav().FMCPathChunks[0].startLon, far.lon_rad);  // held near the fix

  // Past it, at the end of the route: the chunk is kept, no rebuild asked.
  Nav().toFromIndicator = 2.0;
  fly_at(Deg(10.0, 10.25), 3.0);
  EXPECT_DOUBLE_EQ(Nav().FMCPathChunks[0].startLon, far.lon_rad);
  Nav().relativeBearingToGo = 175.0;
  Nav().load_flag = 0;
  system_->legSequenced[0] = 1;
  system_->CheckLegExtended(Unit());
  EXPECT_EQ(+Nav().load_flag, 0);
  EXPECT_EQ(+Nav().FMCToChunk, 0);
  EXPECT_EQ(+Nav().active_to.id, 2);
}

TEST_F(NavigationStepTest, PathEntriesThePlanNoLongerHoldsAreEmptied) {
  Add(0, Entry("IF", 1, Deg(10.0, 10.0)));
  Nav().active_from = Entry("TF", -1);
  Nav().active_to = Entry("TF", 55, Deg(10.0, 10.2));
  Nav().direct_to_entry_id = 56;
  system_->CheckLegExtended(Unit());
  EXPECT_EQ(+Nav().active_to.entry_kind, 0);
  EXPECT_EQ(+Nav().active_to.id, -1);
  EXPECT_EQ(+Nav().active_from.id, -1);
  EXPECT_EQ(+Nav().direct_to_entry_id, -1);
}

TEST_F(NavigationStepTest, AnInterceptLegHasNoFixUntilItIsLeftAtThePresentPosition) {
  Add(0, Entry("IF", 1, Deg(10.0, 10.0)));
  Add(0, Entry("CI", 2, Deg(10.0, 10.2)));
  Add(0, Entry("TF", 3, Deg(10.0, 10.4)));
  Nav().active_from = PlanEntry(0);
  Nav().active_to = PlanEntry(1);
  Nav().direct_to_entry_id = 3;
  system_->lastToWaypointId[0] = 2;
  Straight(0, 0, Deg(10.0, 10.0), Deg(10.0, 10.2), 1);
  Straight(0, 1, Deg(10.0, 10.2), Deg(10.0, 10.4), 2);
  Nav().FMCToChunk = 0;
  fde_->flightInstrumentData.magVar_rad = -0.05;
  Place(0, Deg(10.01, 10.15), 90.0, 150.0);

  system_->CheckLegExtended(Unit());
  EXPECT_EQ(+Nav().active_to.fix.kind, 0);
  EXPECT_EQ(+Nav().active_to.fix.lat, 0.0);

  system_->legSequenced[0] = 1;
  system_->CheckLegExtended(Unit());
  // The leg left is now the from entry, ending where the aircraft was.
  EXPECT_EQ(+Nav().active_from.id, 2);
  EXPECT_EQ(+Nav().active_from.fix.kind, 1);
  EXPECT_EQ(+Nav().active_from.fix.rowId, -1);
  EXPECT_DOUBLE_EQ(Nav().active_from.fix.lat, 10.01 * kRad);
  EXPECT_DOUBLE_EQ(Nav().active_from.fix.lon, 10.15 * kRad);
  EXPECT_DOUBLE_EQ(Nav().active_from.fix.magVar, -0.05);
  EXPECT_EQ(+Nav().active_to.id, 3);
}

TEST_F(NavigationStepTest, AHoldCircuitRepeatsUntilTheExitIsRequested) {
  FlyHold("HM");
  Nav().holdState = 2;
  EXPECT_EQ(AdvanceFrom(0), 1);
  EXPECT_EQ(AdvanceFrom(3), 4);
  EXPECT_EQ(AdvanceFrom(4), 1);  // back to the turn onto the outbound leg
  EXPECT_EQ(+Nav().active_to.id, 201);

  // The loop flag on chunk 2 would step back before chunk 0: it stays.
  Nav().FMCPathChunks[2].flags |= ChunkHoldLoop;
  EXPECT_EQ(AdvanceFrom(2), 2);
  Nav().FMCPathChunks[2].flags &= ~ChunkHoldLoop;

  // After the exit request the circuit's end leads onto the next entry.
  Nav().holdExitRequest = 1;
  EXPECT_EQ(AdvanceFrom(4), -1);
  EXPECT_EQ(+Nav().active_to.id, 202);
  EXPECT_EQ(+Nav().load_flag, 1);
}

// A hold whose circuit is the last chunk built (a direct-to hold leaves no
// next entry) circles until the exit is asked: at the plan's end its inbound
// leg is then flown on, extended.
TEST_F(NavigationStepTest, AHoldWithNothingAfterItCirclesUntilTheExitIsRequested) {
  FlyHold("HM");
  Unit().mainFlightPlan.count = 2;  // the hold's fix ends the plan
  Nav().FMCPathChunksCount = 5;
  Nav().direct_to_entry_id = -1;
  Nav().holdState = 2;
  for (int circuit = 0; circuit < 3; ++circuit) EXPECT_EQ(AdvanceFrom(4), 1) << "circuit " << circuit;
  EXPECT_EQ(+Nav().active_to.id, 201);

  Nav().holdExitRequest = 1;
  EXPECT_EQ(AdvanceFrom(4), 4) << "the inbound leg flown on, extended";
  EXPECT_EQ(+Nav().active_to.id, 201);
}

TEST_F(NavigationStepTest, AHoldToAnAltitudeRepeatsUntilTheAltitudeIsReached) {
  FlyHold("HA");
  Nav().active_to.altitude = 5000;
  Nav().active_to.altitude_kind = 1;
  Nav().holdState = 2;
  Nav().holdExitRequest = 1;
  adc_->ADC[0].outputs.altitude = 4500.0;
  EXPECT_EQ(AdvanceFrom(4), 1);  // climbing: the exit request waits
  EXPECT_EQ(+Nav().active_to.id, 201);

  adc_->ADC[0].outputs.altitude = 5000.0;
  Nav().holdState = 0;
  Nav().holdExitRequest = 0;
  EXPECT_EQ(AdvanceFrom(4), -1);
  EXPECT_EQ(+Nav().active_to.id, 202);
}

TEST_F(NavigationStepTest, AProcedureHoldWithoutArmedHoldIsFlownOnceAround) {
  FlyHold("HF");
  Nav().holdState = 0;
  EXPECT_EQ(AdvanceFrom(0), 1);  // at the fix: into the circuit
  EXPECT_EQ(+Nav().active_to.id, 201);
  EXPECT_EQ(AdvanceFrom(1), 2);
  EXPECT_EQ(AdvanceFrom(4), -1);
  EXPECT_EQ(+Nav().active_to.id, 202);
}

TEST_F(NavigationStepTest, ANewActiveWaypointFromOutsideRestartsThePathAtItsFirstChunk) {
  FlyFourFixPlan();
  Nav().FMCToChunk = 1;
  Nav().active_to = PlanEntry(3);  // a direct-to
  system_->CheckLegExtended(Unit());
  EXPECT_EQ(+Nav().FMCToChunk, 0);
  EXPECT_EQ(system_->lastToWaypointId[0], 103);
}

TEST_F(NavigationStepTest, AnActiveChunkBeyondThePathFromASituationIsDropped) {
  FlyFourFixPlan();
  Nav().FMCToChunk = 150;
  system_->CheckLegExtended(Unit());
  EXPECT_EQ(+Nav().FMCToChunk, 0);
  Nav().FMCPathChunksCount = 60000;  // more than the chunk array holds
  Nav().FMCToChunk = 199;
  system_->legSequenced[0] = 1;
  system_->CheckLegExtended(Unit());
  EXPECT_LT(+Nav().FMCToChunk, FMCNavType::kMaxChunks);
}

}  // namespace
