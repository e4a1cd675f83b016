#include "platform/win32/PerformanceCounter.h"

#include <time.h>

namespace win32 {

bool QueryPerformanceCounter(int64_t* count) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  *count = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  return true;
}

bool QueryPerformanceFrequency(int64_t* frequency) {
  *frequency = 1000000000;
  return true;
}

}  // namespace win32
