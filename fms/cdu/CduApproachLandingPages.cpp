/*
 * Shows the loaded approach and the takeoff and landing record on a CDU, and handles the keys of
 * both displays. Each draw method clears the screen and fills it from the unit's data; the key
 * methods write no text but store a choice or request a page for a later draw to act on. The
 * approach display redraws only after a change, the landing display on every call. The landing
 * display's second sub-page depends on landing_diff_source in cduState, which HandleLandingKeys
 * sets and the draw passes to DrawPositionDifference.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "blocks/EFISSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"

// APPR PLAN and LANDING: two read-only pages about the end of the flight.

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageFplMenu = 13;
constexpr int kPlanLinesPerSubPage = 5;
constexpr uint8_t kBlankColour = 0;
constexpr int64_t kYearOneToUnix_s = 62135596800;  // seconds from 1 January of year 1 to 1 January 1970
constexpr double kLargestCourse_deg = 999.0;


// "%H:%M" (or "%H+%M") of seconds since 1970 UTC; a time the calendar
// cannot hold gives the dashed text.
void FormatClock(char (&text)[16], int64_t unix_seconds, const char* format, const char* dashes) {
  // The dashes go in first, so each early return leaves a complete text: a negative time or a
  // failed conversion shows dashes, not stale characters.
  std::snprintf(text, sizeof text, "%s", dashes);
  if (unix_seconds < 0) return;
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return;
  // strftime returns 0 when the result does not fit and leaves the array contents unspecified, so
  // the dashes are written again.
  if (std::strftime(text, sizeof text, format, &tm) == 0) std::snprintf(text, sizeof text, "%s", dashes);
}

}  // namespace

void CFMSSystem::DrawApprPlanPage(FMCUnitType& unit, bool first_drawing) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  // The page keeps its last drawing until the plan, the page or the sub-page changes.
  if (!first_drawing && !plan.changed && !s.sub_page_redraw) return;

  ForgetLineSelectFields(unit.coursors);
  ClearCduScreen(unit);
  // The count comes with loaded situations and route files.
  const int count = std::min<int>(plan.count, tFMS_flight_plan::kMaxEntries);
  // One summary sub-page plus the list, sized by the whole plan and not by the part after the FAF.
  // Twelve entries give 12 / 5 + 1 = 3; with the FAF at index 8 the third sub-page would start at
  // 13 and list nothing.
  e.sub_page_count = static_cast<uint16_t>(count <= kPlanLinesPerSubPage ? 2 : count / kPlanLinesPerSubPage + 1);

  char text[cdu_format::kTextSize];
  WriteCduText(unit, "APPR PLAN", 4, 0, kGreen, kLarge);
  WriteCduText(unit, "m", 19, 0, kGreen, kLarge);
  std::snprintf(text, sizeof text, "%2d", e.sub_page % 100);
  WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
  std::snprintf(text, sizeof text, "%2d", e.sub_page_count % 100);
  WriteCduText(unit, text, 16, 0, kGreen, kLarge);

  const ProcedureRecord& approach = plan.approach;
  if (!approach.set) return;
  const int faf = FindPlanEntryById(unit, approach.approach_first_id);
  const int eoa = FindPlanEntryById(unit, approach.approach_runway_id);

  if (e.sub_page == 1) {
    WriteCduText(unit, "APPROACH", 0, 1, kWhite, kSmall);
    // The precision limits the read to the field's own size, so a name that fills its array
    // without a terminator stays within bounds.
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof approach.airport), approach.airport);
    WriteCduText(unit, text, 0, 2, kGreen, kLarge);
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof approach.name), approach.name);
    WriteCduText(unit, text, 5, 2, kGreen, kLarge);
    WriteCduText(unit, "FACILITY", 0, 3, kWhite, kSmall);
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof approach.approach_ils_ident),
                  approach.approach_ils_ident);
    WriteCduText(unit, text[0] ? text : "------", 0, 4, kGreen, kLarge);
    WriteCduText(unit, "FREQUENCY", 0, 5, kWhite, kSmall);
    // Zero means no frequency and leaves the row blank. The record holds hundredths: 11030 is
    // shown as 110.30.
    if (approach.approach_frequency != 0) {
      std::snprintf(text, sizeof text, "%5.2f", approach.approach_frequency / 100.0);
      WriteCduText(unit, text, 0, 6, kGreen, kLarge);
    }
    WriteCduText(unit, "LEG TO EOA", 0, 7, kWhite, kSmall);
    WriteCduText(unit, "NM", 9, 8, kGreen, kSmall);
    if (eoa >= 0) {
      const tFMS_waypoint& w = plan.entries[eoa];
      // A course that is not finite becomes 0, because casting NaN to int is undefined. The later
      // cast drops the fraction: 89.7 prints as 089.
      const double course = std::isfinite(w.course) ? std::clamp<double>(w.course, -kLargestCourse_deg, kLargestCourse_deg) : 0.0;
      std::snprintf(text, sizeof text, "%03d%c", static_cast<int>(course), cdu_format::kDegreeSign);
      WriteCduText(unit, text, 0, 8, kGreen, kLarge);
      std::snprintf(text, sizeof text, "%3.1f", static_cast<double>(w.distance));
      WriteCduText(unit, text, 6, 8, kGreen, kLarge);
    } else {
      std::snprintf(text, sizeof text, "---%c/--.-", cdu_format::kDegreeSign);
      WriteCduText(unit, text, 0, 8, kGreen, kLarge);
    }
    // Both idents share the text buffer, so a returned pointer holds only until the next call. The
    // cast gives both returns the same type, which the lambda's deduced return type requires.
    const auto ident = [&](int index, const char* dashes) {
      if (index < 0) return dashes;
      const NavSearchResult& fix = plan.entries[index].fix;
      std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof fix.ident), fix.ident);
      return static_cast<const char*>(text);
    };
    WriteCduText(unit, "FAF", 21, 5, kWhite, kSmall);
    WriteCduText(unit, ident(faf, "------"), 18, 6, kGreen, kLarge);
    WriteCduText(unit, "EOA", 21, 7, kWhite, kSmall);
    WriteCduText(unit, ident(eoa, "-----"), 19, 8, kGreen, kLarge);
    return;
  }

  // The plan from the FAF on, five entries a sub-page; the plan's last entry
  // is never listed.
  if (faf < 0 || eoa < 0 || e.sub_page < 2) return;
  // Sub-page 2 starts at the FAF and each later one five entries on: with the FAF at index 4,
  // sub-page 3 starts at 1 * 5 + 4 = 9.
  const int first = (e.sub_page - 2) * kPlanLinesPerSubPage + faf;
  for (int i = first; i < first + kPlanLinesPerSubPage && i < count - 1; ++i) {
    const tFMS_waypoint& w = plan.entries[i];
    // Each entry takes two rows, the path above and the name below. The entry seven after the FAF
    // gets 7 % 5 * 2 = 4, so rows 5 and 6.
    const uint8_t k = static_cast<uint8_t>(((i - faf) % kPlanLinesPerSubPage) * 2);
    WriteCduText(unit, "                    ", 0, static_cast<uint8_t>(k + 1), kBlankColour, kSmall);
    WriteCduText(unit, "                    ", 0, static_cast<uint8_t>(k + 2), kBlankColour, kSmall);
    std::snprintf(text, sizeof text, "%2d", (i - faf + 1) % 100);
    WriteCduText(unit, text, 0, static_cast<uint8_t>(k + 2), kWhite, kLarge);
    if (i > 0) WriteLegPathText(unit, w, 1, k + 1, kGreen, false);
    WriteLegLabel(unit, w, 3, k + 2, kGreen, kLarge);
    FormatEta(unit, w, 11, k + 2, kGreen, kSmall);
    FormatAltitude(unit, w, 17, k + 2, kGreen, kLarge);
  }
}

void CFMSSystem::HandleApprPlanKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  // MENU is the one key handled; the current sub-page is stored before the menu page is requested.
  if (e.key_edge != cdu_key::kMenu) return;
  cduState[UnitIndex(unit)].fpl_saved_sub_page = static_cast<uint8_t>(e.sub_page);
  e.page_call_request = kPageFplMenu;
}

void CFMSSystem::DrawLandingPage(FMCUnitType& unit, bool) {
  FMCEventStateType& e = unit.eventState;
  ClearCduScreen(unit);
  ForgetLineSelectFields(unit.coursors);
  e.sub_page_count = 2;

  char text[cdu_format::kTextSize];
  WriteCduText(unit, "LANDING", 7, 0, kGreen, kLarge);
  std::snprintf(text, sizeof text, "%2d", e.sub_page % 100);
  WriteCduText(unit, text, 15, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 17, 0, kGreen, kLarge);
  std::snprintf(text, sizeof text, "%2d", e.sub_page_count % 100);
  WriteCduText(unit, text, 18, 0, kGreen, kLarge);

  if (e.sub_page != 1) {
    // Sub-page 2 is the DATA page's position-difference display, comparing
    // the sensor of landing_diff_source.
    DrawPositionDifference(unit, cduState[UnitIndex(unit)].landing_diff_source);
    return;
  }
  const bool kilograms = efisData && efisData->FUEL_KG_UNITS;
  WriteCduText(unit, "TIME TAKEOFF", 0, 2, kWhite, kSmall);
  WriteCduText(unit, "LANDING", 5, 3, kWhite, kSmall);
  WriteCduText(unit, "TOTAL", 5, 4, kWhite, kSmall);
  WriteCduText(unit, "UTC", 21, 2, kWhite, kSmall);
  WriteCduText(unit, "FUEL INITIAL", 0, 6, kWhite, kSmall);
  WriteCduText(unit, "ONBOARD", 5, 7, kWhite, kSmall);
  WriteCduText(unit, "USED", 5, 8, kWhite, kSmall);
  // One column further right than "LBS", as the unit label has always stood.
  if (kilograms) {
    WriteCduText(unit, "KG", 22, 8, kWhite, kSmall);
  } else {
    WriteCduText(unit, "LBS", 21, 8, kWhite, kSmall);
  }

  // The record is packed: its fields are read by value.
  const FMC_landingpage_type record = unit.landingPageData;
  const int64_t takeoff_time = record.takeoff_time;
  const int64_t landing_time = record.landing_time;
  char clock[16];
  // Zero means no time and leaves the field blank. Stored times count from year 1, so 45000
  // seconds past the offset show as 12:30.
  if (takeoff_time != 0) {
    FormatClock(clock, takeoff_time - kYearOneToUnix_s, "%H:%M", "--:--");
    WriteCduText(unit, clock, 14, 2, kGreen, kLarge);
  }
  if (landing_time != 0) {
    FormatClock(clock, landing_time - kYearOneToUnix_s, "%H:%M", "--:--");
    WriteCduText(unit, clock, 14, 3, kGreen, kLarge);
  }
  // Both times carry the same offset, so it cancels in the difference. With one time missing, the
  // other alone would pass for a duration.
  if (takeoff_time != 0 && landing_time != 0) {
    // A flight of a day or more shows the hours past the whole days.
    FormatClock(clock, landing_time - takeoff_time, "%H+%M", "--+--");
    // A duration of 5400 seconds is formatted as 01+30 and loses its leading 0 here. A landing
    // before the takeoff gives dashes, which stay.
    if (clock[0] == '0') clock[0] = ' ';
    WriteCduText(unit, clock, 14, 4, kGreen, kLarge);
  }

  const int64_t takeoff_fuel = record.takeoff_fuel;
  const int64_t landing_fuel = record.landing_fuel;
  const int64_t used = std::max<int64_t>(takeoff_fuel - landing_fuel, 0);
  // Amounts arrive in pounds and each is converted and truncated on its own, so in kilograms USED
  // can differ by one from the difference of the figures above it.
  const auto fuel = [&](int64_t pounds, uint8_t row) {
    const int64_t shown = kilograms ? static_cast<int64_t>(pounds / kPoundsPerKilogram) : pounds;
    std::snprintf(text, sizeof text, "%6lld", static_cast<long long>(shown));
    // The last digit stands at column 19. Six characters start at column 14, and a seventh would
    // extend to the left.
    WriteCduTextAt(unit, text, 20 - static_cast<int>(std::strlen(text)), row, kGreen, kLarge);
  };
  fuel(takeoff_fuel, 6);
  fuel(landing_fuel, 7);
  fuel(used, 8);
}

void CFMSSystem::HandleLandingKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  if (e.sub_page != 2 || e.key_edge == 0) return;
  // No RETURN here: R5 selects the other FMS as the compared sensor.
  uint8_t& source = cduState[UnitIndex(unit)].landing_diff_source;
  // The keys match the prompts DrawPositionDifference writes in rows 6, 8 and 10, and the numbers
  // match its cases, so both must change together. Another key keeps the source but still marks
  // the page changed.
  switch (e.key_edge) {
    case cdu_key::kL3: source = 0; break;
    case cdu_key::kR3: source = 1; break;
    case cdu_key::kR4: source = 2; break;
    case cdu_key::kR5: source = 3; break;
    default: break;
  }
  MarkPageChanged(unit);
}
