#include "framework/CWorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "blocks/StatesSystemData.h"
#include "framework/TickState.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kTestStopTimeout_ms = 50;

// Polls a condition that another thread makes true; false after the limit.
template <class Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void SuspendSelf() { win32::SuspendThread(win32::GetCurrentThread()); }

}  // namespace

TEST(CWorkerThread, StartsSuspendedRunsWhenResumedAndAStopWakesTheIdleThreadToLeave) {
  std::atomic<int> turns{0};
  CWorkerThread worker([&] {
    ++turns;
    SuspendSelf();
  });
  // The default timeout: an idle thread answers the stop long before it.
  ASSERT_TRUE(worker.Start(win32::THREAD_PRIORITY_HIGHEST, 0));
  EXPECT_NE(worker.ThreadId(), 0u);
  EXPECT_EQ(worker.CreatorThreadId(), win32::GetCurrentThreadId());
  EXPECT_FALSE(worker.Start(win32::THREAD_PRIORITY_NORMAL, 0)) << "a second start is refused";

  win32::ThreadRecord record = win32::InspectThread(worker.Handle());
  EXPECT_EQ(record.suspend_count, 1u);
  EXPECT_FALSE(record.has_started_body);
  EXPECT_EQ(turns.load(), 0);

  for (int expected = 1; expected <= 2; ++expected) {
    ASSERT_TRUE(WaitUntil([&] { return win32::InspectThread(worker.Handle()).is_waiting_suspended; }));
    win32::ResumeThread(worker.Handle());
    ASSERT_TRUE(WaitUntil([&] { return turns.load() == expected; })) << "turn " << expected;
  }

  ASSERT_TRUE(WaitUntil([&] { return win32::InspectThread(worker.Handle()).is_waiting_suspended; }));
  worker.Stop();
  record = win32::InspectThread(worker.Handle());
  EXPECT_TRUE(record.has_left) << "a suspended thread is woken to leave";
  EXPECT_FALSE(record.was_terminated) << "it left by itself, before the timeout ran out";
  uint32_t exit_code = 0;
  win32::GetExitCodeThread(worker.Handle(), &exit_code);
  EXPECT_EQ(exit_code, 1u);
  EXPECT_EQ(turns.load(), 2) << "the wake that ends the thread runs no turn";
}

TEST(CWorkerThread, StopOfAThreadNeverResumedRunsNoTurn) {
  std::atomic<int> turns{0};
  CWorkerThread worker([&] { ++turns; });
  ASSERT_TRUE(worker.Start(win32::THREAD_PRIORITY_NORMAL, 0));
  worker.Stop();
  EXPECT_FALSE(win32::InspectThread(worker.Handle()).was_terminated);
  EXPECT_EQ(turns.load(), 0);
}

TEST(CWorkerThread, ATurnThatOutlastsTheStopTimeoutIsTerminatedAndWaitedFor) {
  std::atomic<bool> is_inside{false};
  std::atomic<bool> has_returned{false};
  std::atomic<int> turns{0};
  constexpr auto kTurn = std::chrono::milliseconds(10 * kTestStopTimeout_ms);
  CWorkerThread worker([&] {
    ++turns;
    is_inside = true;
    std::this_thread::sleep_for(kTurn);
    has_returned = true;
  });
  worker.SetStopTimeout(kTestStopTimeout_ms);
  ASSERT_TRUE(worker.Start(win32::THREAD_PRIORITY_NORMAL, 0));
  win32::ResumeThread(worker.Handle());
  ASSERT_TRUE(WaitUntil([&] { return is_inside.load(); }));

  // What the turn works on may be freed once the stop returns, so the stop
  // returns only when the turn has ended, and no further turn starts.
  worker.Stop();
  EXPECT_TRUE(has_returned.load());
  const win32::ThreadRecord record = win32::InspectThread(worker.Handle());
  EXPECT_TRUE(record.was_terminated);
  EXPECT_TRUE(record.has_left);
  EXPECT_EQ(turns.load(), 1);
}

TEST(CWorkerThread, WithoutBodyTheThreadEndsAtOnceAndStopDoesNotTerminate) {
  CWorkerThread worker(nullptr);
  worker.SetStopTimeout(kTestStopTimeout_ms);
  ASSERT_TRUE(worker.Start(win32::THREAD_PRIORITY_NORMAL, 0));
  win32::ResumeThread(worker.Handle());
  worker.Stop();
  const win32::ThreadRecord record = win32::InspectThread(worker.Handle());
  EXPECT_TRUE(record.has_left);
  EXPECT_FALSE(record.was_terminated);
  uint32_t exit_code = 1;
  win32::GetExitCodeThread(worker.Handle(), &exit_code);
  EXPECT_EQ(exit_code, 0u);
}

TEST(CWorkerThread, StartAppliesPriorityAndOnlyARestrictingMask) {
  struct Row {
    uint32_t mask;
    bool is_applied;
    const char* note;
  };
  const Row rows[] = {
      {0, false, "no mask"},
      {0xFF, false, "low eight bits all set: the process's affinity stays"},
      {0x1FF, false, "low eight bits all set, more above"},
      {0x01, true, "processor 0 only"},
  };
  for (const Row& row : rows) {
    CWorkerThread worker([] { SuspendSelf(); });
    worker.SetStopTimeout(0);
    ASSERT_TRUE(worker.Start(win32::THREAD_PRIORITY_LOWEST, row.mask)) << row.note;
    const win32::ThreadRecord record = win32::InspectThread(worker.Handle());
    EXPECT_EQ(worker.AffinityMask(), row.mask) << row.note;
    EXPECT_EQ(record.has_affinity_request, row.is_applied) << row.note;
    if (row.is_applied) {
      EXPECT_EQ(record.affinity_mask, row.mask) << row.note;
    }
    EXPECT_EQ(record.priority, win32::THREAD_PRIORITY_LOWEST) << row.note;
  }
}

TEST(PollingTickSource, TicksArriveOnItsThreadAndStopWithTheStopFlag) {
  TickState tick;
  auto states = std::make_unique<StatesSystemData>();
  states->counterFrequency = 1000000000;  // the counter counts nanoseconds
  std::atomic<int> ticks{0};
  CWorkerThread poller([&] { tick.PollTimerLoop(*states, [&] { ++ticks; }); });
  // The default timeout: a thread at the lowest priority on a busy machine
  // may take a while to see the stop.
  ASSERT_TRUE(poller.Start(win32::THREAD_PRIORITY_LOWEST, 0));
  win32::ResumeThread(poller.Handle());
  ASSERT_TRUE(WaitUntil([&] { return ticks.load() >= 3; }));

  tick.stop = 1;
  // The body keeps being called after the stop, but each call ends at once.
  ASSERT_TRUE(WaitUntil([&] { return tick.polling_running.load() == 0; }));
  const int after_stop = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(ticks.load(), after_stop);
  poller.Stop();
  // Its loop answers the stop between two calls of the body.
  EXPECT_TRUE(win32::InspectThread(poller.Handle()).has_left);
  EXPECT_FALSE(win32::InspectThread(poller.Handle()).was_terminated);
}
