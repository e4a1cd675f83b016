#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include "avionics/TerrainRowReader.h"
#include "blocks/EGPWSSystemData.h"
#include "framework/BlockSystem.h"
#include "framework/TickState.h"
#include "framework/Units.h"

struct StatesSystemData;
struct ElectricalSystemData;
struct EFISSystemData;
struct FDESystemData;
struct FlightControlsSystemData;
struct NavSystemData;
struct AHRSSystemData;
struct CautionWarningSystemData;
struct FADECSystemData;
struct PSEUSystemData;
struct AirdataSystemData;
struct StallSystemData;
struct FMCSystemData;

// The enhanced ground-proximity warning computer: a worldwide terrain
// database on disk with a cache of latitude rows, the terrain pictures of the
// two multi-function displays, the terrain look-ahead and the classic warning
// modes, and its panel lamps. The weather radar finds the object under
// "EGPWS SYS INST" and uses its sample grids and its elevation look-up.
//
// The names the other systems and the warning logic read are public members.
class CEGPWSSystem : public BlockSystem<EGPWSSystemData, GetEGPWSSystemData, ReleaseEGPWSSystemData> {
 public:
  static constexpr int32_t kTerrainRows = 19202;
  static constexpr int32_t kCacheSlots = 1200;
  static constexpr int32_t kSlotBytes = 43220;
  static constexpr int32_t kSinCosEntries = 3605;
  static constexpr int kDisplays = 2;
  static constexpr int kPictureRows = EGPWS_MFD_OverlayType::kRows;
  static constexpr int kPictureColumns = EGPWS_MFD_OverlayType::kColumns;

  explicit CEGPWSSystem(CProp* registry);
  ~CEGPWSSystem() override;
  void Update() override;

  // One run, in order: sensors, inhibit lamps, terrain, modes, lamp test.
  void ReadSensors();
  void UpdateTerrainAwareness();
  // The warning logic: inhibit lamps, terrain look-ahead, the classic modes
  // with callouts and self-tests, lamp test.
  void UpdateInhibitLights();
  void ScanTerrainAhead();
  void EvaluateModes();
  void UpdateLampTest();
  // True when terrain of that elevation stands above the altitude predicted
  // along the flight path (path_sine: the sine of its angle) at the distance.
  bool CheckTerrainClearance(int32_t elevation_ft, int32_t distance, double path_sine) const;
  // Crossing test of a closed polygon; a point on a vertex's height counts
  // with the edge starting there (lower bound inclusive, upper exclusive).
  static int PointInEnvelope(int n, const int32_t* x, const int32_t* y, int32_t sx, int32_t sy);

  // Terrain pictures.
  void UpdateTerrainOverlays();
  void BuildOverlaySampleGrid(int display, int16_t range);
  void FillTerrainOverlay(int display);
  uint8_t ClassifyTerrainColour(int column, int row, uint8_t code, bool relative) const;

  // Terrain database. The column of a look-up is counted in cells of the
  // aircraft's own row; rows outside the index and rows without cells give 0.
  uint8_t GetTerrainElevationCode(int32_t row, int32_t column);
  // The same, inlined into this system's own loops (the public one above is
  // interposable in the shared module, so the compiler keeps it a call).
  inline uint8_t TerrainCode(int32_t row, int32_t column);
  // The cache slot holding the row, loaded when needed; -1 for a row outside
  // the index.
  int32_t LoadTerrainRow(int32_t row);
  // Sets slots aside for the rows the next runs will look up (around the
  // aircraft's row as far as the look-ahead reaches, and the rows of the
  // pictures' grids) and has them read off the pass; takes the rows read
  // since the last run into the cache.
  void ReadAheadTerrain();
  static int32_t ColumnOfLongitude(double lat_deg, double lon_deg);
  // Feet of a cell code, truncated toward zero; 0 for sea.
  static int32_t ElevationFeet(uint8_t code) {
    if (code == 0) return 0;
    return static_cast<int32_t>((code * 32 - 31) * units::kFeetPerMetre);
  }
  int32_t RowLength(int32_t row) const {
    return row >= 0 && row < kTerrainRows ? TerrainRowIndex[row].length : 0;
  }

  void BuildSinCosTables();
  void ResetTileCache();

  // Grid rotation by an angle about a centre; every caller here uses centre
  // (0, 0) and row offset 0.
  void SetRotation(double angle_deg, int32_t cx, int32_t cy, int32_t k);
  int32_t RotateCoordinate(int32_t x, int32_t y) const;        // rows north
  int32_t RotateColumnCoordinate(int32_t x, int32_t y) const;  // columns east

  // The clock the picture fill's time budget is measured with, against the
  // tick's start counter; tests put a fake one in its place.
  CounterReader read_counter = ReadPerformanceCounter;

  // Sensor values, refreshed by ReadSensors on every run.
  double lookAheadDistance = 0.0;  // [NM], refreshed every 128 passes
  double indicatedAirspeed = 0.0;  // [kt]
  int32_t aircraftRow = 0;         // the aircraft's terrain cell, rounded
  int32_t aircraftColumn = 0;
  double aircraftRowExact = 0.0;
  double aircraftColumnExact = 0.0;
  double altitudeFeet = 0.0;  // geometric
  uint8_t systemPowered = 0;
  int32_t radioAltitude = 0;      // [ft]
  int32_t radioAltitudeRate = 0;  // [ft/min]
  double verticalSpeed = 0.0;     // [ft/min]
  double bankAngle = 0.0;         // [deg]

