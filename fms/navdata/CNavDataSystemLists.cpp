#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"

// The LIST page's lists: the facilities nearest to a position, the airways
// at a waypoint and the waypoints of one airway. Every ID is bound as a
// parameter.

namespace {

constexpr uint8_t kWaypointResult = 1;
constexpr uint8_t kNavaidResult = 2;
constexpr uint8_t kAirportResult = 3;
constexpr uint8_t kAirwayResult = 12;

constexpr uint16_t kNdbFlag = 0x08;
// VOR 1, TACAN 4, 16 and DME 64: an NDB with DME is listed as both.
constexpr uint16_t kVorListFlags = 0x55;

constexpr int kAirwayNameChars = 6;
constexpr int kChainSweeps = 10;

// |dlat| + |dlon| in radians, not scaled by the latitude: a facility 0.01
// east and one 0.01 north rank equal anywhere, as the lists always did.
double DistanceMeasure(const NavSearchResult& r, double latitude, double longitude) {
  return std::fabs(r.lat - latitude) + std::fabs(r.lon - longitude);
}

// A table's row reader with the row type it fills.
template <class R>
struct RowReader {
  using Row = R;
  void (CNavDataSystem::*reader)(R&);
};

}  // namespace

void CNavDataSystem::ListNearestFacilities(uint8_t unit, uint8_t list_kind, double latitude, double longitude,
                                           int32_t waypoint_id) {
  if (unit > 1) return;
  searchCount[unit] = 0;
  // Every row of the table, read, made a result of its kind and put in at
  // its distance when it is taken.
  const auto nearest = [&](const char* sql, auto read, uint8_t result_kind, auto taken) {
    if (Execute(sql) && command_.MoveFirst() == oledb::S_OK) {
      NavSearchResult work{};
      do {
        typename decltype(read)::Row row;
        (this->*read.reader)(row);
        if (!taken(row)) continue;
        MakeSearchResult(work, row, result_kind);
        InsertByDistance(unit, work, latitude, longitude);
      } while (command_.MoveNext() == oledb::S_OK);
    }
    command_.Close();
  };
  const auto always = [](const auto&) { return true; };
  // One list kind at a time: a value with two bits set lists nothing.
  switch (list_kind) {
    case 1:
      nearest("SELECT * FROM Airports", RowReader<AirportRow>{&CNavDataSystem::ReadAirportRow}, kAirportResult,
              always);
      break;
    case 2:
    case 8: {
      const uint16_t flags = list_kind == 2 ? kNdbFlag : kVorListFlags;
      nearest("SELECT * FROM Navaids", RowReader<NavaidRow>{&CNavDataSystem::ReadNavaidRow}, kNavaidResult,
              [flags](const NavaidRow& row) { return (row.kind_flags & flags) != 0; });
      break;
    }
    case 4:
      nearest("SELECT * FROM Waypoints", RowReader<WaypointRow>{&CNavDataSystem::ReadWaypointRow}, kWaypointResult,
              always);
      break;
    case 16:
      if (waypoint_id >= 0) ListAirwaysAtWaypoint(unit, waypoint_id);
      break;
    default: break;
  }
}

bool CNavDataSystem::InsertByDistance(uint8_t unit, const NavSearchResult& record, double latitude,
                                      double longitude) {
  if (unit > 1) return false;
  const int count = std::min<int>(searchCount[unit], kNearestMax);
  double* distances = searchDistances[unit];
  NavSearchResult* results = searchResults[unit];
  const double d = DistanceMeasure(record, latitude, longitude);
  // The list is in ascending order: the first entry not nearer than d.
  const int p = static_cast<int>(std::lower_bound(distances, distances + count, d) - distances);
  if (p >= kNearestMax) return false;
  const bool full = count == kNearestMax;
  const int moved = (full ? count - 1 : count) - p;
  std::memmove(&results[p + 1], &results[p], static_cast<size_t>(moved) * sizeof *results);
  std::memmove(&distances[p + 1], &distances[p], static_cast<size_t>(moved) * sizeof *distances);
  results[p] = record;
  distances[p] = d;
  if (full) return true;
  searchCount[unit] = static_cast<uint16_t>(count + 1);
  return false;
}

void CNavDataSystem::ReadAirwayLegRow(AirwayLegRecord& out) {
  std::memset(&out, 0, sizeof out);
  out.legId = ReadInt32(1);
  out.airwayId = ReadInt32(2);
  char first[2];
  ReadText(3, first, sizeof first);
  out.textColumn3 = first[0];
  out.waypoint1Id = ReadInt32(4);
  out.waypoint2Id = ReadInt32(5);
  out.byteColumn6 = ReadByte(6);
  out.byteColumn7 = ReadByte(7);
}

