#include "avionics/CEGPWSSystem.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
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
#include "framework/Units.h"
#include "platform/win32/RegularFile.h"

namespace {

using units::kFeetPerMetre;
constexpr double kDegPerRad = 57.295779513082;
constexpr uint8_t kEgpwsBreakerLoad = 19;
constexpr int32_t kIndexBytes = CEGPWSSystem::kTerrainRows * 8;
constexpr const char* kTerrainFile = "\\terrain\\EGPWS\\KVZGEO.ELV";
// The picture rows of one run must be done this long after the tick started.
constexpr double kFillBudget_s = 1.0 / 145.0;
// Rows read ahead beyond the look-ahead's reach, north and south: the
// aircraft crosses one row in 4.5 s at 400 kt, and a run comes every 32 ms.
constexpr int32_t kReadAheadMarginRows = 8;
// Reads handed to the reader at a time.
constexpr int32_t kMaxReadsPending = 16;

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
  terrain_reader_.Cancel();
  CloseTerrainFile();
}

void CEGPWSSystem::Update() {
  if (!block_ || !StatesData_ || !electricsData_ || !EFISdata_ || !fdeData_ || !FlightControls_ || !Nav_ || !AHRS_ ||
      !airData_ || !FADEC_ || !PSEU_ || !Stall_) {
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
  TakeFinite(altitudeFeet, pos.altitude_m * kFeetPerMetre);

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
  breaker.load = kEgpwsBreakerLoad;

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

namespace {

// Envelopes: closed polygons over (x, radio altitude in feet).
struct Envelope {
  int n;
  const int32_t* x;
  const int32_t* y;
};

constexpr int32_t kMode1SinkX[] = {-1000, -4900, -20000, -20000, -1000};
constexpr int32_t kMode1SinkY[] = {50, 2350, 2100, 50, 50};
constexpr int32_t kMode1PullUpX[] = {-1500, -1800, -10000, -20000, -20000, -1500};
constexpr int32_t kMode1PullUpY[] = {50, 300, 1600, 2100, 50, 50};
constexpr int32_t kMode2LandingClosureX[] = {-2000, -2900, -10000, -10000, -3200, -2400, -2000};
constexpr int32_t kMode2LandingClosureY[] = {50, 800, 300, 220, 700, 50, 50};
constexpr int32_t kMode2LandingPullUpX[] = {-2400, -3200, -10000, -20000, -2400};
constexpr int32_t kMode2LandingPullUpY[] = {50, 700, 220, 50, 50};
constexpr int32_t kMode3FirstX[] = {12, 62, 75, 90, 175, 175, 12};
constexpr int32_t kMode3FirstY[] = {50, 700, 700, 925, 925, 50, 50};
constexpr int32_t kMode3SecondX[] = {12, 130, 140, 175, 175, 12};
constexpr int32_t kMode3SecondY[] = {50, 700, 700, 850, 50, 50};
constexpr int32_t kMode4FlapsX[] = {50, 152, 152, 50, 50};
constexpr int32_t kMode4FlapsY[] = {0, 0, 200, 200, 0};
constexpr int32_t kMode4GearX[] = {50, 178, 178, 50, 50};
constexpr int32_t kMode4GearY[] = {0, 0, 500, 500, 0};
constexpr int32_t kMode4TerrainGearUpX[] = {178, 178, 200, 250, 250, 178};
constexpr int32_t kMode4TerrainGearUpY[] = {0, 500, 750, 750, 0, 0};
constexpr int32_t kMode4TerrainGearDownX[] = {152, 152, 200, 250, 250, 152};
constexpr int32_t kMode4TerrainGearDownY[] = {0, 200, 750, 750, 0, 0};
constexpr int32_t kMode5SoftX[] = {88, 38, 38, 127, 127, 88};
constexpr int32_t kMode5SoftY[] = {50, 150, 925, 925, 50, 50};
constexpr int32_t kMode5HardX[] = {102, 64, 64, 127, 127, 102};
constexpr int32_t kMode5HardY[] = {50, 150, 300, 300, 50, 50};
// The deepest deviation sample still inside both mode 5 envelopes.
constexpr int32_t kMode5DeepestSample = 126;

// Self-test sequences, played from the first entry on.
constexpr int32_t kLongTest[] = {9, 25, 3, 2, 25, 4, 5, 5, 6, 7, 8, 6, 9, 21, 21, 22, 10, 12, 13, 16, 17, 18, 19, 20, 6, 23, 23, 4};
constexpr int32_t kShortTest[] = {9, 25, 3, 25};

constexpr uint16_t kVolume = 8500;
constexpr uint16_t kSoftVolume = 6000;
constexpr uint16_t kRepeat = 14;
using units::kFeetPerNm;

// Samples entering the envelopes and the callout distances are held to a
// range far outside every envelope, so no difference below can overflow.
constexpr int32_t kSampleLimit = 1'000'000;
int32_t EnvelopeSample(double v) { return SaturatingCast<int32_t>(std::clamp(v, -1.0 * kSampleLimit, 1.0 * kSampleLimit)); }
int32_t EnvelopeSample(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kSampleLimit, kSampleLimit)); }

// The warnings that light the PULL UP lamp and outrank every caution.
bool IsPullUpWarning(int32_t code) { return code == 1 || code == 4 || code == 11 || code == 24; }

// A vertex between its slow value (130 kt and below) and its fast one
// (200 kt and above).
int32_t SpeedVertex(double fast, double slow, double f) { return static_cast<int32_t>(fast * f + slow * (1.0 - f)); }

// Steps the self-test sequence: the code of the current entry, one step on
// when the sound system has just started playing. A step outside the
// sequence ends it.
int32_t StepTestSequence(EGPWSSystemData& b, int32_t step, const int32_t* sequence, int32_t length,
                         uint8_t& previous_idle) {
  if (step == 0) return 0;
  if (step < 0 || step > length) return 0;
  b.GPWS_test_sequence_active = 1;
  b.GPWS_alert_code = sequence[length - step];
  b.GPWS_alert_repeat = 7;
  const int32_t idle = b.GPWS_sound_idle;
  if (idle != previous_idle && idle == 0) --step;
  previous_idle = static_cast<uint8_t>(idle);
  b.GPWS_pullup_request = 1;
  return step;
}

template <size_t N>
bool Inside(const int32_t (&x)[N], const int32_t (&y)[N], int32_t sx, int32_t sy) {
  return CEGPWSSystem::PointInEnvelope(static_cast<int>(N), x, y, sx, sy) != 0;
}
template <size_t N>
bool Inside(const std::array<int32_t, N>& x, const std::array<int32_t, N>& y, int32_t sx, int32_t sy) {
  return CEGPWSSystem::PointInEnvelope(static_cast<int>(N), x.data(), y.data(), sx, sy) != 0;
}

// Flashing lamp: while requested it inverts on the runs with bit 3 of the
// run count set and holds on the others; dark without the request.
void FlashLamp(uint8_t& lamp, bool is_requested, bool is_steady, uint32_t count) {
  if (!is_requested) {
    lamp = 0;
    return;
  }
  if (count & 0x8u) {
    lamp = lamp == 0 ? 1 : 0;
    if (is_steady) lamp = 1;
  }
}

}  // namespace

