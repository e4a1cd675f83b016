/*
 * Turns cloud reports from stations around the aircraft, or a ready-made picture from the ASN
 * block, into the radar overlays of two displays. Update settles the mode and sweep direction,
 * moves the antenna, works out the height window the beam covers in each cell and draws last,
 * because each stage reads what the one before left. Stations are polled one at a time through a
 * flag-guarded mailbox, so their weather fills in over many passes. Radar and ground-map pictures
 * are drawn when the antenna reaches an end of its sweep, and both sides take turns with one
 * working picture.
 */
#include "avionics/CWXRSystem.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>

#include "avionics/CEGPWSSystem.h"
#include "blocks/ASNSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "framework/GreatCircle.h"
#include "framework/InstallPath.h"
#include "framework/LookupCurves.h"
#include "framework/Random.h"
#include "framework/Units.h"
#include "platform/win32/RegularFile.h"

namespace {

using units::kPi;
using units::kRadPerDeg;
using units::kDegPerRad;
using units::kFeetPerMetre;
// One nautical mile per minute of arc: 180 x 60 / pi.
constexpr double kWxrNmPerRad = 3437.746770784939;
using units::kFeetPerNm;
// Degrees per pass. The 90 degree sweep takes 58 passes (90 / 1.5625 = 57.6), the last one cut
// short by the clamp in UpdateTilt.
constexpr double kSweepStep = 1.5625;
constexpr uint8_t kWxrBreakerLoad = 19;
constexpr const char* kStationFile = "\\..\\..\\..\\weather\\wxmapping.bin";
// A record is 17 bytes and its skipped bytes; the world's reporting stations
// are some tens of thousands, well under a megabyte. 16 MiB is far above any
// list, and its table (36 bytes a station) stays small.
constexpr size_t kMaxStationFileBytes = size_t{16} << 20;
// The start value of a picture cell's nearest squared distance [(cell / 10)^2].
constexpr int64_t kPictureStart = 999'999'999;
// Cells of a tile of the station field.
constexpr int kTileRows = 8;
constexpr int kTileColumns = 8;

// Allowed station range over the relative bearing: 360 NM within 45 deg of the
// nose, falling to 90 NM abeam and 90 NM further aft.
constexpr LookupCurve kStationRangeCurve = {
    {0.0, 0.7853981633974483, 1.5707963267948966, 3.12413936106985, 3.12413936106985, 3.12413936106985,
     3.12413936106985, 3.12413936106985},
    {360.0, 360.0, 90.0, 90.0, 90.0, 90.0, 90.0, 90.0},
};

// Indexed by cloud type. Types 0 to 4 weigh nothing, so ClassifyStationWeather never picks them as
// a cell.
constexpr double kCloudWeight[11] = {0, 0, 0, 0, 0, 0.2, 0.3, 0.5, 0.6, 0.8, 1.0};
// Thickness by cloud type, added to a layer's base to get the top of its cell.
constexpr double kCloudExtentFt[11] = {1500, 1500, 1500, 3000, 1500, 3000, 5000, 15000, 2500, 5000, 35000};

// Brings an angle into (-pi, pi], so that differences across north or the date line come out
// short: 350 - 10 = 340 degrees becomes -20. An exact -pi is moved to +pi to give each direction
// one value.
double ReduceAngle(double a) {
  a = std::remainder(a, 2.0 * kPi);  // [-pi, pi]
  return a <= -kPi ? a + 2.0 * kPi : a;
}

// Saturating conversion to the 16-bit feet used by beams and cells. The negated test also sends
// NaN to 0, and the upper test keeps the cast in range, since casting an out-of-range double is
// undefined.
uint16_t BeamHeight(double feet) {
  if (!(feet > 0.0)) return 0;
  if (feet >= 65535.0) return 65535;
  return static_cast<uint16_t>(feet);
}

// Stops at 255 instead of wrapping: 250 + 31 gives 255, not 25, so noise cannot turn a strong
// return into a weak one.
uint8_t AddLimited(uint8_t v, int add) { return static_cast<uint8_t>(std::min(255, v + add)); }

// Builds a little-endian float byte by byte, so neither the host's byte order nor the buffer's
// alignment matters.
float ReadFloat(const unsigned char* p) {
  const uint32_t bits = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return std::bit_cast<float>(bits);
}

// Each row run through once each way, every cell pulled towards the last
// one by the strength. Each cell waits for the one before it, so the rows
// go five abreast: their chains of divisions overlap.
template <class Strength>
void SmoothRows(const CWXRSystem::Picture& source, CWXRSystem::Picture& target, Strength k) {
  constexpr int kAbreast = 5;
  static_assert(CWXRSystem::kRows % kAbreast == 0);
  for (int first = 0; first < CWXRSystem::kRows; first += kAbreast) {
    int c[kAbreast] = {};
    for (int j = 0; j < CWXRSystem::kColumns; ++j) {
      for (int r = 0; r < kAbreast; ++r) {
        const int v = source[first + r][j];
        // An empty accumulator takes the first value whole, so a storm's near edge keeps its
        // strength instead of fading in from 0.
        if (c[r] == 0) c[r] = v;
        // With k = 9, a running value of 100 meeting a cell of 200 moves to (900 + 200) / 10 =
        // 110. Over empty cells the integer division loses at least 1 per step, so a trail does
        // end: 1 becomes 9 / 10 = 0.
        c[r] = (c[r] * k + v) / (k + 1);
        target[first + r][j] = static_cast<uint8_t>(c[r]);
      }
    }
    // The way back reads what the first run wrote, not the source, so a peak tails off to both
    // sides.
    int d[kAbreast] = {};
    for (int j = CWXRSystem::kColumns - 1; j >= 0; --j) {
      for (int r = 0; r < kAbreast; ++r) {
        const int v = target[first + r][j];
        if (d[r] == 0) d[r] = v;
        d[r] = (d[r] * k + v) / (k + 1);
        target[first + r][j] = static_cast<uint8_t>(d[r]);
      }
    }
  }
}

// What one station's cells give a beam window at a weight (16384 in full).
inline int32_t StationShare(const WxMappingRecord& s, int64_t w, uint16_t top, uint16_t bottom) {
  // The stronger of the station's two cells counts; they are not added. A cell filling the whole
  // window gives the full weight, a partial one the share it covers. For a window of 10000 to
  // 20000 ft and a cell of intensity 200 from 15000 to 40000 ft, the weight 16384 shrinks to 8191
  // and the result is 99.
  int32_t value = 0;
  for (int c = 0; c < 2; ++c) {
    const uint8_t cell_intensity = s.cellIntensity[c];
    if (cell_intensity == 0) continue;
    const int64_t lo = std::max<int64_t>(bottom, s.cellBase[c]);
    const int64_t hi = std::min<int64_t>(top, s.cellTop[c]);
    if (hi <= lo) continue;
    const bool partial = lo > bottom || hi < top;
    const int64_t f =
        partial ? static_cast<int64_t>(static_cast<double>(w * (hi - lo)) / static_cast<double>(top - bottom + 1))
                : w;
    const int64_t v = std::clamp<int64_t>(cell_intensity * f / 16384, 0, 255);
    value = std::max(value, static_cast<int32_t>(v));
  }
  return value;
}

}  // namespace

