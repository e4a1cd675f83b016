#include "tests/support/NavDbFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "framework/Random.h"
#include "tests/support/SourcePaths.h"

std::string NavDbSchemaFile() { return std::string(SourceDir()) + "/aircraft/nav/schema.sql"; }
std::string NavDbDataFile() { return std::string(SourceDir()) + "/aircraft/nav/nd.sql"; }

void WriteNavDbFixture(const std::string& path, const std::vector<NavDbTable>& tables, const std::string& sql,
                       bool with_schema) {
  NavDbWriter writer(path);
  if (with_schema) writer.ExecFile(NavDbSchemaFile());
  if (!sql.empty()) writer.Exec(sql);
  for (const NavDbTable& t : tables) {
    for (const auto& row : t.rows) writer.Insert(t.name, row);
  }
  writer.Commit();
  ASSERT_EQ(writer.error(), "");
}

namespace {

// A uniform value in [lo, hi) from two 15-bit draws.
double Uniform(Random15& r, double lo, double hi) {
  const double u = (r.Next() * 32768.0 + r.Next()) / (32768.0 * 32768.0);
  return lo + (hi - lo) * u;
}

std::string Ident(Random15& r, int letters) {
  std::string s;
  for (int i = 0; i < letters; ++i) s += static_cast<char>('A' + r.Next() % 26);
  return s;
}

// A frequency in the stored form: its decimal digits written as hexadecimal.
int64_t Encode(int64_t decimal_digits) {
  int64_t out = 0;
  int shift = 0;
  for (; decimal_digits > 0; decimal_digits /= 10, shift += 4) out |= (decimal_digits % 10) << shift;
  return out;
}

}  // namespace