void CEGPWSSystem::UpdateInhibitLights() {
  EGPWSSystemData& b = *block_;
  const uint8_t status = systemPowered && (b.GPWS_terrain_inhibit_sw_L || b.GPWS_terrain_inhibit_sw_R) ? 1 : 0;
  b.GPWS_terrain_inhibit_status_L = status;
  b.GPWS_terrain_inhibit_status_R = status;
  const uint8_t bright = electricsData_->out.advcau_bright;
  const bool is_test = electricsData_->out.adv_test != 0;
  if (b.GPWS_terrain_inhibit_status_L || is_test) b.GPWS_terrain_inhibit_status_L = bright;
  if (b.GPWS_terrain_inhibit_status_R || is_test) b.GPWS_terrain_inhibit_status_R = bright;
}

bool CEGPWSSystem::CheckTerrainClearance(int32_t elevation_ft, int32_t distance, double path_sine) const {
  if (radioAltitude < 200 || distance > lookAheadDistance) return false;
  // The distance is taken as nautical miles here, while the caller placed the
  // sample that many terrain cells ahead.
  const int32_t predicted = SaturatingCast<int32_t>(path_sine * distance * kFeetPerNm + altitudeFeet);
  return elevation_ft > predicted;
}

void CEGPWSSystem::ScanTerrainAhead() {
  EGPWSSystemData& b = *block_;
  b.EGPWS_terrain_alert = 0;
  const RadioAltimeterType& ra1 = Nav_->RadioAltimeters[0];
  if (!ra1.valid || !(ra1.altitude >= 200.0)) return;

  const double heading_deg = FiniteOr(fdeData_->position.heading_rad * kDegPerRad, 0.0);
  auto elevation_at = [this](int32_t ahead) {
    const int32_t row = SaturatingCast<int32_t>(RotateCoordinate(0, ahead) + aircraftRowExact);
    const int32_t column = SaturatingCast<int32_t>(RotateColumnCoordinate(0, ahead) + aircraftColumnExact);
    return ElevationFeet(TerrainCode(row, column));
  };
  // The flight path holds through the scan: its sine is taken once.
  const double path_sine = std::sin(FiniteOr(fdeData_->flightPathAngle_rad, 0.0));
  constexpr int kSteps = 10;
  for (const int offset : {-10, -5, 0, 5, 10}) {
    SetRotation(-heading_deg + offset, 0, 0, 0);
    // The far sample of step k below half the steps is the near sample of
    // step 2k: 2 x (k / 10) x L and (2k / 10) x L are the same double, as
    // doubling is exact. Each such cell is read once.
    int32_t near_ft[kSteps];
    for (int k = 0; k < kSteps; ++k) near_ft[k] = elevation_at(SaturatingCast<int32_t>(k / 10.0 * lookAheadDistance));
    for (int k = 0; k < kSteps; ++k) {
      const double d = k / 10.0 * lookAheadDistance;
      // One cell is about half a nautical mile: the far sample, 2d cells
      // ahead, is tested at d miles; the near one, d cells ahead, at d / 2.
      const int32_t far_ft = 2 * k < kSteps ? near_ft[2 * k] : elevation_at(SaturatingCast<int32_t>(2.0 * d));
      if (b.EGPWS_terrain_alert == 0 && CheckTerrainClearance(far_ft, SaturatingCast<int32_t>(d), path_sine)) {
        b.EGPWS_terrain_alert = 1;
      }
      if (CheckTerrainClearance(near_ft[k], SaturatingCast<int32_t>(d / 2.0), path_sine)) b.EGPWS_terrain_alert = 2;
    }
  }
  // Gear and flaps down for landing: the ground ahead is expected.
  if (FlightControls_->sensors.GearHandlePos != 0 && FlightControls_->sensors.FlapsInput > 0) b.EGPWS_terrain_alert = 0;
}

