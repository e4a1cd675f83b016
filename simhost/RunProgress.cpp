/*
 * Prints how far a simulated run has got, in a style chosen from the verbosity and from whether
 * the output is a terminal. Second leaves an in-place line without a newline and marks it open,
 * and Break ends such a line, so Break has to run before other text goes to the same output.
 */
#include "simhost/RunProgress.h"

#include <cmath>

namespace simhost {

ProgressStyle ChooseProgressStyle(int verbosity, bool is_terminal) {
  if (verbosity <= 0) return ProgressStyle::kNone;
  if (verbosity >= 2) return ProgressStyle::kEverySecond;
  return is_terminal ? ProgressStyle::kInPlace : ProgressStyle::kEvery30s;
}

void RunProgress::Second(double t_s, int32_t ticks, size_t steps_done, size_t steps, double wall_s) {
  const long second = std::lround(t_s);
  switch (style_) {
    case ProgressStyle::kNone:
      return;
    case ProgressStyle::kEverySecond:
      std::fprintf(out_, "kvz27-host: t=%ld s", second);
      if (ticks >= 0) std::fprintf(out_, " ticks=%d", ticks);
      std::fprintf(out_, "\n");
      break;
    case ProgressStyle::kEvery30s:
    case ProgressStyle::kInPlace: {
      // A time of 29.6 rounds to second 30 and prints a line; second 31 returns here, before
      // anything is written or flushed.
      if (style_ == ProgressStyle::kEvery30s && second % kLoggedProgressEvery_s != 0) return;
      char text[160];
      if (steps > 0)
        std::snprintf(text, sizeof text, "kvz27-host: t=%ld s, scenario step %zu of %zu, %.1f s wall", second,
                      steps_done, steps, wall_s);
      else
        std::snprintf(text, sizeof text, "kvz27-host: t=%ld s, %.1f s wall", second, wall_s);
      if (style_ == ProgressStyle::kInPlace) {
        // Back to the line's start, the text, the rest of the old line cleared.
        std::fprintf(out_, "\r%s\033[K", text);
        is_line_open_ = true;
      } else {
        std::fprintf(out_, "%s\n", text);
      }
      break;
    }
  }
  std::fflush(out_);
}

void RunProgress::Break() {
  if (!is_line_open_) return;
  std::fprintf(out_, "\n");
  std::fflush(out_);
  is_line_open_ = false;
}

}  // namespace simhost
