#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "framework/CWorkerThread.h"
#include "host/gauges/DisplayRenderThread.h"
#include "platform/win32/Threads.h"

namespace rt = DisplayRenderThread;

namespace {

std::vector<int> g_order;
bool g_busy_seen_in_pass = true;
template <int N>
void Record() {
  g_order.push_back(N);
  g_busy_seen_in_pass = g_busy_seen_in_pass && rt::IsRenderBusy();
}

TEST(DisplayRenderPass, CallsFilledSlotsInOrderWhileBusy) {
  for (int slot = 0; slot < kRenderSlotCount; ++slot) rt::FillRenderSlot(slot, nullptr);
  g_order.clear();
  rt::RunRenderPass();
  EXPECT_TRUE(g_order.empty()) << "all slots empty";
  EXPECT_FALSE(rt::IsRenderBusy());

  rt::FillRenderSlot(15, Record<15>);
  rt::FillRenderSlot(0, Record<0>);
  rt::FillRenderSlot(7, Record<7>);
  rt::FillRenderSlot(16, Record<16>);  // no such slot
  rt::RunRenderPass();
  EXPECT_EQ(g_order, (std::vector<int>{0, 7, 15}));
  EXPECT_TRUE(g_busy_seen_in_pass);
  EXPECT_FALSE(rt::IsRenderBusy());
  for (int slot : {0, 7, 15}) rt::FillRenderSlot(slot, nullptr);
}

std::atomic<int> g_passes{0};
void CountPass() { ++g_passes; }

// Real threads: the host's side waits until the render thread has suspended
// itself again, which the thread stand-in reports.
class DisplayRenderThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = DisplayBlocks();
    DisplayBlocks().graphics = &drawing;
    DisplayBlocks().StatesData_ = states.get();
    DisplayBlocks().fdeData_ = fde.get();
    rt::SetRenderThreadStopTimeout(20);
    g_passes = 0;
  }
  void TearDown() override {
    rt::StopAuxRenderThread();
    rt::StopRenderThread();
    rt::SetRenderThreadStopTimeout(0);
    DisplayBlocks() = saved;
  }
  static win32::ThreadHandle Handle(RenderThreadState& s) { return s.thread->Handle(); }
  static void WaitUntilSuspended(RenderThreadState& s) {
    for (;;) {
      const win32::ThreadRecord r = win32::InspectThread(Handle(s));
      if (r.suspend_count > 0 && r.is_waiting_suspended) return;
      std::this_thread::yield();
    }
  }
  static uint32_t SuspendCount(RenderThreadState& s) { return win32::InspectThread(Handle(s)).suspend_count; }
  void ResumeAndSettle() {
    rt::ResumeRenderThread();
    WaitUntilSuspended(rt::RenderThread());
  }

  DisplayBlockPointers saved{};
  GraphicalSubsystem drawing;
  std::unique_ptr<StatesSystemData> states = std::make_unique<StatesSystemData>();
  std::unique_ptr<FDESystemData> fde = std::make_unique<FDESystemData>();
};

TEST_F(DisplayRenderThreadTest, StartsOnceSuspendedWithEmptySlots) {
  rt::FillRenderSlot(4, CountPass);
  rt::StartRenderThread();
  CWorkerThread* thread = rt::RenderThread().thread;
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(rt::RenderSlot(4), nullptr);
  rt::StartRenderThread();
  EXPECT_EQ(rt::RenderThread().thread, thread) << "a second start creates no thread";
  EXPECT_EQ(SuspendCount(rt::RenderThread()), 1u);
  EXPECT_EQ(g_passes, 0);
}

TEST_F(DisplayRenderThreadTest, OnDemandTakesTwoResumesBetweenPasses) {
  rt::StartRenderThread();
  rt::FillRenderSlot(4, CountPass);
  ResumeAndSettle();
  EXPECT_EQ(g_passes, 1);
  EXPECT_FALSE(rt::IsRenderRunning());
  ResumeAndSettle();
  EXPECT_EQ(g_passes, 1) << "the second resume only ends the turn";
  ResumeAndSettle();
  EXPECT_EQ(g_passes, 2);

  // A resume while a pass runs, or without the drawing object, is ignored.
  rt::RenderThread().busy = 1;
  rt::ResumeRenderThread();
  EXPECT_EQ(SuspendCount(rt::RenderThread()), 1u);
  rt::RenderThread().busy = 0;
  DisplayBlocks().graphics = nullptr;
  rt::ResumeRenderThread();
  EXPECT_EQ(SuspendCount(rt::RenderThread()), 1u);
}