int CEGPWSSystem::PointInEnvelope(int n, const int32_t* x, const int32_t* y, int32_t sx, int32_t sy) {
  int inside = 0;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    // Inside the crossing branch sy lies between y[i] and y[j], which bounds
    // the product.
    if (((y[i] <= sy && sy < y[j]) || (y[j] <= sy && sy < y[i])) &&
        sx < (x[j] - x[i]) * (sy - y[i]) / (y[j] - y[i]) + x[i]) {
      inside ^= 1;
    }
  }
  return inside;
}

struct CEGPWSSystem::ModeInputs {
  int32_t ra = 0;  // radio altitude held to the sample range
  double pl1 = 0.0;
  double pl2 = 0.0;
  int32_t dh = 0;
  bool is_stall = false;
  uint8_t flaps = 0;
  bool is_landing = false;
  bool is_gs_valid = false;
  bool is_gs_received = false;  // a glide slope signal, inside full scale or past it
  double g = 0.0;
  bool set_u = false;  // flaps-up closure envelopes
  bool set_w = false;  // landing closure envelopes
  // Envelopes with speed-dependent vertices.
  std::array<int32_t, 7> mode2_closure_x{};
  std::array<int32_t, 7> mode2_closure_y{};
  std::array<int32_t, 6> mode2_pullup_x{};
  std::array<int32_t, 6> mode2_pullup_y{};
  std::array<int32_t, 7> takeoff_x{};
  std::array<int32_t, 7> takeoff_y{};
};

void CEGPWSSystem::EvaluateModes() {
  EGPWSSystemData& b = *block_;
  ++evaluationCount;
  ModeInputs in;
  in.ra = EnvelopeSample(int64_t{radioAltitude});
  in.pl1 = FADEC_->FADEC_engines[0].PL_in_dgr;
  in.pl2 = FADEC_->FADEC_engines[1].PL_in_dgr;
  if (!systemPowered) {
    b.GPWS_test_active = 0;
    b.GPWS_flaps_override = 0;
    b.GPWS_mode1_indicator = 0;
    lastCallout = 0;
  } else {
    if (!PrepareModes(in)) return;  // pending: the sound system has not taken it yet
    RequestAlerts(in);
  }
  FinishEvaluation(in);
}

