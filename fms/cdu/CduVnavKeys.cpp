// The keys of the VNAV pages: VNAV PATH (27), VNAV MENU (28), VWPT SEL (29)
// and VERTICAL TO (32).
#include <algorithm>
#include <cmath>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr uint16_t kPageVnavPath = 27;
constexpr uint16_t kPageVnavMenu = 28;
constexpr uint16_t kPageVwptSel = 29;
constexpr uint16_t kPageVerticalTo = 32;
constexpr uint16_t kForceFirstDrawing = 255;
constexpr uint8_t kFieldR1 = 6;
constexpr uint8_t kKeyL3 = 3;
constexpr uint8_t kKeyL4 = 4;
constexpr uint8_t kApprAltRestr = 2;
constexpr int kOffsetLimit_nm = 99;
// Typed altitudes up to this are flight levels.
constexpr int kHighestFlightLevel = 250;
// The point's altitude field is 16 bits: a higher altitude would wrap negative.
constexpr int kHighestAltitude_ft = 32767;
constexpr int kClearAllVnavPoints = 99;

// Only the id marks a point as absent; its other members keep their old values, so test the id
// before using them. A first equal to kFurtherPoints clears nothing.
void ClearVnavPoints(tFMS_vnav_point* points, int first) {
  for (int i = first; i < tFMS_vnav_type::kFurtherPoints; ++i) points[i].id = -1;
}

bool IsAltitudeStep(uint8_t step) { return step % 2 == 1; }
bool IsOffsetStep(uint8_t step) { return step != 0 && step % 2 == 0; }

}  // namespace

// An altitude typed for a point: up to 250 a flight level, above it feet,
// 0 clears it. Above 32767 ft nothing is stored. False when refused.
bool CFMSSystem::SetVnavPointAltitude(tFMS_vnav_point& point, double value) {
  if (point.id == -1) return false;
  const int typed = SaturatingCast<int>(value);
  // 80 becomes 8000 with flight_level 1; 5000 stays 5000 with flight_level 0. A typed -5 counts as
  // a level too, gives -500 and is refused below.
  const bool level = typed != 0 && typed <= kHighestFlightLevel;
  const int feet = level ? typed * 100 : typed;
  if (feet > kHighestAltitude_ft || feet < 0) return false;
  point.altitude = static_cast<int16_t>(feet);
  point.flight_level = level ? 1 : 0;
  return true;
}

// A typed offset places the point that far before the waypoint; after
// PLUSMINUS, after it.
void CFMSSystem::SetVnavPointOffset(FMCUnitType& unit, tFMS_vnav_point& point, double value) {
  // A NaN would pass through clamp unchanged, so it is dropped here. A typed 5 is stored as -5,
  // before the waypoint, or as 5 after PLUSMINUS; 120 is cut to 99 first.
  if (!std::isfinite(value)) return;
  const double o = std::clamp(value, -static_cast<double>(kOffsetLimit_nm), static_cast<double>(kOffsetLimit_nm));
  int32_t offset = SaturatingCast<int32_t>(-o);
  if (cduState[UnitIndex(unit)].vnav_offset_sign) offset = -offset;
  point.offset = offset;
}

uint8_t CFMSSystem::IsPointInApproach(const FMCUnitType& unit, const tFMS_vnav_point& point) const {
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  if (plan.approach.set == 0) return 0;
  // Order is judged by position in the plan, not by id, with both ends included: with the approach
  // at entries 8 to 12, a point at 12 counts and one at 13 does not.
  const int b = FindPlanEntry(plan, point.id);
  const int c = FindPlanEntry(plan, plan.approach.approach_first_id);
  const int d = FindPlanEntry(plan, plan.approach.approach_runway_id);
  return c <= b && b <= d ? 1 : 0;
}

