/*
 * Checks how a saved flight is named and how the host's own aircraft travels in its .FLT file.
 * SituationPath turns an install folder into an absolute path without the extension; a save adds
 * the aircraft's values and clock to the file as a section, and a load reads them into a
 * HostAircraft that is then restored into a world. The limits are tested on both sides, since the
 * check before a save has to refuse what a load would. Some tests use relative file names, so they
 * depend on the process's working folder staying where it was.
 */
#include "simhost/Situation.h"

#include "simhost/ModuleScenarioHost.h"

#include "platform/win32/PrivateProfile.h"
#include "simhost/SimConnectWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A relative folder is resolved against the working folder, and dots, doubled slashes and a
// trailing slash vanish: ./build/../install/ gives the same name as install.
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
  // Taken before the folder change, since a relative install folder resolves against the working
  // folder at the time of the call.
  const std::string situation = simhost::SituationPath("situation_install");
  std::ofstream(situation + ".FLT") << "[Kneeboard]\n";
  fs::current_path(fs::temp_directory_path());
  // The result is kept and checked only after the folder is back, because the working folder
  // belongs to the whole process and other tests resolve names against it.
  const bool found = fs::exists(situation + ".FLT");
  fs::current_path(here);
  EXPECT_TRUE(found) << situation;
}

// A flight saved in one run and loaded in the next: the host's aircraft and
// clock come back as saved, and the module's kneeboard entries in the same
// file stay.
TEST(HostAircraft, ASavedAircraftLoadsBackWithItsClockAndTheFileKeepsItsOtherSections) {
  const std::string flt = simhost::AbsoluteName("host_aircraft.FLT");
  // The other section is there before the save, so a save that rewrote the file from nothing would
  // lose it and fail the last check.
  std::ofstream(flt) << "[Kneeboard]\nradiomsg0=/saved/kvz27-run\nradiomsgkind0=0\n";
  simhost::SimConnectWorld saved;
  saved.Set("PLANE ALTITUDE", "Feet", 7000.0);
  saved.Set("RUDDER TRIM PCT", "Percent", -46.7);
  // One third has no exact decimal form, so it survives the exact comparison below only if the
  // text carries enough digits for a double, up to 17.
  saved.Set("AILERON TRIM PCT", "Percent", 1.0 / 3.0);
  saved.Set("GENERAL ENG THROTTLE LEVER POSITION:1", "Percent", 71.5);
  saved.Set("VELOCITY BODY Z", "Feet per second", 489.5);
  // 1 h 2 min 3.25 s past the default, so a clock left at its default or cut to whole seconds
  // would show.
  saved.SetAbsoluteTime_s(simhost::SimConnectWorld::kDefaultAbsoluteTime_s + 3723.25);
  std::string error;
  ASSERT_TRUE(simhost::SaveHostAircraft(saved, flt, &error)) << error;

  simhost::HostAircraft aircraft;
  ASSERT_TRUE(simhost::ReadHostAircraft(flt, &aircraft, &error)) << error;
  simhost::SimConnectWorld loaded;
  simhost::RestoreHostAircraft(aircraft, loaded);
  // Goes through what the saved world holds, not just the five values set above, and compares
  // exactly.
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
  // Refusals come in layers: no section, no time, a value that does not parse, then a parsed
  // number out of range. 1e999 overflows a double and is a bad line, while an altitude of 1e300 is
  // finite and gets the range message; a time of 1e300 or -5 is still a bad line.
  for (const Row& row : {Row{nullptr, "no [KVZ27 host aircraft] section"},
                         Row{"[Kneeboard]\nradiomsg0=x\n", "no [KVZ27 host aircraft] section"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=7000\n", "no ABSOLUTE TIME"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=nan\nABSOLUTE TIME=1\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=1e999\nABSOLUTE TIME=1\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=70x\nABSOLUTE TIME=1\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE\nABSOLUTE TIME=1\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=7000\nABSOLUTE TIME=1e300\n", "bad line"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=7000\nABSOLUTE TIME=-5\n", "bad line"},
                         // Finite numbers no flight can have.
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=1e300\nABSOLUTE TIME=1\n",
                             "PLANE ALTITUDE = 1.0000000000000001e+300 is outside what a flight can have (-1500 to 100000)"},
                         Row{"[KVZ27 host aircraft]\nPLANE ALTITUDE=-1000000\nABSOLUTE TIME=1\n", "PLANE ALTITUDE = -1000000 is outside"},
                         Row{"[KVZ27 host aircraft]\nVELOCITY BODY Z=6650\nABSOLUTE TIME=1\n", "VELOCITY BODY Z = 6650 is outside"},
                         Row{"[KVZ27 host aircraft]\nPLANE LATITUDE=2\nABSOLUTE TIME=1\n", "PLANE LATITUDE = 2 is outside"},
                         Row{"[KVZ27 host aircraft]\nFUEL TANK LEFT MAIN LEVEL=-3\nABSOLUTE TIME=1\n", "FUEL TANK LEFT MAIN LEVEL = -3"},
                         Row{"[KVZ27 host aircraft]\nTOTAL WEIGHT=1e7\nABSOLUTE TIME=1\n", "TOTAL WEIGHT = 10000000 is outside"}}) {
    const std::string flt = "refused.FLT";
    // The row without text needs the file gone, also when an earlier run left one.
    std::filesystem::remove(flt);
    if (row.text) std::ofstream(flt) << row.text;
    simhost::HostAircraft aircraft;
    // Marks the caller's aircraft: in the row without ABSOLUTE TIME the altitude line is good by
    // itself, yet the map must still hold one entry after the refusal.
    aircraft.values["KEPT"] = 1.0;
    std::string error;
    EXPECT_FALSE(simhost::ReadHostAircraft(flt, &aircraft, &error)) << (row.text ? row.text : "(none)");
    EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    EXPECT_EQ(aircraft.values.size(), 1u);
  }
}