  uint16_t poweredPassCount = 0;  // runs since power was applied, held at 1024

  int32_t sineTable[kSinCosEntries] = {};    // index: tenths of a degree; value x 32767
  int32_t cosineTable[kSinCosEntries] = {};

  // Grid rotation state.
  int32_t rotation_sine_ = 0;
  int32_t rotation_cosine_ = 0;
  int32_t rotation_cx_ = 0;
  int32_t rotation_cy_ = 0;
  int32_t rotation_k_ = 0;
  int32_t rotation_index_ = 0;
  double rotation_last_angle_ = 0.0;
  int64_t rotation_last_product_ = 0;

  struct TerrainRowEntry {
    int32_t length;  // cells; 0 for a row the file does not hold or that was refused
    int32_t offset;  // absolute file offset of the first cell
  };
  TerrainRowEntry TerrainRowIndex[kTerrainRows] = {};

  // kCacheSlots rows of kSlotBytes, on the heap (about 52 MB).
  std::unique_ptr<uint8_t[]> TerrainTileCache;
  int32_t tile_row_[kCacheSlots] = {};
  uint8_t tile_valid_[kCacheSlots] = {};
  uint32_t tile_load_stamp_[kCacheSlots] = {};  // pass counter when loaded
  int32_t memo_row_ = -1;   // last requested row
  int32_t memo_slot_ = -1;  // the slot that answered it
  std::FILE* terrain_file_ = nullptr;
  uint8_t terrain_file_opened_ = 0;
  // The slot that holds or is reading each row, -1 for none; a slot counts
  // only while it is valid and holds that row.
  int16_t slot_of_row_[kTerrainRows] = {};
  // Slots set aside for the reader, and their hand-over bytes (atomic).
  uint8_t tile_reading_[kCacheSlots] = {};
  uint8_t tile_ready_[kCacheSlots] = {};
  int32_t reads_pending_ = 0;
  uint64_t rows_read_on_pass = 0;  // rows a look-up had to read itself
  // Declared after the cache it writes into, so that it stops first.
  TerrainRowReader terrain_reader_;

  // Terrain pictures, per display (0 left, 1 right).
  uint32_t overlayRefreshCount = 0;
  int16_t sampleRowOffsets[kDisplays][kPictureRows][kPictureColumns] = {};
  int16_t sampleColumnOffsets[kDisplays][kPictureRows][kPictureColumns] = {};
  int16_t sampleRowSpan[kDisplays][2] = {};  // lowest and highest row offset of each grid
  int16_t lastHeading[kDisplays] = {};  // [deg] the grid was built for
  int16_t lastRange[kDisplays] = {};    // [NM]
  int16_t previousRange[kDisplays] = {};
  uint8_t previousWxrDisplay[kDisplays] = {};
  uint8_t rawPicture[kDisplays][kPictureRows][kPictureColumns] = {};  // codes of the last fill
  double referenceAltitude = 0.0;  // [ft] of the latest fill
  int32_t clearanceMargin = 0;     // [ft]
  int32_t lowestTerrainFeet = 0;
  int32_t highestTerrainFeet = 0;

  // Warning-logic state.
  uint32_t evaluationCount = 0;
  int32_t lastCallout = 0;
  int32_t terrainWarningCount = 0;
  int32_t testPressCount = 0;
  int32_t glideslopeCancelCount = 0;
  uint8_t previousSoundIdle = 39;

 private:
  struct ModeInputs;
  bool PrepareModes(ModeInputs& in);
  void RequestAlerts(const ModeInputs& in);
  void FinishEvaluation(const ModeInputs& in);
  void OpenTerrainFile();
  void CloseTerrainFile();
  // The slot a new row goes to: the first free one, else the least recently
  // loaded; slots set aside for the reader, and (for a read-ahead) rows
  // within lo..hi, are passed over. -1 when none is left.
  int32_t ChooseSlot(int32_t lo, int32_t hi) const;
  void AssignSlot(int32_t slot, int32_t row);
  bool TakeReadRow(int32_t slot);
  void RequestRow(int32_t row, int32_t lo, int32_t hi);
  // RequestRow's own first tests, inlined into the read-ahead's loops: false
  // for a row without cells or one a slot holds or is reading.
  inline bool NeedsRequest(int32_t row) const;

  // Fetched in this order after the own block; the caution/warning and FMC
  // blocks are fetched for the registration order only.
  StatesSystemData* StatesData_;
  ElectricalSystemData* electricsData_;  // the computer's breaker load
  const EFISSystemData* EFISdata_;
  const FDESystemData* fdeData_;
  const FlightControlsSystemData* FlightControls_;
  const NavSystemData* Nav_;
  const AHRSSystemData* AHRS_;
  const CautionWarningSystemData* CautionWarning_;
  const FADECSystemData* FADEC_;
  const PSEUSystemData* PSEU_;
  const AirdataSystemData* airData_;
  const StallSystemData* Stall_;
  const FMCSystemData* FMC_;
};
