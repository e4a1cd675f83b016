#include "framework/CStatesSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "blocks/StatesSystemData.h"
#include "display/GraphicalSubsystem.h"
#include "framework/CProp.h"
#include "framework/Scheduler.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/ProcessAffinity.h"

namespace {

struct Calendar {
  int year, month, day, hours, minutes, seconds;
};

::testing::AssertionResult HasCalendar(const StatesTimeType& t, Calendar c) {
  if (t.year == c.year && t.month == c.month && t.day_of_the_month == c.day && t.hours == c.hours &&
      t.minutes == c.minutes && t.seconds == c.seconds)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << t.year << "-" << int{t.month} << "-" << int{t.day_of_the_month}
                                       << " " << int{t.hours} << ":" << int{t.minutes} << ":" << int{t.seconds};
}

MachineTime g_machine_time{};
MachineTime FixedMachineClock() { return g_machine_time; }

// The states system on a simulated process mask, so that no test changes the
// affinity of the test process itself.
class StatesSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SimulateProcessAffinity(15);
    win32::ClearRecordedProcessAffinityRequests();
    win32::ClearRecordedMessageBoxes();
  }
  void TearDown() override { win32::EndProcessAffinitySimulation(); }

  std::unique_ptr<CStatesSystem> Build() {
    auto states = std::make_unique<CStatesSystem>(&reg);
    states->SetMachineClock(FixedMachineClock);
    return states;
  }

  // An install folder below the test's working folder with the given settings
  // file text (none when text is null).
  std::string InstallFolder(const char* name, const char* ini_text) {
    const std::filesystem::path folder = std::filesystem::current_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "ini");
    if (ini_text) std::ofstream(folder / "ini" / "kvz27.ini") << ini_text;
    return folder.string();
  }

  void LoadAndRead(CStatesSystem& states, const char* ini_text) {
    const std::string folder = InstallFolder("states_install", ini_text);
    ASSERT_LT(folder.size(), sizeof states.Data()->installFolder);
    folder.copy(states.Data()->installFolder, folder.size());
    states.LoadSettings("kvz27.ini");
    states.ReadSystemSettings();
  }

  CProp reg;
};

}  // namespace

TEST_F(StatesSystemTest, ConstructionSetsRateBlockAndStartValues) {
  auto states = Build();
  StatesSystemData* d = states->Data();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(reg.getObject("States System data"), d);
  EXPECT_EQ(states->RateDivider(), 64);
  EXPECT_EQ(states->RateDivider(), FindSlotSchedule(0)->rate_divider);
  EXPECT_TRUE(states->IsConstructed());
  EXPECT_EQ(+d->N, 1);
  EXPECT_STREQ(d->aircraftTitle, "");
  EXPECT_TRUE(HasCalendar(d->time_GMT, {2011, 1, 4, 0, 0, 0}));
  EXPECT_TRUE(HasCalendar(d->time_LOCAL, {2011, 1, 4, 0, 0, 0}));

  states.reset();
  EXPECT_EQ(reg.count(), 0) << "the block and its descriptor record are gone";
}

TEST_F(StatesSystemTest, NarrowProcessMasksAreWidenedToTheFirstFourProcessors) {
  struct Row {
    uint64_t initial;
    bool refuses;
    uint32_t stored;
  };
  const Row rows[] = {
      {1, false, 15},   {2, false, 15},    {4, false, 15},    {5, false, 15},   {6, false, 15},
      {7, false, 15},   {8, false, 15},    {11, false, 15},   {14, false, 15},  {3, false, 3},
      {15, false, 15},  {16, false, 16},   {0x30, false, 0x30}, {0xFF, false, 0xFF},
      {1, true, 1},  // a refusal is ignored and the mask read again
  };
  for (const Row& row : rows) {
    win32::SimulateProcessAffinity(row.initial, row.refuses);
    win32::ClearRecordedProcessAffinityRequests();
    CProp local;
    CStatesSystem states(&local);
    const StatesSystemData* d = states.Data();
    EXPECT_EQ(+d->processMask, row.stored) << "initial mask " << row.initial;
    EXPECT_EQ(+d->systemThreadsMask, row.stored) << "initial mask " << row.initial;
    EXPECT_EQ(+d->graphicsThreadsMask, row.stored) << "initial mask " << row.initial;
    const bool asks = row.initial < 15 && row.initial != 3;
    EXPECT_EQ(win32::RecordedProcessAffinityRequests().size(), asks ? 1u : 0u) << "initial mask " << row.initial;
  }
}

