/*
 * Puts a departure, arrival or approach from the navigation database into a flight plan and
 * records it there. InsertChosenProcedure reads the legs and the procedure's row, then hands both
 * to InsertProcedureLegs, which removes earlier entries of that kind, places the airport entry and
 * inserts the legs. Legs go in from last to first at one fixed index, so each insert pushes the
 * later ones back and they end up in flying order. FillMissingCourses has to see the legs before
 * an IF is recoded. SameFix decides whether a leg and a neighbouring plan entry are one point.
 */
#include "fms/cdu/ProcedureInsertion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"
#include "framework/GreatCircle.h"
#include "framework/Units.h"

namespace {

// These three are compared with procedure_kind and also stamped on entry_kind, which lets a later
// insertion find and remove what an earlier one left. The 3 of kAirportFix belongs to fix.kind and
// has nothing to do with kApproachKind.
constexpr uint8_t kArrivalKind = 1;
constexpr uint8_t kDepartureKind = 2;
constexpr uint8_t kApproachKind = 3;
constexpr uint8_t kAirportFix = 3;
constexpr uint8_t kApproachTransitionType = 65;
constexpr uint8_t kMissedApproachPoint = 10;
constexpr int kAirportChars = 4;
constexpr int kNamedFixChars = 9;
constexpr double kAirportAltitudeTolerance_ft = 2.0;
constexpr double kStraightInTolerance_deg = 3.0;
constexpr double kRunwayPointDistance_nm = 0.05760259175060545;  // 350 ft past the threshold
using units::kFeetPerNm;
constexpr double kFlatGlideAngle_deg = 0.1;
constexpr const char* kEndOfApproach = "*EOA*";
constexpr const char* kNoLink = "*NO LINK*";

// Two characters decide; whatever follows them in leg_code is ignored.
bool HasCode(const tFMS_waypoint& e, const char* code) { return std::strncmp(e.leg_code, code, 2) == 0; }
void SetCode(tFMS_waypoint& e, const char* code) { CopyText(e.leg_code, sizeof e.leg_code, code); }
bool IsMarker(const tFMS_waypoint& e) { return HasCode(e, "GP"); }

bool IsAirportEntryOf(const tFMS_waypoint& e, const char* icao) {
  return e.fix.kind == kAirportFix && std::strncmp(e.fix.ident, icao, kAirportChars) == 0;
}

double Fold360(double deg) {
  // fmod keeps the sign of its argument: 370 gives 10, while -10 stays -10 and needs the 360 added
  // to become 350.
  deg = std::fmod(deg, 360.0);
  return deg < 0.0 ? deg + 360.0 : deg;
}

void RemoveEntriesOfKind(tFMS_flight_plan& plan, uint8_t kind_a, uint8_t kind_b) {
  // Walking down from the end keeps the indices still to be visited valid when a removal closes
  // the gap.
  for (int i = PlanCount(plan) - 1; i >= 0; --i) {
    const uint8_t kind = plan.entries[i].entry_kind;
    if (kind == kind_a || kind == kind_b) RemovePlanEntry(i, plan);
  }
}

// A copy of the record's texts, cut to their fields.
void WriteRecordTexts(ProcedureRecord& r, const TerminalRow& procedure, const char* transition, uint16_t id_sum) {
  r.set = 1;
  CopyText(r.airport, sizeof r.airport, procedure.icao, kAirportChars);
  CopyText(r.name, sizeof r.name, procedure.name);
  CopyText(r.transition, sizeof r.transition, transition);
  r.id_sum = id_sum;
}

}  // namespace

// The table is not symmetric: row 3, column 5 is 1 but row 5, column 3 is 0. The procedure leg
// must therefore stay the first argument of SameFix.
const uint8_t TerminalCompatibility[9][9] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 1, 1, 0, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 1}, {0, 0, 0, 0, 1, 1, 0, 1, 1},
    {0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 1, 1, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 0, 0},
};

