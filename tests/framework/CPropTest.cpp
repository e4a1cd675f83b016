#include "framework/CProp.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/LogCapture.h"

namespace {
int a, b, c;
}

TEST(CProp, AddingAnExistingNameReplacesItsPointer) {
  CProp reg;
  reg.addObject("A", &a);
  reg.addObject("A", &b);
  EXPECT_EQ(reg.count(), 1);
  EXPECT_EQ(reg.getObject("A"), &b);
  EXPECT_EQ(reg.getObject("missing"), nullptr);
}

TEST(CProp, NameHeldWithNullPointerCountsAsAbsentAndAnswersFirst) {
  CProp reg;
  reg.addObject("A", nullptr);
  reg.addObject("A", &b);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("A"), nullptr);
}

TEST(CProp, FullRegistryRefusesNewNamesButStillReplaces) {
  CProp reg;
  for (int i = 0; i < CProp::kMaxRecords; ++i) reg.addObject(("n" + std::to_string(i)).c_str(), &a);
  LogCapture log;
  reg.addObject("extra", &b);
  EXPECT_EQ(reg.count(), 512);
  EXPECT_EQ(reg.getObject("extra"), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "CProp  Too Many Records !! ");
  reg.addObject("n7", &c);
  EXPECT_EQ(reg.getObject("n7"), &c);
}

TEST(CProp, RemoveKeepsOrderAndTakesTheLastOfEqualNames) {
  CProp reg;
  reg.addObject("A", &a);
  reg.addObject("B", &b);
  reg.addObject("C", &c);
  reg.removeObject("B");
  ASSERT_EQ(reg.count(), 2);
  EXPECT_STREQ(reg.nameAt(0), "A");
  EXPECT_STREQ(reg.nameAt(1), "C");

  CProp twins;
  twins.addObject("A", nullptr);
  twins.addObject("A", &b);  // first record is null, so this appends
  twins.removeObject("A");
  EXPECT_EQ(twins.count(), 1);
  EXPECT_EQ(twins.objectAt(0), nullptr);

  CProp single;
  single.addObject("X", &a);
  single.removeObject("X");
  EXPECT_EQ(single.count(), 0);
}

TEST(CProp, RemovingAnUnknownNameLogsWithoutTheName) {
  CProp reg;
  reg.addObject("A", &a);
  LogCapture log;
  reg.removeObject("Z");
  EXPECT_EQ(reg.count(), 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "CProp:removeObject: Object name not found:  ");
}