// The part that runs also while a request is pending: switches, buttons and
// the values the rules use. False while a request is pending.
bool CEGPWSSystem::PrepareModes(ModeInputs& in) {
  EGPWSSystemData& b = *block_;
  if (b.GPWS_alert_code == 0) {
    b.GPWS_alert_volume = kVolume;
    b.GPWS_alert_repeat = kRepeat;
  }
  int32_t dh = 0;
  const int32_t dh_l = EFISdata_->bugs.dh_L;
  const int32_t dh_r = EFISdata_->bugs.dh_R;
  if (dh_l > 0 && dh_l < 4000) dh = dh_l;
  if (dh_r > 0 && dh_r < 4000 && dh_r > dh) dh = dh_r;

  bool is_stall = false;
  for (const StallComputerType& spm : Stall_->SPM) {
    if (spm.unused_3 && spm.valid) is_stall = true;
  }

  if (b.GPWS_GS_cancel_button_pressed) {
    if (++glideslopeCancelCount > 16) {
      b.GPWS_GS_cancelled = 1;
      b.GPWS_GS_cancel_button_pressed = 0;
    }
  } else {
    glideslopeCancelCount = 0;
  }

  if (b.GPWS_mode1_switch) {
    b.GPWS_mode1_indicator = b.GPWS_mode1_indicator < 2 ? 2 : 1;
    b.GPWS_mode1_switch = 0;
  }
  if (b.GPWS_mode1_indicator == 0) b.GPWS_mode1_indicator = 1;

  if (b.GPWS_test_button_pressed) {
    b.GPWS_test_active = 1;
    ++testPressCount;
  } else if (testPressCount != 0) {
    if (b.GPWS_long_test_step != 0 || b.GPWS_short_test_step != 0) {
      b.GPWS_long_test_step = 0;
      b.GPWS_short_test_step = 0;
    } else if (testPressCount > 32) {
      b.GPWS_long_test_step = 28;
    } else {
      b.GPWS_short_test_step = 4;
    }
    testPressCount = 0;
  }

  const double f = std::min(std::max(indicatedAirspeed - 130.0, 0.0), 70.0) / 70.0;
  const int32_t a3 = SpeedVertex(-5000, -6700, f);
  const int32_t b3 = SpeedVertex(1500, 1800, f);
  const int32_t b4 = SpeedVertex(1450, 1800, f);
  const int32_t c2 = SpeedVertex(-5000, -6800, f);
  const int32_t d2 = SpeedVertex(1400, 1770, f);
  const int32_t d3 = SpeedVertex(1300, 1770, f);
  const uint8_t flaps = FlightControls_->sensors.FlapsInput;
  const double k = flaps >= 3 ? 138.0 : 168.0;
  const auto top = static_cast<int32_t>(500.0 + std::min(std::max((indicatedAirspeed - k) * 7.8125, 0.0), 250.0));
  in.mode2_closure_x = {-1800, -3000, -3200, a3, -10000, -10000, -1800};
  in.mode2_closure_y = {50, 1150, 1300, b3, b4, 50, 50};
  in.mode2_pullup_x = {-2200, -3400, c2, -10000, -10000, -2200};
  in.mode2_pullup_y = {50, 1150, d2, d3, 50, 50};
  in.takeoff_x = {100, 100, 667, 1000, 1250, 1250, 100};
  in.takeoff_y = {30, 70, 500, top, top, 30, 30};

  // The selector names the flap the crew plans to land with (lever 2, 3 or
  // 4; a selector byte out of its range asks for full flap); flaps at or
  // beyond it are as good for landing as the selected one.
  const int landing_lever = b.GPWS_flaps_selector <= 2 ? 4 - b.GPWS_flaps_selector : 4;
  const bool is_landing = flaps >= landing_lever;
  const NavSourceType& nav1 = Nav_->NavSources[NavSystem_NAVSOURCE_NAV1];
  const bool is_gs_valid = nav1.gs_avail && nav1.gs_in_range;
  // The deviation enters the sink values whether the receiver is valid or not.
  const double g = FiniteOr(nav1.gs_needle, 0.0);
  const bool is_override = b.GPWS_flaps_override != 0;
  const bool is_cancelled = b.GPWS_GS_cancelled != 0;
  const bool set_u = (!is_landing && !is_override && !is_gs_valid) || is_cancelled || (is_gs_valid && g < -0.33);
  const bool set_w =
      (is_landing && !is_override && !is_gs_valid) || is_override || (is_gs_valid && g >= -0.33 && !is_cancelled);

  in.dh = dh;
  in.is_stall = is_stall;
  in.flaps = flaps;
  in.is_landing = is_landing;
  in.is_gs_valid = is_gs_valid;
  in.is_gs_received = nav1.gs_avail != 0;
  in.g = g;
  in.set_u = set_u;
  in.set_w = set_w;

  if (b.GPWS_takeoff_mode != 0) lastCallout = 0;
  if (in.ra > 925 && lastCallout == 10) lastCallout = 0;
  return b.GPWS_alert_code == 0;
}


