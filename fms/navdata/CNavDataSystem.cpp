/*
 * Loads the navigation database into arrays that other code reaches through handles and counts in
 * the shared data block. The first Update opens the database, lets NAVSystem copy navaids,
 * airports, runways and ILSes, and resets the scan; each Update then goes on to scan for
 * facilities in range. LoadTable runs one query per table, a Read...Row method turns columns into
 * a plain row, and a small function stores that row in the array. Runways need the airports loaded
 * first, and ILSes need the runways. One command object and one set of column fields serve every
 * query, so queries cannot overlap.
 */
#include "fms/navdata/CNavDataSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "framework/InstallPath.h"
#include "fms/navdata/NavDataFields.h"
#include "platform/win32/MessageBox.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr const char* kLinkName = "NavData Link";
// Tried in this order; the first provider that opens the file is used.
constexpr const char* kProviders[] = {"Microsoft.Jet.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0"};
constexpr uint16_t kMinimumVersion = 1406;

bool HasRecordNamed(const CProp& registry, const char* name) {
  for (int32_t i = 0; i < registry.count(); ++i) {
    if (std::strcmp(registry.nameAt(i), name) == 0) return true;
  }
  return false;
}

// Truncation towards zero kept in 16 bits, as a 32-bit conversion would give;
// a value outside the 32-bit range gives 0.
uint16_t TruncateToU16(double x) {
  // The negated test also sends NaN to 0. Going through 64 bits keeps the conversion defined, and
  // the narrowing keeps the low 16 bits: 70000 gives 4464 and -1.5 gives 65535.
  if (!(x > -2147483649.0 && x < 2147483648.0)) return 0;
  return static_cast<uint16_t>(static_cast<int64_t>(x));
}

template <class T>
T* ResolveArray(uint32_t handle) {
  return HandleTable<T>::Resolve(handle);
}

// The block's handle and count are packed fields: they are passed by value,
// and the caller clears them.
template <class T>
void FreeArray(uint32_t handle) {
  // The pointer has to be fetched before the release, after which the handle no longer leads to
  // it.
  delete[] HandleTable<T>::Resolve(handle);
  HandleTable<T>::Release(handle);
}

// An array of n records registered under a handle; n of 0 is an empty table
// (handle 0), not a failure. Null on failure.
template <class T>
bool AllocateArray(int32_t n, uint32_t& handle, T*& array) {
  handle = 0;
  array = nullptr;
  if (n <= 0) return true;
  // The trailing parentheses zero the records, so fields that a store function does not set read
  // as 0.
  array = new (std::nothrow) T[static_cast<size_t>(n)]();
  if (!array) return false;
  handle = HandleTable<T>::Register(array);
  // Handle 0 means no table, so a registration that returns it has failed and the array must be
  // freed here.
  if (handle == 0) {
    delete[] array;
    array = nullptr;
    return false;
  }
  return true;
}

constexpr auto kNoPreparation = [](int32_t) { return true; };

}  // namespace

// The type picks the base bits and the class letter adds exactly one of 0x0100, 0x0200 and 0x0400.
// Type 4 with 'H' gives 0x0141; an unknown type with another letter gives 0x0401. ReadNavaidRow
// relies on bit 0x0008 to scale the frequency.
uint16_t NavaidKindFlags(int32_t type, uint8_t class_letter) {
  uint16_t flags = 0x0001;
  switch (type) {
    case 2: flags = 0x0045; break;
    case 3: flags = 0x0044; break;
    case 4: flags = 0x0041; break;
    case 5: flags = 0x0008; break;
    case 7: flags = 0x0048; break;
    case 9: flags = 0x0040; break;
    default: break;
  }
  if (class_letter == 'H' || class_letter == 'B') {
    flags |= 0x0100;
  } else if (class_letter == 'L') {
    flags |= 0x0200;
  } else {
    flags |= 0x0400;
  }
  return flags;
}

