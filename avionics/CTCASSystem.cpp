/*
 * Turns traffic positions from the host into a list of nearby aircraft and the symbols drawn for
 * them. Update runs Step, which copies the other systems' values into in_, takes at most one
 * traffic sample, and at slower rates runs the mode logic and the advisory cycle. The traffic
 * array in block_ links these steps: samples fill it, the cycle prunes and evaluates it, and the
 * display list is built from it last. A sample is handed over through its ready byte, which this
 * side clears after copying.
 */
#include "avionics/CTCASSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

namespace {

using units::kFeetPerMetre;
constexpr int kHostTrafficLimit = 27;  // the host connector's list; the rest is kept for training intruders
constexpr uint8_t kTcasBreakerLoad = 19;
constexpr uint16_t kAbsAltitudeUpdates = 112;
constexpr uint8_t kTestPassedCode = 14;

// The sample is own aircraft echoed by the host.
constexpr double kEchoAltitude_ft = 120.0;
// About 1.5 nm of latitude (0.00045 rad × 3440 nm). The longitude difference is compared unscaled,
// so at 60 degrees latitude the same angle spans about half that distance.
constexpr double kEchoAngle_rad = 0.00045;

// atomic_ref needs a non-const object, hence the cast; the byte is only read here.
uint8_t AtomicLoad(const uint8_t& byte, std::memory_order order) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(byte)).load(order);
}

// Signed byte of a value in hundreds of feet: its low 8 bits, as the symbol
// holds only those; the display decides what to make of altitudes past 12700 ft.
int8_t LowByte(int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu)); }

// Uses the display list's units: range in hundredths of a nautical mile, altitude in hundreds of
// feet. The low two status bits are the threat level, 4 marks a climb and 8 a descent, so status 6
// is threat 2 climbing.
struct TestSymbol {
  double bearing_offset_deg;
  uint16_t range;
  int8_t altitude;
  uint8_t status;
};
constexpr TestSymbol kTestPattern[4] = {
    {90.0, 200, 2, 3}, {270.0, 200, -2, 6}, {30.0, 360, -10, 9}, {-30.0, 360, 10, 0}};

// Window 1 stretches the band upward and window 2 downward: traffic 5000 ft above passes only in
// window 1. An unknown window passes nothing, which leaves only traffic with a threat above 1 on
// the display.
bool IsInWindow(int32_t rel_ft, uint8_t window) {
  switch (window) {
    case 0:
      return rel_ft >= -2700 && rel_ft <= 2700;
    case 1:
      return rel_ft >= -2699 && rel_ft <= 8700;
    case 2:
      return rel_ft >= -8700 && rel_ft <= 2700;
    default:
      return false;
  }
}

}  // namespace

