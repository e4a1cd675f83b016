#include "avionics/CClocksSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

constexpr int kRate = 8;
constexpr uint8_t kBlank = 255;
enum Selector : uint8_t { kDate = 0, kLocal = 1, kUtc = 2, kSet = 3 };

class ClocksTest : public testing::Test {
 protected:
  ClocksTest() : bed("CClocksSystem") {
    SetPowered(0, true);
    SetGmt(2024, 2, 10, 12, 30, 0);
    bed.fde->commendReposition = 0;  // the flight model drives the aircraft
  }
  void SetPowered(int k, bool on) {
    // Each clock is fed from one DC cell and one avionics cell.
    bed.SetBreakerPowered("electricsData_->CBs.RightDC[3]", 6 + k, on);
    bed.SetBreakerPowered(k == 0 ? "electricsData_->CBs.Avionics[9]" : "electricsData_->CBs.Avionics[6]", 5, on);
  }
  void SetGmt(int year, int month, int day, int hours, int minutes, int seconds) {
    StatesTimeType& t = bed.states->time_GMT;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint8_t>(month);
    t.day_of_the_month = static_cast<uint8_t>(day);
    t.hours = static_cast<uint8_t>(hours);
    t.minutes = static_cast<uint8_t>(minutes);
    t.seconds = static_cast<uint8_t>(seconds);
  }
  // n clock updates.
  void Run(int n) { bed.RunPasses(n * kRate); }
  ClocksType& clock(int k = 0) { return bed.system->block()->clock[k]; }
  void Select(uint8_t position) { clock().controls_.modeSwitchPos = position; }
  // A click of a key: the clock sees one press and releases the key itself.
  void ClickChr() {
    clock().controls_.CHR_pressed = 1;
    Run(8);
  }
  void ClickEt() {
    clock().controls_.ET_pressed = 1;
    Run(1);
  }
  // SET, then ET clicks up to the field.
  void EnterSetAt(int field) {
    Select(kSet);
    Run(1);
    for (int f = 1; f < field; ++f) ClickEt();
    ASSERT_EQ(+clock().set_field, field);
  }

  AvionicsTestBed<CClocksSystem> bed;
};

}  // namespace

TEST_F(ClocksTest, LocalTimeCrossesMidnightBothWays) {
  struct Row {
    int utc_hours;
    int32_t gmt_minus_local_s;
    int expected;
    const char* note;
  };
  const Row rows[] = {
      {23, -2 * 3600, 1, "local two hours ahead"},
      {0, 5 * 3600, 19, "local five hours behind"},
      {12, 0, 12, "no offset"},
      {10, 5400, 9, "an offset of 1.5 h counts whole hours toward zero"},
  };
  Select(kLocal);
  for (const Row& row : rows) {
    SetGmt(2024, 6, 1, row.utc_hours, 15, 0);
    bed.states->localTimeDifferenceFromGMT_s = row.gmt_minus_local_s;
    Run(1);
    EXPECT_EQ(+clock().outputs_.d1_left, row.expected) << row.note;
    EXPECT_EQ(+clock().outputs_.d1_right, 15) << row.note;
    EXPECT_EQ(+clock().outputs_.dot_pos, 1) << row.note;
  }
}

TEST_F(ClocksTest, SettingTheDayRunsToTheMonthsLength) {
  struct Row {
    int year, month, last_day;
  };
  const Row rows[] = {{2024, 2, 29}, {2023, 2, 28}, {2023, 4, 30}, {2023, 12, 31}, {2000, 2, 29}};
  for (const Row& row : rows) {
    SetGmt(row.year, row.month, 1, 12, 0, 0);
    Select(kUtc);
    Run(1);
    EnterSetAt(5);
    int highest = 1;
    for (int i = 0; i < row.last_day; ++i) {
      ClickChr();
      highest = std::max<int>(highest, clock().clock_time.day_of_the_month);
    }
    EXPECT_EQ(highest, row.last_day) << row.year << "-" << row.month;
    EXPECT_EQ(+clock().clock_time.day_of_the_month, 1) << "wrapped after the last day";
    Select(kUtc);
    Run(2);
  }
}

TEST_F(ClocksTest, AMonthOrYearChangeLimitsTheDayAndTheYearWrapsTo2000) {
  SetGmt(2024, 1, 31, 12, 0, 0);
  Run(1);
  EnterSetAt(6);
  ClickChr();
  EXPECT_EQ(+clock().clock_time.month, 2);
  EXPECT_EQ(+clock().clock_time.day_of_the_month, 29);

  Select(kUtc);
  Run(2);  // leaving SET writes the set date into the GMT record
  SetGmt(2099, 2, 29, 12, 0, 0);  // no such day in 2000 or 2001; the year step holds it to the month
  Run(1);
  EnterSetAt(7);
  ClickChr();
  EXPECT_EQ(+clock().clock_time.year, 2000);
  ClickChr();
  EXPECT_EQ(+clock().clock_time.year, 2001);
  EXPECT_EQ(+clock().clock_time.day_of_the_month, 28);
}

