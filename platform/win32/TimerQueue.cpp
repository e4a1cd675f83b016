#include "platform/win32/TimerQueue.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/PeriodicCaller.h"

namespace win32 {

struct TimerQueueTimerObject {
  std::unique_ptr<PeriodicCaller> caller;
};

struct TimerQueueObject {
  std::mutex mutex;
  std::vector<TimerQueueTimerObject*> timers;
};

TimerQueueHandle CreateTimerQueue() { return new TimerQueueObject; }

bool CreateTimerQueueTimer(TimerQueueTimerHandle* timer, TimerQueueHandle queue, WaitOrTimerCallback callback,
                           void* parameter, uint32_t due_ms, uint32_t period_ms, uint32_t) {
  if (!timer || !queue || !callback) return false;
  auto* t = new TimerQueueTimerObject;
  t->caller = std::make_unique<PeriodicCaller>(std::chrono::milliseconds(due_ms), std::chrono::milliseconds(period_ms),
                                               [=] { callback(parameter, 1); });
  {
    std::lock_guard lock(queue->mutex);
    queue->timers.push_back(t);
  }
  *timer = t;
  return true;
}

bool DeleteTimerQueueTimer(TimerQueueHandle queue, TimerQueueTimerHandle timer, void*) {
  if (!queue || !timer) return false;
  {
    std::lock_guard lock(queue->mutex);
    auto it = std::find(queue->timers.begin(), queue->timers.end(), timer);
    if (it == queue->timers.end()) return false;
    queue->timers.erase(it);
  }
  timer->caller->Stop();
  delete timer;
  return true;
}

bool DeleteTimerQueueEx(TimerQueueHandle queue, void*) {
  if (!queue) return false;
  std::vector<TimerQueueTimerObject*> timers;
  {
    std::lock_guard lock(queue->mutex);
    timers.swap(queue->timers);
  }
  for (TimerQueueTimerObject* t : timers) {
    t->caller->Stop();
    delete t;
  }
  delete queue;
  return true;
}

}  // namespace win32
