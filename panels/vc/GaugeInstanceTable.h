#pragma once
// The installed instances of a virtual-cockpit sheet gauge: the host may
// install a sheet more than once, and the sheet's work goes to the first
// entry. Each sheet keeps one table, added to at post-install and removed
// from at pre-kill. Host thread only.
#include <cstdint>

namespace gauge {
struct GaugeHeader;
}

inline constexpr int kGaugeInstanceSlots = 10;
// The tenth addition is refused, so at most nine entries are in use.
inline constexpr uint16_t kMaxGaugeInstances = 9;

struct GaugeInstanceTable {
  gauge::GaugeHeader* entries[kGaugeInstanceSlots] = {};
};

// Appends the gauge unless it is in use already; refused with a log line
// when nine are.
void AddGaugeInstance(GaugeInstanceTable* table, uint16_t* count, gauge::GaugeHeader* gauge);
// Removes the gauge, the later entries moving down in their order.
void RemoveGaugeInstance(GaugeInstanceTable* table, uint16_t* count, gauge::GaugeHeader* gauge);
