#pragma once
#include <algorithm>
#include <cstdint>

#include "blocks/FMCUnitType.h"

// Look-ups of plan entries and path chunks by the ids and references stored
// in the unit record. The record is edited by the CDU pages and restored from
// situation files, so every count and reference is held to its array here: a
// reference that lies outside the plan or the chunks finds nothing.

// Whether an entry's leg has the given two-letter path-terminator code.
inline bool LegCodeIs(const tFMS_waypoint& e, const char* code) {
  return e.leg_code[0] == code[0] && e.leg_code[1] == code[1];
}

// Entries in use, at most the plan's capacity.
inline int PlanCount(const tFMS_flight_plan& plan) { return std::min<int>(plan.count, tFMS_flight_plan::kMaxEntries); }

// Index of the first entry in use with that id, -1 when none (-1 never names an entry).
inline int FindPlanEntry(const tFMS_flight_plan& plan, int32_t id) {
  if (id == -1) return -1;
  const int count = PlanCount(plan);
  for (int i = 0; i < count; ++i) {
    if (plan.entries[i].id == id) return i;
  }
  return -1;
}

// No leg to fly after the TO waypoint: no next entry, or a discontinuity
// (a "GP" marker entry) next.
inline bool NoLegAfterTo(const FMCNavType& nav, const tFMS_flight_plan& plan) {
  const int next = FindPlanEntry(plan, nav.direct_to_entry_id);
  return next < 0 || LegCodeIs(plan.entries[next], "GP");
}

// The TO waypoint passed with no leg after it: the leg is flown on, extended.
inline bool ActiveLegExtended(const FMCNavType& nav, const tFMS_flight_plan& plan) {
  return nav.active_to.entry_kind != 0 && nav.toFromIndicator == 2.0 && NoLegAfterTo(nav, plan);
}

// Chunks in use, at most the chunk array.
inline int PathChunkCount(const FMCNavType& nav) {
  return std::min<int>(nav.FMCPathChunksCount, FMCNavType::kMaxChunks);
}

// A chunk names the plan entry it was built from by the entry's index + 1,
// 0 for a chunk of no entry.
inline uint32_t PathChunkEntryRef(int entry_index) { return static_cast<uint32_t>(entry_index + 1); }

// A chunk built from one of the two path entries of the nav record (the
// leg being flown runs from active_from to active_to) names it by one of these;
// they lie above every plan reference.
inline constexpr uint32_t kPathChunkRefFrom = 0x10000;
inline constexpr uint32_t kPathChunkRefTo = 0x10001;

// The reference a chunk built from that entry carries: a plan entry, one of
// the two path entries, or 0 for an entry of neither (a page's work record).
inline uint32_t PathChunkRefOf(const FMCUnitType& unit, const tFMS_waypoint* entry) {
  if (!entry) return 0;
  if (entry == &unit.nav.active_from) return kPathChunkRefFrom;
  if (entry == &unit.nav.active_to) return kPathChunkRefTo;
  const tFMS_waypoint* first = unit.mainFlightPlan.entries;
  for (int i = 0; i < tFMS_flight_plan::kMaxEntries; ++i) {
    if (entry == first + i) return PathChunkEntryRef(i);
  }
  return 0;
}

// The plan entry a chunk was built from, or null.
inline const tFMS_waypoint* PathChunkEntry(const FMCPathChunk& chunk, const tFMS_flight_plan& plan) {
  if (chunk.waypoint == 0 || chunk.waypoint > static_cast<uint32_t>(PlanCount(plan))) return nullptr;
  return &plan.entries[chunk.waypoint - 1];
}

// The entry a chunk was built from, plan or path entry, or null.
inline const tFMS_waypoint* PathChunkSource(const FMCPathChunk& chunk, const FMCUnitType& unit) {
  if (chunk.waypoint == kPathChunkRefFrom) return &unit.nav.active_from;
  if (chunk.waypoint == kPathChunkRefTo) return &unit.nav.active_to;
  return PathChunkEntry(chunk, unit.mainFlightPlan);
}

// Index of the first chunk built from the entry at that index, -1 when none.
inline int FirstChunkOfEntry(const FMCNavType& nav, int entry_index) {
  if (entry_index < 0) return -1;
  const uint32_t ref = PathChunkEntryRef(entry_index);
  const int count = PathChunkCount(nav);
  for (int c = 0; c < count; ++c) {
    if (nav.FMCPathChunks[c].waypoint == ref) return c;
  }
  return -1;
}

// The active chunk's index, -1 when none or outside the chunks in use.
inline int ActiveChunk(const FMCNavType& nav) {
  return nav.FMCToChunk >= 0 && nav.FMCToChunk < PathChunkCount(nav) ? nav.FMCToChunk : -1;
}