// The start values have to agree with the rest of the code: -45 is the parked position
// UpdateControls waits for before it lets the mode fall to 0, and 0x8000 is the tilt knob's zero.
// Reset comes after the block pointers are set because it reads the install folder from the states
// block.
CWXRSystem::CWXRSystem(CProp* registry)
    : BlockSystem(registry, 8),
      StatesData_(GetStatesSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      ASN_(GetASNSystemData(registry)) {
  WXRSystemData& w = *block_;
  w.controls.tilt_cntrl = 0x8000;
  w.controls.gain_cntrl = 0x8000;
  w.ant_pos_dgr = -45.0;
  w.ant_gain = 1.0;
  w.ant_stab_on = 1;
  w.ant_tilt_dgr = 4.9;
  FillNoiseTable();
  // Distance of each cell from the aircraft in tenths of a cell: row 30, 40 columns off centre,
  // gives 500. AddClutter ends its rain at that value.
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j)
      rangeTable[i][j] = static_cast<int32_t>(std::sqrt(100.0 * i * i + 100.0 * (j - kCentre) * (j - kCentre)));
  // Rows by which a column is moved so that the outermost arc becomes a straight row: 0 at the
  // centre and (1 - cos 45 deg) x 75 = 21 at 52 columns off it. ShiftPicture applies and undoes
  // this.
  for (int j = 0; j < kColumns; ++j)
    arcTable[j] = static_cast<uint8_t>((1.0 - std::cos((j - kCentre) / 52.0 * 45.0 * kRadPerDeg)) * 75.0);
  Reset();
  aheadBuilt = 0;
  constructed = 1;
}

CWXRSystem::~CWXRSystem() { FreeStations(); }

// The nearby list holds plain pointers into the station table, so its count has to go to 0
// together with the table.
void CWXRSystem::FreeStations() {
  if (tableLoaded) stations.reset();
  stationCount = 0;
  nearbyCount = 0;
  tableLoaded = 0;
}

// Reloads the stations and forgets everything the drawing compares against. The nearby count must
// be 0 before the next pass, as the old pointers refer to the table that LoadWeatherMapping
// released.
void CWXRSystem::Reset() {
  LoadWeatherMapping();
  // An empty request name tells UpdateStations to start again from the first nearby station.
  block_->obs_request_ident[0] = '\0';
  block_->obs_station_index = 0;
  nearbyCount = 0;
  std::fill(std::begin(lastRange), std::end(lastRange), 0);
  std::fill(std::begin(lastSubmode), std::end(lastSubmode), 0);
  lastReposition = 0;
  std::fill(std::begin(lastWxrDisplay), std::end(lastWxrDisplay), 0);
  tableLoaded = 1;
  // Matches none of the modes, so a first pass in off or standby counts as a change and clears
  // both sides.
  lastMode = 255;
  // Squared tenths of a cell: a station closer than one cell (10 x 10) counts as one cell away,
  // which also keeps the weights from dividing by 0.
  minimumSquaredDistance = 100;
  attenuationShift = 3;
}

// Reads one record: four ident characters, latitude and longitude in degrees, elevation in feet,
// and a count of further bytes to skip. Returns false if any part is cut short, in which case the
// record may be partly filled and must not be used.
bool CWXRSystem::ReadMappingRecord(std::istream& in, WxMappingRecord& record) {
  record = WxMappingRecord{};
  unsigned char raw[17];
  if (!in.read(reinterpret_cast<char*>(raw), sizeof raw)) return false;
  std::memcpy(record.ident, raw, 4);
  // The file's ident has no terminator of its own.
  record.ident[4] = '\0';
  record.lat = static_cast<float>(ReadFloat(raw + 4) * kRadPerDeg);
  double lon = ReadFloat(raw + 8);
  // Accepts longitudes counted 0 to 360: 190 becomes -170.
  if (lon > 180.0) lon -= 360.0;
  record.lon = static_cast<float>(lon * kRadPerDeg);
  const double elevation = ReadFloat(raw + 12);
  // Kept in metres; ClassifyStationWeather turns it back to feet. Elevations below sea level, and
  // NaN, become 0.
  record.elevation = static_cast<float>(elevation > 0.0 ? elevation / kFeetPerMetre : 0.0);
  const int extra = raw[16];
  if (extra > 0) {
    in.ignore(extra);
    // ignore() does not report running out of data as a failed read, so the count shows whether
    // all the skipped bytes were there.
    if (in.gcount() != extra) return false;
  }
  return true;
}

// Counts the whole records first, then allocates and reads them again from the same bytes. On
// failure the table stays null with a count of 0, which SelectStations tests for.
void CWXRSystem::LoadWeatherMapping() {
  stations.reset();
  stationCount = 0;
  const char* folder = StatesData_->installFolder;
  const std::string path =
      InstallPath(std::string_view(folder, strnlen(folder, sizeof StatesData_->installFolder)), kStationFile);
  // Read once, then counted and copied from memory: a FIFO or a folder at the
  // name reads as missing, and a file that changes meanwhile adds nothing.
  std::string bytes;
  uintmax_t file_bytes = 0;
  const win32::RegularFileRead read = win32::ReadRegularFile(path, kMaxStationFileBytes, &bytes, true, &file_bytes);
  if (read == win32::RegularFileRead::kTooLarge) {
    LogBaseError(("WXR: the station file " + path + " holds " + std::to_string(file_bytes) +
                  " bytes, more than the " + std::to_string(kMaxStationFileBytes >> 20) +
                  " MiB a station file holds; no station weather is shown")
                     .c_str());
    return;
  }
  if (read != win32::RegularFileRead::kOk) {
    LogBaseError(("WXR: cannot open the station file " + path + ": " + std::strerror(errno) +
                  "; no station weather is shown")
                     .c_str());
    return;
  }
  std::istringstream first(bytes);
  WxMappingRecord scratch;
  int32_t counted = 0;
  std::streamoff complete_bytes = 0;
  // The limit leaves room for the spare slots added to the count below without overflowing an
  // int32_t.
  while (counted < INT32_MAX - 6 && ReadMappingRecord(first, scratch)) {
    ++counted;
    // Noted after each whole record, since tellg returns -1 once a read has failed.
    complete_bytes = first.tellg();
  }
  // The read that ended the loop set the fail bit, and seekg and tellg do nothing useful until it
  // is cleared.
  first.clear();
  first.seekg(0, std::ios::end);
  if (first.tellg() > complete_bytes) {
    LogBaseError(("WXR: the station file " + path + " ends in a cut record after " + std::to_string(counted) +
                  " stations; the cut record is left out")
                     .c_str());
  }

  std::istringstream second(bytes);
  stations = std::make_unique<WxMappingRecord[]>(static_cast<size_t>(counted) + 5);
  // Slot 0 is not from the file: SelectStations moves it to the aircraft's own position, so it is
  // normally the first entry of the nearby list and is polled like a station. File records start
  // at slot 1, and stationCount includes slot 0.
  std::memcpy(stations[0].ident, "????", 5);
  stations[0].lat = 1.0f;
  stations[0].lon = 1.0f;
  // Room for the records counted first: a file that grew meanwhile adds no more.
  int32_t n = 1;
  while (n <= counted && second && ReadMappingRecord(second, stations[n])) ++n;
  if (n <= counted) stations[n] = WxMappingRecord{};  // a record cut short is not kept
  stationCount = n;
}

void CWXRSystem::Update() {
  // Looked up again on each pass until the other system is registered. Until then
  // BuildGroundReturns gives an empty picture.
  if (!egpws) egpws = registry_->get<CEGPWSSystem>("EGPWS SYS INST");
  UpdateControls();
  UpdateTilt();
  UpdateBeamHeights();
  UpdatePicture();
}

uint16_t CWXRSystem::Range(int side) const { return side == 0 ? EFISdata_->MFD1_.range : EFISdata_->MFD2_.range; }

bool CWXRSystem::ShowsRadar(int side) const {
  return (side == 0 ? EFISdata_->MFD1_.wxrDisplay : EFISdata_->MFD2_.wxrDisplay) == 2;
}

