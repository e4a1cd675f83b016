/*
 * Checks a list of gauge pointers kept in a caller-owned table and count, which are passed
 * together to every call. Adding appends a pointer unless it is already there or nine are in;
 * removing closes the gap, so the used entries stay contiguous from index 0.
 */
#include "panels/vc/GaugeInstanceTable.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/gauge/Gauge.h"
#include "tests/support/LogCapture.h"

namespace {

class GaugeInstanceTableTest : public testing::Test {
 protected:
  GaugeInstanceTable table_;
  uint16_t count_ = 0;
  std::array<gauge::GaugeHeader, 10> gauges_{};
};

TEST_F(GaugeInstanceTableTest, AGaugeAddedTwiceKeepsOneEntry) {
  AddGaugeInstance(&table_, &count_, &gauges_[0]);
  AddGaugeInstance(&table_, &count_, &gauges_[0]);
  EXPECT_EQ(count_, 1);
  EXPECT_EQ(table_.entries[0], &gauges_[0]);
  AddGaugeInstance(nullptr, &count_, &gauges_[1]);  // no table: nothing
  EXPECT_EQ(count_, 1);
}

TEST_F(GaugeInstanceTableTest, NineFitAndTheTenthIsRefusedWithTheMessage) {
  for (int i = 0; i < 9; ++i) AddGaugeInstance(&table_, &count_, &gauges_[i]);
  EXPECT_EQ(count_, 9);
  // The capture starts after the nine accepted adds, so the message can only come from the tenth.
  LogCapture log;
  AddGaugeInstance(&table_, &count_, &gauges_[9]);
  EXPECT_EQ(count_, 9);
  EXPECT_TRUE(log.Contains("DI Zadire: Attempt to initialize too many instances 9"));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(table_.entries[i], &gauges_[i]) << i;
}

TEST_F(GaugeInstanceTableTest, RemovingMovesTheLaterEntriesDownInOrder) {
  RemoveGaugeInstance(&table_, &count_, &gauges_[0]);  // an empty table
  EXPECT_EQ(count_, 0);
  for (int i = 0; i < 3; ++i) AddGaugeInstance(&table_, &count_, &gauges_[i]);
  RemoveGaugeInstance(&table_, &count_, &gauges_[5]);  // not in the table
  EXPECT_EQ(count_, 3);
  // Removing the front of 0, 1, 2 must leave 1, 2; filling the hole with the last entry would
  // leave 2, 1.
  RemoveGaugeInstance(&table_, &count_, &gauges_[0]);
  ASSERT_EQ(count_, 2);
  EXPECT_EQ(table_.entries[0], &gauges_[1]);
  EXPECT_EQ(table_.entries[1], &gauges_[2]);
}

}  // namespace