// A value the world flew to that a later load would refuse (no number, or
// none a flight can have) is never saved: the check says which and why, as
// the load's refusal would.
TEST(HostAircraft, AnAircraftThatWouldNotLoadAgainIsNotSaved) {
  struct Row {
    const char* key;
    double value;
    const char* reason;  // empty: saved
  };
  for (const Row& row : {Row{"PLANE ALTITUDE", 7000.0, ""},
                         Row{"PLANE ALTITUDE", std::numeric_limits<double>::infinity(), "PLANE ALTITUDE = inf is outside"},
                         Row{"PLANE ALTITUDE", std::nan(""), "PLANE ALTITUDE = nan is outside"},
                         Row{"VELOCITY BODY Z", -1e300, "VELOCITY BODY Z = -1.0000000000000001e+300 is outside"},
                         Row{"GROUND ALTITUDE", 1e6, "GROUND ALTITUDE = 1000000 is outside"},
                         Row{"ELEVATOR TRIM PCT", 1e12, "ELEVATOR TRIM PCT = 1000000000000 is outside"}}) {
    simhost::HostAircraft aircraft;
    // One value with a valid clock, so a refusal can only come from that value.
    aircraft.values[row.key] = row.value;
    aircraft.absolute_time_s = 1000.0;
    std::string error;
    // An empty reason marks the row that must pass, so the negated first character is the expected
    // result.
    EXPECT_EQ(simhost::CheckHostAircraft(aircraft, &error), !*row.reason) << row.key;
    if (*row.reason) {
      EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
  }
  simhost::HostAircraft aircraft;
  aircraft.absolute_time_s = std::nan("");
  std::string error;
  EXPECT_FALSE(simhost::CheckHostAircraft(aircraft, &error));
  EXPECT_NE(error.find("ABSOLUTE TIME = nan"), std::string::npos) << error;
}

// A save that could not be whole is not asked for: a name longer than a
// request holds, or an aircraft that would not load again.
TEST(HostAircraft, ASaveOfATooLongNameOrAnUnloadableAircraftIsNotRequested) {
  simhost::SimConnectWorld world;
  simhost::HostAircraft aircraft = simhost::TakeHostAircraft(world);
  bool host_writes = false;
  std::string error;
  // 7 characters of folder and 249 of name make 256, one over the limit for the path.
  const std::string long_name = "/saved/" + std::string(249, 'n');
  EXPECT_FALSE(simhost::RequestSituationSave(nullptr, world, long_name, aircraft, &host_writes, &error));
  EXPECT_NE(error.find("the name is too long: its path /saved/nnn"), std::string::npos) << error;
  EXPECT_NE(error.find("has 256 characters, a situation's path without .FLT at most 255"), std::string::npos) << error;

  // Here the path has 7 + 227 = 234 characters and fits, so the separate limit on the file name,
  // 226, is what refuses it.
  EXPECT_FALSE(simhost::RequestSituationSave(nullptr, world, "/saved/" + std::string(227, 'n'), aircraft, &host_writes,
                                             &error));
  EXPECT_NE(error.find("the name is too long: nnnnnnnnnnnnnnnn... has 227 characters, a situation's file name at most 226"),
            std::string::npos)
      << error;

  // The name is short now, leaving the aircraft as the one reason to refuse.
  aircraft.values["PLANE ALTITUDE"] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(simhost::RequestSituationSave(nullptr, world, "/saved/x", aircraft, &host_writes, &error));
  EXPECT_NE(error.find("the host's aircraft would not load again: PLANE ALTITUDE = inf"), std::string::npos) << error;
}

}  // namespace