bool SameFix(const tFMS_waypoint& leg, const tFMS_waypoint& entry) {
  const uint8_t ka = GetLegTerminationKind(leg.leg_code);
  const uint8_t kb = GetLegTerminationKind(entry.leg_code);
  // The kinds index a 9 by 9 table, so a larger one has to be refused before the lookup.
  if (ka > 8 || kb > 8) return false;
  const bool may = TerminalCompatibility[ka][kb] != 0;
  auto same = [](const char* a, const char* b) { return std::strncmp(a, b, NavSearchResult::kIdentChars) == 0; };
  if (ka == 0 && kb == 0) return may && same(leg.fix.ident, kNoLink) && same(entry.fix.ident, kNoLink);
  if (leg.fix.kind != 0 && entry.fix.kind != 0) return may && same(leg.fix.ident, entry.fix.ident);
  if (leg.navaid.kind != 0 && entry.navaid.kind != 0) return may && same(leg.navaid.ident, entry.navaid.ident);
  // With neither two fixes nor two navaids to compare, the kinds alone decide.
  return may;
}

void FillMissingCourses(tFMS_waypoint* legs, int count) {
  const NavSearchResult* from = nullptr;
  for (int i = 0; i < count; ++i) {
    tFMS_waypoint& leg = legs[i];
    if (HasCode(leg, "IF")) {
      from = &leg.fix;
    } else if (leg.fix.kind != 0 && leg.course == 0.0f && from) {
      // GreatCircleCourse holds its arc cosine to its range, so two fixes at
      // one place still give a course (270).
      const GreatCircleLeg gc = GreatCircleCourse({from->lat, from->lon}, {leg.fix.lat, leg.fix.lon});
      // The course is true less the variation at the leg's fix, both in radians. A true course of
      // 5 degrees with a variation of 10 gives -5, folded to 355.
      leg.course = static_cast<float>(Fold360((gc.course_rad - leg.fix.magVar) * kDegreesPerRadian));
      // Forgetting the start limits the fill to one leg; the next needs another IF.
      from = nullptr;
    }
  }
}

void CFMSSystem::InsertChosenProcedure(FMCUnitType& unit, int32_t procedure_id, const char* transition,
                                       const char* runway) {
  CNavDataSystem* nav = NavData();
  if (!nav) return;
  constexpr int kLegCapacity = 64;
  std::vector<tFMS_waypoint> legs(kLegCapacity);
  int count = 0;
  nav->ReadProcedureLegs(static_cast<uint8_t>(UnitIndex(unit)), &count, kLegCapacity, legs.data(), procedure_id,
                         transition, runway);
  // The row starts zeroed. If the fetch leaves it so, procedure_kind is 0 and the switch in
  // InsertProcedureLegs inserts nothing.
  TerminalRow procedure{};
  nav->FetchRecordById(5, procedure_id, nullptr, &procedure);
  InsertProcedureLegs(unit, unit.mainFlightPlan, procedure, count, legs.data());
}

