/*
 * Gives the navigation database tests their rows, their database file and a system that finds it.
 * Small builders turn numbers and strings into cells and whole rows, and the fixture writes them
 * as tables into a folder named after the running test. Its constructor points the shared states
 * block at that folder, so a test only has to install its tables and then run passes. The
 * accessors turn the handles in the system's block into pointers to the loaded arrays.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "fms/navdata/CNavDataSystem.h"
#include "platform/win32/MessageBox.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NavDbFixtures.h"
#include "tests/systems/SystemTestBed.h"

// The navigation database system on a database of the test's own, in a
// folder of its own below the working folder.
namespace navdata_test {

using V = NavDbWriter::Value;
constexpr double kDegToRad = 0.017453292519943295;

inline V Null() { return V{nullptr}; }
inline V I(int64_t v) { return V{v}; }
inline V R(double v) { return V{v}; }
inline V T(const char* v) { return V{std::string(v)}; }

// Type, frequency, class and position are passed as cells, so a test can hand in Null() or a cell
// of another type.
inline std::vector<V> Navaid(int id, V type, V freq, V cls, V lat = R(48.0), V lon = R(11.0)) {
  return {I(id), T("ABC"), type, T("NAME"), freq, I(0), cls, lat, lon, I(1500)};
}
inline std::vector<V> Airport(int id) { return {I(id), T("AIRPORT"), T("XKAA"), T("XK"), R(48.0), R(11.0), I(1640)}; }
// The second cell ties the runway to an airport by row ID; Ils() names its runway the same way.
inline std::vector<V> Runway(int id, int airport_id, const char* designator = "27") {
  return {I(id), I(airport_id), T(designator), R(270.0), I(6500), I(148), T("ASP"), R(48.0), R(11.0), I(1640)};
}
inline std::vector<V> Ils(int id, int runway_id, V gs = R(3.0), V dme = I(1)) {
  return {I(id),  I(runway_id), I(0x1103000), gs,        R(48.0),   R(11.0),  I(1),     T("IXHM"),
          R(270.0), I(50),      dme,          I(1640),   R(48.001), R(11.01), R(48.002), R(11.02)};
}

// Runs a query of its own through the system's command, as the record queries
// and the FMS code do before they call the row readers.
class NavDataProbe : public CNavDataSystem {
 public:
  using CNavDataSystem::CNavDataSystem;
  // True only when the query ran and MoveFirst returned exactly S_OK; another success code counts
  // as no row.
  bool Query(const std::string& sql) { return Execute(sql) && command_.MoveFirst() == oledb::S_OK; }
  bool Next() { return command_.MoveNext() == oledb::S_OK; }
};

template <class System>
class NavDataTestBed : public SystemTestBed<System> {
 protected:
  using SystemTestBed<System>::registry_;
  using SystemTestBed<System>::system_;
  using SystemTestBed<System>::RunPasses;

  NavDataTestBed() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::current_path() / "navdata" / (std::string(info->test_suite_name()) + "." + info->name());
    // Files left by an earlier run would otherwise be picked up again.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "nav");
    const std::string text = folder_.string();
    text.copy(states_->installFolder, sizeof states_->installFolder - 1);
    // The recorded boxes are not tied to a fixture, so those of an earlier test in the process are
    // dropped.
    win32::ClearRecordedMessageBoxes();
  }

  std::string DatabasePath() const { return (folder_ / "nav" / "nd.mdb").string(); }

  // A database with the given "config" rows (none: the table stays empty) and tables.
  void Install(const std::vector<const char*>& config, std::vector<NavDbTable> tables = {}) {
    NavDbTable c{"config", {}};
    // A null pointer becomes a NULL cell, not an empty string.
    for (const char* v : config) c.rows.push_back({v ? T(v) : Null()});
    tables.insert(tables.begin(), c);
    WriteNavDbFixture(DatabasePath(), tables);
  }
  void InstallTables(std::vector<NavDbTable> tables) { Install({"KVZNAV", "2412", "2412-01"}, std::move(tables)); }

  NavDataSystemData& Nav() { return *system_->block(); }
  const NavDataNavaidType* Navaids() { return NavDataNavaidHandles::Resolve(Nav().Navaids); }
  const NavDataAirportType* Airports() { return NavDataAirportHandles::Resolve(Nav().Airports); }
  const NavDataRunwayType* Runways() { return NavDataRunwayHandles::Resolve(Nav().Runways); }
  const NavDataIlsType* IlsArray() { return NavDataIlsHandles::Resolve(Nav().ILSes); }

  void ExpectEmptyTables() {
    EXPECT_EQ(Nav().NavaidsCount, 0u);
    EXPECT_EQ(Nav().AirportsCount, 0u);
    EXPECT_EQ(Nav().RunwaysCount, 0u);
    EXPECT_EQ(Nav().ILSesCount, 0u);
    // The OR of the four handles is zero only if each of them is zero.
    EXPECT_EQ(Nav().Navaids | Nav().Airports | Nav().Runways | Nav().ILSes, 0u);
  }

  // Initialised before the constructor body, which already writes the install folder through it.
  StatesSystemData* states_ = GetStatesSystemData(&registry_);
  std::filesystem::path folder_;
  LogCapture log_;
};

using CNavDataSystemTest = NavDataTestBed<CNavDataSystem>;
using NavDataRowReaderTest = NavDataTestBed<NavDataProbe>;

}  // namespace navdata_test