TEST_F(DisplayRenderThreadTest, NothingIsDrawnWhileRepositioning) {
  rt::StartRenderThread();
  rt::FillRenderSlot(6, CountPass);
  fde->commendReposition = 2;
  rt::ResumeRenderThread();
  EXPECT_EQ(SuspendCount(rt::RenderThread()), 1u) << "not resumed";
  // Woken anyway, each turn suspends again without drawing.
  for (int wake = 0; wake < 3; ++wake) {
    win32::ResumeThread(Handle(rt::RenderThread()));
    WaitUntilSuspended(rt::RenderThread());
  }
  EXPECT_EQ(g_passes, 0);
  fde->commendReposition = 0;
  ResumeAndSettle();
  EXPECT_EQ(g_passes, 1);
}

TEST_F(DisplayRenderThreadTest, ContinuousModeLoopsUntilTheStopByte) {
  drawing.LoadEqualization = 1;
  rt::StartRenderThread();
  rt::FillRenderSlot(5, CountPass);
  rt::ResumeRenderThread();
  while (g_passes < 5) std::this_thread::yield();  // passes follow without resumes
  std::atomic_ref<uint8_t>(rt::RenderThread().stop).store(1);
  WaitUntilSuspended(rt::RenderThread());
  const int passes = g_passes;
  EXPECT_FALSE(rt::IsRenderRunning());
  EXPECT_FALSE(rt::IsRenderBusy());
  rt::ResumeRenderThread();
  WaitUntilSuspended(rt::RenderThread());
  EXPECT_EQ(g_passes, passes) << "a stopped thread draws no more";
}

std::atomic<bool> g_in_pass{false};
std::atomic<bool> g_release{false};
std::atomic<bool> g_pass_done{false};
std::atomic<bool> g_emptied{false};
bool g_emptied_during_pass = true;
void HeldPass() {
  g_in_pass = true;
  while (!g_release) std::this_thread::yield();
  g_emptied_during_pass = g_emptied;
  g_pass_done = true;
}

TEST_F(DisplayRenderThreadTest, EmptyingASlotWaitsForTheRunningPass) {
  g_in_pass = g_release = g_pass_done = g_emptied = false;
  rt::StartRenderThread();
  rt::FillRenderSlot(9, HeldPass);
  rt::ResumeRenderThread();
  while (!g_in_pass) std::this_thread::yield();
  bool was_done_when_emptied = false;
  std::thread owner([&] {
    rt::EmptyRenderSlot(9);
    was_done_when_emptied = g_pass_done;
    g_emptied = true;
  });
  while (rt::RenderSlot(9) != nullptr) std::this_thread::yield();
  g_release = true;
  owner.join();
  EXPECT_TRUE(was_done_when_emptied);
  EXPECT_FALSE(g_emptied_during_pass);
}

TEST_F(DisplayRenderThreadTest, NoCallbackRunsAfterStopAndARestartWorks) {
  rt::StartRenderThread();
  rt::FillRenderSlot(10, CountPass);
  ResumeAndSettle();
  rt::StopRenderThread();
  EXPECT_EQ(rt::RenderThread().thread, nullptr);
  rt::ResumeRenderThread();
  EXPECT_EQ(g_passes, 1);

  rt::StartRenderThread();
  rt::FillRenderSlot(10, CountPass);
  ResumeAndSettle();
  EXPECT_EQ(g_passes, 2);
}

TEST_F(DisplayRenderThreadTest, AuxiliaryThreadServesItsSlotPerResume) {
  rt::StartAuxRenderThread();
  rt::FillAuxRenderSlot(CountPass);
  for (int pass = 1; pass <= 2; ++pass) {
    rt::ResumeAuxRenderThread();
    WaitUntilSuspended(rt::AuxRenderThread());
    EXPECT_EQ(g_passes, pass);
  }
  fde->commendReposition = 3;
  rt::ResumeAuxRenderThread();
  EXPECT_EQ(SuspendCount(rt::AuxRenderThread()), 1u);
  rt::EmptyAuxRenderSlot();
}

}  // namespace