std::string WriteWorldNavDb(const std::string& path, uint32_t seed, const WorldNavDbSize& size) {
  using V = NavDbWriter::Value;
  Random15 r(seed);
  NavDbWriter w(path);
  w.ExecFile(NavDbSchemaFile());
  w.Exec("INSERT INTO config (val) VALUES ('WORLD'), ('2406'), ('2406-01');");
  for (int i = 1; i <= size.navaids; ++i) {
    const int type = 1 + r.Next() % 9;
    const bool ndb = type == 5 || type == 7;
    const int64_t digits = ndb ? (200 + r.Next() % 1500) * 10000 : (10800 + r.Next() % 1000 * 5) * 100;
    w.Insert("Navaids", {V{int64_t{i}}, V{Ident(r, ndb ? 2 : 3)}, V{int64_t{type}}, V{"NAVAID " + std::to_string(i)},
                         V{Encode(digits)}, V{int64_t{130}}, V{std::string(1, "HLBT"[r.Next() % 4])},
                         V{Uniform(r, -80, 80)}, V{Uniform(r, -180, 180)}, V{int64_t{r.Next() % 9000}}});
  }
  int64_t runway_id = 0, ils_id = 0;
  std::string first_icao;                  // airport 1, where the busy airport's SIDs go
  std::vector<std::string> first_runways;  // its runway designators
  for (int a = 1; a <= size.airports; ++a) {
    const double lat = Uniform(r, -70, 70), lon = Uniform(r, -180, 180);
    const int64_t elevation = r.Next() % 8000;
    const std::string icao = Ident(r, 4);
    if (a == 1) first_icao = icao;
    w.Insert("Airports", {V{int64_t{a}}, V{"AIRPORT " + std::to_string(a)}, V{icao}, V{std::string("WW")},
                          V{lat}, V{lon}, V{elevation}});
    for (int k = 0; k < size.runways_per_airport; ++k) {
      ++runway_id;
      const double heading = Uniform(r, 0, 360);
      const std::string designator = std::to_string(1 + r.Next() % 36);
      if (a == 1) first_runways.push_back(designator);
      w.Insert("Runways", {V{runway_id}, V{int64_t{a}}, V{designator}, V{heading},
                           V{int64_t{4000 + r.Next() % 8000}}, V{int64_t{148}}, V{std::string("ASP")},
                           V{lat + Uniform(r, -0.01, 0.01)}, V{lon + Uniform(r, -0.01, 0.01)}, V{elevation}});
      if (runway_id % size.ils_every_nth_runway != 0) continue;
      ++ils_id;
      w.Insert("ILSes", {V{ils_id}, V{runway_id}, V{Encode((10810 + r.Next() % 200 * 5) * 100)}, V{3.0}, V{lat}, V{lon},
                         V{int64_t{1}}, V{"I" + Ident(r, 3)}, V{heading}, V{int64_t{50}}, V{int64_t{1}}, V{elevation},
                         V{lat + 0.005}, V{lon + 0.005}, V{lat + 0.005}, V{lon + 0.005}});
    }
  }
  for (int i = 1; i <= size.waypoints; ++i) {
    const std::string ident = Ident(r, 5);
    w.Insert("Waypoints", {V{int64_t{i}}, V{ident}, V{int64_t{0}}, V{ident}, V{Uniform(r, -80, 80)},
                           V{Uniform(r, -180, 180)}});
  }
  int64_t leg_id = 0;
  for (int t = 1; t <= size.terminals; ++t) {
    const int64_t airport = 1 + t % std::max(size.airports, 1);
    w.Insert("Terminals", {V{int64_t{t}}, V{airport}, V{int64_t{1 + t % 3}}, V{Ident(r, 4)}, V{Ident(r, 5) + "1A"},
                           V{std::string("PROCEDURE")}, V{std::to_string(1 + r.Next() % 36)}, V{int64_t{0}}});
    for (int k = 0; k < size.legs_per_terminal; ++k) {
      ++leg_id;
      const double lat = Uniform(r, -70, 70), lon = Uniform(r, -180, 180);
      const int64_t type = 65 + r.Next() % 3;
      const std::string fix = Ident(r, 5);
      w.Insert("TerminalLegs", {V{leg_id}, V{int64_t{t}}, V{type}, V{std::string("ALL")},
                                V{std::string("TF")}, V{int64_t{1 + r.Next() % 1000}}, V{lat}, V{lon},
                                V{std::string("L")}, V{int64_t{0}}, V{0.0}, V{0.0}, V{0.0}, V{0.0},
                                V{Uniform(r, 0, 360)}, V{Uniform(r, 0, 30)}, V{std::to_string(r.Next() % 150) + "00A"},
                                V{fix}, V{int64_t{0}}, V{0.0}, V{0.0}});
      w.Insert("TerminalLegsEx", {V{leg_id}, V{int64_t{r.Next() % 2}}, V{int64_t{0}}});
    }
  }
  // The busy airport's SIDs name no runway: each is offered for a runway by
  // its first leg, which belongs to the transition of one of airport 1's
  // runways, the first and the others in turn.
  for (int k = 0; k < size.busy_airport_sids && !first_runways.empty(); ++k) {
    const int64_t t = size.terminals + 1 + k;
    w.Insert("Terminals", {V{t}, V{int64_t{1}}, V{int64_t{2}}, V{first_icao}, V{Ident(r, 5) + "1B"},
                           V{std::string("DEPARTURE")}, V{nullptr}, V{int64_t{0}}});
    const std::string runway_transition = "RW" + first_runways[static_cast<size_t>(k) % first_runways.size()];
    for (int leg = 0; leg < 3; ++leg) {
      ++leg_id;
      w.Insert("TerminalLegs", {V{leg_id}, V{t}, V{int64_t{1}}, V{leg == 0 ? runway_transition : std::string("ALL")},
                                V{std::string(leg == 0 ? "CA" : "TF")}, V{int64_t{1 + r.Next() % 1000}},
                                V{Uniform(r, -70, 70)}, V{Uniform(r, -180, 180)}, V{nullptr}, V{int64_t{0}}, V{0.0},
                                V{0.0}, V{0.0}, V{0.0}, V{0.0}, V{0.0}, V{std::string("5000A")}, V{Ident(r, 5)},
                                V{int64_t{0}}, V{0.0}, V{0.0}});
    }
  }
  int64_t airway_leg_id = 0;
  for (int a = 1; a <= size.airways; ++a) {
    w.Insert("Airways", {V{int64_t{a}}, V{"UL" + std::to_string(a)}});
    if (size.waypoints < 1) continue;
    const int segments = a == 1 ? size.first_airway_segments : size.segments_per_airway;
    int64_t from = a == 1 ? 1 : 1 + (r.Next() * 32768 + r.Next()) % size.waypoints;
    for (int k = 0; k < segments; ++k) {
      const int64_t to = 1 + (r.Next() * 32768 + r.Next()) % size.waypoints;
      ++airway_leg_id;
      const bool reversed = k % 3 == 2;
      w.Insert("AirwayLegs", {V{airway_leg_id}, V{int64_t{a}}, V{std::string("B")}, V{reversed ? to : from},
                              V{reversed ? from : to}, V{int64_t{k == 0 ? 1 : 0}},
                              V{int64_t{k == segments - 1 ? 1 : 0}}});
      from = to;
    }
  }
  w.Commit();
  return w.error();
}
