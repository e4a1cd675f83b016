/*
 * Drives the maintenance system through scheduler visits and checks what it leaves in the shared
 * data blocks and in the livery's maintTimes.ini. The fixture writes the inputs (title, weight on
 * wheels, pause, brakes, engine speed) straight into the blocks, calls Run, and reads the counters
 * back from the maintenance block. The first visit after construction already updates, so one pass
 * loads a title set beforehand; from there each further 32 passes end on an update and 1280
 * unpaused passes make one ten-second accumulation. Destroying the system saves the times, so
 * tests reset it before they inspect the file.
 */
#include "scripting/CMaintenanceSystem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/Random.h"
#include "platform/win32/PrivateProfile.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReplacementWatch.h"

namespace {

namespace fs = std::filesystem;

// The brake commands the accumulation reads have no descriptor; they are the
// block's floats at bytes 545 and 549.
static_assert(offsetof(FlightControlsSystemData, out.BrakeL_cmd) == 545);
// Neither offset is a multiple of four, so these floats lie unaligned in a packed block. The +
// before block fields in the expectations yields a copy, because gtest takes its arguments by
// const reference and a packed field cannot be bound to one.
static_assert(offsetof(FlightControlsSystemData, out.BrakeR_cmd) == 549);

std::string Slurp(const fs::path& path) {
  // Binary mode keeps the \r\n pairs, which the expectations on the file text depend on.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lives outside the fixture because FakeScriptRunning is a free function with no access to it; the
// fixture constructor clears it so that one test's value does not reach the next.
bool g_script_running = false;
bool FakeScriptRunning(CProp*, int32_t key) { return g_script_running && key == SituationScriptKey; }

class CMaintenanceSystemTest : public ::testing::Test {
 protected:
  CMaintenanceSystemTest() {
    // Leftovers of a run that ended before its destructor would otherwise be read as this livery's
    // times.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Texture.ABC");
    std::snprintf(states_->installFolder, sizeof states_->installFolder, "%s", folder_.c_str());
    states_->N = 1;
    states_->WearOffFactor = 1.0f;
    fde_->commendReposition = 0;  // flying, and the flight model has settled
    fde_->settleCounter = 0;
    g_script_running = false;
    Build();
  }
  // The order matters: the system's teardown saves the counters kept in the blocks into the livery
  // folder, so it goes first, then the blocks, then the folder.
  ~CMaintenanceSystemTest() override {
    system_.reset();
    ReleaseAllBlocks(registry_);
    fs::remove_all(folder_);
  }

  // Also plays the next run of the module. Reset system_ before calling it: make_unique builds the
  // new system before the assignment destroys the old one, whose save would then land after the
  // new one had started. The query and the block pointer belong to one instance, so both are set
  // again here.
  void Build() {
    system_ = std::make_unique<CMaintenanceSystem>(&registry_, random_);
    system_->SetScriptRunningQuery(&FakeScriptRunning);
    maintenance_ = system_->block();
  }
  // The scheduler's visits: the update runs on every 32nd.
  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system_->Run(0);
  }
  void SetTitle(const char* title) {
    std::memset(states_->aircraftTitle, 0, sizeof states_->aircraftTitle);
    std::snprintf(states_->aircraftTitle, sizeof states_->aircraftTitle, "%s", title);
  }
  fs::path TimesPath() const { return folder_ / "Texture.ABC" / "maintTimes.ini"; }
  // The temporary stream truncates the file and closes it at the end of the statement, so the keys
  // are on disk before the next pass reads them.
  void WriteTimes(const std::string& keys) { std::ofstream(TimesPath(), std::ios::binary) << "[TIMES]\r\n" << keys; }
  std::string TimesValue(const char* key) const {
    char text[128];
    // The default "absent" tells a missing key from one with an empty value.
    win32::GetPrivateProfileStringA("TIMES", key, "absent", text, sizeof text, TimesPath().c_str());
    return text;
  }
  void SetSituation(const char* path) {
    std::snprintf(interface_->situationFileName, sizeof interface_->situationFileName, "%s", path);
  }
  // Loads a livery with 100 hours on every counter, so no history is drawn.
  void LoadKnownLivery() {
    WriteTimes("FLIGHTHOURS=100.0\r\nOPERATINGHOURS=100.0\r\nENGINE1HOURS=100.0\r\nENGINE2HOURS=100.0\r\n"
               "BRAKE1HOURS=100.0\r\nBRAKE2HOURS=100.0\r\nLANDINGS=100\r\n");
    SetTitle("Regional Turboprop ABC");
    RunPasses(1);
    // A fatal assertion leaves just this helper; the calling test would carry on.
    ASSERT_TRUE(system_->timesLoaded());
  }

  const fs::path folder_ = fs::current_path() / "maintenance_system";
  // Declared before the block pointers, whose initializers fetch from it, and before system_,
  // which keeps working with it until destroyed.
  CProp registry_;
  StatesSystemData* states_ = GetStatesSystemData(&registry_);
  InterfaceSystemData* interface_ = GetInterfaceSystemData(&registry_);
  ScriptingSystemData* scripting_ = GetScriptingSystemData(&registry_);
  PSEUSystemData* pseu_ = GetPSEUSystemData(&registry_);
  FADECSystemData* fadec_ = GetFADECSystemData(&registry_);
  FlightControlsSystemData* flight_controls_ = GetFlightControlsSystemData(&registry_);
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  Random15 random_{4242};
  std::unique_ptr<CMaintenanceSystem> system_;
  MaintenanceSystemData* maintenance_ = nullptr;
};

// Holds back one condition at a time, for two updates each: no situation file, an unsettled flight
// model, a reposition, another poster's pending request, a script already running. The request
// goes out when none of them is left.
TEST_F(CMaintenanceSystemTest, SituationScriptIsRequestedOnceWhenTheFlightModelHasSettled) {
  RunPasses(64);
  EXPECT_EQ(+scripting_->requestCommand, 0);  // no situation yet

  SetSituation("/flights/Approach");
  fde_->settleCounter = 3;
  RunPasses(64);
  fde_->settleCounter = 0;
  fde_->commendReposition = 1;
  RunPasses(64);
  fde_->commendReposition = 0;
  scripting_->requestCommand = 2;  // another poster's request is pending
  RunPasses(64);
  EXPECT_EQ(+scripting_->requestCommand, 2);
  scripting_->requestCommand = 0;
  g_script_running = true;
  RunPasses(64);
  // Covers the settling and reposition stages too, whose requestCommand was overwritten by the 2
  // above.
  EXPECT_FALSE(system_->situationScriptRequested());

  g_script_running = false;
  RunPasses(32);
  EXPECT_EQ(+scripting_->requestCommand, 1);
  EXPECT_EQ(+scripting_->requestKey, SituationScriptKey);
  EXPECT_STREQ(scripting_->requestFile, "/flights/Approach.mgs");

  // The scripting system takes the request; a later flight load starts nothing.
  scripting_->requestCommand = 0;
  SetSituation("/flights/Other");
  RunPasses(64);
  EXPECT_EQ(+scripting_->requestCommand, 0);
}

TEST_F(CMaintenanceSystemTest, ASituationPathWithNoRoomForTheScriptExtensionRequestsNothing) {
  LogCapture log;
  const std::string path(252, 'p');  // 252 + ".mgs" would need 256 characters
  SetSituation(path.c_str());
  RunPasses(1);
  EXPECT_EQ(+scripting_->requestCommand, 0);
  // A refused path still counts as requested, and it leaves one log line.
  EXPECT_TRUE(system_->situationScriptRequested());
  EXPECT_EQ(log.lines().size(), 1u);

  // 251 characters and the extension fit the request.
  system_.reset();
  // The requested mark belongs to the instance, so trying a second path takes a new system. Here
  // 251 + 4 characters make 255, which with the terminator fill 256 bytes.
  Build();
  SetSituation(std::string(251, 'p').c_str());
  RunPasses(1);
  EXPECT_EQ(+scripting_->requestCommand, 1);
  EXPECT_EQ(std::strlen(scripting_->requestFile), 255u);
}

TEST_F(CMaintenanceSystemTest, TimesLoadFromTheLiveryFileOnceATitleIsKnown) {
  // Three ways to be unusable: nan, a negative number, and 1e999, which overflows a double. The
  // whole number 20 shows that a decimal point is not required.
  WriteTimes("FLIGHTHOURS=12.5\r\nOPERATINGHOURS=20\r\nENGINE1HOURS=11.25\r\nENGINE2HOURS=nan\r\n"
             "BRAKE1HOURS=-4\r\nBRAKE2HOURS=1e999\r\nLANDINGS=33\r\n");
  RunPasses(64);
  EXPECT_FALSE(system_->timesLoaded());  // no title yet

  SetTitle("Regional Turboprop ABC");
  RunPasses(32);
  ASSERT_TRUE(system_->timesLoaded());
  const MaintenanceTimesType& t = maintenance_->times_;
  EXPECT_EQ(+t.flightHours, 12.5);
  EXPECT_EQ(+t.operatingHours, 20.0);
  EXPECT_EQ(+t.engineHours[0], 11.25);
  // Values that are not finite, non-negative numbers read as 0.
  EXPECT_EQ(+t.engineHours[1], 0.0);
  EXPECT_EQ(+t.brakesHours[0], 0.0);
  EXPECT_EQ(+t.brakesHours[1], 0.0);
  EXPECT_EQ(+t.landings, 33u);
  EXPECT_EQ(system_->TimesFilePath(), TimesPath().string());
}

TEST_F(CMaintenanceSystemTest, ANewLiveryGetsARandomHistoryAndOneWithALandingKeepsItsZeros) {
  WriteTimes("FLIGHTHOURS=0.0\r\nOPERATINGHOURS=0\r\nLANDINGS=0\r\n");
  Random15 same{4242};
  // Same seed as random_, from which nothing has been drawn yet, so this is the very value the
  // system will draw for the flight hours.
  const double f = same.Next();
  SetTitle("Regional Turboprop ABC");
  RunPasses(1);
  const MaintenanceTimesType& t = maintenance_->times_;
  EXPECT_EQ(+t.flightHours, f);
  EXPECT_EQ(+t.operatingHours, f * 1.17);
  EXPECT_EQ(+t.engineHours[0], f * 1.13);
  EXPECT_EQ(+t.engineHours[1], f * 1.04);
  EXPECT_EQ(+t.brakesHours[0], f * 0.006);
  EXPECT_EQ(+t.brakesHours[1], f * 0.0059);
  // The cast drops the fraction: 1000 hours would give 714 landings, not 714.29.
  EXPECT_EQ(+t.landings, static_cast<uint32_t>(f / 1.4));

  system_.reset();
  // Written after the reset, since the teardown save would overwrite it. One landing is enough to
  // mark the livery as used, so its missing hours read as 0 and no history is drawn.
  WriteTimes("LANDINGS=1\r\n");
  Build();
  RunPasses(1);
  EXPECT_EQ(+maintenance_->times_.flightHours, 0.0);
  EXPECT_EQ(+maintenance_->times_.landings, 1u);
}

// A file that yields no key must not be mistaken for a new livery: the counters start at 0, the
// problem is logged, and the teardown save is withheld so the user's text survives.
TEST_F(CMaintenanceSystemTest, ATimesFileWhoseKeysCannotBeReadIsLeftAsItIs) {
  const std::string keys = "FLIGHTHOURS=1000.0\r\nOPERATINGHOURS=1000.0\r\nLANDINGS=1000\r\n";
  struct Case {
    const char* note;
    std::string text;
    bool read;
  };
  const Case cases[] = {
      {"a byte-order mark before the header reads as nothing", "\xEF\xBB\xBF[TIMES]\r\n" + keys, true},
      {"the header line missing", keys, false},
      {"another section only", "[OTHER]\r\n" + keys, false},
  };
  SetTitle("Regional Turboprop ABC");
  for (const Case& c : cases) {
    system_.reset();
    Build();
    std::ofstream(TimesPath(), std::ios::binary) << c.text;
    LogCapture log;
    RunPasses(1);
    ASSERT_TRUE(system_->timesLoaded()) << c.note;
    const MaintenanceTimesType& t = maintenance_->times_;
    // Never taken for a new livery: no random history.
    EXPECT_EQ(+t.flightHours, c.read ? 1000.0 : 0.0) << c.note;
    EXPECT_EQ(+t.landings, c.read ? 1000u : 0u) << c.note;
    EXPECT_EQ(log.Contains(TimesPath().string() + " gives no TIMES key"), !c.read) << c.note;
    // Ages the counters by one accumulation, so the teardown has changed values that it could
    // save.
    RunPasses(1280);
    system_.reset();
    const std::string after = Slurp(TimesPath());
    if (c.read) {
      EXPECT_EQ(after.find("[TIMES]"), 0u) << c.note;  // saved once, the mark dropped
      EXPECT_NE(after.find("LANDINGS=1000\r\n"), std::string::npos) << c.note;
    } else {
      EXPECT_EQ(after, c.text) << c.note;  // nothing appended
    }
  }
}

TEST_F(CMaintenanceSystemTest, AccumulationAddsTenScaledSecondsEveryTenSecondsOfPasses) {
  LoadKnownLivery();
  states_->N = 4;
  pseu_->outputs.WOW = 0;
  fadec_->FADEC_engines[0].sensors.Nh = 80.0;
  fadec_->FADEC_engines[1].sensors.Nh = 40.0;  // not above 40: not running
  // Ten seconds times N = 4 times wear factor 1, in hours: 40 / 3600 = 4 / 360, about 0.0111.
  const double dt = 4.0 / 360.0;

  RunPasses(1279);  // the update at pass 1248 is still inside the first interval
  EXPECT_EQ(+maintenance_->times_.operatingHours, 100.0);
  RunPasses(1);  // pass 1280
  const MaintenanceTimesType& t = maintenance_->times_;
  EXPECT_DOUBLE_EQ(+t.operatingHours, 100.0 + dt);
  EXPECT_DOUBLE_EQ(+t.flightHours, 100.0 + dt);
  EXPECT_DOUBLE_EQ(+t.engineHours[0], 100.0 + dt);
  EXPECT_EQ(+t.engineHours[1], 100.0);
  EXPECT_EQ(+t.brakesHours[0], 100.0);

  RunPasses(1280);
  EXPECT_DOUBLE_EQ(+t.operatingHours, 100.0 + 2 * dt);

  // The wear factor 0 (the settings' default) ages nothing.
  states_->WearOffFactor = 0.0f;
  RunPasses(1280);
  EXPECT_DOUBLE_EQ(+t.operatingHours, 100.0 + 2 * dt);
}

// Pausing stops the interval itself, not just the adding: 640 passes before the pause and 640
// after it make up one interval of 1280.
TEST_F(CMaintenanceSystemTest, NothingAccumulatesWhileTheHostIsPaused) {
  LoadKnownLivery();
  pseu_->outputs.WOW = 0;
  fadec_->FADEC_engines[0].sensors.Nh = 80.0;
  const MaintenanceTimesType& t = maintenance_->times_;
  const double dt = 1.0 / 360.0;

  RunPasses(640);  // five unpaused seconds
  fde_->hostPaused = 1;
  RunPasses(1280 * 10);  // a hundred seconds paused: nothing, however long
  EXPECT_EQ(+t.operatingHours, 100.0);
  EXPECT_EQ(+t.flightHours, 100.0);
  EXPECT_EQ(+t.engineHours[0], 100.0);
  // A wheel contact seen while paused is no landing.
  pseu_->outputs.WOW = 1;
  RunPasses(1280);
  EXPECT_EQ(+t.landings, 100u);
  pseu_->outputs.WOW = 0;
  fde_->hostPaused = 0;
  // The next accumulation comes after ten unpaused seconds in all.
  RunPasses(639);
  // 640 + 639 unpaused passes are one short of the interval.
  EXPECT_EQ(+t.operatingHours, 100.0);
  RunPasses(1);
  EXPECT_DOUBLE_EQ(+t.operatingHours, 100.0 + dt);
  EXPECT_DOUBLE_EQ(+t.engineHours[0], 100.0 + dt);
  EXPECT_EQ(+t.landings, 100u);
}

// Wear needs a wheel on the ground, the brake commanded, its leg down and enough ground speed; the
// later stages take these away again.
TEST_F(CMaintenanceSystemTest, HeldBrakesOnTheGroundAgeTheBrakesAboveTwoKnots) {
  LoadKnownLivery();
  pseu_->outputs.WOW = 1;
  flight_controls_->out.BrakeL_cmd = 1.0f;
  flight_controls_->out.BrakeR_cmd = 1.0f;
  flight_controls_->out.GearPosL = 1.0f;
  flight_controls_->out.GearPosR = 1.0f;
  const double dt = 1.0 / 360.0;

  fde_->GS = 10.0;
  RunPasses(1280);
  const MaintenanceTimesType& t = maintenance_->times_;
  // Fully held brakes gain two hours for each hour that passes: 2 / 360 for a ten-second interval.
  EXPECT_DOUBLE_EQ(+t.brakesHours[0], 100.0 + 2 * dt);
  EXPECT_DOUBLE_EQ(+t.brakesHours[1], 100.0 + 2 * dt);
  EXPECT_EQ(+t.flightHours, 100.0);  // on the ground

  fde_->GS = 1.0;
  RunPasses(1280);
  EXPECT_DOUBLE_EQ(+t.brakesHours[0], 100.0 + 2 * dt);

  // A light touch or a leg not down wears nothing.
  fde_->GS = 10.0;
  // Each side now misses a different condition: the left has its leg down but is barely pressed,
  // the right is fully pressed with its leg half way.
  flight_controls_->out.BrakeL_cmd = 0.1f;
  flight_controls_->out.GearPosR = 0.5f;
  RunPasses(1280);
  EXPECT_DOUBLE_EQ(+t.brakesHours[0], 100.0 + 2 * dt);
  EXPECT_DOUBLE_EQ(+t.brakesHours[1], 100.0 + 2 * dt);
}

// A landing is a change from airborne to on the ground between two successive accumulations, so
// what happens between them does not count.
TEST_F(CMaintenanceSystemTest, LandingsAreCountedFromTheWeightOnWheelsSeenAtAccumulations) {
  LoadKnownLivery();
  // Starting on the ground counts no landing.
  pseu_->outputs.WOW = 1;
  RunPasses(1280);
  EXPECT_EQ(+maintenance_->times_.landings, 100u);

  // Airborne at one accumulation, down at the next: one landing.
  pseu_->outputs.WOW = 0;
  RunPasses(1280);
  pseu_->outputs.WOW = 1;
  RunPasses(640);
  pseu_->outputs.WOW = 0;  // a bounce between two accumulations is never seen
  RunPasses(320);
  pseu_->outputs.WOW = 1;
  // 640 + 320 + 320 passes complete the interval with the wheels down, after an accumulation that
  // saw them up: 100 becomes 101.
  RunPasses(320);
  EXPECT_EQ(+maintenance_->times_.landings, 101u);
}

TEST_F(CMaintenanceSystemTest, TimesAreSavedAtTeardownWithSixDecimals) {
  LoadKnownLivery();
  maintenance_->times_.flightHours = 1234.5;
  // Above 2147483647, so a signed conversion on saving or loading would show.
  maintenance_->times_.landings = 3000000000u;
  // Started after LoadKnownLivery, which writes the file itself, so the count covers the teardown
  // save alone.
  ReplacementWatch watch((folder_ / "Texture.ABC").string());
  ASSERT_TRUE(watch.ok());
  system_.reset();
  // All seven counters in one save of the file.
  EXPECT_EQ(watch.Replacements("maintTimes.ini"), 1);
  EXPECT_EQ(TimesValue("FLIGHTHOURS"), "1234.500000");
  EXPECT_EQ(TimesValue("OPERATINGHOURS"), "100.000000");
  EXPECT_EQ(TimesValue("BRAKE2HOURS"), "100.000000");
  EXPECT_EQ(TimesValue("LANDINGS"), "3000000000");  // unsigned, never a negative count
  // The header's 7 characters and its \r\n make 9, so FLIGHTHOURS must be the first key, right
  // below the header.
  EXPECT_EQ(Slurp(TimesPath()).find("FLIGHTHOURS"), Slurp(TimesPath()).find("[TIMES]") + 9);

  // The next run reads back what was saved.
  Build();
  RunPasses(1);
  EXPECT_EQ(+maintenance_->times_.flightHours, 1234.5);
  EXPECT_EQ(+maintenance_->times_.landings, 3000000000u);
}

// Nine characters are too few to give a livery code, so there is no file path, yet the counters
// must still start and age.
TEST_F(CMaintenanceSystemTest, WithoutLiveryCodeTheCountersRunButNothingIsWritten) {
  SetTitle("NINECHARS");
  RunPasses(1);
  ASSERT_TRUE(system_->timesLoaded());
  EXPECT_TRUE(system_->TimesFilePath().empty());
  Random15 same{4242};
  EXPECT_EQ(+maintenance_->times_.flightHours, same.Next());  // the history of a new livery
  const double operating = maintenance_->times_.operatingHours;
  RunPasses(1280);
  EXPECT_GT(+maintenance_->times_.operatingHours, operating);
  system_.reset();
  // The fixture made this folder empty; a file in it would mean that a save had guessed a livery.
  EXPECT_TRUE(fs::is_empty(folder_ / "Texture.ABC"));
}

TEST_F(CMaintenanceSystemTest, AMissingLiveryFolderIsMadeAndAFailedSaveIsLogged) {
  // A livery without its folder (named for the first time, or an install
  // copied without it) gets the folder and keeps its times.
  LoadKnownLivery();
  const double flight_hours = maintenance_->times_.flightHours;
  // Removed while the system still holds its times, so the teardown has to make the folder again.
  fs::remove_all(folder_ / "Texture.ABC");
  LogCapture log;
  system_.reset();
  EXPECT_FALSE(log.Contains("cannot write"));
  // std::to_string prints six decimals, the same form as the saved value.
  EXPECT_NE(Slurp(TimesPath()).find("FLIGHTHOURS=" + std::to_string(flight_hours)), std::string::npos);

  // Without the install folder nothing is made: the save fails, logged.
  Build();
  // The save above brought the livery folder back, so the times file can be written into it again.
  LoadKnownLivery();
  fs::remove_all(folder_);
  system_.reset();
  EXPECT_TRUE(log.Contains("cannot write " + TimesPath().string()));
  EXPECT_FALSE(fs::exists(folder_));
}

}  // namespace
