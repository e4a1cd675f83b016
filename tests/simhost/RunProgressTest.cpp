#include "simhost/RunProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using simhost::ProgressStyle;

// What a run of 65 simulated seconds prints in a style, the scenario three
// steps in per ten seconds, then the host's break before its closing lines.
std::string PrintedRun(ProgressStyle style) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = ::open_memstream(&text, &size);
  simhost::RunProgress progress(style, out);
  for (int second = 1; second <= 65; ++second) progress.Second(second, second * 125, second / 10, 20, second * 0.05);
  progress.Break();
  progress.Break();
  std::fclose(out);
  std::string printed(text, size);
  std::free(text);
  return printed;
}

TEST(RunProgress, StyleFollowsVerbosityAndWhereTheOutputGoes) {
  EXPECT_EQ(simhost::ChooseProgressStyle(0, true), ProgressStyle::kNone);
  EXPECT_EQ(simhost::ChooseProgressStyle(1, true), ProgressStyle::kInPlace);
  EXPECT_EQ(simhost::ChooseProgressStyle(1, false), ProgressStyle::kEvery30s);
  EXPECT_EQ(simhost::ChooseProgressStyle(2, true), ProgressStyle::kEverySecond);
  EXPECT_EQ(simhost::ChooseProgressStyle(2, false), ProgressStyle::kEverySecond);
}

TEST(RunProgress, LogGetsALineEveryThirtySimulatedSeconds) {
  EXPECT_EQ(PrintedRun(ProgressStyle::kEvery30s),
            "kvz27-host: t=30 s, scenario step 3 of 20, 1.5 s wall\n"
            "kvz27-host: t=60 s, scenario step 6 of 20, 3.0 s wall\n");
}

TEST(RunProgress, DetailKeepsALineForEverySecondWithTheTicks) {
  const std::string printed = PrintedRun(ProgressStyle::kEverySecond);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 65);
  EXPECT_EQ(printed.rfind("kvz27-host: t=1 s ticks=125\n", 0), 0u);
  EXPECT_NE(printed.find("kvz27-host: t=65 s ticks=8125\n"), std::string::npos);
}

TEST(RunProgress, TerminalLineIsRewrittenInPlaceAndEndedOnce) {
  const std::string printed = PrintedRun(ProgressStyle::kInPlace);
  // One line: each second goes back to its start and clears what is left.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\r'), 65);
  const std::string last = "\rkvz27-host: t=65 s, scenario step 6 of 20, 3.2 s wall\033[K\n";
  ASSERT_GE(printed.size(), last.size());
  EXPECT_EQ(printed.substr(printed.size() - last.size()), last);
}

TEST(RunProgress, QuietPrintsNothing) { EXPECT_EQ(PrintedRun(ProgressStyle::kNone), ""); }

}  // namespace
