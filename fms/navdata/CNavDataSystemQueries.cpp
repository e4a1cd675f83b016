/*
 * Fetches one database row by table number and ID and turns it into a common summary, a typed
 * record or both. FetchRecordById runs the statement, and the reader for that table then takes
 * columns of the current row by position, so a reader may run only while command_ stands on a row
 * of its own table. The code here also finds entries in the pilot lists held in memory and works
 * out magnetic variation for the date in the states record.
 */
#include <cstring>
#include <string>

#include "blocks/StatesSystemData.h"
#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"
#include "framework/CStatesSystem.h"
#include "framework/MagneticVariation.h"

namespace {

constexpr double kFeetPerKilometre = 3280.8399;

// The numbers 1 to 6 agree with the kinds of the search results. A new table needs its number both
// here and in the switch of FetchRecordById; a number not listed gives null, and no query is run.
const char* TableName(uint8_t table) {
  switch (table) {
    case 1: return "Waypoints";
    case 2: return "Navaids";
    case 3: return "Airports";
    case 4: return "Runways";
    case 5: return "Terminals";
    case 6: return "TerminalLegs";
    case 12: return "Airways";
    case 20: return "TerminalLegsEx";
    default: return nullptr;
  }
}

// The row goes to the caller's record only when it is of this table's type.
template <class Row>
void StoreRow(const NavRowBuffer& buffer, const Row& row) {
  // get_if gives null when the buffer holds a pointer to another type, so table 5 with a
  // WaypointRow pointer copies nothing. The record is copied as bytes, so row types must not gain
  // members that own memory.
  if (Row* const* out = std::get_if<Row*>(&buffer); out && *out) std::memcpy(*out, &row, sizeof row);
}

}  // namespace

// When no row is found the summary is all zero and the caller's record is untouched, so a caller
// that reads the record afterwards must clear it beforehand. A table number above 20 returns
// before the summary is cleared. Since the command is shared, this must not be called inside a
// walk over rows.
void CNavDataSystem::FetchRecordById(uint8_t table, int32_t id, NavRecordSummary* summary, NavRowBuffer row) {
  if (table > 20) return;
  if (summary) std::memset(summary, 0, sizeof *summary);
  const char* name = TableName(table);
  if (!name) return;
  // The ID is bound, never written into the statement's text.
  if (!Execute(std::string("SELECT * FROM ") + name + " WHERE ID = ?", {id}) || command_.MoveFirst() != oledb::S_OK) {
    command_.Close();
    return;
  }
  NavRecordSummary s{};
  s.table = table;
  s.ID = id;
  switch (table) {
    case 1: {
      WaypointRow r;
      ReadWaypointRow(r);
      CopyText(s.name, sizeof s.name, r.name);
      CopyText(s.ident, sizeof s.ident, r.ident, 5);
      s.latitude = r.latitude;
      s.longitude = r.longitude;
      StoreRow(row, r);
      break;
    }
    case 2: {
      NavaidRow r;
      ReadNavaidRow(r);
      CopyText(s.name, sizeof s.name, r.name);
      CopyText(s.ident, sizeof s.ident, r.ident, 5);
      s.latitude = r.latitude;
      s.longitude = r.longitude;
      s.frequency = r.frequency;
      s.elevation_ft = r.elevation_ft;
      s.kind = r.kind_flags;
      StoreRow(row, r);
      break;
    }
    case 3: {
      AirportRow r;
      ReadAirportRow(r);
      CopyText(s.name, sizeof s.name, r.name);
      CopyText(s.ident, sizeof s.ident, r.icao, 5);
      s.latitude = r.latitude;
      s.longitude = r.longitude;
      s.elevation_ft = r.elevation_ft;
      StoreRow(row, r);
      break;
    }
    case 4: {
      RunwayRow r;
      ReadRunwayRow(r);
      CopyText(s.ident, sizeof s.ident, r.designator, 4);
      s.latitude = r.latitude;
      s.longitude = r.longitude;
      s.elevation_ft = r.elevation_ft;
      StoreRow(row, r);
      break;
    }
    case 5: {
      TerminalRow r;
      ReadTerminalRow(r);
      CopyText(s.name, sizeof s.name, r.name, 11);
      // Here the ident is the runway and the name is the procedure's, whereas a procedure's search
      // result carries the procedure name as its ident.
      CopyText(s.ident, sizeof s.ident, r.runway, 3);
      s.kind = r.procedure_kind;
      StoreRow(row, r);
      break;
    }
    case 6: {
      tFMS_waypoint r;
      ReadTerminalLegRow(r);
      CopyText(s.ident, sizeof s.ident, r.transition, 5);
      s.kind = r.entry_kind;
      StoreRow(row, r);
      break;
    }
    case 12: {
      AirwayRow r;
      ReadAirwayRow(r);
      CopyText(s.ident, sizeof s.ident, r.name, 6);
      StoreRow(row, r);
      break;
    }
    case 20: {
      TerminalLegExRow r;
      ReadTerminalLegExRow(r);
      s.kind = r.column2;
      StoreRow(row, r);
      break;
    }
    default: break;
  }
  if (summary) *summary = s;
  command_.Close();
}

