/*
 * Checks how a procedure's legs are merged into a flight plan. The test bed reads the legs from
 * the shipped database and InsertProcedureLegs puts them in; the tests then compare idents, leg
 * codes, entry kinds and the record kept for the departure, arrival or approach. SameFix and
 * FillMissingCourses are tested on their own first. Several tests insert into the plan left by the
 * insertion before, and MakePlan resets the entries but not the procedure records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fms/cdu/ProcedureInsertion.h"
#include "framework/GreatCircle.h"
#include "tests/fms/cdu/ProcedureTestBed.h"

namespace {

using Strings = std::vector<std::string>;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Shipped procedures at XKHM (Terminals IDs).
constexpr int32_t kDolib1w = 1;  // SID, runway 27, no transitions
constexpr int32_t kI27 = 2;      // ILS 27, transitions URNIK and HMV
constexpr int32_t kKova1w = 3;   // SID, runway 27, transitions KOVAL and RUPAS
constexpr int32_t kUrni1a = 5;   // STAR, transitions MIRSA and TEBLO, ending at URNIK

// A null fix leaves fix.kind at 0, whereas an empty string still sets it; that is how a plain GP
// marker differs from an entry without a fix. The texts must fit the fields they are copied into.
tFMS_waypoint Entry(const char* code, const char* fix = nullptr, const char* navaid = nullptr) {
  tFMS_waypoint e{};
  std::strcpy(e.leg_code, code);
  if (fix) {
    std::strcpy(e.fix.ident, fix);
    e.fix.kind = std::strcmp(code, "GP") == 0 ? 13 : 1;
  }
  if (navaid) {
    std::strcpy(e.navaid.ident, navaid);
    e.navaid.kind = 2;
  }
  return e;
}

TEST(SameFixTest, KindsThatMayAgreeThenTheFixOrTheNavaidDecide) {
  struct Case {
    tFMS_waypoint leg, entry;
    bool same;
    const char* note;
  };
  // Leg codes count as well as idents: XX does not match TF although both name KOVAL, while VI
  // matches a TF leg although it names no fix. Two legs without a fix match when both end the same
  // way, such as CA with CA.
  const Case cases[] = {
      {Entry("TF", "KOVAL"), Entry("TF", "KOVAL"), true, "one fix"},
      {Entry("DF", "KOVAL"), Entry("CF", "KOVAL"), true, "fix-terminated codes agree"},
      {Entry("TF", "KOVAL"), Entry("TF", "DOLIB"), false, "two fixes"},
      {Entry("CA"), Entry("CA"), true, "two altitudes, no fix"},
      {Entry("CA"), Entry("TF", "KOVAL"), false, "altitude and fix"},
      {Entry("VM"), Entry("VM"), true, "two manual terminations"},
      {Entry("VI"), Entry("TF", "KOVAL"), true, "an intercept may end at the entry's fix"},
      {Entry("TF", "KOVAL"), Entry("VI"), true, "a fix leg before an intercept"},
      {Entry("TF", nullptr, "HMV"), Entry("TF", nullptr, "HMV"), true, "one navaid"},
      {Entry("TF", nullptr, "HMV"), Entry("TF", nullptr, "NBG"), false, "two navaids"},
      {Entry("GP", "*NO LINK*"), Entry("GP", "*NO LINK*"), true, "two unlinked markers"},
      {Entry("GP", ""), Entry("GP", "*NO LINK*"), false, "a plain marker"},
      {Entry("GP", "*NO LINK*"), Entry("TF", "*NO LINK*"), false, "marker and fix"},
      {Entry("XX", "KOVAL"), Entry("TF", "KOVAL"), false, "unknown code"},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFix(c.leg, c.entry), c.same) << c.note;
}

TEST(CourseFillTest, ALegAfterAnInitialFixGetsTheMagneticGreatCircleCourseOnce) {
  auto at = [](const char* code, double lat_deg, double lon_deg, double var_deg = 0.0, float course = 0.0f) {
    tFMS_waypoint e = Entry(code, "FIX");
    e.fix.lat = lat_deg * kDegToRad;
    e.fix.lon = lon_deg * kDegToRad;
    e.fix.magVar = var_deg * kDegToRad;
    e.course = course;
    return e;
  };
  // A course of 0 counts as missing, and an IF is remembered until a leg uses it. Leg 1 is
  // measured from leg 0, so leg 2 has no start left and stays at 0. Leg 6 has its own 12 degrees
  // and leg 7 has no fix, so neither uses up the IF of leg 5. Leg 8 is therefore measured from
  // there: 360 - (-3) = 363, folded to 3.
  tFMS_waypoint legs[] = {
      at("IF", 48.0, 11.0),        at("TF", 48.0, 10.0, 5.0),  // west: 270 true less 5 east
      at("TF", 47.0, 10.0),                                     // no fix remembered any more
      at("IF", 47.0, 10.0),        at("CF", 47.0, 10.0, 2.0),  // the same place
      at("IF", 47.0, 10.0),        at("TF", 48.0, 10.0, -3.0, 12.0f),  // has a course
      at("CA", 0, 0),              at("TF", 48.0, 10.0, -3.0),   // north: 360 less -3 folds to 3
  };
  // Entry gave this leg a fix kind. With 0 it has no fix, and its position at 0, 0 must not become
  // the start for leg 8.
  legs[7].fix.kind = 0;
  FillMissingCourses(legs, 9);
  const GreatCircleLeg west = GreatCircleCourse({48.0 * kDegToRad, 11.0 * kDegToRad}, {48.0 * kDegToRad, 10.0 * kDegToRad});
  EXPECT_NEAR(+legs[1].course, west.course_rad / kDegToRad - 5.0, 1e-4);
  // A great circle to a point on the same northern parallel sets out slightly north of west, here
  // about 270.4, hence 265.4 and not 265.
  EXPECT_LT(std::fabs(legs[1].course - 265.4f), 1.0f);
  EXPECT_EQ(+legs[2].course, 0.0f);
  EXPECT_TRUE(std::isfinite(legs[4].course));
  // Between two equal points the course comes out as 270, less the 2 degrees of variation.
  EXPECT_NEAR(+legs[4].course, 268.0, 1e-4);
  EXPECT_EQ(+legs[6].course, 12.0f);
  EXPECT_NEAR(+legs[8].course, 3.0, 1e-4);
}

class ProcedureInsertionTest : public ProcedureTestBed {};

TEST_F(ProcedureInsertionTest, ADepartureEndingAtTheNextFixTakesItsPlaceElseAMarkerSeparatesThem) {
  MakePlan({"XKHM", "KOVAL", "XKNB"});
  Insert(kKova1w, "KOVAL", "27");
  // The departure's KOVAL replaces the plan's, as kind 2 at index 3 shows. An arrival works the
  // other way round: the plan's fix stays and the procedure's first leg is dropped.
  EXPECT_EQ(Idents(), (Strings{"XKHM", "", "DOLIB", "KOVAL", "XKNB"}));
  EXPECT_EQ(Codes(), (Strings{"TF", "CA", "DF", "TF", "TF"}));
  uint32_t sum = 0;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(Plan().entries[i].entry_kind, 2) << i;
    sum += static_cast<uint32_t>(+Plan().entries[i].id);
  }
  const ProcedureRecord& d = Plan().departure;
  EXPECT_EQ(d.set, 1);
  EXPECT_STREQ(d.airport, "XKHM");
  EXPECT_STREQ(d.name, "KOVA1W");
  EXPECT_STREQ(d.runway, "27");
  EXPECT_EQ(+d.id_sum, static_cast<uint16_t>(sum));
  EXPECT_EQ(Plan().changed, 1);
  EXPECT_EQ(+Unit().nav.direct_to_entry_id, -1);

  MakePlan({"XKHM", "KOVAL", "XKNB"});
  Insert(kKova1w, "RUPAS", "27");
  EXPECT_EQ(Idents(), (Strings{"XKHM", "", "DOLIB", "RUPAS", "-", "KOVAL", "XKNB"}));
  EXPECT_EQ(Plan().entries[4].entry_kind, 2);
}

TEST_F(ProcedureInsertionTest, ASecondDepartureReplacesTheFirstWithOneAirportEntry) {
  MakePlan({"XKHM", "KOVAL", "XKNB"});
  Insert(kKova1w, "KOVAL", "27");
  Insert(kDolib1w, "-----", "27");
  // KOVAL is gone because it had become part of the first departure and left with it. DOLIB does
  // not match XKNB, so a marker goes between them.
  EXPECT_EQ(Idents(), (Strings{"XKHM", "", "DOLIB", "-", "XKNB"}));
  EXPECT_STREQ(Plan().departure.name, "DOLIB1W");
  // Without legs the airport and the marker are still put in, but no record.
  MakePlan({"KOVAL"});
  // MakePlan leaves the records alone, so the one of DOLIB1W has to be cleared by hand for the
  // last check to mean anything.
  Plan().departure.set = 0;
  TerminalRow none = Procedure(kDolib1w);
  system_->InsertProcedureLegs(Unit(), Plan(), none, 0, nullptr);
  EXPECT_EQ(Idents(), (Strings{"XKHM", "-", "KOVAL"}));
  EXPECT_EQ(Plan().departure.set, 0);
}

TEST_F(ProcedureInsertionTest, AnArrivalStartingAtThePrecedingFixDropsThatLeg) {
  MakePlan({"XKHM", "MIRSA", "XKHM"});
  Insert(kUrni1a, "MIRSA");
  EXPECT_EQ(Idents(), (Strings{"XKHM", "MIRSA", "URNIK", "-", "XKHM"}));
  EXPECT_EQ(Plan().entries[2].entry_kind, 1);
  EXPECT_EQ(Plan().entries[3].entry_kind, 1);
  EXPECT_STREQ(Plan().arrival.transition, "MIRSA");

  MakePlan({"XKHM", "KOVAL", "XKHM"});
  Insert(kUrni1a, "MIRSA");
  EXPECT_EQ(Idents(), (Strings{"XKHM", "KOVAL", "-", "MIRSA", "URNIK", "-", "XKHM"}));
  EXPECT_EQ(Codes()[3], "TF");  // the first leg's IF
  // The great-circle course from MIRSA, magnetic.
  EXPECT_GT(+Plan().entries[4].course, 90.0f);
  EXPECT_LT(+Plan().entries[4].course, 180.0f);

  // An empty plan is given the airport first, then the arrival before it.
  Plan().count = 0;
  Insert(kUrni1a, "MIRSA");
  EXPECT_EQ(Idents(), (Strings{"-", "MIRSA", "URNIK", "-", "XKHM"}));
}

TEST_F(ProcedureInsertionTest, AnApproachIsShapedForTheLateralGuidance) {
  MakePlan({"XKHM", "KOVAL", "XKHM"});
  Insert(kUrni1a, "MIRSA");
  Insert(kI27, "HMV", "27");
  // Entries 0 to 5 are the plan with its STAR. Entry 6 is the transition's HMV, 7 the added *I27*,
  // 8 to 10 the legs down to the runway, 11 the added *EOA*, and 12 to 14 the missed approach with
  // its closing marker.
  EXPECT_EQ(Idents(), (Strings{"XKHM", "KOVAL", "-", "MIRSA", "URNIK", "-", "HMV", "*I27*", "URNIK", "FAXEL", "RW27*",
                               "*EOA*", "", "DOLIB", "-", "XKHM"}));
  EXPECT_EQ(Codes(), (Strings{"TF", "TF", "GP", "TF", "TF", "GP", "TF", "IF", "CF", "TF", "TF", "GP", "CA", "DF", "GP",
                              "TF"}));
  const tFMS_flight_plan& plan = Plan();
  for (int i = 6; i <= 14; ++i) EXPECT_EQ(plan.entries[i].entry_kind, 3) << i;
  for (int i = 0; i < plan.count; ++i) EXPECT_EQ(plan.entries[i].missed_approach, i >= 11 && i <= 14 ? 1 : 0) << i;

  // The final course is the runway's, magnetic.
  const double variation_deg = nav_->GetMagneticVariation(48.0 * kDegToRad, 11.013344 * kDegToRad, 1640) / kDegToRad;
  EXPECT_NEAR(+plan.entries[8].course, 270.0 - variation_deg, 1e-3);
  EXPECT_EQ(plan.entries[7].altitude_kind, 0);
  // The *I27* entry lies at URNIK's position but has its own id, so the record can name it as the
  // approach's first entry without confusing the two.
  EXPECT_DOUBLE_EQ(+plan.entries[7].fix.lat, +plan.entries[8].fix.lat);
  EXPECT_NE(+plan.entries[7].id, +plan.entries[8].id);
  EXPECT_EQ(+plan.entries[10].altitude, 1640);  // the missed-approach point at airport height

  const ProcedureRecord& a = plan.approach;
  EXPECT_EQ(a.set, 1);
  EXPECT_EQ(a.type, 'I');
  EXPECT_STREQ(a.name, "I27");
  EXPECT_STREQ(a.runway, "27");
  EXPECT_STREQ(a.transition, "HMV");
  EXPECT_EQ(+a.approach_first_id, +plan.entries[7].id);
  EXPECT_EQ(+a.approach_runway_id, +plan.entries[10].id);
  uint32_t sum = 0;
  // The transition at 6 and the missed approach from 11 on stay out of the sum, which runs from
  // approach_first_id to approach_runway_id.
  for (int i = 7; i <= 10; ++i) sum += static_cast<uint32_t>(+plan.entries[i].id);
  EXPECT_EQ(+a.id_sum, static_cast<uint16_t>(sum));
  EXPECT_EQ(+a.approach_frequency, 11030);
  EXPECT_STREQ(a.approach_ils_ident, "IXHM");
  EXPECT_FLOAT_EQ(+a.approach_glide_angle, -3.0f);
  EXPECT_FLOAT_EQ(+a.approach_airport_elevation, 1640.0f);
  EXPECT_NEAR(+a.approach_runway_heading, 270.0 * kDegToRad, 1e-5);
  EXPECT_EQ(a.approach_runway_found, 1);
  // The runway point lies 350 ft past the threshold, on the runway heading.
  const GeoPosition threshold{48.0 * kDegToRad, 11.013344 * kDegToRad};
  const GreatCircleLeg past = GreatCircleCourse(threshold, {+a.approach_runway_lat, +a.approach_runway_lon});
  EXPECT_NEAR(past.distance_rad * kNmPerRadian * 6076.11549, 350.0, 0.5);
  EXPECT_NEAR(past.course_rad / kDegToRad, 270.0, 0.01);
  // The RW27* entry sits at the shifted point, not at the threshold.
  EXPECT_DOUBLE_EQ(+plan.entries[10].fix.lon, +a.approach_runway_lon);
  EXPECT_EQ(plan.arrival.set, 1);  // the approach leaves the STAR

  // Again: the first approach goes, one airport stays.
  Insert(kI27, "HMV", "27");
  // The nine entries 6 to 14 are taken out and put in again, so the count is 16 as before.
  EXPECT_EQ(PlanCount(Plan()), 16);
}

TEST_F(ProcedureInsertionTest, ACourseLegAfterTheFinalFixStraightensOnlyNearTheRunwayCourse) {
  const double variation_deg = nav_->GetMagneticVariation(48.0 * kDegToRad, 11.013344 * kDegToRad, 1640) / kDegToRad;
  const double runway_course = 270.0 - variation_deg;
  struct Case {
    double faxel_offset, runway_offset;
    const char* faxel_code;
    double final_course;
  };
  // The first two rows lie on either side of the limit: at 2 degrees from the runway course
  // FAXEL's CF turns into TF, at 4 it stays. In the last row its course is 2.5 degrees from the
  // runway's but 7.5 from the runway leg's, and it still turns into TF, so the comparison is with
  // the runway itself.
  const Case cases[] = {
      {2.0, 0.0, "TF", runway_course},
      {4.0, 0.0, "CF", runway_course},
      {-2.5, 5.0, "TF", runway_course + 5.0},  // an offset final takes the runway leg's course
  };
  for (const Case& c : cases) {
    MakePlan({"XKHM", "XKHM"});
    std::vector<tFMS_waypoint> legs = Legs(kI27, "-----", "27");
    ASSERT_EQ(legs.size(), 5u);  // URNIK, FAXEL, RW27, CA, DOLIB
    std::strcpy(legs[1].leg_code, "CF");
    legs[1].course = static_cast<float>(runway_course + c.faxel_offset);
    legs[2].course = static_cast<float>(runway_course + c.runway_offset);
    system_->InsertProcedureLegs(Unit(), Plan(), Procedure(kI27), 5, legs.data());
    ASSERT_EQ(Idents(), (Strings{"XKHM", "-", "*I27*", "URNIK", "FAXEL", "RW27*", "*EOA*", "", "DOLIB", "-", "XKHM"}));
    EXPECT_STREQ(Plan().entries[4].leg_code, c.faxel_code) << c.faxel_offset;
    EXPECT_NEAR(+Plan().entries[3].course, c.final_course, 1e-3) << c.runway_offset;
  }
}

class ProcedureWithoutIlsTest : public ProcedureTestBed {
 protected:
  ProcedureWithoutIlsTest() : ProcedureTestBed("DELETE FROM ILSes WHERE RunwayID = 2;") {}
};

TEST_F(ProcedureWithoutIlsTest, AnApproachWithoutIlsDescendsFromTheLastConstraint) {
  MakePlan({"XKHM", "XKHM"});
  Plan().approach.approach_frequency = 11030;  // of an earlier approach
  Insert(kI27, "-----", "27");
  const ProcedureRecord& a = Plan().approach;
  // The 11030 planted above lets this check tell a cleared field from one that was never written.
  EXPECT_EQ(+a.approach_frequency, 0);
  EXPECT_STREQ(a.approach_ils_ident, "");
  // From FAXEL at 4000 ft, 7.45 nm before the runway point, to 1640 ft.
  const double faxel_to_point_ft =
      GreatCircleDistanceNm(48.0 * kDegToRad, 11.199 * kDegToRad, +a.approach_runway_lat, +a.approach_runway_lon) *
      6076.11549;
  EXPECT_NEAR(faxel_to_point_ft, 45640.0, 50.0);
  // The drop of 2360 ft over about 45640 ft is a tangent of -0.0517, or -2.96 degrees. A descent
  // is negative, as in the -3 taken from the ILS.
  EXPECT_NEAR(+a.approach_glide_angle, std::atan((1640.0 - 4000.0) / faxel_to_point_ft) / kDegToRad, 1e-4);
  EXPECT_NEAR(+a.approach_glide_angle, -2.96, 0.01);
}

TEST_F(ProcedureInsertionTest, AnArrivalOrApproachOfAnUnknownAirportStopsOnAnEmptyPlan) {
  for (uint8_t proc : {1, 3}) {
    TerminalRow unknown = Procedure(kI27);
    unknown.procedure_kind = proc;
    // On an empty plan the procedure's airport has to be put in first, and XKZZ is not found. The
    // insertion then ends before it touches the plan, the changed mark or direct_to_entry_id,
    // which a completed one sets to -1.
    std::strcpy(unknown.icao, "XKZZ");
    std::vector<tFMS_waypoint> legs = Legs(kI27, "HMV", "27");
    Plan().count = 0;
    Plan().changed = 0;
    Unit().nav.direct_to_entry_id = 77;
    system_->InsertProcedureLegs(Unit(), Plan(), unknown, static_cast<int>(legs.size()), legs.data());
    EXPECT_EQ(PlanCount(Plan()), 0) << +proc;
    EXPECT_EQ(Plan().changed, 0) << +proc;
    EXPECT_EQ(+Unit().nav.direct_to_entry_id, 77) << +proc;
  }
}

TEST_F(ProcedureInsertionTest, AFullPlanLeavesTheProcedureIncompleteWithoutFault) {
  MakePlan({"XKHM"});
  tFMS_waypoint e = Facility("KOVAL");
  while (Plan().count < 127) system_->InsertPlanEntry(Plan(), Plan().count, e);
  // Only one of the 128 slots is free, far fewer than the approach needs. What does not fit is
  // left out and the count stops at 128.
  Insert(kI27, "HMV", "27");
  EXPECT_EQ(PlanCount(Plan()), 128);
  Insert(kUrni1a, "MIRSA");
  Insert(kKova1w, "KOVAL", "27");
  EXPECT_EQ(PlanCount(Plan()), 128);
  // Goes over the whole array, so a NaN or infinite course in the last slot is caught too.
  for (int i = 0; i < 128; ++i) EXPECT_TRUE(std::isfinite(Plan().entries[i].course)) << i;
}

}  // namespace
