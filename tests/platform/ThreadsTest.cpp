/*
 * Exercises the win32 thread layer with real threads, checking what its calls return and what
 * InspectThread reports about each thread. Two routines serve as bodies: one counts a turn and
 * suspends itself until told to finish, the other returns at once. Test and routine share a
 * Counter on the test's stack, so each test has to end its thread, by letting it finish or with
 * TerminateThread, before it returns.
 */
#include "platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The predicate is tested before the clock, so a condition that already holds succeeds even with a
// limit of zero.
template <class Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Both fields are atomic because the routine's thread and the test's thread use them at the same
// time.
struct Counter {
  std::atomic<int> turns{0};
  std::atomic<bool> is_done{false};
};

// Counts a turn and suspends itself, until told to finish.
uint32_t SelfSuspendingRoutine(void* parameter) {
  auto* c = static_cast<Counter*>(parameter);
  // The flag is looked at only between turns, so a test must set it first and resume afterwards;
  // the thread then leaves without counting again.
  while (!c->is_done) {
    ++c->turns;
    win32::SuspendThread(win32::GetCurrentThread());
  }
  return 7;
}

uint32_t ReturnAtOnce(void*) { return 42; }

}  // namespace

TEST(Win32Threads, SuspendedThreadRunsOnlyAfterResumeAndResumesAreNotStored) {
  Counter c;
  uint32_t id = 0;
  win32::ThreadHandle t = win32::CreateThread(nullptr, 0, SelfSuspendingRoutine, &c, win32::CREATE_SUSPENDED, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(win32::WaitForSingleObject(t, 20), win32::WAIT_TIMEOUT);
  EXPECT_EQ(c.turns.load(), 0);

  EXPECT_EQ(win32::ResumeThread(t), 1u);
  // The turn is counted before the suspension takes hold, so the count alone is not enough: a
  // resume sent in between would be lost.
  ASSERT_TRUE(WaitUntil([&] { return win32::InspectThread(t).is_waiting_suspended && c.turns == 1; }));
  // Two resumes in a row release one suspension: the second finds the thread
  // running (count 0) or not yet suspended, and is lost.
  EXPECT_EQ(win32::ResumeThread(t), 1u);
  EXPECT_LE(win32::ResumeThread(t), 1u);
  // If the thread suspended itself again before the second resume, that resume returned 1 and
  // released a third turn, hence "at least 2".
  ASSERT_TRUE(WaitUntil([&] { return win32::InspectThread(t).is_waiting_suspended && c.turns >= 2; }));

  c.is_done = true;
  win32::ResumeThread(t);
  EXPECT_EQ(win32::WaitForSingleObject(t, win32::INFINITE), win32::WAIT_OBJECT_0);
  uint32_t code = 0;
  EXPECT_TRUE(win32::GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(win32::InspectThread(t).was_terminated);
  EXPECT_TRUE(win32::CloseHandle(t));
}

TEST(Win32Threads, ThreadCreatedRunningEndsWithItsResult) {
  win32::ThreadHandle t = win32::CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(win32::WaitForSingleObject(t, 5000), win32::WAIT_OBJECT_0);
  uint32_t code = 0;
  win32::GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 42u);
  win32::CloseHandle(t);
}

TEST(Win32Threads, OnlyAThreadItselfCanSuspendIt) {
  Counter c;
  win32::ThreadHandle t = win32::CreateThread(nullptr, 0, SelfSuspendingRoutine, &c, win32::CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(win32::SuspendThread(t), win32::kSuspendFailed);
  EXPECT_EQ(win32::SuspendThread(win32::GetCurrentThread()), win32::kSuspendFailed)
      << "the test's own thread is not a stand-in thread; suspending it would hang";
  win32::TerminateThread(t, 3);
  win32::CloseHandle(t);
}

TEST(Win32Threads, TerminatingANeverResumedThreadSkipsItsRoutine) {
  Counter c;
  win32::ThreadHandle t = win32::CreateThread(nullptr, 0, SelfSuspendingRoutine, &c, win32::CREATE_SUSPENDED, nullptr);
  EXPECT_TRUE(win32::TerminateThread(t, 5));
  // A wait of zero does not block, so it succeeds only if the thread already counts as ended when
  // TerminateThread returns.
  EXPECT_EQ(win32::WaitForSingleObject(t, 0), win32::WAIT_OBJECT_0);
  const win32::ThreadRecord r = win32::InspectThread(t);
  EXPECT_TRUE(r.was_terminated);
  EXPECT_TRUE(r.has_left);
  EXPECT_FALSE(r.has_started_body);
  uint32_t code = 0;
  win32::GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(c.turns.load(), 0);
  win32::CloseHandle(t);
}

TEST(Win32Threads, PriorityAndAffinityRequestsAreRecorded) {
  Counter c;
  win32::ThreadHandle t = win32::CreateThread(nullptr, 0, SelfSuspendingRoutine, &c, win32::CREATE_SUSPENDED, nullptr);
  EXPECT_TRUE(win32::SetThreadPriority(t, win32::THREAD_PRIORITY_LOWEST));
  // Mask 0x3 sets bits 0 and 1, which stand for the first two processors.
  win32::SetThreadAffinityMask(t, 0x3);
  const win32::ThreadRecord r = win32::InspectThread(t);
  EXPECT_EQ(r.priority, win32::THREAD_PRIORITY_LOWEST);
  EXPECT_TRUE(r.has_affinity_request);
  EXPECT_EQ(r.affinity_mask, 0x3u);
  EXPECT_EQ(win32::SetThreadAffinityMask(t, 0), 0u) << "an empty mask is refused";
  win32::TerminateThread(t, 1);
  win32::CloseHandle(t);
}
