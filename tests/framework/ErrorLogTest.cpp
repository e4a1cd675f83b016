#include "framework/ErrorLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"

TEST(LogBaseError, FormatsValuesInHexAndLeavesOutTheMarker) {
  const struct {
    int32_t v1, v2, v3;
    const char* expected;
  } rows[] = {
      {1, kLogValueAbsent, 2, "X 1, 2"},
      {255, 16, kLogValueAbsent, "X ff, 10, "},
      {kLogValueAbsent, kLogValueAbsent, kLogValueAbsent, "X "},
      {-1, 0, 0x5642F3, "X ffffffff, 0, "},
      {0, 0, 0, "X 0, 0, 0"},
  };
  for (const auto& row : rows) EXPECT_EQ(FormatBaseErrorLine("X", row.v1, row.v2, row.v3), row.expected);
}

TEST(LogBaseError, AppendsLinesToTheLogFile) {
  const std::string path = "ErrorLogTest.log";
  std::remove(path.c_str());
  SetBaseErrorLogPath(path);
  LogBaseError("first", 10);
  LogBaseError("second");
  SetBaseErrorLogPath("CKVZ27BaseErr.log");
  std::ifstream in(path);
  std::string l1, l2, l3;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1, "first a, ");
  EXPECT_EQ(l2, "second ");
  EXPECT_FALSE(std::getline(in, l3));
}

TEST(LogBaseError, UnwritableLogLosesTheLineSilently) {
  SetBaseErrorLogPath("/nonexistent-folder/x.log");
  LogCapture log;
  LogBaseError("lost", 0x2A);
  SetBaseErrorLogPath("CKVZ27BaseErr.log");
  // The file loses the line; the observer still sees it whole.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"lost 2a, "});
}
