/*
 * Draws the CDU pages for defining, arming and flying a holding pattern, and turns their key
 * presses into changes of the flight plan and the active leg. The draft hold lives in the unit's
 * CduUnitState as hold_entry: the fix page fills it, the HOLDING page edits it, and its id ties it
 * to an entry of the main plan. Drawing also decides what L5 will do, so the key handler relies on
 * the action left by the last drawing. nav.holdState is the state shared by the pages: arming sets
 * it to 1 and going direct sets it to 2.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "fms/CFMSSystem.h"
#include "fms/HoldPattern.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "fms/navdata/NavDataFields.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageHoldFix = 23;
constexpr uint16_t kPageNav = 18;
constexpr uint8_t kEnRouteEntry = 4;
constexpr uint8_t kEnRouteCategory = 5;
constexpr uint8_t kTurnLeft = 1;
constexpr uint8_t kTurnRight = 2;

// A new hold: 250 degrees inbound, left turns, 5 nm legs.
constexpr float kNewHoldCourse_deg = 250.0f;
constexpr float kNewHoldDistance_nm = 5.0f;

// HOLDING's fields and their ids.
constexpr uint8_t kTurnField = cdu_key::kL4;
// DrawHoldingPage registers the fields under these ids and HandleHoldingKeys switches on them when
// an entry completes, so a new field needs its id in both places.
constexpr uint16_t kInboundId = 10002;
constexpr uint16_t kOutboundId = 10003;
constexpr uint16_t kTurnId = 10004;
constexpr uint16_t kTimeId = 10005;
constexpr uint16_t kDistanceId = 10006;
// The upper limits hold for typed entries; the time limit also caps what the page displays.
constexpr double kMaxTime_min = 9.9;
constexpr double kMaxDistance_nm = 99.9;

// The pattern box around the picture, in cells.
constexpr uint8_t kBoxLeft = 5, kBoxRight = 18, kBoxTop = 1, kBoxBottom = 9;
// The picture's line item: the fixed drawing in white, its type in x1.
constexpr uint8_t kPictureItem = 0x20;
constexpr uint8_t kPictureAttribute = kPictureItem | kWhite;

// HOLDING's L5 actions.
constexpr uint8_t kActionNone = 0;
// The drawing stores one of these in hold_action together with the prompt it writes, so L5 does
// what the prompt on the screen says.
constexpr uint8_t kActionArm = 1;
constexpr uint8_t kActionDirectTo = 2;

// Nine blanks, as wide as the longest L5 prompt, so writing them wipes a prompt left by an earlier
// drawing.
constexpr const char* kNoPrompt = "         ";

// Only the first letter counts, so each leg code that begins with H passes, not just the "HM" that
// new holds get.
bool IsHoldLeg(const tFMS_waypoint& entry) { return entry.leg_code[0] == 'H'; }

// The last plan entry with the id: a hold armed over a waypoint keeps the
// waypoint's id, and the last one is the one the pages work on.
int LastPlanEntryWithId(const tFMS_flight_plan& plan, int32_t id) {
  // -1 stands for "no id" here and in MakeHoldPlanEntry, so it must not match a plan entry that
  // happens to carry -1.
  if (id == -1) return -1;
  for (int i = PlanCount(plan) - 1; i >= 0; --i) {
    if (plan.entries[i].id == id) return i;
  }
  return -1;
}

// Whole degrees of a course 0..359, with one turn taken off a course from 360 up.
int WholeCourse(double degrees) {
  // One subtraction is enough because the callers pass a course or a course plus 180: inbound 250
  // gives 430 for the outbound side, which shows as 070.
  int whole = SaturatingCast<int>(degrees);
  if (whole >= 360) whole -= 360;
  return whole;
}

}  // namespace

// The search starts at the active waypoint and includes it, or starts at the top when that
// waypoint is not in the plan. With the active entry at 3 and holds at 1 and 5 the result is 5;
// with no hold from there on it is -1.
int CFMSSystem::FindNextHoldEntry(const FMCUnitType& unit) const {
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  int first = FindPlanEntry(plan, unit.nav.active_to.id);
  if (first < 0) first = 0;
  for (int i = first; i < PlanCount(plan); ++i) {
    if (IsHoldLeg(plan.entries[i])) return i;
  }
  return -1;
}

// Builds a hold with the default course, turn and leg length. An id of -1 asks for a fresh one;
// another id is kept, which is how a hold takes the place of the waypoint it was made from. The
// facility may be written to, as a magnetic variation of 0 is looked up and filled in.
void CFMSSystem::MakeHoldPlanEntry(FMCUnitType& unit, NavSearchResult& facility, tFMS_waypoint& out, int32_t id) {
  // Clearing comes first so that fields not set below are zero. The facility must therefore not be
  // part of out, or it would be wiped before it is copied.
  std::memset(&out, 0, sizeof out);
  if (facility.magVar == 0.0) facility.magVar = GetMagneticVariationAt(facility.lat, facility.lon);
  out.entry_kind = kEnRouteEntry;
  out.fly_over = 0;
  if (id == -1) {
    const int32_t a = random_->Next();
    out.id = a + random_->Next() + kPlanEntryIdBase;
    GiveUniqueEntryId(unit.mainFlightPlan, out, *random_);
  } else {
    out.id = id;
  }
  CopyText(out.leg_code, sizeof out.leg_code, "HM");
  out.fix = facility;
  out.navaid = facility;
  out.leg_category = kEnRouteCategory;
  out.course = kNewHoldCourse_deg;
  out.turn_direction = kTurnLeft;
  out.distance = kNewHoldDistance_nm;
  // A leg is given by distance or by time: the unused one is 0, and the key handler zeroes one
  // whenever the other is entered.
  out.hold_time = 0.0f;
}

void CFMSSystem::DrawHoldPicture(FMCUnitType& unit, uint8_t turn_direction, uint8_t colour) {
  WriteCduText(unit, "DIR", 10, 4, colour, kSmall);
  WriteCduText(unit, "qTIMEw", 9, 6, colour, kSmall);
  // The labels swap sides with the turn: the cells of both sides are blanked
  // first, so a redraw after the turn changed leaves none of the old ones.
  WriteCduText(unit, "        ", 8, 5, colour, kSmall);
  WriteCduText(unit, "           ", 7, 8, colour, kSmall);
  if (turn_direction == kTurnRight) {
    WriteCduText(unit, "TURN", 8, 5, colour, kSmall);
    WriteCduText(unit, "FIX", 7, 8, colour, kSmall);
    WriteCduText(unit, "INBD", 14, 8, colour, kSmall);
  } else {
    WriteCduText(unit, "TURN", 12, 5, colour, kSmall);
    WriteCduText(unit, "FIX", 14, 8, colour, kSmall);
    WriteCduText(unit, "INBD", 7, 8, colour, kSmall);
  }
  // The pattern is a fixed drawing of the renderer, chosen by the item's x1.
  FMCInterfaceType& screen = unit.interfce;
  // The count is clamped before it is used as a bound, so the loop and the append below stay
  // inside the array.
  const int count = screen.line_count < FMCInterfaceType::kMaxLines ? screen.line_count : FMCInterfaceType::kMaxLines;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    FMCCduLineItem& item = screen.lines[i];
    // A picture already on the screen is updated in place, so redrawing the page without clearing
    // it does not add a second one.
    if (item.attribute & kPictureItem) {
      item.attribute = kPictureAttribute;
      item.x1 = turn_direction;
      found = true;
    }
  }
  // On a screen with no free line the picture is left out and the labels stand alone.
  if (!found && count < FMCInterfaceType::kMaxLines) {
    screen.lines[count] = FMCCduLineItem{kPictureAttribute, turn_direction, 0, 0, 0};
    screen.line_count = static_cast<uint8_t>(count + 1);
  }
}

// The first drawing clears the screen, sets up the fields and writes the fixed text. Later
// drawings only write the values over the old ones, so each value must cover the cells of the one
// before it.
void CFMSSystem::DrawHoldingPage(FMCUnitType& unit, bool first_drawing) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  tFMS_waypoint& hold = s.hold_entry;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const char degree[2] = {cdu_format::kDegreeSign, '\0'};

  if (first_drawing) {
    ClearCduScreen(unit);
    // A draft that already has a fix and a hold leg code is kept, which preserves what the fix
    // page has just stored. Otherwise the draft starts from the next hold in the plan, or from a
    // default hold without a fix.
    if (hold.fix.kind == 0 || !IsHoldLeg(hold)) {
      const int next_hold = FindNextHoldEntry(unit);
      if (next_hold >= 0) {
        hold = plan.entries[next_hold];
      } else {
        NavSearchResult none{};
        MakeHoldPlanEntry(unit, none, hold, -1);
      }
    }
    unit.eventState.sub_page = 1;
    unit.eventState.sub_page_count = 1;
    SetLineSelectField(unit, cdu_key::kL1, cdu_field::kText, 0, 2, 5, 10001, -1);
    SetLineSelectField(unit, cdu_key::kL2, cdu_field::kWhole, 0, 4, 3, kInboundId, -1);
    SetLineSelectField(unit, cdu_key::kL3, cdu_field::kWhole, 0, 6, 3, kOutboundId, -1);
    SetLineSelectField(unit, kTurnField, cdu_field::kText, 0, 8, 1, kTurnId, -1);
    SetLineSelectField(unit, cdu_key::kR1, cdu_field::kFixedPoint, 21, 2, 3, kTimeId, 1);
    SetLineSelectField(unit, cdu_key::kR2, cdu_field::kFixedPoint, 20, 4, 4, kDistanceId, 2);

    WriteCduText(unit, "HOLDING 1/1", 6, 0, kGreen, kLarge);
    WriteCduText(unit, "FIX", 0, 1, kGreen, kSmall);
    WriteCduText(unit, "INBD", 0, 3, kGreen, kSmall);
    WriteCduText(unit, "DIR", 0, 5, kGreen, kSmall);
    WriteCduText(unit, "TURN", 0, 7, kGreen, kSmall);
    WriteCduText(unit, "TIME", 20, 1, kGreen, kSmall);
    WriteCduText(unit, "DIST", 20, 3, kGreen, kSmall);
    WriteCduText(unit, "ETA", 21, 5, kGreen, kSmall);
    WriteCduText(unit, "ENTRY", 19, 7, kGreen, kSmall);
    WriteCduText(unit, degree, 3, 4, kGreen, kLarge);
    WriteCduText(unit, degree, 3, 6, kGreen, kLarge);
    AddCduLine(unit, kBoxLeft, kBoxTop, kBoxRight, kBoxTop, kGreen);
    AddCduLine(unit, kBoxRight, kBoxTop, kBoxRight, kBoxBottom, kGreen);
    AddCduLine(unit, kBoxRight, kBoxBottom, kBoxLeft, kBoxBottom, kGreen);
    AddCduLine(unit, kBoxLeft, kBoxBottom, kBoxLeft, kBoxTop, kGreen);
    WriteCduText(unit, "RTNw", 20, 10, kWhite, kLarge);
  }

  // Looked up on each drawing, since the index moves when entries are inserted before the hold;
  // only the id stays the same.
  const int in_plan = LastPlanEntryWithId(plan, hold.id);

  // L5: a hold in the plan is armed, then flown direct; one elsewhere is flown direct.
  s.hold_action = kActionNone;
  const char* prompt = kNoPrompt;
  // A hold outside the plan needs a fix before it can be flown. For one inside the plan, a
  // holdState other than 0 or 1 leaves the prompt blank and L5 without effect.
  if (in_plan < 0) {
    if (hold.fix.kind != 0) {
      prompt = "qDTO HOLD";
      s.hold_action = kActionDirectTo;
    }
  } else if (unit.nav.holdState == 0) {
    prompt = "qARM HOLD";
    s.hold_action = kActionArm;
  } else if (unit.nav.holdState == 1) {
    prompt = "qDTO HOLD";
    s.hold_action = kActionDirectTo;
  }
  WriteCduText(unit, prompt, 0, 10, kWhite, kLarge);

  char text[cdu_format::kTextSize];
  WriteCduText(unit, hold.fix.kind != 0 ? hold.fix.ident : "-----", 0, 2, kGreen, kLarge);
  const double course = hold.course;
  snprintf(text, sizeof text, "%03d%s", WholeCourse(course), degree);
  WriteCduText(unit, text, 0, 4, kGreen, kLarge);
  snprintf(text, sizeof text, "%03d%s", WholeCourse(course + 180.0), degree);
  WriteCduText(unit, text, 0, 6, kGreen, kLarge);
  // The blank after LEFT covers the T that RIGHT would leave behind.
  WriteCduText(unit, hold.turn_direction == kTurnLeft ? "LEFT " : "RIGHT", 0, 8, kGreen, kLarge);

  // The hold time is stored in hours and shown in minutes: 0.025 becomes 1.5. The negated
  // comparison below also turns a NaN into 0, which shows as dashes.
  double time_min = static_cast<double>(hold.hold_time) * 60.0;
  if (!(time_min >= 0.0)) time_min = 0.0;
  if (time_min > kMaxTime_min) time_min = kMaxTime_min;
  if (time_min > 0.0) {
    snprintf(text, sizeof text, "%2.1f", time_min);
  } else {
    snprintf(text, sizeof text, "-.-");
  }
  WriteCduText(unit, text, 21, 2, kGreen, kLarge);

  const double distance = hold.distance;
  if (distance > 0.0) {
    char value[cdu_format::kTextSize];
    snprintf(value, sizeof value, "%2.1f", distance);
    // A value below ten gets a leading blank to keep the decimal point in its column: 5.0 becomes
    // " 5.0", while 12.5 already fills the four cells.
    snprintf(text, sizeof text, value[1] == '.' ? " %s" : "%s", value);
  } else {
    snprintf(text, sizeof text, "--.-");
  }
  WriteCduText(unit, text, 20, 4, kGreen, kLarge);

  // ETA at the fix; the row cuts the time after its minutes.
  const double leg_time_h = in_plan >= 0 ? static_cast<double>(plan.entries[in_plan].predictedTime) : -1.0;
  // The -1 used for a hold outside the plan fails this test, and so do NaN and infinity; in those
  // cases the ETA cells are blanked.
  if (leg_time_h >= 0.0 && std::isfinite(leg_time_h)) {
    // Summed as doubles: neither the clock nor the prediction is bounded.
    const int64_t eta = SaturatingCast<int64_t>(static_cast<double>(UtcNow(unit)) + leg_time_h * 3600.0);
    if (!FormatUtcTime(text, sizeof text, eta, "%H:%M:%S")) snprintf(text, sizeof text, "--:--");
    WriteCduText(unit, text, 19, 6, kGreen, kLarge);
  } else {
    BlankCduArea(unit, 19, 6, 5, 1);
  }

  const double heading_deg = unit.sensorData.magneticHeading * kDegreesPerRadian;
  // The entry type is worked out from the present heading at each drawing, so the word can change
  // while the aircraft turns. The words are all five letters long and replace each other
  // completely.
  const uint8_t entry = SelectHoldEntry(course, heading_deg, hold.turn_direction);
  static constexpr const char* kEntryWords[] = {nullptr, "DRECT", "TRDRP", "PARLL"};
  if (entry >= kHoldEntryDirect && entry <= kHoldEntryParallel)
    WriteCduText(unit, kEntryWords[entry], 19, 8, kGreen, kLarge);

  DrawHoldPicture(unit, hold.turn_direction, kWhite);
}

void CFMSSystem::DrawManeuverPage(FMCUnitType& unit, bool) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  const FMCNavType& nav = unit.nav;
  // Each flag records that its prompt is on the screen. They are cleared first and set only beside
  // the prompt they belong to, so none survives a change of holdState.
  s.mnvr_dto_hold_shown = 0;
  s.mnvr_proceed_shown = 0;
  s.mnvr_disarm_shown = 0;
  s.mnvr_continue_shown = 0;
  unit.eventState.sub_page_count = 1;
  ClearCduScreen(unit);

  WriteCduText(unit, "MANEUVER", 8, 0, kGreen, kLarge);
  WriteCduText(unit, "qHOLDING DEFN", 0, 2, kWhite, kLarge);
  if (nav.holdState == 1) {
    WriteCduText(unit, "qDTO HOLD", 0, 4, kWhite, kLarge);
    WriteCduText(unit, "qDISARM HOLD", 0, 8, kWhite, kLarge);
    s.mnvr_dto_hold_shown = 1;
    s.mnvr_disarm_shown = 1;
  } else if (nav.holdState == 2 && !nav.holdExitRequest) {
    WriteCduText(unit, "qPROCEED", 0, 6, kWhite, kLarge);
    s.mnvr_proceed_shown = 1;
  } else if (nav.holdState == 2) {
    WriteCduText(unit, "qCONTINUE HOLD", 0, 10, kWhite, kLarge);
    s.mnvr_continue_shown = 1;
  }

  WriteCduText(unit, "HDGw", 20, 2, kWhite, kLarge);
  if (nav.pvorModeActive) WriteCduText(unit, "CNCL", 19, 3, kWhite, kSmall);
  WriteCduText(unit, "PVORw", 19, 4, kWhite, kLarge);
  if (nav.sxtk != 0.0) WriteCduText(unit, "CNCL", 19, 5, kWhite, kSmall);
  WriteCduText(unit, "SXTKw", 19, 6, kWhite, kLarge);

  // While a request is pending the APPR label and its status are left off. A status beyond the
  // table gets no status word, but still gets the selectable label.
  if (nav.approachRequest == 0) {
    static constexpr const char* kApproachLabels[] = {"", "ARM", "TUNE", "ACT", "MISD", "CNCL"};
    if (nav.approachStatus < std::size(kApproachLabels))
      WriteCduText(unit, kApproachLabels[nav.approachStatus], 19, 7, kWhite, kSmall);
    if (nav.approachStatus != 0) {
      WriteCduText(unit, "APPRw", 19, 8, kWhite, kLarge);
    } else {
      WriteCduText(unit, "APPR", 19, 8, kWhite, kSmall);
    }
  }
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);

  // A pending approach request is shown once it has been taken: the page is
  // built again on every pass until then.
  if (nav.approachRequest != 0) MarkPageChanged(unit);
}

// The hold's fix arrives either as a completed entry matched against the plan or as a pick from
// the search list. Both store the result in hold_entry and leave the page; an entry that matches
// no plan waypoint changes nothing and the page stays.
void CFMSSystem::HandleHoldFixKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  if (unit.eventState.key_edge == cdu_key::kR5) PopPage(unit);

  if (unit.eventState.entry_status == cdu_entry::kCompleted) {
    NavSearchResult found{};
    const int a = LookUpPlanFacility(unit, found);
    if (a >= 0) {
      // A hold at a plan waypoint carries the waypoint's id: arming puts it in its place.
      if (IsHoldLeg(plan.entries[a])) {
        // A waypoint that is already a hold is taken over whole, so its course, turn and leg
        // length are edited rather than reset to the defaults.
        s.hold_entry = plan.entries[a];
      } else {
        MakeHoldPlanEntry(unit, found, s.hold_entry, plan.entries[a].id);
      }
      PopPage(unit);
    }
  }

  if (s.list_pick >= 0) {
    if (const NavSearchResult* picked = SearchResult(unit, s.list_pick)) {
      // Copied because MakeHoldPlanEntry may fill in the magnetic variation, and the search result
      // is read-only.
      NavSearchResult facility = *picked;
      MakeHoldPlanEntry(unit, facility, s.hold_entry, -1);
      PopPage(unit);
    }
    // The pick is used up even when it yields no result, so it is not tried again on the next
    // pass.
    s.list_pick = -1;
  }
}

// Keys and entries change the draft first; the block at the end then carries the draft into the
// plan. The index a must stay that of the hold throughout, or the wrong entry would be
// overwritten.
void CFMSSystem::HandleHoldingKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  tFMS_waypoint& hold = s.hold_entry;
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  HoldBuildState& geometry = pathState[u].hold;
  const uint8_t key = e.key_edge;
  int a = LastPlanEntryWithId(plan, hold.id);

  if (key == cdu_key::kR5) PopPage(unit);

  if (key == cdu_key::kL5 && s.hold_action == kActionArm) {
    unit.nav.holdState = 1;
    if (a >= 0) {
      // The whole entry is replaced, leg code included, and this is what turns a plain waypoint
      // into a hold.
      plan.entries[a] = hold;
      // A lead-in inserted before the hold moves it down by one, so the index is taken again; with
      // the old one the copy at the end would land on the lead-in.
      a = InsertHoldLeadIn(unit, plan.entries[a]);
      plan.changed = 1;
    }
  }
  // Arming leaves hold_action as it was, so a single press cannot arm the hold and go direct to it
  // as well.
  if (key == cdu_key::kL5 && s.hold_action == kActionDirectTo) {
    DirectToHold(unit);
    CallPageAsModeKey(unit, kPageNav);
    geometry.holdEntry = 0;
  }
  if (key == cdu_key::kL1) e.page_call_request = kPageHoldFix;

  if (key == cdu_key::kPlusMinus) {
    if (c.active_field == kTurnField && (hold.turn_direction == kTurnLeft || hold.turn_direction == kTurnRight)) {
      hold.turn_direction = hold.turn_direction == kTurnLeft ? kTurnRight : kTurnLeft;
      // The field shows the letter as if typed, so the editor keeps it.
      c.edit_text[0] = hold.turn_direction == kTurnLeft ? 'L' : 'R';
      c.edit_text[1] = '\0';
      c.edit_length = 1;
      c.editing = 1;
      MarkPageChanged(unit);  // the turn shows at once
    }
    geometry.holdEntry = 0;
  }

  if (e.entry_status == cdu_entry::kCompleted) {
    geometry.holdEntry = 0;
    const double v = c.entry_value;
    const bool course = v >= 0.0 && v <= 360.0;
    switch (c.entry_id) {
      case kInboundId:
        // 360 is stored as 0, and values outside 0 to 360 are ignored.
        if (course) hold.course = v == 360.0 ? 0.0f : static_cast<float>(v);
        break;
      case kOutboundId:
        // Only the inbound course is stored, so an outbound entry is turned round: 070 gives 250,
        // and 200 gives 380, which becomes 020.
        if (course) hold.course = static_cast<float>(v + 180.0 >= 360.0 ? v + 180.0 - 360.0 : v + 180.0);
        break;
      case kTurnId:
        if (c.edit_text[0] == 'L') hold.turn_direction = kTurnLeft;
        if (c.edit_text[0] == 'R') hold.turn_direction = kTurnRight;
        break;
      case kTimeId:
        if (v >= 0.0 && v <= kMaxTime_min) {
          // Typed in minutes and stored in hours, so 1.5 becomes 0.025.
          hold.hold_time = static_cast<float>(v / 60.0);
          hold.distance = 0.0f;
        }
        break;
      case kDistanceId:
        if (v >= 0.0 && v <= kMaxDistance_nm) {
          hold.distance = static_cast<float>(v);
          hold.hold_time = 0.0f;
        }
        break;
      default: break;
    }
    MarkPageChanged(unit);
  }

  // TURN takes L or R only: another letter typed is taken out again.
  if (c.active_field == kTurnField && c.edit_length > 0 && c.edit_text[0] != 'L' && c.edit_text[0] != 'R') {
    c.edit_text[0] = '\0';
    c.edit_length = 0;
    MarkPageChanged(unit);
  }

  // A hold in the plan follows its definition. Copied only when it differs,
  // with the plan marked changed, so the path is built again around the
  // edited hold and not on every pass.
  if (a >= 0) {
    tFMS_waypoint& entry = plan.entries[a];
    // Leg code and id are not compared or copied: the id already matches, and only arming writes
    // the leg code.
    const bool differs = std::memcmp(&entry.fix, &hold.fix, sizeof hold.fix) != 0 || entry.course != hold.course ||
                         entry.turn_direction != hold.turn_direction || entry.distance != hold.distance ||
                         entry.hold_time != hold.hold_time;
    if (differs) {
      entry.fix = hold.fix;
      entry.course = hold.course;
      entry.turn_direction = hold.turn_direction;
      entry.distance = hold.distance;
      entry.hold_time = hold.hold_time;
      plan.changed = 1;
    }
  }
}

// Puts an ordinary leg to the hold's fix in front of the hold, unless the entry before it lies at
// exactly the same coordinates. Returns the hold's index afterwards, or -1 if it is not in the
// plan: a hold at 4 that gets a lead-in leaves the lead-in at 4 and is itself returned as 5.
int CFMSSystem::InsertHoldLeadIn(FMCUnitType& unit, const tFMS_waypoint& hold) {
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int i = LastPlanEntryWithId(plan, hold.id);
  if (i < 0) return -1;
  const NavSearchResult& fix = hold.fix;
  if (i > 0 && plan.entries[i - 1].fix.lat == fix.lat && plan.entries[i - 1].fix.lon == fix.lon) return i;

  const int32_t hold_id = hold.id;  // the hold may lie in the plan, which moves
  NavSearchResult lead_fix = fix;
  tFMS_waypoint lead_in;
  MakeFixLegEntry(lead_fix, lead_in);
  const int count = PlanCount(plan);
  InsertPlanEntry(plan, i, lead_in);
  // A full plan takes no lead-in: the hold stays where it was.
  if (PlanCount(plan) == count) return i;

  FMCNavType& nav = unit.nav;
  // If the hold was the active waypoint, the lead-in now at its index becomes active and the
  // hold's id is remembered. The saved id is needed because hold may by now refer to the lead-in.
  if (nav.active_to.id == hold_id) {
    nav.active_to = plan.entries[i];
    nav.direct_to_entry_id = hold_id;
  }
  return i + 1;
}

// Makes the draft hold the active leg at once, without touching the plan's entries.
void CFMSSystem::DirectToHold(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCNavType& nav = unit.nav;
  nav.holdState = 2;

  if (!IsHoldLeg(s.hold_entry)) CopyText(s.hold_entry.leg_code, sizeof s.hold_entry.leg_code, "HM");
  // The old active waypoint is the basis of the new start point, so this copy must come before
  // active_to is overwritten with the hold.
  nav.active_from = nav.active_to;
  nav.active_from.id = -1;
  GivePathEntryId(unit, nav.active_from, s.hold_entry.id);
  CopyText(nav.active_from.fix.ident, sizeof nav.active_from.fix.ident, "(PPOS)");
  CopyText(nav.active_from.leg_code, sizeof nav.active_from.leg_code, "IF");
  nav.active_from.entry_kind = kEnRouteEntry;

  nav.active_to = s.hold_entry;
  // Clears the id that InsertHoldLeadIn may have left, as the hold itself is now the active
  // waypoint.
  nav.direct_to_entry_id = -1;
}
