/*
 * Checks how flight plan entries are made, inserted, removed and cleared, chiefly that no id
 * occurs twice in a plan. Ids come from random draws, so the fixture gives the system one seeded
 * generator and keeps a twin with the same seed; a test that predicts an id must take from the
 * twin each draw the system has taken. Entries are made first, with an id of their own, and then
 * inserted, which stores a copy and prepares the caller's buffer for the next insertion. Refusals
 * are proved by comparing the whole plan byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "framework/Random.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr uint32_t kSeed = 4711;

// Cuts the ident to nine characters and turns degrees into radians. The variation stays 0, which
// the entry code takes as not yet known.
NavSearchResult Facility(const char* ident, double lat_deg, double lon_deg, uint8_t kind = 1, int32_t row = 7) {
  NavSearchResult r{};
  std::snprintf(r.ident, sizeof r.ident, "%.9s", ident);
  r.lat = lat_deg * kDegToRad;
  r.lon = lon_deg * kDegToRad;
  r.kind = kind;
  r.rowId = row;
  return r;
}

// The entry operations on unit 0's plan, with the id generator seeded and
// a twin of it that predicts the ids.
class FlightPlanEntriesTest : public CduTestBed {
 protected:
  // Both generators are already constructed here, since members are initialised before the
  // constructor's body runs.
  FlightPlanEntriesTest() {
    system_->SetRandom(random_);
    StatesTimeType& t = GetStatesSystemData(&registry_)->time_GMT;
    t.year = 2025;
    t.month = 11;
    t.day_of_the_month = 16;
  }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
  // A new en-route entry at a waypoint of that ident.
  tFMS_waypoint Entry(const char* ident) {
    // The result is kept in a member because MakeFixLegEntry also writes the variation back into
    // it. Each call takes two draws from the generator.
    scratch_ = Facility(ident, 48.0, 11.0);
    tFMS_waypoint w{};
    system_->MakeFixLegEntry(scratch_, w);
    return w;
  }
  // Inserts at 0 to n - 1, so entries already there move behind the new ones. With 3 in the plan,
  // Fill(128) stores 125 and the last three are refused. The changed flag is cleared at the end so
  // that a test sees only its own changes.
  void Fill(int n) {
    for (int i = 0; i < n; ++i) {
      char ident[8];
      snprintf(ident, sizeof ident, "W%03d", i % 1000);
      tFMS_waypoint w = Entry(ident);
      system_->InsertPlanEntry(Plan(), i, w);
    }
    Plan().changed = 0;
  }

  Random15 random_{kSeed};
  Random15 twin_{kSeed};
  NavSearchResult scratch_{};
};

TEST_F(FlightPlanEntriesTest, AFixLegEntryTakesTheResultWithItsMagneticVariationAndANewId) {
  NavSearchResult result = Facility("ABC", 48.0, 11.0, 2, 33);
  tFMS_waypoint entry;
  // Filling the buffer with a nonzero pattern shows up any byte the function fails to write; a
  // zeroed buffer would hide it.
  std::memset(&entry, 0x5A, sizeof entry);
  system_->MakeFixLegEntry(result, entry);

  const double expected = nav_->GetMagneticVariation(result.lat, result.lon, 0);
  // Zero also means a missing variation, so the comparisons below prove something only if the
  // expected value is not zero.
  ASSERT_NE(expected, 0.0);
  EXPECT_DOUBLE_EQ(+result.magVar, expected) << "the result gets the variation too";
  EXPECT_EQ(0, std::memcmp(&entry.fix, &result, sizeof result));
  // The two declarators are evaluated from left to right, so a is the first draw and b the second.
  const int32_t a = twin_.Next(), b = twin_.Next();
  EXPECT_EQ(+entry.id, a + b + 8846);
  EXPECT_STREQ(entry.leg_code, "TF");
  EXPECT_EQ(entry.entry_kind, 4);
  EXPECT_EQ(entry.leg_category, 5);
  EXPECT_EQ(entry.fly_over, 0);
  EXPECT_EQ(entry.navaid.kind, 0) << "the rest of the entry is zeroed";
  EXPECT_EQ(+entry.altitude, 0);

  // A variation already known is kept.
  NavSearchResult known = Facility("DEF", 10.0, 10.0);
  known.magVar = 0.25;
  system_->MakeFixLegEntry(known, entry);
  EXPECT_DOUBLE_EQ(+known.magVar, 0.25);
  EXPECT_DOUBLE_EQ(+entry.fix.magVar, 0.25);
}

TEST_F(FlightPlanEntriesTest, MarkersCarryTheirTextKindAndCategory) {
  // Kind 13 marks a gap in a result list. It becomes a GP leg with its fix kind cleared, and
  // MakeDiscontinuityEntry below then sets the text and puts kind 13 back.
  NavSearchResult gap = Facility("", 0, 0, 13);
  tFMS_waypoint entry;
  std::memset(&entry, 0x5A, sizeof entry);
  system_->MakeFixLegEntry(gap, entry);
  EXPECT_STREQ(entry.leg_code, "GP");
  EXPECT_EQ(+entry.id, 0) << "a marker from a list result has no id of its own";
  EXPECT_EQ(entry.fix.kind, 0);
  EXPECT_EQ(entry.leg_category, 5);

  tFMS_waypoint& out = system_->MakeDiscontinuityEntry(entry, "*GAP*", 4);
  EXPECT_EQ(&out, &entry);
  EXPECT_STREQ(entry.fix.ident, "*GAP*");
  EXPECT_STREQ(entry.navaid.ident, "*GAP*");
  EXPECT_EQ(entry.fix.kind, 13);
  EXPECT_EQ(+entry.fix.magVar, 0.0);
  EXPECT_EQ(entry.entry_kind, 4);
  EXPECT_EQ(entry.leg_category, 1);
  EXPECT_STREQ(entry.leg_code, "GP");
  // The twin has not been drawn from before in this test, so a match also proves that the marker
  // made from the list result took no draw.
  const int32_t a = twin_.Next(), b = twin_.Next();
  EXPECT_EQ(+entry.id, a + b + 8846);
}

TEST_F(FlightPlanEntriesTest, InsertionPrependsAppendsAndLeavesTheOtherEntriesAsTheyWere) {
  Fill(3);
  const tFMS_flight_plan before = Plan();

  tFMS_waypoint first = Entry("FIRST");
  system_->InsertPlanEntry(Plan(), 0, first);
  tFMS_waypoint last = Entry("LAST");
  // An index equal to the count is valid and appends.
  system_->InsertPlanEntry(Plan(), Plan().count, last);

  ASSERT_EQ(+Plan().count, 5);
  EXPECT_EQ(Plan().changed, 1);
  EXPECT_STREQ(Plan().entries[0].fix.ident, "FIRST");
  EXPECT_STREQ(Plan().entries[4].fix.ident, "LAST");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(0, std::memcmp(&Plan().entries[i + 1], &before.entries[i], sizeof(tFMS_waypoint))) << i;
}

TEST_F(FlightPlanEntriesTest, TheSameBufferInsertedTwiceGivesTwoEntriesWithDifferentIds) {
  tFMS_waypoint w = Entry("ABC");
  w.airwayRef = 12;
  const int32_t made_id = w.id;
  twin_.Next();  // the twin follows the draws of Entry
  twin_.Next();

  system_->InsertPlanEntry(Plan(), 0, w);
  // At index 0 the first draw is multiplied by 0 but is still taken, so the twin must take it too.
  // At index 1 the id becomes 6 + scaled2 + offset2 + 8846.
  const int32_t scaled = twin_.Next(), offset = twin_.Next();
  EXPECT_EQ(+w.id, 0 * 6 + 0 * scaled + offset + 8846) << "the caller's copy gets the next id";
  EXPECT_EQ(+w.airwayRef, 0) << "and loses its airway";
  EXPECT_EQ(+Plan().entries[0].id, made_id);
  EXPECT_EQ(+Plan().entries[0].airwayRef, 12) << "the stored entry keeps what it was given";

  const int32_t second_id = w.id;
  system_->InsertPlanEntry(Plan(), 1, w);
  const int32_t scaled2 = twin_.Next(), offset2 = twin_.Next();
  EXPECT_EQ(+Plan().entries[1].id, second_id);
  EXPECT_NE(+Plan().entries[0].id, +Plan().entries[1].id);
  EXPECT_EQ(+w.id, 1 * 6 + 1 * scaled2 + offset2 + 8846);
}

TEST_F(FlightPlanEntriesTest, AFullPlanNeverHoldsOneIdTwice) {
  // Without a check about one full plan in seven holds an id twice; these
  // seeds include plans where two draws meet.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    random_.Seed(seed);
    Plan().count = 0;
    Fill(tFMS_flight_plan::kMaxEntries);
    ASSERT_EQ(+Plan().count, 128);
    std::set<int32_t> ids;
    // The set drops repeats, so its size equals the count only if all ids differ.
    for (int i = 0; i < Plan().count; ++i) ids.insert(+Plan().entries[i].id);  // packed: copied out
    EXPECT_EQ(ids.size(), 128u) << "seed " << seed;
  }

  // The caller's next id is not one the plan already holds either.
  random_.Seed(kSeed);
  Plan().count = 0;
  tFMS_waypoint w = Entry("ABC");
  for (int i = 0; i < 100; ++i) {
    // Inserting at index 0 each time leaves the next id to depend on a single draw plus 8846,
    // which makes clashes more likely than at rising indices.
    system_->InsertPlanEntry(Plan(), 0, w);
    for (int k = 0; k < Plan().count; ++k) ASSERT_NE(+Plan().entries[k].id, +w.id) << i;
  }
}

TEST_F(FlightPlanEntriesTest, AGeneratorThatRepeatsItselfNeverGivesAnIdThePlanHolds) {
  Fill(3);
  const int32_t held[3] = {Plan().entries[0].id, Plan().entries[1].id, Plan().entries[2].id};
  // A double that gives again the plan's ids (as pairs of draws), then 7 and 0.
  std::vector<int32_t> draws = {held[2] - 8846, 0, 0, held[0] - 8846, held[1] - 8846, 0, 7, 0};
  size_t next = 0;
  // at() throws once the list is used up, so one draw too many fails the test instead of reading
  // past the end.
  auto draw = [&] { return draws.at(next++); };

  tFMS_waypoint made{};
  made.id = -1;  // a page-made entry without an id
  GiveUniqueEntryId(Plan(), Plan().count, made, draw);
  EXPECT_EQ(+made.id, 8846 + 7);
  EXPECT_EQ(next, draws.size()) << "each repeated id was drawn again";

  // An id of its own stays, without a draw.
  next = 0;
  made.id = 12345;
  GiveUniqueEntryId(Plan(), Plan().count, made, draw);
  EXPECT_EQ(+made.id, 12345);
  EXPECT_EQ(next, 0u);

  // Inserting: the generator reseeded gives the draws behind the plan's ids
  // again; the entry takes none of them, nor -1.
  random_.Seed(kSeed);
  // The reseeded generator repeats the first two draws of Fill, so this entry has the id of entry
  // 0. Making an entry does not look at the plan; only the insertion notices the clash.
  tFMS_waypoint w = Entry("RPT");
  ASSERT_EQ(+w.id, held[0]) << "the repeat shows in the made entry";
  for (int i = 0; i < 4; ++i) {
    // Covers an entry that comes without an id. The three entries of Fill and these four must give
    // seven different ids.
    if (i == 2) w.id = -1;
    system_->InsertPlanEntry(Plan(), Plan().count, w);
  }
  std::set<int32_t> ids;
  for (int i = 0; i < Plan().count; ++i) ids.insert(+Plan().entries[i].id);
  EXPECT_EQ(ids.size(), 7u);
  EXPECT_EQ(ids.count(-1), 0u);

  // A page's FROM entry against the unit's plan.
  random_.Seed(kSeed);
  made.id = -1;
  GiveUniqueEntryId(Plan(), made, random_);
  EXPECT_EQ(ids.count(+made.id), 0u);
  EXPECT_NE(+made.id, -1);
}

TEST_F(FlightPlanEntriesTest, InsertionFillsAMissingVariationOfTheFixAndTheNavaid) {
  tFMS_waypoint w{};
  w.fix = Facility("FIX", 48.0, 11.0);
  w.navaid = Facility("NAV", 47.0, 10.0, 2);
  w.arc_centre = Facility("ARC", 46.0, 9.0);
  system_->InsertPlanEntry(Plan(), 0, w);
  // The variation is written into the caller's entry as well as the stored one.
  EXPECT_DOUBLE_EQ(+w.fix.magVar, nav_->GetMagneticVariation(w.fix.lat, w.fix.lon, 0));
  EXPECT_DOUBLE_EQ(+w.navaid.magVar, nav_->GetMagneticVariation(w.navaid.lat, w.navaid.lon, 0));
  EXPECT_DOUBLE_EQ(+Plan().entries[0].navaid.magVar, +w.navaid.magVar);
  EXPECT_EQ(+w.arc_centre.magVar, 0.0) << "the arc centre is not looked at";

  // A fix at latitude 0 counts as no fix.
  tFMS_waypoint equator{};
  equator.fix = Facility("EQ", 0.0, 11.0);
  system_->InsertPlanEntry(Plan(), 0, equator);
  EXPECT_EQ(+equator.fix.magVar, 0.0);
}

TEST_F(FlightPlanEntriesTest, AFullPlanOrAnIndexOutsideItRefusesTheEntry) {
  Fill(3);
  tFMS_waypoint w = Entry("NEW");
  // With three entries, 3 would append, so 4 is the first index too high.
  for (int index : {4, -1, 70000}) {
    const tFMS_flight_plan before = Plan();
    system_->InsertPlanEntry(Plan(), index, w);
    EXPECT_EQ(0, std::memcmp(&before, &Plan(), sizeof before)) << index;
  }

  Fill(tFMS_flight_plan::kMaxEntries);
  ASSERT_EQ(+Plan().count, 128);
  const tFMS_flight_plan full = Plan();
  // Tries a place inside the full plan and the append place, since either would need a 129th
  // entry.
  system_->InsertPlanEntry(Plan(), 5, w);
  system_->InsertPlanEntry(Plan(), 128, w);
  EXPECT_EQ(0, std::memcmp(&full, &Plan(), sizeof full));
  EXPECT_EQ(Plan().changed, 0);

  // A count beyond the array (a damaged record) is full as well.
  Plan().count = 500;
  // Index 200 lies below the count of 500 but beyond the 128 entries of the array, so a check
  // against the count alone would write outside it.
  system_->InsertPlanEntry(Plan(), 200, w);
  EXPECT_EQ(+Plan().count, 500);
}

TEST_F(FlightPlanEntriesTest, RemovalMovesTheLaterEntriesUpAndRefusesIndicesOutsideThePlan) {
  Fill(4);
  const tFMS_flight_plan before = Plan();
  // Index 4 equals the count: insertion would take it as an append, but removal has no entry
  // there.
  for (int index : {-1, 4, 128, 100000}) {
    RemovePlanEntry(index, Plan());
    EXPECT_EQ(0, std::memcmp(&before, &Plan(), sizeof before)) << index;
  }
  RemovePlanEntry(1, Plan());
  ASSERT_EQ(+Plan().count, 3);
  EXPECT_EQ(Plan().changed, 1);
  EXPECT_EQ(+Plan().entries[0].id, +before.entries[0].id);
  EXPECT_EQ(+Plan().entries[1].id, +before.entries[2].id);
  EXPECT_EQ(+Plan().entries[2].id, +before.entries[3].id);
}

TEST_F(FlightPlanEntriesTest, ClearingEmptiesThePlanItsProceduresAndTheRouteStateOnIt) {
  Fill(6);
  Plan().departure.set = 1;
  Plan().arrival.set = 1;
  Plan().approach.set = 1;
  Plan().approach.approach_first_id = 77;
  FMCNavType& nav = Unit().nav;
  // The route state gets values unlike those expected after clearing, so that each check below
  // shows a real change.
  nav.active_from.entry_kind = 4;
  nav.active_from.id = 100;
  nav.active_to.entry_kind = 4;
  nav.active_to.id = 101;
  nav.direct_to_entry_id = 102;
  nav.FMCToChunk = 3;
  nav.FMCPathChunksCount = 9;
  Cdu().reference_fix = Facility("REF", 1, 1);

  system_->ClearFlightPlan(Unit());

  EXPECT_EQ(+Plan().count, 0);
  EXPECT_EQ(Plan().changed, 1);
  // The OR is 0 only if all three flags are 0.
  EXPECT_EQ(Plan().departure.set | Plan().arrival.set | Plan().approach.set, 0);
  EXPECT_EQ(+Plan().approach.approach_first_id, 77) << "only the first byte of a procedure record";
  EXPECT_EQ(nav.active_from.entry_kind, 0);
  EXPECT_EQ(+nav.active_from.id, -1);
  EXPECT_EQ(nav.active_to.entry_kind, 0);
  EXPECT_EQ(+nav.active_to.id, -1);
  // Ids and the chunk index go to -1, as 0 could be a real index; counts and entry kinds go to 0.
  EXPECT_EQ(+nav.direct_to_entry_id, -1);
  EXPECT_EQ(+nav.FMCToChunk, -1);
  EXPECT_EQ(+nav.FMCPathChunksCount, 0);
  const NavSearchResult zero{};
  EXPECT_EQ(0, std::memcmp(&Cdu().reference_fix, &zero, sizeof zero));
  EXPECT_EQ(Unit(1).mainFlightPlan.changed, 0) << "the other unit's plan is its own";
}

}  // namespace