// Settles power, mode, knobs and sweep direction for this pass. Without radar power it returns at
// once, leaving the counters as they are; without panel power the mode and knobs hold their last
// values while the radar goes on working.
void CWXRSystem::UpdateControls() {
  WXRSystemData& w = *block_;
  electricsCBType& radar_cb = electricsData_->CBs.Avionics[2][8];
  electricsCBType& panel_cb = electricsData_->CBs.Avionics[1][8];
  w.wxr_power = radar_cb.powered;
  w.panel_power = panel_cb.powered;
  radar_cb.load = kWxrBreakerLoad;
  panel_cb.load = kWxrBreakerLoad;
  if (!w.wxr_power) {
    w.wxr_mode = 0;
    w.ant_motor_dir = 0;
    return;
  }
  if (w.panel_power) {
    const uint8_t selector = w.controls.mode_cntrl;
    // Switching off is not immediate: the antenna is first driven left, and the mode drops to 0
    // only at the left stop. Testing for exactly -45 works because UpdateTilt clamps the position
    // to that very value.
    if (selector == 0 && w.wxr_mode != 0) {
      w.ant_motor_dir = 1;
      if (w.ant_pos_dgr == -45.0) {
        w.wxr_mode = 0;
        w.ant_motor_dir = 0;
      }
    } else if (selector >= 1 && selector <= 3 && selector != w.wxr_mode) {
      w.wxr_mode = selector;
      if (selector == 2) testCounter = 0;
      if (selector == 3) w.WXR_submode = 0;
    }
    // The mode button acts as a press, not a position: it is used in mode 3 only and cleared below
    // in either case, so a press in another mode is not remembered.
    if (w.wxr_mode == 3) {
      switch (w.controls.map_mode_cntrl) {
        case 1: w.WXA_requested = 0; w.WXR_submode = 0; break;
        case 2: w.WXA_requested = 1; w.WXR_submode = 0; break;
        case 3: w.WXA_requested = 0; w.WXR_submode = 1; break;
        default: break;
      }
    }
    w.controls.map_mode_cntrl = 0;
    const uint16_t tilt = w.controls.tilt_cntrl;
    if (tilt != lastTiltKnob) {
      // The knob is read around its centre: 0xA000 gives 8192 / 2048 = 4 degrees. It is applied
      // only when it moves, so a tilt set by other means holds until then.
      w.ant_tilt_dgr = std::clamp((tilt - 0x8000) / 2048.0, -15.9, 15.0);
      lastTiltKnob = tilt;
    }
    const uint16_t gain = w.controls.gain_cntrl;
    if (gain != lastGainKnob) {
      // Runs from 0.125 at the knob's lower end to about 2 at the upper one; 0x8000 gives (1.875 +
      // 0.25) x 0.5 = 1.0625. BuildGroundReturns divides the terrain span by it.
      w.ant_gain = std::clamp(gain / 17476.2667 + 0.25, 0.25, 4.0) * 0.5;
      lastGainKnob = gain;
    }
    w.ant_stab_on = w.controls.stab_off_cntr == 0 ? 1 : 0;
  }
  // Has to follow the selector block: a selector left at 3 sets mode 3 again on each pass, and
  // this puts it back to 1 before anything below sees it.
  if (PSEU_->outputs.WOW && w.wxr_mode == 3) w.wxr_mode = 1;

  // A failed antenna recovers only after the selector has stayed at 0 for the full count of
  // passes; moving it away starts the count again.
  if (w.controls.mode_cntrl == 0 && w.ant_fail) {
    if (antennaResetCounter >= kAntennaResetPasses) {
      w.ant_fail = 0;
      antennaResetCounter = 0;
    } else {
      ++antennaResetCounter;
    }
  } else {
    antennaResetCounter = 0;
  }

  // Both counters stop at their limits, so they cannot wrap and restart a test or warm-up. The
  // warm-up runs in any mode but 0, so time spent in standby counts towards it.
  testCounter = w.wxr_mode == 2 ? std::min<uint16_t>(testCounter + 1, kTestPasses) : 0;
  warmUpCounter = w.wxr_mode != 0 ? std::min<uint16_t>(warmUpCounter + 1, kWarmUpPasses) : 0;

  if (w.wxr_mode == 2 || w.wxr_mode == 3) {
    // Picks a direction if the antenna is at rest, then turns it round at either stop. Direction 1
    // lowers the angle and 2 raises it. In mode 1 nothing reverses it, so a moving antenna runs on
    // to a stop and stays there.
    if (w.ant_motor_dir == 0) w.ant_motor_dir = w.ant_pos_dgr >= 0.0 ? 1 : 2;
    if (w.ant_pos_dgr == 45.0) w.ant_motor_dir = 1;
    if (w.ant_pos_dgr == -45.0) w.ant_motor_dir = 2;
  }
  w.DISPLAY_OFF_ind[0] = w.wxr_mode == 3 && EFISdata_->MFD1_.wxrDisplay != 2;
  w.DISPLAY_OFF_ind[1] = w.wxr_mode == 3 && EFISdata_->MFD2_.wxrDisplay != 2;
}

// Derives the tilt the beam is computed with and moves the antenna one step. A failed antenna
// keeps both its tilt and its position.
void CWXRSystem::UpdateTilt() {
  WXRSystemData& w = *block_;
  if (w.ant_fail) return;
  double tilt = w.ant_tilt_dgr;
  // Without stabilisation the beam follows the aircraft's pitch. The limit of 60 degrees keeps the
  // widest beam edge, 5 degrees of wobble and 5 of half width further, at 70 degrees, clear of the
  // tangent's jump at 90.
  if (!w.ant_stab_on) tilt = std::clamp(tilt + fdeData_->position.pitch_rad * kDegPerRad, -60.0, 60.0);
  // A pitch that is not finite passes through the clamp, so the last good tilt is kept here.
  if (std::isfinite(tilt)) w.ant_eff_tilt_dgr = tilt;
  if (!w.wxr_power) {
    w.ant_motor_dir = 0;
    return;
  }
  if (w.ant_motor_dir == 1) w.ant_pos_dgr = std::max(w.ant_pos_dgr - kSweepStep, -45.0);
  if (w.ant_motor_dir == 2) w.ant_pos_dgr = std::min(w.ant_pos_dgr + kSweepStep, 45.0);
}

// The release store makes the cells written before it visible to a reader that sees the flag with
// an acquire, so call this only after the picture is complete.
void CWXRSystem::SetOverlayReady(int side) {
  MFDOverlayType& overlay = side == 0 ? EFISdata_->MFD1Overlay : EFISdata_->MFD2Overlay;
  std::atomic_ref<uint8_t>(overlay.MFD_overlay_sections_rdy).store(1, std::memory_order_release);
}

void CWXRSystem::BuildSide(int side) {
  const WXRSystemData& w = *block_;
  if (w.WXR_submode == 1) {
    BuildGroundMapPicture(side);
  } else if (ASN_->data_avail) {
    BuildExternalPicture(side);
  } else {
    BuildRadarPicture(side);
  }
  PublishPicture(side);
  SetOverlayReady(side);
}

