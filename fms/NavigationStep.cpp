#include <cmath>
#include <cstring>

#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"

namespace {

constexpr const char* kPositionUncertain = "POSITION UNCERTAIN";
constexpr const char* kGpsNoRaim = "GPS NO RAIM";

// By navPhase 0..3: the required navigation performance (nm) and how many
// consecutive passes of a poorer position raise the alarm (about 27.6 s en
// route, 7.2 s in the terminal area and on the approach).
constexpr double kDefaultRnp_nm[4] = {6.0, 2.8, 1.0, 0.5};
constexpr uint32_t kPositionAlarmPasses[4] = {27 * 32, 27 * 32, 7 * 32, 7 * 32};

bool IsHoldLeg(const tFMS_waypoint& e) { return e.leg_code[0] == 'H'; }
bool IsInterceptLeg(const tFMS_waypoint& e) { return LegCodeIs(e, "CI") || LegCodeIs(e, "VI"); }

void EmptyPathEntry(tFMS_waypoint& e) {
  e.entry_kind = 0;
  e.id = -1;
}

}  // namespace

void CFMSSystem::UpdateNavigation(FMCUnitType& unit) {
  // A rebuild requested before the step (a situation load, the last leg
  // advance) leaves chunk references that mean nothing until the path is
  // built again, so nothing sequences on them this pass.
  if (unit.nav.load_flag == 0) {
    UpdateApproachMode(unit);
    UpdateHoldState(unit);
    CheckIntercept(unit);
    CheckPositionQuality(unit);
    SequenceLegs(unit);
    CheckLegExtended(unit);
  }
  RebuildPath(unit);
  BuildActivePath(unit);
  UpdateWaypointPredictions(unit);
  UpdateMapAndVnavData(unit);
  CheckNextLeg(unit);
}

void CFMSSystem::UpdateHoldState(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  if (IsHoldLeg(nav.active_to)) {
    if (nav.holdState == 1) {
      nav.holdState = 2;
      nav.holdExitRequest = 0;
    }
  } else if (nav.holdState == 2) {
    nav.holdState = 0;
  }
  if (nav.holdState != 2) nav.holdExitRequest = 0;
}

void CFMSSystem::CheckPositionQuality(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  const int u = UnitIndex(unit);
  uint8_t phase = 1;
  if (nav.active_to.entry_kind >= 1 && nav.active_to.entry_kind <= 3) phase = 2;
  if (nav.approach_state == 2 && nav.missedApproach == 0) phase = 3;
  nav.navPhase = phase;
  if (nav.rnpManual == 0) nav.rnpValue = kDefaultRnp_nm[phase];

  // A missing estimate (0) or one that is no number is never good enough.
  if (nav.rnpValue > nav.anpValue && nav.anpValue > 0.0) {
    nav.positionUncertain = 0;
    positionErrorCounter[u] = 0;
    ClearFmsMessage(unit, kPositionUncertain);
    return;
  }
  if (nav.positionUncertain) return;
  if (++positionErrorCounter[u] > kPositionAlarmPasses[phase]) {
    nav.positionUncertain = 1;
    PostFmsMessage(unit, kGpsNoRaim);
    PostFmsMessage(unit, kPositionUncertain);
  }
}

