#include "framework/TickState.h"

#include <thread>

#include "blocks/StatesSystemData.h"
#include "platform/win32/PerformanceCounter.h"

namespace {

// Raises a pending count by one; false when it passed the limit and was set
// back to 1. A decrement by the worker in between may be lost: that shifts one
// pass of one thread and nothing else.
bool RaisePending(std::atomic<uint8_t>& pending) {
  if (pending.fetch_add(1) + 1 <= TickState::kMaxPending) return true;
  pending.store(1);
  return false;
}

}  // namespace

int64_t ReadPerformanceCounter() {
  int64_t count = 0;
  win32::QueryPerformanceCounter(&count);
  return count;
}

void TickState::Tick(StatesSystemData* states, const ResumeHook& resume) {
  tick_count.fetch_add(1);
  if (states) states->counterAtLastTick = read_counter();
  if (!RaisePending(critical_pending)) return;
  if (!RaisePending(normal_pending)) return;
  RaisePending(low_pending);
  if (!resume) return;
  if (critical_pending.load() != 0) resume(WorkerKind::kCritical);
  if (normal_pending.load() != 0) resume(WorkerKind::kNormal);
  if (low_pending.load() != 0) resume(WorkerKind::kLow);
}

void TickState::PendingTurn(std::atomic<uint8_t>& pending, const Action& run_pass, const Action& suspend_self) {
  run_pass();
  uint8_t count = pending.load();
  while (count > 0 && !pending.compare_exchange_weak(count, static_cast<uint8_t>(count - 1))) {
  }
  if (pending.load() == 0) suspend_self();
}

void TickState::CriticalTurn(const Action& run_pass, const Action& suspend_self) {
  PendingTurn(critical_pending, run_pass, suspend_self);
}

void TickState::NormalTurn(const Action& run_pass, const Action& suspend_self) {
  PendingTurn(normal_pending, run_pass, suspend_self);
}

void TickState::LowTurn(const Action& run_pass, const Action& suspend_self) {
  run_pass();
  low_pending.store(0);
  suspend_self();
}

void TickState::PollTimerLoop(const StatesSystemData& states, const Action& tick) {
  int64_t last = 0;
  polling_running.store(1);
  const double frequency = static_cast<double>(states.counterFrequency != 0 ? states.counterFrequency : 1);
  while (stop.load() == 0) {
    const int64_t counter = read_counter();
    if (static_cast<double>(counter - last) / frequency > kTickPeriod_s) {
      last = counter;
      tick();
    } else {
      // The loop must not sleep (a sleep would stretch the period by the
      // scheduler's granularity), but yielding lets the other threads of a
      // small machine have the processor between readings.
      std::this_thread::yield();
    }
  }
  polling_running.store(0);
}
