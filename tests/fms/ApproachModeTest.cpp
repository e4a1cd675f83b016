#include <gtest/gtest.h>

#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/NavSystemData.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "tests/fms/NavStepTestBed.h"

namespace {

class ApproachFms : public NavFms {
 public:
  using NavFms::NavFms;
  using CFMSSystem::approachHeadingSelect;
  using CFMSSystem::lastApproachRequest;
  using CFMSSystem::UpdateApproachMode;
};

// An en-route entry, then the approach: its first entry (id 21), a leg
// (22), the runway (23, the last) and one missed-approach leg (24), all on a
// line due east of the aircraft.
class ApproachModeTest : public SystemTestBed<ApproachFms> {
 protected:
  static constexpr double kRad = 3.14159265358979323846 / 180.0;

  ApproachModeTest() {
    GetFDESystemData(&registry_)->commendReposition = 0;
    afcs_ = GetAFCSSystemData(&registry_);
    navsys_ = GetNavSystemData(&registry_);
    Unit().sensorData.latitude = here_.lat_rad;
    Unit().sensorData.longitude = here_.lon_rad;
    Unit().sensorData.magneticHeading = 123.7 * kRad;
    Unit().nav.anpValue = 0.1;
    LayOut(35.0, 45.0);
    Nav().active_from = Plan().entries[0];
    Nav().active_to = Plan().entries[0];
    system_->fmsPassCount = 32;
  }

  FMCUnitType& Unit(int n = 0) { return system_->block()->FMC[n]; }
  FMCNavType& Nav() { return Unit().nav; }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }

  static tFMS_waypoint Entry(uint8_t kind, int32_t id, GeoPosition fix, float course_deg) {
    tFMS_waypoint e{};
    e.entry_kind = kind;
    e.id = id;
    std::strcpy(e.leg_code, "TF");
    e.fix.lat = fix.lat_rad;
    e.fix.lon = fix.lon_rad;
    e.fix.kind = 1;
    e.course = course_deg;
    return e;
  }
  // The first approach entry first_nm and the runway last_nm east of the aircraft.
  void LayOut(double first_nm, double last_nm) {
    tFMS_flight_plan& p = Plan();
    p.count = 5;
    p.entries[0] = Entry(4, 20, ProjectPosition(here_, 90.0, 5.0), 90.0);
    p.entries[1] = Entry(3, 21, ProjectPosition(here_, 90.0, first_nm), 90.0);
    p.entries[2] = Entry(3, 22, ProjectPosition(here_, 90.0, (first_nm + last_nm) / 2.0), 90.0);
    p.entries[3] = Entry(3, 23, ProjectPosition(here_, 90.0, last_nm), 90.0);
    p.entries[4] = Entry(3, 24, ProjectPosition(here_, 90.0, last_nm + 5.0), 90.0);
    p.entries[4].missed_approach = 1;
    p.approach.set = 1;
    p.approach.approach_first_id = 21;
    p.approach.approach_runway_id = 23;
    p.approach.id_sum = 21 + 22 + 23;
  }
  void Run() { system_->UpdateApproachMode(Unit()); }

  const GeoPosition here_{10.0 * kRad, 10.0 * kRad};
  AFCSSystemData* afcs_;
  NavSystemData* navsys_;
};

TEST_F(ApproachModeTest, ItRunsEvery16PassesPerUnitOrAtOnceOnANewRequest) {
  struct Row {
    int unit;
    uint32_t pass;
    uint8_t request;
    bool runs;
  };
  const Row rows[] = {{0, 32, 0, true}, {0, 40, 0, false}, {1, 40, 0, true}, {1, 32, 0, false}, {0, 41, 16, true}};
  for (const Row& r : rows) {
    FMCUnitType& unit = Unit(r.unit);
    unit.mainFlightPlan = Plan();
    unit.sensorData = Unit().sensorData;
    unit.nav.approachStatus = 9;
    unit.nav.approachRequest = r.request;
    system_->lastApproachRequest[r.unit] = 0;
    system_->fmsPassCount = r.pass;
    system_->UpdateApproachMode(unit);
    EXPECT_EQ(+unit.nav.approachStatus != 9, r.runs) << "unit " << r.unit << " pass " << r.pass;
  }
}

TEST_F(ApproachModeTest, FarOutArmingIsOfferedAndWithin30NmOfTheApproachItArmsItself) {
  Run();
  EXPECT_EQ(+Nav().approachArmAllowed, 1);
  EXPECT_EQ(+Nav().approachActivateAllowed, 0);
  EXPECT_EQ(+Nav().approach_state, 0);
  EXPECT_EQ(+Nav().approachStatus, 1);

  LayOut(29.0, 40.0);
  Run();
  EXPECT_EQ(+Nav().approach_state, 1);
  EXPECT_EQ(+Nav().approachStatus, 3);
  EXPECT_EQ(+Nav().approachRequest, 0);
}

