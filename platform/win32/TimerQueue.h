#pragma once
#include <cstdint>

// Stand-in for timer queues and their timers. Every timer runs its callback on
// a timer thread of its own, as WT_EXECUTEINTIMERTHREAD asks.
namespace win32 {

struct TimerQueueObject;
struct TimerQueueTimerObject;
using TimerQueueHandle = TimerQueueObject*;
using TimerQueueTimerHandle = TimerQueueTimerObject*;
// parameter as given; timer_fired is always 1 for a timer.
using WaitOrTimerCallback = void (*)(void* parameter, uint8_t timer_fired);

inline constexpr uint32_t WT_EXECUTEDEFAULT = 0x00;
inline constexpr uint32_t WT_EXECUTEINTIMERTHREAD = 0x20;

TimerQueueHandle CreateTimerQueue();
// First call after due_ms, then every period_ms (once only for a period of 0).
bool CreateTimerQueueTimer(TimerQueueTimerHandle* timer, TimerQueueHandle queue, WaitOrTimerCallback callback,
                           void* parameter, uint32_t due_ms, uint32_t period_ms, uint32_t flags);

// The platform lets a null completion event return while a callback still
// runs. The stand-in always waits for a callback in progress (unless called
// from it): a tick must never run on an object its owner is about to free.
// completion_event is accepted and ignored.
bool DeleteTimerQueueTimer(TimerQueueHandle queue, TimerQueueTimerHandle timer, void* completion_event);
// Deletes the queue's remaining timers, then the queue.
bool DeleteTimerQueueEx(TimerQueueHandle queue, void* completion_event);

}  // namespace win32