// Decides what each side shows. The order matters: clearing compares the current range, submode
// and display with the values of the last pass, so those are stored only after the tests that use
// them.
void CWXRSystem::UpdatePicture() {
  WXRSystemData& w = *block_;
  const FDESystemPositionType& pos = fdeData_->position;
  // A coordinate of exactly 0 is taken to mean that there is no position yet.
  if (pos.latitude_rad == 0.0 || pos.longitude_rad == 0.0) return;
  if (w.ant_fail) {
    for (int side = 0; side < 2; ++side)
      if (ShowsRadar(side)) ClearPicture(side);
    return;
  }
  // Off and standby transmit nothing: the last returns (or the test
  // pattern) go on entering either, and nothing is drawn until test or on.
  if ((w.wxr_mode == 0 || w.wxr_mode == 1) && lastMode != w.wxr_mode) {
    ClearPicture(0);
    ClearPicture(1);
  }
  for (int side = 0; side < 2; ++side) {
    const uint8_t display = side == 0 ? EFISdata_->MFD1_.wxrDisplay : EFISdata_->MFD2_.wxrDisplay;
    if (display != lastWxrDisplay[side]) {
      ClearPicture(side);
      lastWxrDisplay[side] = display;
    }
  }
  // The test side stays blank until the counter is full, then gets the ring pattern on each pass.
  if (w.wxr_mode == 2) {
    for (int side = 0; side < 2; ++side) {
      if (!ShowsRadar(side)) continue;
      if (testCounter < kTestPasses) {
        ClearPicture(side);
      } else {
        BuildTestPattern(side);
      }
    }
  }
  if (w.wxr_mode == 3) {
    // Warm-up has three stages: a solid pattern, then a blank sector, then real pictures.
    if (warmUpCounter < kWarmUpPatternPasses) {
      for (int side = 0; side < 2; ++side)
        if (ShowsRadar(side)) BuildWarmUpPattern(side);
    } else if (warmUpCounter < kWarmUpPasses) {
      for (int side = 0; side < 2; ++side)
        if (ShowsRadar(side)) ClearPicture(side);
    } else {
      const uint16_t range0 = Range(0), range1 = Range(1);
      const bool at_right = w.ant_pos_dgr == 45.0, at_left = w.ant_pos_dgr == -45.0;
      // Stations are chosen again once per sweep cycle, at the right stop, and at once after a
      // range change or a reposition. The antenna is at exactly 45 for a single pass, as the next
      // one turns it back.
      const bool due =
          at_right || range0 != lastRange[0] || range1 != lastRange[1] || fdeData_->commendReposition != lastReposition;
      if (ASN_->data_avail == 0) {
        if (due) SelectStations();
        UpdateStations();
      }
      for (int side = 0; side < 2; ++side) {
        if (ShowsRadar(side) && (Range(side) != lastRange[side] || w.WXR_submode != lastSubmode[side]))
          ClearPicture(side);
      }
      lastRange[0] = range0;
      lastRange[1] = range1;
      lastSubmode[0] = lastSubmode[1] = w.WXR_submode;
      lastReposition = fdeData_->commendReposition;
      // Side 0 is redrawn at the right stop and side 1 at the left. With equal ranges each stop
      // serves both, so both pictures are refreshed twice as often.
      const bool equal = range0 == range1;
      if (ShowsRadar(0) && EFISdata_->MFD1_.system_page == 6 && (at_right || (at_left && equal))) BuildSide(0);
      if (ShowsRadar(1) && EFISdata_->MFD2_.system_page == 6 && (at_left || (at_right && equal))) BuildSide(1);
      if (w.WXA_requested && at_left) UpdateTargetAlert();
    }
  }
  // Makes the next pass that draws in mode 3 see a range change, which selects stations anew and
  // clears the old picture.
  if (w.wxr_mode != 3) lastRange[0] = lastRange[1] = 0;
  lastMode = w.wxr_mode;
}

// Fills the nearby list in table order, up to its limit. Distance and bearing are fixed here until
// the next selection, whereas a station's flags and cells stay in the table, so weather already
// received survives a new selection.
void CWXRSystem::SelectStations() {
  const FDESystemPositionType& pos = fdeData_->position;
  const double lat_a = pos.latitude_rad, lon_a = pos.longitude_rad;
  if (lat_a == 0.0 || lon_a == 0.0 || !stations) return;
  stations[0].lat = static_cast<float>(lat_a);
  stations[0].lon = static_cast<float>(lon_a);
  nearbyCount = 0;
  // The floor keeps a difference in longitude from counting as nothing close to a pole.
  const double cos_lat = std::max(std::fabs(std::cos(lat_a)), 0.01);
  for (int32_t k = 0; k < stationCount && nearbyCount < kMaxNearby; ++k) {
    WxMappingRecord& s = stations[k];
    const double lat_s = s.lat, lon_s = s.lon;
    const double north = std::fabs(ReduceAngle(lat_s - lat_a)) * kWxrNmPerRad;
    const double east = std::fabs(ReduceAngle(lon_s - lon_a)) * cos_lat * kWxrNmPerRad;
    // A cheap flat-earth test before the great-circle one: 129600 is 360 squared, the longest
    // range of the curve. Written as a negation, it also drops NaN coordinates.
    if (!(north * north + east * east < 129600.0)) continue;
    const GreatCircleLeg leg = GreatCircleCourse({lat_a, lon_a}, {lat_s, lon_s});
    const double distance = leg.distance_rad * kNmPerRadian;
    const double bearing = leg.course_rad;
    const double relative = ReduceAngle(bearing - pos.heading_rad);
    // At 200 NM a station ahead is kept (360 allowed), while one abeam is dropped (90 allowed).
    if (kStationRangeCurve.Evaluate(std::fabs(relative)) > distance) {
      s.distance = static_cast<float>(distance);
      s.relBearing = static_cast<float>(relative);
      nearby[nearbyCount++] = &s;
    }
  }
}

// Takes at most one reply per pass, then asks for the next station in the list, wrapping to the
// first. With 50 stations nearby, a full round therefore needs at least 50 replies.
void CWXRSystem::UpdateStations() {
  if (nearbyCount == 0) return;
  WXRSystemData& w = *block_;
  std::atomic_ref<uint8_t> received(w.obs_received);
  std::atomic_ref<uint8_t> requested(w.obs_requested);
  // The name is written before the flags, and the release stores keep that order for the thread
  // that answers.
  auto request = [&](uint16_t index) {
    std::memcpy(w.obs_request_ident, nearby[index]->ident, 4);
    w.obs_request_ident[4] = '\0';
    received.store(0, std::memory_order_release);
    requested.store(0, std::memory_order_release);
  };
  if (w.obs_request_ident[0] == '\0') {
    w.obs_station_index = 0;
    w.obs_ident[0] = '\0';
    request(0);
    return;
  }
  // No reply yet: keep the request standing. The acquire load makes the observation's fields
  // readable once the flag is seen set.
  if (w.obs_ident[0] == '\0' || received.load(std::memory_order_acquire) == 0) return;
  const uint16_t cursor = w.obs_station_index;
  // A late reply to an earlier request has another ident and is passed over. The cursor is checked
  // too, since SelectStations may have shortened the list since the request.
  if (std::strncmp(w.obs_ident, w.obs_request_ident, 4) == 0 && cursor < nearbyCount) {
    if (w.obs_valid) {
      WxCloudLayer layers[WXRSystemData::kCloudLayers];
      std::memcpy(layers, w.obs_layers, sizeof layers);
      // Layers past the count are not taken.
      const int count = std::min<int>(w.obs_layer_count, WXRSystemData::kCloudLayers);
      for (int k = count; k < WXRSystemData::kCloudLayers; ++k) layers[k] = WxCloudLayer{};
      ClassifyStationWeather(*nearby[cursor], layers);
    } else {
      // With flags 0 the station adds no weather, yet it still counts when a cell looks for its
      // nearest station, and so still weakens those further away.
      nearby[cursor]->flags = 0;
    }
  }
  received.store(0, std::memory_order_release);
  const uint16_t next = cursor + 1 >= nearbyCount ? 0 : static_cast<uint16_t>(cursor + 1);
  w.obs_station_index = next;
  request(next);
}