TEST_F(ApproachModeTest, AnIlsCountsAsTunedOnlyOnTheUnitsOwnReceiver) {
  LayOut(29.0, 40.0);
  Plan().approach.approach_frequency = 11030;
  navsys_->NavSources[NavSystem_NAVSOURCE_NAV2].freq = 11030;
  Run();
  EXPECT_EQ(+Nav().approachNavTuned, 0);
  EXPECT_EQ(+Nav().approachStatus, 2);
  navsys_->NavSources[NavSystem_NAVSOURCE_NAV1].freq = 11030;
  Run();
  EXPECT_EQ(+Nav().approachNavTuned, 1);
  EXPECT_EQ(+Nav().approachStatus, 3);
}

TEST_F(ApproachModeTest, ThePilotsActivationFliesThePresentHeadingToTheFirstApproachLeg) {
  LayOut(20.0, 30.0);
  Nav().approach_state = 1;
  Nav().approachRequest = 2;
  Run();
  EXPECT_EQ(+Nav().approach_state, 2);
  EXPECT_EQ(+Nav().navPhase, 3);
  EXPECT_EQ(+Nav().active_from.id, 21);
  EXPECT_EQ(+Nav().active_to.id, 22);
  EXPECT_EQ(+Nav().direct_to_entry_id, 23);
  EXPECT_EQ(+Nav().commandedHeading, 123);
  EXPECT_EQ(+Nav().hdg_sel_mode, 1);
  EXPECT_EQ(+Nav().hdg_intercept, 1);
  EXPECT_EQ(system_->approachHeadingSelect[0], 1);
  EXPECT_EQ(+Nav().approachStatus, 4);
}

TEST_F(ApproachModeTest, ActivationOnAnApproachLegKeepsTheLegsFlown) {
  LayOut(20.0, 30.0);
  Nav().active_from = Plan().entries[1];
  Nav().active_to = Plan().entries[2];
  Nav().active_to.course = 150.0f;  // not yet on the final course
  Nav().approach_state = 1;
  Nav().approachRequest = 2;
  Run();
  EXPECT_EQ(+Nav().approach_state, 2);
  EXPECT_EQ(+Nav().active_to.id, 22);
  EXPECT_EQ(+Nav().hdg_sel_mode, 0);
}

// The arrival's last waypoint is the approach's first fix, and the approach
// begins with its named first fix at the final leg's own start (a leg of no
// length): flown to that waypoint, the route already leads into the approach.
TEST_F(ApproachModeTest, ActivationOnTheArrivalToTheApproachsFirstFixKeepsTheLegsFlown) {
  LayOut(20.0, 30.0);
  tFMS_flight_plan& p = Plan();
  p.entries[0].entry_kind = 1;
  p.entries[0].fix = p.entries[2].fix;
  p.entries[1].fix = p.entries[2].fix;
  std::strcpy(p.entries[1].leg_code, "IF");
  std::strcpy(p.entries[2].leg_code, "CF");
  Nav().active_to = p.entries[0];
  Nav().approach_state = 1;
  Nav().approachRequest = 2;
  Run();
  EXPECT_EQ(+Nav().approach_state, 2);
  EXPECT_EQ(+Nav().navPhase, 3);
  EXPECT_EQ(+Nav().active_to.id, 20);
  EXPECT_EQ(+Nav().hdg_sel_mode, 0);
  EXPECT_EQ(+Nav().hdg_intercept, 0);
  EXPECT_EQ(system_->approachHeadingSelect[0], 0);
}

TEST_F(ApproachModeTest, OnTheFinalCourseTheArmedApproachActivatesItself) {
  LayOut(20.0, 30.0);
  Nav().active_to = Plan().entries[2];
  Nav().approach_state = 1;
  Nav().track_angle_error = 10.0;
  Run();
  EXPECT_EQ(+Nav().approach_state, 2);
  EXPECT_EQ(+Nav().hdg_sel_mode, 0);
}

TEST_F(ApproachModeTest, AHoldDropsTheApproachToArmedAndItsEndActivatesItAgain) {
  LayOut(20.0, 30.0);
  Nav().approach_state = 2;
  Nav().holdState = 1;
  Run();
  EXPECT_EQ(+Nav().approach_state, 1);
  EXPECT_EQ(+Nav().approachResumeAfterHold, 1);
  EXPECT_EQ(+Nav().approachActivateAllowed, 0);
  Nav().holdState = 0;
  Run();
  EXPECT_EQ(+Nav().approach_state, 2);
  EXPECT_EQ(+Nav().approachResumeAfterHold, 0);
}

