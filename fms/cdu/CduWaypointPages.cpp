/*
 * Draws the CDU pages about single waypoints: search results to accept, facility information, the
 * coordinates of the plan's waypoints and the form for a pilot waypoint. The result pages read
 * what a search has already left in CNavDataSystem for the unit, and both draw it through
 * DrawFacilityInfo, which remembers the record on screen in the unit's facility_summary and does
 * not fetch it twice. ACCEPT takes its orders from flags in CduUnitState and answers through
 * list_pick before it pops itself. When nothing was found it may instead reset the shared waypoint
 * definition, put the searched ident in it and call DEFINE WPT, which shows that definition.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageDefineWpt = 5;
// Stored positions and the magnetic variation are in radians; the coordinate texts and the DECL
// line need degrees.
constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
// Table numbers as they appear in a search result's kind and a record summary's table.
constexpr uint8_t kWaypointTable = 1;
constexpr uint8_t kAirportTable = 3;
// Tested as a bit, and only after the exact types have been ruled out, so other bits may be set
// beside it: 8 and 9 both read as NDB.
constexpr uint16_t kNdbBit = 8;

// The page's own fields go; the cursor and the typing with them.
void ForgetFields(FMCCoursorsType& c) {
  for (int i = 0; i < 10; ++i) c.fields[i].kind = cdu_field::kNone;
  c.active_field = 0;
  c.editing = 0;
}

// True when there is a character other than a space before the terminator or the end of the field.
// An ident of blanks counts as not set, and the field need not be terminated.
bool IdentSet(const char* ident, size_t size) {
  for (size_t i = 0; i < size && ident[i] != '\0'; ++i)
    if (ident[i] != ' ') return true;
  return false;
}

// Returns nullptr for a type without a word; the caller then leaves the line empty.
const char* NavaidTypeWord(uint8_t type) {
  switch (type) {
    case 1: return "VOR";
    case 4: return "TACAN";
    case 5: return "VORTAC";
    case 64: return "DME";
    case 65: return "VORDME";
    default: return (type & kNdbBit) ? "NDB" : nullptr;
  }
}

}  // namespace

// Limited to the size of the result array, so any index below this count is valid. Without
// navigation data there are 0 results.
int CFMSSystem::SearchResultCount(const FMCUnitType& unit) {
  CNavDataSystem* nav = NavData();
  return nav ? std::min<int>(nav->searchCount[UnitIndex(unit)], CNavDataSystem::kSearchResultsMax) : 0;
}

// ACCEPT: one search result a sub-page. With no result the pilot defines the
// ident as a new waypoint (when the searching page allows it) or goes back.
void CFMSSystem::DrawAcceptPage(FMCUnitType& unit, bool first_drawing) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  // Taken and cleared on every drawing, so the permission holds for one drawing and the searching
  // page has to give it anew for each search.
  const bool define = s.define_allowed != 0;
  s.define_allowed = 0;
  const int results = SearchResultCount(unit);
  CNavDataSystem* nav = NavData();

  if (results == 0) {
    if (define && nav) {
      ForgetFields(unit.coursors);
      ClearCduScreen(unit);
      // Must come before the ident is copied in, or the reset would act on the new ident as well.
      // At most five characters are taken over.
      nav->ResetWaypointDefinition();
      snprintf(nav->waypointDefinition.ident, sizeof nav->waypointDefinition.ident, "%.5s", nav->searchIdent[u]);
      e.page_call_request = kPageDefineWpt;
    } else {
      // -1 tells the page below that nothing was picked; otherwise list_pick is an index into the
      // search results.
      s.list_pick = -1;
      unit.interfce.page_changed = 1;
      PopPage(unit);
    }
    return;
  }
  // The opener may ask for a lone result to be taken without the pilot's ACCEPT. The flag is
  // cleared with its use, and the page is still built below in this call.
  if (results == 1 && s.accept_single_result) {
    s.list_pick = 0;
    s.accept_single_result = 0;
    unit.interfce.page_changed = 1;
    PopPage(unit);
  }

  e.sub_page_count = static_cast<uint16_t>(results);
  // Later drawings keep the screen. DrawFacilityInfo clears it itself when another record has to
  // be shown, and leaves it alone when the record is the same.
  if (first_drawing) {
    ForgetFields(unit.coursors);
    ClearCduScreen(unit);
  }
  if (e.sub_page >= 1 && e.sub_page <= results) {
    DrawFacilityInfo(unit, first_drawing, e.sub_page - 1);
  } else {
    // No result there: no facility block, and the next one is fetched afresh.
    ClearCduScreen(unit);
    s.facility_summary.table = 0;
  }

  // Has to follow DrawFacilityInfo, which may clear the screen and would take the numbers with it.
  char text[12];
  snprintf(text, sizeof text, "%2d", e.sub_page);
  WriteCduText(unit, text, 14, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 16, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", results);
  WriteCduText(unit, text, 17, 0, kGreen, kLarge);
  WriteCduText(unit, "qACCEPT", 0, 10, kWhite, kLarge);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
}

// Waypoint information: the first search result (the INFO key of the FPL
// page leaves the entry's facility there).
void CFMSSystem::DrawWptInfoPage(FMCUnitType& unit, bool first_drawing) {
  unit.eventState.sub_page_count = 1;
  // The page is static, so it is drawn once and then only when its sub-page is drawn again.
  if (!first_drawing && !cduState[UnitIndex(unit)].sub_page_redraw) return;
  ClearCduScreen(unit);
  ForgetFields(unit.coursors);
  // The screen was just cleared, so the facility is drawn again even when it
  // is the one drawn last.
  if (SearchResultCount(unit) > 0) DrawFacilityInfo(unit, true, 0);
  WriteCduText(unit, "1/1", 15, 0, kGreen, kLarge);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
}

// Shows one result of the unit's last search, with result_index counted from 0. It clears the
// screen when it draws, so callers write their titles and keys afterwards. When the index is out
// of range, or the record is already on screen, it returns and leaves the screen as it was.
void CFMSSystem::DrawFacilityInfo(FMCUnitType& unit, bool first_drawing, int result_index) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  NavRecordSummary& f = s.facility_summary;
  CNavDataSystem* nav = NavData();
  const int results = SearchResultCount(unit);
  // Table 0 matches no facility of kind 1 to 3, so the comparison below fails and the record is
  // fetched and drawn.
  if (first_drawing) f.table = 0;
  unit.eventState.sub_page_count = static_cast<uint16_t>(std::max(results, 1));
  if (!nav || result_index < 0 || result_index >= results) return;
  const NavSearchResult& r = nav->searchResults[u][result_index];
  // The screen already shows this facility.
  if (f.table == r.kind && f.ID == r.rowId) return;

  nav->FetchRecordById(r.kind, r.rowId, &f);
  ClearCduScreen(unit);
  char text[cdu_format::kTextSize];
  // The precision bounds the read to the field, so an ident that fills it without a terminator is
  // still printed correctly.
  snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof f.ident), f.ident);
  WriteCduText(unit, text, 7, 0, kGreen, kLarge);
  WriteCduText(unit, FormatCoordinate(f.latitude * kRadiansToDegrees, cdu_format::kLatitude), 5, 2, kGreen, kLarge);
  WriteCduText(unit, FormatCoordinate(f.longitude * kRadiansToDegrees, cdu_format::kLongitude), 5, 3, kGreen, kLarge);
  const double stored_elevation = f.elevation_ft;  // a packed field: read by value
  // The variation lookup takes the elevation as a 16-bit integer, and converting a double outside
  // that range is undefined. NaN and the infinities become 0.
  const double elevation = std::isfinite(stored_elevation) ? std::clamp(stored_elevation, -32768.0, 32767.0) : 0.0;
  const double variation_deg =
      nav->GetMagneticVariation(f.latitude, f.longitude, static_cast<int16_t>(elevation)) * kRadiansToDegrees;

  // ID 0 is no database row (a fetch that found nothing), never a pilot waypoint.
  const PilotWaypointType* p = f.ID != 0 ? nav->FindListEntryById(static_cast<uint8_t>(u), f.ID) : nullptr;
  // A pilot waypoint shows how it was defined, by its references, radials and distance. It returns
  // before the frequency, elevation and name lines, which use the same rows.
  if (p) {
    WriteCduText(unit, "PLT", 0, 2, kGreen, kLarge);
    WriteCduText(unit, "WPT", 0, 3, kGreen, kLarge);
    // Radials are kept in tenths of a degree, with -1 for none: 905 prints as "090.5".
    auto write_radial = [&](int16_t tenths, uint8_t row) {
      WriteCduText(unit, "RAD", 0, row, kGreen, kSmall);
      snprintf(text, sizeof text, "%05.1f%c", tenths / 10.0, cdu_format::kDegreeSign);
      WriteCduText(unit, text, 4, row, kGreen, kLarge);
    };
    if (IdentSet(p->reference1_ident, sizeof p->reference1_ident)) {
      WriteCduText(unit, "WPT", 0, 6, kGreen, kSmall);
      snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof p->reference1_ident), p->reference1_ident);
      WriteCduText(unit, text, 4, 6, kGreen, kLarge);
    }
    if (p->radial1 != -1) write_radial(p->radial1, 7);
    if (p->distance1 > 0) {
      WriteCduText(unit, "DIS", 0, 8, kGreen, kSmall);
      snprintf(text, sizeof text, "%5.1f", p->distance1 / 10.0);
      WriteCduText(unit, text, 4, 8, kGreen, kLarge);
    }
    if (IdentSet(p->reference2_ident, sizeof p->reference2_ident)) {
      // Row 8 may already hold the distance; it is blanked first so that a shorter ident leaves no
      // digits behind. A second reference thus takes the place of the distance.
      WriteCduText(unit, "            ", 0, 8, kGreen, kSmall);
      WriteCduText(unit, "WPT", 0, 8, kGreen, kSmall);
      snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof p->reference2_ident), p->reference2_ident);
      WriteCduText(unit, text, 4, 8, kGreen, kLarge);
    }
    if (p->radial2 != -1) write_radial(p->radial2, 9);
    return;
  }

  // The navaid type is the low byte of the kind flags; the class bits lie above it.
  const char* word = NavaidTypeWord(static_cast<uint8_t>(f.kind & 0xFF));
  if (word) WriteCduText(unit, word, 0, 5, kGreen, kLarge);
  const bool ndb = word && std::strcmp(word, "NDB") == 0;
  WriteCduText(unit, "FREQ", 0, 7, kAmber, kSmall);
  // NDB frequencies are stored in tenths and the others in hundredths: 3650 shows as 365.0 for an
  // NDB, 11390 as 113.90 for a VOR.
  if (ndb) {
    snprintf(text, sizeof text, "%4.1f", f.frequency / 10.0);
  } else {
    snprintf(text, sizeof text, "%3.2f", f.frequency / 100.0);
  }
  WriteCduText(unit, text, 12, 7, kGreen, kLarge);
  auto write_elevation = [&] {
    WriteCduText(unit, "ELEV", 0, 8, kAmber, kSmall);
    const int feet = SaturatingCast<int>(elevation);
    // The sign is printed apart from the digits, so it stays in the first column while they are
    // right-aligned: 433 gives "+   433". The clamp above keeps the value well within what
    // std::abs can take.
    snprintf(text, sizeof text, feet < 0 ? "-%6d" : "+%6d", std::abs(feet));
    WriteCduText(unit, text, 12, 8, kGreen, kLarge);
  };
  write_elevation();
  // For airports and waypoints the table decides the text on row 5, and it is written over any
  // navaid word placed there before.
  if (f.table == kAirportTable) {
    WriteCduText(unit, "AIRPORT", 0, 5, kGreen, kLarge);
    write_elevation();
  } else if (f.table == kWaypointTable) {
    WriteCduText(unit, "INTERSECTION", 0, 5, kGreen, kLarge);
  }
  WriteCduText(unit, "DECL", 0, 9, kAmber, kSmall);
  snprintf(text, sizeof text, variation_deg < 0.0 ? "W  %3.1f" : "E  %3.1f", variation_deg);
  WriteCduText(unit, text, 12, 9, kGreen, kLarge);
  WriteCduText(unit, "NAME", 0, 6, kAmber, kSmall);
  snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof f.name), f.name);
  WriteCduText(unit, text, 12, 6, kGreen, kLarge);
}

// The coordinates of the plan's waypoints, five a sub-page. Rebuilt when the
// page, its sub-page or the plan changes.
void CFMSSystem::DrawFplWptDefnPage(FMCUnitType& unit, bool first_drawing) {
  FMCEventStateType& e = unit.eventState;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  if (!first_drawing && !cduState[UnitIndex(unit)].sub_page_redraw && !plan.changed) return;
  const int count = PlanCount(plan);
  ForgetFields(unit.coursors);
  ClearCduScreen(unit);
  // 7 waypoints give 2 sub-pages; an exact multiple of five adds an empty last one, so 10 give 3.
  e.sub_page_count = static_cast<uint16_t>(count / 5 + 1);
  char text[cdu_format::kTextSize];
  WriteCduText(unit, "FPL", 7, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page);
  WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page_count);
  WriteCduText(unit, text, 16, 0, kGreen, kLarge);

  const int first = (std::max<int>(e.sub_page, 1) - 1) * 5;
  for (int i = first; i < count && i < first + 5; ++i) {
    const tFMS_waypoint& w = plan.entries[i];
    // Each waypoint takes two rows, number and name above its coordinates: the eighth (i = 7) is
    // on sub-page 2, rows 6 and 7.
    const uint8_t r = static_cast<uint8_t>(i % 5 * 2 + 2);
    BlankCduArea(unit, 0, r, 20, 2);
    snprintf(text, sizeof text, "%2d", i + 1);
    WriteCduText(unit, text, 0, r, kWhite, kLarge);
    auto facility = [](const NavSearchResult& n) { return n.kind >= 1 && n.kind <= 3; };
    // The fix comes before the recommended navaid. An entry with neither has no stored position to
    // show, so it gets its leg text and "FLOATING WPT" instead.
    const NavSearchResult* f = facility(w.fix) ? &w.fix : facility(w.navaid) ? &w.navaid : nullptr;
    if (f) {
      snprintf(text, sizeof text, "%.5s", f->ident);
      WriteCduText(unit, text, 3, r, kGreen, kSmall);
      WriteCduText(unit, FormatCoordinate(f->lat * kRadiansToDegrees, cdu_format::kLatitude), 2,
                   static_cast<uint8_t>(r + 1), kGreen, kLarge);
      WriteCduText(unit, FormatCoordinate(f->lon * kRadiansToDegrees, cdu_format::kLongitude), 13,
                   static_cast<uint8_t>(r + 1), kGreen, kLarge);
    } else {
      if (i > 0) WriteLegPathText(unit, w, 1, r, kGreen, false);
      WriteCduText(unit, "FLOATING WPT", 2, static_cast<uint8_t>(r + 1), kGreen, kLarge);
    }
  }
}

// DEFINE WPT: a pilot waypoint from a reference waypoint with radial and
// distance, from two radials, or from a position. The fields are declared
// afresh (and the typed ident forgotten) when the page or its sub-page changes.
// DEFINE WPT takes no keys, so nothing would ever leave it: it gives way to
// its opener at once, which the refresh shows again on the next pass. The
// page is still built below as it stands.
void CFMSSystem::DrawDefineWptPage(FMCUnitType& unit, bool first_drawing) {
  PopPage(unit);
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCCoursorsType& c = unit.coursors;
  unit.eventState.sub_page_count = 1;
  ClearCduScreen(unit);
  CNavDataSystem* nav = NavData();
  if (!nav) return;
  // A reference, so the page shows the definition as it is now. There is one for the whole
  // navigation data system, unlike the search results, which are kept per unit.
  const PilotWaypointType& d = nav->waypointDefinition;

  if (first_drawing || s.sub_page_redraw) {
    ForgetFields(c);
    s.new_ident[0] = '\0';
    s.define_allowed = 0;
    s.accept_single_result = 0;
    struct Declared {
      uint8_t index, kind, column, row, length;
      uint16_t id;
      int16_t format;
    };
    // For a latitude or longitude the last value gives the sign of the stored coordinate, 1 below
    // zero and 0 otherwise. That is why the fields are built here from the definition and not kept
    // as a constant table.
    const Declared fields[] = {
        {1, cdu_field::kText, 0, 2, 5, 10001, -1},
        {2, cdu_field::kLatitude, 0, 3, 10, 10010, d.reference1_latitude < 0.0 ? int16_t(1) : int16_t(0)},
        {11, cdu_field::kLongitude, 0, 4, 10, 10011, d.reference1_longitude < 0.0 ? int16_t(1) : int16_t(0)},
        {3, cdu_field::kFixedPoint, 0, 6, 5, 10020, 3},
        {12, cdu_field::kFixedPoint, 7, 6, 5, 10021, 3},
        {4, cdu_field::kText, 0, 8, 5, 10030, -1},
        {13, cdu_field::kFixedPoint, 6, 8, 5, 10031, 3},
        {6, cdu_field::kText, 19, 2, 5, 10040, -1},
        {7, cdu_field::kLatitude, 13, 4, 10, 10050, d.latitude < 0.0 ? int16_t(1) : int16_t(0)},
        {14, cdu_field::kLongitude, 13, 5, 10, 10051, d.longitude < 0.0 ? int16_t(1) : int16_t(0)},
    };
    for (const Declared& f : fields) SetLineSelectField(unit, f.index, f.kind, f.column, f.row, f.length, f.id, f.format);
    // ForgetFields has just left no field active; the cursor starts on the ident of the first
    // reference.
    c.active_field = 1;
  }

  char text[cdu_format::kTextSize];
  // Returns the shared text buffer, as the radial helper below does, so a result must be written
  // out before either is called again.
  auto ident_or_dashes = [&](const char* ident, size_t size) {
    if (ident[0] == '\0') {
      snprintf(text, sizeof text, "-----");
    } else {
      snprintf(text, sizeof text, "%.*s", static_cast<int>(size), ident);
    }
    return text;
  };
  auto radial = [&](int16_t tenths) {
    // -1 means no radial, while 0 is a real one and prints as "000.0". The dashes take the same
    // width as a number.
    if (tenths == -1) {
      snprintf(text, sizeof text, "---.-%c", cdu_format::kDegreeSign);
    } else {
      snprintf(text, sizeof text, "%05.1f%c", tenths / 10.0, cdu_format::kDegreeSign);
    }
    return text;
  };
  // One missing coordinate is enough to leave the position unset, and ACCEPT is then not offered.
  const bool unset_position = d.latitude == PilotWaypointType::kUnset || d.longitude == PilotWaypointType::kUnset;
  const bool defined_ident = d.ident[0] != '\0';
  const bool typed_ident = s.new_ident[0] != '\0';
  const uint16_t last = c.entry_id;
  // These are the ids of the four coordinate fields declared above. When the last one used is
  // among them, the two POS keys are shown large with their "w".
  const bool position_field = last == 10010 || last == 10011 || last == 10050 || last == 10051;

  WriteCduText(unit, "DEFINE WPT", 6, 0, kGreen, kLarge);
  WriteCduText(unit, "REF WPT", 0, 1, kWhite, kSmall);
  WriteCduText(unit, "WPT", 21, 1, kWhite, kSmall);
  WriteCduText(unit, ident_or_dashes(d.reference1_ident, sizeof d.reference1_ident), 0, 2, kGreen, kLarge);
  // The stored ident shows while nothing is typed. A typed one takes its place, blinking, as long
  // as field 6 is active; in the cases left over the line shows dashes.
  if (defined_ident && !typed_ident) {
    snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof d.ident), d.ident);
    WriteCduText(unit, text, 19, 2, kWhite, kLarge);
  } else if (typed_ident && c.active_field == 6) {
    snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof s.new_ident), s.new_ident);
    // The switch acts on the text written while it is set, so it is turned off straight after this
    // one string; otherwise the rest of the page would blink too.
    cduWriteBlink = 1;
    WriteCduText(unit, text, 19, 2, kWhite, kLarge);
    cduWriteBlink = 0;
  } else {
    WriteCduText(unit, "-----", 19, 2, kWhite, kLarge);
  }
  WriteCduText(unit, FormatCoordinate(d.reference1_latitude * kRadiansToDegrees, cdu_format::kLatitude), 0, 3, kGreen,
               kLarge);
  WriteCduText(unit, FormatCoordinate(d.reference1_longitude * kRadiansToDegrees, cdu_format::kLongitude), 0, 4,
               kGreen, kLarge);
  WriteCduText(unit, FormatCoordinate(d.latitude * kRadiansToDegrees, cdu_format::kLatitude), 13, 4, kGreen, kLarge);
  WriteCduText(unit, "RADIAL/DIST", 0, 5, kWhite, kSmall);
  WriteCduText(unit, FormatCoordinate(d.longitude * kRadiansToDegrees, cdu_format::kLongitude), 13, 5, kGreen, kLarge);
  WriteCduText(unit, radial(d.radial1), 0, 6, kGreen, kLarge);
  WriteCduText(unit, "/", 6, 6, kGreen, kLarge);
  // Kept in tenths like the radials, with -1 for not set: 125 prints as " 12.5".
  if (d.distance1 == -1) {
    snprintf(text, sizeof text, "---.-");
  } else {
    snprintf(text, sizeof text, "%5.1f", d.distance1 / 10.0);
  }
  WriteCduText(unit, text, 7, 6, kGreen, kLarge);
  WriteCduText(unit, position_field ? "GPS POSw" : "GPS POS ", 16, 6, kWhite, position_field ? kLarge : kSmall);
  WriteCduText(unit, "WPT  /RADIAL", 0, 7, kWhite, kSmall);
  WriteCduText(unit, ident_or_dashes(d.reference2_ident, sizeof d.reference2_ident), 0, 8, kGreen, kLarge);
  WriteCduText(unit, "/", 5, 8, kGreen, kLarge);
  WriteCduText(unit, radial(d.radial2), 6, 8, kGreen, kLarge);
  // Units count from 0 in the code and from 1 on the screen, so unit 0 reads "FMS1 POS".
  snprintf(text, sizeof text, "FMS%d POS%s", u + 1, position_field ? "w" : " ");
  WriteCduText(unit, text, 15, 8, kWhite, position_field ? kLarge : kSmall);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
  // Offered only when the definition has both coordinates and an ident, and no typed ident is
  // still waiting to be entered.
  if (!unset_position && defined_ident && !typed_ident) WriteCduText(unit, "qACCEPT", 0, 10, kWhite, kLarge);
}