// Reduces a report to the two highest-scoring cloud layers, stored as height ranges with an
// intensity. Flag 1 means a report was received, even one without clouds; flags 2 and 4 mark a
// precipitation rate of 3 or more in the first and second cell.
void CWXRSystem::ClassifyStationWeather(WxMappingRecord& record, const WxCloudLayer* layers) {
  for (int c = 0; c < 2; ++c) record.cellBase[c] = record.cellTop[c] = record.cellIntensity[c] = 0;
  record.flags = 1;
  const int count = std::min<int>(block_->obs_layer_count, WXRSystemData::kCloudLayers);
  if (count == 0) return;
  auto score = [&](int k) {
    const uint8_t type = layers[k].cloudType;
    // Coverage 4 counts in full: type 7 then scores 0.5, and at coverage 2 it scores 0.25. Types
    // beyond the table score 0.
    return layers[k].coverage / 4.0 * (type <= 10 ? kCloudWeight[type] : 0.0);
  };
  int best[2] = {-1, -1};
  for (int c = 0; c < 2; ++c) {
    double top_score = 0.0;
    for (int k = 0; k < count; ++k) {
      // In the first round best[0] is still -1 and excludes nothing; in the second it keeps the
      // winner from being chosen twice. On equal scores the earlier layer wins, and a score of 0
      // is never picked.
      if (k == best[0]) continue;
      if (score(k) > top_score) {
        top_score = score(k);
        best[c] = k;
      }
    }
  }
  // The observation gives the layers' heights above the station: the cells
  // stand there whatever height the aircraft meets them at.
  const double station_ft = record.elevation * kFeetPerMetre;
  // Closer stations are toned down: 0.66 up to 52.8 NM, rising to full strength at 80 NM.
  const double weakening = std::max(0.66, std::min(1.0, record.distance / 80.0));
  for (int c = 0; c < 2; ++c) {
    if (best[c] < 0) continue;
    const WxCloudLayer& layer = layers[best[c]];
    // Layer bases come in hundreds of feet: a base of 20 over a station at 500 ft is 2500 ft.
    const double base = layer.base * 100.0 + station_ft;
    const uint16_t base_ft = BeamHeight(base);
    record.cellBase[c] = base_ft;
    record.cellTop[c] = static_cast<uint16_t>(std::min(65535.0, base_ft + kCloudExtentFt[layer.cloudType]));
    // Type 8 at coverage 3 scores 0.75 x 0.6 = 0.45, so the cell is 114; at 40 NM the weakening
    // leaves 75. Scores above 1, from a coverage over 4, are cut.
    const auto cell = static_cast<int>(std::min(score(best[c]), 1.0) * 255.0);
    record.cellIntensity[c] = static_cast<uint8_t>(std::min(255, static_cast<int>(cell * weakening)));
    if (layer.precipRate >= 3) record.flags |= c == 0 ? 2 : 4;
  }
}

// ---------------------------------------------------------------------------
// Pictures

void CWXRSystem::FillNoiseTable() {
  Random15& random = ModuleRandom();
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random.Next() & 0xFF);
}

// Steps through a table filled once at construction, which is cheaper than a random draw for each
// cell, and wraps at its end.
uint8_t CWXRSystem::NextNoise() {
  noiseIndex = noiseIndex >= kNoiseBytes - 1 ? 0 : static_cast<uint16_t>(noiseIndex + 1);
  return noise[noiseIndex];
}

// A fixed pseudo-random value in (-1, 1] for a whole-number point: the same point gives the same
// value on each call. Unsigned arithmetic makes the overflow in the products well defined.
double CWXRSystem::HashNoise(double x, double y) {
  uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(x)) + static_cast<uint32_t>(static_cast<int32_t>(y)) * 57u;
  n = (n << 13) ^ n;
  const uint32_t v = (n * (n * n * 60493u + 19990303u) + 1376312589u) & 0x7FFFFFFFu;
  return 1.0 - v / 1073741824.0;
}

// Blends the hash values of the four surrounding whole points with a cosine curve, so the result
// has no creases at them. The truncation works as a floor only for coordinates of 0 and above,
// which is what UpdateBeamHeights passes.
double CWXRSystem::SmoothNoise(double x, double y) {
  const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
  const double fx = (1.0 - std::cos((x - x0) * 3.1415927)) * 0.5;
  const double fy = (1.0 - std::cos((y - y0) * 3.1415927)) * 0.5;
  const double a = HashNoise(x0, y0), b = HashNoise(x0 + 1, y0);
  const double c = HashNoise(x0, y0 + 1), d = HashNoise(x0 + 1, y0 + 1);
  const double row0 = a * (1.0 - fx) + b * fx, row1 = c * (1.0 - fx) + d * fx;
  return row0 * (1.0 - fy) + row1 * fy;
}

void CWXRSystem::UpdateBeamHeights() {
  const WXRSystemData& w = *block_;
  const float tilt = static_cast<float>(w.ant_eff_tilt_dgr);
  const float altitude_ft = static_cast<float>(fdeData_->position.altitude_m * kFeetPerMetre);
  // Keeps the previous heights rather than filling the tables from a bad altitude.
  if (!std::isfinite(altitude_ft)) return;
  const auto deg = static_cast<float>(kRadPerDeg);
  // The wobble pattern depends on the cell alone, so it is computed once; ten cells span one step
  // of the noise.
  if (!wobbleBuilt) {
    for (int i = 0; i < kRows; ++i)
      for (int j = 0; j < kColumns; ++j) cellWobble[i][j] = static_cast<float>(SmoothNoise(j / 10.0, i / 10.0));
    wobbleBuilt = 1;
  }
  for (int side = 0; side < 2; ++side) {
    const uint16_t range = Range(side);
    // Two tangents per cell are costly, so a side's table is rebuilt only when its range, the tilt
    // or the mode changes.
    if (range == beamRange[side] && tilt == beamTilt[side] && w.wxr_mode == beamMode[side]) continue;
    // Row 75 lies at the selected range: at 40 NM a cell is 0.53 NM.
    const float per_cell = range / 75.0f;
    for (int i = 0; i < kRows; ++i) {
      for (int j = 0; j < kColumns; ++j) {
        const float across = static_cast<float>(j - kCentre);
        const float distance_ft =
            std::sqrt(across * across + static_cast<float>(i * i)) * per_cell * static_cast<float>(kFeetPerNm);
        const float wobble = cellWobble[i][j] * 5.0f;
        // The beam reaches 5 degrees above and below its axis. With no tilt or wobble, 40 NM ahead
        // of an aircraft at 10000 ft, it spans about 21260 ft each way: the top is near 31260 ft
        // and the bottom is cut to 0.
        beamTop[side][i][j] = BeamHeight(std::tan((tilt + wobble + 5.0f) * deg) * distance_ft + altitude_ft);
        beamBottom[side][i][j] = BeamHeight(std::tan((tilt + wobble - 5.0f) * deg) * distance_ft + altitude_ft);
      }
    }
    beamRange[side] = range;
    beamTilt[side] = tilt;
    beamMode[side] = w.wxr_mode;
  }
  // The target alert's samples follow the beam as it is now: the aircraft's
  // height and the tilt both move the window the storms fill.
  if (!aheadBuilt || tilt != aheadTilt || altitude_ft != aheadAltitude) {
    const float up = std::tan((tilt + 5.0f) * deg), down = std::tan((tilt - 5.0f) * deg);
    for (int d = 0; d < 40; ++d) {
      for (int l = 0; l < 3; ++l) {
        // Samples from 80 to 236 NM in steps of 4, on the nose and about one degree to each side.
        // UpdateTargetAlert must use the same points and the same index, d x 3 + l.
        const float a = 80.0f + 4.0f * d, b = (l - 1) * 0.01745241f * a;
        const float distance_ft = std::sqrt(a * a + b * b) * static_cast<float>(kFeetPerNm);
        aheadTop[d * 3 + l] = BeamHeight(up * distance_ft + altitude_ft);
        aheadBottom[d * 3 + l] = BeamHeight(down * distance_ft + altitude_ft);
      }
    }
    aheadTilt = tilt;
    aheadAltitude = altitude_ft;
    aheadBuilt = 1;
  }
}