// A plan entry chosen on VWPT SEL becomes the point it was chosen for; the
// points after it are cleared, and the offset step of its line begins.
void CFMSSystem::TakeVwptChoice(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  tFMS_vnav_type& vnav = unit.vnav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  // The pick was kept as a plan id, so its position is looked up afresh. If the active TO is not
  // in the plan, its position is negative and the pick is not taken as behind.
  int p = FindPlanEntry(plan, s.vwpt_pick_id);
  if (p >= 0 && p < FindPlanEntry(plan, unit.nav.active_to.id)) p = -1;  // behind the aircraft
  if (p >= 0) {
    const tFMS_waypoint& entry = plan.entries[p];
    const uint8_t slot = s.vwpt_select_slot;
    // The slot is read by the sub-page shown: on sub-page 1 it means TO or NEXT, on later ones an
    // index into the further points. The points after it go because they were offered only from
    // entries beyond their predecessor, which has now changed. When MakeVnavPoint fails, they
    // stay.
    if (unit.eventState.sub_page <= 1) {
      if (slot == 1 && MakeVnavPoint(unit, vnav.active_point, entry)) {
        vnav.next_point.id = -1;
        ClearVnavPoints(vnav.points, 0);
        vnav.VNAV_mode = 0;
        s.vnav_entry_step = 10;
      } else if (slot == 2 && MakeVnavPoint(unit, vnav.next_point, entry)) {
        ClearVnavPoints(vnav.points, 0);
        s.vnav_entry_step = 20;
      }
    } else if (slot < tFMS_vnav_type::kFurtherPoints && MakeVnavPoint(unit, vnav.points[slot], entry)) {
      ClearVnavPoints(vnav.points, slot + 1);
      s.vnav_entry_step = static_cast<uint8_t>((slot % 4) * 10 + 10);
    }
  }
  // Cleared for a rejected pick too, so that a choice is tried once and not again on each pass.
  s.vwpt_select_slot = 0;
  s.vwpt_pick_id = -1;
}

