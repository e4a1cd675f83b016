#pragma once
#include <cstdint>
#include <istream>
#include <memory>

#include "blocks/WXRSystemData.h"
#include "framework/BlockSystem.h"

struct StatesSystemData;
struct ElectricalSystemData;
struct FDESystemData;
struct EFISSystemData;
struct PSEUSystemData;
struct ASNSystemData;
class CEGPWSSystem;

#pragma pack(push, 1)
// One entry of the station table, read from the station file.
struct WxMappingRecord {
  char ident[5];
  float lat;         // [rad]
  float lon;         // [rad] -pi..pi
  float elevation;   // [m]
  float distance;    // [NM] from the aircraft at the last selection
  float relBearing;  // [rad] from the nose at the last selection, (-pi, pi]
  uint8_t flags;     // bit 0 weather reported, bits 1/2 heavy precipitation in cell 0/1
  uint16_t cellBase[2];  // [ft]
  uint16_t cellTop[2];   // [ft]
  uint8_t cellIntensity[2];
};
#pragma pack(pop)
static_assert(sizeof(WxMappingRecord) == 36);

// The weather radar: control panel, antenna sweep and tilt, warm-up and test,
// the station weather fetched from the host one station at a time, and one
// radar picture per MFD (side 0 left, side 1 right) handed to the EFIS
// overlays. Ground returns come from the EGPWS terrain look-up.
class CWXRSystem : public BlockSystem<WXRSystemData, GetWXRSystemData, ReleaseWXRSystemData> {
 public:
  static constexpr int kRows = 75;
  static constexpr int kColumns = 104;
  static constexpr int kCentre = 52;
  static constexpr int kNoiseBytes = 19745;
  static constexpr int kMaxNearby = 255;
  static constexpr int kAheadSamples = 120;
  static constexpr uint16_t kTestPasses = 112;
  static constexpr uint16_t kWarmUpPasses = 960;
  static constexpr uint16_t kWarmUpPatternPasses = 800;
  static constexpr uint16_t kAntennaResetPasses = 320;

  using Picture = uint8_t[kRows][kColumns];

  explicit CWXRSystem(CProp* registry);
  ~CWXRSystem() override;
  void Update() override;

  void Reset();
  void LoadWeatherMapping();
  // False when the stream ended before the record was complete.
  static bool ReadMappingRecord(std::istream& in, WxMappingRecord& record);

  void UpdateControls();
  void UpdateTilt();
  void UpdatePicture();

  void SelectStations();
  void UpdateStations();
  void ClassifyStationWeather(WxMappingRecord& record, const WxCloudLayer* layers);
  void FreeStations();

  // Pictures.
  void UpdateBeamHeights();
  void BuildRadarPicture(int side);
  void BuildExternalPicture(int side);
  void BuildGroundMapPicture(int side);
  void PublishPicture(int side);
  void ClearPicture(int side);
  void BuildTestPattern(int side);
  void BuildWarmUpPattern(int side);
  void UpdateTargetAlert();

  void FillNoiseTable();
  uint8_t NextNoise();
  static double HashNoise(double x, double y);
  static double SmoothNoise(double x, double y);
  void BuildSummedAreaTable(const Picture& source);
  void BoxFilter(const Picture& source, int radius, Picture& target);
  void ShiftPicture(Picture& picture, bool away) const;
  static void SmoothPicture(const Picture& source, Picture& target, int strength);
  void AddRowNoise(Picture& picture, int spread);
  void ApplyAttenuation(Picture& picture) const;
  void BuildGroundReturns(int side, Picture& ground);

  static bool InSector(int row, int column) {
    const int across = column - kCentre;
    return (across < 0 ? -across : across) <= row + 2;
  }
  // The value of the station field at a point (tenths of a cell or NM) for a
  // beam window, as the picture and the target alert weigh it.
  int32_t StationValue(int64_t x, int64_t y, const int64_t* sx, const int64_t* sy, int64_t min_d2,
                       int64_t start_m, uint16_t top, uint16_t bottom) const;
  // The station value of every sector cell of a side's picture (station
  // points in tenths of a cell), 0 outside the sector: the same values as
  // StationValue cell by cell, worked out tile by tile.
  void BuildStationField(int side, const int64_t* sx, const int64_t* sy, Picture& field) const;
  // Weather colour code of an intensity.
  static uint8_t WeatherColour(double v);

  // Counters and remembered controls.
  uint16_t testCounter = 0;
  uint16_t warmUpCounter = 0;
  uint16_t antennaResetCounter = 0;
  uint16_t lastTiltKnob = 111;
  uint16_t lastGainKnob = 111;

  // Station table (record 0 stands for the aircraft) and the nearby list.
  std::unique_ptr<WxMappingRecord[]> stations;
  int32_t stationCount = 0;
  uint8_t tableLoaded = 0;
  WxMappingRecord* nearby[kMaxNearby] = {};
  uint16_t nearbyCount = 0;

  // Picture bookkeeping.
  uint16_t lastRange[2] = {};
  uint16_t lastSubmode[2] = {};
  uint8_t lastReposition = 0;
  uint8_t lastMode = 255;
  uint8_t lastWxrDisplay[2] = {};

  uint8_t intensity[2][kRows][kColumns] = {};
  uint8_t built[2] = {};
  uint8_t working[kRows][kColumns] = {};
  uint16_t beamTop[2][kRows][kColumns] = {};
  uint16_t beamBottom[2][kRows][kColumns] = {};
  uint16_t beamRange[2] = {};
  float beamTilt[2] = {};
  uint8_t beamMode[2] = {};
  // The tilt wobble of each cell's beam [deg / 5]: fixed noise over the
  // cells, worked out at the first build and shared by both sides' builds.
  float cellWobble[kRows][kColumns] = {};
  uint8_t wobbleBuilt = 0;
  uint16_t aheadTop[kAheadSamples] = {};
  uint16_t aheadBottom[kAheadSamples] = {};
  uint8_t aheadBuilt = 0;
  // The beam the ahead samples were worked out for.
  float aheadTilt = 0.0f;
  float aheadAltitude = 0.0f;  // [ft]
  int32_t rangeTable[kRows][kColumns] = {};
  uint8_t arcTable[kColumns] = {};
  uint8_t noise[kNoiseBytes] = {};
  uint16_t noiseIndex = 13163;
  int64_t minimumSquaredDistance = 100;
  int32_t attenuationShift = 3;
  int32_t summedArea[kRows][kColumns] = {};

  CEGPWSSystem* egpws = nullptr;

 private:
  uint16_t Range(int side) const;
  bool ShowsRadar(int side) const;
  void SetOverlayReady(int side);
  void BuildSide(int side);
  void AddClutter(int side);
  void FillStationTile(int side, int first_row, int last_row, int first_column, int last_column, const int64_t* sx,
                       const int64_t* sy, Picture& field) const;

  StatesSystemData* StatesData_;
  ElectricalSystemData* electricsData_;
  FDESystemData* fdeData_;
  EFISSystemData* EFISdata_;
  PSEUSystemData* PSEU_;
  ASNSystemData* ASN_;
};