// Weather at one point: each station weighs the nearest squared distance over its own, and the
// strongest result is taken, not a sum. With squared distances of 400 and 1600 the weights are
// 16384 and 4096, so an intensity of 200 at the second station gives at most 50. All positions
// must be in the same unit.
int32_t CWXRSystem::StationValue(int64_t x, int64_t y, const int64_t* sx, const int64_t* sy, int64_t min_d2,
                                 int64_t start_m, uint16_t top, uint16_t bottom) const {
  int64_t d2[kMaxNearby];
  int64_t nearest = INT64_MAX;
  int nearest_index = -1;
  for (int k = 0; k < nearbyCount; ++k) {
    const int64_t dx = x - sx[k], dy = y - sy[k];
    d2[k] = std::max(dx * dx + dy * dy, min_d2);
    if (d2[k] < nearest) {
      nearest = d2[k];
      nearest_index = k;
    }
  }
  if (nearest_index < 0) return 0;
  const int64_t m = std::max<int64_t>(std::min(start_m, nearest), 1);
  // The nearest station weighs m x 16384 / D, which is 16384 unless every
  // station lies beyond the start value; no other weighs more. A station's
  // share w = W x 16384 / M is then its own weight W. The quotients stay
  // below 2^15 and their distance from the next integer is at least 1 / D,
  // far above the rounding of a double division: truncating gives the
  // integer quotient.
  const int64_t largest = nearbyCount > 0 ? std::max<int64_t>(m * 16384 / nearest, 1) : 1;
  const auto scaled_m = static_cast<double>(m * 16384);
  int32_t value = 0;
  auto add_station = [&](int k) {
    const WxMappingRecord& s = *nearby[k];
    if (s.flags == 0) return;
    // A cell gives at most intensity x m / D: a station that cannot raise the
    // value is skipped before any division.
    const int64_t strongest = std::max(s.cellIntensity[0], s.cellIntensity[1]);
    if (strongest * m * 16384 < (value + 1) * d2[k] * largest) return;
    int64_t w = static_cast<int64_t>(scaled_m / static_cast<double>(d2[k]));
    if (largest != 16384) w = w * 16384 / largest;
    value = std::max(value, StationShare(s, w, top, bottom));
  };
  // The nearest station first: its value lets most others be skipped.
  add_station(nearest_index);
  for (int k = 0; k < nearbyCount; ++k)
    if (k != nearest_index) add_station(k);
  return value;
}

// A cell's value is the most any station gives it, whatever the order they
// are tried in, and a station gives at most its strongest intensity x N / D
// (N the cell's nearest squared distance, D its own). Over a tile of cells,
// bounds on each station's D tell which stations can be a cell's nearest and
// how much each can give at most: a cell finds N among the first and tries
// the others strongest bound first, stopping at the first whose bound cannot
// raise its value. A tile whose nearest may lie beyond the start value, where
// the weights are rescaled, is left to StationValue cell by cell.
void CWXRSystem::BuildStationField(int side, const int64_t* sx, const int64_t* sy, Picture& field) const {
  // Station points within this many tenths of a cell keep every squared
  // distance of a cell below 2^34: a weight's truncated double quotient is
  // then the integer quotient, and every product of the bounds fits 64 bits.
  constexpr int64_t kTileReach = 65536;
  bool tiled = nearbyCount > 0 && minimumSquaredDistance >= 1;
  for (int k = 0; k < nearbyCount && tiled; ++k)
    tiled = std::abs(sx[k]) <= kTileReach && std::abs(sy[k]) <= kTileReach;
  if (!tiled) {
    for (int i = 0; i < kRows; ++i)
      for (int j = 0; j < kColumns; ++j)
        field[i][j] = InSector(i, j) ? static_cast<uint8_t>(StationValue((j - kCentre) * 10, i * 10, sx, sy,
                                                                          minimumSquaredDistance, kPictureStart,
                                                                          beamTop[side][i][j], beamBottom[side][i][j]))
                                     : 0;
    return;
  }
  // The tiles write cells inside the sector only, so the rest must be 0 beforehand.
  std::memset(field, 0, sizeof(Picture));
  for (int first_row = 0; first_row < kRows; first_row += kTileRows) {
    const int last_row = std::min(first_row + kTileRows, kRows) - 1;
    // The sector's columns of the tile's rows.
    const int first = std::max(0, kCentre - last_row - 2), last = std::min(kColumns - 1, kCentre + last_row + 2);
    for (int first_column = first; first_column <= last; first_column += kTileColumns)
      FillStationTile(side, first_row, last_row, first_column, std::min(first_column + kTileColumns - 1, last), sx,
                      sy, field);
  }
}

void CWXRSystem::FillStationTile(int side, int first_row, int last_row, int first_column, int last_column,
                                 const int64_t* sx, const int64_t* sy, Picture& field) const {
  const int64_t min_d2 = minimumSquaredDistance;
  const int64_t x0 = (first_column - kCentre) * 10, x1 = (last_column - kCentre) * 10;
  const int64_t y0 = first_row * 10, y1 = last_row * 10;
  // Each station's least squared distance over the tile; no cell's nearest
  // lies further than the least of the greatest ones.
  int64_t least[kMaxNearby];
  int64_t reach = INT64_MAX;
  for (int k = 0; k < nearbyCount; ++k) {
    // Per axis, the least distance is 0 when the station lies within the tile's span. For a tile
    // from 0 to 70 and a station at 100, the least is 30 and the greatest 100.
    const int64_t near_x = std::max({x0 - sx[k], sx[k] - x1, int64_t{0}});
    const int64_t near_y = std::max({y0 - sy[k], sy[k] - y1, int64_t{0}});
    const int64_t far_x = std::max(std::abs(x0 - sx[k]), std::abs(x1 - sx[k]));
    const int64_t far_y = std::max(std::abs(y0 - sy[k]), std::abs(y1 - sy[k]));
    least[k] = std::max(near_x * near_x + near_y * near_y, min_d2);
    reach = std::min(reach, std::max(far_x * far_x + far_y * far_y, min_d2));
  }
  if (reach > kPictureStart) {
    for (int i = first_row; i <= last_row; ++i)
      for (int j = first_column; j <= last_column; ++j)
        if (InSector(i, j))
          field[i][j] = static_cast<uint8_t>(StationValue((j - kCentre) * 10, i * 10, sx, sy, min_d2, kPictureStart,
                                                          beamTop[side][i][j], beamBottom[side][i][j]));
    return;
  }
  int nearest[kMaxNearby];
  int nearest_count = 0;
  for (int k = 0; k < nearbyCount; ++k)
    if (least[k] <= reach) nearest[nearest_count++] = k;
  // A station gives a cell at most its strongest intensity x nearest / own
  // squared distance: those that give less than 1 anywhere are left out.
  int strongest[kMaxNearby];
  int order[kMaxNearby];
  int order_count = 0;
  for (int k = 0; k < nearbyCount; ++k) {
    const WxMappingRecord& s = *nearby[k];
    strongest[k] = std::max(s.cellIntensity[0], s.cellIntensity[1]);
    if (s.flags != 0 && strongest[k] * reach >= least[k]) order[order_count++] = k;
  }
  // Sorts by strongest / least in falling order, cross-multiplied to stay in integers. The early
  // stop in the cell loop depends on this order.
  std::sort(order, order + order_count,
            [&](int a, int b) { return strongest[a] * least[b] > strongest[b] * least[a]; });
  for (int i = first_row; i <= last_row; ++i) {
    const int64_t y = i * 10;
    for (int j = first_column; j <= last_column; ++j) {
      if (!InSector(i, j)) continue;
      const int64_t x = (j - kCentre) * 10;
      // The exact nearest distance for this cell, from the candidates only. Stations without a
      // report are among them, as in StationValue, so both ways give the same weights.
      int64_t n = INT64_MAX;
      for (int e = 0; e < nearest_count; ++e) {
        const int k = nearest[e];
        const int64_t dx = x - sx[k], dy = y - sy[k];
        n = std::min(n, std::max(dx * dx + dy * dy, min_d2));
      }
      const uint16_t top = beamTop[side][i][j], bottom = beamBottom[side][i][j];
      const auto scaled_n = static_cast<double>(n * 16384);
      int32_t value = 0;
      for (int e = 0; e < order_count; ++e) {
        const int k = order[e];
        // This station's bound, and so every later one's, cannot raise the value.
        if (strongest[k] * n < (value + 1) * least[k]) break;
        const int64_t dx = x - sx[k], dy = y - sy[k];
        const int64_t d2 = std::max(dx * dx + dy * dy, min_d2);
        // This test uses the station's true distance, so it rules out this station alone; a later
        // one may still raise the value, hence no break.
        if (strongest[k] * n < (value + 1) * d2) continue;
        const auto w = static_cast<int64_t>(scaled_n / static_cast<double>(d2));
        value = std::max(value, StationShare(*nearby[k], w, top, bottom));
      }
      field[i][j] = static_cast<uint8_t>(value);
    }
  }
}

