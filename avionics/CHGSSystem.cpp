#include "avionics/CHGSSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/BinaryAngle.h"
#include "framework/GreatCircle.h"
#include "framework/IcpChecksum.h"
#include "framework/LookupCurves.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

namespace {

using units::kFeetPerNm;
using units::kFeetPerMetre;
constexpr double kFpsPerKnot = 1.68780986;
using units::kDegPerRad;
// Half the runway outline's width.
constexpr double kRunwayHalfWidth_nm = 0.016198704090000002;
// From the glideslope antenna abeam point to the threshold the outline draws.
constexpr double kThresholdOffset_nm = 0.08228941678657921;
constexpr uint16_t kHoldOffRuns = 8;
constexpr uint16_t kErrorBlinkRuns = 64;
constexpr uint16_t kTestRuns = 64;

enum Key : uint8_t {
  kMode = 1, kStandby = 2, kRunway = 3, kGlideSlope = 4, kClear = 5, kBright = 6, kDim = 7, kEnter = 8, kTest = 9,
  kDigit0 = 10, kDigit9 = 19,
};
enum Mode : uint8_t { kPrimary = 0, kImc = 1, kVmc = 2, kClearMode = 3 };
enum Regime : uint8_t { kTakeoffRoll = 0, kClimbOut = 1, kAirborne = 2, kLandingRoll = 3 };
enum Line : uint8_t { kNoLine = 0, kRunwayLine = 1, kGlidePathLine = 2 };

// The flare's share of the glide path angle by the height below the
// threshold (negative: above it).
constexpr LookupCurve kFlareCurve = {
    {-100.0, -60.0, -40.0, -30.0, -20.0, -10.0, -5.0, 0.0},
    {1.7, 0.8, 0.5, 0.4, 0.3, 0.25, 0.25, 0.25},
};

const NavSourceType& Nav1(const NavSystemData* nav) { return nav->NavSources[NavSystem_NAVSOURCE_NAV1]; }
const NavSourceType& Nav2(const NavSystemData* nav) { return nav->NavSources[NavSystem_NAVSOURCE_NAV2]; }

// A float of the output record from a double: never a NaN, never outside the float range.
float StoredFloat(double value) {
  const double max = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(FiniteOr(value, 0.0), -max, max));
}

}  // namespace

