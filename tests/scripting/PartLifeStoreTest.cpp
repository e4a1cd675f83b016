#include "scripting/PartLifeStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "blocks/MaintenanceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/CSystem.h"
#include "framework/Random.h"
#include "platform/win32/PrivateProfile.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReplacementWatch.h"
#include "tests/support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the scripting system whose pass counter times the tests.
class PassOwner : public CSystem {
 public:
  void Update() override {}
  void SetPass(uint32_t pass) { pass_counter = pass; }
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PartLifeStoreTest : public ::testing::Test {
 protected:
  PartLifeStoreTest() {
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Texture.ABC");
    std::snprintf(states_->installFolder, sizeof states_->installFolder, "%s", folder_.c_str());
    SetTitle("Regional Turboprop ABC");
    states_->N = 1;
    states_->WearOffFactor = 1.0f;
    store_.SetLogPath(LogPath());
  }
  ~PartLifeStoreTest() override {
    ReleaseAllBlocks(registry_);
    fs::remove_all(folder_);
  }

  void SetTitle(const char* title) {
    std::memset(states_->aircraftTitle, 0, sizeof states_->aircraftTitle);
    std::snprintf(states_->aircraftTitle, sizeof states_->aircraftTitle, "%s", title);
  }
  void WriteParts(const std::string& section_lines) {
    std::ofstream(folder_ / "partsLifecycle.ini", std::ios::binary) << "[METAPARTSINFO]\r\n" << section_lines;
  }
  void WriteState(const std::string& text) {
    std::ofstream(StatePath(), std::ios::binary) << text;
  }
  fs::path StatePath() const { return folder_ / "Texture.ABC" / "maintState.ini"; }
  std::string LogPath() const { return (folder_ / "CKVZ27_IFErrors.log").string(); }
  std::string StateValue(const char* section, const char* key) const {
    char text[64];
    win32::GetPrivateProfileStringA(section, key, "absent", text, sizeof text, StatePath().c_str());
    return text;
  }

  const fs::path folder_ = fs::current_path() / "part_life_store";
  CProp registry_;
  StatesSystemData* states_ = GetStatesSystemData(&registry_);
  MaintenanceSystemData* maintenance_ = GetMaintenanceSystemData(&registry_);
  PassOwner owner_;
  Random15 random_{12345};
  PartLifeStore store_{states_, maintenance_, owner_, random_};
};

TEST_F(PartLifeStoreTest, LoadsEveryLineOfThePartSectionWithItsLiveryState) {
  WriteParts(
      "FAN=RANDOM,FLIGHTHOURS,1000,500\r\n"
      "; the brakes\r\n"
      "BRAKE_L=RESERVE,BRAKE1HOURS,300\r\n"
      "FAN=RESERVE,LANDINGS,5\r\n");
  WriteState("[REPLACEMENT]\r\nFAN=120\r\nBRAKE_L=-3\r\n[FAILFLAG]\r\nFAN=1\r\nBRAKE_L=300\r\n");
  owner_.SetPass(777);

  ASSERT_TRUE(store_.LoadParts());
  ASSERT_EQ(store_.partCount(), 4);
  EXPECT_STREQ(store_.parts()[1].name, "");  // the comment line still makes a record
  EXPECT_EQ(store_.parts()[0].lastTestPass, 777u);

  // Two lines with one name: the first is the part.
  const PartRecord fan = store_.GetPart("FAN");
  EXPECT_EQ(fan.kind, kPartKindRandom);
  EXPECT_EQ(fan.replacement, 120u);
  EXPECT_EQ(fan.failFlag, 1);
  // Values the fields cannot hold: a negative count reads 0, a large mark stays a mark.
  const PartRecord brake = store_.GetPart("BRAKE_L");
  EXPECT_EQ(brake.replacement, 0u);
  EXPECT_EQ(brake.failFlag, 255);
  EXPECT_EQ(store_.GetPart("fan").life, 0u);  // names compare case-sensitively
}

TEST_F(PartLifeStoreTest, TheShippedPartFileGivesEveryPartAKindABasisAndALife) {
  fs::copy_file(fs::path(SourceDir()) / "aircraft/partsLifecycle.ini", folder_ / "partsLifecycle.ini");
  ASSERT_TRUE(store_.LoadParts());
  ASSERT_GE(store_.partCount(), 10);
  for (int i = 0; i < store_.partCount(); ++i) {
    const PartRecord& part = store_.parts()[i];
    EXPECT_NE(part.name[0], '\0') << i;
    EXPECT_NE(part.kind, 0) << part.name;
    EXPECT_NE(part.ageBasis, 0) << part.name;
    EXPECT_GT(part.life, 0u) << part.name;
  }
  // A part's life counts on its basis: 1,500 of a starter-generator's 3,000 engine hours.
  maintenance_->times_.engineHours[0] = 1500.0;
  EXPECT_DOUBLE_EQ(store_.givePartAgeNormalized("STARTER_GENERATOR_1"), 0.5);
  maintenance_->times_.landings = 150;
  EXPECT_DOUBLE_EQ(store_.givePartAgeNormalized("MAIN_TIRES"), 0.5);
}

TEST_F(PartLifeStoreTest, WithoutLiveryCodeOrPartSectionNothingLoadsAndLoadingIsTriedAgain) {
  WriteParts("FAN=RANDOM,FLIGHTHOURS,0\r\n");  // life 0 would fail on every test
  SetTitle("NINECHARS");
  EXPECT_EQ(store_.GetPart("FAN").kind, 0);
  EXPECT_EQ(store_.calculateFailure("FAN"), 0);
  EXPECT_EQ(store_.givePartAgeNormalized("NOPE"), 0.0);
  store_.SetFailFlag("FAN", 1);
  EXPECT_FALSE(store_.partsLoaded());
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_FALSE(fs::exists(StatePath()));

  SetTitle("TENCHARSAB");
  fs::remove(folder_ / "partsLifecycle.ini");
  EXPECT_FALSE(store_.LoadParts());
  std::ofstream(folder_ / "partsLifecycle.ini") << "[METAPARTSINFO]\n\n[OTHER]\nA=1\n";
  EXPECT_FALSE(store_.LoadParts());  // an empty section

  WriteParts("FAN=RANDOM,FLIGHTHOURS,0\r\n");
  EXPECT_EQ(store_.GetPart("FAN").kind, kPartKindRandom);
  EXPECT_EQ(store_.stateFilePath(), (folder_ / "Texture.SAB" / "maintState.ini").string());
}

TEST_F(PartLifeStoreTest, AnInstallFolderThatLeavesNoRoomForTheFileNamesLoadsNothing) {
  // 1000 characters of folder: the part file's path fits, the state file's
  // would have to be cut.
  fs::path folder = folder_;
  while (folder.string().size() < 800) folder /= std::string(200, 'f');
  folder /= std::string(999 - folder.string().size(), 'g');
  ASSERT_EQ(folder.string().size(), 1000u);
  fs::create_directories(folder);
  std::ofstream(folder / "partsLifecycle.ini") << "[METAPARTSINFO]\nFAN=RANDOM,FLIGHTHOURS,1000\n";
  std::snprintf(states_->installFolder, sizeof states_->installFolder, "%s", folder.c_str());
  EXPECT_FALSE(store_.LoadParts());
  EXPECT_EQ(store_.GetPart("FAN").life, 0u);
}

TEST_F(PartLifeStoreTest, UnknownNamesLogTheirOperationAndAFailMarkIsWrittenAnyway) {
  WriteParts("FAN=RANDOM,FLIGHTHOURS,1000\r\n");
  store_.replacePart("PUMP", false, false);
  EXPECT_EQ(store_.givePartAgeNormalized("PUMP"), 0.0);
  EXPECT_EQ(store_.calculateFailure("PUMP"), 0);
  EXPECT_EQ(Slurp(LogPath()),
            "replacePart: Error part not found: PUMP\n"
            "givePartAgeNormalized: Error part not found: PUMP\n"
            "calculateFailure: Error part not found: PUMP\n");

  store_.SetFailFlag("PUMP", 3);
  EXPECT_EQ(StateValue("FAILFLAG", "PUMP"), "3");
  EXPECT_EQ(store_.GetPart("PUMP").failFlag, 0);
  EXPECT_EQ(store_.partCount(), 1);

  // A FIFO nobody reads in the log's place takes no line, and the call goes on.
  fs::remove(LogPath());
  ASSERT_EQ(::mkfifo(LogPath().c_str(), 0600), 0);
  EXPECT_EQ(store_.calculateFailure("PUMP"), 0);
  EXPECT_EQ(fs::symlink_status(LogPath()).type(), fs::file_type::fifo);

  // Nor does a link planted there, whether it names a file or dangles.
  fs::remove(LogPath());
  const fs::path named = folder_ / "named.txt", absent = folder_ / "absent.txt";
  std::ofstream(named) << "named\n";
  for (const fs::path& target : {named, absent}) {
    fs::create_symlink(target, LogPath());
    EXPECT_EQ(store_.calculateFailure("PUMP"), 0);
    EXPECT_EQ(Slurp(named), "named\n") << target;
    EXPECT_FALSE(fs::exists(absent)) << target;
    fs::remove(LogPath());
  }
}

struct ReplaceCase {
  bool if_failed, if_scheduled;
  double flight_hours;  // life 1000: age = hours / 1000
  uint8_t fail_flag;
  bool replaced;
  const char* note;
};

TEST_F(PartLifeStoreTest, ReplacementConditionsAndWhatAReplacementWrites) {
  const ReplaceCase cases[] = {
      {false, false, 10.0, 0, true, "no condition always replaces"},
      {false, true, 999.0, 1, false, "scheduled, age 0.999 stays"},
      {false, true, 1000.0, 0, true, "scheduled, age 1"},
      {true, false, 2000.0, 0, false, "failed only, not failed"},
      {true, false, 10.0, 1, true, "failed only, failed"},
      {true, true, 10.0, 1, true, "both, failed"},
      {true, true, 1500.0, 0, true, "both, due"},
      {true, true, 500.0, 0, false, "both, neither holds"},
  };
  WriteParts("FAN=RANDOM,FLIGHTHOURS,1000\r\n");
  for (const ReplaceCase& c : cases) {
    WriteState("[REPLACEMENT]\r\nFAN=0\r\n[FAILFLAG]\r\nFAN=" + std::to_string(c.fail_flag) + "\r\n");
    PartLifeStore store(states_, maintenance_, owner_, random_);
    maintenance_->times_.flightHours = c.flight_hours + 0.75;
    ReplacementWatch watch((folder_ / "Texture.ABC").string());
    ASSERT_TRUE(watch.ok());
    store.replacePart("FAN", c.if_failed, c.if_scheduled);
    // Replacement and cleared mark in one save of the file.
    EXPECT_EQ(watch.Replacements("maintState.ini"), c.replaced ? 1 : 0) << c.note;
    const PartRecord fan = store.GetPart("FAN");
    const uint32_t expected = c.replaced ? static_cast<uint32_t>(c.flight_hours) : 0u;
    EXPECT_EQ(fan.replacement, expected) << c.note;
    EXPECT_EQ(fan.failFlag, c.replaced ? 0 : c.fail_flag) << c.note;
    EXPECT_EQ(StateValue("REPLACEMENT", "FAN"), std::to_string(expected)) << c.note;
    EXPECT_EQ(StateValue("FAILFLAG", "FAN"), std::to_string(c.replaced ? 0 : c.fail_flag)) << c.note;
  }
  // The written state is what the next module run starts from.
  maintenance_->times_.flightHours = 1500.9;
  store_.replacePart("FAN", false, false);
  PartLifeStore next(states_, maintenance_, owner_, random_);
  maintenance_->times_.flightHours = 1750.0;
  EXPECT_DOUBLE_EQ(next.givePartAgeNormalized("FAN"), 0.25);
}

TEST_F(PartLifeStoreTest, PausedPassesAreNoExposure) {
  // Life 2 h: a test after an hour of exposure fails with probability 0.5,
  // after the shortest exposure (1e-8 h) practically never.
  WriteParts("FAN=RANDOM,FLIGHTHOURS,2\r\n");
  uint8_t paused = 0;
  store_.SetPauseFlag(&paused);
  ASSERT_TRUE(store_.LoadParts());
  auto run = [&](uint32_t passes) {  // the owner's updates, every 32 passes
    for (uint32_t i = 0; i < passes / 32; ++i) {
      owner_.SetPass(owner_.PassCounter() + 32);
      store_.CountPasses();
    }
  };
  int failures = 0;
  for (int i = 0; i < 200; ++i) {
    paused = 1;
    run(450016);  // an hour paused
    paused = 0;
    run(32);
    failures += store_.calculateFailure("FAN");
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(store_.SimulatedPass(), 200u * 32u);

  // Unpaused, the same hours are exposure.
  for (int i = 0; i < 200; ++i) {
    run(450016);
    failures += store_.calculateFailure("FAN");
  }
  EXPECT_GT(failures, 60);
}

TEST_F(PartLifeStoreTest, FailureTestsFollowExposureWearFactorAndLife) {
  WriteParts(
      "FAN=RANDOM,FLIGHTHOURS,1000\r\n"
      "DUD=RANDOM,FLIGHTHOURS,0\r\n");
  ASSERT_TRUE(store_.LoadParts());

  // A random part of life 1000 tested after each simulated hour fails with
  // probability 0.001: about 100 failures in 100000 tests.
  int failures = 0;
  uint32_t pass = 0;
  for (int i = 0; i < 100000; ++i) {
    pass += 450000;  // wraps past 2^32 on the way
    owner_.SetPass(pass);
    failures += store_.calculateFailure("FAN");
  }
  EXPECT_GT(failures, 65);
  EXPECT_LT(failures, 140);

  // Four times the rate at N = 4; nothing fails on a test at the same pass
  // (the shortest exposure, 1e-8 h).
  states_->N = 4;
  failures = 0;
  for (int i = 0; i < 25000; ++i) {
    pass += 450000;
    owner_.SetPass(pass);
    failures += store_.calculateFailure("FAN");
    failures += store_.calculateFailure("FAN") * 1000;
  }
  EXPECT_GT(failures, 65);
  EXPECT_LT(failures, 140);

  // Life 0 fails on every test, even at the same pass; wear factor 0 stops all failing.
  EXPECT_EQ(store_.calculateFailure("DUD"), 1);
  EXPECT_EQ(store_.calculateFailure("DUD"), 1);
  states_->WearOffFactor = 0.0f;
  EXPECT_EQ(store_.calculateFailure("DUD"), 0);
  EXPECT_EQ(store_.GetPart("DUD").failFlag, 0);  // the test never marks a part
}

TEST_F(PartLifeStoreTest, AStateFileThatCannotBeWrittenIsLoggedAndTheMarkStillHolds) {
  WriteParts("FAN=RANDOM,FLIGHTHOURS,1000\r\n");
  // A missing livery folder is made for the state file.
  fs::remove_all(folder_ / "Texture.ABC");
  LogCapture log;
  store_.SetFailFlag("FAN", 1);
  EXPECT_FALSE(log.Contains("cannot write"));
  EXPECT_TRUE(fs::exists(StatePath()));
  // One that cannot be made (a file in its place) fails the write, logged.
  fs::remove_all(folder_ / "Texture.ABC");
  std::ofstream(folder_ / "Texture.ABC") << "not a folder";
  store_.SetFailFlag("FAN", 0);
  store_.SetFailFlag("FAN", 1);
  EXPECT_EQ(store_.GetPart("FAN").failFlag, 1);
  EXPECT_TRUE(log.Contains("cannot write " + StatePath().string()));
  fs::remove(folder_ / "Texture.ABC");

  // A key the profile format cannot hold is not written at all.
  fs::create_directories(folder_ / "Texture.ABC");
  log.Clear();
  store_.SetFailFlag("A=B\nC", 1);
  EXPECT_FALSE(fs::exists(StatePath()));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PartLifeStoreTest, CountersOfEveryAgeBasis) {
  MaintenanceTimesType& t = maintenance_->times_;
  t.flightHours = 1;
  t.engineHours[0] = 2;
  t.engineHours[1] = 3;
  t.brakesHours[0] = 4;
  t.brakesHours[1] = 5;
  t.landings = 6;
  t.operatingHours = 7;
  for (uint8_t basis = 1; basis <= 7; ++basis) EXPECT_EQ(store_.GetPartCounter(basis), basis);
  EXPECT_EQ(store_.GetPartCounter(0), 0.0);
  EXPECT_EQ(store_.GetPartCounter(8), 0.0);
}

TEST_F(PartLifeStoreTest, ReleaseEmptiesTheStoreSoThatItLoadsAgain) {
  WriteParts("FAN=RANDOM,FLIGHTHOURS,1000\r\n");
  ASSERT_TRUE(store_.LoadParts());
  store_.ReleasePartRecords();
  EXPECT_FALSE(store_.partsLoaded());
  EXPECT_EQ(store_.partCount(), 0);
  EXPECT_TRUE(store_.partsFilePath().empty());
  EXPECT_TRUE(store_.stateFilePath().empty());
  EXPECT_EQ(store_.GetPart("FAN").life, 1000u);
}

}  // namespace