// The order of steps matters. Stations are spread and blurred, then noise and clutter are added;
// the picture is next bent so that arcs lie along rows, because the smoothing runs along rows and
// the attenuation works outwards row by row; last, it is bent back.
void CWXRSystem::BuildRadarPicture(int side) {
  const uint16_t range = Range(side);
  if (range == 0) return;
  // Positions in tenths of a cell, with the selected range at 750: at 40 NM a station 20 NM ahead
  // gets y = 375, between rows 37 and 38.
  const double scale = 750.0 / range;
  int64_t sx[kMaxNearby], sy[kMaxNearby];
  for (int k = 0; k < nearbyCount; ++k) {
    const double rb = nearby[k]->relBearing, d = nearby[k]->distance;
    sx[k] = static_cast<int64_t>(std::sin(rb) * d * scale);
    sy[k] = static_cast<int64_t>(std::cos(rb) * d * scale);
  }
  BuildStationField(side, sx, sy, working);
  BoxFilter(working, 5, intensity[side]);
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j)
      if (InSector(i, j)) intensity[side][i][j] = AddLimited(intensity[side][i][j], NextNoise() & 0x1F);
  AddClutter(side);
  ShiftPicture(working, true);
  SmoothPicture(working, intensity[side], 9);
  ApplyAttenuation(intensity[side]);
  ShiftPicture(intensity[side], false);
  built[side] = 1;
}

// Rain close to the aircraft and ground specks over the intensity picture,
// into the working picture.
void CWXRSystem::AddClutter(int side) {
  Picture ground;
  BuildGroundReturns(side, ground);
  const int p = std::min<int>(fdeData_->environmentalData.rainLevel, 4);
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kColumns; ++j) {
      if (!InSector(i, j)) {
        working[i][j] = 0;
        continue;
      }
      int rain = 0;
      // Strongest at the aircraft and gone 50 cells out: rain level 4 with noise 255 at distance 0
      // gives 255 x 4 x 500 / 2800 = 182.
      if (p != 0) rain = NextNoise() * p * std::max(0, 500 - rangeTable[i][j]) / 2800;
      int speck = 0;
      // Only ground levels above 96 draw a noise byte, and about half of those become specks.
      if (ground[i][j] > 96 && NextNoise() > 128) speck = 70;
      working[i][j] = static_cast<uint8_t>(std::min(255, std::max({int{intensity[side][i][j]}, rain, speck})));
    }
  }
}

// Takes a picture supplied by the ASN block instead of the stations. The blur shrinks as the range
// grows, radius 5 by default, 3 at 20 and none from 40 up, and there is no smoothing along the
// rows.
void CWXRSystem::BuildExternalPicture(int side) {
  const uint16_t range = Range(side);
  std::memcpy(working, ASN_->radarPictures[side], sizeof working);
  int radius = 5;
  if (range == 20) radius = 3;
  if (range >= 40) radius = 1;
  if (radius > 1) {
    BoxFilter(working, radius, intensity[side]);
  } else {
    std::memcpy(intensity[side], working, sizeof working);
  }
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j)
      if (InSector(i, j)) intensity[side][i][j] = AddLimited(intensity[side][i][j], NextNoise() & 0x0F);
  AddClutter(side);
  ShiftPicture(working, true);
  std::memcpy(intensity[side], working, sizeof working);
  ApplyAttenuation(intensity[side]);
  ShiftPicture(intensity[side], false);
  built[side] = 1;
}

// Ground returns alone, without rain or attenuation. Noise goes in twice: before the smoothing it
// becomes broad texture, after it fine grain.
void CWXRSystem::BuildGroundMapPicture(int side) {
  BuildGroundReturns(side, working);
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j)
      if (InSector(i, j)) working[i][j] = AddLimited(working[i][j], NextNoise() & 0x3F);
  ShiftPicture(working, true);
  SmoothPicture(working, intensity[side], 10);
  AddRowNoise(intensity[side], 15);
  ShiftPicture(intensity[side], false);
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j)
      if (InSector(i, j)) intensity[side][i][j] = AddLimited(intensity[side][i][j], NextNoise() & 0x0F);
  built[side] = 1;
}

// Marks the terrain that lies inside the beam's height window, then stretches the codes found to
// levels from 0 to 255, so the lowest ground in view becomes 0.
void CWXRSystem::BuildGroundReturns(int side, Picture& ground) {
  std::memset(ground, 0, sizeof(Picture));
  if (!egpws) return;
  int maximum = 0, minimum = 255;
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kColumns; ++j) {
      if (!InSector(i, j)) continue;
      const uint8_t code = egpws->GetTerrainElevationCode(egpws->aircraftRow + egpws->sampleRowOffsets[side][i][j],
                                                          egpws->aircraftColumn + egpws->sampleColumnOffsets[side][i][j]);
      // Code 5 stands for 4 x 32 + 1 = 129 m, or 423 ft. The largest code, 255, gives about 26670
      // ft, which still fits the 16-bit value.
      const int32_t metres = code == 0 ? 0 : (code - 1) * 32 + 1;
      const auto feet = static_cast<int16_t>(metres * kFeetPerMetre);
      if (beamBottom[side][i][j] < feet && feet < beamTop[side][i][j]) {
        ground[i][j] = code;
        maximum = std::max<int>(maximum, code);
        minimum = std::min<int>(minimum, code);
      }
    }
  }
  // With no returns, or with a single code, there is nothing to stretch and the cells keep what
  // they hold.
  if (maximum <= minimum) return;
  // The least span of 3 limits the contrast of nearly flat ground: one code of difference gives 85
  // and not 255.
  int span = std::max(maximum - minimum, 3);
  if (block_->WXR_submode == 1) {
    const double gain = block_->ant_gain;
    // Gain narrows the span and so brightens: with a span of 40, a code 10 above the lowest gives
    // 63, and at gain 2 it gives 127.
    span = static_cast<int>(std::max((maximum - minimum) / (gain > 0.0 ? gain : 1.0), 3.0));
  }
  // Each code's level worked out once; cells outside the sector hold 0.
  uint8_t level[256];
  for (int code = 0; code < 256; ++code)
    level[code] = static_cast<uint8_t>(std::min(255, std::max(0, (code - minimum) * 255 / span)));
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j)
      if (ground[i][j] != 0) ground[i][j] = level[ground[i][j]];
}

// Each entry is the sum of all cells up to its row and column. The part above and the part to the
// left both contain the upper left block, so it is subtracted once.
void CWXRSystem::BuildSummedAreaTable(const Picture& p) {
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kColumns; ++j) {
      int32_t s = p[i][j];
      if (j > 0) s += summedArea[i][j - 1];
      if (i > 0) s += summedArea[i - 1][j];
      if (i > 0 && j > 0) s -= summedArea[i - 1][j - 1];
      summedArea[i][j] = s;
    }
  }
}

// The summed table makes a window's sum four lookups whatever the radius. Indices are clamped at
// the borders, and the table is shared, so it holds only the latest source.
void CWXRSystem::BoxFilter(const Picture& source, int radius, Picture& target) {
  if (radius < 0) {
    std::memcpy(target, source, sizeof(Picture));
    return;
  }
  BuildSummedAreaTable(source);
  const float factor = 1.0f / static_cast<float>((2 * radius + 1) * (2 * radius + 1));
  auto row = [](int i) { return std::clamp(i, 0, kRows - 1); };
  auto col = [](int j) { return std::clamp(j, 0, kColumns - 1); };
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kColumns; ++j) {
      const int32_t sum = summedArea[row(i + radius)][col(j + radius)] + summedArea[row(i - radius)][col(j - radius)] -
                          summedArea[row(i + radius)][col(j - radius)] - summedArea[row(i - radius)][col(j + radius)];
      target[i][j] = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(sum * factor), 0, 255));
    }
  }
}