uint32_t DecodeStoredFrequency(int32_t stored) {
  char hex[16];
  // The stored number carries its decimal digits as hexadecimal ones. 0x1103000 prints as
  // "1103000", is read back as 1103000 and yields 11030. Reading stops at the first letter, so a
  // value such as 0xFFFFFFFF gives 0.
  std::snprintf(hex, sizeof hex, "%X", static_cast<uint32_t>(stored));
  uint32_t value = 0;
  for (const char* p = hex; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
  return value / 100;  // at most 8 digits: no overflow
}

CNavDataSystem::CNavDataSystem(CProp* registry) : BlockSystem(registry, 0) {
  states_ = GetStatesSystemData(registry);
  fde_ = GetFDESystemData(registry);
  // Nothing is read yet; the database is opened by the first Update.
  opened = 0;
  if (!HasRecordNamed(*registry, kLinkName)) registry->addObject(kLinkName, this);
  constructed = 1;
}

CNavDataSystem::~CNavDataSystem() {
  registry_->removeObject(kLinkName);
  // The tables live in the block and are freed through its handles, independently of the database
  // connection, which is closed last.
  FreeFacilityTables();
  CloseDatabase();
}

void CNavDataSystem::Update() {
  if (!opened) {
    OpenDatabase();
    rescanWait = 0;
    scanCursor = 0;
    scanPhase = 0;
    NAVSystem();
    ResetSearchState();
    // Set whether or not the database could be opened, so a missing file is reported once and not
    // tried again at each Update.
    opened = 1;
  }
  ScanInRangeFacilities();
}

void CNavDataSystem::OpenDatabase() {
  if (!block_) return;
  // There is no COM apartment here: the database objects simply stay on this thread.
  const std::string path = InstallPath(states_ ? states_->installFolder : "", "\\nav\\nd.mdb");
  // Starting from a failure code makes the test after the loop hold even if no provider was tried.
  oledb::HRESULT hr = oledb::E_FAIL;
  for (const char* provider : kProviders) {
    std::string init = std::string("Provider=") + provider + ";Data Source=" + oledb::QuoteInitValue(path) +
                       ";User ID=admin;Password=;";
    // Only the pilot-waypoint exchange writes; otherwise the file is only read.
    if (pilotWaypointExchange_) init += "Mode=ReadWrite;";
    hr = data_source_.OpenFromInitializationString(init);
    if (hr == oledb::S_OK) break;
  }
  // Both attempts failed: say so once and leave everything empty.
  if (hr != oledb::S_OK || session_.Open(data_source_) != oledb::S_OK) {
    LogBaseError(("Nav System: could not open the navigation database " + path).c_str());
    CloseDatabase();
    return;
  }

  // Room for seven digits and the terminator; ReadText cuts longer text to this.
  char text[8] = {};
  uint32_t version = 0;
  // The config values are told apart by row position alone: first a text, then the version, then
  // another text.
  if (Execute("SELECT val FROM config")) {
    if (command_.MoveFirst() == oledb::S_OK) {
      ReadText(1, block_->NavDB_text1, sizeof block_->NavDB_text1);
      if (command_.MoveNext() == oledb::S_OK) {
        ReadText(1, text, sizeof text);
        // Digits are taken up to the first other character, so "1406a" reads as 1406 and text
        // without leading digits as 0.
        for (const char* p = text; *p >= '0' && *p <= '9'; ++p) version = version * 10 + static_cast<uint32_t>(*p - '0');
        if (command_.MoveNext() == oledb::S_OK) ReadText(1, block_->NavDB_text3, sizeof block_->NavDB_text3);
      }
    }
    command_.Close();
  } else {
    LogBaseError(("Nav System: no config table in " + path).c_str());
  }
  // Seven digits can exceed 16 bits: the version saturates rather than wraps,
  // so a large number never reads as a small one.
  block_->NavDB_version = static_cast<uint16_t>(std::min<uint32_t>(version, 0xFFFF));
  if (version >= kMinimumVersion) {
    // The flag is stored after the version and texts, so a thread that sees 1 also sees those. It
    // is set before NAVSystem fills the tables and therefore says nothing about them.
    std::atomic_ref<uint8_t>(block_->NavDB_ready).store(1);
  } else {
    // A missing config table leaves the version at 0 and ends here too. The connection stays open;
    // only the ready flag is withheld.
    win32::MessageBoxA(win32::FindWindowA("FS98MAIN", nullptr),
                       "Nav System: Wrong NAV database version, minimum required 1406", "NavSystem", win32::MB_OK);
  }
}

// Closing first means that a new query ends the previous one, so rows still being read from it are
// lost. A failure is logged if the command has an error text, and the caller sees false.
bool CNavDataSystem::Execute(const std::string& sql, std::vector<oledb::Parameter> parameters) {
  command_.Close();
  if (command_.Open(session_, sql, std::move(parameters)) == oledb::S_OK) return true;
  if (!command_.ErrorText().empty()) LogBaseError(command_.ErrorText().c_str());
  return false;
}

int32_t CNavDataSystem::CountRows() {
  int32_t n = 0;
  // Counting moves through the rows and leaves the position at the last one counted, so a caller
  // must call MoveFirst again before reading.
  if (command_.MoveFirst() != oledb::S_OK) return 0;
  do {
    ++n;
  } while (n < kMaxTableRows && command_.MoveNext() == oledb::S_OK);
  return n;
}

const void* CNavDataSystem::FetchColumn(size_t ordinal) {
  // The type, status and length are reset first, so a failed fetch does not leave those of the
  // previous column behind. The Read methods depend on these fields as well as on the returned
  // pointer.
  column_type_ = oledb::DBTYPE_EMPTY;
  column_status_ = oledb::DBSTATUS_S_ISNULL;
  column_length_ = 0;
  uint16_t type = 0;
  uint32_t status = 0;
  if (!command_.GetColumnType(ordinal, &type) || !command_.GetStatus(ordinal, &status)) return nullptr;
  column_type_ = type;
  column_status_ = status;
  // A database NULL ends here like any status other than plain success; the readers turn the null
  // pointer into 0 or an empty text.
  if (status != oledb::DBSTATUS_S_OK) return nullptr;
  if (!command_.GetLength(ordinal, &column_length_)) return nullptr;
  return command_.GetValue(ordinal);
}

void CNavDataSystem::ReadText(size_t ordinal, char* field, size_t capacity) {
  const auto* value = static_cast<const unsigned char*>(FetchColumn(ordinal));
  size_t n = 0;
  if (value) {
    // UTF-16 narrowed to the low byte of each code unit.
    n = std::min<size_t>(column_length_ / 2, sizeof column_text_ - 1);
    for (size_t i = 0; i < n; ++i) column_text_[i] = static_cast<char>(value[2 * i]);
  }
  column_text_[n] = '\0';
  CopyText(field, capacity, column_text_);
}

int32_t CNavDataSystem::ReadInt32(size_t ordinal) {
  const void* value = FetchColumn(ordinal);
  if (!value) return 0;
  switch (column_type_) {
    // memcpy avoids assuming that the value is aligned in the row buffer. Signed types keep their
    // sign: the bytes FFFF give -1 as I2 but 65535 as UI2.
    case oledb::DBTYPE_I2: { int16_t v; std::memcpy(&v, value, sizeof v); return v; }
    case oledb::DBTYPE_I4: { int32_t v; std::memcpy(&v, value, sizeof v); return v; }
    case oledb::DBTYPE_UI1: return *static_cast<const uint8_t*>(value);
    case oledb::DBTYPE_UI2: { uint16_t v; std::memcpy(&v, value, sizeof v); return v; }
    case oledb::DBTYPE_UI4: { uint32_t v; std::memcpy(&v, value, sizeof v); return static_cast<int32_t>(v); }
    default: {
      // Another type gives its first bytes as stored.
      int32_t v = 0;
      // Bounded by the column's length, so a shorter value is not read past its end and the
      // remaining bytes stay 0.
      std::memcpy(&v, value, std::min<size_t>(sizeof v, column_length_));
      return v;
    }
  }
}

uint16_t CNavDataSystem::ReadUInt16(size_t ordinal) {
  const void* value = FetchColumn(ordinal);
  if (!value) return 0;
  switch (column_type_) {
    case oledb::DBTYPE_I2:
    case oledb::DBTYPE_I4:
    case oledb::DBTYPE_UI1:
    case oledb::DBTYPE_UI2:
    // Integer types go through ReadInt32 and keep the low 16 bits, so -1 becomes 65535.
    case oledb::DBTYPE_UI4: return static_cast<uint16_t>(ReadInt32(ordinal));
    default: {
      uint16_t v = 0;
      std::memcpy(&v, value, std::min<size_t>(sizeof v, column_length_));
      return v;
    }
  }
}

// Only the two floating-point types are converted; a column of an integer or other type gives 0,
// as do NaN and infinity.
double CNavDataSystem::ReadReal(size_t ordinal) {
  const void* value = FetchColumn(ordinal);
  double x = 0.0;
  if (!value) return 0.0;
  if (column_type_ == oledb::DBTYPE_R4 && column_length_ >= 4) {
    float f;
    std::memcpy(&f, value, sizeof f);
    x = f;
  } else if (column_type_ == oledb::DBTYPE_R8 && column_length_ >= 8) {
    std::memcpy(&x, value, sizeof x);
  }
  return std::isfinite(x) ? x : 0.0;
}

double CNavDataSystem::ReadAngle(size_t ordinal) { return ReadReal(ordinal) * kDegToRad; }

uint8_t CNavDataSystem::ReadByte(size_t ordinal) {
  const auto* value = static_cast<const uint8_t*>(FetchColumn(ordinal));
  // For wide text this is the low byte of the first character, which is how ReadNavaidRow gets the
  // class letter.
  return value && column_length_ > 0 ? value[0] : 0;
}

void CNavDataSystem::ReadNavaidRow(NavaidRow& row) {
  // The column numbers below are positions in a SELECT *, so they follow the column order of the
  // table itself.
  std::memset(&row, 0, sizeof row);
  ReadText(4, row.name, sizeof row.name);
  ReadText(2, row.ident, sizeof row.ident);
  row.latitude = ReadAngle(8);
  row.longitude = ReadAngle(9);
  row.elevation_ft = ReadInt32(10);
  row.kind_flags = NavaidKindFlags(ReadInt32(3), ReadByte(7));
  uint32_t frequency = DecodeStoredFrequency(ReadInt32(5));
  // This needs kind_flags set already and must precede the narrowing: a stored 0x9995000 decodes
  // to 99950, too large for 16 bits, and becomes 9995.
  if (row.kind_flags & 0x0008) frequency /= 10;
  row.frequency = static_cast<uint16_t>(frequency);
  row.ID = ReadInt32(1);
}

void CNavDataSystem::ReadAirportRow(AirportRow& row) {
  std::memset(&row, 0, sizeof row);
  ReadText(2, row.name, sizeof row.name);
  ReadText(3, row.icao, sizeof row.icao);
  row.latitude = ReadAngle(5);
  row.longitude = ReadAngle(6);
  row.elevation_ft = ReadInt32(7);
  row.ID = ReadInt32(1);
}

void CNavDataSystem::ReadRunwayRow(RunwayRow& row) {
  std::memset(&row, 0, sizeof row);
  ReadText(3, row.designator, sizeof row.designator);
  // The heading stays in degrees while the positions are in radians; InsertProcedureLegs counts on
  // both.
  row.heading = ReadReal(4);
  row.column5 = ReadUInt16(5);
  row.latitude = ReadAngle(8);
  row.longitude = ReadAngle(9);
  row.elevation_ft = ReadInt32(10);
  row.AirportID = ReadInt32(2);
  row.ID = ReadInt32(1);
}

void CNavDataSystem::ReadIlsRow(IlsRow& row) {
  std::memset(&row, 0, sizeof row);
  ReadText(8, row.ident, sizeof row.ident);
  row.latitude = ReadAngle(5);
  row.longitude = ReadAngle(6);
  row.latitude2 = ReadAngle(13);
  row.longitude2 = ReadAngle(14);
  row.latitude3 = ReadAngle(15);
  row.longitude3 = ReadAngle(16);
  row.elevation_ft = ReadInt32(12);
  row.course_deg = ReadReal(9);
  // Kept in hundredths of a degree: 3.0 is stored as 300.
  row.glideslope = TruncateToU16(ReadReal(4) * 100.0);
  row.frequency = static_cast<uint16_t>(DecodeStoredFrequency(ReadInt32(3)));
  // The low byte of column 7 is extended: 0x10 is always set, 0x20 marks a glide slope and 0x40 a
  // nonzero column 11. With column 7 at 0, a slope of 300 and column 11 at 1 the result is 0x70.
  uint8_t flags = static_cast<uint8_t>(ReadInt32(7)) | 0x10;
  if (row.glideslope > 0) flags |= 0x20;
  if (ReadInt32(11) != 0) flags |= 0x40;
  row.flags = flags;
  row.RunwayID = ReadInt32(2);
}

// Replaces one table in two passes over the query: the first counts rows to size the array, the
// second reads and stores them. A failed query counts as an empty table and still returns true;
// false means that the array or the preparation could not be allocated, and the table then stays
// published as empty.
template <class T, class Row, class Publish, class Prepare, class Store>
bool CNavDataSystem::LoadTable(const char* table, const char* failure, uint32_t old_handle, uint32_t old_count,
                               Publish publish, void (CNavDataSystem::*read)(Row&), Prepare prepare, Store store) {
  const bool ran = Execute(std::string("SELECT * FROM ") + table);
  const int32_t rows = ran ? CountRows() : 0;
  if (old_count != 0) FreeArray<T>(old_handle);
  publish(0, 0);  // no table while the new one is read
  uint32_t handle = 0;
  T* array = nullptr;
  if (!AllocateArray<T>(rows, handle, array)) {
    LogBaseError(failure);
    command_.Close();
    return false;
  }
  // Runs once the row count is known and before the first row is stored, so side arrays can be
  // sized to match.
  if (!prepare(rows)) {
    FreeArray<T>(handle);
    command_.Close();
    return false;
  }
  // Only as many rows as were counted: the array was sized for them.
  uint32_t n = 0;
  if (rows > 0 && command_.MoveFirst() == oledb::S_OK) {
    do {
      Row row;
      (this->*read)(row);
      store(array[n], row, n);
      ++n;
    } while (n < static_cast<uint32_t>(rows) && command_.MoveNext() == oledb::S_OK);
  }
  // The count published is of rows really stored, which may be lower than the number allocated if
  // the second pass ends early.
  publish(handle, n);
  command_.Close();
  return true;
}

void CNavDataSystem::NAVSystem() {
  NavDataSystemData* d = block_;
  if (!d) return;

  const bool navaids = LoadTable<NavDataNavaidType>(
      "Navaids", "NAVSystem: Could not allocate memory for the NavAids", d->Navaids, d->NavaidsCount,
      [d](uint32_t handle, uint32_t count) { d->Navaids = handle; d->NavaidsCount = count; },
      &CNavDataSystem::ReadNavaidRow, kNoPreparation, [](NavDataNavaidType& out, const NavaidRow& row, uint32_t) {
        CopyText(out.ident, sizeof out.ident, row.ident);
        out.latitude = ToFloat(row.latitude);
        out.longitude = ToFloat(row.longitude);
        // A negative elevation wraps: -12 ft is held as 65524 and reads back correctly only as a
        // signed 16-bit value.
        out.elevation_ft = static_cast<uint16_t>(row.elevation_ft);
        out.frequency = row.frequency;
        out.kind_flags = row.kind_flags;
      });
  // An allocation failure ends the load here, and the tables that follow are left untouched.
  if (!navaids) return;

  const bool airports = LoadTable<NavDataAirportType>(
      "Airports", "NAVSystem: Could not allocate memory for the Airports", d->Airports, d->AirportsCount,
      [d](uint32_t handle, uint32_t count) { d->Airports = handle; d->AirportsCount = count; },
      &CNavDataSystem::ReadAirportRow, kNoPreparation, [](NavDataAirportType& out, const AirportRow& row, uint32_t) {
        CopyText(out.icao, sizeof out.icao, row.icao);
        out.latitude = ToFloat(row.latitude);
        out.longitude = ToFloat(row.longitude);
        out.elevation_ft = static_cast<uint16_t>(row.elevation_ft);
      });
  if (!airports) return;

  // The ILS rows find their runway by the runway's row ID, kept per array index.
  std::unique_ptr<int32_t[]> runway_ids;
  // Taken after the airports are published, since the runways below are clamped to this count.
  const uint32_t airport_count = d->AirportsCount;
  const bool runways = LoadTable<NavDataRunwayType>(
      "Runways", "NAVSystem: Could not allocate memory for the Runways", d->Runways, d->RunwaysCount,
      [d](uint32_t handle, uint32_t count) { d->Runways = handle; d->RunwaysCount = count; },
      &CNavDataSystem::ReadRunwayRow,
      [&runway_ids](int32_t rows) {
        // Without rows nothing is stored, so no ID array is needed and its absence is no failure.
        if (rows == 0) return true;
        runway_ids.reset(new (std::nothrow) int32_t[static_cast<size_t>(rows)]());
        if (!runway_ids) LogBaseError("NAVSystem: Could not allocate memory for the runway IDs");
        return runway_ids != nullptr;
      },
      [airport_count, &runway_ids](NavDataRunwayType& out, const RunwayRow& row, uint32_t index) {
        CopyText(out.designator, sizeof out.designator, row.designator);
        out.heading = ToFloat(row.heading);
        out.column5 = row.column5;
        out.latitude = ToFloat(row.latitude);
        out.longitude = ToFloat(row.longitude);
        // Airport n is array entry n - 1; IDs outside the array take the last
        // airport. Without airports there is no index to give.
        if (airport_count > 0) {
          // The unsigned subtraction turns an ID of 0 or below into a huge number, so one minimum
          // covers both ends. With 3 airports, ID 2 gives index 1, while IDs 0 and 9 both give 2.
          const uint32_t index_of_id = static_cast<uint32_t>(row.AirportID) - 1u;
          out.airport_index = static_cast<uint16_t>(std::min(index_of_id, airport_count - 1));
        } else {
          out.airport_index = kNoAirportIndex;
        }
        runway_ids[index] = row.ID;  // index < the counted rows the array was made for
      });
  if (!runways) return;

  // The first runway with an ID wins, as a search from the front would find it.
  std::unordered_map<int32_t, int32_t> runway_index;
  // Built once from the stored runways, so each ILS row finds its runway by a hash lookup instead
  // of a search through the array.
  runway_index.reserve(d->RunwaysCount);
  for (uint32_t i = 0; i < d->RunwaysCount; ++i) {  // never more than the counted rows
    runway_index.emplace(runway_ids[i], static_cast<int32_t>(i));
  }
  // The map now holds what the ILS rows need, so the ID array can go before the next table is
  // allocated.
  runway_ids.reset();

  LoadTable<NavDataIlsType>(
      "ILSes", "NAVSystem: Could not allocate memory for the ILS", d->ILSes, d->ILSesCount,
      [d](uint32_t handle, uint32_t count) { d->ILSes = handle; d->ILSesCount = count; }, &CNavDataSystem::ReadIlsRow,
      kNoPreparation, [&runway_index](NavDataIlsType& out, const IlsRow& row, uint32_t) {
        CopyText(out.ident, sizeof out.ident, row.ident);
        // The first position stays in double precision. The other two are kept as differences from
        // it, small enough for a float to hold closely, and a reader must add them back.
        out.latitude = row.latitude;
        out.longitude = row.longitude;
        out.offsets[0] = ToFloat(row.latitude2 - row.latitude);
        out.offsets[1] = ToFloat(row.longitude2 - row.longitude);
        out.offsets[2] = ToFloat(row.latitude3 - row.latitude);
        out.offsets[3] = ToFloat(row.longitude3 - row.longitude);
        out.elevation_ft = static_cast<uint16_t>(row.elevation_ft);
        out.course = ToFloat(row.course_deg);
        out.glideslope = row.glideslope;
        out.frequency = row.frequency;
        out.flags = row.flags;
        const int32_t runway_id = row.RunwayID;  // a copy: packed fields bind no references
        const auto it = runway_index.find(runway_id);
        // -1 marks an ILS whose runway ID is not in the runway table.
        out.runway_index = it == runway_index.end() ? -1 : it->second;
      });

  char line[160];
  std::snprintf(line, sizeof line, "Nav System: database version %u, %u navaids, %u airports, %u runways, %u ILSes",
                unsigned{d->NavDB_version}, unsigned{d->NavaidsCount}, unsigned{d->AirportsCount},
                unsigned{d->RunwaysCount}, unsigned{d->ILSesCount});
  // This summary is written through the error log after a normal load as well, and also when the
  // ILS table alone failed.
  LogBaseError(line);
}

void CNavDataSystem::FreeFacilityTables() {
  NavDataSystemData* d = block_;
  if (!d) return;
  FreeArray<NavDataNavaidType>(d->Navaids);
  FreeArray<NavDataAirportType>(d->Airports);
  FreeArray<NavDataIlsType>(d->ILSes);
  FreeArray<NavDataRunwayType>(d->Runways);
  // With handles and counts at 0 the block describes empty tables, and the freed arrays can no
  // longer be reached through it.
  d->Navaids = d->Airports = d->ILSes = d->Runways = 0;
  d->NavaidsCount = d->AirportsCount = d->ILSesCount = d->RunwaysCount = 0;
}

void CNavDataSystem::CloseDatabase() {
  // The ready flag drops before anything is closed. The rest closes in the reverse of the opening
  // order: command, session, data source. OpenDatabase also comes here after a failed open, so
  // this has to work on a connection that is only partly open.
  if (block_) std::atomic_ref<uint8_t>(block_->NavDB_ready).store(0);
  command_.Close();
  session_.Close();
  data_source_.Close();
}
