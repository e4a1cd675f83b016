#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"

namespace {

// Pilot waypoints: IDs 1,000,000..1,999,999 belong to unit 0, 2,000,000..
// 2,999,999 to unit 1.
constexpr int32_t kUnit0PilotFirst = 1'000'000;
constexpr int32_t kUnit1PilotFirst = 2'000'000;
constexpr int kIdentChars = 5;
constexpr int kAirportIdentChars = 4;
constexpr int kNameChars = 11;

// Facilities at the same distance: airports first, then navaids, then
// waypoints and the other kinds.
int KindRank(uint8_t kind) {
  switch (kind) {
    case 0: return 0;
    case 3: return 1;
    case 2: return 2;
    case 1: return 3;
    case 4: return 4;
    case 5: return 5;
    case 6: return 6;
    default: return 7;
  }
}

void FillResult(NavSearchResult& out, uint8_t kind, const char* ident, size_t ident_chars, const char* name,
                double lat, double lon, int32_t id) {
  out.kind = kind;
  out.magVar = 0.0;
  CopyText(out.ident, sizeof out.ident, ident, ident_chars);
  CopyText(out.name, sizeof out.name, name, kNameChars);
  out.lat = lat;
  out.lon = lon;
  out.rowId = id;
}

}  // namespace

void CNavDataSystem::MakeSearchResult(NavSearchResult& out, const WaypointRow& row, uint8_t kind) {
  FillResult(out, kind, row.ident, kIdentChars, row.name, row.latitude, row.longitude, row.ID);
}
void CNavDataSystem::MakeSearchResult(NavSearchResult& out, const NavaidRow& row, uint8_t kind) {
  FillResult(out, kind, row.ident, kIdentChars, row.name, row.latitude, row.longitude, row.ID);
}
void CNavDataSystem::MakeSearchResult(NavSearchResult& out, const AirportRow& row, uint8_t kind) {
  FillResult(out, kind, row.icao, kAirportIdentChars, row.name, row.latitude, row.longitude, row.ID);
}

// The other kinds have no name, and a procedure, a leg and an airway no
// position of their own: those fields keep what the record held.
namespace {
constexpr int kProcedureIdentChars = 9;

void FillUnplaced(NavSearchResult& out, uint8_t kind, const char* ident, size_t ident_chars, int32_t id) {
  out.kind = kind;
  out.magVar = 0.0;
  std::memset(out.name, 0, sizeof out.name);
  CopyText(out.ident, sizeof out.ident, ident, ident_chars);
  out.rowId = id;
}
}  // namespace

void CNavDataSystem::MakeSearchResult(NavSearchResult& out, const RunwayRow& row, uint8_t kind) {
  FillUnplaced(out, kind, row.designator, kAirportIdentChars, row.ID);
  out.lat = row.latitude;
  out.lon = row.longitude;
}
void CNavDataSystem::MakeSearchResult(NavSearchResult& out, const TerminalRow& row, uint8_t kind) {
  FillUnplaced(out, kind, row.name, kProcedureIdentChars, row.ID);
}
void CNavDataSystem::MakeSearchResult(NavSearchResult& out, const tFMS_waypoint& leg, uint8_t kind) {
  FillUnplaced(out, kind, leg.fix.ident, kIdentChars, leg.leg_row_id);
}
// The list of airways keeps 6 characters of a name; a result made here 5.
void CNavDataSystem::MakeSearchResult(NavSearchResult& out, const AirwayRow& row, uint8_t kind) {
  FillUnplaced(out, kind, row.name, kIdentChars, row.ID);
}

void CNavDataSystem::SearchByIdent(uint8_t unit, const char* ident, double latitude, double longitude) {
  if (unit > 1) return;
  searchCount[unit] = 0;
  if (!ident) return;
  CopyText(searchIdent[unit], sizeof searchIdent[unit], ident, kIdentChars);

  // The ident and the ID bounds are bound as parameters, never written into
  // the statement's text.
  const std::string key(ident);
  const std::string range = unit == 0 ? " AND ID < ?" : " AND (ID < ? OR ID > ?)";
  std::vector<oledb::Parameter> parameters{key};
  if (unit == 0) {
    parameters.emplace_back(kUnit1PilotFirst);
  } else {
    parameters.emplace_back(kUnit0PilotFirst);
    parameters.emplace_back(kUnit1PilotFirst - 1);
  }

  // The list keeps the first rows found, so each query asks the database for
  // no more rows than the list still has room for: an ident of a million rows
  // costs no more than one of 255.
  uint16_t& count = searchCount[unit];
  const auto collect = [&](const char* from, auto read) {
    if (count >= kSearchResultsMax) return;
    const std::string sql = "SELECT TOP " + std::to_string(kSearchResultsMax - count) + " * FROM " + from + range;
    if (Execute(sql, parameters) && command_.MoveFirst() == oledb::S_OK) {
      do {
        read(searchResults[unit][count]);
        ++count;
      } while (count < kSearchResultsMax && command_.MoveNext() == oledb::S_OK);
    }
    command_.Close();
  };
  collect("Waypoints WHERE Ident = ?", [this](NavSearchResult& out) {
    WaypointRow row;
    ReadWaypointRow(row);
    MakeSearchResult(out, row, 1);
  });
  collect("Navaids WHERE Ident = ?", [this](NavSearchResult& out) {
    NavaidRow row;
    ReadNavaidRow(row);
    MakeSearchResult(out, row, 2);
  });
  collect("Airports WHERE ICAO = ?", [this](NavSearchResult& out) {
    AirportRow row;
    ReadAirportRow(row);
    MakeSearchResult(out, row, 3);
  });

  SortSearchResultsByDistance(unit, latitude, longitude);
}

void CNavDataSystem::SortSearchResultsByDistance(uint8_t unit, double latitude, double longitude) {
  if (unit > 1) return;
  const int count = searchCount[unit] < kSearchResultsMax ? searchCount[unit] : kSearchResultsMax;
  NavSearchResult* results = searchResults[unit];
  double* distances = searchDistances[unit];
  for (int i = 0; i < count; ++i)
    distances[i] = std::fabs(results[i].lat - latitude) + std::fabs(results[i].lon - longitude);

  // Neighbours are exchanged from the end toward the start. Distance decides
  // first and the kind only between equal distances, so the order is the same
  // whatever the number of passes; equal entries keep their order.
  const auto after = [&](int a, int b) {
    if (distances[a] != distances[b]) return distances[a] > distances[b];
    return KindRank(results[b].kind) < KindRank(results[a].kind);
  };
  for (int pass = 0; pass < count - 1; ++pass) {
    bool exchanged = false;
    for (int i = count - 1; i > 0; --i) {
      if (!after(i - 1, i)) continue;
      std::swap(results[i - 1], results[i]);
      std::swap(distances[i - 1], distances[i]);
      exchanged = true;
    }
    if (!exchanged) break;
  }
}
