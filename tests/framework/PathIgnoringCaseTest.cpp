#include "framework/PathIgnoringCase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class PathIgnoringCaseTest : public ::testing::Test {
 protected:
  PathIgnoringCaseTest() {
    fs::remove_all(root_);
    fs::create_directories(root_ / "Nav" / "ROUTES");
    std::ofstream(root_ / "Nav" / "ROUTES" / "Route1.FPR") << "route";
  }
  fs::path root_ = fs::current_path() / "path-ignoring-case";
};

TEST_F(PathIgnoringCaseTest, EachComponentIsFoundIgnoringLetterCase) {
  const std::string exact = (root_ / "Nav" / "ROUTES" / "Route1.FPR").string();
  EXPECT_EQ(ResolvePathIgnoringCase(exact), exact);
  EXPECT_EQ(ResolvePathIgnoringCase((root_ / "nav" / "routes" / "ROUTE1.fpr").string()), exact);
  // Nothing matches: the path as given.
  const std::string missing = (root_ / "nav" / "other" / "route1.fpr").string();
  EXPECT_EQ(ResolvePathIgnoringCase(missing), missing);
}

TEST_F(PathIgnoringCaseTest, OnlyRegularFilesAreOpened) {
  std::FILE* file = OpenRegularFile((root_ / "nav" / "routes" / "route1.fpr").string());
  ASSERT_NE(file, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
  EXPECT_STREQ(text, "route");
  std::fclose(file);
  // A folder, and a pipe that would block its reader until a writer came.
  ASSERT_EQ(::mkfifo((root_ / "Nav" / "pipe.fpr").c_str(), 0600), 0);
  EXPECT_EQ(OpenRegularFile((root_ / "nav" / "PIPE.FPR").string()), nullptr);
  EXPECT_EQ(OpenRegularFile((root_ / "nav" / "routes").string()), nullptr);
  EXPECT_EQ(OpenRegularFile((root_ / "nav" / "missing").string()), nullptr);
}

}  // namespace
