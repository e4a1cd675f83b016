#include "framework/Scheduler.h"

#include <atomic>
#include <chrono>

#include "framework/CSystem.h"

namespace {

struct Range {
  size_t begin;
  size_t end;
};

constexpr Range RangeOf(PassThread thread) {
  size_t begin = 0;
  while (begin < kSlotSchedule.size() && kSlotSchedule[begin].thread != thread) ++begin;
  size_t end = begin;
  while (end < kSlotSchedule.size() && kSlotSchedule[end].thread == thread) ++end;
  return {begin, end};
}

// The passes walk contiguous ranges of the table, so each thread's entries must
// stand together, in pass order, and every slot must appear exactly once.
constexpr bool IsWellFormed() {
  const PassThread order[] = {PassThread::kCritical, PassThread::kNormal, PassThread::kLow, PassThread::kNone};
  size_t expected_begin = 0;
  for (PassThread t : order) {
    const Range r = RangeOf(t);
    if (r.begin != expected_begin) return false;
    expected_begin = r.end;
  }
  if (expected_begin != kSlotSchedule.size()) return false;
  for (size_t slot = 0; slot < kSystemSlotCount; ++slot) {
    int seen = 0;
    for (const SlotSchedule& e : kSlotSchedule) seen += e.slot == slot ? 1 : 0;
    if (seen != 1) return false;
  }
  for (const SlotSchedule& e : kSlotSchedule)
    if (e.phase > 3) return false;
  // In the critical pass the repeated group comes first, the connectors after.
  const Range c = RangeOf(PassThread::kCritical);
  bool in_group = true;
  for (size_t i = c.begin; i < c.end; ++i) {
    if (!kSlotSchedule[i].is_times_n) in_group = false;
    else if (!in_group) return false;
  }
  return true;
}
static_assert(IsWellFormed());

constexpr Range kCritical = RangeOf(PassThread::kCritical);
constexpr Range kNormal = RangeOf(PassThread::kNormal);
constexpr Range kLow = RangeOf(PassThread::kLow);

std::atomic<SlotMeter*> g_slot_meter{nullptr};

void RunEntry(const SystemSlots& slots, const SlotSchedule& entry) {
  CSystem* system = slots[entry.slot];
  if (!system) return;
  SlotMeter* meter = g_slot_meter.load(std::memory_order_relaxed);
  if (!meter) {
    system->Run(entry.phase);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  system->Run(entry.phase);
  meter->seconds[entry.slot] += std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

void SetSlotMeter(SlotMeter* meter) { g_slot_meter.store(meter, std::memory_order_relaxed); }

const SlotSchedule* FindSlotSchedule(size_t slot) {
  for (const SlotSchedule& e : kSlotSchedule)
    if (e.slot == slot) return &e;
  return nullptr;
}

int32_t ClampRateMultiplier(int32_t N) {
  if (N > 64) return 64;
  if (N < 2) return 1;
  return N;
}

void RunCriticalPass(const SystemSlots& slots, int32_t N) {
  const int32_t n = ClampRateMultiplier(N);
  for (int32_t i = 0; i < n; ++i)
    for (size_t e = kCritical.begin; e < kCritical.end; ++e)
      if (kSlotSchedule[e].is_times_n) RunEntry(slots, kSlotSchedule[e]);
  for (size_t e = kCritical.begin; e < kCritical.end; ++e)
    if (!kSlotSchedule[e].is_times_n) RunEntry(slots, kSlotSchedule[e]);
}

void RunNormalPass(const SystemSlots& slots, int32_t tick_count, int32_t N) {
  if (tick_count < 1) return;
  const int32_t n = ClampRateMultiplier(N);
  for (size_t e = kNormal.begin; e < kNormal.end; ++e) {
    const int32_t times = kSlotSchedule[e].is_times_n ? n : 1;
    for (int32_t i = 0; i < times; ++i) RunEntry(slots, kSlotSchedule[e]);
  }
}

void RunLowPass(const SystemSlots& slots, int32_t tick_count) {
  if (tick_count < 1) return;
  for (size_t e = kLow.begin; e < kLow.end; ++e) RunEntry(slots, kSlotSchedule[e]);
}