void CFMSSystem::HandleVnavPathKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& fields = unit.coursors;
  tFMS_vnav_type& vnav = unit.vnav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const uint8_t key = e.key_edge;

  if (key != 0) s.vnav_advisory_timer = 0;  // any key hides the message box
  if (key == cdu_key::kMenu) {
    e.page_call_request = kPageVnavMenu;
    return;
  }
  if (key == cdu_key::kR5) {
    e.page_call_request = kPageVerticalTo;
    return;
  }

  if (s.vwpt_pick_id >= 0) TakeVwptChoice(unit);

  const int sub_page = std::max<int>(e.sub_page, 1);
  const bool entered_nothing = key == cdu_key::kEnter && fields.entry_value == 0.0 && s.vnav_entry_step != 0;
  if (sub_page == 1) {
    if (key == kKeyL3) {
      const int to_index = FindPlanEntry(plan, unit.nav.active_to.id);
      s.vwpt_select_slot = 1;
      // VWPT SEL lists the entries after this index, so one less than the position of the TO lets
      // the TO itself be chosen: 4 gives 3. The NEXT point below uses the position unchanged,
      // since it must lie beyond the active point.
      s.vwpt_start_index = to_index < 0 ? -1 : to_index - 1;
      s.vwpt_return_sub_page = 1;
      e.page_call_request = kPageVwptSel;
    } else if (key == kKeyL4 && vnav.active_point.id != -1) {
      s.vwpt_select_slot = 2;
      s.vwpt_start_index = FindPlanEntry(plan, vnav.active_point.id);
      s.vwpt_return_sub_page = 1;
      e.page_call_request = kPageVwptSel;
    } else if (key == cdu_key::kEnter && fields.active_field == kFieldR1) {
      vnavEngageRequest[u] = 1;
      s.vnav_entry_step = 0;
      fields.active_field = 0;
    } else if (entered_nothing) {
      // ENTER with nothing typed skips the offset, or ends the altitude step.
      e.entry_status = cdu_entry::kNothing;
      // With the status already reset, the completed-entry part below does not store the 0. Step
      // 10 goes on to 11, and 11 ends at 0.
      if (IsAltitudeStep(s.vnav_entry_step)) {
        s.vnav_entry_step = 0;
        fields.active_field = kFieldR1;
      } else {
        ++s.vnav_entry_step;
      }
    } else if (key == cdu_key::kL5) {
      vnav.VNAV_mode = 0;
      vnav.active_point.id = -1;
      vnav.next_point.id = -1;
    }
  } else {
    if (key >= cdu_key::kL1 && key <= kKeyL4) {
      // L2 on sub-page 3 gives 4 * 1 + 1 = 5. The check after it makes keys past the last further
      // point do nothing.
      const int j = 4 * (sub_page - 2) + key - cdu_key::kL1;
      if (j <= tFMS_vnav_type::kFurtherPoints - 1) {
        s.vwpt_select_slot = static_cast<uint8_t>(j);
        s.vwpt_return_sub_page = static_cast<uint8_t>(sub_page);
        s.vwpt_start_index = FindPlanEntry(plan, j == 0 ? vnav.next_point.id : vnav.points[j - 1].id);
        e.page_call_request = kPageVwptSel;
      }
    } else if (entered_nothing) {
      e.entry_status = cdu_entry::kNothing;
      if (IsAltitudeStep(s.vnav_entry_step)) {
        s.vnav_entry_step = 0;
      } else {
        ++s.vnav_entry_step;
      }
    } else if (key == cdu_key::kL5) {
      vnav.VNAV_mode = 0;
    }
  }

  // A second PLUSMINUS takes the first back. The sign lasts until the step is 0, so it is still
  // there when the typed offset is stored.
  if (IsOffsetStep(s.vnav_entry_step)) {
    if (key == cdu_key::kPlusMinus) s.vnav_offset_sign ^= 1;
  } else if (s.vnav_entry_step == 0) {
    s.vnav_offset_sign = 0;
  }

  const bool completed = e.entry_status == cdu_entry::kCompleted;
  const double v = fields.entry_value;
  const uint16_t id = fields.entry_id;
  if (completed && id == kFieldTargetVsId) {
    // A positive entry means descent: 1500 is stored as -1500.
    vnav.target_VS = static_cast<float>(-v);
    vnavEngageRequest[u] = 1;
    s.vnav_entry_step = 0;
    fields.active_field = 0;
    vnav.VNAV_mode = 0;
  } else if (completed && s.vnav_entry_step != 0 && id < kFieldPointAltitude) {
    // Here the step, not the field id, tells what was typed. A stored offset leads to the altitude
    // step, and the altitude ends the sequence even when SetVnavPointAltitude refuses it.
    const uint8_t step = s.vnav_entry_step;
    if (sub_page == 1) {
      if (step == 10 && vnav.active_point.id != -1) {
        SetVnavPointOffset(unit, vnav.active_point, v);
        s.vnav_entry_step = 11;
      } else if (step == 11) {
        SetVnavPointAltitude(vnav.active_point, v);
        s.vnav_entry_step = 0;
        vnav.VNAV_mode = 0;
        // Leaves the cursor on the field where the next ENTER requests engagement.
        fields.active_field = kFieldR1;
      } else if (step == 20 && vnav.next_point.id != -1) {
        SetVnavPointOffset(unit, vnav.next_point, v);
        s.vnav_entry_step = 21;
      } else if (step == 21) {
        SetVnavPointAltitude(vnav.next_point, v);
        s.vnav_entry_step = 0;
      }
    } else {
      // Undoes the step numbering of TakeVwptChoice, which gives slot 5 step 20: on sub-page 3,
      // steps 20 and 21 both lead to 2 + 4 - 1 = 5.
      const int j = step / 10 + 4 * (sub_page - 2) - 1;
      if (j < 0 || j >= tFMS_vnav_type::kFurtherPoints) {
        s.vnav_entry_step = 0;  // a step carried over from another sub-page
      } else if (IsAltitudeStep(step)) {
        SetVnavPointAltitude(vnav.points[j], v);
        s.vnav_entry_step = 0;
      } else if (vnav.points[j].id != -1) {
        SetVnavPointOffset(unit, vnav.points[j], v);
        s.vnav_entry_step = static_cast<uint8_t>((j % 4) * 10 + 11);
      }
    }
  } else if (completed && id >= kFieldPointAltitude && id < kFieldPointAltitude + tFMS_vnav_type::kFurtherPoints) {
    tFMS_vnav_point& point = vnav.points[id - kFieldPointAltitude];
    const int typed = SaturatingCast<int>(v);
    // Converted as in SetVnavPointAltitude so that the comparison is in feet: on an approach point
    // with a constraint of 4000, a typed 30 means 3000 and is refused, while 40 is stored. A typed
    // 0 lies below a positive constraint, so it does not clear such a point.
    const int feet = typed != 0 && typed <= kHighestFlightLevel ? typed * 100 : typed;
    uint8_t kind = 0;
    const double in_force = GetConstraintAltitude(unit, point, nullptr, &kind);
    if (IsPointInApproach(unit, point) && kind != 0 && in_force > feet) {
      vnavMessage[u] = kApprAltRestr;
      unit.interfce.redraw = 1;
    } else {
      SetVnavPointAltitude(point, v);
    }
  }

  // The step is compared as well because TakeVwptChoice can change it in a pass without key or
  // entry.
  if (key != 0 || completed || s.vnav_entry_step != s.vnav_last_entry_step) unit.interfce.redraw = 1;
  s.vnav_last_entry_step = s.vnav_entry_step;
}