void CEGPWSSystem::RequestAlerts(const ModeInputs& in) {
  EGPWSSystemData& b = *block_;
  const int32_t ra = in.ra;
  const double g = in.g;
  const uint8_t flaps = in.flaps;
  const bool is_override = b.GPWS_flaps_override != 0;
  // Requests; a later rule overwrites an earlier one.
  auto request = [&b](int32_t code, uint16_t repeat = kRepeat) {
    b.GPWS_alert_code = code;
    b.GPWS_alert_repeat = repeat;
    b.GPWS_alert_volume = kVolume;
  };
  const bool is_cruise = b.GPWS_takeoff_mode == 0;
  const bool is_power_low = in.pl1 < 60.0 && in.pl2 < 60.0;
  const bool is_gear_up = FlightControls_->sensors.GearHandlePos == 0;
  const int32_t ias = EnvelopeSample(indicatedAirspeed);
  const int32_t rate = EnvelopeSample(int64_t{radioAltitudeRate});
  const auto near = [ra](int32_t target, int32_t band) { return std::abs(ra - target) < band; };

  if (is_cruise) {
    if (near(2450, 50) && lastCallout != 12) request(12, 1);
    if (near(1000, 20) && lastCallout != 13) request(13, 1);
    if (near(500, 20) && lastCallout != 14) request(14, 1);
    if (near(100, 20) && lastCallout != 15) request(15, 1);
    if (ra < 55 && lastCallout < 16) request(16, 1);
    if (ra < 45 && lastCallout < 17) request(17, 1);
    if (ra < 35 && lastCallout < 18) request(18, 1);
    if (ra < 25 && lastCallout < 19) request(19, 1);
    if (ra < 15 && lastCallout < 20) request(20, 1);
    if (b.GPWS_alert_code != 0) lastCallout = b.GPWS_alert_code;
  }
  if (std::fabs(bankAngle) > std::min(ra, 190) / 5.42857 + 15.0) request(21, 3);

  const bool is_terrain_case = is_gear_up && flaps < 2 && b.EGPWS_terrain_alert != 0 &&
                               b.GPWS_terrain_inhibit_status_L == 0 && b.GPWS_terrain_inhibit_status_R == 0;
  if (is_terrain_case && b.EGPWS_terrain_alert == 1) request(23, 75);
  int32_t terrain_warning = 0;
  if (is_terrain_case && b.EGPWS_terrain_alert == 2) {
    ++terrainWarningCount;
    terrain_warning = terrainWarningCount <= 32 ? 24 : 1;
    request(terrain_warning);
  } else {
    terrainWarningCount = 0;
  }

  if (ra < 925 && !is_cruise && is_gear_up && !is_override) {
    const int32_t loss = EnvelopeSample(int64_t{b.GPWS_takeoff_max_RA} - ra);
    if (Inside(kMode3FirstX, kMode3FirstY, loss, ra) || Inside(kMode3SecondX, kMode3SecondY, loss, ra)) request(5);
  }
  if (ra > 150 && is_cruise && is_power_low && in.is_gs_received) {
    // The receiver's in-range flag ends at full scale; far below the beam
    // the deviation is held inside the envelopes' reach, so the alert goes
    // on as the deviation grows instead of ending.
    const int32_t dev = std::min(EnvelopeSample(-g * 126 * 0.7), kMode5DeepestSample);
    if (Inside(kMode5SoftX, kMode5SoftY, dev, ra)) {
      request(9);
      b.GPWS_alert_volume = kSoftVolume;
    }
    if (Inside(kMode5HardX, kMode5HardY, dev, ra)) request(9);
  }
  if (b.GPWS_mode1_indicator != 2) {
    const int32_t sink = EnvelopeSample(verticalSpeed + 250.0 - g * 400.0);
    if (Inside(kMode1SinkX, kMode1SinkY, sink, ra)) request(2);
  }
  // The override is the crew's word that the flaps are where they want them
  // for this landing (a flapless one, say): it silences the flap alert.
  if (is_cruise && is_power_low && !in.is_landing && !is_override && !is_gear_up &&
      Inside(kMode4FlapsX, kMode4FlapsY, ias, ra)) {
    request(8);
  }
  if (is_cruise && is_power_low && is_gear_up && Inside(kMode4GearX, kMode4GearY, ias, ra)) request(7);
  if (is_cruise && in.dh > 15 && near(in.dh + 100, 20) && lastCallout != 22) {
    lastCallout = 22;
    b.GPWS_alert_code = 22;
    b.GPWS_alert_repeat = 3;
  }
  if (is_cruise && in.dh > 15 && near(in.dh, 20) && lastCallout != 10) {
    lastCallout = 10;
    request(10, 3);
  }
  if (is_power_low && is_gear_up && Inside(kMode4TerrainGearUpX, kMode4TerrainGearUpY, ias, ra)) request(6);
  if (is_power_low && !in.is_landing && !is_gear_up && Inside(kMode4TerrainGearDownX, kMode4TerrainGearDownY, ias, ra)) {
    request(6);
  }
  if (in.pl1 > 60.0 && in.pl2 > 60.0 && !is_cruise && ra > 100 &&
      Inside(in.takeoff_x, in.takeoff_y, EnvelopeSample(int64_t{b.GPWS_takeoff_max_RA}), ra)) {
    request(6);
  }
  if (in.set_w && Inside(kMode2LandingClosureX, kMode2LandingClosureY, rate, ra)) request(3);
  if (in.set_u && Inside(in.mode2_closure_x, in.mode2_closure_y, rate, ra)) request(3);
  if (in.set_u && Inside(in.mode2_pullup_x, in.mode2_pullup_y, rate, ra)) request(4);
  if (in.set_w && Inside(kMode2LandingPullUpX, kMode2LandingPullUpY, rate, ra)) request(4);
  const int32_t pullup = EnvelopeSample(verticalSpeed + g * 400.0);
  if (Inside(kMode1PullUpX, kMode1PullUpY, pullup, ra)) request(1);
  // The terrain warning stands over every caution ranked after it: a sink
  // rate or closure alert never takes its request, nor its lamp, while it
  // holds; the other pull-up warnings may.
  if (terrain_warning != 0 && !IsPullUpWarning(b.GPWS_alert_code)) request(terrain_warning);

  // Clearing: on the ground, above the modes (bank angle excepted) and
  // while the stall warning sounds.
  const int32_t code = b.GPWS_alert_code;
  if ((b.EGPWS_terrain_alert == 0 && (ra < 7 || ra > 2499 || in.is_stall) && code != 21) ||
      (b.EGPWS_terrain_alert != 0 && (ra < 7 || in.is_stall))) {
    b.GPWS_alert_code = 0;
    b.GPWS_takeoff_max_RA = 0;
    b.GPWS_GS_cancelled = 0;
  }

  // Code 11 (glideslope, pull up) has a sequence in the sound system but no
  // rule here asks for it; the lamp still knows it.
  const int32_t lamp_code = b.GPWS_alert_code;
  b.GPWS_pullup_request =
      lamp_code == 1 || lamp_code == 4 || lamp_code == 11 || lamp_code == 23 || lamp_code == 24 ? 1 : 0;
  if (lamp_code == 9) {
    b.GPWS_GS_request = 1;
    if (b.GPWS_GS_cancelled) b.GPWS_alert_volume = 0;  // cancelled: the lamp only
  } else {
    b.GPWS_GS_request = 0;
    b.GPWS_GS_cancelled = 0;
  }

  if (b.GPWS_flaps_override_pressed) {
    b.GPWS_flaps_override = b.GPWS_flaps_override ? 0 : 1;
    b.GPWS_flaps_override_pressed = 0;
  }
  if (!Nav_->RadioAltimeters[0].valid && !Nav_->RadioAltimeters[1].valid) b.GPWS_alert_code = 0;
}