void CFMSSystem::InsertProcedureLegs(FMCUnitType& unit, tFMS_flight_plan& plan, const TerminalRow& procedure,
                                     int leg_count, tFMS_waypoint* legs) {
  CNavDataSystem* nav = NavData();
  unit.nav.approach_state = 0;
  // A null leg array counts as no legs. Earlier entries of the kind are still removed and the
  // airport is still placed, so each use of legs[0] below is guarded by leg_count.
  if (!legs || leg_count < 0) leg_count = 0;
  const int last_leg = leg_count - 1;

  // Inserts a copy; the id of the stored entry, 0 when the plan refused it.
  auto insert = [&](int index, tFMS_waypoint& entry) -> int32_t {
    // A refusal is recognised by the unchanged count. Reading entries[index] regardless would
    // return the id of some other entry.
    const int before = PlanCount(plan);
    InsertPlanEntry(plan, index, entry);
    return PlanCount(plan) > before ? plan.entries[index].id : 0;
  };
  auto insert_marker = [&](int index, uint8_t kind, const char* text = "") {
    tFMS_waypoint marker;
    MakeDiscontinuityEntry(marker, text, kind);
    insert(index, marker);
  };
  AirportRow airport{};
  if (nav) nav->GetAirportRecord(airport, procedure.icao);
  // The airport entry, made only for an airport the database knows.
  auto insert_airport = [&](int index) {
    // The row was zeroed before the lookup, so a latitude of 0 stands for an airport that was not
    // found.
    if (airport.latitude == 0.0) return;
    NavSearchResult r;
    CNavDataSystem::MakeSearchResult(r, airport, kAirportFix);
    tFMS_waypoint entry;
    MakeFixLegEntry(r, entry);
    insert(index, entry);
  };
  // An arrival or approach goes before the airport at the end of the plan.
  auto place_airport_last = [&]() {
    // Removing a matching last entry first keeps the airport from appearing twice. The returned
    // index is -1 when the plan is empty, which callers catch by testing PlanCount before using
    // it.
    if (PlanCount(plan) > 0 && IsAirportEntryOf(plan.entries[PlanCount(plan) - 1], procedure.icao))
      RemovePlanEntry(PlanCount(plan) - 1, plan);
    insert_airport(PlanCount(plan));
    return PlanCount(plan) - 1;
  };
  const char* first_transition = leg_count > 0 ? legs[0].transition : "";
  uint32_t sum = 0;

  switch (procedure.procedure_kind) {
    case kDepartureKind: {
      RemoveEntriesOfKind(plan, kDepartureKind, kDepartureKind);
      // The airport is taken out and put back at index 0, so the departure's legs can go in at
      // index 1.
      if (PlanCount(plan) > 0 && IsAirportEntryOf(plan.entries[0], procedure.icao)) RemovePlanEntry(0, plan);
      insert_airport(0);
      FillMissingCourses(legs, leg_count);
      // A last leg ending where the plan goes on takes that entry's place.
      if (PlanCount(plan) > 1 && leg_count > 0 && SameFix(legs[last_leg], plan.entries[1])) {
        // With plan A, B, C and legs IF, X, B, the old B goes and the result is A, X, B, C without
        // a gap. Had the last leg been Y, a marker would stand between Y and B.
        RemovePlanEntry(1, plan);
      } else if (PlanCount(plan) <= 1 || !IsMarker(plan.entries[1])) {
        insert_marker(1, kDepartureKind);
      }
      for (int i = last_leg; i >= 0; --i) {
        // The departure starts from the airport entry at index 0, so its IF is left out;
        // FillMissingCourses has used it already.
        if (HasCode(legs[i], "IF")) continue;
        legs[i].entry_kind = kDepartureKind;
        sum += static_cast<uint32_t>(insert(1, legs[i]));
      }
      if (leg_count > 0) {
        WriteRecordTexts(plan.departure, procedure, first_transition, static_cast<uint16_t>(sum));
        plan.departure.type = 0;
        CopyText(plan.departure.runway, sizeof plan.departure.runway, procedure.runway);
      }
      break;
    }

    case kArrivalKind: {
      // The approach goes as well as the old arrival, and both records are cleared to match.
      RemoveEntriesOfKind(plan, kArrivalKind, kApproachKind);
      plan.arrival.set = 0;
      plan.approach.set = 0;
      const int a = place_airport_last();
      if (PlanCount(plan) == 0) return;
      FillMissingCourses(legs, leg_count);
      // This must follow FillMissingCourses, which recognises the start of a course by the IF
      // code.
      if (leg_count > 0 && HasCode(legs[0], "IF")) SetCode(legs[0], "TF");
      // A first leg at the fix before the airport is that fix: no gap.
      const bool skip_first = leg_count > 0 && a > 0 && SameFix(legs[0], plan.entries[a - 1]);
      // With P before the airport and legs X, Y the plan becomes P, marker, X, Y, marker, airport.
      // If X is the same fix as P, it becomes P, Y, marker, airport.
      insert_marker(a, kArrivalKind);
      for (int i = last_leg; i >= (skip_first ? 1 : 0); --i) {
        legs[i].entry_kind = kArrivalKind;
        sum += static_cast<uint32_t>(insert(a, legs[i]));
      }
      // Without legs, entry a is the marker just inserted, and the test prevents a second one
      // beside it.
      if (!skip_first && a < PlanCount(plan) && !IsMarker(plan.entries[a])) insert_marker(a, kArrivalKind);
      if (leg_count > 0) {
        WriteRecordTexts(plan.arrival, procedure, first_transition, static_cast<uint16_t>(sum));
        plan.arrival.type = 0;
        CopyText(plan.arrival.runway, sizeof plan.arrival.runway, procedure.runway);
      }
      break;
    }

    case kApproachKind: {
      RemoveEntriesOfKind(plan, kApproachKind, kApproachKind);
      int a = place_airport_last();
      if (PlanCount(plan) == 0) return;
      FillMissingCourses(legs, leg_count);
      // Dropping the gap before the airport makes the last real entry the neighbour of a, so the
      // first approach leg can be compared with it. The airport moves down one place, hence the
      // decrement.
      if (a > 0 && IsMarker(plan.entries[a - 1])) {
        RemovePlanEntry(a - 1, plan);
        --a;
      }
      ProcedureRecord& record = plan.approach;
      record.approach_runway_id = -1;
      record.approach_first_id = -1;
      const int first = leg_count > 0 && legs[0].leg_type == kApproachTransitionType && a > 0 &&
                                SameFix(legs[0], plan.entries[a - 1])
                            ? 1
                            : 0;

      RunwayRow runway{};
      if (nav) nav->FetchRecordById(4, procedure.column8, nullptr, &runway);
      const int32_t runway_elevation_ft = runway.elevation_ft;
      const double variation_rad =
          nav ? nav->GetMagneticVariation(runway.latitude, runway.longitude,
                                          static_cast<int16_t>(std::clamp(runway_elevation_ft, -32768, 32767)))
              : 0.0;
      // The heading is true and in degrees; taking off the variation makes it comparable with the
      // magnetic courses of the legs.
      const double runway_course = Fold360(runway.heading - variation_rad * kDegreesPerRadian);
      const int elevation_ft = airport.elevation_ft;

      // This comes before the search for the runway leg, whose second pass compares altitudes with
      // the airport elevation and so can find a leg set here.
      for (int i = first; i < leg_count; ++i) {
        if (legs[i].altitude_kind != kMissedApproachPoint) continue;
        legs[i].altitude = static_cast<int16_t>(std::clamp(elevation_ft, -32768, 32767));
        legs[i].altitude_is_level = 0;
      }

      // The runway leg: at the threshold itself, else at airport height, else the last.
      int d = -1;
      for (int i = first; i < leg_count && d < 0; ++i) {
        if (legs[i].leg_type != kApproachTransitionType && legs[i].fix.lat == runway.latitude &&
            legs[i].fix.lon == runway.longitude)
          d = i;
      }
      // At an elevation of 433 ft a leg at 435 ft matches and one at 436 ft does not.
      for (int i = first; i < leg_count && d < 0; ++i) {
        if (legs[i].leg_type != kApproachTransitionType &&
            std::fabs(legs[i].altitude - elevation_ft) <= kAirportAltitudeTolerance_ft)
          d = i;
      }
      if (d < 0) d = last_leg;
      // The final approach leg: the last IF up to the runway leg, else the
      // first leg of the approach proper.
      int e = -1;
      for (int i = d; i >= 0 && e < 0; --i) {
        if (HasCode(legs[i], "IF")) e = i;
      }
      for (int i = 0; i < leg_count && e < 0; ++i) {
        if (legs[i].leg_type != kApproachTransitionType) e = i;
      }
      if (e < 0) e = 0;
      // When the final approach starts later, a leading IF only opens the transition and becomes a
      // TF leg. If e is 0 the insertion loop recodes that leg itself.
      if (leg_count > 0 && e > 0 && HasCode(legs[0], "IF")) SetCode(legs[0], "TF");

      insert_marker(a, kApproachKind);
      for (int f = last_leg; f >= first; --f) {
        legs[f].entry_kind = kApproachKind;
        // Going backwards, this marker is inserted just before the runway leg and so ends up
        // directly behind it, ahead of the missed approach legs.
        if (f == d) insert_marker(a, kApproachKind, kEndOfApproach);
        const int32_t id = insert(a, legs[f]);
        if (f == d) record.approach_runway_id = id != 0 ? id : -1;
        // After a refusal entries[a] is some other entry, which the recoding below must not touch.
        if (id == 0) continue;
        tFMS_waypoint& stored = plan.entries[a];
        // Legs beyond the start of the final that run within 3 degrees of the runway become TF,
        // straight missed approach legs included.
        if (f > e && HasCode(stored, "CF") &&
            std::fabs(AngleDifference(stored.course, runway_course)) < kStraightInTolerance_deg)
          SetCode(stored, "TF");
        if (f == e) {
          SetCode(stored, "CF");
          // The final leg takes the runway leg's course only when the two clearly differ. With a
          // runway course of 268, a leg course of 274 is kept as an offset final, while 270 is
          // replaced by 268. A course of 0 counts as not given.
          const double d_course = legs[d].course;
          const bool offset_final =
              d_course != 0.0 && std::fabs(AngleDifference(d_course, runway_course)) > kStraightInTolerance_deg;
          stored.course = static_cast<float>(offset_final ? d_course : runway_course);
          // The named first fix: the final leg's start under the approach's name.
          tFMS_waypoint named = stored;
          SetCode(named, "IF");
          std::string name(procedure.name);
          // The name is cut at its first blank: "ILS27 X" gives "*ILS27*".
          name = "*" + name.substr(0, name.find(' ')) + "*";
          CopyText(named.fix.ident, sizeof named.fix.ident, name.c_str(), kNamedFixChars);
          named.altitude_kind = 0;
          named.id = -1;  // the insertion draws it an id of its own
          const int32_t named_id = insert(a, named);
          record.approach_first_id = named_id != 0 ? named_id : -1;
        }
      }
      if (a > 0 && !IsMarker(plan.entries[a - 1])) insert_marker(a, kApproachKind);

      // Inserts have shifted the entries since the ids were noted, so positions are looked up only
      // now that the last insert is done.
      const int i_first = FindPlanEntry(plan, record.approach_first_id);
      const int g = FindPlanEntry(plan, record.approach_runway_id);
      if (g >= 0) {
        for (int i = g + 1; i < PlanCount(plan); ++i) {
          if (plan.entries[i].entry_kind == kApproachKind) plan.entries[i].missed_approach = 1;
        }
        const std::string ident = std::string("RW") + runway.designator + "*";
        CopyText(plan.entries[g].fix.ident, sizeof plan.entries[g].fix.ident, ident.c_str());
      }
      // The approach's sum runs from the named first fix to the runway entry and leaves out
      // transition and missed approach, whereas departures and arrivals add up each leg they
      // insert.
      if (i_first >= 0 && g >= 0) {
        for (int i = i_first; i <= g; ++i) sum += static_cast<uint32_t>(plan.entries[i].id);
      }

      if (leg_count > 0) {
        WriteRecordTexts(record, procedure, first_transition, static_cast<uint16_t>(sum));
        record.approach_glide_angle = 0.0f;
        record.type = g >= 1 ? plan.entries[g - 1].leg_type : i_first >= 0 ? plan.entries[i_first].leg_type
                                                                            : legs[0].leg_type;
        CopyText(record.runway, sizeof record.runway, runway.designator, 3);
        // A runway without an ILS leaves no frequency of an earlier approach behind.
        IlsRow ils{};
        if (nav) nav->GetIlsRecord(ils, procedure.column8);
        record.approach_frequency = ils.frequency;
        CopyText(record.approach_ils_ident, sizeof record.approach_ils_ident, ils.frequency != 0 ? ils.ident : "");
        // The ILS row holds hundredths of a degree and the record a negative angle for descent:
        // 300 becomes -3.0.
        if (ils.frequency != 0) record.approach_glide_angle = static_cast<float>(-(ils.glideslope / 100.0));
        if (g >= 0) {
          tFMS_waypoint& threshold = plan.entries[g];
          const GeoPosition point =
              ProjectPosition({threshold.fix.lat, threshold.fix.lon}, runway.heading, kRunwayPointDistance_nm);
          threshold.fix.lat = point.lat_rad;
          threshold.fix.lon = point.lon_rad;
          record.approach_runway_lat = point.lat_rad;
          record.approach_runway_lon = point.lon_rad;
          // Without a glide slope the path descends from the last constraint before the runway.
          if (std::fabs(record.approach_glide_angle) < kFlatGlideAngle_deg && g > 0) {
            const tFMS_waypoint& before = plan.entries[g - 1];
            // A constraint at or below the airport gives no descent, so the angle then stays as it
            // is.
            if (before.altitude > 0 && before.altitude > elevation_ft) {
              const double distance_ft =
                  GreatCircleDistanceNm(before.fix.lat, before.fix.lon, point.lat_rad, point.lon_rad) * kFeetPerNm;
              // From 2000 ft to a runway at 400 ft over 5 nm (about 30380 ft) this is atan(-1600 /
              // 30380), about -3.0 degrees. The tiny addend keeps a zero distance from dividing by
              // zero.
              record.approach_glide_angle = static_cast<float>(
                  std::atan((runway_elevation_ft - before.altitude) / (distance_ft + 1e-7)) * kDegreesPerRadian);
              record.approach_ils_ident[0] = '\0';
            }
          }
        }
        record.approach_airport_elevation = static_cast<float>(elevation_ft);
        // Stored true and in radians, unlike runway_course, which is magnetic and in degrees.
        record.approach_runway_heading = static_cast<float>(runway.heading / kDegreesPerRadian);
        record.approach_runway_found = 1;
      }
      break;
    }

    default: break;
  }

  // Entries may have been removed or renumbered, so an earlier direct-to no longer names a
  // dependable entry.
  plan.changed = 1;
  unit.nav.direct_to_entry_id = -1;
}
