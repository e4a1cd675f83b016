#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "blocks/FMSFlightPlan.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/NavSearchResult.h"
#include "fms/navdata/NavDataRows.h"
#include "framework/BlockSystem.h"
#include "framework/Random.h"
#include "platform/database/OleDb.h"

struct FDESystemData;
struct StatesSystemData;

// Where a record fetch copies the whole row: a record of the fetched table's
// own row type, or nowhere. A record of another table's type is left alone.
// 2 when a plan entry's leg ends at a fixed point, 1 at a computed point, 0
// when it has no end point ("HA" and "HM" end at their fix only with a
// constraint).
uint8_t GetLegEndKind(const tFMS_waypoint& entry);

using NavRowBuffer = std::variant<std::monostate, WaypointRow*, NavaidRow*, AirportRow*, RunwayRow*, TerminalRow*,
                                  tFMS_waypoint*, AirwayRow*, TerminalLegExRow*>;

// Owns the navigation database: opens it on the first normal pass, checks its
// version, loads the four facility tables into the block's arrays and then
// keeps the in-range lists. Every query of the module runs through its one
// command, on the normal worker thread, one at a time.
class CNavDataSystem : public BlockSystem<NavDataSystemData, GetNavDataSystemData, ReleaseNavDataSystemData> {
 public:
  // Tables hold at most this many rows; a larger count from a file is cut here.
  static constexpr int32_t kMaxTableRows = 1'000'000;
  // Airport index of a runway when there are no airports to point at.
  static constexpr uint16_t kNoAirportIndex = 0xFFFF;

  explicit CNavDataSystem(CProp* registry);
  ~CNavDataSystem() override;
  void Update() override;

  void OpenDatabase();
  void NAVSystem();
  // Rows of the executed query, counted by moving through them (at most kMaxTableRows).
  int32_t CountRows();
  void ReadNavaidRow(NavaidRow& row);
  void ReadAirportRow(AirportRow& row);
  void ReadRunwayRow(RunwayRow& row);
  void ReadIlsRow(IlsRow& row);
  void FreeFacilityTables();
  void CloseDatabase();

  // One step of the in-range scan (at most kScanStepEntries array entries).
  void ScanInRangeFacilities();
  void ResetSearchState();
  void ResetWaypointDefinition();

  // Table index 1 "Waypoints", 2 "Navaids", 3 "Airports", 4 "Runways",
  // 5 "Terminals", 6 "TerminalLegs", 12 "Airways", 20 "TerminalLegsEx"; the
  // other indices up to 20 name no table (the summary comes back zeroed),
  // those above 20 leave everything untouched.
  void FetchRecordById(uint8_t table, int32_t id, NavRecordSummary* summary, NavRowBuffer row = {});
  // The unit's first pilot waypoint with that ID, or null.
  PilotWaypointType* FindListEntryById(uint8_t unit, int32_t id);
  // Radians east positive at a position (radians) and altitude (feet) on the GMT date.
  double GetMagneticVariation(double latitude, double longitude, int16_t altitude_ft);

  void ReadWaypointRow(WaypointRow& row);
  void ReadTerminalRow(TerminalRow& row);
  void ReadTerminalLegExRow(TerminalLegExRow& row);
  void ReadAirwayRow(AirwayRow& row);
  // A "TerminalLegs" row as a plan entry with a new random id; the caller
  // sets the entry kind.
  void ReadTerminalLegRow(tFMS_waypoint& row);

  // The legs of a procedure, or of one of its transitions, as the current
  // rows of the command: true on the first row, then NextRow until false
  // (the command is then closed). CloseQuery ends a walk early.
  bool SelectTerminalLegs(int32_t terminal_id, const char* transition = nullptr);
  bool NextRow();
  void CloseQuery();
  // The generator of new plan-entry ids (the module's by default).
  void SetRandom(Random15& random) { random_ = &random; }

  // Ties a unit's pilot-waypoint list to its file and its ID range of
  // "Waypoints". Disabled in the module: returns at once unless the exchange
  // was switched on (tests do).
  void ImportPilotWaypoints(uint8_t unit);
  // Removes the unit's last pilot waypoint with that row ID, the later ones
  // moving up, then runs the exchange; an empty list changes nothing.
  void DeletePilotWaypoint(uint8_t unit, int32_t id);
  // Switch it on before the first pass: the database then opens for writing.
  void EnablePilotWaypointExchange(bool on) { pilotWaypointExchange_ = on; }