// Steps run powered or not: ground and reposition, take-off mode, the
// self-tests, the power-up window and the lamps.
void CEGPWSSystem::FinishEvaluation(const ModeInputs& in) {
  EGPWSSystemData& b = *block_;
  const electricsCBType* row = electricsData_->CBs.Avionics[1];
  const bool is_lamps_powered = row[2].powered != 0;
  const bool is_flap_lamps_powered = row[3].powered != 0;
  const int32_t ra = in.ra;
  const double pl1 = in.pl1;
  const double pl2 = in.pl2;
  const bool is_on_ground = PSEU_->outputs.WOW != 0;
  if (is_on_ground || fdeData_->commendReposition != 0) b.GPWS_alert_code = 0;
  if (is_on_ground) {
    b.GPWS_takeoff_mode = 1;
  } else if (ra > 1250 && verticalSpeed < 0.0) {
    b.GPWS_takeoff_mode = 0;
  } else if (ra < 150 && b.GPWS_takeoff_mode == 0 && (pl1 > 60.0 || pl2 > 60.0)) {
    b.GPWS_takeoff_mode = 2;  // go-around
  }
  if (b.GPWS_takeoff_mode != 0 && !is_on_ground) {
    const int32_t highest = b.GPWS_takeoff_max_RA;
    b.GPWS_takeoff_max_RA = std::max(highest, ra);
  } else {
    b.GPWS_takeoff_max_RA = 0;
  }

  b.GPWS_test_sequence_active = 0;
  if (systemPowered) {
    b.GPWS_long_test_step = StepTestSequence(b, b.GPWS_long_test_step, kLongTest,
                                             static_cast<int32_t>(std::size(kLongTest)), previousSoundIdle);
    b.GPWS_short_test_step = StepTestSequence(b, b.GPWS_short_test_step, kShortTest,
                                              static_cast<int32_t>(std::size(kShortTest)), previousSoundIdle);
    ++poweredPassCount;
    if (poweredPassCount == 976) {
      b.GPWS_alert_code = 21;  // the power-up announcement
      b.GPWS_alert_repeat = 2;
      b.GPWS_alert_volume = kVolume;
    } else if (poweredPassCount >= 993 && poweredPassCount <= 1023) {
      b.GPWS_alert_code = 0;
    }
    if (poweredPassCount > 1024) poweredPassCount = 1024;
  } else {
    poweredPassCount = 0;
  }

  if (is_lamps_powered) {
    FlashLamp(b.GPWS_GS_onscreen, b.GPWS_GS_request != 0, b.GPWS_GS_cancelled != 0, evaluationCount);
    FlashLamp(b.GPWS_pullup_onscreen, b.GPWS_pullup_request != 0, false, evaluationCount);
  } else {
    b.GPWS_GS_request = 0;
    b.GPWS_pullup_request = 0;
  }
  const uint8_t selector = b.GPWS_flaps_selector;
  b.GPWS_FLAPS_10_onscreen = is_flap_lamps_powered && selector == 2 ? 1 : 0;
  b.GPWS_FLAPS_15_onscreen = is_flap_lamps_powered && selector == 1 ? 1 : 0;
  b.GPWS_FLAPS_35_onscreen = is_flap_lamps_powered && selector == 0 ? 1 : 0;
}

void CEGPWSSystem::UpdateLampTest() {
  EGPWSSystemData& b = *block_;
  const uint8_t bright = electricsData_->out.advcau_bright;
  const bool is_test = electricsData_->out.adv_test != 0;
  for (uint8_t* lamp : {&b.GPWS_pullup_onscreen, &b.GPWS_GS_onscreen, &b.GPWS_FLAPS_10_onscreen,
                        &b.GPWS_FLAPS_15_onscreen, &b.GPWS_FLAPS_35_onscreen}) {
    if (*lamp == 1 || is_test) *lamp = bright;
  }
}

void CEGPWSSystem::UpdateTerrainAwareness() {
  UpdateTerrainOverlays();
  ScanTerrainAhead();
  // Keeps the aircraft's own row in the cache.
  GetTerrainElevationCode(aircraftRow, aircraftColumn);
  ReadAheadTerrain();
}

