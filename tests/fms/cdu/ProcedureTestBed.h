#pragma once
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "fms/PlanEntries.h"
#include "framework/Random.h"
#include "tests/fms/cdu/CduTestBed.h"
#include "tests/support/NavDbFixtures.h"

// The FMS on the shipped navigation database (aircraft/nav), opened in a
// folder of the test's own, with seeded entry ids and a fixed date for the
// magnetic variation.
class ProcedureTestBed : public CduTestBed {
 protected:
  // extra_sql runs on the shipped data before the database is opened.
  explicit ProcedureTestBed(const std::string& extra_sql = "") {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::current_path() / "procedures" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "nav");
    NavDbWriter writer((folder_ / "nav" / "nd.mdb").string());
    writer.ExecFile(NavDbSchemaFile());
    writer.ExecFile(NavDbDataFile());
    if (!extra_sql.empty()) writer.Exec(extra_sql);
    writer.Commit();
    EXPECT_EQ(writer.error(), "");
    StatesSystemData* states = GetStatesSystemData(&registry_);
    std::snprintf(states->installFolder, sizeof states->installFolder, "%s", folder_.c_str());
    states->time_GMT.year = 2026;
    states->time_GMT.month = 6;
    states->time_GMT.day_of_the_month = 1;
    nav_->Update();
    system_->SetRandom(random_);
    nav_->SetRandom(random_);
  }

  tFMS_flight_plan& Plan(int n = 0) { return Unit(n).mainFlightPlan; }

  // The en-route entry of a facility found by its ident (the nearest one).
  tFMS_waypoint Facility(const char* ident) {
    nav_->SearchByIdent(0, ident, 0.8377580409572781, 0.19198621771937624);  // 48 N 11 E
    tFMS_waypoint e{};
    EXPECT_GT(nav_->searchCount[0], 0) << ident;
    if (nav_->searchCount[0] > 0) system_->MakeFixLegEntry(nav_->searchResults[0][0], e);
    return e;
  }
  // A plan of these idents, in order.
  void MakePlan(std::initializer_list<const char*> idents, int n = 0) {
    Plan(n).count = 0;
    for (const char* ident : idents) {
      tFMS_waypoint e = Facility(ident);
      system_->InsertPlanEntry(Plan(n), Plan(n).count, e);
    }
  }
  // The plan as its fix idents ("GP" markers as their text, "-" when empty).
  std::vector<std::string> Idents(int n = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < Plan(n).count; ++i) {
      const tFMS_waypoint& e = Plan(n).entries[i];
      const bool marker = std::strncmp(e.leg_code, "GP", 2) == 0;
      out.emplace_back(marker && e.fix.ident[0] == '\0' ? std::string("-") : std::string(e.fix.ident));
    }
    return out;
  }
  std::vector<std::string> Codes(int n = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < Plan(n).count; ++i) out.emplace_back(Plan(n).entries[i].leg_code);
    return out;
  }
  // The "Terminals" record of a procedure by its ID.
  TerminalRow Procedure(int32_t id) {
    TerminalRow t{};
    nav_->FetchRecordById(5, id, nullptr, &t);
    return t;
  }
  // The legs ReadProcedureLegs gives for the procedure.
  std::vector<tFMS_waypoint> Legs(int32_t id, const char* transition = "-----", const char* runway = "---") {
    std::vector<tFMS_waypoint> legs(64);
    int count = 0;
    nav_->ReadProcedureLegs(0, &count, 64, legs.data(), id, transition, runway);
    legs.resize(static_cast<size_t>(count));
    return legs;
  }
  void Insert(int32_t id, const char* transition = "-----", const char* runway = "---", int n = 0) {
    std::vector<tFMS_waypoint> legs = Legs(id, transition, runway);
    system_->InsertProcedureLegs(Unit(n), Plan(n), Procedure(id), static_cast<int>(legs.size()), legs.data());
  }

  Random15 random_{2026};
  std::filesystem::path folder_;
};