TEST(StatesCalendar, SecondsSinceYearOneGiveTheProlepticGregorianDate) {
  struct Row {
    int64_t seconds;
    Calendar expected;
    const char* note;
  };
  const Row rows[] = {
      {0, {1, 1, 1, 0, 0, 0}, "start of year 1"},
      {31535999, {1, 12, 31, 23, 59, 59}, "end of year 1"},
      {99705600, {4, 2, 29, 0, 0, 0}, "first leap day"},
      {59931662400 + 43199, {1900, 2, 28, 23, 59, 59}, "1900 is not a leap year..."},
      {59931705600, {1900, 3, 1, 0, 0, 0}, "...so March follows February 28"},
      {62135596799, {1969, 12, 31, 23, 59, 59}, "last second before 1970"},
      {62135596800, {1970, 1, 1, 0, 0, 0}, "1970"},
      {63087401228, {2000, 2, 29, 6, 7, 8}, "2000 is a leap year (divisible by 400)"},
      {63113903999, {2000, 12, 31, 23, 59, 59}, "end of a leap year"},
      {63113904000, {2001, 1, 1, 0, 0, 0}, "year boundary"},
      {63452000000, {2011, 9, 19, 3, 33, 20}, "host time example"},
      {63844847999, {2024, 2, 29, 23, 59, 59}, "leap day 2024"},
      {63844848000, {2024, 3, 1, 0, 0, 0}, "day after the leap day"},
      {66243139199, {2100, 2, 28, 23, 59, 59}, "2100 is not a leap year"},
      {66243139200, {2100, 3, 1, 0, 0, 0}, "March 2100"},
      {315537897599, {9999, 12, 31, 23, 59, 59}, "end of year 9999"},
  };
  for (const Row& row : rows) {
    StatesTimeType t{};
    SetCalendarFields(t, row.seconds);
    EXPECT_TRUE(HasCalendar(t, row.expected)) << row.note;
  }
}

TEST_F(StatesSystemTest, HostTimeIsShownAsGmtAndLocalCalendar) {
  auto states = Build();
  StatesSystemData* d = states->Data();
  d->settingsRead = 1;
  d->time_GMT.SIM_time_sec = 63452000000.0;
  d->localTimeDifferenceFromGMT_s = 18000;
  states->Update();
  EXPECT_EQ(+d->time_LOCAL.SIM_time_sec, 63451982000.0);
  EXPECT_EQ(+d->time_GMT.time_sec, 63452000000);
  EXPECT_EQ(+d->time_LOCAL.time_sec, 63451982000);
  EXPECT_TRUE(HasCalendar(d->time_GMT, {2011, 9, 19, 3, 33, 20}));
  EXPECT_TRUE(HasCalendar(d->time_LOCAL, {2011, 9, 18, 22, 33, 20}));
}

TEST_F(StatesSystemTest, BeforeTheSettingsAreReadOnlyTheLocalHostTimeFollows) {
  auto states = Build();
  StatesSystemData* d = states->Data();
  d->time_GMT.SIM_time_sec = 63452000000.0;
  d->localTimeDifferenceFromGMT_s = 3600;
  g_machine_time = {1316403200, 0};
  states->Update();
  EXPECT_EQ(+d->time_LOCAL.SIM_time_sec, 63451996400.0);
  EXPECT_EQ(+d->time_GMT.time_sec, 0);
  EXPECT_TRUE(HasCalendar(d->time_GMT, {2011, 1, 4, 0, 0, 0}));
  EXPECT_TRUE(HasCalendar(d->time_LOCAL, {2011, 1, 4, 0, 0, 0}));
}