TEST_F(ClocksTest, LeavingSetSendsTheSetTimeToTheHost) {
  Run(1);
  EnterSetAt(2);  // UTC hours
  ClickChr();
  ClickChr();
  EXPECT_EQ(+clock().clock_time.hours, 14);
  SetGmt(2024, 2, 10, 12, 31, 0);  // the simulator runs on meanwhile
  Run(1);
  EXPECT_EQ(+clock().clock_time.minutes, 30) << "in SET the clock keeps its own time";
  EXPECT_EQ(+bed.states->clockSetPending, 0);

  Select(kUtc);
  Run(2);
  EXPECT_EQ(+bed.states->clockSetPending, 1);
  const StatesTimeType& r = bed.states->clockSetRequest;
  EXPECT_EQ(+r.hours, 14);
  EXPECT_EQ(+r.minutes, 30);
  EXPECT_EQ(+r.month, 1) << "the request counts months from 0";
  EXPECT_EQ(+r.day_of_the_month, 10);
  EXPECT_EQ(+r.year, 2024);
  EXPECT_EQ(+bed.states->time_GMT.hours, 14);
  EXPECT_EQ(+bed.states->time_GMT.month, 2);
}

TEST_F(ClocksTest, ASelectorOutsideItsPositionsShowsBlanksAndSendsNoTime) {
  Run(1);
  EnterSetAt(2);
  ClickChr();
  Select(9);
  Run(2);
  EXPECT_EQ(+clock().outputs_.d1_left, kBlank);
  EXPECT_EQ(+clock().outputs_.d1_right, kBlank);
  EXPECT_EQ(+bed.states->clockSetPending, 0);
}

TEST_F(ClocksTest, ChrStartsStopsAndResetsTheChronometer) {
  Run(1);
  ClickChr();
  EXPECT_EQ(+clock().chrono_running, 1);
  EXPECT_EQ(+clock().show_chrono, 1);
  Run(16 * 3);  // three seconds
  ClickChr();
  EXPECT_EQ(+clock().chrono_running, 0);
  const int held = clock().chrono_seconds;
  EXPECT_GE(held, 3);
  Run(32);
  EXPECT_EQ(+clock().chrono_seconds, held) << "stopped";
  EXPECT_EQ(+clock().outputs_.arrow_output_sec, held);
  ClickChr();
  EXPECT_EQ(+clock().chrono_seconds, 0);
  EXPECT_EQ(+clock().show_chrono, 0) << "the elapsed time is shown again";
}

TEST_F(ClocksTest, EtCountsInTheAirAndItsKeySwitchesWindowsThereWithoutReset) {
  bed.SetOnGround(false);
  Run(16 * 5 + 1);
  EXPECT_EQ(+clock().et_seconds, 5);
  ClickEt();
  EXPECT_EQ(+clock().show_chrono, 1);
  EXPECT_EQ(+clock().et_seconds, 5);
  ClickEt();
  EXPECT_EQ(+clock().show_chrono, 0);

  bed.SetOnGround(true);
  ClickEt();
  EXPECT_EQ(+clock().et_seconds, 0) << "on the ground the key resets it";
}

TEST_F(ClocksTest, AnUnpoweredClockShowsBlanksAndRestartsItsTimersFromZero) {
  bed.SetOnGround(false);
  Run(16 * 3);
  ASSERT_GT(clock().et_seconds, 0);
  SetPowered(0, false);
  Run(1);
  const ClocksOutputsType& o = clock().outputs_;
  for (uint8_t group : {o.d1_left, o.d1_right, o.d2_left, o.d2_right}) EXPECT_EQ(+group, kBlank);
  EXPECT_EQ(+clock().mode_state, 0);
  SetPowered(0, true);
  Run(1);
  EXPECT_EQ(+clock().et_seconds, 0);
  EXPECT_EQ(+clock().outputs_.d1_left, 12);
  EXPECT_EQ(+bed.states->clockSetPending, 0);
  // Clock 1 has no power at all in this fixture.
  EXPECT_EQ(+clock(1).outputs_.d1_left, kBlank);
}

TEST_F(ClocksTest, APassGapResynchronisesTheSecondAndCountsOne) {
  bed.SetOnGround(false);
  Run(1);
  const uint32_t now = bed.system->PassCounter();
  clock().last_second_pass = now - 300;
  clock().et_seconds = 0;
  Run(1);
  EXPECT_EQ(+clock().et_seconds, 1);
  EXPECT_GE(+clock().last_second_pass, now) << "taken from the current pass";
  EXPECT_LT(+clock().last_second_pass, now + kRate);
}

TEST_F(ClocksTest, TheLoadCallbackRestartsBothClocksSecondTiming) {
  Run(40);
  auto* callback =
      reinterpret_cast<uint16_t (*)(void*, uint32_t, CProp*)>(bed.registry.getObject("LOADSTATE CLOCKS SYSTEM"));
  ASSERT_NE(callback, nullptr);
  EXPECT_EQ(callback(nullptr, 65535, &bed.registry), 0);
  EXPECT_EQ(+clock(0).pass_count, 0u);
  EXPECT_EQ(+clock(0).last_second_pass, 0u);
  EXPECT_EQ(+clock(1).last_second_pass, 0u);
}