void CNavDataSystem::ListAirwaysAtWaypoint(uint8_t unit, int32_t waypoint_id) {
  if (unit > 1) return;
  uint16_t& count = searchCount[unit];
  NavSearchResult* results = searchResults[unit];
  count = 0;
  if (Execute("SELECT * FROM AirwayLegs WHERE Waypoint1ID = ? OR Waypoint2ID = ?", {waypoint_id, waypoint_id}) &&
      command_.MoveFirst() == oledb::S_OK) {
    do {
      AirwayLegRecord leg;
      ReadAirwayLegRow(leg);
      // An airway with segments at both sides of the waypoint is listed once.
      const bool listed = std::any_of(results, results + count,
                                      [&](const NavSearchResult& r) { return r.rowId == leg.airwayId; });
      if (listed) continue;
      NavSearchResult& r = results[count];
      r.ident[0] = '\0';
      r.kind = kAirwayResult;
      r.rowId = leg.airwayId;
      if (count < kSearchResultsMax) ++count;
    } while (command_.MoveNext() == oledb::S_OK);
  }
  command_.Close();

  // The names: one query each. An airway without its row keeps no ident.
  for (uint16_t i = 0; i < count; ++i) {
    NavSearchResult& r = results[i];
    const int32_t airway_id = r.rowId;
    if (Execute("SELECT * FROM Airways WHERE ID = ?", {airway_id}) && command_.MoveFirst() == oledb::S_OK) {
      AirwayRow row;
      ReadAirwayRow(row);
      CopyText(r.ident, sizeof r.ident, row.name, kAirwayNameChars);
    }
    command_.Close();
  }
}

bool CNavDataSystem::IsLegInAirwayChain(const AirwayLegRecord& segment, const AirwayLink* chain, int length) {
  const int32_t a = segment.waypoint1Id, b = segment.waypoint2Id;
  for (int i = 0; i < length; ++i) {
    if ((chain[i].waypoint1 == a && chain[i].waypoint2 == b) || (chain[i].waypoint1 == b && chain[i].waypoint2 == a))
      return true;
  }
  return false;
}

void CNavDataSystem::ExtendAirwayChain(const AirwayLegRecord& segment, AirwayLink* chain, int& length) {
  if (length < 1 || IsLegInAirwayChain(segment, chain, length)) return;
  const int32_t a = segment.waypoint1Id, b = segment.waypoint2Id;
  AirwayLink& first = chain[0];
  if (first.waypoint2 == -1) {
    if (first.waypoint1 == a) {
      first.waypoint2 = b;
    } else if (first.waypoint1 == b) {
      first.waypoint2 = a;
    }
    return;
  }
  // A full chain grows no further.
  if (length >= kAirwayLinksMax) return;
  const int32_t last_end = chain[length - 1].waypoint2;
  if (last_end == a || last_end == b) {
    chain[length] = {last_end, last_end == a ? b : a};
    ++length;
    return;
  }
  const int32_t first_end = first.waypoint1;
  if (first_end == a || first_end == b) {
    std::memmove(&chain[1], &chain[0], static_cast<size_t>(length) * sizeof *chain);
    chain[0] = {first_end == a ? b : a, first_end};
    ++length;
  }
}

void CNavDataSystem::ListAirwayWaypoints(uint8_t unit, int32_t airway_id, int32_t start_waypoint_id) {
  if (unit > 1) return;
  uint16_t& count = searchCount[unit];
  count = 0;

  std::vector<AirwayLegRecord> segments;
  if (Execute("SELECT TOP " + std::to_string(kAirwaySegmentsMax) + " * FROM AirwayLegs WHERE AirwayID = ?",
              {airway_id}) &&
      command_.MoveFirst() == oledb::S_OK) {
    do {
      segments.emplace_back();
      ReadAirwayLegRow(segments.back());
    } while (segments.size() < static_cast<size_t>(kAirwaySegmentsMax) && command_.MoveNext() == oledb::S_OK);
  }
  command_.Close();

  // Each sweep offers every segment forwards, then backwards, so the chain
  // grows from the start in both directions whatever the order of the rows.
  AirwayLink chain[kAirwayLinksMax];
  int length = 1;
  chain[0] = {start_waypoint_id, -1};
  for (int sweep = 0; sweep < kChainSweeps; ++sweep) {
    for (const AirwayLegRecord& s : segments) ExtendAirwayChain(s, chain, length);
    for (auto s = segments.rbegin(); s != segments.rend(); ++s) ExtendAirwayChain(*s, chain, length);
  }
  if (chain[0].waypoint2 == -1) return;

  NavSearchResult* results = searchResults[unit];
  for (int i = 0; i < length; ++i) results[i].rowId = chain[i].waypoint1;
  results[length].rowId = chain[length - 1].waypoint2;
  count = static_cast<uint16_t>(length + 1);

  for (uint16_t i = 0; i < count; ++i) {
    NavSearchResult& r = results[i];
    WaypointRow row{};
    const int32_t waypoint_id = r.rowId;
    row.ID = waypoint_id;  // a waypoint the table lacks keeps its ID, without ident or place
    if (Execute("SELECT * FROM Waypoints WHERE ID = ?", {waypoint_id}) && command_.MoveFirst() == oledb::S_OK)
      ReadWaypointRow(row);
    command_.Close();
    MakeSearchResult(r, row, kWaypointResult);
  }
}
