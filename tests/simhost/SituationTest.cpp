#include "simhost/Situation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(SituationPath, TheSavedSituationIsNamedByAnAbsoluteNormalPath) {
  const fs::path here = fs::current_path();
  struct Row {
    const char* install_folder;
    fs::path path;
  };
  for (const Row& row : {Row{"install", here / "install/kvz27-run"},
                         Row{"./build/../install/", here / "install/kvz27-run"},
                         Row{"/opt/kvz27/install", "/opt/kvz27/install/kvz27-run"},
                         Row{"/opt//kvz27/./install", "/opt/kvz27/install/kvz27-run"}}) {
    EXPECT_EQ(simhost::SituationPath(row.install_folder), row.path.string()) << row.install_folder;
  }
}

// The flight file a run saves is found by the name the module writes into it
// also from another working folder, as a later load starts in any folder.
TEST(SituationPath, TheNameFindsTheFlightFileFromAnotherWorkingFolder) {
  const fs::path here = fs::current_path();
  fs::create_directories("situation_install");
  const std::string situation = simhost::SituationPath("situation_install");
  std::ofstream(situation + ".FLT") << "[Kneeboard]\n";
  fs::current_path(fs::temp_directory_path());
  const bool found = fs::exists(situation + ".FLT");
  fs::current_path(here);
  EXPECT_TRUE(found) << situation;
}

}  // namespace
