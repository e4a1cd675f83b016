#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "blocks/NavDataSystemData.h"
#include "fms/NavDataRows.h"
#include "framework/BlockSystem.h"
#include "platform/database/OleDb.h"

struct FDESystemData;
struct StatesSystemData;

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

  void ScanInRangeFacilities();
  void ResetSearchState();

  bool IsOpened() const { return opened != 0; }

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
  bool Execute(const std::string& sql);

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

 private:
  // One facility table: execute, count, allocate the array (and what prepare
  // needs for the counted rows), then read at most that many rows.
  template <class T, class Row, class Prepare, class Store>
  bool LoadTable(const char* table, const char* failure, uint32_t& handle, uint32_t& count,
                 void (CNavDataSystem::*read)(Row&), Prepare prepare, Store store);
};
