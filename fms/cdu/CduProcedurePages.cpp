/*
 * Runs both pages through one key handler, with a Selection of references deciding whether the SID
 * or the STAR fields of the unit's state are changed. Two values carry control from call to call:
 * active_field names the current step, and last_field the step the handler saw last. Queries fill
 * the unit's searchResults, the draw methods list them, and a typed number picks one and activates
 * the next field. A first drawing resets the choices and sets last_field to -1, which makes the
 * handler begin with the active field's step.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"

// DEPARTURE (page 14) and ARRIVAL (page 15): airport, runway, procedure and
// transition are chosen one after the other from numbered lists. The handler
// moves the active field from step to step and runs the query of each step
// when its field becomes active; ENTER or R5 inserts what was chosen.

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageFpl = 6;
constexpr uint8_t kProcStar = 1;
constexpr uint8_t kProcSid = 2;
constexpr uint8_t kProcApproach = 3;
constexpr uint8_t kAirportFix = 3;
// The handler tells these fields apart by their index in entry_field, so they carry no id of their
// own.
constexpr uint16_t kNoFieldId = 0xFFFF;
constexpr int kListLines = 8;  // candidates per sub-page

// Field indices: line-select keys R1..R4, and the two transition fields
// only the handler activates.
constexpr uint8_t kAirportField = 6;
constexpr uint8_t kRunwayField = 7;
constexpr uint8_t kProcedureField = 8;
constexpr uint8_t kApproachField = 9;
constexpr uint8_t kTransitionField = 12;
constexpr uint8_t kApproachTransitionField = 13;

constexpr const char* kNoAirport = "----";
constexpr const char* kNoRunway = "---";
constexpr const char* kNoProcedure = "------";
constexpr const char* kNoTransition = "------";
constexpr const char* kNoTransitionDrawn = "-----";  // as a first drawing writes it
constexpr const char* kNoApproach = "-------";
constexpr const char* kNoApproachTransition = "-----";

// Placeholders are rows of dashes, so the first character alone decides; an empty text also counts
// as not chosen.
bool Chosen(const char* text) { return text[0] != '-' && text[0] != '\0'; }

// Taking the array by reference lets N be deduced, so the copy gets the size of the destination
// itself.
template <size_t N>
void Set(char (&field)[N], const char* text) {
  CopyText(field, N, text);
}

// An empty list still has one sub-page: 0 and 8 results give 1, while 9 give (9 - 1) / 8 + 1 = 2.
uint16_t SubPagesFor(int results) { return static_cast<uint16_t>(results <= 0 ? 1 : (results - 1) / kListLines + 1); }

// The selection one page works on: DEPARTURE's SID or ARRIVAL's STAR, with
// its transition (the approach is ARRIVAL's alone).
struct Selection {
  // These members refer to the unit's own arrays, so a write through a Selection changes cduState
  // directly. Because they are array references and not pointers, sizeof still yields the array
  // size, 5 for the airport: four characters and a terminator.
  char (&airport)[5];
  char (&runway)[6];
  char (&procedure)[7];
  // Goes together with the procedure text: -1 when none is chosen, otherwise the rowId of the
  // picked result. Insertion requires both to be set.
  int32_t& procedure_id;
  char (&transition)[7];
  // The active field as the handler last left it. It lives in the unit's state because a Selection
  // is built anew on each call.
  int32_t& last_field;
  uint8_t proc;
};

Selection DepartureSelection(CduUnitState& s) {
  return {s.departure_airport, s.departure_runway,     s.departure_sid, s.departure_sid_id,
          s.departure_transition, s.departure_last_field, kProcSid};
}
Selection ArrivalSelection(CduUnitState& s) {
  return {s.arrival_airport, s.arrival_runway,          s.arrival_star, s.arrival_star_id,
          s.arrival_star_transition, s.arrival_last_field, kProcStar};
}

// Text, id and transition are cleared together, since a transition means nothing without its
// procedure and an old id could otherwise be inserted under a blank name.
void ClearProcedure(Selection& sel) {
  Set(sel.procedure, kNoProcedure);
  sel.procedure_id = -1;
  Set(sel.transition, kNoTransition);
}

// The fields both pages declare; ARRIVAL adds the approach's.
void DeclareCommonFields(FMCCoursorsType& c, uint8_t procedure_column, uint8_t transition_column) {
  for (FMCLineSelectField& f : c.fields) f.kind = cdu_field::kNone;
  SetLineSelectField(c, kAirportField, cdu_field::kText, 20, 2, 4, kNoFieldId, -1);
  SetLineSelectField(c, kRunwayField, cdu_field::kWhole, 22, 4, 2, kNoFieldId, -1);
  SetLineSelectField(c, kProcedureField, cdu_field::kWhole, procedure_column, 6, 2, kNoFieldId, -1);
  SetLineSelectField(c, kTransitionField, cdu_field::kWhole, transition_column, 6, 2, kNoFieldId, -1);
}

// A text that ends at column 23.
uint8_t RightAligned(const char* text) {
  // Ten characters start at column 14 and fill 14 to 23; a text of 24 or more starts at column 0.
  const size_t n = std::strlen(text);
  return static_cast<uint8_t>(n >= 24 ? 0 : 24 - n);
}

}  // namespace

void CFMSSystem::DrawDeparturePage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCCoursorsType& c = unit.coursors;
  s.list_available_kinds = 255;
  if (first_drawing) {
    Selection sel = DepartureSelection(s);
    Set(sel.airport, kNoAirport);
    Set(sel.runway, kNoRunway);
    ClearProcedure(sel);
    Set(sel.transition, kNoTransitionDrawn);
    // No field has the index -1, so the next key handling sees the active field as new and runs
    // its step.
    sel.last_field = -1;
    DeclareCommonFields(c, 18, 22);
    c.active_field = kAirportField;
    const tFMS_flight_plan& plan = unit.mainFlightPlan;
    // A plan that begins with an airport supplies the departure airport, and the page then opens
    // at the runway step. The count is tested first because entry 0 means nothing in an empty
    // plan.
    if (PlanCount(plan) > 0 && plan.entries[0].fix.kind == kAirportFix) {
      CopyText(sel.airport, sizeof sel.airport, plan.entries[0].fix.ident, 4);
      c.active_field = kRunwayField;
    }
  } else if (!unit.interfce.page_changed) {
    return;  // the periodic rebuild leaves these pages as they are
  }

  DrawProcedureHeader(unit, "DEPARTURE", "AIRPORT", 17, s.departure_airport, s.departure_runway);
  char text[32];
  WriteCduText(unit, "SID", 21, 5, kWhite, kSmall);
  // The dashes mark the two cells of the entry field: written from column 17, "#--." has them at
  // 18 and 19, where the field was declared. The transition follows at 21. The next branch mirrors
  // this with its dashes at 22 and 23.
  if (c.active_field == kProcedureField) {
    WriteCduText(unit, "#--.", 17, 6, kGreen, kLarge);
    WriteCduText(unit, s.departure_transition, 21, 6, kGreen, kLarge);
  } else if (c.active_field == kTransitionField) {
    WriteCduText(unit, ".#--", 20, 6, kGreen, kLarge);
    WriteCduText(unit, s.departure_sid, 14, 6, kGreen, kLarge);
  } else {
    std::snprintf(text, sizeof text, "%s.%s", s.departure_sid, s.departure_transition);
    WriteCduText(unit, text, 13, 6, kGreen, kLarge);
  }
  WriteCduText(unit, "FPLw", 19, 10, kWhite, kLarge);

  // The heading also decides whether a list is drawn: null, as on the airport step or with no
  // field active, leaves the left part empty.
  const char* heading = c.active_field == kRunwayField       ? "SEL RUNWAY"
                        : c.active_field == kProcedureField  ? "SEL SID"
                        : c.active_field == kTransitionField ? "SEL TRANSITION"
                                                             : nullptr;
  DrawProcedureList(unit, heading);
}

void CFMSSystem::DrawArrivalPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCCoursorsType& c = unit.coursors;
  s.list_available_kinds = 255;
  if (first_drawing) {
    Selection sel = ArrivalSelection(s);
    Set(sel.airport, kNoAirport);
    Set(sel.runway, kNoRunway);
    ClearProcedure(sel);
    Set(sel.transition, kNoTransitionDrawn);
    Set(s.arrival_approach, kNoApproach);
    s.arrival_approach_id = -1;
    Set(s.arrival_approach_transition, kNoApproachTransition);
    sel.last_field = -1;
    DeclareCommonFields(c, 22, 15);
    ::SetLineSelectField(c, kApproachField, cdu_field::kWhole, 22, 8, 2, kNoFieldId, -1);
    ::SetLineSelectField(c, kApproachTransitionField, cdu_field::kWhole, 13, 8, 2, kNoFieldId, -1);
    c.active_field = kAirportField;
    const tFMS_flight_plan& plan = unit.mainFlightPlan;
    const int count = PlanCount(plan);
    // The arrival airport comes from the last plan entry, where DEPARTURE reads the first; count >
    // 0 keeps the index from becoming -1.
    if (count > 0 && plan.entries[count - 1].fix.kind == kAirportFix) {
      CopyText(sel.airport, sizeof sel.airport, plan.entries[count - 1].fix.ident, 4);
      c.active_field = kRunwayField;
    }
  } else if (!unit.interfce.page_changed) {
    return;
  }

  DrawProcedureHeader(unit, "ARRIVAL", "ARRIVE", 18, s.arrival_airport, s.arrival_runway);
  char text[32];
  WriteCduText(unit, "STAR", 20, 5, kWhite, kSmall);
  if (c.active_field == kProcedureField) {
    WriteCduText(unit, "# --", 20, 6, kGreen, kLarge);
  } else if (c.active_field == kTransitionField) {
    // From column 13 the dashes land on 15 and 16, the cells of the STAR transition field, while
    // the STAR itself stays right-aligned.
    WriteCduText(unit, "# --.", 13, 6, kGreen, kLarge);
    WriteCduText(unit, s.arrival_star, RightAligned(s.arrival_star), 6, kGreen, kLarge);
  } else {
    std::snprintf(text, sizeof text, "%s.%s", s.arrival_star_transition, s.arrival_star);
    WriteCduText(unit, text, RightAligned(text), 6, kGreen, kLarge);
  }
  WriteCduText(unit, "APPR", 20, 7, kWhite, kSmall);
  if (c.active_field == kApproachField) {
    WriteCduText(unit, "# --", 20, 8, kGreen, kLarge);
  } else if (c.active_field == kApproachTransitionField) {
    // Here the dashes land on columns 13 and 14, the cells of the approach transition field, and
    // the five characters end just before the approach name at 16.
    WriteCduText(unit, "# --.", 11, 8, kGreen, kLarge);
    WriteCduText(unit, s.arrival_approach, 16, 8, kGreen, kLarge);
  } else {
    std::snprintf(text, sizeof text, "%s.%s", s.arrival_approach_transition, s.arrival_approach);
    WriteCduText(unit, text, RightAligned(text), 8, kGreen, kLarge);
  }
  WriteCduText(unit, "FPLw", 19, 10, kWhite, kLarge);

  const char* heading = c.active_field == kRunwayField               ? "SEL RUNWAY"
                        : c.active_field == kProcedureField          ? "SEL STAR"
                        : c.active_field == kTransitionField         ? "SEL TRANSITION"
                        : c.active_field == kApproachField           ? "SEL APPROACH"
                        : c.active_field == kApproachTransitionField ? "SEL TRANSITION"
                                                                     : nullptr;
  // The approach names run long: the list gets the left part of the screen to itself.
  if (c.active_field == kApproachField) {
    // Has to run after the header and procedure texts, which may reach into these columns, and
    // before the list, which it would otherwise erase. Columns 0 to 14 of rows 1 to 10 are
    // blanked.
    BlankCduArea(unit, 0, 1, 15, 10);
    AddCduLine(unit, 13, 1, 13, 10, kWhite);
  }
  DrawProcedureList(unit, heading);
}

void CFMSSystem::DrawProcedureHeader(FMCUnitType& unit, const char* title, const char* airport_label,
                                     uint8_t label_column, const char* airport, const char* runway) {
  ClearCduScreen(unit);
  char text[8];
  WriteCduText(unit, title, 5, 0, kGreen, kLarge);
  std::snprintf(text, sizeof text, "%2d", unit.eventState.sub_page);
  WriteCduText(unit, text, 15, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 17, 0, kGreen, kLarge);
  std::snprintf(text, sizeof text, "%2d", unit.eventState.sub_page_count);
  WriteCduText(unit, text, 18, 0, kGreen, kLarge);
  WriteCduText(unit, airport_label, label_column, 1, kWhite, kSmall);
  WriteCduText(unit, airport, 20, 2, kGreen, kLarge);
  WriteCduText(unit, "RUNWAY", 18, 3, kWhite, kSmall);
  // While a runway is being picked, only "#" is drawn at column 21, leaving cells 22 and 23 to the
  // typed number.
  WriteCduText(unit, unit.coursors.active_field == kRunwayField ? "#" : runway, 21, 4, kGreen, kLarge);
}

void CFMSSystem::DrawProcedureList(FMCUnitType& unit, const char* heading) {
  if (!heading) return;
  WriteCduText(unit, heading, 0, 1, kYellow, kSmall);
  CNavDataSystem* nav = NavData();
  const int u = UnitIndex(unit);
  // The count is held to the capacity of the result array before it bounds any index; without
  // navigation data the list is empty.
  const int count = nav ? std::min<int>(nav->searchCount[u], CNavDataSystem::kSearchResultsMax) : 0;
  const int first = (std::max<int>(unit.eventState.sub_page, 1) - 1) * kListLines;
  char text[12];  // any int fits
  for (int i = first; i < count && i < first + kListLines; ++i) {
    // Since first is a multiple of 8, the remainder is the line within the sub-page: index 9 is
    // printed as 10 on row 3.
    const auto row = static_cast<uint8_t>(i % kListLines + 2);
    std::snprintf(text, sizeof text, "%2d", i + 1);
    WriteCduText(unit, text, 0, row, kGreen, kSmall);
    WriteCduText(unit, nav->searchResults[u][i].ident, 3, row, kGreen, kSmall);
  }
}

void CFMSSystem::HandleDepartureKeys(FMCUnitType& unit) { HandleProcedurePageKeys(unit, false); }
void CFMSSystem::HandleArrivalKeys(FMCUnitType& unit) { HandleProcedurePageKeys(unit, true); }

// Each call works in a fixed order: confirm, take over an accepted airport, run the step of a
// newly active field, then apply a completed entry. An entry only activates the next field; that
// field's query runs on the following call.
void CFMSSystem::HandleProcedurePageKeys(FMCUnitType& unit, bool arrival) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  CNavDataSystem* nav = NavData();
  Selection sel = arrival ? ArrivalSelection(s) : DepartureSelection(s);
  const auto unit_number = static_cast<uint8_t>(u);
  auto results = [&] { return nav ? std::min<int>(nav->searchCount[u], CNavDataSystem::kSearchResultsMax) : 0; };
  auto listed = [&] { e.sub_page_count = SubPagesFor(results()); };

  // ENTER or R5 confirms; an ENTER that completes a typed number does not.
  if (e.entry_status != cdu_entry::kCompleted && (e.key_edge == cdu_key::kR5 || e.key_edge == cdu_key::kEnter)) {
    // Both the text and the id must be valid, so a half-made choice is not inserted. The
    // transition is not required and is passed on even when it is still dashes.
    const bool procedure = Chosen(sel.procedure) && sel.procedure_id >= 0;
    if (!arrival && procedure) {
      InsertChosenProcedure(unit, sel.procedure_id, sel.transition, sel.runway);
      // A new departure starts the route afresh.
      FMCNavType& n = unit.nav;
      // Resets the active leg, the direct-to and the path chunks together, so none of them still
      // refers to the route as it was before the insertion.
      n.active_from.entry_kind = 0;
      n.active_from.id = -1;
      n.active_to.entry_kind = 0;
      n.active_to.id = -1;
      n.direct_to_entry_id = -1;
      n.FMCToChunk = -1;
      n.FMCPathChunksCount = 0;
      e.page_jump_request = kPageFpl;
      return;
    }
    if (arrival) {
      const bool approach = Chosen(s.arrival_approach) && s.arrival_approach_id >= 0;
      // The STAR is inserted before the approach, the order in which they are flown. With an
      // approach also chosen, the jump to the plan page waits until both are in; an approach alone
      // is accepted too.
      if (procedure) {
        InsertChosenProcedure(unit, sel.procedure_id, sel.transition, sel.runway);
        if (!approach) {
          e.page_jump_request = kPageFpl;
          return;
        }
      }
      if (approach) {
        InsertChosenProcedure(unit, s.arrival_approach_id, s.arrival_approach_transition, sel.runway);
        e.page_jump_request = kPageFpl;
        return;
      }
    }
    // With nothing to insert, R5 still leaves for the plan page, whereas ENTER falls through to
    // the steps below.
    if (e.key_edge == cdu_key::kR5) {
      e.page_jump_request = kPageFpl;
      return;
    }
  }

  // The airport accepted on ACCEPT.
  if (s.list_pick >= 0) {
    // The pick indexes the search results, so it is read before the steps below refill them with
    // runways. Passing this test also proves nav is not null, as results() is 0 without it.
    if (s.list_pick < results()) {
      CopyText(sel.airport, sizeof sel.airport, nav->searchResults[u][s.list_pick].ident, 4);
      Set(sel.runway, kNoRunway);
      ClearProcedure(sel);
      c.active_field = kRunwayField;
    } else {
      s.list_pick = -1;  // a pick the list no longer holds
    }
  }

  // A field that has just become active runs its step's query.
  if (c.active_field != sel.last_field) {
    switch (c.active_field) {
      case kAirportField:
        Set(sel.runway, kNoRunway);
        ClearProcedure(sel);
        MarkPageChanged(unit);
        break;
      case kRunwayField:
        // A step whose prerequisite is missing hands the cursor back to the field that supplies it
        // and runs no query.
        if (!Chosen(sel.airport)) {
          c.active_field = kAirportField;
          break;
        }
        ClearProcedure(sel);
        if (nav) nav->QueryAirportRunways(unit_number, sel.airport);
        listed();
        // The results now hold runways, so an airport pick left in place would be read as an index
        // into the wrong list.
        s.list_pick = -1;
        MarkPageChanged(unit);
        break;
      case kProcedureField:
        if (!Chosen(sel.airport)) {
          c.active_field = kAirportField;
          break;
        }
        Set(sel.transition, kNoTransition);
        if (nav) nav->QueryProcedures(unit_number, sel.airport, sel.runway, sel.proc);
        listed();
        MarkPageChanged(unit);
        break;
      case kTransitionField:
        if (!Chosen(sel.procedure)) {
          c.active_field = kProcedureField;
          break;
        }
        if (sel.procedure_id >= 0) {
          // A STAR's transitions do not depend on the runway.
          if (nav) nav->QueryTransitions(unit_number, sel.procedure_id, arrival ? nullptr : sel.runway);
          listed();
          // With no transitions to offer, the choice is already complete: field 0 ends the list,
          // and the page shows the full procedure text, ready to be confirmed.
          if (results() == 0) c.active_field = 0;
          MarkPageChanged(unit);
        }
        break;
      case kApproachField:
        // DEPARTURE shares this switch but has no approach, so it must not touch the approach data
        // of ARRIVAL.
        if (!arrival) break;
        if (!Chosen(sel.airport)) {
          c.active_field = kAirportField;
          break;
        }
        Set(s.arrival_approach_transition, kNoApproachTransition);
        if (nav) nav->QueryProcedures(unit_number, sel.airport, sel.runway, kProcApproach);
        listed();
        MarkPageChanged(unit);
        break;
      case kApproachTransitionField:
        if (!arrival) break;
        if (!Chosen(s.arrival_approach)) {
          c.active_field = kApproachField;
          break;
        }
        if (s.arrival_approach_id >= 0) {
          if (nav) nav->QueryTransitions(unit_number, s.arrival_approach_id, nullptr);
          listed();
          if (results() == 0) c.active_field = 0;
          MarkPageChanged(unit);
        }
        break;
      default: break;
    }
  }
  // Stored before the entry below is applied, which is what starts the next step. After a runway
  // pick last_field is 7 and active_field 8, so the next call finds them different and queries the
  // procedures.
  sel.last_field = c.active_field;

  if (e.entry_status != cdu_entry::kCompleted) return;
  if (c.entry_field == kAirportField) {
    // The typed ident, without the blanks that fill the field.
    char ident[FMCCoursorsType::kEditChars + 1] = {};
    // The copy takes the full edit width, which need not contain a terminator; the extra zeroed
    // character supplies one for strlen.
    std::memcpy(ident, c.edit_text, FMCCoursorsType::kEditChars);
    for (size_t n = std::strlen(ident); n > 0 && ident[n - 1] == ' '; --n) ident[n - 1] = '\0';
    if (nav) nav->SearchByIdent(unit_number, ident, unit.sensorData.latitude, unit.sensorData.longitude);
    // Cleared before the candidates are offered, so an older pick cannot be taken for the answer.
    s.list_pick = -1;
    e.page_call_request = kPageAccept;
    return;
  }
  // A number names a line of the list; one outside it does nothing.
  const double value = std::floor(c.entry_value);
  // Written as a negated range so that a NaN is refused as well. An empty list refuses every
  // number, which also protects the use of nav below.
  if (!(value >= 1.0 && value <= results())) return;
  // Numbers count through the whole list, not the visible sub-page: 9 is index 8, the first line
  // of sub-page 2.
  const NavSearchResult& picked = nav->searchResults[u][static_cast<int>(value) - 1];
  switch (c.entry_field) {
    case kRunwayField:
      // The procedures on offer depend on the runway, so an earlier SID or STAR is dropped with
      // the old one.
      ClearProcedure(sel);
      CopyText(sel.runway, sizeof sel.runway, picked.ident);
      c.active_field = kProcedureField;
      break;
    case kProcedureField:
      Set(sel.transition, kNoTransition);
      CopyText(sel.procedure, sizeof sel.procedure, picked.ident);
      sel.procedure_id = picked.rowId;
      c.active_field = kTransitionField;
      break;
    case kTransitionField:
      CopyText(sel.transition, sizeof sel.transition, picked.ident);
      // The last step has no following query to mark the page as changed, so it is done here. The
      // same holds for the approach transition.
      c.active_field = 0;
      MarkPageChanged(unit);
      break;
    case kApproachField:
      if (!arrival) break;
      Set(s.arrival_approach_transition, kNoApproachTransition);
      CopyText(s.arrival_approach, sizeof s.arrival_approach, picked.ident);
      s.arrival_approach_id = picked.rowId;
      c.active_field = kApproachTransitionField;
      break;
    case kApproachTransitionField:
      if (!arrival) break;
      CopyText(s.arrival_approach_transition, sizeof s.arrival_approach_transition, picked.ident);
      c.active_field = 0;
      MarkPageChanged(unit);
      break;
    default: break;
  }
}
