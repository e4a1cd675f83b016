/*
 * Checks how the direct-to and PVOR pages build a new active leg from a plan entry, a database
 * facility or typed courses. Each test opens its page through NAV, enters fields or presses keys,
 * and then examines the active FROM and TO, the NEXT entry's id and the page asked for. A TO
 * copied from the plan keeps its id, while every other new FROM or TO needs an id that no plan
 * entry has. The last test strains that rule by repeating the random draws.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/fms/cdu/CduLateralKeysTestBed.h"

namespace {

using namespace cdu_key;
constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageNav = 18;
constexpr uint16_t kPageNavLeg = 19;
constexpr uint16_t kPageDirectTo = 22;
constexpr uint16_t kPageHolding = 24;
constexpr uint16_t kPagePvor = 25;
constexpr uint16_t kPvorWaypointId = 10001;
constexpr uint16_t kPvorTrackId = 10002;
constexpr uint16_t kPvorInboundId = 10003;
constexpr uint16_t kPvorOutboundId = 10004;
// The same value seeds the test bed and the last test, which is what makes the draws repeat.
constexpr uint32_t kSeed = 1618;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The direct-to and PVOR keys with a plan W1..W5 flown from W1 to W2; the
// pages opened from NAV by whole passes.
class CduDirectToKeysTest : public CduLateralKeysTestBed {
 protected:
  // FROM and TO are copies of W1 and W2, while NEXT is only an id, that of W3. The present
  // position is given in radians and later serves as the PVOR leg's starting point.
  CduDirectToKeysTest() : CduLateralKeysTestBed(kSeed) {
    AppendPlanEntries(5);
    Nav().active_from = Plan().entries[0];
    Nav().active_to = Plan().entries[1];
    Nav().direct_to_entry_id = Plan().entries[2].id;
    Unit().sensorData.latitude = 46.5 * kRadiansPerDegree;
    Unit().sensorData.longitude = 10.5 * kRadiansPerDegree;
  }

  tFMS_waypoint& Pvor() { return Cdu().pvor_entry; }
  // The page opened from NAV, so that RETURN has a page to go back to.
  void Open(uint16_t page) {
    // The jump needs a pass of its own: the page call in the next pass is then made from NAV,
    // which becomes the page to return to.
    Events().page_jump_request = kPageNav;
    RunPasses(1);
    Events().page_call_request = page;
    RunPasses(1);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(+Events().page_id, page);
  }
};

TEST_F(CduDirectToKeysTest, DirectToAPlanEntryContinuesThePlanFromThere) {
  Open(kPageDirectTo);
  // The turn is chosen before the waypoint, because completing the field activates the leg with
  // the direction held at that moment.
  Press(kR2);
  EXPECT_EQ(+Cdu().dto_turn_direction, 2);
  const tFMS_waypoint w3 = Plan().entries[2];
  // Plan numbers count from 1, so "3" is entries[2].
  Complete(0, 3, "3");

  const tFMS_waypoint& to = Nav().active_to;
  EXPECT_STREQ(to.leg_code, "DF");
  EXPECT_EQ(+to.id, +w3.id) << "TO is plan entry 3";
  EXPECT_FLOAT_EQ(+to.course, +w3.course);
  EXPECT_FLOAT_EQ(+to.distance, +w3.distance);
  EXPECT_STREQ(to.fix.ident, "W3");
  EXPECT_EQ(to.entry_kind, 4);
  EXPECT_EQ(to.turn_direction, 2) << "RIGHT";
  const tFMS_waypoint& from = Nav().active_from;
  EXPECT_STREQ(from.fix.ident, "(PPOS)");
  EXPECT_EQ(from.turn_direction, 2);
  EXPECT_DOUBLE_EQ(+from.fix.lat, +w3.fix.lat) << "its position stays the target's";
  EXPECT_FALSE(IsPlanId(from.id));
  // NEXT becomes the entry after the target, here W4. For the last entry there is none, and the id
  // is -1.
  EXPECT_EQ(+Nav().direct_to_entry_id, +Plan().entries[3].id);
  EXPECT_EQ(+Events().page_call_request, kPageNav);
  EXPECT_EQ(+Events().return_depth, 0);
  RunPasses(1);
  EXPECT_EQ(+Events().page_id, kPageNav);

  // By ident to the last entry: no NEXT.
  Open(kPageDirectTo);
  Complete(0, 0, "W5");
  EXPECT_EQ(+Nav().active_to.id, +Plan().entries[4].id);
  EXPECT_EQ(+Nav().direct_to_entry_id, -1);
  EXPECT_EQ(Nav().active_to.turn_direction, 0) << "AUTO again on a new visit";
}

TEST_F(CduDirectToKeysTest, DirectToASearchedFacilityIsALoneLegWhoseNextComesFromNavLeg) {
  Open(kPageDirectTo);
  Complete(0, 0, "ZZZZZ");
  EXPECT_EQ(+Events().page_call_request, kPageAccept) << "found nowhere: ACCEPT with the database's list";
  EXPECT_EQ(+nav_->searchCount[0], 0);
  // The call to the ACCEPT page is withdrawn before a pass can carry it out, so the direct-to page
  // stays open for the pick.
  Events().page_call_request = 0;

  // A target from the plan gave kind 4 in the test above; presetting 3 shows that a facility
  // leaves the kind alone.
  Nav().active_to.entry_kind = 3;
  Nav().approach_state = 2;
  const int32_t next = Nav().direct_to_entry_id;
  Press(kR1);
  Pick(FacilityAt("HMV", 47.2, 11.3, 2));
  const tFMS_waypoint& to = Nav().active_to;
  EXPECT_STREQ(to.leg_code, "DF");
  EXPECT_STREQ(to.fix.ident, "HMV");
  EXPECT_NE(+to.fix.magVar, 0.0);
  EXPECT_EQ(to.entry_kind, 3) << "the previous TO's kind";
  EXPECT_EQ(to.turn_direction, 1);
  EXPECT_FALSE(IsPlanId(to.id));
  EXPECT_STREQ(Nav().active_from.fix.ident, "(PPOS)");
  EXPECT_FALSE(IsPlanId(Nav().active_from.id));
  EXPECT_NE(+Nav().active_from.id, +to.id);
  EXPECT_EQ(+Nav().direct_to_entry_id, next) << "NEXT as it was";
  EXPECT_EQ(Nav().approach_state, 1);
  EXPECT_EQ(+Events().page_call_request, kPageNavLeg);
  EXPECT_EQ(Cdu().nav_leg_selector, 2) << "NAV LEG opens on NEXT";
  // The pick is used up, so the same facility is not taken a second time.
  EXPECT_EQ(Cdu().list_pick, -1);
}

TEST_F(CduDirectToKeysTest, DirectToPageKeys) {
  const struct {
    uint8_t key;
    int32_t turn;
    uint16_t page_call;
    uint16_t page;
  } cases[] = {
      {kR1, 1, 0, kPageDirectTo}, {kR2, 2, 0, kPageDirectTo}, {kR3, 0, 0, kPageDirectTo},
      {kR4, 0, kPageHolding, kPageDirectTo}, {kL5, 0, kPagePvor, kPageDirectTo}, {kR5, 0, 0, kPageNav},
  };
  for (const auto& c : cases) {
    Open(kPageDirectTo);
    // R3 must bring the direction back to 0, so it starts from 1; the other keys start from 0.
    Cdu().dto_turn_direction = c.key == kR3 ? 1 : 0;
    Unit().interfce.page_changed = 0;
    Press(c.key);
    EXPECT_EQ(+Cdu().dto_turn_direction, c.turn) << +c.key;
    EXPECT_EQ(+Events().page_call_request, c.page_call) << +c.key;
    // RETURN has already changed the page here, while holding and PVOR are only asked for and the
    // page stays open.
    EXPECT_EQ(+Events().page_id, c.page) << +c.key;
    EXPECT_EQ(Unit().interfce.page_changed, 1) << +c.key;
  }
}

// The rows build on each other. An inbound radial is flown towards the station, so 90 becomes
// course 270 and 270 becomes 90; an outbound radial keeps its value and makes an FM leg. 360 is
// stored as 0. The refused 361 and -1 change nothing, so their rows expect the leg and course of
// the row before.
TEST_F(CduDirectToKeysTest, PvorCoursesAndTheirLimits) {
  Open(kPagePvor);
  const struct {
    uint16_t field;
    double value;
    const char* leg;
    float course;
  } cases[] = {
      {kPvorTrackId, 360, "CF", 0.0f},    {kPvorInboundId, 90, "CF", 270.0f}, {kPvorInboundId, 270, "CF", 90.0f},
      {kPvorOutboundId, 360, "FM", 0.0f}, {kPvorTrackId, 361, "FM", 0.0f},    {kPvorOutboundId, 45, "FM", 45.0f},
      {kPvorTrackId, -1, "FM", 45.0f},
  };
  for (const auto& c : cases) {
    Complete(c.field, c.value);
    EXPECT_STREQ(Pvor().leg_code, c.leg) << c.field << " " << c.value;
    EXPECT_FLOAT_EQ(+Pvor().course, c.course) << c.field << " " << c.value;
  }
}

TEST_F(CduDirectToKeysTest, PvorAcceptIsRefusedUntilDefinedAndThenFliesTheLeg) {
  Open(kPagePvor);
  const tFMS_waypoint before_to = Nav().active_to;
  Press(kL5);
  Complete(kPvorTrackId, 100);
  // A course alone is not enough: without a waypoint the accept key leaves the active leg alone.
  Press(kL5);
  EXPECT_EQ(+Nav().active_to.id, +before_to.id) << "no waypoint yet";
  EXPECT_EQ(+Nav().pvorModeActive, 0);

  // The waypoint by plan number, then the inbound radial.
  Complete(kPvorWaypointId, 4, "4");
  EXPECT_STREQ(Pvor().fix.ident, "W4");
  EXPECT_STREQ(Pvor().navaid.ident, "W4");
  Complete(kPvorInboundId, 90);
  Nav().approach_state = 2;
  // The two values set here differ from the -1 and 0 expected after accepting, so that the resets
  // can be seen.
  Nav().FMCToChunk = 3;
  // ENTER accepts the leg just as L5 does elsewhere in this test.
  Press(kEnter);

  const tFMS_waypoint& from = Nav().active_from;
  EXPECT_STREQ(from.fix.ident, "(PVOR)");
  EXPECT_STREQ(from.leg_code, "TF");
  EXPECT_EQ(from.entry_kind, 4);
  EXPECT_DOUBLE_EQ(+from.fix.lat, +Unit().sensorData.latitude);
  EXPECT_DOUBLE_EQ(+from.fix.lon, +Unit().sensorData.longitude);
  const tFMS_waypoint& to = Nav().active_to;
  EXPECT_STREQ(to.leg_code, "CF");
  EXPECT_FLOAT_EQ(+to.course, 270.0f);
  EXPECT_STREQ(to.fix.ident, "W4");
  EXPECT_NE(+to.fix.magVar, 0.0);
  EXPECT_FALSE(IsPlanId(to.id)) << "not the id of W4, which it does not copy";
  EXPECT_FALSE(IsPlanId(from.id));
  EXPECT_NE(+to.id, +from.id);
  EXPECT_EQ(+Nav().FMCToChunk, -1);
  EXPECT_EQ(+Nav().direct_to_entry_id, -1);
  EXPECT_EQ(Nav().approach_state, 0);
  EXPECT_EQ(+Nav().pvorModeActive, 1);
  EXPECT_EQ(+Events().page_call_request, kPageNav);

  // An outbound radial opens NAV LEG on its NEXT field; the waypoint from the database.
  Open(kPagePvor);
  Pick(FacilityAt("HMV", 47.2, 11.3, 2));
  EXPECT_STREQ(Pvor().fix.ident, "HMV");
  EXPECT_EQ(Cdu().list_pick, -1);
  Complete(kPvorOutboundId, 30);
  // The pick only filled in the PVOR waypoint; the leg becomes active with this key.
  Press(kL5);
  EXPECT_STREQ(Nav().active_to.leg_code, "FM");
  EXPECT_EQ(+Events().page_call_request, kPageNavLeg);
  EXPECT_EQ(Cdu().nav_leg_selector, 2);
}

TEST_F(CduDirectToKeysTest, ARepeatingGeneratorNeverGivesAFromOrToAPlanEntrysId) {
  // Reseeded, the generator gives again the draws behind the plan's ids.
  for (int round = 0; round < 3; ++round) {
    // Adds the round's number to the message of a failure inside the loop.
    SCOPED_TRACE(round);
    // The seed is set again before each way of making a leg, so each one meets the draws that
    // produced the plan's ids. An id taken without comparing it with the plan would collide here.
    rng_.Seed(kSeed);
    Open(kPageDirectTo);
    Pick(FacilityAt("HMV", 47.2, 11.3, 2));
    EXPECT_FALSE(IsPlanId(Nav().active_to.id));
    EXPECT_FALSE(IsPlanId(Nav().active_from.id));

    rng_.Seed(kSeed);
    Open(kPagePvor);
    Complete(kPvorWaypointId, 2, "2");
    Complete(kPvorTrackId, 20);
    Press(kL5);
    EXPECT_FALSE(IsPlanId(Nav().active_to.id));
    EXPECT_FALSE(IsPlanId(Nav().active_from.id));

    rng_.Seed(kSeed);
    Open(kPageDirectTo);
    // Only FROM needs a new id in this case, as TO is a copy of W2.
    Complete(0, 2, "2");
    EXPECT_EQ(+Nav().active_to.id, +Plan().entries[1].id) << "a copy keeps its id";
    EXPECT_FALSE(IsPlanId(Nav().active_from.id));
  }
}

}  // namespace
