/*
 * Keeps gauge pointers packed at the front of a fixed array, in order of addition, with the count
 * held by the caller. Both calls search just the entries in use and do nothing when the table or
 * count is null.
 */
#include "panels/vc/GaugeInstanceTable.h"

#include <algorithm>

#include "framework/ErrorLog.h"

namespace {

// The entries in use; a count past the table (never written by these calls)
// is held to it.
uint16_t InUse(const uint16_t* count) { return std::min<uint16_t>(*count, kMaxGaugeInstances); }

}  // namespace

void AddGaugeInstance(GaugeInstanceTable* table, uint16_t* count, gauge::GaugeHeader* gauge) {
  if (!table || !count) return;
  const uint16_t used = InUse(count);
  if (std::find(table->entries, table->entries + used, gauge) != table->entries + used) return;
  // With 8 in use the ninth gauge goes to entries[8]; with 9 in use, 9 + 1 reaches 10 and is
  // refused, so the last slot is never filled here.
  if (used + 1 >= kGaugeInstanceSlots) {
    *count = kMaxGaugeInstances;
    LogBaseError("DI Zadire: Attempt to initialize too many instances", kMaxGaugeInstances);
    return;
  }
  table->entries[used] = gauge;
  *count = static_cast<uint16_t>(used + 1);
}

void RemoveGaugeInstance(GaugeInstanceTable* table, uint16_t* count, gauge::GaugeHeader* gauge) {
  if (!table || !count || *count == 0) return;
  const uint16_t used = InUse(count);
  gauge::GaugeHeader** end = table->entries + used;
  gauge::GaugeHeader** at = std::find(table->entries, end, gauge);
  if (at == end) return;
  // Removing B from A, B, C copies C over B and leaves a second C behind, which the next line
  // clears.
  std::copy(at + 1, end, at);
  table->entries[used - 1] = nullptr;
  *count = static_cast<uint16_t>(used - 1);
}