void CEGPWSSystem::ReadAheadTerrain() {
  if (reads_pending_ > 0) {
    for (int32_t s = 0; s < kCacheSlots; ++s)
      if (tile_reading_[s]) TakeReadRow(s);
  }
  if (!terrain_file_) return;
  // The look-ahead samples twice its distance ahead, in cells, in any direction.
  const double reach = std::clamp(2.0 * lookAheadDistance + 1.0, 1.0, 1000.0);
  const int32_t near_rows = static_cast<int32_t>(reach) + kReadAheadMarginRows;
  const int32_t lo = aircraftRow - near_rows;
  const int32_t hi = aircraftRow + near_rows;
  // Nearest rows first.
  for (int32_t k = 0; k <= near_rows && reads_pending_ < kMaxReadsPending; ++k) {
    if (NeedsRequest(aircraftRow + k)) RequestRow(aircraftRow + k, lo, hi);
    if (k > 0 && NeedsRequest(aircraftRow - k)) RequestRow(aircraftRow - k, lo, hi);
  }
  const EFIS_MFD_DataType* mfd[kDisplays] = {&EFISdata_->MFD1_, &EFISdata_->MFD2_};
  for (int d = 0; d < kDisplays; ++d) {
    if (mfd[d]->wxrDisplay == 0) continue;
    const int32_t first = OffsetCell(aircraftRow, sampleRowSpan[d][0] - kReadAheadMarginRows);
    const int32_t last = OffsetCell(aircraftRow, sampleRowSpan[d][1] + kReadAheadMarginRows);
    for (int32_t row = first; row <= last && reads_pending_ < kMaxReadsPending; ++row)
      if (NeedsRequest(row)) RequestRow(row, std::min(lo, first), std::max(hi, last));
  }
}

inline bool CEGPWSSystem::NeedsRequest(int32_t row) const {
  if (row < 0 || row >= kTerrainRows || TerrainRowIndex[row].length <= 0) return false;
  const int32_t held = slot_of_row_[row];
  return !(held >= 0 && tile_row_[held] == row && (tile_valid_[held] || tile_reading_[held]));
}

void CEGPWSSystem::RequestRow(int32_t row, int32_t lo, int32_t hi) {
  if (!NeedsRequest(row)) return;
  const int32_t slot = ChooseSlot(lo, hi);
  if (slot < 0) return;
  AssignSlot(slot, row);
  tile_valid_[slot] = 0;
  tile_reading_[slot] = 1;
  std::atomic_ref<uint8_t>(tile_ready_[slot]).store(0, std::memory_order_relaxed);
  ++reads_pending_;
  const TerrainRowEntry& entry = TerrainRowIndex[row];
  terrain_reader_.Request({entry.offset, entry.length, kSlotBytes,
                           TerrainTileCache.get() + static_cast<size_t>(slot) * kSlotBytes, &tile_ready_[slot]});
}

bool CEGPWSSystem::TakeReadRow(int32_t slot) {
  if (std::atomic_ref<uint8_t>(tile_ready_[slot]).load(std::memory_order_acquire) == 0) return false;
  tile_reading_[slot] = 0;
  --reads_pending_;
  const int32_t row = tile_row_[slot];
  if (slot_of_row_[row] != slot) return false;  // the row was loaded on the pass meanwhile
  tile_valid_[slot] = 1;
  tile_load_stamp_[slot] = pass_counter;
  return true;
}

int32_t CEGPWSSystem::ChooseSlot(int32_t lo, int32_t hi) const {
  int32_t oldest = -1;
  for (int32_t s = 0; s < kCacheSlots; ++s) {
    if (tile_reading_[s]) continue;
    if (!tile_valid_[s]) return s;
    if (tile_row_[s] >= lo && tile_row_[s] <= hi) continue;
    if (oldest < 0 || tile_load_stamp_[s] < tile_load_stamp_[oldest]) oldest = s;
  }
  return oldest;
}

void CEGPWSSystem::AssignSlot(int32_t slot, int32_t row) {
  if (memo_slot_ == slot) memo_row_ = -1;
  const int32_t old_row = tile_row_[slot];
  if ((tile_valid_[slot] || tile_reading_[slot]) && old_row >= 0 && old_row < kTerrainRows &&
      slot_of_row_[old_row] == slot)
    slot_of_row_[old_row] = -1;
  tile_row_[slot] = row;
  slot_of_row_[row] = static_cast<int16_t>(slot);
}

int32_t CEGPWSSystem::ColumnOfLongitude(double lat_deg, double lon_deg) {
  if (lat_deg < -90.0) lat_deg += 180.0;
  if (lat_deg > 90.0) lat_deg -= 180.0;
  lat_deg = std::fabs(lat_deg);
  if (lon_deg < 0.0) lon_deg += 360.0;
  return SaturatingCast<int32_t>(std::cos(lat_deg * 0.017453292519943295) * lon_deg * 120.0);
}

uint8_t CEGPWSSystem::GetTerrainElevationCode(int32_t row, int32_t column) { return TerrainCode(row, column); }

