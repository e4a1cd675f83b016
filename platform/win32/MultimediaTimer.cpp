#include "platform/win32/MultimediaTimer.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win32/PeriodicCaller.h"

namespace win32 {

namespace {

std::mutex g_timer_mutex;
std::map<uint32_t, std::unique_ptr<PeriodicCaller>> g_timers;
uint32_t g_next_id = 1;
std::atomic<int> g_period_requests{0};

}  // namespace

uint32_t timeSetEvent(uint32_t delay_ms, uint32_t, TimerCallback callback, uintptr_t user, uint32_t flags) {
  if (!callback || delay_ms == 0) return 0;
  std::lock_guard lock(g_timer_mutex);
  uint32_t id = g_next_id++;
  if (id == 0) id = g_next_id++;
  const std::chrono::milliseconds delay(delay_ms);
  const std::chrono::milliseconds period = (flags & TIME_PERIODIC) ? delay : std::chrono::milliseconds(0);
  g_timers[id] = std::make_unique<PeriodicCaller>(delay, period, [=] { callback(id, 0, user, 0, 0); });
  return id;
}

uint32_t timeKillEvent(uint32_t timer_id) {
  std::unique_ptr<PeriodicCaller> timer;
  {
    std::lock_guard lock(g_timer_mutex);
    auto it = g_timers.find(timer_id);
    if (it == g_timers.end()) return MMSYSERR_INVALPARAM;
    timer = std::move(it->second);
    g_timers.erase(it);
  }
  // Stopped outside the lock: the callback may itself set or kill timers.
  timer->Stop();
  return TIMERR_NOERROR;
}

uint32_t timeBeginPeriod(uint32_t) {
  ++g_period_requests;
  return TIMERR_NOERROR;
}

uint32_t timeEndPeriod(uint32_t) {
  --g_period_requests;
  return TIMERR_NOERROR;
}

int ActiveTimerPeriodRequests() { return g_period_requests.load(); }

}  // namespace win32
