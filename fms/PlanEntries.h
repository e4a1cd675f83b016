#pragma once
#include <algorithm>
#include <cstdint>

#include "blocks/FMCUnitType.h"

// Look-ups of plan entries and path chunks by the ids and references stored
// in the unit record. The record is edited by the CDU pages and restored from
// situation files, so every count and reference is held to its array here: a
// reference that lies outside the plan or the chunks finds nothing.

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

// Chunks in use, at most the chunk array.
inline int PathChunkCount(const FMCNavType& nav) {
  return std::min<int>(nav.FMCPathChunksCount, FMCNavType::kMaxChunks);
}

// A chunk names the plan entry it was built from by the entry's index + 1,
// 0 for a chunk of no entry.
inline uint32_t PathChunkEntryRef(int entry_index) { return static_cast<uint32_t>(entry_index + 1); }

// The plan entry a chunk was built from, or null.
inline const tFMS_waypoint* PathChunkEntry(const FMCPathChunk& chunk, const tFMS_flight_plan& plan) {
  if (chunk.waypoint == 0 || chunk.waypoint > static_cast<uint32_t>(PlanCount(plan))) return nullptr;
  return &plan.entries[chunk.waypoint - 1];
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