TEST_F(StatesSystemTest, WithoutHostTimeEveryUpdateShowsTheMachineClock) {
  auto states = Build();
  StatesSystemData* d = states->Data();
  d->settingsRead = 1;
  // 2011-09-19 03:33:20 UTC on a machine five hours behind UTC.
  g_machine_time = {1316403200, -18000};
  states->Update();
  EXPECT_EQ(+d->time_GMT.time_sec, 1316403200 + kSecondsYear1ToUnixEpoch);
  EXPECT_TRUE(HasCalendar(d->time_GMT, {2011, 9, 19, 3, 33, 20}));
  EXPECT_TRUE(HasCalendar(d->time_LOCAL, {2011, 9, 18, 22, 33, 20}));

  // Not frozen at the first reading: the next update follows the clock.
  g_machine_time = {1316403200 + 3600 * 24 + 61, -18000};
  states->Update();
  EXPECT_TRUE(HasCalendar(d->time_GMT, {2011, 9, 20, 3, 34, 21}));
  EXPECT_TRUE(HasCalendar(d->time_LOCAL, {2011, 9, 19, 22, 34, 21}));

  // Host time takes over as soon as it arrives.
  d->time_GMT.SIM_time_sec = 63113904000.0;
  d->localTimeDifferenceFromGMT_s = 0;
  states->Update();
  EXPECT_TRUE(HasCalendar(d->time_GMT, {2001, 1, 1, 0, 0, 0}));
}

