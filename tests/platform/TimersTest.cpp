/*
 * Runs multimedia timers and timer-queue timers with callbacks that count ticks in atomics, and
 * waits for the counts to grow. Once a source is stopped, or has fired its single shot, the count
 * must stay still for five periods. The multimedia tests share one global counter and reset it
 * before starting a timer. The queue tests pass a counter on their own stack, so no callback may
 * run after they return.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/MultimediaTimer.h"
#include "platform/win32/TimerQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

constexpr uint32_t kTickPeriod_ms = 8;

// A global, because the callback's user argument carries the marker 0x5A and not a pointer. A tick
// with another value is not counted, so a wrongly passed argument shows up as a wait that times
// out.
std::atomic<int> g_multimedia_ticks{0};
void CountMultimediaTick(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
  if (user == 0x5A) ++g_multimedia_ticks;
}

void CountQueueTick(void* parameter, uint8_t fired) {
  if (fired) ++*static_cast<std::atomic<int>*>(parameter);
}

// After a source is stopped no further tick may arrive.
void ExpectNoMoreTicks(const std::atomic<int>& ticks) {
  const int stopped_at = ticks.load();
  // Five periods of 8 ms make 40 ms, long enough for a timer that still runs to add several ticks.
  std::this_thread::sleep_for(std::chrono::milliseconds(5 * kTickPeriod_ms));
  EXPECT_EQ(ticks.load(), stopped_at);
}

}  // namespace

TEST(Win32Timers, PeriodicMultimediaTimerTicksUntilKilled) {
  g_multimedia_ticks = 0;
  // TIME_KILL_SYNCHRONOUS makes timeKillEvent wait for a callback in progress, so no late tick can
  // land after the count has been read.
  const uint32_t id = win32::timeSetEvent(kTickPeriod_ms, 0, CountMultimediaTick, 0x5A,
                                          win32::TIME_PERIODIC | win32::TIME_KILL_SYNCHRONOUS);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(win32::timeBeginPeriod(1), win32::TIMERR_NOERROR);
  EXPECT_EQ(win32::ActiveTimerPeriodRequests(), 1);
  EXPECT_TRUE(WaitUntil([] { return g_multimedia_ticks.load() >= 3; }));

  EXPECT_EQ(win32::timeEndPeriod(1), win32::TIMERR_NOERROR);
  EXPECT_EQ(win32::ActiveTimerPeriodRequests(), 0);
  EXPECT_EQ(win32::timeKillEvent(id), win32::TIMERR_NOERROR);
  ExpectNoMoreTicks(g_multimedia_ticks);
  EXPECT_EQ(win32::timeKillEvent(id), win32::MMSYSERR_INVALPARAM) << "already gone";
}

TEST(Win32Timers, OneShotMultimediaTimerFiresOnce) {
  g_multimedia_ticks = 0;
  const uint32_t id = win32::timeSetEvent(kTickPeriod_ms, 0, CountMultimediaTick, 0x5A, win32::TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(WaitUntil([] { return g_multimedia_ticks.load() == 1; }));
  // Nothing has been stopped yet, so a timer that wrongly repeated would be caught here.
  ExpectNoMoreTicks(g_multimedia_ticks);
  EXPECT_EQ(g_multimedia_ticks.load(), 1);
  win32::timeKillEvent(id);
}

TEST(Win32Timers, TimerQueueTimerTicksUntilDeleted) {
  std::atomic<int> ticks{0};
  win32::TimerQueueHandle queue = win32::CreateTimerQueue();
  ASSERT_NE(queue, nullptr);
  win32::TimerQueueTimerHandle timer = nullptr;
  ASSERT_TRUE(win32::CreateTimerQueueTimer(&timer, queue, CountQueueTick, &ticks, kTickPeriod_ms, kTickPeriod_ms,
                                           win32::WT_EXECUTEINTIMERTHREAD));
  EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 3; }));

  EXPECT_TRUE(win32::DeleteTimerQueueTimer(queue, timer, nullptr));
  ExpectNoMoreTicks(ticks);
  EXPECT_FALSE(win32::DeleteTimerQueueTimer(queue, timer, nullptr)) << "not in the queue any more";
  EXPECT_TRUE(win32::DeleteTimerQueueEx(queue, nullptr));
}

TEST(Win32Timers, DeletingAQueueStopsItsRemainingTimers) {
  std::atomic<int> ticks{0};
  win32::TimerQueueHandle queue = win32::CreateTimerQueue();
  win32::TimerQueueTimerHandle timer = nullptr;
  // With a due time of 0 the first tick does not wait for a period; the later ones come every 8
  // ms.
  ASSERT_TRUE(win32::CreateTimerQueueTimer(&timer, queue, CountQueueTick, &ticks, 0, kTickPeriod_ms, 0));
  EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 2; }));
  EXPECT_TRUE(win32::DeleteTimerQueueEx(queue, nullptr));
  ExpectNoMoreTicks(ticks);
}
