/*
 * Draws the flight plan views of the CDU: the compressed list, the clearance, the winds and the
 * two distance lists. Each drawing clears the screen, works out the sub-page count, writes the
 * title and then only the rows of the current sub-page. The plan is only read; what changes is the
 * screen and sub_page_count. The clearance is first gathered into a fixed list, because its line
 * count is known only after the whole plan is scanned. The clearance and the list to the
 * destination return early while their earlier drawing still holds.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

constexpr int kEntryRowCells = 20;  // what each list row blanks before it is written
constexpr uint8_t kEnRouteEntry = 4;
constexpr uint8_t kDepartureEntry = 2;
constexpr uint8_t kArrivalEntry = 1;
constexpr uint8_t kApproachEntry = 3;
constexpr uint8_t kAirportTable = 3;
constexpr uint8_t kAirwaysTable = 12;
constexpr int kMaxClearanceLines = 32;
// 60 nautical miles per degree times about 57.3 degrees per radian, so an angle of 0.1 rad is
// about 343.8 nm.
constexpr double kGreatCircleNmPerRadian = 60.0 * 57.29577951308232;
// Slower speeds count as 100 kt, which keeps the division for the time away from zero: 50 nm at
// standstill shows 0+30.
constexpr double kSlowestGroundSpeed_kt = 100.0;
constexpr double kLongestTime_h = 9.9833334;  // 9+59
constexpr double kFarthest_nm = 9999.9;

// Only these kinds are taken to have a position that can be measured from or to.
bool IsFacility(const NavSearchResult& r) { return r.kind >= 1 && r.kind <= 3; }
bool IsMarker(const tFMS_waypoint& w) { return w.leg_code[0] == 'G' && w.leg_code[1] == 'P'; }
// The pointer leads into the entry itself, so it must not outlive the plan entry.
const char* NavaidOrFixIdent(const tFMS_waypoint& w) { return w.navaid.ident[0] != '\0' ? w.navaid.ident : w.fix.ident; }

// Index of the entry being flown to, or -1 without one; -1 matches no row, so the list loops then
// mark nothing.
int ActiveEntry(const FMCUnitType& unit) {
  return unit.nav.active_to.entry_kind != 0 ? FindPlanEntry(unit.mainFlightPlan, unit.nav.active_to.id) : -1;
}

// One line of the clearance: a small text over a large one, and the plan
// entry it stands for.
struct ClearanceLine {
  // The longest text is 17 characters, a 3-character runway and two 6-character names with two
  // dots.
  char left[24];
  char right[16];
  // Counted from 0 and shown one higher. It can equal the plan's count when the departure runs to
  // the end, so check it before indexing.
  int entry;
  bool path;
  bool eta;
};

// Collects the lines in reading order. The array never moves, so a pointer from Add stays good
// while the Clearance lives.
struct Clearance {
  ClearanceLine lines[kMaxClearanceLines];
  int count = 0;
  // Lines past the last one held are dropped.
  ClearanceLine* Add(int entry, const char* right, bool path, bool eta) {
    // Callers that fill in the left text must test for null first.
    if (count >= kMaxClearanceLines) return nullptr;
    ClearanceLine& l = lines[count++];
    l = ClearanceLine{};
    snprintf(l.right, sizeof l.right, "%s", right);
    l.entry = entry;
    l.path = path;
    l.eta = eta;
    return &l;
  }
};

}  // namespace

// COMPRESS: nine entries a sub-page, one row each.
void CFMSSystem::DrawFplCompressedPage(FMCUnitType& unit, bool) {
  FMCEventStateType& e = unit.eventState;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);
  ClearCduScreen(unit);
  // The count is never 0: an empty plan gives 0 / 9 + 1 = 1, and 10 entries give 2.
  e.sub_page_count = static_cast<uint16_t>(count / 9 + 1);
  char text[12];
  WriteCduText(unit, "COMPRESS", 4, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page);
  WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page_count);
  WriteCduText(unit, text, 16, 0, kGreen, kLarge);

  const int active = ActiveEntry(unit);
  // A sub-page of 0 is treated as 1. Sub-page 2 starts at index 9, the tenth entry, which lands on
  // row 2 again.
  const int first = (std::max<int>(e.sub_page, 1) - 1) * 9;
  for (int i = first; i < count && i < first + 9; ++i) {
    const uint8_t row = static_cast<uint8_t>(i % 9 + 2);
    BlankCduArea(unit, 0, row, kEntryRowCells, 1);
    snprintf(text, sizeof text, "%2d", i + 1);
    WriteCduText(unit, text, 0, row, kWhite, kSmall);
    if (i == active) WriteCduText(unit, ">", 2, row, kWhite, kSmall);
    WriteLegLabel(unit, plan.entries[i], 3, row, kGreen, kSmall);
  }
}

// FPL CLR: the plan as a clearance reads, departure, airways and directs,
// arrival. The screen is kept until the page, its sub-page or the plan changes.
void CFMSSystem::DrawFplClearancePage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  // Leaving before the screen is cleared is what keeps the earlier drawing up.
  if (!first_drawing && !s.sub_page_redraw && !plan.changed) return;
  const int count = PlanCount(plan);
  Clearance cl;

  // First entry the airway scan looks at; a departure moves it on so that its legs are not listed
  // again as directs.
  int scan_from = 0;
  if (plan.departure.set) {
    char airport[8];
    snprintf(airport, sizeof airport, "%.4s", plan.departure.airport);
    cl.Add(0, airport, false, false);
    // The departure ends before the first entry of another kind, at the
    // procedure's end marker, or with the plan.
    int j = std::min(1, count - 1);
    // Looks one entry ahead, so j stops on the last departure entry. With departure entries 1 to 3
    // and en-route entry 4, j ends at 3: the line shows the ident of entry 3, stands for entry 4,
    // and the scan resumes there.
    for (; j >= 1 && j < count - 1; ++j) {
      const tFMS_waypoint& next = plan.entries[j + 1];
      if (next.entry_kind != kDepartureEntry || IsMarker(next)) break;
    }
    // j is -1 for an empty plan, which has no entry to name.
    const char* ident = j >= 0 ? NavaidOrFixIdent(plan.entries[j]) : "";
    // The line stands for the first entry after the departure.
    if (ClearanceLine* l = cl.Add(std::max(j + 1, 0), ident, false, false))
      snprintf(l->left, sizeof l->left, "%.3s.%.6s.%.6s", plan.departure.runway, plan.departure.name,
               plan.departure.transition);
    scan_from = j + 1;
  }

  NavRecordSummary airway{};
  uint16_t run = 0;  // airway reference of the open run, 0 none
  // Folds each stretch on one airway into a single line. For references 0, 7, 7, 7, 9, 0 on
  // en-route entries, the first two entries get direct lines, the third is passed over, the fourth
  // closes airway 7, the fifth closes airway 9 and the sixth is a direct again.
  for (int i = std::max(scan_from, 0); i < count; ++i) {
    const tFMS_waypoint& w = plan.entries[i];
    const bool last = i == count - 1;
    const uint16_t next_ref = last ? 0 : plan.entries[i + 1].airwayRef;
    if (run == 0) {
      if (w.entry_kind != kEnRouteEntry) continue;
      // An airport that ends the plan gets no direct line here; the arrival part below writes the
      // destination.
      if (IsMarker(w) || (last && w.fix.kind == kAirportTable)) continue;
      cl.Add(i, NavaidOrFixIdent(w), true, true);
      run = w.airwayRef;
      continue;
    }
    // The run closes on its last entry, seen by comparing with the next entry's reference. Looking
    // only at the current entry would close it one fix too late.
    if (w.entry_kind != kEnRouteEntry || next_ref != run || last) {
      // Cleared for every lookup, so a fetch that fills nothing in cannot show the previous
      // airway's name.
      airway = NavRecordSummary{};
      // References are one above the record id because 0 means no airway: reference 7 fetches
      // record 6.
      if (CNavDataSystem* nav = NavData()) nav->FetchRecordById(kAirwaysTable, run - 1, &airway);
      if (ClearanceLine* l = cl.Add(i, w.fix.ident, false, true))
        snprintf(l->left, sizeof l->left, "%.*s", static_cast<int>(sizeof airway.ident), airway.ident);
      // A following airway opens at once from this fix, without a direct line between the two; 0
      // returns the scan to looking for directs.
      run = next_ref;
    }
  }

  if (plan.arrival.set) {
    // Only the first arrival or approach entry gets a line; the procedure's remaining legs are
    // covered by the names on the airport line.
    for (int l = 1; l < count; ++l) {
      const tFMS_waypoint& w = plan.entries[l];
      if (!IsMarker(w) && (w.entry_kind == kArrivalEntry || w.entry_kind == kApproachEntry)) {
        cl.Add(l, NavaidOrFixIdent(w), true, true);
        break;
      }
    }
    char airport[8];
    snprintf(airport, sizeof airport, "%.4s", plan.arrival.airport);
    if (ClearanceLine* l = cl.Add(std::max(count - 1, 0), airport, false, false)) {
      // The arrival's own runway comes first, then that of a set approach. With neither, the text
      // ends after the arrival name.
      const char* runway = plan.arrival.runway[0] != '\0' ? plan.arrival.runway
                           : plan.approach.set            ? plan.approach.runway
                                                          : nullptr;
      if (runway) {
        snprintf(l->left, sizeof l->left, "%.6s.%.6s.%.3s", plan.arrival.transition, plan.arrival.name, runway);
      } else {
        snprintf(l->left, sizeof l->left, "%.6s.%.6s", plan.arrival.transition, plan.arrival.name);
      }
    }
  }

  ClearCduScreen(unit);
  e.sub_page_count = static_cast<uint16_t>(cl.count / 5 + 1);
  char text[12];
  WriteCduText(unit, "FPL CLR", 5, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page);
  WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page_count);
  WriteCduText(unit, text, 16, 0, kGreen, kLarge);

  const int first = (std::max<int>(e.sub_page, 1) - 1) * 5;
  for (int n = first; n < cl.count && n < first + 5; ++n) {
    const ClearanceLine& l = cl.lines[n];
    // Each line takes two rows, the small text above the large: index 6 is the second line of
    // sub-page 2 and uses rows 3 and 4.
    const uint8_t r = static_cast<uint8_t>(n % 5 * 2 + 1);
    BlankCduArea(unit, 0, r, kEntryRowCells, 2);
    snprintf(text, sizeof text, "%2d", l.entry + 1);
    WriteCduText(unit, text, 0, static_cast<uint8_t>(r + 1), kGreen, kSmall);
    WriteCduText(unit, l.left, 5, r, kGreen, kSmall);
    WriteCduText(unit, l.right, 3, static_cast<uint8_t>(r + 1), kGreen, kLarge);
    // Guards the plan access below for a line that stands for no existing entry; its number and
    // texts are already written.
    if (l.entry < 0 || l.entry >= count) continue;
    // Lines with a path leave their left text empty, so the two do not compete for the upper row.
    if (l.path) WriteLegPathText(unit, plan.entries[l.entry], 1, r, kGreen, false);
    if (l.eta) FormatEta(unit, plan.entries[l.entry], 11, r + 1, kGreen, kSmall);
  }
}

// FPL WIND: the wind of every plan entry, pilot entries marked.
void CFMSSystem::DrawFplWindPage(FMCUnitType& unit, bool) {
  FMCEventStateType& e = unit.eventState;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);
  ClearCduScreen(unit);
  e.sub_page_count = static_cast<uint16_t>(count / 5 + 1);
  char text[16];
  WriteCduText(unit, "FPL WIND", 4, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page);
  WriteCduText(unit, text, 14, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 16, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page_count);
  WriteCduText(unit, text, 17, 0, kGreen, kLarge);

  const int active = ActiveEntry(unit);
  const int first = (std::max<int>(e.sub_page, 1) - 1) * 5;
  for (int i = first; i < count && i < first + 5; ++i) {
    const tFMS_waypoint& w = plan.entries[i];
    const uint8_t r = static_cast<uint8_t>(i % 5 * 2 + 1);
    const uint8_t r1 = static_cast<uint8_t>(r + 1);
    const uint8_t colour = i == active ? kMagenta : kGreen;
    BlankCduArea(unit, 0, r, kEntryRowCells, 2);
    snprintf(text, sizeof text, "%2d", i + 1);
    WriteCduText(unit, text, 0, r1, kWhite, kSmall);
    if (i == active) WriteCduText(unit, ">", 2, r1, kWhite, kSmall);
    WriteLegLabel(unit, w, 3, r1, colour, kLarge);
    WriteLegDistance(unit, w, 3, r, colour, true);
    // Source 0 means no wind and shows dashes. Source 1 adds the manual mark, and other sources
    // show the wind unmarked.
    if (w.windSource != 0) {
      if (w.windSource == 1) WriteCduText(unit, cdu_format::kManualMark, 12, r1, colour, kSmall);
      // Direction fills columns 15 to 19 and speed starts at 20, so 270 at 45 reads "270T/ 45", as
      // wide as the dashes.
      snprintf(text, sizeof text, "%03dT/", w.windDirection);
      WriteCduText(unit, text, 15, r1, colour, kLarge);
      snprintf(text, sizeof text, "%3d", w.windSpeed);
      WriteCduText(unit, text, 20, r1, colour, kLarge);
    } else {
      WriteCduText(unit, "---T/---", 15, r1, colour, kLarge);
    }
  }
}

// PPOS TO WPT: distance and time from the present position to every fix.
void CFMSSystem::DrawPposToWptPage(FMCUnitType& unit, bool) { DrawDistanceList(unit, true); }

// WPT TO: distance and time from every fix to the destination. Kept until
// the page, its sub-page or the plan changes.
void CFMSSystem::DrawWptToDestPage(FMCUnitType& unit, bool first_drawing) {
  if (!first_drawing && !cduState[UnitIndex(unit)].sub_page_redraw && !unit.mainFlightPlan.changed) return;
  DrawDistanceList(unit, false);
}

// Shared by both distance pages, which differ only in heading and reference point. Great-circle
// distance is the same in either direction, so one formula serves both.
void CFMSSystem::DrawDistanceList(FMCUnitType& unit, bool from_present_position) {
  FMCEventStateType& e = unit.eventState;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);
  ClearCduScreen(unit);
  e.sub_page_count = static_cast<uint16_t>(count / 8 + 1);

  // Radians, as the sines and cosines below take them.
  double ref_lat = unit.sensorData.latitude;
  double ref_lon = unit.sensorData.longitude;
  bool has_reference = from_present_position;
  char ident[8] = "------";
  if (!from_present_position && count > 0) {
    const tFMS_waypoint& last = plan.entries[count - 1];
    // The destination is the last entry's fix, or its navaid when the fix has no usable position.
    // With neither, the heading keeps its dashes and no rows are drawn.
    const NavSearchResult* f = IsFacility(last.fix) ? &last.fix : IsFacility(last.navaid) ? &last.navaid : nullptr;
    if (f) {
      ref_lat = f->lat;
      ref_lon = f->lon;
      has_reference = true;
      snprintf(ident, sizeof ident, "%.5s", f->ident);
    }
  }

  char text[cdu_format::kTextSize];
  WriteCduText(unit, "FPL", 8, 0, kGreen, kLarge);
  if (from_present_position) {
    WriteCduText(unit, "PPOS TO WPT", 7, 1, kGreen, kSmall);
  } else {
    WriteCduText(unit, "WPT TO", 8, 1, kGreen, kSmall);
    WriteCduText(unit, ident, 15, 1, kGreen, kLarge);
  }
  WriteCduText(unit, "DIST-NM TIME", 12, 2, kWhite, kSmall);
  snprintf(text, sizeof text, "%2d", e.sub_page);
  WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page_count);
  WriteCduText(unit, text, 16, 0, kGreen, kLarge);
  if (!has_reference) return;

  const double sensed_gs = unit.sensorData.groundSpeed;  // a packed field: read by value
  // A speed that is not a number fails the comparison and also becomes 100 kt.
  const double gs = sensed_gs > kSlowestGroundSpeed_kt ? sensed_gs : kSlowestGroundSpeed_kt;
  const int active = ActiveEntry(unit);
  const int first = (std::max<int>(e.sub_page, 1) - 1) * 8;
  for (int i = first; i < count && i < first + 8; ++i) {
    const tFMS_waypoint& w = plan.entries[i];
    const uint8_t row = static_cast<uint8_t>(i % 8 + 3);
    BlankCduArea(unit, 0, row, kEntryRowCells, 1);
    snprintf(text, sizeof text, "%2d", i + 1);
    WriteCduText(unit, text, 0, row, kWhite, kSmall);
    if (i == active) WriteCduText(unit, ">", 2, row, kWhite, kSmall);
    WriteLegLabel(unit, w, 3, row, kGreen, kSmall);

    // Legs that end at an altitude, an intercept, a radial or by hand have no fix to measure to.
    const char end = w.leg_code[1];
    // Such an entry keeps its number and label but shows no distance or time.
    if (end == 'R' || end == 'A' || end == 'I' || end == 'M' || !IsFacility(w.fix)) continue;
    // Rounding can put the cosine just past 1, where acos has no value.
    const double cosine = std::sin(ref_lat) * std::sin(w.fix.lat) +
                          std::cos(ref_lat) * std::cos(w.fix.lat) * std::cos(ref_lon - w.fix.lon);
    double distance = std::fabs(std::acos(std::clamp(cosine, -1.0, 1.0))) * kGreatCircleNmPerRadian;
    // The clamp lets a NaN through, so bad coordinates are caught here.
    if (!std::isfinite(distance)) continue;
    // Taken before the distance is held to its limit, so the time rests on the full distance.
    const double hours = std::min(distance / gs, kLongestTime_h);
    distance = std::min(distance, kFarthest_nm);
    snprintf(text, sizeof text, "%5.1f", distance);
    // Right-aligned to end in column 18: "343.8" starts at 14, "9999.9" at 13.
    WriteCduTextAt(unit, text, 19 - static_cast<int>(strlen(text)), row, kGreen, kSmall);
    // The duration is formatted as a time of day counted from 0. The 9+59 limit keeps the first
    // hour digit at 0, and text + 1 drops it: "00+45" shows as "0+45".
    if (FormatUtcTime(text, sizeof text, SaturatingCast<int64_t>(std::llround(hours * 3600.0)), "%H+%M"))
      WriteCduText(unit, text + 1, 20, row, kGreen, kSmall);
  }
}