// The pointer leads into the unit's own list. ResetSearchState frees that list and
// DeletePilotWaypoint moves entries within it, so the pointer must not be kept across either call.
PilotWaypointType* CNavDataSystem::FindListEntryById(uint8_t unit, int32_t id) {
  if (unit > 1 || !pilotWaypoints[unit]) return nullptr;
  for (uint16_t i = 0; i < pilotWaypointCount[unit]; ++i) {
    if (pilotWaypoints[unit][i].ID == id) return &pilotWaypoints[unit][i];
  }
  return nullptr;
}

double CNavDataSystem::GetMagneticVariation(double latitude, double longitude, int16_t altitude_ft) {
  // The states record holds the month as 1..12, as the model takes it.
  int year2 = 0, month = 1, day = 1;
  if (states_) {
    // One whole copy: a date read field by field at a carry could mix two days.
    const StatesTimeType gmt = ReadGmtTime(*states_);
    year2 = gmt.year - 2000;
    month = gmt.month;
    day = gmt.day_of_the_month;
  }
  // An altitude of 1000 ft becomes 1000 / 3280.8399, about 0.3048 km. The year counts from 2000,
  // so 2024 is passed as 24; without a states record the date is 1 January 2000.
  return MagneticVariationAt(latitude, longitude, altitude_ft / kFeetPerKilometre, year2, month, day);
}

void CNavDataSystem::ReadWaypointRow(WaypointRow& row) {
  // Fields that no column fills must read as 0, because StoreRow copies the whole record to the
  // caller.
  std::memset(&row, 0, sizeof row);
  ReadText(4, row.name, sizeof row.name);
  ReadText(2, row.ident, sizeof row.ident);
  row.latitude = ReadAngle(5);
  row.longitude = ReadAngle(6);
  row.ID = ReadInt32(1);
}

void CNavDataSystem::ReadTerminalRow(TerminalRow& row) {
  std::memset(&row, 0, sizeof row);
  // The 32-bit value is cut to 8 bits, so 258 would come out as 2.
  row.procedure_kind = static_cast<uint8_t>(ReadInt32(3));
  ReadText(5, row.name, sizeof row.name);
  ReadText(4, row.icao, sizeof row.icao);
  // QueryProcedures takes an empty runway here to mean that the procedure names none.
  ReadText(7, row.runway, sizeof row.runway);
  row.ID = ReadInt32(1);
  row.column8 = ReadInt32(8);
}

void CNavDataSystem::ReadTerminalLegExRow(TerminalLegExRow& row) {
  std::memset(&row, 0, sizeof row);
  // ReadProcedureLegs passes this value on as the leg's fly_over.
  row.column2 = ReadByte(2);
  row.ID = ReadInt32(1);
}

void CNavDataSystem::ReadAirwayRow(AirwayRow& row) {
  std::memset(&row, 0, sizeof row);
  row.ID = ReadInt32(1);
  ReadText(2, row.name, sizeof row.name);
}