TEST_F(StatesSystemTest, MissingSettingsFileIsReportedAndLeavesEveryKeyAtItsDefault) {
  auto states = Build();
  testing::internal::CaptureStderr();
  LoadAndRead(*states, nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  // Beside the box's installer advice, the file missing and the folder searched.
  EXPECT_NE(said.find("kvz27: settings not loaded: " + std::string(states->Data()->installFolder) + "/ini/"),
            std::string::npos) << said;
  EXPECT_NE(said.find("looked for in " + std::string(states->Data()->installFolder) + ")"), std::string::npos) << said;
  const auto boxes = win32::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Could not load .ini file. Please re-install the product with right click, 'run as administrator' option");
  EXPECT_EQ(boxes[0].caption, "KVZINI");
  EXPECT_EQ(boxes[0].type, win32::MB_OK);
  EXPECT_EQ(+states->Data()->settings.rowCount, 0u);
  EXPECT_EQ(states->Data()->TimingSource, 0) << "the timer-queue source";
  EXPECT_EQ(reg.getObject(kGraphicalSubsystemKey), nullptr);
}

TEST_F(StatesSystemTest, SystemAndConfigurationKeysFillTheBlock) {
  auto states = Build();
  LoadAndRead(*states,
              "[SYSTEM]\n"
              "TimingSource = 2\n"
              "disableFDEtoFSXSync=1\n"
              "disableFSXCPUBypass=1\n"
              "systemThreadsCPUMask=12\n"
              "graphicsThreadCPUMask=2.5\n"
              "[CONFIGURATION]\n"
              "WearOffFactor=1.75\n");
  EXPECT_TRUE(win32::RecordedMessageBoxes().empty());
  const StatesSystemData* d = states->Data();
  EXPECT_EQ(d->TimingSource, 2);
  EXPECT_EQ(d->disableFDEtoFSXSync, 1);
  EXPECT_EQ(d->disableFSXCPUBypass, 1);
  EXPECT_EQ(d->systemThreadsCPUMask, 12);
  EXPECT_EQ(d->graphicsThreadCPUMask, 3) << "rounded half up";
  EXPECT_EQ(+d->WearOffFactor, 1.75f);
  EXPECT_EQ(reg.getObject(kGraphicalSubsystemKey), nullptr) << "no GRAPHICS/Enable";
}

TEST_F(StatesSystemTest, GraphicsEnableCreatesTheDrawingObjectWithItsSettings) {
  struct Row {
    const char* graphics;
    bool is_created;
    uint8_t smoothing_quality, vector_rate, load_equalization;
    int32_t smoothing_mode;
  };
  const Row rows[] = {
      {"Enable=1\nSmoothingQuality=1\nVECTOR_RATE=2\nLoadEqualization=1\n", true, 1, 2, 1, 4},
      {"Enable=1\nVECTOR_RATE=1\n", true, 0, 1, 0, 1},
      {"Enable=0\nSmoothingQuality=1\n", false, 0, 0, 0, 0},
      // Rounded half up, then the low byte; not finite or out of range: 0.
      {"Enable=0.4\n", false, 0, 0, 0, 0},
      {"Enable=0.5\nSmoothingQuality=256\nVECTOR_RATE=257.5\nLoadEqualization=-1\n", true, 0, 2, 255, 1},
      {"Enable=nan\n", false, 0, 0, 0, 0},
      {"Enable=1e300\n", false, 0, 0, 0, 0},
      {"Enable=1\nSmoothingQuality=inf\nVECTOR_RATE=-1e300\nLoadEqualization=nan\n", true, 0, 0, 0, 1},
  };
  for (const Row& row : rows) {
    CProp local;
    {
      CStatesSystem states(&local);
      states.SetDrawingObjectMaker(&kGraphicalSubsystemMaker);
      LoadAndRead(states, (std::string("[GRAPHICS]\n") + row.graphics).c_str());
      auto* g = local.get<GraphicalSubsystem>(kGraphicalSubsystemKey);
      ASSERT_EQ(g != nullptr, row.is_created) << row.graphics;
      if (g) {
        EXPECT_EQ(g->SmoothingQuality, row.smoothing_quality) << row.graphics;
        EXPECT_EQ(g->VECTOR_RATE, row.vector_rate) << row.graphics;
        EXPECT_EQ(g->LoadEqualization, row.load_equalization) << row.graphics;
        EXPECT_EQ(g->smoothingMode, row.smoothing_mode) << row.graphics;
      }
    }
    EXPECT_EQ(local.count(), 0) << "teardown removes the drawing object too: " << row.graphics;
  }
}

namespace {

// A copy of the GMT record taken while the critical thread rewrites it at a
// year's rollover is one of the two times, never the new date with the old
// time of day (or the reverse).
TEST_F(StatesSystemTest, AWholeCopyOfTheGmtRecordNeverMixesTwoTimes) {
  auto states = Build();
  StatesSystemData* d = states->Data();
  d->settingsRead = 1;
  constexpr int64_t kLastSecondOf2026 = 1798761599;
  std::atomic<bool> is_done{false};
  std::atomic<int> updates{0};
  std::thread writer([&] {
    for (int i = 0; !is_done.load(); ++i) {
      g_machine_time = {kLastSecondOf2026 + (i & 1), 0};
      states->Update();
      updates.store(i + 1, std::memory_order_relaxed);
    }
  });
  int mixed = 0;
  std::string first_mixed;
  // Copies for as long as the writer takes for its first 500000 updates.
  while (updates.load(std::memory_order_relaxed) < 500000) {
    const StatesTimeType t = ReadGmtTime(*d);
    if (t.time_sec == 0) continue;  // before the first update
    const bool is_old = t.time_sec == kLastSecondOf2026 + kSecondsYear1ToUnixEpoch &&
                        HasCalendar(t, {2026, 12, 31, 23, 59, 59});
    const bool is_new = t.time_sec == kLastSecondOf2026 + 1 + kSecondsYear1ToUnixEpoch &&
                        HasCalendar(t, {2027, 1, 1, 0, 0, 0});
    if (!is_old && !is_new && mixed++ == 0) first_mixed = HasCalendar(t, {0, 0, 0, 0, 0, 0}).message();
  }
  is_done = true;
  writer.join();
  EXPECT_EQ(mixed, 0) << "first mixed copy: " << first_mixed;
}

}  // namespace
