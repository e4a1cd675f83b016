// Budget checks shared by the benchmarks: a row over its budget ends with an
// error that says so, so that `make bench` shows it beside the figures.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace benchbudget {

// The calling thread's processor time, which leaves out what a loaded
// machine gives to other work.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times a row's loop in processor time and checks the cost of one iteration
// against the budget. The library first runs a row a few times to choose its
// iteration count; runs shorter than a tenth of a second are those trials
// (cold caches, first drawings) and are not checked.
class CpuBudget {
 public:
  CpuBudget(benchmark::State& state, double budget_us) : state_(state), budget_us_(budget_us), start_(ThreadCpuSeconds()) {}

  // Beside state.PauseTiming() and state.ResumeTiming(): the set-up between
  // them is left out of the iterations' time.
  void Pause() { paused_at_ = ThreadCpuSeconds(); }
  void Resume() { start_ += ThreadCpuSeconds() - paused_at_; }

  // Call once, after the loop. Returns the processor time of one iteration.
  double Check() {
    const double elapsed = ThreadCpuSeconds() - start_;
    const double iterations = static_cast<double>(state_.iterations());
    const double per_us = iterations > 0 ? elapsed * 1e6 / iterations : 0.0;
    state_.counters["cpu_us"] = per_us;
    if (elapsed >= 0.1 && per_us > budget_us_) {
      char text[96];
      std::snprintf(text, sizeof text, "over budget: %.0f us of processor time (budget %.0f)", per_us, budget_us_);
      state_.SkipWithError(text);
    }
    return per_us;
  }

 private:
  benchmark::State& state_;
  double budget_us_;
  double start_;
  double paused_at_ = 0.0;
};

}  // namespace benchbudget
