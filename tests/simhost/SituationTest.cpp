#include "simhost/Situation.h"

#include "platform/win32/PrivateProfile.h"
#include "simhost/SimConnectWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// A flight saved in one run and loaded in the next: the host's aircraft and
// clock come back as saved, and the module's kneeboard entries in the same
// file stay.
TEST(HostAircraft, ASavedAircraftLoadsBackWithItsClockAndTheFileKeepsItsOtherSections) {
  const std::string flt = simhost::AbsoluteName("host_aircraft.FLT");
  std::ofstream(flt) << "[Kneeboard]\nradiomsg0=/saved/kvz27-run\nradiomsgkind0=0\n";
  simhost::SimConnectWorld saved;
  saved.Set("PLANE ALTITUDE", "Feet", 7000.0);
  saved.Set("RUDDER TRIM PCT", "Percent", -46.7);
  saved.Set("AILERON TRIM PCT", "Percent", 1.0 / 3.0);
  saved.Set("GENERAL ENG THROTTLE LEVER POSITION:1", "Percent", 71.5);
  saved.Set("VELOCITY BODY Z", "Feet per second", 489.5);
  saved.SetAbsoluteTime_s(simhost::SimConnectWorld::kDefaultAbsoluteTime_s + 3723.25);
  std::string error;
  ASSERT_TRUE(simhost::SaveHostAircraft(saved, flt, &error)) << error;

  simhost::HostAircraft aircraft;
  ASSERT_TRUE(simhost::ReadHostAircraft(flt, &aircraft, &error)) << error;
  simhost::SimConnectWorld loaded;
  simhost::RestoreHostAircraft(aircraft, loaded);
  for (const auto& [name, value] : saved.Values()) EXPECT_EQ(loaded.Get(name, nullptr), value) << name;
  EXPECT_EQ(loaded.Get("PLANE ALTITUDE", "Feet"), 7000.0);
  EXPECT_EQ(loaded.Get("RUDDER TRIM PCT", "Percent"), -46.7);
  EXPECT_EQ(loaded.AbsoluteTime_s(), saved.AbsoluteTime_s());

  char entry[64] = {};
  win32::GetPrivateProfileStringA("Kneeboard", "radiomsg0", "", entry, sizeof entry, flt.c_str());
  EXPECT_STREQ(entry, "/saved/kvz27-run");
}

TEST(HostAircraft, AFlightWithoutTheHostsAircraftOrWithABadValueIsRefusedAndNothingTaken) {
  struct Row {
    const char* text;  // nullptr: no file
    const char* reason;
  };
  for (const Row& row : {Row{nullptr, "no [KVZ27 host aircraft] section"},
                         Row{"[Kneeboard]\nradiomsg0=x\n", "no [KVZ27 host aircraft] section"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=7000\n", "no ABSOLUTE TIME"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=nan\nABSOLUTE TIME=1\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=1e999\nABSOLUTE TIME=1\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=70x\nABSOLUTE TIME=1\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE\nABSOLUTE TIME=1\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=7000\nABSOLUTE TIME=1e300\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=7000\nABSOLUTE TIME=-5\n", "bad line"}}) {
    const std::string flt = "refused.FLT";
    std::filesystem::remove(flt);
    if (row.text) std::ofstream(flt) << row.text;
    simhost::HostAircraft aircraft;
    aircraft.values["KEPT"] = 1.0;
    std::string error;
    EXPECT_FALSE(simhost::ReadHostAircraft(flt, &aircraft, &error)) << (row.text ? row.text : "(none)");
    EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    EXPECT_EQ(aircraft.values.size(), 1u);
  }
}

}  // namespace