void CFMSSystem::HandleVwptSelKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  tFMS_vnav_type& vnav = unit.vnav;
  if (e.key_edge == cdu_key::kR5) {
    PopPage(unit);
    s.vwpt_select_slot = 0;
    s.vwpt_return_sub_page = 0;
    s.vwpt_pick_id = -1;
    return;
  }
  if (e.entry_status != cdu_entry::kCompleted) return;
  const double v = unit.coursors.entry_value;
  const int n = SaturatingCast<int>(v);
  if (n == kClearAllVnavPoints) {
    vnav.VNAV_mode = 0;
    vnav.path_state = 0;
    vnav.active_point.id = -1;
    vnav.next_point.id = -1;
    ClearVnavPoints(vnav.points, 0);
  }
  s.vwpt_pick_id = -1;
  int candidates[tFMS_flight_plan::kMaxEntries];
  const int count = CollectVwptCandidates(unit, candidates);
  const int sub_page = std::max<int>(e.sub_page, 1);
  // Nine lines a sub-page, but the numbers of ten are taken: the first of
  // the next sub-page too. A number past the last candidate takes the last.
  if (count > 0 && n >= 9 * sub_page - 8 && n <= 9 * sub_page + 1) {
    // The candidates are plan positions, but the id is handed over for HandleVnavPathKeys to take.
    // With 4 candidates, a typed 7 on sub-page 1 picks index 3, the last.
    s.vwpt_pick_id = unit.mainFlightPlan.entries[candidates[std::min(n, count) - 1]].id;
    PopPage(unit);
  }
}

void CFMSSystem::HandleVnavMenuKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  if (e.key_edge == cdu_key::kR5) {
    PopPage(unit);
  } else if (e.key_edge == cdu_key::kMenu) {
    e.sub_page = e.sub_page >= e.sub_page_count ? 1 : static_cast<uint16_t>(e.sub_page + 1);
  }
}

void CFMSSystem::HandleVerticalToKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  if (e.key_edge == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  if (e.entry_status != cdu_entry::kCompleted) return;
  const int n = SaturatingCast<int>(unit.coursors.entry_value);
  // The first entry listed is number 1: with a first index of 4, a typed 2 means plan entry 5.
  const int k = VerticalToFirstIndex(unit) + n - 1;
  if (n < 1 || k >= PlanCount(unit.mainFlightPlan)) return;  // names no entry of the list
  tFMS_vnav_point point{};
  // Computed into a local point, so a failure leaves the active point and the mode as they were.
  if (!ComputeVerticalToPoint(unit, point, unit.mainFlightPlan.entries[k])) return;
  tFMS_vnav_type& vnav = unit.vnav;
  vnav.active_point = point;
  vnav.next_point.id = -1;
  vnav.VNAV_mode = 2;
  vnav.recompute = 1;
  vnavPointPassed[UnitIndex(unit)] = 0;
  vnav.vto_offset = 1;
  // VNAV PATH is opened by a page call with return_depth at 0, not by PopPage.
  e.return_depth = 0;
  e.page_call_request = kPageVnavPath;
  cduState[UnitIndex(unit)].last_drawn_page = kForceFirstDrawing;
}