  bool IsOpened() const { return opened != 0; }

  // The search by ident (fms/navdata/CNavDataSystemSearch.cpp): every waypoint,
  // navaid and airport of that ident within the unit's ID range (each unit
  // sees the other rows and its own pilot waypoints, never the other unit's)
  // into the unit's list, at most kSearchResultsMax, nearest first. A null
  // ident empties the list; a unit above 1 changes nothing.
  static constexpr uint16_t kSearchResultsMax = 255;
  void SearchByIdent(uint8_t unit, const char* ident, double latitude, double longitude);
  // Orders the unit's list by distance measure (|dlat| + |dlon|) from the
  // position, nearer first; at equal distance airports before navaids before
  // waypoints, otherwise the order stays.
  void SortSearchResultsByDistance(uint8_t unit, double latitude, double longitude);
  static void MakeSearchResult(NavSearchResult& out, const WaypointRow& row, uint8_t kind);
  static void MakeSearchResult(NavSearchResult& out, const NavaidRow& row, uint8_t kind);
  static void MakeSearchResult(NavSearchResult& out, const AirportRow& row, uint8_t kind);
  // Kinds 4 runway, 5 procedure, 6 procedure leg (the leg's fix ident and
  // row ID) and 12 airway; the position of the last three stays as it was.
  static void MakeSearchResult(NavSearchResult& out, const RunwayRow& row, uint8_t kind);
  static void MakeSearchResult(NavSearchResult& out, const TerminalRow& row, uint8_t kind);
  static void MakeSearchResult(NavSearchResult& out, const tFMS_waypoint& leg, uint8_t kind);
  static void MakeSearchResult(NavSearchResult& out, const AirwayRow& row, uint8_t kind);

  // The LIST page's lists (fms/navdata/CNavDataSystemLists.cpp), into the unit's
  // list; a unit above 1 changes nothing. List kind 1 airports, 2 NDBs, 4
  // waypoints, 8 VOR, TACAN and DME stations: the kNearestMax nearest of the
  // whole table (pilot waypoints of both units too) by distance measure;
  // 16: the airways at the waypoint of that row ID (none for a negative
  // one). Any other kind gives an empty list: kinds are compared whole, not
  // as bits.
  static constexpr uint16_t kNearestMax = 254;
  void ListNearestFacilities(uint8_t unit, uint8_t list_kind, double latitude, double longitude,
                             int32_t waypoint_id);
  // Puts the record into the unit's list at its distance, before entries of
  // the same distance. True when the list was full and its farthest entry
  // fell off; a record farther than all of a full list is not taken.
  bool InsertByDistance(uint8_t unit, const NavSearchResult& record, double latitude, double longitude);
  // Every airway with a segment at the waypoint, once each, in the order of
  // the segments; idents at most 6 characters (kind 12).
  void ListAirwaysAtWaypoint(uint8_t unit, int32_t waypoint_id);
  // The current "AirwayLegs" row of the command, columns by position.
  void ReadAirwayLegRow(AirwayLegRecord& out);

  // The waypoints of an airway in airway order, as a chain grown from the
  // start waypoint along the connected segments in both directions (kind 1
  // results). Empty when no segment touches the start waypoint. A damaged
  // database cannot hold the pass for long: at most kAirwaySegmentsMax
  // segments are read and kAirwayLinksMax links built.
  static constexpr int kAirwaySegmentsMax = 4096;
  static constexpr int kAirwayLinksMax = 254;
  struct AirwayLink {
    int32_t waypoint1;
    int32_t waypoint2;  // -1 while the first link has no other end yet
  };
  void ListAirwayWaypoints(uint8_t unit, int32_t airway_id, int32_t start_waypoint_id);
  // One step of the chain building: the segment becomes a link at either end
  // of the chain it touches (chain holds room for kAirwayLinksMax links).
  static void ExtendAirwayChain(const AirwayLegRecord& segment, AirwayLink* chain, int& length);
  static bool IsLegInAirwayChain(const AirwayLegRecord& segment, const AirwayLink* chain, int length);