void CFMSSystem::CheckLegExtended(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int u = UnitIndex(unit);
  const int count = PlanCount(plan);
  // The chunk count comes with the record from situation files: held to the array.
  const int chunks = PathChunkCount(nav);

  nav.load_flag = 0;
  if (legSequenced[u]) legChangePending[u] = 1;
  if (nav.FMCToChunk >= chunks) nav.FMCToChunk = -1;
  if (nav.active_to.id != lastToWaypointId[u]) {
    // The active waypoint was replaced from outside (direct-to, approach, an edit).
    if (chunks > 0) nav.FMCToChunk = 0;
    lastToWaypointId[u] = nav.active_to.id;
  }

  int from = FindPlanEntry(plan, nav.active_from.id);
  int to = FindPlanEntry(plan, nav.active_to.id);
  int next = FindPlanEntry(plan, nav.direct_to_entry_id);

  // End of the route, or of its part before a discontinuity: the last leg
  // is flown on, extended. Before a discontinuity the chunks after it belong
  // to the entries beyond it: the TO entry's last chunk is the end here.
  const int to_chunk = nav.FMCToChunk;
  const bool gap_next = next >= 0 && LegCodeIs(plan.entries[next], "GP");
  const bool on_last_chunk =
      to_chunk >= chunks - 1 ||
      (gap_next && to_chunk >= 0 && nav.FMCPathChunks[to_chunk + 1].waypoint != nav.FMCPathChunks[to_chunk].waypoint);
  // A hold still circling (no exit asked) is no end: its last chunk, the
  // inbound leg, loops back to the turn outbound below, whether its fix is
  // in the plan or not.
  const bool hold_circling = IsHoldLeg(nav.active_to) && to_chunk >= 0 && to_chunk < chunks &&
                             (nav.FMCPathChunks[to_chunk].flags & ChunkHoldLoop) && nav.holdExitRequest == 0 &&
                             nav.holdState != 0;
  if (legSequenced[u] && (next == -1 || gap_next) && to > -1 && on_last_chunk && !hold_circling) {
    // A direct-to-fix leg would be built again from the present position,
    // past its fix turning back to it: it is flown on as it stands.
    if (!LegCodeIs(nav.active_to, "DF")) nav.load_flag = 1;
    if (unit.vnav.active_point.id == nav.active_to.id) nav.vnav_leg_restart = 1;
    if (std::fabs(nav.relativeBearingToGo) > 90.0) PostFmsMessage(unit, kCurrentLegExtended);
    return;
  }

  // Path entries the plan no longer holds.
  if (from == -1 && to == -1 && (nav.active_from.id == -1 || nav.active_to.id == -1)) {
    EmptyPathEntry(nav.active_from);
    EmptyPathEntry(nav.active_to);
    nav.direct_to_entry_id = -1;
    from = to = next = -1;
  }

  // A new plan with nothing active starts on its first leg.
  if (plan.changed && count > 1 && nav.active_to.entry_kind == 0 && !LegCodeIs(plan.entries[0], "GP") &&
      !LegCodeIs(plan.entries[1], "GP")) {
    nav.active_from = plan.entries[0];
    nav.active_to = plan.entries[1];
    nav.direct_to_entry_id = -1;
    from = 0;
    to = 1;
    next = -1;
  }

  if (next == -1 && from > -1 && to > -1 && to < count - 1 && !LegCodeIs(plan.entries[to + 1], "GP")) {
    next = to + 1;
    nav.direct_to_entry_id = plan.entries[next].id;
  }

  if (nav.FMCToChunk == -1 && chunks != 0) nav.FMCToChunk = 0;

  // An intercept leg has no fix of its own until it is left.
  if (IsInterceptLeg(nav.active_to)) {
    nav.active_to.fix.kind = 0;
    nav.active_to.fix.lat = 0.0;
    nav.active_to.fix.lon = 0.0;
  }

  if (nav.active_to.entry_kind == 0 || legSequenced[u] == 0) return;
  legSequenced[u] = 0;

  if (IsInterceptLeg(nav.active_to)) {
    nav.active_to.fix.kind = 1;
    nav.active_to.fix.rowId = -1;
    nav.active_to.fix.lat = unit.sensorData.latitude;
    nav.active_to.fix.lon = unit.sensorData.longitude;
    nav.active_to.fix.magVar = fdeData ? fdeData->flightInstrumentData.magVar_rad : 0.0;
  }

  // Move the active chunk on. The last chunk of a holding circuit loops
  // back three chunks, to the turn onto the outbound leg.
  const bool hold_leg = IsHoldLeg(nav.active_to);
  const int active = nav.FMCToChunk;
  const bool on_hold_loop = active >= 0 && active < chunks && (nav.FMCPathChunks[active].flags & ChunkHoldLoop);
  if (!hold_leg) {
    if (nav.FMCToChunk < chunks - 1) ++nav.FMCToChunk;
  } else if (!on_hold_loop) {
    ++nav.FMCToChunk;
  } else {
    bool repeat = nav.holdExitRequest == 0 && nav.holdState != 0;
    if (nav.active_to.leg_code[1] == 'A' && airData) {
      // A hold to an altitude is flown until the altitude is reached.
      const double altitude_ft = airData->ADC[u].outputs.altitude;
      const double constraint_ft = nav.active_to.altitude;
      if ((nav.active_to.altitude_kind == 1 && constraint_ft > altitude_ft) ||
          (nav.active_to.altitude_kind == 2 && altitude_ft > constraint_ft)) {
        repeat = true;
      }
    }
    if (repeat) {
      if (nav.FMCToChunk - 3 >= 0) nav.FMCToChunk -= 3;
    } else {
      ++nav.FMCToChunk;
    }
  }

  // Did the new active chunk begin a new entry? Stepping past the chunks
  // built counts as leaving the entry (their stale successors mean nothing).
  // A hold is left only at the end of its circuit, by this chunk change: the
  // aircraft arriving at the fix (chunk 0 to 1) or looping to an altitude
  // (back to 1) stays in it, also with the exit requested or no hold armed.
  const int now = nav.FMCToChunk;
  const bool new_entry =
      now > 0 && (now >= chunks || nav.FMCPathChunks[now - 1].waypoint != nav.FMCPathChunks[now].waypoint);
  if (!new_entry || next < 0) return;

  if (unit.vnav.active_point.id == nav.active_to.id) nav.vnav_leg_restart = 1;
  if (nav.active_to.entry_kind != 0 && !LegCodeIs(plan.entries[next], "GP")) {
    nav.active_from = nav.active_to;
    nav.active_to = plan.entries[next];
    nav.direct_to_entry_id = next == count - 1 ? -1 : plan.entries[next + 1].id;
  }
  nav.load_flag = 1;
  nav.FMCToChunk = -1;
}
