#pragma once
#include <cstdint>

// High-resolution monotonic counter, as the tick sources and the states system
// read it. The stand-in counts nanoseconds of CLOCK_MONOTONIC.
namespace win32 {

bool QueryPerformanceCounter(int64_t* count);
bool QueryPerformanceFrequency(int64_t* frequency);

}  // namespace win32
