#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/NavDbWriter.h"

// Navigation database files for tests, written with the build tool's writer.
struct NavDbTable {
  std::string name;
  std::vector<std::vector<NavDbWriter::Value>> rows;
};

// The shipped schema (aircraft/nav/schema.sql) and data (aircraft/nav/nd.sql).
std::string NavDbSchemaFile();
std::string NavDbDataFile();

// A database at path: the shipped schema (unless with_schema is false, when
// `sql` alone creates the tables), then `sql`, then the given rows.
// Fails the calling test with the writer's error.
void WriteNavDbFixture(const std::string& path, const std::vector<NavDbTable>& tables, const std::string& sql = "",
                       bool with_schema = true);

// A seeded database of world size: navaids, airports with runways, ILSes on
// some runways and waypoints spread over the globe, the tables in ID order.
// Gives the writer's error, empty on success.
struct WorldNavDbSize {
  int navaids = 20000;
  int airports = 25000;
  int runways_per_airport = 2;
  int ils_every_nth_runway = 5;
  int waypoints = 60000;
  int terminals = 0;  // procedures, each with legs_per_terminal legs (and their extra rows)
  int legs_per_terminal = 8;
  // SIDs of airport 1 that name no runway, three legs each (after the other procedures)
  int busy_airport_sids = 0;
  int airways = 0;
  // Each airway a chain of this many segments through random waypoints
  // (every third stored the other way round); airway 1 has its own length
  // and starts at waypoint 1.
  int segments_per_airway = 10;
  int first_airway_segments = 100;
};
std::string WriteWorldNavDb(const std::string& path, uint32_t seed, const WorldNavDbSize& size = {});