// Works in place, so the row order is essential: moving outwards it starts at the far row, moving
// back at the near one, and no cell is overwritten before it is read. Cells pushed past the edge
// are dropped, and rows that nothing moves into keep their old values.
void CWXRSystem::ShiftPicture(Picture& picture, bool away) const {
  if (away) {
    for (int i = kRows - 1; i >= 0; --i)
      for (int j = 0; j < kColumns; ++j)
        if (i + arcTable[j] <= kRows - 1) picture[i + arcTable[j]][j] = picture[i][j];
  } else {
    for (int i = 0; i < kRows; ++i)
      for (int j = 0; j < kColumns; ++j)
        if (i - arcTable[j] >= 0) picture[i - arcTable[j]][j] = picture[i][j];
  }
}

void CWXRSystem::SmoothPicture(const Picture& source, Picture& target, int k) {
  // The pictures' strengths as constants: their divisions become multiplications.
  if (k == 9) {
    SmoothRows(source, target, std::integral_constant<int, 9>{});
  } else if (k == 10) {
    SmoothRows(source, target, std::integral_constant<int, 10>{});
  } else {
    SmoothRows(source, target, k);
  }
}

void CWXRSystem::AddRowNoise(Picture& picture, int spread) {
  for (int i = 0; i < kRows; ++i) {
    // One offset per row gives streaks along it. Subtracting 7 centres the noise for a spread of
    // 15, from -7 to +7.
    const int offset = NextNoise() % spread - 7;
    for (int j = 0; j < kColumns; ++j)
      if (InSector(i, j)) picture[i][j] = static_cast<uint8_t>(std::clamp(picture[i][j] + offset, 0, 255));
  }
}

// Dims what lies behind strong returns. The map holds the share of the signal that reaches each
// cell, 255 being all of it, and each row sets the next one further out.
void CWXRSystem::ApplyAttenuation(Picture& p) const {
  uint8_t a_map[kRows][kColumns];
  std::memset(a_map, 255, sizeof a_map);
  auto excess = [this](int v) { return std::max(v - 127, 0) >> attenuationShift; };
  for (int i = 0; i < kRows - 1; ++i) {
    // The sideways influence is full up to row 32 and then falls with distance: at row 64 it is
    // 128 / 256, one half.
    const int k = std::min(8192 / std::max(i, 1), 256);
    for (int j = 0; j < kColumns; ++j) {
      if (p[i][j] == 0) continue;
      int a = a_map[i][j];
      if (j >= 1 && j <= 52) a -= ((255 - a_map[i][j - 1]) >> 5) * k / 256;
      if (j >= 53 && j <= 102) a -= ((255 - a_map[i][j + 1]) >> 5) * k / 256;
      // Only strength above 127 absorbs. A cell of 255 takes (255 - 127) >> 3 = 16, and equal
      // neighbours up to row 32 take 16 each, leaving 207 of 255 for the next row.
      int t = 255 - excess(p[i][j]);
      if (j > 0) t -= excess(p[i][j - 1]) * k / 256;
      if (j < kColumns - 1) t -= excess(p[i][j + 1]) * k / 256;
      a_map[i + 1][j] = static_cast<uint8_t>(std::clamp(a * t / 255, 0, 255));
    }
  }
  // The factor 5 / 4 lifts the whole picture: an unweakened cell of 100 becomes 124.
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j) p[i][j] = static_cast<uint8_t>(std::min(255, (p[i][j] * a_map[i][j] * 5 / 4) >> 8));
}

// The limits are 20, 40, 54 and 70 percent of 255. The codes do not rise with strength: 8 is the
// strongest, above 128, so compare them for equality only.
uint8_t CWXRSystem::WeatherColour(double v) {
  if (v < 51) return 0;
  if (v < 102) return 32;
  if (v < 137.7) return 64;
  if (v < 178.5) return 128;
  return 8;
}

void CWXRSystem::PublishPicture(int side) {
  // A side that has not yet had a picture built has nothing to show, for instance while its range
  // is 0.
  if (!built[side]) return;
  MFDOverlayType& overlay = side == 0 ? EFISdata_->MFD1Overlay : EFISdata_->MFD2Overlay;
  const bool ground_map = block_->WXR_submode == 1;
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kColumns; ++j) {
      const int v = intensity[side][i][j];
      uint8_t code = 0;
      if (!InSector(i, j)) {
        code = 0;
      } else if (ground_map) {
        // The ground map has its own limits and leaves out code 128.
        code = v < 64 ? 0 : v < 100 ? 32 : v < 160 ? 64 : 8;
      } else {
        code = WeatherColour(v);
      }
      overlay.MFD_overlay_sections[i][j] = code;
    }
  }
}

// Clears the stored intensities as well as the overlay, then raises the force-clear flag last,
// with a release store, so a reader acting on it finds the cells already 0.
void CWXRSystem::ClearPicture(int side) {
  MFDOverlayType& overlay = side == 0 ? EFISdata_->MFD1Overlay : EFISdata_->MFD2Overlay;
  std::memset(overlay.MFD_overlay_sections, 0, sizeof overlay.MFD_overlay_sections);
  std::memset(intensity[side], 0, sizeof intensity[side]);
  std::atomic_ref<uint8_t>(overlay.MFD_overlay_forceclear).store(1, std::memory_order_release);
}

void CWXRSystem::BuildTestPattern(int side) {
  MFDOverlayType& overlay = side == 0 ? EFISdata_->MFD1Overlay : EFISdata_->MFD2Overlay;
  const auto range = static_cast<int16_t>(Range(side));
  const int32_t q = int32_t{range} * range;
  if (q == 0) {
    // No range to scale the rings by: the side shows nothing.
    ClearPicture(side);
    return;
  }
  // Squared ring radii in cells, the radii being 800, 1520, 2240, 2960 and 3680 over the range. At
  // 40 NM the rings end at 20, 38, 56, 74 and 92 cells, so they stand at fixed distances and
  // shrink as the range grows.
  const int32_t bounds[5] = {640000 / q, 2310400 / q, 5017600 / q, 8761600 / q, 13542400 / q};
  constexpr uint8_t kRing[5] = {0, 32, 64, 128, 8};
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kColumns; ++j) {
      uint8_t code = 0;
      if (InSector(i, j)) {
        const int32_t s = (j - kCentre) * (j - kCentre) + i * i;
        // The first limit that encloses the cell sets its colour; cells beyond the last ring stay
        // 0.
        for (int b = 0; b < 5; ++b) {
          if (s < bounds[b]) {
            code = kRing[b];
            break;
          }
        }
      }
      overlay.MFD_overlay_sections[i][j] = code;
    }
  }
  SetOverlayReady(side);
}

void CWXRSystem::BuildWarmUpPattern(int side) {
  MFDOverlayType& overlay = side == 0 ? EFISdata_->MFD1Overlay : EFISdata_->MFD2Overlay;
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j) overlay.MFD_overlay_sections[i][j] = InSector(i, j) ? 16 : 0;
  SetOverlayReady(side);
}

// Looks for strong weather ahead, whatever ranges the displays have. It is judged afresh on each
// call, so the indicator goes out once no sample is strong.
void CWXRSystem::UpdateTargetAlert() {
  WXRSystemData& w = *block_;
  w.TGT_ind = 0;
  int64_t sx[kMaxNearby], sy[kMaxNearby];
  for (int k = 0; k < nearbyCount; ++k) {
    const float rb = nearby[k]->relBearing, d = nearby[k]->distance;
    // Whole nautical miles here, not tenths of a cell, so the samples and the least squared
    // distance of 10 are in miles too.
    sx[k] = static_cast<int64_t>(std::sin(rb) * d);
    sy[k] = static_cast<int64_t>(std::cos(rb) * d);
  }
  for (int d = 0; d < 40; ++d) {
    for (int l = 0; l < 3; ++l) {
      const int y = 80 + 4 * d;
      const auto x = static_cast<int>((l - 1) * 0.01745241f * static_cast<float>(y));
      const int32_t v = StationValue(x, y, sx, sy, 10, 999'999, aheadTop[d * 3 + l], aheadBottom[d * 3 + l]);
      const uint8_t colour = WeatherColour(v);
      // Only the two strongest colours raise the alert, which means a value of 138 or more.
      if (colour == 8 || colour == 128) w.TGT_ind = 1;
    }
  }
}
