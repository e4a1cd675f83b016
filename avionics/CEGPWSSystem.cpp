#include "avionics/CEGPWSSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/BinaryAngle.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "framework/InstallPath.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr double kFtPerMetre = 3.2808399;
constexpr double kDegPerRad = 57.295779513082;
constexpr uint8_t kBreakerLoad = 19;
constexpr int32_t kIndexBytes = CEGPWSSystem::kTerrainRows * 8;
constexpr const char* kTerrainFile = "\\terrain\\EGPWS\\KVZGEO.ELV";
// The picture rows of one run must be done this long after the tick started.
constexpr double kFillBudget_s = 1.0 / 145.0;

int32_t GetInt32(const uint8_t* p) {
  const uint32_t u = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return static_cast<int32_t>(u);
}

// A cell offset from the aircraft's cell; a column saturated from a nonsense
// longitude must not overflow when the offset is added.
int32_t OffsetCell(int32_t base, int32_t offset) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{base} + offset, INT32_MIN, INT32_MAX));
}

// Picture scale: n / 15 terrain cells per picture cell, so 75 rows span the range.
int32_t ScaleOfRange(int32_t range_nm) {
  switch (range_nm) {
    case 10: return 4;
    case 20: return 8;
    case 40: return 16;
    case 80: return 32;
    case 160: return 64;
    case 240: return 96;
    default: return 2;
  }
}

double Normalise360(double deg) {
  if (deg >= 360.0) return deg - 360.0;
  if (deg < 0.0) return deg + 360.0;
  return deg;
}

}  // namespace

