#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

struct StatesSystemData;

enum class WorkerKind : uint8_t { kCritical, kNormal, kLow };

// Reads the high-resolution counter; tests put a fake one in its place.
using CounterReader = int64_t (*)();
int64_t ReadPerformanceCounter();

// The state of the 8 ms tick and what the tick and the worker threads do with
// it. The base object owns one and forwards its tick callback and thread
// bodies here; everything is driven through hooks, so tests can tick by hand.
//
// A tick hands one unit of work to each worker by raising its pending count;
// each worker runs one pass per unit and suspends itself when it has caught up.
// The counts and flags are handed between the tick source's thread and the
// workers, hence atomic: a wait on them must not be hoisted out of its loop.
class TickState {
 public:
  // A worker that falls this many ticks behind drops its backlog.
  static constexpr uint8_t kMaxPending = 10;
  static constexpr double kTickPeriod_s = 0.008;

  using ResumeHook = std::function<void(WorkerKind)>;
  using Action = std::function<void()>;

  // One tick: counts itself, stamps "States System data" (when given) with the
  // counter, raises the critical, normal and low counts in that order and
  // resumes each worker whose count is not 0. A critical or normal count that
  // would pass kMaxPending is set back to 1 and ends the tick there, so a
  // stalled critical thread also holds back the normal and low threads.
  void Tick(StatesSystemData* states, const ResumeHook& resume);

  // One turn of a worker body; the thread wrapper repeats it. The critical and
  // normal turns work off one unit per pass and suspend at 0; the low turn
  // runs one pass however many ticks it missed.
  void CriticalTurn(const Action& run_pass, const Action& suspend_self);
  void NormalTurn(const Action& run_pass, const Action& suspend_self);
  void LowTurn(const Action& run_pass, const Action& suspend_self);

  // Body of the polling tick source: ticks on the first counter reading more
  // than one period after the previous tick (the first at once), spinning
  // until the stop flag is set.
  void PollTimerLoop(const StatesSystemData& states, const Action& tick);

  int32_t TickCount() const { return tick_count.load(); }

  // 32-bit signed as the displays read it; wraps after about 199 days.
  std::atomic<int32_t> tick_count{0};
  std::atomic<uint8_t> critical_pending{0};
  std::atomic<uint8_t> normal_pending{0};
  std::atomic<uint8_t> low_pending{0};
  std::atomic<uint8_t> polling_running{0};
  std::atomic<uint8_t> stop{0};
  CounterReader read_counter = ReadPerformanceCounter;

 private:
  static void PendingTurn(std::atomic<uint8_t>& pending, const Action& run_pass, const Action& suspend_self);
};