  // The procedure queries of the DEPARTURE and ARRIVAL pages
  // (fms/navdata/CNavDataSystemProcedures.cpp). The lists go to the unit's search
  // results (unit 0 or 1; another unit changes nothing); a runway text that
  // is null, empty or begins with '-' means no runway, likewise a
  // transition. Every value is bound as a parameter. A query that fails
  // reads as one without rows.
  static constexpr int kProcedureListMax = 1020;
  // Runways of the airport of that ICAO code (result kind 4).
  void QueryAirportRunways(uint8_t unit, const char* airport);
  // "Terminals" rows of the airport and "Proc" (1 STAR, 2 SID, 3 approach)
  // for the runway or for none (kind 5); a SID that names no runway is
  // offered only with legs of the runway's transition.
  void QueryProcedures(uint8_t unit, const char* airport, const char* runway, uint8_t proc);
  // The transition names of a procedure (kind 6): the runway's own
  // transition alone when it has one, else every name but "ALL".
  void QueryTransitions(uint8_t unit, int32_t procedure_id, const char* runway);
  // The legs of the procedure with its common legs, the transition's and the
  // runway's, as plan entries: at most capacity - 1. Nothing happens (count
  // untouched) without a legs array or a transition text.
  void ReadProcedureLegs(uint8_t unit, int* count, int capacity, tFMS_waypoint* legs, int32_t procedure_id,
                         const char* transition, const char* runway);
  // The first row of the code, respectively of the runway; all zero when none.
  void GetAirportRecord(AirportRow& out, const char* airport);
  void GetIlsRecord(IlsRow& out, int32_t runway_id);
  // The result kinds of the procedure lists: 4 runway, 5 procedure (the list
  // flag marks a runway match), 6 transition.
  static void MakeRunwayResult(NavSearchResult& out, const RunwayRow& row);
  static void MakeProcedureResult(NavSearchResult& out, const TerminalRow& row, bool runway_match);
  static void MakeTransitionResult(NavSearchResult& out, const char* transition, int32_t leg_row_id);

  static constexpr uint32_t kRescanPasses = 13800;
  static constexpr int kScanStepEntries = 20;
  static constexpr uint32_t kInRangeMax = 1023;
  static constexpr int kSearchSlots = 265;
  static constexpr int kProcedureSlots = 1024;

  // Search state of the two FMS units, read and written by the FMS and CDU code.
  NavSearchResult searchResults[2][kSearchSlots] = {};
  double searchDistances[2][kSearchSlots] = {};
  uint16_t searchCount[2] = {};
  char searchIdent[2][6] = {};
  PilotWaypointType waypointDefinition = {};
  std::unique_ptr<PilotWaypointType[]> pilotWaypoints[2];
  uint16_t pilotWaypointCount[2] = {};
  NavSearchResult procedureList[kProcedureSlots] = {};
  int32_t procedureCount = 0;

 protected:
  // The column reading rules shared by every row reader: a null column, or an
  // ordinal past the last, gives 0 or an empty text.
  const void* FetchColumn(size_t ordinal);
  void ReadText(size_t ordinal, char* field, size_t capacity);
  int32_t ReadInt32(size_t ordinal);
  uint16_t ReadUInt16(size_t ordinal);
  double ReadReal(size_t ordinal);
  double ReadAngle(size_t ordinal);  // degrees in the row, radians out
  uint8_t ReadByte(size_t ordinal);
  // Executes sql on the one command; false when it could not run.
  bool Execute(const std::string& sql, std::vector<oledb::Parameter> parameters = {});

  StatesSystemData* states_;
  FDESystemData* fde_;
  oledb::CDataSource data_source_;
  oledb::CSession session_;
  oledb::CCommand command_;
  uint32_t column_status_ = 0;
  char column_text_[1024] = {};
  uint16_t column_type_ = 0;
  uint32_t column_length_ = 0;
  uint8_t opened = 0;
  uint32_t scanCursor = 0;
  uint32_t rescanWait = 0;
  uint8_t scanPhase = 0;
  bool pilotWaypointExchange_ = false;
  Random15* random_ = &ModuleRandom();

 private:
  // One facility table: free the old one, execute, count, allocate the array
  // (and what prepare needs for the counted rows), then read at most that
  // many rows. The block's packed handle and count come in by value and go
  // back through publish(handle, count): 0 and 0 while the table is read or
  // after a failure.
  template <class T, class Row, class Publish, class Prepare, class Store>
  bool LoadTable(const char* table, const char* failure, uint32_t old_handle, uint32_t old_count, Publish publish,
                 void (CNavDataSystem::*read)(Row&), Prepare prepare, Store store);
};
