#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace simhost {

// How the host shows a run's progress. A person at a terminal sees one line
// rewritten in place; a log (a file or a pipe) gets a line every 30
// simulated seconds, so that a long flight stays readable; --verbose 2 keeps
// a line for every simulated second with the module's tick count.
enum class ProgressStyle { kNone, kInPlace, kEvery30s, kEverySecond };
ProgressStyle ChooseProgressStyle(int verbosity, bool is_terminal);

inline constexpr int kLoggedProgressEvery_s = 30;

class RunProgress {
 public:
  RunProgress(ProgressStyle style, std::FILE* out) : style_(style), out_(out) {}
  // At each whole simulated second t_s: the module's tick count (negative
  // when the module keeps its own clock), the scenario's steps done and in
  // all (none when there is no scenario) and the wall time the run took.
  void Second(double t_s, int32_t ticks, size_t steps_done, size_t steps, double wall_s);
  // Ends a line left open in place, before anything else is printed.
  void Break();

 private:
  ProgressStyle style_;
  std::FILE* out_;
  bool is_line_open_ = false;
};

}  // namespace simhost
