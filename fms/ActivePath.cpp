#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"

namespace {

// How far before its fix a last direct-to-fix leg is held (nm).
constexpr double kDirectLegHeldNm = 2.0;

bool EndsAtKnownPoint(const FMCNavType& nav, uint16_t n) {
  return n > 0 && n <= FMCNavType::kMaxChunks && (nav.FMCPathChunks[n - 1].flags & ChunkEndValid) != 0;
}

}  // namespace

// The leg being flown and the plan entries after it, up to the first one that
// ends at a known point, are built again on nearly every pass so that their
// chunks follow the aircraft (a leg from the present position, an intercept).
// With an active chunk one pass in 64 is left out, the two units half a cycle
// apart. The chunk count stays as the full rebuild left it.
void CFMSSystem::BuildActivePath(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  const int u = UnitIndex(unit);
  activePathCounter[u] = static_cast<uint16_t>(activePathCounter[u] + 1);
  if (nav.FMCToChunk >= 0 && (activePathCounter[u] & 63) == 32 * u) return;
  if (nav.active_to.entry_kind == 0 || nav.active_from.entry_kind == 0) return;
  // A direct-to-fix leg starts at the present position. With no leg after
  // it, it stops following the aircraft a little before its fix: flown on
  // from there, extended past the fix on that course, rather than turned
  // back to the fix again and again.
  if (LegCodeIs(nav.active_to, "DF") && NoLegAfterTo(nav, unit.mainFlightPlan) && nav.FMCToChunk >= 0 &&
      (nav.toFromIndicator == 2.0 || nav.leg_distance_to_go < kDirectLegHeldNm)) {
    return;
  }

  uint16_t n = BuildLegPath(unit, &nav.active_from, &nav.active_to, 0);
  if (nav.FMCToChunk == -1) nav.FMCToChunk = 0;
  bool endKnown = EndsAtKnownPoint(nav, n);

  tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int next = FindPlanEntry(plan, nav.direct_to_entry_id);
  if (next < 0) return;
  tFMS_waypoint* previous = &nav.active_to;
  bool built = false;
  for (int i = next; i < PlanCount(plan) && !(endKnown && built) && n < FMCNavType::kMaxChunks; ++i) {
    n = static_cast<uint16_t>(n + BuildLegPath(unit, previous, &plan.entries[i], n));
    endKnown = EndsAtKnownPoint(nav, n);
    previous = &plan.entries[i];
    built = true;
  }
}