CHGSSystem::CHGSSystem(CProp* registry)
    : BlockSystem(registry, 0),
      electricsData_(GetElectricalSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      AHRS_(GetAHRSSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      Antiice_(GetAntiiceSystemData(registry)),
      Stall_(GetStallSystemData(registry)),
      AFCS_(GetAFCSSystemData(registry)),
      Nav_(GetNavSystemData(registry)),
      FMC_(GetFMCSystemData(registry)),
      SharedCockpit_(GetSharedCockpitSystemData(registry)) {
  HGSSystemData& d = *block();
  HUDOutputType& out = d.HUDOutput;
  out.HUDActiveMode = kPrimary;
  out.HUDStandbyMode = kImc;
  out.HUDFlightRegime = kAirborne;
  out.RWYAttDegrees = -3.0f;
  out.RWYLength = 10000;
  out.RWYElevation = 0;
  out.takeoffArmed = out.takeoffActive = out.takeoffAligned = 0;
  std::memset(d.editBuffer, 0, sizeof d.editBuffer);
  d.computerPowerA = d.computerPowerB = 0;
  constructed = 1;
}

// This aircraft's schedule never steps the computer.
void CHGSSystem::Update() {}

bool CHGSSystem::OnGround() const { return PSEU_->outputs.WOW != 0; }
double CHGSSystem::RadioAltitude() const { return Nav_->RadioAltimeters[0].altitude; }
double CHGSSystem::MagneticHeadingDeg() const { return AHRS_->AHRS[0].outputs.MHDG_rad * kDegPerRad; }

void CHGSSystem::Step() {
  HGSSystemData& d = *block();
  HUDOutputType& out = d.HUDOutput;
  const electricsCBType* row = electricsData_->CBs.Avionics[1];
  d.computerPowerA = row[13].powered != 0;
  d.computerPowerB = row[12].powered != 0;
  out.hudOn = d.computerPowerA && d.hudDeployed;
  if (!d.computerPowerB) {
    out.HUDFlightRegime = kAirborne;
    out.HUDActiveMode = kPrimary;
    out.HUDStandbyMode = kImc;
    out.aiiiAvailable = out.HUDCATIIIActive = out.aiiiCoupled = 0;
    out.editLine = kNoLine;
    out.editingMode = 0;  // the power loss closes the entry too
    out.takeoffArmed = out.takeoffActive = 0;
    out.hudOn = 0;
    std::memset(d.editBuffer, 0, sizeof d.editBuffer);
    previousEditing = 255;
  }
  UpdateAirspeed();
  if (pass_counter + 1 >= twoRunMark + 2) {
    ProcessPanelKeys();
    UpdatePanelLamps();
    DetectPanelChange();
    UpdateGuidanceCues();
    UpdateRunwayOutline();
    twoRunMark = pass_counter + 1;
  }
  if (pass_counter >= fourRunMark + 4) {
    fourRunMark = pass_counter;
    const double lateral = AHRS_->AHRS[0].outputs.accel_Lat;
    if (std::isfinite(lateral)) d.slipIndication = StoredFloat((d.slipIndication * 30.0 - lateral * 0.75) / 31.0);
    UpdateFlightRegime();
    UpdateTakeoffGuidance();
    UpdateApproachGuidance();
    UpdateSpeedReference();
    UpdateTestMode();
    UpdateAnnunciators();
  }
}

void CHGSSystem::UpdateAirspeed() {
  UpdateAttitudeFlags();
  for (const airdataDataADCType& adc : airData_->ADC)
    if (adc.outputs.invalid == 0) {
      indicatedAirspeed = FiniteOr(adc.outputs.IAS, indicatedAirspeed);
      return;
    }
}

void CHGSSystem::UpdateAttitudeFlags() {
  HUDOutputType& out = block()->HUDOutput;
  const double pitch = fdeData_->position.pitch_rad * kDegPerRad;
  const double bank = fdeData_->position.bank_rad * kDegPerRad;
  if (!out.excessiveBank && std::fabs(bank) > 55.0) {
    out.excessiveBank = 1;
    bankExcursionTimer = pass_counter;
  } else if (out.excessiveBank) {
    if (std::fabs(bank) > 10.0) bankExcursionTimer = pass_counter;
    else if (pass_counter - bankExcursionTimer >= 625) out.excessiveBank = 0;
  }
  if (!out.unusualAttitude && (pitch < -30.0 || pitch > 20.0 || out.excessiveBank)) {
    out.unusualAttitude = 1;
    attitudeExcursionTimer = pass_counter;
  } else if (out.unusualAttitude) {
    if (pitch < -10.0 || pitch > 5.0 || out.excessiveBank) attitudeExcursionTimer = pass_counter;
    else if (pass_counter - attitudeExcursionTimer >= 625) out.unusualAttitude = 0;
  }
}

void CHGSSystem::Reject() {
  HGSSystemData& d = *block();
  d.errorBlink = kErrorBlinkRuns;
  // The line stays open for a fresh entry.
  std::memset(d.editBuffer, 0, sizeof d.editBuffer);
}

void CHGSSystem::AcceptRunwayLength() {
  HGSSystemData& d = *block();
  const long length = std::strtol(d.editBuffer, nullptr, 10);
  if (d.editBuffer[0] == '\0' || length < 5000 || length > 15000) return Reject();
  d.HUDOutput.RWYLength = static_cast<uint16_t>(length);
  d.HUDOutput.editingMode = 0;
  d.HUDOutput.editLine = kNoLine;
  d.HUDOutput.rwyLineElevationMode = 0;
}

void CHGSSystem::AcceptRunwayElevation() {
  HGSSystemData& d = *block();
  char* end = nullptr;
  const long elevation = std::strtol(d.editBuffer, &end, 10);
  if (end == d.editBuffer || elevation < -9999 || elevation > 99999) return Reject();
  HUDOutputType& out = d.HUDOutput;
  out.RWYElevation = static_cast<int32_t>(elevation);
  out.editingMode = 0;
  if (OnGround()) {
    out.editLine = kNoLine;
    out.rwyLineElevationMode = 0;
  } else {
    out.forceElevationIndication = 1;
  }
}

void CHGSSystem::AcceptGlidePathAngle() {
  HGSSystemData& d = *block();
  char* end = nullptr;
  const double angle = -std::fabs(std::strtod(d.editBuffer, &end));
  if (end == d.editBuffer || !(angle >= -9.999 && angle <= 0.0)) return Reject();
  d.HUDOutput.RWYAttDegrees = static_cast<float>(angle);
  d.HUDOutput.editingMode = 0;
  d.HUDOutput.editLine = kNoLine;
}

void CHGSSystem::LeaveClearMode() {
  HUDOutputType& out = block()->HUDOutput;
  out.HUDActiveMode = savedActiveMode;
  out.HUDStandbyMode = static_cast<uint8_t>((savedActiveMode + 1) % 3);
}

void CHGSSystem::ProcessPanelKeys() {
  HGSSystemData& d = *block();
  HUDOutputType& out = d.HUDOutput;
  if (!d.computerPowerB) return;
  if (d.errorBlink > 0) --d.errorBlink;
  if (keyHoldOff != 0) {
    if (--keyHoldOff == 0) d.HUDControls.keyCode = 0;
    return;
  }
  const uint8_t key = d.HUDControls.keyCode;
  if (key == 0) return;
  if (key > kDigit9) {
    d.HUDControls.keyCode = 0;  // not a key of this panel
    return;
  }
  // A saved mode from a situation file is held to the three display modes.
  savedActiveMode = static_cast<uint8_t>(savedActiveMode % 3);
  size_t length = strnlen(d.editBuffer, sizeof d.editBuffer - 1);
  const bool elevation_line = out.editLine == kRunwayLine && out.rwyLineElevationMode;
  switch (key) {
    case kMode: {
      const uint8_t old_active = out.HUDActiveMode;
      out.HUDActiveMode = out.HUDStandbyMode;
      out.HUDStandbyMode = old_active == kClearMode ? static_cast<uint8_t>((out.HUDActiveMode + 1) % 3) : old_active;
      break;
    }
    case kStandby: {
      uint8_t next = static_cast<uint8_t>((out.HUDStandbyMode + 1) % 3);
      if (next == out.HUDActiveMode) next = static_cast<uint8_t>((out.HUDActiveMode + 1) % 3);
      out.HUDStandbyMode = next;
      break;
    }
    case kRunway:
      out.editingMode = 0;
      out.forceElevationIndication = 0;
      if (out.editLine != kRunwayLine) {
        out.editLine = kRunwayLine;
        out.rwyLineElevationMode = 0;
      } else if (!out.rwyLineElevationMode) {
        out.rwyLineElevationMode = 1;
      } else {
        out.editLine = kNoLine;
        out.rwyLineElevationMode = 0;
      }
      break;
    case kGlideSlope:
      out.editingMode = 0;
      out.editLine = kGlidePathLine;
      break;
    case kEnter:
      if (!out.editingMode) break;
      if (out.editLine == kGlidePathLine) AcceptGlidePathAngle();
      else if (elevation_line) AcceptRunwayElevation();
      else if (out.editLine == kRunwayLine) AcceptRunwayLength();
      break;
    case kClear:
      if (out.editingMode) {
        if (out.editLine == kGlidePathLine) length = 0;
        else if (length > 0) --length;
        std::memset(d.editBuffer + length, 0, sizeof d.editBuffer - length);
      } else {
        out.editLine = kNoLine;
        out.rwyLineElevationMode = 0;
        if (out.testMode == 0) {
          if (out.HUDActiveMode != kClearMode) {
            savedActiveMode = out.HUDActiveMode;
            out.HUDActiveMode = kClearMode;
          } else {
            LeaveClearMode();
          }
        }
      }
      break;
    case kDim:
    case kBright: {
      uint8_t& panel = EFISdata_->HGSPanel_brightness;
      if (key == kBright) {
        panel = panel > 222 ? 255 : static_cast<uint8_t>(panel + 32);
      } else if (!out.editingMode) {
        panel = panel <= 128 ? 96 : static_cast<uint8_t>(panel - 32);
      } else if (elevation_line) {
        // DIM while entering an elevation toggles its sign.
        if (d.editBuffer[0] == '-') std::memmove(d.editBuffer, d.editBuffer + 1, sizeof d.editBuffer - 1);
        else if (length < 7) {
          std::memmove(d.editBuffer + 1, d.editBuffer, length);
          d.editBuffer[0] = '-';
        }
        d.editBuffer[7] = '\0';
        break;
      }
      EFISdata_->HUD_brightness = panel;
      break;
    }
    case kTest:
      if (OnGround()) out.testMode = kTestRuns;
      break;
    default: {  // a digit
      const char digit = static_cast<char>(key + 38);
      if (out.editLine == kRunwayLine) {
        if (length < 7) d.editBuffer[length++] = digit;
        out.editingMode = 1;
        if (!out.rwyLineElevationMode && length == 5) AcceptRunwayLength();
        else if (out.rwyLineElevationMode && length == 6) AcceptRunwayElevation();
      } else if (out.editLine == kGlidePathLine) {
        // Built as d.dd: the point follows the first digit.
        if (length == 0) {
          d.editBuffer[0] = digit;
          d.editBuffer[1] = '.';
        } else if (length < 4) {
          d.editBuffer[length] = digit;
        }
        out.editingMode = 1;
        if (strnlen(d.editBuffer, sizeof d.editBuffer - 1) == 4) AcceptGlidePathAngle();
      }
      break;
    }
  }
  if (previousEditing == 1 && !out.editingMode) {
    std::memset(d.editBuffer, 0, sizeof d.editBuffer);
    d.errorBlink = 0;
  }
  previousEditing = out.editingMode;
  if (out.editLine != kRunwayLine) out.forceElevationIndication = 0;
  keyHoldOff = kHoldOffRuns;
}

void CHGSSystem::DetectPanelChange() {
  HGSSystemData& d = *block();
  uint16_t sum = IcpChecksum(&d.HUDOutput, sizeof d.HUDOutput);
  sum = static_cast<uint16_t>(sum + d.HUDControls.keyCode + IcpChecksum(d.editBuffer, 7) + (d.errorBlink & 0xFF) +
                              (d.errorBlink >> 8) + EFISdata_->HGSPanel_brightness + d.computerPowerB);
  if (static_cast<int16_t>(sum) == panelChecksum && panelCheckCount < 4) {
    ++panelCheckCount;
    return;
  }
  d.panelRedraw = 8;
  panelChecksum = static_cast<int16_t>(sum);
  panelCheckCount = 0;
}

void CHGSSystem::UpdatePanelLamps() {
  HGSSystemData& d = *block();
  const HUDOutputType& out = d.HUDOutput;
  const bool a = d.computerPowerA != 0;
  const bool lit[4] = {a && out.editLine == kRunwayLine, a && out.editLine == kGlidePathLine,
                       a && out.HUDActiveMode == kClearMode, a && out.testMode != 0};
  const uint8_t brightness = electricsData_->out.advcau_bright;
  const bool test = electricsData_->out.adv_test != 0;
  for (int i = 0; i < 4; ++i) d.HUDOutput.panelLamps[i] = lit[i] || test ? brightness : 0;
  d.HUDOutput.panelLamps[4] = 0;
}

void CHGSSystem::UpdateAnnunciators() {
  HGSSystemData& d = *block();
  annunciatorOn[0] = annunciatorOn[4] = annunciatorOn[11] = false;
  const uint8_t brightness = electricsData_->out.advcau_bright;
  const bool test = electricsData_->out.adv_test != 0;
  for (size_t i = 0; i < annunciatorOn.size(); ++i) {
    const bool fixed_dark = i == 0 || i == 4 || i == 11;
    d.HUDOutput.annunciators[i] = d.computerPowerB && !fixed_dark && (annunciatorOn[i] || test) ? brightness : 0;
  }
}

void CHGSSystem::UpdateGuidanceCues() {
  HGSSystemData& d = *block();
  HUDOutputType& out = d.HUDOutput;
  const FGMType& fgm = AFCS_->FGM[0];
  const AHRSOutputsType& ahrs = AHRS_->AHRS[0].outputs;
  const NavSourceType& nav1 = Nav1(Nav_);
  double lateral = 0, vertical = 0, flare = out.flareCue;
  if (fgm.valid) {
    lateral = (fgm.bank_cmd - ahrs.Bank_rad * kDegPerRad) * 1.5;
    vertical = (fgm.pitch_cmd - ahrs.Pitch_rad * kDegPerRad) * 1.5;
  }
  out.fdValid = fgm.valid != 0;
  out.flareActive = 0;
  if (out.HUDCATIIIActive && out.HUDFlightRegime == kAirborne) {
    const double gs_kt = fdeData_->GS;
    const double gamma =
        gs_kt > 50.0 ? std::asin(std::clamp(fdeData_->position.vDown_fps / (gs_kt * kFpsPerKnot), -1.0, 1.0)) * kDegPerRad
                     : 0.0;
    if (!flareLatched) {
      const double h = std::clamp(std::sin(Nav_->gs_deviation / kDegPerRad) * Nav_->gs_slant_range * kFeetPerNm, -100.0, 100.0);
      vertical = (nav1.gs_angle - h / 25.0 - gamma) * 3.5;
    }
    const double above_runway = fdeData_->position.altitude_m * kFeetPerMetre - nav1.gs_elev;
    if (above_runway < 100.0) {
      out.flareActive = 1;
      flare = (kFlareCurve.Evaluate(-above_runway) * nav1.gs_angle - gamma) * 3.5;
      if (flareLatched) vertical = flare;
      else if (vertical > flare - 1.0) flareLatched = 1;
    }
    lateral *= 2.0;
  }
  if (!out.HUDCATIIIActive || out.aiiiRollout) flareLatched = 0;
  if (out.takeoffActive || out.aiiiRollout) {
    vertical = 0;
    lateral = BinaryAngleDifference_deg(nav1.selected_course, ahrs.MHDG_rad * kDegPerRad) / 5.0 + nav1.cross_track * 50.0;
  }
  SharedCockpitSystemData& sc = *SharedCockpit_;
  if (sc.connected) {
    if (sc.FCSStatus != 'M') {
      lateral = d.sc_FD_x;
      vertical = d.sc_FD_y;
      flare = d.sc_flareCmdDev;
    } else {
      d.sc_FD_x = StoredFloat(lateral);
      d.sc_FD_y = StoredFloat(vertical);
      d.sc_flareCmdDev = StoredFloat(flare);
    }
  }
  out.fdLateralCue = StoredFloat(std::clamp(FiniteOr(lateral, 0.0), -5.0, 5.0));
  out.fdVerticalCue = StoredFloat(std::clamp(FiniteOr(vertical, 0.0), -5.0, 5.0));
  out.flareCue = StoredFloat(flare);
}

CHGSSystem::Corner CHGSSystem::RunwayGeometry() const {
  const NavSourceType& nav1 = Nav1(Nav_);
  const FDESystemPositionType& p = fdeData_->position;
  double z = GreatCircleDistanceNm(p.latitude_rad, p.longitude_rad, nav1.station_lat, nav1.station_lon);
  if (nav1.to_from == 2) z = -z;
  return {nav1.cross_track, (airData_->ADC[0].outputs.altitude - block()->HUDOutput.RWYElevation) / kFeetPerNm, z};
}

double CHGSSystem::ThresholdDistance() const {
  const NavSourceType& nav1 = Nav1(Nav_);
  const double d = GreatCircleDistanceNm(nav1.gs_lat, nav1.gs_lon, nav1.station_lat, nav1.station_lon);
  // Glideslope and localizer closer together than the antenna's offset: no
  // square root of a negative number.
  const double abeam = std::sqrt(std::max(0.0, d * d - glideslopeAntennaOffset * glideslopeAntennaOffset));
  return std::max(0.0, abeam + kThresholdOffset_nm - block()->HUDOutput.RWYLength / kFeetPerNm);
}

void CHGSSystem::ProjectToDisplay(const Corner& c, float* x, float* y) const {
  const double r = BinaryAngleDifference_rad(fdeData_->position.heading_rad, Nav1(Nav_).loc_course / kDegPerRad);
  const double theta = -AHRS_->AHRS[0].outputs.Pitch_rad;
  const double phi = -AHRS_->AHRS[0].outputs.Bank_rad;
  const double u = c.y * std::cos(theta) + c.z * std::sin(theta);
  const double w = c.z * std::cos(theta) - c.y * std::sin(theta);
  const double v = c.x * std::cos(r) - w * std::sin(r);
  double depth = w * std::cos(r) + c.x * std::sin(r);
  if (depth == 0.0) depth = 1.0;
  const double px = v * std::cos(phi) + u * std::sin(phi);
  const double py = u * std::cos(phi) - v * std::sin(phi);
  *x = StoredFloat(px / depth * kHorizontalScale + kHorizontalOffset);
  *y = StoredFloat(py / depth * kVerticalScale + kVerticalOffset);
}

void CHGSSystem::UpdateRunwayOutline() {
  HUDOutputType& out = block()->HUDOutput;
  const double ra = RadioAltitude();
  out.runwayVisible = ra >= 60.0 && ra <= 300.0 && out.HUDActiveMode == kImc;
  const NavSourceType& nav1 = Nav1(Nav_);
  if (!out.runwayVisible || out.RWYLength < 500 || !nav1.needle_avail || !nav1.gs_avail) return;
  const Corner a = RunwayGeometry();
  const double near = a.z - ThresholdDistance();
  const double far = near - out.RWYLength / kFeetPerNm;
  const Corner corners[4] = {{a.x - kRunwayHalfWidth_nm, a.y, near},
                             {a.x - kRunwayHalfWidth_nm, a.y, far},
                             {a.x + kRunwayHalfWidth_nm, a.y, near},
                             {a.x + kRunwayHalfWidth_nm, a.y, far}};
  for (int i = 0; i < 4; ++i) ProjectToDisplay(corners[i], &out.runwayX[i], &out.runwayY[i]);
}

void CHGSSystem::UpdateFlightRegime() {
  if (fdeData_->settleCounter != 0) return;
  HUDOutputType& out = block()->HUDOutput;
  const bool ground = OnGround();
  const FADEC_engines_type* e = FADEC_->FADEC_engines;
  const double ias = indicatedAirspeed;
  const double vs = AHRS_->AHRS[0].outputs.vSpeed;
  const bool gear_down = FlightControls_->sensors.GearHandlePos != 0;
  const bool levers_below_50 = e[0].PL_in_dgr < 50.0 && e[1].PL_in_dgr < 50.0;
  uint8_t& regime = out.HUDFlightRegime;
  if (ground && ((e[0].sensors.prop_trq > 70.0 && e[0].PL_in_dgr > 50.0) ||
                 (e[1].sensors.prop_trq > 70.0 && e[1].PL_in_dgr > 50.0) || ias < 40.0)) {
    regime = kTakeoffRoll;
    takeoffStartTime = pass_counter;
  }
  const uint32_t since_start = pass_counter - takeoffStartTime;
  const int32_t vr = EFISdata_->bugs.debug_IAS_VR_bug;
  if (regime == kTakeoffRoll && ((!ground && since_start >= 126 && since_start <= 624) || (vr > 80 && ias >= vr + 10.0)))
    regime = kClimbOut;
  if (!ground && ((vs < -300.0 && levers_below_50) || RadioAltitude() > 2000.0)) regime = kAirborne;
  // The climb-out latch: set in climb-out with the gear up; a lowered gear
  // then ends the climb-out.
  if (regime == kClimbOut) {
    if (regimeLatch && gear_down) regime = kAirborne;
    else if (!gear_down) regimeLatch = 1;
  }
  if (regime == kAirborne && ground) regime = kLandingRoll;
  if (regime != kAirborne && gear_down && e[0].PL_in_dgr < 30.0 && e[1].PL_in_dgr < 30.0 && vs < -200.0)
    regime = kAirborne;
  if (regime == kTakeoffRoll || regime == kLandingRoll) regimeLatch = 0;
}

int32_t CHGSSystem::RemainingRunway(double margin_ft) {
  const FDESystemPositionType& p = fdeData_->position;
  if (runStartLatitude == 0.0 && runStartLongitude == 0.0) {
    runStartLatitude = p.latitude_rad;
    runStartLongitude = p.longitude_rad;
  }
  const double run_ft = GreatCircleDistanceNm(runStartLatitude, runStartLongitude, p.latitude_rad, p.longitude_rad) * kFeetPerNm;
  const double left = std::max(0.0, block()->HUDOutput.RWYLength - margin_ft - run_ft);
  const int32_t feet = SaturatingCast<int32_t>(left);
  return feet == 0 ? 0 : (feet + 250) / 500 * 500;
}

void CHGSSystem::UpdateTakeoffGuidance() {
  HGSSystemData& d = *block();
  HUDOutputType& out = d.HUDOutput;
  const NavSourceType& nav1 = Nav1(Nav_);
  const NavSourceType& nav2 = Nav2(Nav_);
  const EFISSystemData& efis = *EFISdata_;
  const int32_t v2 = efis.bugs.debug_IAS_V2_bug;
  const uint8_t left_format = efis.PFD1_.formatFlags;
  const bool available = out.HUDFlightRegime == kTakeoffRoll && nav1.freq == nav2.freq && nav1.needle_avail &&
                         nav2.needle_avail && (left_format == 1 || left_format == 3) &&
                         efis.ESCP_controls.EFIS_atthdg_source_selector == 0 &&
                         efis.ESCP_controls.EFIS_adc_source_selector == 0 && v2 > 70 && out.RWYLength > 5000 &&
                         out.RWYLength < 15000 && std::fabs(out.RWYElevation - nav1.station_elev) < 20.0 &&
                         d.computerPowerA && d.computerPowerB;
  out.takeoffAligned = available && std::fabs(nav1.needle) < 0.8 &&
                       std::fabs(BinaryAngleDifference_deg(nav1.selected_course, MagneticHeadingDeg())) <= 15.0;
  if (out.HUDActiveMode == kPrimary) {
    out.takeoffActive = out.takeoffAligned;
    out.takeoffArmed = available && !out.takeoffAligned;
  }
  if (out.takeoffActive || out.aiiiRollout) {
    if (fdeData_->GS < 20.0) {
      runStartLatitude = fdeData_->position.latitude_rad;
      runStartLongitude = fdeData_->position.longitude_rad;
    }
    out.remainingRunway = RemainingRunway(150.0);
  } else {
    out.remainingRunway = 0;
    runStartLatitude = runStartLongitude = 0.0;
  }
  const double ias = indicatedAirspeed;
  if (out.takeoffActive) takeoffGuidanceWasActive = 1;
  if (out.HUDActiveMode != kPrimary || out.HUDFlightRegime != kTakeoffRoll || ias < 40.0) takeoffGuidanceWasActive = 0;
  if (v2 > 0 && ias >= v2) takeoffGuidanceWasActive = out.takeoffActive = 0;
  const bool lost = takeoffGuidanceWasActive && !out.takeoffActive;
  annunciatorOn[kTakeoffGuidance] = out.takeoffActive;
  annunciatorOn[kTakeoffLostSlow] = lost && ias >= 40.0 && ias <= 80.0;
  annunciatorOn[kTakeoffLostFast] = lost && ias >= 80.0;
}

void CHGSSystem::UpdateApproachGuidance() {
  HGSSystemData& d = *block();
  HUDOutputType& out = d.HUDOutput;
  const FGMType* fgm = AFCS_->FGM;
  const NavSourceType& nav1 = Nav1(Nav_);
  const NavSourceType& nav2 = Nav2(Nav_);
  const EFISSystemData& efis = *EFISdata_;
  const bool ground = OnGround();
  const double ra = RadioAltitude();
  const bool low = ground || ra < 150.0;
  const bool engaged = out.HUDCATIIIActive != 0;
  const auto& adc = airData_->ADC;
  const auto& ahrs = AHRS_->AHRS;
  const uint8_t fmc_approach = reinterpret_cast<const uint8_t*>(FMC_)[3];
  const bool available =
      (fgm[0].lat_armed == 1 || fgm[0].current_lat_mode == 5) &&
      (low || fgm[0].vert_armed == 1 || fgm[0].current_vert_mode == 5) && nav1.freq == nav2.freq &&
      std::fabs(BinaryAngleDifference_deg(nav1.selected_course, ahrs[0].outputs.MHDG_rad * kDegPerRad)) <= 30.0 &&
      fmc_approach == 20 && efis.ESCP_controls.EFIS_atthdg_source_selector == 0 &&
      efis.ESCP_controls.EFIS_adc_source_selector == 0 && efis.PFD1_.formatFlags == 1 && efis.PFD2_.formatFlags == 3 &&
      adc[0].outputs.invalid == 0 && adc[1].outputs.invalid == 0 && ahrs[0].outputs.att_Valid &&
      ahrs[0].outputs.hdg_Valid && ahrs[1].outputs.att_Valid && ahrs[1].outputs.hdg_Valid &&
      std::fabs(adc[0].outputs.altitude - adc[1].outputs.altitude) <= 50.0 && out.RWYElevation != 0 &&
      out.RWYAttDegrees >= -3.0f && out.RWYAttDegrees <= -2.0f && out.RWYLength > 3000 && (engaged || ra > 500.0) &&
      (out.HUDFlightRegime == kAirborne || out.HUDFlightRegime == kLandingRoll) && d.computerPowerA &&
      d.computerPowerB && !d.failure_AIIIFailExt;
  const bool coupled = available && fgm[0].current_lat_mode == 5 && fgm[1].current_lat_mode == 5 &&
                       (low || (fgm[0].current_vert_mode == 5 && fgm[1].current_vert_mode == 5));
  const bool engage_now =
      !engaged && coupled && (out.HUDActiveMode == kImc || (!previousAiiiCoupled && previousAiiiAvailable));
  out.aiiiAvailable = available && !engaged;
  out.aiiiCoupled = coupled && !engaged;
  if (aiiiLost && pass_counter - aiiiLostTime >= 1250) aiiiLost = false;
  if (engaged && !coupled) out.HUDCATIIIActive = 0;
  // An engagement that drops in the IMC mode shows NO AIII for a while.
  if (engaged && !out.HUDCATIIIActive && out.HUDActiveMode == kImc) {
    aiiiLost = true;
    aiiiLostTime = pass_counter;
  }
  if (out.HUDFlightRegime == kTakeoffRoll || out.HUDFlightRegime == kClimbOut || indicatedAirspeed <= 30.0) {
    out.HUDCATIIIActive = out.aiiiAvailable = 0;
    aiiiLost = false;
  }
  if (engage_now) {
    out.HUDCATIIIActive = 1;
    out.aiiiAvailable = 0;
    out.HUDActiveMode = kImc;
    out.HUDStandbyMode = kPrimary;
  }
  previousAiiiAvailable = available;
  previousAiiiCoupled = coupled;

  const bool now_engaged = out.HUDCATIIIActive != 0;
  annunciatorOn[kAiii] = now_engaged;
  annunciatorOn[kNoAiiiLow] = aiiiLost && ra < 500.0;
  annunciatorOn[kNoAiiiHigh] = aiiiLost && ra >= 500.0;
  annunciatorOn[kFlare] = now_engaged && !ground && ra < 55.0;
  out.aiiiAirborne = now_engaged && !ground;
  out.aiiiRollout = now_engaged && ground && indicatedAirspeed > 30.0 && indicatedAirspeed <= 160.0;
  annunciatorOn[kAiiiAirborne] = out.aiiiAirborne;
  annunciatorOn[kRollout] = out.aiiiRollout;
  if (out.aiiiRollout || out.takeoffActive) out.remainingRunway = RemainingRunway(250.0);
  else runStartLatitude = runStartLongitude = 0.0;
}

void CHGSSystem::UpdateSpeedReference() {
  HUDOutputType& out = block()->HUDOutput;
  const EFISBugsPositionsType& bugs = EFISdata_->bugs;
  const double ias = indicatedAirspeed;
  const int32_t v2 = bugs.debug_IAS_V2_bug;
  const int32_t r1 = bugs.ref_bug_L_1_kts;
  const int32_t r2 = bugs.ref_bug_L_2_kts;
  const bool use_r1 = Stall_->REF_SPEED_switch != 0 && r1 > 70;
  if (ias < v2 + 10.0) speedLowMark = pass_counter;
  if (ias < v2 + 40.0) speedHighMark = pass_counter;
  int64_t reference = 0;
  if ((out.HUDFlightRegime == kTakeoffRoll || out.HUDFlightRegime == kClimbOut) && v2 > 70) {
    if (ias < v2 + 10.0 || pass_counter - speedLowMark < 375) reference = use_r1 ? r1 : v2 + 10;
    if (ias > v2 + 10.0 && (ias < v2 + 40.0 || pass_counter - speedHighMark < 375))
      reference = use_r1 ? int64_t{r1} + 10 : int64_t{v2} + 10;
  }
  if (out.HUDFlightRegime == kAirborne && FlightControls_->sensors.GearHandlePos != 0 && r2 > 70)
    reference = use_r1 ? r1 : r2;
  out.speedReference = reference < 80 ? 0 : SaturatingCast<int16_t>(static_cast<double>(reference));
}

void CHGSSystem::UpdateTestMode() {
  HUDOutputType& out = block()->HUDOutput;
  if (out.testMode == 0) return;
  --out.testMode;
  if (out.HUDActiveMode == kClearMode) LeaveClearMode();
}
