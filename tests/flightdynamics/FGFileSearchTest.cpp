#include "flightdynamics/input_output/FGFileSearch.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/support/SourcePaths.h"

using namespace flightdynamics;
namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(TestFixturesDir()) / "flightdynamics" / "search";
const fs::path kInstall = kRoot / "install";
const fs::path kModel1 = kRoot / "aircraft" / "Model1";

}  // namespace

TEST(FGFileSearch, AircraftFileWithAndWithoutTheModelFolder) {
  EXPECT_EQ(FGFileSearch::FindAircraftFile(kInstall, "KVZTEST", false), kInstall / "KVZTEST.xml");
  EXPECT_EQ(FGFileSearch::FindAircraftFile(kRoot / "aircraft", "Model1", true), kModel1 / "Model1.xml");
  EXPECT_EQ(FGFileSearch::FindAircraftFile(kRoot / "aircraft", "Model1", false), fs::path());
  EXPECT_EQ(FGFileSearch::FindAircraftFile(kInstall, "KVZ2R9", false), fs::path());
}

TEST(FGFileSearch, EngineFilesComeFromTheEngineFolderFirst) {
  // Both folders hold TestEngine: the engine folder wins.
  EXPECT_EQ(FGFileSearch::FindEngineFile("TestEngine", kInstall, kModel1), kInstall / "TestEngine.xml");
  // Only the aircraft's engine folder, here spelt "engines", holds the propeller.
  EXPECT_EQ(FGFileSearch::FindEngineFile("Prop", kInstall, kModel1), kModel1 / "engines" / "Prop.xml");
  EXPECT_EQ(FGFileSearch::FindEngineFile("Prop.xml", fs::path(), kModel1), kModel1 / "engines" / "Prop.xml");
  EXPECT_EQ(FGFileSearch::FindEngineFile("NoSuchEngine", kInstall, kModel1), fs::path());
}

TEST(FGFileSearch, SystemFilesTrySystemsThenTheAircraftFolder) {
  EXPECT_EQ(FGFileSearch::FindSystemFile("hydraulics", fs::path(), kModel1), kModel1 / "Systems" / "hydraulics.xml");
  EXPECT_EQ(FGFileSearch::FindSystemFile("pressurisation", kInstall, kModel1), kModel1 / "pressurisation.xml");
}

// Files written for a case-blind system name folders with '\' and in any case.
TEST(FGFileSearch, NamesMatchWhateverTheirCaseAndSeparators) {
  EXPECT_EQ(FGFileSearch::FindFile("ENGINES\\prop", {kModel1}), kModel1 / "engines" / "Prop.xml");
  EXPECT_EQ(FGFileSearch::FindFile("systems/HYDRAULICS.XML", {kModel1}), kModel1 / "Systems" / "hydraulics.xml");
  EXPECT_EQ(FGFileSearch::FindFile("kvztest", {kModel1, kInstall}), kInstall / "KVZTEST.xml");
  EXPECT_EQ(FGFileSearch::FindFile("", {kInstall}), fs::path());
  // An absolute name is taken as it stands.
  EXPECT_EQ(FGFileSearch::FindFile((kInstall / "KVZTEST").string(), {}), kInstall / "KVZTEST.xml");
}