TEST_F(ApproachModeTest, AGoAroundStartsTheMissedApproachWhenItHasLegs) {
  LayOut(20.0, 30.0);
  Nav().approach_state = 2;
  Nav().active_to = Plan().entries[3];
  afcs_->outputs.GA_pressed = 1;
  Run();
  EXPECT_EQ(+Nav().missedApproach, 1);
  EXPECT_EQ(+Nav().approach_state, 0);
  EXPECT_EQ(+Plan().entries[4].missed_approach, 0);
  EXPECT_EQ(afcs_->outputs.GA_pressed, 0);
  EXPECT_EQ(+Nav().approachStatus, 3);  // judged before the go-around in this run
  EXPECT_EQ(+Nav().active_to.id, 24);   // short of the runway: its first leg at once

  // Away from the approach's legs the route is left as it is.
  LayOut(20.0, 30.0);
  Nav().missedApproach = 0;
  Nav().active_to = Plan().entries[0];
  afcs_->outputs.GA_pressed = 1;
  Run();
  EXPECT_EQ(+Nav().missedApproach, 1);
  EXPECT_EQ(+Nav().active_to.id, 20);

  // Activated off its legs, the approach is flown on a selected heading until
  // the intercept; a go-around before it hands the missed approach to the path.
  LayOut(20.0, 30.0);
  Nav().active_to = Plan().entries[0];
  Nav().missedApproach = 0;
  Nav().approach_state = 1;
  Nav().approachRequest = 2;
  Run();
  ASSERT_EQ(+Nav().hdg_sel_mode, 1);
  afcs_->outputs.GA_pressed = 1;
  Run();
  EXPECT_EQ(+Nav().missedApproach, 1);
  EXPECT_EQ(+Nav().active_from.id, 23);
  EXPECT_EQ(+Nav().active_to.id, 24);
  EXPECT_EQ(+Nav().direct_to_entry_id, -1);
  EXPECT_EQ(+Nav().hdg_sel_mode, 0);
  EXPECT_EQ(+Nav().hdg_intercept, 0);
  EXPECT_EQ(system_->approachHeadingSelect[0], 0);

  // Without missed-approach legs the trigger is only taken.
  LayOut(20.0, 30.0);
  Plan().count = 4;
  Nav().missedApproach = 0;
  Nav().approach_state = 2;
  afcs_->outputs.GA_pressed = 1;
  Run();
  EXPECT_EQ(+Nav().missedApproach, 0);
  EXPECT_EQ(+Nav().approach_state, 2);
  EXPECT_EQ(afcs_->outputs.GA_pressed, 0);
  EXPECT_EQ(+Nav().approachStatus, 5);
}

TEST_F(ApproachModeTest, EditedApproachEntriesNoLongerMakeAnApproach) {
  Plan().approach.id_sum = 1;
  Run();
  EXPECT_EQ(+Plan().approach.set, 0);
  EXPECT_EQ(+Nav().approachArmAllowed, 0);
  EXPECT_EQ(+Nav().approachStatus, 0);

  // The sum is kept modulo 65536.
  LayOut(35.0, 45.0);
  Plan().entries[2].id = 70000 - 21 - 23;
  Plan().approach.id_sum = 4464;
  Run();
  EXPECT_EQ(+Plan().approach.set, 1);

  // Missing entries switch the approach off.
  Nav().approach_state = 1;
  Plan().approach.approach_runway_id = 99;
  Run();
  EXPECT_EQ(+Nav().approach_state, 0);
}

TEST_F(ApproachModeTest, RemovingAPlanEntryKeepsToThePlan) {
  struct Row {
    int index;
    int count_after;
    int32_t id_at_1;
  };
  const Row rows[] = {{-1, 5, 21}, {5, 5, 21}, {1, 4, 22}, {4, 4, 21}};
  for (const Row& r : rows) {
    LayOut(35.0, 45.0);
    Plan().changed = 0;
    RemovePlanEntry(r.index, Plan());
    EXPECT_EQ(+Plan().count, r.count_after) << "index " << r.index;
    EXPECT_EQ(+Plan().entries[1].id, r.id_at_1) << "index " << r.index;
    EXPECT_EQ(+Plan().changed, r.count_after != 5 ? 1 : 0) << "index " << r.index;
  }
}

}  // namespace
