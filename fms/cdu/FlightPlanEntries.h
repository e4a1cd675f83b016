#pragma once
#include <cstdint>

#include "blocks/FMSFlightPlan.h"

class Random15;

// Removes the entry at index; the later entries move up by one. An index
// outside the entries in use changes nothing.
void RemovePlanEntry(int index, tFMS_flight_plan& plan);

// Whether one of the plan's first count entries has the id. Look-ups by id
// take the first entry that has it, so an id may stand for one entry only.
bool PlanHoldsEntryId(const tFMS_flight_plan& plan, int count, int32_t id);

// The one way an entry gets an id its plan does not hold: an entry going
// into a plan, and a FROM or TO entry a page makes (against the unit's
// plan). The entry keeps its id unless it is -1 (none) or held; then the id
// is drawn again, 8846 plus two draws of 0..32767, until it is neither.
void GiveUniqueEntryId(const tFMS_flight_plan& plan, tFMS_waypoint& entry, Random15& random);
inline constexpr int32_t kPlanEntryIdBase = 8846;  // the least drawn id
// The same against the plan's first count entries, drawing from draw().
template <class Draw>
void GiveUniqueEntryId(const tFMS_flight_plan& plan, int count, tFMS_waypoint& entry, Draw&& draw) {
  while (entry.id == -1 || PlanHoldsEntryId(plan, count, entry.id)) {
    const int32_t first = draw();
    entry.id = first + draw() + kPlanEntryIdBase;
  }
}
