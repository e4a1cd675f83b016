#include "framework/Scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/CSystem.h"

namespace {

class RecordingSystem : public CSystem {
 public:
  RecordingSystem(int id, std::vector<int>* log, uint8_t rate = 0) : id_(id), log_(log) {
    rate_divider = rate;
    constructed = 1;
  }
  void Update() override { log_->push_back(id_); }
  void SetPassCounter(uint32_t value) { pass_counter = value; }

 private:
  int id_;
  std::vector<int>* log_;
};

// Forty recording systems, each logging its slot number when it updates.
struct SlotBed {
  std::vector<int> log;
  std::vector<std::unique_ptr<RecordingSystem>> systems;
  SystemSlots slots{};

  SlotBed() {
    for (size_t i = 0; i < kSystemSlotCount; ++i) {
      systems.push_back(std::make_unique<RecordingSystem>(static_cast<int>(i), &log));
      slots[i] = systems.back().get();
    }
  }
  int Count(int slot) const {
    int n = 0;
    for (int s : log) n += s == slot ? 1 : 0;
    return n;
  }
};

const std::vector<int> kCriticalGroup = {0, 4, 2, 21, 22, 26, 5, 20};

}  // namespace

TEST(CSystemRun, RateDividerAndPhaseChooseTheCallsThatUpdate) {
  struct Row {
    uint8_t rate;
    uint8_t phase;
    std::vector<uint32_t> runs_at;  // counter values among the first 130 calls
    const char* note;
  };
  const std::vector<uint32_t> every_call = [] {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < 130; ++i) v.push_back(i);
    return v;
  }();
  auto every = [](uint32_t first, uint32_t step) {
    std::vector<uint32_t> v;
    for (uint32_t i = first; i < 130; i += step) v.push_back(i);
    return v;
  };
  const Row rows[] = {
      {0, 3, every_call, "rate 0 runs on every call whatever the phase"},
      {1, 2, every_call, "rate 1 runs on every call"},
      {4, 0, every(0, 4), "rate 4 phase 0"},
      {4, 1, every(3, 4), "rate 4 phase 1"},
      {4, 2, every(2, 4), "rate 4 phase 2"},
      {4, 3, every(1, 4), "rate 4 phase 3"},
      {64, 0, every(0, 64), "rate 64 phase 0: the first call, then every 64th"},
      {32, 2, every(16, 32), "rate 32 phase 2 (the instructor system)"},
  };
  for (const Row& row : rows) {
    std::vector<int> log;
    RecordingSystem system(0, &log, row.rate);
    std::vector<uint32_t> runs;
    for (uint32_t call = 0; call < 130; ++call) {
      const size_t before = log.size();
      system.Run(row.phase);
      if (log.size() != before) runs.push_back(call);
    }
    EXPECT_EQ(runs, row.runs_at) << row.note;
    EXPECT_EQ(system.PassCounter(), 130u) << row.note;
  }
}

TEST(CSystemRun, PassCounterArithmeticWrapsAt32Bits) {
  // Rate 3 with phase 2 gives offset 1: at counter 2^32 - 1 the 32-bit sum is 0,
  // while a wider sum would give 2^32 mod 3 = 1.
  std::vector<int> log;
  RecordingSystem system(0, &log, 3);
  system.SetPassCounter(0xFFFFFFFFu);
  system.Run(2);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(system.PassCounter(), 0u);
}

TEST(Scheduler, CriticalPassRepeatsTheGroupOfEightThenRunsTheConnectorsOnce) {
  SlotBed bed;
  RunCriticalPass(bed.slots, 2);
  std::vector<int> expected = kCriticalGroup;
  expected.insert(expected.end(), kCriticalGroup.begin(), kCriticalGroup.end());
  expected.push_back(38);
  expected.push_back(39);
  EXPECT_EQ(bed.log, expected);
}

TEST(Scheduler, NormalPassRunsEachRepeatedSystemNTimesInARow) {
  SlotBed bed;
  RunNormalPass(bed.slots, 1, 2);
  const std::vector<int> expected = {3,  1,  1,  7,  8,  9,  9,  10, 11, 13, 13, 15, 16, 14, 17, 17,
                                     18, 19, 6,  24, 25, 27, 28, 30, 31, 33, 34, 35};
  EXPECT_EQ(bed.log, expected);
}

TEST(Scheduler, LowPassRunsItsFourSystems) {
  SlotBed bed;
  RunLowPass(bed.slots, 1);
  EXPECT_EQ(bed.log, (std::vector<int>{37, 23, 32, 29}));
}

TEST(Scheduler, HeadUpAndWeatherEngineSlotsAreInNoPass) {
  SlotBed bed;
  RunCriticalPass(bed.slots, 1);
  RunNormalPass(bed.slots, 1, 1);
  RunLowPass(bed.slots, 1);
  EXPECT_EQ(bed.Count(12), 0);
  EXPECT_EQ(bed.Count(36), 0);
  EXPECT_EQ(bed.log.size(), kSystemSlotCount - 2);
  EXPECT_EQ(FindSlotSchedule(12)->thread, PassThread::kNone);
  EXPECT_EQ(FindSlotSchedule(40), nullptr);
}

TEST(Scheduler, RateMultiplierIsClampedToOneThroughSixtyFour) {
  struct Row {
    int32_t N;
    int expected_n;
  };
  const Row rows[] = {{0, 1}, {1, 1}, {-5, 1}, {4, 4}, {100, 64}};
  for (const Row& row : rows) {
    SlotBed bed;
    RunCriticalPass(bed.slots, row.N);
    RunNormalPass(bed.slots, 1, row.N);
    EXPECT_EQ(bed.Count(0), row.expected_n) << "states system, critical group, N = " << row.N;
    EXPECT_EQ(bed.Count(38), 1) << "connector runs once, N = " << row.N;
    EXPECT_EQ(bed.Count(1), row.expected_n) << "electrical system, normal n x, N = " << row.N;
    EXPECT_EQ(bed.Count(3), 1) << "EFIS system runs once, N = " << row.N;
  }
}

TEST(Scheduler, NormalAndLowPassesWaitForTheFirstTick) {
  SlotBed bed;
  RunNormalPass(bed.slots, 0, 1);
  RunLowPass(bed.slots, 0);
  RunNormalPass(bed.slots, -7, 1);
  EXPECT_TRUE(bed.log.empty());
  RunCriticalPass(bed.slots, 1);
  EXPECT_EQ(bed.log.size(), 10u) << "the critical pass runs from the first turn";
}

TEST(Scheduler, EmptySlotsAreSkipped) {
  SlotBed bed;
  for (size_t i = 0; i < kSystemSlotCount; ++i)
    if (i != 4 && i != 39) bed.slots[i] = nullptr;
  RunCriticalPass(bed.slots, 2);
  EXPECT_EQ(bed.log, (std::vector<int>{4, 4, 39}));
}

TEST(Scheduler, RateSixtyFourSystemWithNFourRunsEverySixteenPasses) {
  std::vector<int> log;
  RecordingSystem states(0, &log, 64);
  SystemSlots slots{};
  slots[0] = &states;
  std::vector<int> passes_with_update;
  for (int pass = 0; pass < 48; ++pass) {
    const size_t before = log.size();
    RunCriticalPass(slots, 4);
    if (log.size() != before) passes_with_update.push_back(pass);
  }
  EXPECT_EQ(passes_with_update, (std::vector<int>{0, 16, 32}));
}
