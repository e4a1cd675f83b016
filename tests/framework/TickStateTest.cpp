#include "framework/TickState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blocks/StatesSystemData.h"

namespace {

int64_t g_fake_counter = 0;
int64_t FakeCounter() { return g_fake_counter++; }

// A tick state driven by hand: resumes are logged, not carried out.
struct TickBed {
  TickState tick;
  std::unique_ptr<StatesSystemData> states = std::make_unique<StatesSystemData>();
  std::string resumed;  // "C", "N", "L" per resume, in order

  TickBed() {
    tick.read_counter = FakeCounter;
    states->counterFrequency = 1000;
  }
  void Tick() {
    tick.Tick(states.get(), [this](WorkerKind k) {
      resumed += k == WorkerKind::kCritical ? "C" : k == WorkerKind::kNormal ? "N" : "L";
    });
  }
  std::string Counts() const {
    return std::to_string(tick.critical_pending.load()) + "/" + std::to_string(tick.normal_pending.load()) + "/" +
           std::to_string(tick.low_pending.load());
  }
};

}  // namespace

TEST(TickState, TickCountsStampsAndResumesAllThreeInOrder) {
  TickBed bed;
  g_fake_counter = 5000;
  bed.Tick();
  EXPECT_EQ(bed.tick.TickCount(), 1);
  EXPECT_EQ(+bed.states->counterAtLastTick, 5000);
  EXPECT_EQ(bed.Counts(), "1/1/1");
  EXPECT_EQ(bed.resumed, "CNL");
}

TEST(TickState, StalledWorkersDropTheirBacklog) {
  // No thread works anything off, as during a critical pass of 100 ms: ticks
  // 11 and 12 set a count back to 1 and end the tick before any later count
  // or any resume; the low count's drop lets the tick go on.
  TickBed bed;
  for (int i = 0; i < 10; ++i) bed.Tick();
  EXPECT_EQ(bed.Counts(), "10/10/10");
  struct Row {
    const char* counts;
    const char* resumed;
    const char* note;
  };
  const Row rows[] = {
      {"1/10/10", "", "tick 11: critical drops, normal and low untouched, nothing resumed"},
      {"2/1/10", "", "tick 12: normal drops, low untouched, nothing resumed"},
      {"3/2/1", "CNL", "tick 13: low drops and the tick goes on"},
      {"4/3/2", "CNL", "tick 14: back to normal"},
  };
  for (const Row& row : rows) {
    bed.resumed.clear();
    bed.Tick();
    EXPECT_EQ(bed.Counts(), row.counts) << row.note;
    EXPECT_EQ(bed.resumed, row.resumed) << row.note;
  }
  EXPECT_EQ(bed.tick.TickCount(), 14) << "every tick counts itself, dropped or not";
}

TEST(TickState, CriticalAndNormalTurnsWorkOffOneUnitAndSuspendAtZero) {
  TickBed bed;
  bed.tick.critical_pending = 2;
  int passes = 0, suspends = 0;
  auto pass = [&] { ++passes; };
  auto suspend = [&] { ++suspends; };
  bed.tick.CriticalTurn(pass, suspend);
  EXPECT_EQ(bed.tick.critical_pending.load(), 1);
  EXPECT_EQ(suspends, 0);
  bed.tick.CriticalTurn(pass, suspend);
  EXPECT_EQ(bed.tick.critical_pending.load(), 0);
  EXPECT_EQ(suspends, 1);
  // A turn after a missed resume finds 0 and must not wrap the byte.
  bed.tick.NormalTurn(pass, suspend);
  EXPECT_EQ(bed.tick.normal_pending.load(), 0);
  EXPECT_EQ(suspends, 2);
  EXPECT_EQ(passes, 3);
}

TEST(TickState, LowThreadRunsOncePerResumeHoweverManyTicksItMissed) {
  // A low pass of 30 ms: about four ticks arrive while it runs.
  TickBed bed;
  bed.Tick();
  int passes = 0, suspends = 0;
  bed.tick.LowTurn(
      [&] {
        ++passes;
        for (int i = 0; i < 3; ++i) bed.Tick();
        EXPECT_EQ(bed.tick.low_pending.load(), 4);
      },
      [&] { ++suspends; });
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(suspends, 1);
  EXPECT_EQ(bed.tick.low_pending.load(), 0);
  EXPECT_EQ(bed.Counts(), "4/4/0");
}

TEST(TickState, PollingSourceTicksAtOnceThenOnTheFirstReadingPastEightMs) {
  // One counter step per reading, 1000 steps per second: readings are 1 ms apart.
  TickBed bed;
  g_fake_counter = 1000;
  std::vector<int64_t> ticks_at;
  bed.tick.PollTimerLoop(*bed.states, [&] {
    EXPECT_EQ(bed.tick.polling_running.load(), 1);
    ticks_at.push_back(g_fake_counter - 1);
    if (ticks_at.size() == 3) bed.tick.stop = 1;
  });
  EXPECT_EQ(ticks_at, (std::vector<int64_t>{1000, 1009, 1018}));
  EXPECT_EQ(bed.tick.polling_running.load(), 0);
  // Once stopped, a further turn of the body ends at once.
  bed.tick.PollTimerLoop(*bed.states, [&] { ADD_FAILURE() << "ticked after stop"; });
}