CEGPWSSystem::CEGPWSSystem(CProp* registry)
    : BlockSystem(registry, 4),
      TerrainTileCache(std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(kCacheSlots) * kSlotBytes)),
      StatesData_(GetStatesSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      Nav_(GetNavSystemData(registry)),
      AHRS_(GetAHRSSystemData(registry)),
      CautionWarning_(GetCautionWarningSystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      Stall_(GetStallSystemData(registry)),
      FMC_(GetFMCSystemData(registry)) {
  if (block_) {
    block_->GPWS_flaps_selector = 2;
    block_->GPWS_takeoff_mode = 1;
  }
  lastCallout = 0;
  previousSoundIdle = 39;
  BuildSinCosTables();
  ResetTileCache();
  poweredPassCount = 0;
  testPressCount = 0;
  glideslopeCancelCount = 0;
  constructed = 1;
  registry->addObject("EGPWS SYS INST", this);
}

CEGPWSSystem::~CEGPWSSystem() {
  registry_->removeObject("EGPWS SYS INST");
  CloseTerrainFile();
}

void CEGPWSSystem::Update() {
  if (!block_ || !StatesData_ || !electricsData_ || !EFISdata_ || !fdeData_ || !FlightControls_ || !Nav_ || !AHRS_ ||
      !airData_) {
    return;
  }
  ReadSensors();
  UpdateInhibitLights();
  UpdateTerrainAwareness();
  EvaluateModes();
  UpdateLampTest();
}

void CEGPWSSystem::ReadSensors() {
  const FDESystemPositionType& pos = fdeData_->position;
  TakeFinite(altitudeFeet, pos.altitude_m * kFtPerMetre);

  // A position that is not finite leaves the aircraft's cell where it was.
  const double lat_deg = pos.latitude_rad * kDegPerRad;
  const double lon_deg = pos.longitude_rad * kDegPerRad;
  if (std::isfinite(lat_deg) && std::isfinite(lon_deg)) {
    aircraftRowExact = std::trunc((std::clamp(lat_deg, -80.0, 80.0) + 80.0) * 120.0);
    aircraftColumnExact = ColumnOfLongitude(lat_deg, lon_deg);
    aircraftRow = SaturatingCast<int32_t>(std::floor(aircraftRowExact + 0.5));
    aircraftColumn = SaturatingCast<int32_t>(std::floor(aircraftColumnExact + 0.5));
  }

  electricsCBType& breaker = electricsData_->CBs.Avionics[1][1];
  systemPowered = breaker.powered;
  breaker.load = kBreakerLoad;

  indicatedAirspeed = 140.0;
  if (airData_->ADC[0].outputs.invalid == 0) {
    indicatedAirspeed = FiniteOr(airData_->ADC[0].outputs.IAS, indicatedAirspeed);
  } else if (airData_->ADC[1].outputs.invalid == 0) {
    indicatedAirspeed = FiniteOr(airData_->ADC[1].outputs.IAS, indicatedAirspeed);
  }

  verticalSpeed = 0.0;
  bankAngle = 0.0;
  for (const AHRSUnitType& unit : AHRS_->AHRS) {
    if (!unit.outputs.vSpeed_Valid) continue;
    verticalSpeed = FiniteOr(unit.outputs.vSpeed, 0.0);
    bankAngle = FiniteOr(unit.outputs.Bank_rad * 57.295779513, 0.0);
    break;
  }

  // Refreshed only while bit 7 of the pass counter is set.
  if (pass_counter & 0x80u) {
    if (fdeData_->GS > 30.0) {
      lookAheadDistance = std::max(FiniteOr(fdeData_->flightInstrumentData.IAS_kt, 0.0), 0.0) / 36.0;
    } else {
      lookAheadDistance = 1e-9;
    }
  }

  radioAltitude = 2500;
  radioAltitudeRate = 0;
  for (const RadioAltimeterType& ra : Nav_->RadioAltimeters) {
    if (!ra.valid) continue;
    radioAltitude = SaturatingCast<int32_t>(ra.altitude_prev);
    radioAltitudeRate = SaturatingCast<int32_t>(ra.vertical_rate);
    break;
  }
}

void CEGPWSSystem::UpdateInhibitLights() {}
void CEGPWSSystem::ScanTerrainAhead() {}
void CEGPWSSystem::EvaluateModes() {}
void CEGPWSSystem::UpdateLampTest() {}

void CEGPWSSystem::UpdateTerrainAwareness() {
  UpdateTerrainOverlays();
  ScanTerrainAhead();
  // Keeps the aircraft's own row in the cache.
  GetTerrainElevationCode(aircraftRow, aircraftColumn);
}

int32_t CEGPWSSystem::ColumnOfLongitude(double lat_deg, double lon_deg) {
  if (lat_deg < -90.0) lat_deg += 180.0;
  if (lat_deg > 90.0) lat_deg -= 180.0;
  lat_deg = std::fabs(lat_deg);
  if (lon_deg < 0.0) lon_deg += 360.0;
  return SaturatingCast<int32_t>(std::cos(lat_deg * 0.017453292519943295) * lon_deg * 120.0);
}

int32_t CEGPWSSystem::ElevationFeet(uint8_t code) {
  if (code == 0) return 0;
  return static_cast<int32_t>((code * 32 - 31) * kFtPerMetre);
}

int32_t CEGPWSSystem::RowLength(int32_t row) const {
  return row >= 0 && row < kTerrainRows ? TerrainRowIndex[row].length : 0;
}

uint8_t CEGPWSSystem::GetTerrainElevationCode(int32_t row, int32_t column) {
  if (row < 0 || row >= kTerrainRows) return 0;
  const int32_t slot = LoadTerrainRow(row);
  const int64_t length = RowLength(row);
  const int64_t own_length = RowLength(aircraftRow);
  // A row without cells has no terrain and cannot be wrapped.
  if (slot < 0 || length <= 0 || own_length <= 0) return 0;
  // The product can pass 32 bits; the remainder is what the wrap loops give.
  int64_t c = int64_t{column} * length / own_length % length;
  if (c < 0) c += length;
  return TerrainTileCache[static_cast<size_t>(slot) * kSlotBytes + static_cast<size_t>(c)];
}

int32_t CEGPWSSystem::LoadTerrainRow(int32_t row) {
  if (row < 0 || row >= kTerrainRows) return -1;
  if (row == memo_row_) return memo_slot_;
  memo_row_ = row;
  for (int32_t s = 0; s < kCacheSlots; ++s) {
    if (tile_valid_[s] && tile_row_[s] == row) {
      memo_slot_ = s;
      return s;
    }
  }
  if (!terrain_file_opened_) OpenTerrainFile();

  // The first free slot, else the least recently loaded (a hit does not
  // refresh a stamp); the first of equal stamps wins.
  int32_t slot = -1;
  int32_t oldest = 0;
  for (int32_t s = 0; s < kCacheSlots; ++s) {
    if (!tile_valid_[s]) {
      slot = s;
      break;
    }
    if (tile_load_stamp_[s] < tile_load_stamp_[oldest]) oldest = s;
  }
  if (slot < 0) slot = oldest;

  uint8_t* cells = TerrainTileCache.get() + static_cast<size_t>(slot) * kSlotBytes;
  const TerrainRowEntry& entry = TerrainRowIndex[row];
  size_t got = 0;
  if (terrain_file_ && entry.length > 0 && fseeko(terrain_file_, entry.offset, SEEK_SET) == 0) {
    got = std::fread(cells, 1, static_cast<size_t>(entry.length), terrain_file_);
  }
  // A short read leaves no cells of an earlier row behind.
  if (got < static_cast<size_t>(kSlotBytes)) std::memset(cells + got, 0, static_cast<size_t>(kSlotBytes) - got);
  tile_row_[slot] = row;
  tile_valid_[slot] = 1;
  tile_load_stamp_[slot] = pass_counter;
  memo_slot_ = slot;
  return slot;
}

void CEGPWSSystem::OpenTerrainFile() {
  terrain_file_opened_ = 1;  // tried once only, found or not
  std::memset(TerrainRowIndex, 0, sizeof TerrainRowIndex);
  const char* folder = StatesData_ ? StatesData_->installFolder : "";
  const size_t folder_chars = StatesData_ ? strnlen(folder, sizeof StatesData_->installFolder) : 0;
  const std::string path = InstallPath(std::string_view(folder, folder_chars), kTerrainFile);
  terrain_file_ = std::fopen(path.c_str(), "rb");
  if (!terrain_file_) {
    LogBaseError(("EGPWS: cannot open the terrain file " + path + ": " + std::strerror(errno) +
                  "; no terrain is shown")
                     .c_str());
    return;
  }
  int64_t file_bytes = -1;
  if (fseeko(terrain_file_, 0, SEEK_END) == 0) file_bytes = ftello(terrain_file_);
  std::rewind(terrain_file_);

  auto raw = std::make_unique<uint8_t[]>(kIndexBytes);
  const size_t got = std::fread(raw.get(), 1, kIndexBytes, terrain_file_);
  std::clearerr(terrain_file_);
  const auto rows_read = static_cast<int32_t>(got / 8);

  // Entries are checked once here, so no look-up can read past the file or a
  // slot: a refused row has no cells.
  int32_t refused = 0;
  for (int32_t r = 0; r < rows_read; ++r) {
    const int32_t length = GetInt32(raw.get() + 8 * r);
    const int32_t offset = GetInt32(raw.get() + 8 * r + 4);
    if (length == 0) continue;
    if (length < 0 || length > kSlotBytes || offset < 0 || int64_t{offset} + length > file_bytes) {
      ++refused;
      continue;
    }
    TerrainRowIndex[r] = {length, offset};
  }
  if (rows_read < kTerrainRows) {
    LogBaseError(("EGPWS: terrain file " + path + " has a short row index: " + std::to_string(rows_read) + " of " +
                  std::to_string(kTerrainRows) + " rows, " + std::to_string(refused) + " rows refused")
                     .c_str());
  } else if (refused > 0) {
    LogBaseError(("EGPWS: terrain file " + path + ": " + std::to_string(refused) +
                  " rows refused (lengths or offsets outside the file)")
                     .c_str());
  }
}

void CEGPWSSystem::CloseTerrainFile() {
  if (terrain_file_) std::fclose(terrain_file_);
  terrain_file_ = nullptr;
  terrain_file_opened_ = 0;
}

void CEGPWSSystem::BuildSinCosTables() {
  for (int32_t i = 0; i < kSinCosEntries; ++i) {
    const double angle = i / 572.9577950560105;
    sineTable[i] = static_cast<int32_t>(std::sin(angle) * 32767.0);
    cosineTable[i] = static_cast<int32_t>(std::cos(angle) * 32767.0);
  }
}

void CEGPWSSystem::ResetTileCache() {
  std::fill(std::begin(tile_valid_), std::end(tile_valid_), uint8_t{0});
  std::fill(std::begin(tile_load_stamp_), std::end(tile_load_stamp_), 0u);
  memo_row_ = -1;
  memo_slot_ = -1;
  // The next miss opens the file again; an open stream is closed, not leaked.
  CloseTerrainFile();
}

void CEGPWSSystem::SetRotation(double angle_deg, int32_t cx, int32_t cy, int32_t k) {
  rotation_k_ = k;
  if (!std::isfinite(angle_deg)) return;
  angle_deg = Normalise360(angle_deg);
  const int64_t product = int64_t{cx} * cy;
  if (angle_deg == rotation_last_angle_ && product == rotation_last_product_) return;
  int32_t index = static_cast<int32_t>(std::clamp(angle_deg * 10.0, -7200.0, 7200.0)) % 3600;
  if (index < 0) index += 3600;
  rotation_index_ = index;
  rotation_sine_ = sineTable[index];
  rotation_cosine_ = cosineTable[index];
  rotation_last_angle_ = angle_deg;
  rotation_cx_ = cx;
  rotation_cy_ = cy;
  rotation_last_product_ = product;
}

int32_t CEGPWSSystem::RotateCoordinate(int32_t x, int32_t y) const {
  if (rotation_index_ == 0) return y - rotation_k_;
  int32_t t = -(x - rotation_cx_) * rotation_sine_ - (y - rotation_cy_) * rotation_cosine_;
  t = t / 16384;
  t = (t + 1) / 2;
  return rotation_cy_ - t - rotation_k_;
}

int32_t CEGPWSSystem::RotateColumnCoordinate(int32_t x, int32_t y) const {
  if (rotation_index_ == 0) return x;
  int32_t t = (x - rotation_cx_) * rotation_cosine_ - (y - rotation_cy_) * rotation_sine_;
  t = t / 16384;
  t = (t + 1) / 2;
  return rotation_cx_ + t;
}

void CEGPWSSystem::UpdateTerrainOverlays() {
  uint8_t* rebuild = block_->EGPWS_overlay_rebuild;
  if (++overlayRefreshCount > 96) {
    rebuild[0] = rebuild[1] = 1;
    overlayRefreshCount = 0;
  }
  const EFIS_MFD_DataType* mfd[kDisplays] = {&EFISdata_->MFD1_, &EFISdata_->MFD2_};
  for (int d = 0; d < kDisplays; ++d) {
    const auto range = static_cast<int16_t>(mfd[d]->range);
    if (range != previousRange[d]) rebuild[d] = 1;
    previousRange[d] = range;
  }
  for (int d = 0; d < kDisplays; ++d) {
    const uint8_t shown = mfd[d]->wxrDisplay;
    if (shown == previousWxrDisplay[d]) continue;
    if (shown == 1) {
      rebuild[d] = 1;
    } else {
      // Away from terrain: the display gets one empty picture.
      EGPWS_MFD_OverlayType& overlay = block_->EGPWS_MFD_Overlays[d];
      std::memset(overlay.terrainPicture, 0, sizeof overlay.terrainPicture);
      std::atomic_ref<uint8_t>(overlay.pictureReady).store(1, std::memory_order_release);
    }
    previousWxrDisplay[d] = shown;
  }
  // The weather radar's ground returns use the grids too.
  for (int d = 0; d < kDisplays; ++d) {
    if (mfd[d]->wxrDisplay != 0) BuildOverlaySampleGrid(d, static_cast<int16_t>(mfd[d]->range));
  }
  for (int d = 0; d < kDisplays; ++d) {
    if (mfd[d]->wxrDisplay == 1 && rebuild[d] && mfd[d]->system_page == 6) FillTerrainOverlay(d);
  }
  rebuild[0] = rebuild[1] = 0;
}

void CEGPWSSystem::BuildOverlaySampleGrid(int display, int16_t range) {
  if (!block_->EGPWS_overlay_rebuild[display]) return;
  const double heading_deg = FiniteOr(fdeData_->position.heading_rad * 57.29577951308, 0.0);
  const double turned_deg = BinaryAngleDifference_deg(Normalise360(lastHeading[display]), Normalise360(heading_deg));
  if (std::fabs(turned_deg) <= 5.0 && range == lastRange[display]) return;
  lastHeading[display] = SaturatingCast<int16_t>(heading_deg);
  lastRange[display] = range;

  const int32_t n = ScaleOfRange(range);
  SetRotation(-lastHeading[display], 0, 0, 0);
  for (int i = 0; i < kPictureRows; ++i) {
    for (int j = -52; j < kPictureColumns - 52; ++j) {
      sampleRowOffsets[display][i][j + 52] = static_cast<int16_t>(RotateCoordinate(j, i) * n / 15);
      sampleColumnOffsets[display][i][j + 52] = static_cast<int16_t>(RotateColumnCoordinate(j, i) * n / 15);
    }
  }
}

void CEGPWSSystem::FillTerrainOverlay(int display) {
  EGPWS_MFD_OverlayType& overlay = block_->EGPWS_MFD_Overlays[display];

  // The altitude one minute ahead while climbing or descending steeply.
  referenceAltitude = altitudeFeet;
  const double vs_fpm = FiniteOr(fdeData_->position.vDown_fps, 0.0) * -60.0;
  if (std::fabs(vs_fpm) > 1000.0) referenceAltitude += vs_fpm;
  if (referenceAltitude < 0.0) referenceAltitude = 0.0;
  clearanceMargin = FlightControls_->sensors.GearHandlePos != 0 ? 250 : 500;

  // Rows this run does not reach keep the codes of the previous fill.
  std::memcpy(overlay.terrainPicture, rawPicture[display], sizeof overlay.terrainPicture);
  uint8_t lowest = 255;
  uint8_t highest = 0;
  bool is_stopped = false;
  const int64_t tick_start = StatesData_->counterAtLastTick;
  const auto frequency = static_cast<double>(StatesData_->counterFrequency);
  for (int i = 0; i < kPictureRows; ++i) {
    if (frequency > 0.0 && static_cast<double>(read_counter() - tick_start) / frequency > kFillBudget_s) {
      is_stopped = true;
      break;
    }
    for (int j = 0; j < kPictureColumns; ++j) {
      const uint8_t code = GetTerrainElevationCode(OffsetCell(aircraftRow, sampleRowOffsets[display][i][j]),
                                                   OffsetCell(aircraftColumn, sampleColumnOffsets[display][i][j]));
      lowest = std::min(lowest, code);
      highest = std::max(highest, code);
      overlay.terrainPicture[i][j] = code;
    }
  }
  highest = std::max<uint8_t>(highest, 2);
  std::memcpy(rawPicture[display], overlay.terrainPicture, sizeof overlay.terrainPicture);

  // An unfinished picture keeps the figures of the last complete fill.
  if (!is_stopped) {
    highestTerrainFeet = ElevationFeet(highest);
    lowestTerrainFeet = ElevationFeet(lowest);
  }
  overlay.terrainMinIndication = static_cast<int16_t>(std::max(lowestTerrainFeet / 100, 0));
  overlay.terrainMaxIndication = static_cast<int16_t>(std::max(highestTerrainFeet / 100, 0));
  const bool is_relative = highestTerrainFeet > referenceAltitude - clearanceMargin;
  overlay.peaksMode = is_relative ? 0 : 1;

  for (int i = 0; i < kPictureRows; ++i) {
    for (int j = 0; j < kPictureColumns; ++j) {
      overlay.terrainPicture[i][j] = ClassifyTerrainColour(j, i, overlay.terrainPicture[i][j], is_relative);
    }
  }
  std::atomic_ref<uint8_t>(overlay.pictureReady).store(1, std::memory_order_release);
}

uint8_t CEGPWSSystem::ClassifyTerrainColour([[maybe_unused]] int column, [[maybe_unused]] int row, uint8_t code,
                                            bool relative) const {
  const auto e = static_cast<int16_t>(ElevationFeet(code));
  uint8_t colour = 0;
  if (!relative) {
    const double h = highestTerrainFeet;
    if (e > 0.25 * h) colour = 34;
    if (e > 0.5 * h) colour = 36;
    if (e > 0.75 * h) colour = 32;
  } else {
    const double r = referenceAltitude;
    const double m = clearanceMargin;
    if (e < r - 2000.0) colour = 0;
    if (r - 2000.0 < e && e < r - 1000.0) colour = 34;
    if (r - 1000.0 < e && e < r - m) colour = 36;
    if (r - m < e && e < r + 1000.0) colour = 66;
    if (r + 1000.0 < e && e < r + 2000.0) colour = 68;
    if (e > r + 2000.0) colour = 132;
    if (block_->EGPWS_terrain_alert == 1 && e > r - 250.0) colour = 64;
    if (block_->EGPWS_terrain_alert == 2 && e > r - 250.0) colour = 128;
  }
  if (e < 1) colour = 18;
  return colour;
}