CTCASSystem::CTCASSystem(CProp* registry, Random15& random)
    : BlockSystem(registry, 1),
      StatesData_(GetStatesSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      Nav_(GetNavSystemData(registry)),
      AHRS_(GetAHRSSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      PCU_(GetPCUSystemData(registry)) {
  // A random start shifts the passes on which the 16-pass and 128-pass work falls.
  tcas_pass_counter_ = static_cast<uint16_t>(random.Next());
  if (block_) {
    block_->TCAS_powered = 1;
    block_->TCAS_mode = 2;
  }
  Reset();
  constructed = 1;
}

// Clears only the memory carried between advisory cycles; the traffic list, the mode latches and
// the selections in block_ stay as they are.
void CTCASSystem::Reset() {
  callout_previous_state_ = 0;
  callout_previous_in_red_ = 0;
  callout_previous_sense_ = 0;
  ra_hold_ = 0;
  ta_before_ra_ = 0;
  std::memset(saved_colors_, 0, sizeof saved_colors_);
  previous_cycle_state_ = 0;
  saved_target_vs_fpm_ = 0.0;
}

void CTCASSystem::Update() { Step(); }

// Copied once a pass, so the echo test, the mode logic and the display list all work from the same
// values. Altitudes given in metres become feet here.
void CTCASSystem::GatherInputs() {
  const FDESystemPositionType& pos = fdeData_->position;
  TCASOwnAircraft& own = in_.own;
  TakeFinite(own.lat_rad, pos.latitude_rad);
  TakeFinite(own.lon_rad, pos.longitude_rad);
  TakeFinite(own.alt_ft, pos.altitude_m * kFeetPerMetre);
  TakeFinite(own.heading_rad, pos.heading_rad);
  TakeFinite(own.down_velocity_fps, pos.vDown_fps);
  TakeFinite(own.gs_kt, fdeData_->GS);
  TakeFinite(own.terrain_ft, fdeData_->reportedAGL_m * kFeetPerMetre);
  TakeFinite(own.vs_fpm, AHRS_->AHRS[0].outputs.vSpeed);
  TakeFinite(in_.radio_alt_ft, Nav_->RadioAltimeters[0].altitude);
  TakeFinite(in_.radio_alt_prev_ft, Nav_->RadioAltimeters[0].altitude_prev);
  for (int i = 0; i < 2; ++i) {
    in_.transponder_mode[i] = Nav_->atcTransponders[i].mode;
    TakeFinite(in_.nh_pct[i], FADEC_->FADEC_engines[i].sensors.Nh);
  }
  in_.is_reposition = fdeData_->commendReposition;
  in_.is_breaker_powered = electricsData_->CBs.Avionics[1][6].powered;
  in_.is_on_ground = PSEU_->outputs.WOW;
  in_.gear_handle = FlightControls_->sensors.GearHandlePos;
  in_.flaps_input = FlightControls_->sensors.FlapsInput;
  in_.autofeather_arm_light = PCU_->AutofeatherArmLight;
}

// The values must stand in the order of the members of Selections, as they are matched by
// position.
CTCASSystem::Selections CTCASSystem::CurrentSelections() const {
  return {block_->TCAS_abs_altitude, block_->TCAS_mode, block_->TCASScenarioInput, block_->TCAS_altitude_window,
          block_->TCAS_advisory_state};
}

// The count lives in the shared block, so it is held to the array size before it is used as a loop
// bound or an index.
int CTCASSystem::TrafficCount() const { return std::min<int>(block_->tcasTrafficCount, TCASSystemData::kTraffic); }

void CTCASSystem::Step() {
  if (!block_ || !electricsData_ || !fdeData_ || !Nav_ || !AHRS_ || !PSEU_ || !FlightControls_ || !FADEC_ ||
      !PCU_) {
    return;
  }
  ++tcas_pass_counter_;
  GatherInputs();
  // The selections themselves are compared: a weighted sum of them could
  // stay the same when two change in one pass.
  const Selections selections = CurrentSelections();
  const bool is_changed = selections != previous_selections_;

  TakeTrafficSample();
  // Every multiple of 128 is also a multiple of 16, so an advisory cycle always follows a mode
  // update in the same pass.
  if ((tcas_pass_counter_ & 0x0F) == 0 || is_changed) UpdateModeAndInputs();
  if ((tcas_pass_counter_ & 0x7F) == 0 || is_changed) RunAdvisoryCycle();
  // Stores the values read at the start of the pass. A selection changed by the steps above
  // therefore differs on the next pass and triggers both of them again at once.
  previous_selections_ = selections;
}

// The order matters: lost records go before the training scenario runs, and the display list reads
// threat levels after the evaluation.
void CTCASSystem::RunAdvisoryCycle() {
  DropLostTraffic();
  RunTrainingScenario();
  EvaluateAdvisories();
  UpdateAdvisoryCallout();
  BuildTrafficDisplayList();
  // Counts down once per cycle, after the list is built. From 3, the pattern is drawn and the
  // passed code is stored; the next cycle draws it again at 2, and the one after empties the list
  // at 1.
  if (block_->TCAS_test_active != 0) {
    --block_->TCAS_test_active;
    if (block_->TCAS_test_active == 2) {
      std::atomic_ref<uint8_t>(block_->TCAS_aural_code).store(kTestPassedCode, std::memory_order_relaxed);
    }
  }
}

void CTCASSystem::TakeTrafficSample() {
  uint8_t& ready = block_->tcasSample.ready;
  // The connector writes the sample first and sets ready last.
  if (AtomicLoad(ready, std::memory_order_acquire) == 0) return;
  // Copied only after the acquire load has seen ready set, so the fields read are those written
  // before it.
  const TCASTrafficSample sample = block_->tcasSample;
  const TCASOwnAircraft& own = in_.own;
  const bool is_finite = std::isfinite(sample.lat) && std::isfinite(sample.lon) && std::isfinite(sample.alt) &&
                         std::isfinite(sample.heading);
  const bool is_own_echo = std::fabs(sample.alt - own.alt_ft) < kEchoAltitude_ft &&
                           std::fabs(sample.lat - own.lat_rad) < kEchoAngle_rad &&
                           std::fabs(sample.lon - own.lon_rad) < kEchoAngle_rad;
  if (is_finite && !is_own_echo) {
    const int count = TrafficCount();
    int slot = -1;
    for (int i = 0; i < count && slot < 0; ++i)
      if (block_->tcasTraffic[i].id == sample.id) slot = i;
    // At the limit a new id is dropped, while a contact already listed still gets its updates.
    if (slot < 0 && count < kHostTrafficLimit) {
      slot = count;
      block_->tcasTrafficCount = static_cast<uint8_t>(count + 1);
    }
    if (slot >= 0) {
      TCASTrafficRecord& r = block_->tcasTraffic[slot];
      // The threat field is not written, so a known contact keeps its level between advisory
      // cycles.
      r.lat = sample.lat;
      r.lon = sample.lon;
      r.alt = sample.alt;
      r.heading = sample.heading;
      r.gs = sample.gs;
      r.id = sample.id;
      // Feet per second to feet per minute; a host value past 546 ft/s is
      // held at the field's end instead of wrapping to the opposite sign.
      r.vs = SaturatingCast<int16_t>(sample.vs * 60.0);
    }
  }
  // Rejected samples clear the flag too; otherwise the same one would be examined on every pass.
  // The release order keeps the copy above ahead of the clearing.
  std::atomic_ref<uint8_t>(ready).store(0, std::memory_order_release);
}

void CTCASSystem::UpdateModeAndInputs() {
  TCASSystemData& b = *block_;
  b.TCAS_powered = in_.is_breaker_powered;
  electricsData_->CBs.Avionics[1][6].load = kTcasBreakerLoad;
  b.TCAS_inhibit_flags = 0;
  // The automatic switches below move only between modes 1 and 2, so after a power loss the mode
  // stays 0 until it is selected elsewhere.
  if (b.TCAS_powered == 0) b.TCAS_mode = b.TCAS_abs_altitude = b.TCAS_altitude_window = b.TCAS_test_active = 0;

  // Each automatic switch happens once per entry into its region, so the
  // pilot can select another mode afterwards.
  const double vs = in_.own.vs_fpm;
  // The latch is set even when the mode was not 1. A pilot who picks mode 1 in the climb keeps it
  // until the climb drops to 100 ft/min or the height to 1100 ft.
  if (vs > 100.0 && in_.radio_alt_ft > 1100.0) {
    if (up_latch_ == 0) {
      if (b.TCAS_mode == 1) b.TCAS_mode = 2;
      up_latch_ = 1;
    }
  } else {
    up_latch_ = 0;
  }
  if (vs < -100.0 && in_.radio_alt_ft < 900.0) {
    if (down_latch_ == 0) {
      if (b.TCAS_mode == 2) b.TCAS_mode = 1;
      down_latch_ = 1;
    }
  } else {
    down_latch_ = 0;
  }

  // Independent bits: on the ground with one engine below 40 percent Nh gives 2 + 4 = 6.
  uint8_t inhibit = 0;
  if ((in_.gear_handle != 0 && in_.flaps_input > 1) || in_.autofeather_arm_light != 0) inhibit |= 1;
  if (in_.nh_pct[0] < 40.0 || in_.nh_pct[1] < 40.0) inhibit |= 4;
  if (in_.is_on_ground != 0) inhibit |= 2;
  b.TCAS_inhibit_flags = inhibit;

  // Loaded and counted down in the same call, so absolute altitude goes off on the 112th update,
  // about 1800 passes after the first. Extra updates caused by selection changes shorten that.
  if (b.TCAS_abs_altitude != 0 && abs_altitude_timer_ == 0) abs_altitude_timer_ = kAbsAltitudeUpdates;
  if (abs_altitude_timer_ != 0) {
    --abs_altitude_timer_;
    if (abs_altitude_timer_ == 0) b.TCAS_abs_altitude = 0;
  }

  // Comes last so that it overrides an automatic switch made above.
  if (in_.transponder_mode[0] < 2 && in_.transponder_mode[1] < 2) b.TCAS_mode = 0;
}

// Keeps only records whose id is in the vision plane list. The training copies are wiped each
// cycle and filled again by AddTrafficRecord.
void CTCASSystem::DropLostTraffic() {
  TCASSystemData& b = *block_;
  std::memset(b.tcasTrainingAC, 0, sizeof b.tcasTrainingAC);
  const int listed = std::min<int>(b.tcasVisionPlaneCount, TCASSystemData::kVisionPlanes);
  int count = TrafficCount();
  for (int i = 0; i < count;) {
    const uint32_t id = b.tcasTraffic[i].id;
    bool is_listed = false;
    for (int k = 0; k < listed && !is_listed; ++k) is_listed = b.tcasVisionPlaneIndex[k] == id;
    if (is_listed) {
      ++i;
      continue;
    }
    // Closes the gap and keeps the order; source and target overlap, hence memmove. The index
    // stays put because the next record now sits at i.
    std::memmove(&b.tcasTraffic[i], &b.tcasTraffic[i + 1], sizeof(TCASTrafficRecord) * (count - i - 1));
    --count;
  }
  b.tcasTrafficCount = static_cast<uint8_t>(count);
}

void CTCASSystem::AddTrafficRecord(TCASTrafficRecord record) {
  TCASSystemData& b = *block_;
  const int count = TrafficCount();
  if (count >= TCASSystemData::kTraffic) return;
  b.tcasTraffic[count] = record;
  b.tcasTrafficCount = static_cast<uint8_t>(count + 1);
  // Ids 0xFF000000 to 0xFF000002 map to training entries 0 to 2; a record with any other id goes
  // into the main list only.
  if (record.id < 0xFF000000u || record.id > 0xFF000002u) return;
  TCASTrainingTrafficRecord& t = b.tcasTrainingAC[record.id - 0xFF000000u];
  t.alt = SaturatingCast<uint16_t>(std::clamp(static_cast<double>(record.alt), 0.0, 65535.0));
  t.lat = record.lat;
  t.lon = record.lon;
  t.heading = record.heading;
  t.vs = record.vs;
  // Tenths of the speed unit: 250.5 is stored as 2505.
  t.gs10 = SaturatingCast<int16_t>(10.0 * record.gs);
  t.id = record.id;
}

void CTCASSystem::BuildTrafficDisplayList() {
  TCASSystemData& b = *block_;
  const TCASOwnAircraft& own = in_.own;
  if (b.TCAS_test_active >= 2) {
    const uint16_t heading = BinaryAngle16(own.heading_rad);
    for (int i = 0; i < 4; ++i) {
      const TestSymbol& s = kTestPattern[i];
      TCASAircraftForNDType& e = b.tcasACForND[i];
      // Adding the heading makes the bearing absolute, and the 16-bit cast wraps it past north:
      // heading 350 plus 90 degrees is about 63716 + 16384, which wraps to 14564, or 80 degrees.
      e.bearing = static_cast<uint16_t>(heading + static_cast<int32_t>(s.bearing_offset_deg * 65536.0 / 360.0));
      e.range = s.range;
      e.altitude = s.altitude;
      e.status = s.status;
    }
    b.tcasACForNDCount = 4;
    return;
  }
  if (b.TCAS_test_active == 1) {
    b.tcasACForNDCount = 0;
    return;
  }
  // In standby with no test the list keeps what it showed.
  if (b.TCAS_mode == 0) return;
  int listed = 0;
  const int count = TrafficCount();
  // Records are taken in list order, without sorting by range or threat, until the display list is
  // full.
  for (int i = 0; i < count && listed < TCASSystemData::kDisplayList; ++i) {
    const TCASTrafficRecord& r = b.tcasTraffic[i];
    const int32_t rel_ft = SaturatingCast<int32_t>(r.alt - own.alt_ft);
    if (!(r.threat > 1 || IsInWindow(rel_ft, b.TCAS_altitude_window))) continue;
    const TCASRangeBearing rb = RangeAndBearing(own.lat_rad, own.lon_rad, r.lat, r.lon);
    TCASAircraftForNDType& e = b.tcasACForND[listed++];
    uint8_t status = r.threat & 3;
    if (r.vs >= 500) status |= 4;
    if (r.vs <= -500) status |= 8;
    e.status = status;
    // Division truncates toward zero, so 250 ft below shows as -2. In absolute mode 35000 ft gives
    // 350, whose low byte is 94.
    e.altitude = LowByte(b.TCAS_abs_altitude != 0 ? SaturatingCast<int32_t>(r.alt) / 100 : rel_ft / 100);
    // Hundredths of a nautical mile: 2.5 nm becomes 250, and anything past 655.35 nm is held at
    // the field's maximum.
    e.range = SaturatingCast<uint16_t>(rb.range_nm * 100.0);
    e.bearing = BinaryAngle16(rb.bearing_rad);
  }
  b.tcasACForNDCount = static_cast<uint8_t>(listed);
}
