#pragma once
#include <cstdint>

// Stand-in for the periodic multimedia timer and the system timer resolution.
// Each timer runs its callback on a thread of its own.
namespace win32 {

using TimerCallback = void (*)(uint32_t timer_id, uint32_t message, uintptr_t user, uintptr_t reserved1,
                               uintptr_t reserved2);

inline constexpr uint32_t TIME_ONESHOT = 0x0000;
inline constexpr uint32_t TIME_PERIODIC = 0x0001;
inline constexpr uint32_t TIME_KILL_SYNCHRONOUS = 0x0100;
inline constexpr uint32_t TIMERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_INVALPARAM = 11;

// Timer id (never 0), or 0 when the timer cannot be made. resolution is
// accepted and ignored.
uint32_t timeSetEvent(uint32_t delay_ms, uint32_t resolution_ms, TimerCallback callback, uintptr_t user,
                      uint32_t flags);
// Always waits for a callback in progress (unless called from it), whether or
// not TIME_KILL_SYNCHRONOUS was given: a callback must never run on an object
// its owner is about to free.
uint32_t timeKillEvent(uint32_t timer_id);

// Counted only: Linux timers need no resolution request.
uint32_t timeBeginPeriod(uint32_t period_ms);
uint32_t timeEndPeriod(uint32_t period_ms);
// timeBeginPeriod calls not yet matched by timeEndPeriod.
int ActiveTimerPeriodRequests();

}  // namespace win32