inline uint8_t CEGPWSSystem::TerrainCode(int32_t row, int32_t column) {
  if (row < 0 || row >= kTerrainRows) return 0;
  // The one-row memo answers here, as LoadTerrainRow's own first test would.
  const int32_t slot = row == memo_row_ ? memo_slot_ : LoadTerrainRow(row);
  const int64_t length = RowLength(row);
  const int64_t own_length = RowLength(aircraftRow);
  // A row without cells has no terrain and cannot be wrapped.
  if (slot < 0 || length <= 0 || own_length <= 0) return 0;
  // The product can pass 32 bits; the remainder is what the wrap loops give.
  // A row as long as the aircraft's, and a column inside it, need neither
  // division: most samples near the aircraft are such.
  int64_t c = column;
  if (length != own_length) c = c * length / own_length;
  if (c < 0 || c >= length) {
    c %= length;
    if (c < 0) c += length;
  }
  return TerrainTileCache[static_cast<size_t>(slot) * kSlotBytes + static_cast<size_t>(c)];
}

int32_t CEGPWSSystem::LoadTerrainRow(int32_t row) {
  if (row < 0 || row >= kTerrainRows) return -1;
  if (row == memo_row_) return memo_slot_;
  memo_row_ = row;
  // At most one slot holds a row: the table finds it without a search.
  const int32_t held = slot_of_row_[row];
  if (held >= 0 && tile_row_[held] == row && (tile_valid_[held] || (tile_reading_[held] && TakeReadRow(held)))) {
    memo_slot_ = held;
    return held;
  }
  if (!terrain_file_opened_) OpenTerrainFile();

  // The first free slot, else the least recently loaded (a hit does not
  // refresh a stamp); the first of equal stamps wins.
  int32_t slot = ChooseSlot(INT32_MAX, INT32_MIN);
  if (slot < 0) {
    // Every slot is set aside for the reader: wait for them.
    terrain_reader_.Cancel();
    for (int32_t s = 0; s < kCacheSlots; ++s) tile_reading_[s] = 0;
    reads_pending_ = 0;
    slot = ChooseSlot(INT32_MAX, INT32_MIN);
  }
  ++rows_read_on_pass;
  AssignSlot(slot, row);
  uint8_t* cells = TerrainTileCache.get() + static_cast<size_t>(slot) * kSlotBytes;
  const TerrainRowEntry& entry = TerrainRowIndex[row];
  size_t got = 0;
  if (terrain_file_ && entry.length > 0 && fseeko(terrain_file_, entry.offset, SEEK_SET) == 0) {
    got = std::fread(cells, 1, static_cast<size_t>(entry.length), terrain_file_);
  }
  // A short read leaves no cells of an earlier row behind.
  if (got < static_cast<size_t>(kSlotBytes)) std::memset(cells + got, 0, static_cast<size_t>(kSlotBytes) - got);
  tile_valid_[slot] = 1;
  tile_load_stamp_[slot] = pass_counter;
  memo_row_ = row;
  memo_slot_ = slot;
  return slot;
}

void CEGPWSSystem::OpenTerrainFile() {
  terrain_file_opened_ = 1;  // tried once only, found or not
  std::memset(TerrainRowIndex, 0, sizeof TerrainRowIndex);
  const char* folder = StatesData_ ? StatesData_->installFolder : "";
  const size_t folder_chars = StatesData_ ? strnlen(folder, sizeof StatesData_->installFolder) : 0;
  const std::string path = InstallPath(std::string_view(folder, folder_chars), kTerrainFile);
  terrain_file_ = win32::OpenRegularFile(path);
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
  terrain_reader_.SetFile(path);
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
  // Reads in progress end first; the slots they were for are free again.
  terrain_reader_.SetFile("");
  for (int32_t s = 0; s < kCacheSlots; ++s) {
    if (!tile_reading_[s]) continue;
    tile_reading_[s] = 0;
    if (slot_of_row_[tile_row_[s]] == s) slot_of_row_[tile_row_[s]] = -1;
  }
  reads_pending_ = 0;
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
  terrain_reader_.Cancel();
  std::fill(std::begin(slot_of_row_), std::end(slot_of_row_), int16_t{-1});
  std::fill(std::begin(tile_reading_), std::end(tile_reading_), uint8_t{0});
  reads_pending_ = 0;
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
  int16_t* span = sampleRowSpan[display];
  span[0] = INT16_MAX;
  span[1] = INT16_MIN;
  for (int i = 0; i < kPictureRows; ++i) {
    for (int j = -52; j < kPictureColumns - 52; ++j) {
      const auto row_offset = static_cast<int16_t>(RotateCoordinate(j, i) * n / 15);
      sampleRowOffsets[display][i][j + 52] = row_offset;
      sampleColumnOffsets[display][i][j + 52] = static_cast<int16_t>(RotateColumnCoordinate(j, i) * n / 15);
      span[0] = std::min(span[0], row_offset);
      span[1] = std::max(span[1], row_offset);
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
      const uint8_t code = TerrainCode(OffsetCell(aircraftRow, sampleRowOffsets[display][i][j]),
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

  // A cell's colour depends on its code alone for the whole picture: each of
  // the 256 codes is classified once instead of every cell.
  uint8_t colour_of_code[256];
  for (int code = 0; code < 256; ++code)
    colour_of_code[code] = ClassifyTerrainColour(0, 0, static_cast<uint8_t>(code), is_relative);
  for (int i = 0; i < kPictureRows; ++i) {
    for (int j = 0; j < kPictureColumns; ++j) overlay.terrainPicture[i][j] = colour_of_code[overlay.terrainPicture[i][j]];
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
