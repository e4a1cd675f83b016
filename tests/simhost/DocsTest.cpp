// The reference pages in docs/ against what the host takes: every option of
// the option table in --help and docs/host.md, every shipped scenario listed
// in docs/scenarios.md, and every example there parsing; every command
// README gives run as written by CI or by a test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simhost/HostOptions.h"
#include "simhost/Scenario.h"
#include "tests/support/SourcePaths.h"

namespace {

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(SourceDir()) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HostHelp, ListsEveryOptionOfTheTableAndNoOther) {
  const std::string help = simhost::HostUsageText();
  for (const simhost::HostOptionInfo& o : simhost::HostOptionTable())
    EXPECT_NE(help.find(std::string("\n  ") + o.name + (*o.value ? " " : "")), std::string::npos) << o.name;
  // Each option line of the help names a row of the table.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    EXPECT_NE(simhost::FindHostOption(name.c_str()), nullptr) << line;
  }
}

TEST(HostHelp, ParserTakesEveryOptionOfTheTable) {
  for (const simhost::HostOptionInfo& o : simhost::HostOptionTable()) {
    if (std::string(o.name) == "--help") continue;
    std::vector<std::string> words = {"kvz27-host", "--install", "install", o.name};
    if (*o.value) words.push_back(o.example);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    simhost::HostOptions options;
    EXPECT_TRUE(simhost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options)) << o.name;
  }
  std::vector<std::string> words = {"kvz27-host", "--install", "install", "--no-such-option"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  simhost::HostOptions options;
  EXPECT_FALSE(simhost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options));
}

TEST(HostDocs, HostPageNamesEveryOption) {
  const std::string page = ReadSourceFile("docs/host.md");
  ASSERT_FALSE(page.empty());
  for (const simhost::HostOptionInfo& o : simhost::HostOptionTable())
    EXPECT_NE(page.find(std::string("`") + o.name), std::string::npos) << o.name << " is not in docs/host.md";
}

TEST(ScenarioDocs, ListsEveryShippedScenario) {
  const std::string page = ReadSourceFile("docs/scenarios.md");
  ASSERT_FALSE(page.empty());
  int files = 0;
  for (const char* folder : {"scenarios", "tests/fixtures/scenarios"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SourceDir()) + "/" + folder)) {
      if (entry.path().extension() != ".scenario") continue;
      ++files;
      const std::string listed = std::string("`") + folder + "/" + entry.path().filename().string() + "`";
      EXPECT_NE(page.find(listed), std::string::npos) << listed << " is not listed in docs/scenarios.md";
    }
  }
  EXPECT_GT(files, 10);
}

// Every block fenced as ```scenario is a whole scenario that parses.
TEST(ScenarioDocs, EveryExampleParses) {
  const std::string page = ReadSourceFile("docs/scenarios.md");
  const std::string open = "```scenario\n";
  int examples = 0;
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
    at += open.size();
    const size_t end = page.find("```", at);
    ASSERT_NE(end, std::string::npos);
    const int line = 1 + static_cast<int>(std::count(page.begin(), page.begin() + static_cast<long>(at), '\n'));
    simhost::Scenario scenario;
    std::string error;
    EXPECT_TRUE(simhost::ParseScenario(page.substr(at, end - at), "docs/scenarios.md", scenario, &error))
        << "example at line " << line << ": " << error;
    EXPECT_FALSE(scenario.steps.empty() && scenario.settings.empty()) << "example at line " << line;
    ++examples;
    at = end;
  }
  EXPECT_GE(examples, 3);
}

// README's commands are its indented lines that are a make target alone or
// start with build/ (continued over lines ending in a backslash); the make
// targets are CI's own lines, the build/ ones what readme_commands.sh runs
// (it picks them out by the same rule).
TEST(ReadmeDocs, EveryCommandIsRunAsWritten) {
  const std::string readme = ReadSourceFile("README.md");
  const std::string ci = ReadSourceFile(".ci/run");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(ci.empty());
  std::istringstream lines(readme);
  int make_commands = 0;
  int host_commands = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    ", 0) != 0) continue;
    const std::string command = line.substr(4);
    const bool is_make_target = command.rfind("make ", 0) == 0 && command.find_first_of(" :", 5) == std::string::npos;
    if (is_make_target) {
      ++make_commands;
      EXPECT_NE(ci.find("\n" + command + "\n"), std::string::npos) << command << " is not run by .ci/run";
    } else if (command.rfind("build/", 0) == 0) {
      ++host_commands;
      EXPECT_EQ(command.rfind("build/kvz27-host ", 0), 0u) << command << ": readme_commands.sh runs host commands";
    }
  }
  EXPECT_GE(make_commands, 2);
  EXPECT_GE(host_commands, 1);
}

}  // namespace
