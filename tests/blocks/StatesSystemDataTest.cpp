/*
 * Checks the states block, which holds the simulation times and also contains the settings object.
 * After the fetch, the test compares the descriptors and the starting date, then follows the
 * settings: GetSettings must give the object inside this block, and null once the block is
 * released.
 */
#include "blocks/StatesSystemData.h"

#include <gtest/gtest.h>

#include "framework/CProp.h"
#include "tests/support/IcpTableCheck.h"

TEST(StatesSystemData, IsCreatedOnceWithItsDescriptorsAndDefaults) {
  CProp reg;
  StatesSystemData* d = GetStatesSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetStatesSystemData(&reg), d);
  // The settings are part of the block and add no entry of their own, so the count is still two.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("ICP States System"), &d->header);
  // These rows stop after the flags and leave the last two columns of ExpectedIcp to their
  // defaults.
  ExpectIcpTable(d->header, d, sizeof *d,
                 {
                     {0x0500, "StatesData_->time_GMT.SIM_time_sec", "double", 8, 64, 0x8480},
                     {0x0501, "StatesData_->time_GMT.time_sec", "__int64", 8, 64, 0x8480},
                     {0x0502, "StatesData_->time_GMT.year", "unsigned short", 2, 64, 0x0081},
                     {0x0503, "StatesData_->time_GMT.month", "unsigned char", 1, 64, 0x0082},
                     {0x0504, "StatesData_->time_GMT.day_of_the_month", "unsigned char", 1, 64, 0x0083},
                     {0x0505, "StatesData_->time_GMT.hours", "unsigned char", 1, 64, 0x0080},
                     {0x0506, "StatesData_->time_GMT.seconds", "unsigned char", 1, 64, 0x0081},
                     {0x0507, "StatesData_->time_LOCAL.time_sec", "__int64", 8, 64, 0x8480},
                     {0x0508, "StatesData_->time_LOCAL.year", "unsigned short", 2, 64, 0x8481},
                     {0x0509, "StatesData_->time_LOCAL.month", "unsigned char", 1, 64, 0x0082},
                     {0x050A, "StatesData_->time_LOCAL.day_of_the_month", "unsigned char", 1, 64, 0x0083},
                     {0x050B, "StatesData_->time_LOCAL.hours", "unsigned char", 1, 64, 0x0080},
                     {0x050C, "StatesData_->time_LOCAL.seconds", "unsigned char", 1, 64, 0x0081},
                     {0x050D, "StatesData_->localTimeDifferenceFromGMT_s", "int", 4, 64, 0x0081},
                     {0x050E, "StatesData_->WearOffFactor", "float", 4, 64, 0x8483},
                 });
  // Both clocks start at midnight on 4 January 2011.
  for (const StatesTimeType* t : {&d->time_GMT, &d->time_LOCAL}) {
    EXPECT_EQ(+t->year, 2011);
    EXPECT_EQ(+t->month, 1);
    EXPECT_EQ(+t->day_of_the_month, 4);
    EXPECT_EQ(t->hours + t->minutes + t->seconds, 0);
  }
  // Only the sign is tested, with no fixed value expected.
  EXPECT_GT(+d->counterFrequency, 0);
  EXPECT_EQ(+d->settings.rowCount, 0u);
  // The settings live as long as the block does, so a pointer from GetSettings must not be kept
  // beyond the release.
  EXPECT_EQ(GetSettings(&reg), &d->settings);

  ReleaseStatesSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
  EXPECT_EQ(GetSettings(&reg), nullptr);
}
