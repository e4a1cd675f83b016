// The guidance commands of a flight guidance module: each mode's kind of
// command and reference (outer loops), then the bank and pitch commands and
// the flight-director bars (inner loops).
#include <algorithm>
#include <cmath>

#include "avionics/AFCSCurves.h"
#include "avionics/CAFCSSystem.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "framework/BinaryAngle.h"
#include "framework/SaturatingCast.h"

using namespace afcs;

namespace {

enum CommandKind : uint8_t { kNoCommand = 0, kBankOrPitch = 1, kHeadingOrVs = 2 };
constexpr double kFpmPerKnot = 101.2685915;

// The fade-in after a reposition: 0 just after it, 1 once settled.
double SettlingFactor(uint16_t count) { return (255.0 - std::min<uint16_t>(count, 255)) / 255.0; }

// The nose-up pitch (deg) that keeps the lift's upward part in a bank: the
// angle of attack grows by 1/cos(bank) - 1 of its part above zero lift, about
// 5 degrees in cruise. Held at the 45-degree bank limit, beyond which the
// autopilot lets go.
constexpr double kBankCompensationPitch = 5.0;
double BankCompensation(double bank_deg) {
  const double bank = std::min(std::fabs(bank_deg), 45.0) / kDegreesPerRadian;
  return kBankCompensationPitch * (1.0 / std::cos(bank) - 1.0);
}

}  // namespace

bool CAFCSSystem::Coupled() const { return block_->outputs.AP_engaged != 0 && block_->outputs.TCS_active == 0; }

void CAFCSSystem::ComputeTargets(int i, FGMType& fgm, const AHRSUnitType& ahrs, const airdataDataADCType& adc,
                                 const NavSourceType& source) {
  const AFCSSystemData& d = *block_;
  const bool coupled = Coupled();
  const bool localizer = (source.navsource_type & kNavSourceLocalizer) != 0;
  const double airspeed = adc.outputs.IAS;
  const double pitch = ahrs.outputs.Pitch_rad * kDegreesPerRadian;
  const FMCUnitType& fms = FmsUnitFor(source);

  // Lateral reference. A non-finite deviation, speed or FMS value leaves the
  // reference as it was for the pass.
  switch (fgm.current_lat_mode) {
    case 0: fgm.lat_cmd_kind = kNoCommand; break;
    case 1:
      fgm.lat_cmd_kind = kBankOrPitch;
      fgm.current_latcmd_bank_dgr = 0.0;
      break;
    case 2: fgm.lat_cmd_kind = kBankOrPitch; break;
    case 3:
    case 4: fgm.lat_cmd_kind = kHeadingOrVs; break;
    case 5: {
      fgm.lat_cmd_kind = kHeadingOrVs;
      const bool back_course = fgm.lat_submode == 2;
      double limit = 60.0;
      if (localizer)
        limit = 30.0;
      else if (airspeed > 200.0)
        limit = 30.0;
      else if (airspeed > 150.0)
        limit = 45.0;
      double course = source.selected_course;
      if (localizer) {
        course = source.loc_course + (back_course ? 180.0 : 0.0);
        if (course >= 360.0) course -= 360.0;
      }
      double gain = 30.0;
      if (localizer) gain = HGS_->HUDOutput.HUDCATIIIActive != 0 && !coupled ? 66.0 : 25.0;
      if (back_course) gain = -gain;
      double target = fgm.over_station ? course : course + std::clamp(source.needle * gain, -limit, limit);
      // Fly the heading that makes good the course.
      target -= fdeData_->flightInstrumentData.WDA_rad * kDegreesPerRadian;
      fgm.hdg_target = FiniteOr(target, fgm.hdg_target);
      break;
    }
    case 6: {
      const FMCNavType& nav = fms.nav;
      if (nav.steer_by_bank == 0) {
        fgm.lat_cmd_kind = kHeadingOrVs;
        fgm.hdg_target = FiniteOr(nav.commanded_track, fgm.hdg_target);
        fgm.turn_direction = nav.turn_direction;
      } else {
        fgm.lat_cmd_kind = kBankOrPitch;
        fgm.current_latcmd_bank_dgr = FiniteOr(-nav.commanded_bank, fgm.current_latcmd_bank_dgr);
      }
      fgm.lat_submode = nav.hdg_sel_mode == 0 ? 0 : nav.hdg_intercept != 0 ? 2 : 1;
      // Every change of the commanded track turns the way the active leg does.
      if (fgm.hdg_target != prevTrackTarget[i]) fgm.turn_direction = source.turn_direction;
      prevTrackTarget[i] = fgm.hdg_target;
      break;
    }
    default: fgm.lat_cmd_kind = kNoCommand; break;
  }

  // Filtered airspeed: the present one while coupled, else a slow follower
  // that jumps after a gap of more than 30 kt.
  if (std::isfinite(airspeed)) {
    double& filtered = filteredAirspeed[i];
    if (coupled) {
      filtered = airspeed;
    } else {
      filtered = (airspeed * 0.01 + filtered) * 0.99;
      if (std::fabs(filtered - airspeed) > 30.0) filtered = airspeed;
    }
  }

  // Vertical reference.
  switch (fgm.current_vert_mode) {
    case 0: fgm.vert_cmd_kind = kNoCommand; break;
    case 1: fgm.vert_cmd_kind = kBankOrPitch; break;
    case 2: {
      fgm.vert_cmd_kind = kHeadingOrVs;
      const double error = adc.outputs.altitude - fgm.alt_to_maintain;  // positive above
      if (std::isfinite(error)) {
        const double vs = kCaptureVerticalSpeed.Evaluate(std::fabs(error));
        fgm.current_vertcmd_vspeed = SaturatingCast<int32_t>(error > 0.0 ? -vs : vs);
      }
      break;
    }
    case 3: fgm.vert_cmd_kind = kHeadingOrVs; break;
    case 4:
      fgm.vert_cmd_kind = kBankOrPitch;
      AirspeedLaw(i, fgm, pitch);
      break;
    case 5: {
      fgm.vert_cmd_kind = kHeadingOrVs;
      const double vs =
          -std::tan(source.gs_angle / kDegreesPerRadian) * fdeData_->GS * kFpmPerKnot - source.gs_needle * 2000.0;
      if (std::isfinite(vs)) fgm.current_vertcmd_vspeed = SaturatingCast<int32_t>(std::min(vs, 0.0));
      break;
    }
    case 6: {
      fgm.vert_cmd_kind = kHeadingOrVs;
      const double vs =
          std::tan(source.gs_angle / kDegreesPerRadian) * fdeData_->GS * kFpmPerKnot * fms.vnav.track_factor -
          source.gs_needle * 1000.0;
      if (std::isfinite(vs)) fgm.current_vertcmd_vspeed = SaturatingCast<int32_t>(vs);
      break;
    }
    case 7:
      fgm.vert_cmd_kind = kBankOrPitch;
      fgm.current_vertcmd_pitch_dgr = -10.0;
      break;
    default: fgm.vert_cmd_kind = kNoCommand; break;
  }
  prevFilteredAirspeed[i] = filteredAirspeed[i];

  if (fgm.hdg_target > 360.0) fgm.hdg_target -= 360.0;
  if (fgm.hdg_target < 0.0) fgm.hdg_target += 360.0;
  if (d.autopitchDisconnect == 0 && d.QTG_AP_limits_force_OFF == 0) {
    // Copies: a field of the packed block cannot bind to a reference.
    fgm.current_vertcmd_pitch_dgr = std::clamp(double{fgm.current_vertcmd_pitch_dgr}, -21.0, 21.0);
    fgm.current_vertcmd_vspeed = std::clamp(int32_t{fgm.current_vertcmd_vspeed}, -4000, 4000);
    fgm.current_latcmd_bank_dgr = std::clamp(double{fgm.current_latcmd_bank_dgr}, -25.0, 25.0);
  }
}

void CAFCSSystem::AirspeedLaw(int i, FGMType& fgm, double pitch) {
  // The target may come from the host's autopilot: held to the wheel's range.
  fgm.ias_to_maintain = std::clamp(int32_t{fgm.ias_to_maintain}, 50, 300);
  const double filtered = filteredAirspeed[i];
  const double g = SignedLookup(kAirspeedCorrection, fgm.ias_to_maintain - filtered);
  const double trend = (filtered - prevFilteredAirspeed[i]) * 64.0;
  double e = std::clamp((g - trend) * 0.25, -5.0, 5.0);
  if (fdeData_->settleCounter != 0) e *= SettlingFactor(fdeData_->settleCounter);
  if (fdeData_->hostPaused != 0) e = 0.0;
  if (!std::isfinite(e)) return;
  const double gain = kPitchGain.Evaluate(filtered);
  // A positive e (below the target speed) moves the reference nose down.
  if (Coupled()) {
    fgm.current_vertcmd_pitch_dgr += e / 32.0 * gain;
  } else {
    e = std::clamp(e, -1.0, 1.0);
    fgm.current_vertcmd_pitch_dgr =
        std::clamp(fgm.current_vertcmd_pitch_dgr + e * 6.5 * 0.005 * gain, pitch - 5.0, pitch + 5.0);
  }
}

void CAFCSSystem::ComputeCommands(int i, FGMType& fgm, const AHRSUnitType& ahrs, const airdataDataADCType& adc,
                                  const NavSourceType& /*source*/) {
  const AFCSSystemData& d = *block_;
  const bool coupled = Coupled();
  const bool limits_removed = d.autopitchDisconnect != 0 || d.QTG_AP_limits_force_OFF != 0;
  const bool on_ground = PSEU_->outputs.WOW != 0;
  const double bank = ahrs.outputs.Bank_rad * kDegreesPerRadian;
  const double pitch = ahrs.outputs.Pitch_rad * kDegreesPerRadian;
  const double heading = ahrs.outputs.MHDG_rad * kDegreesPerRadian;
  const double airspeed = adc.outputs.IAS;

  fgm.valid = 1;
  TakeFinite(rollGain[i], (kRollGain.Evaluate(airspeed) * 0.05 + rollGain[i]) * 0.95);

  // Lateral inner loop.
  switch (fgm.lat_cmd_kind) {
    case kNoCommand: fgm.valid = 0; break;
    case kBankOrPitch: fgm.bank_cmd = fgm.current_latcmd_bank_dgr; break;
    default: {
      double err = AngleDiff(fgm.hdg_target, heading);
      if (std::fabs(err) > 45.0) {
        // The turn goes the forced way until within 45 degrees.
        if (fgm.turn_direction == 1)
          err = -45.0;
        else if (fgm.turn_direction == 2)
          err = 45.0;
      } else {
        fgm.turn_direction = 0;
      }
      const bool head_up = !coupled && HGS_->HUDOutput.HUDCATIIIActive != 0;
      const double u = SignedLookup(head_up ? kTurnRateHeadUp : kTurnRateAutopilot, err);
      const double yaw_rate = ahrs.outputs.speed_Yaw * kDegreesPerRadian;
      double error = turnRateError[i];
      if (on_ground) {
        error = u * 3.0;
      } else if (coupled) {
        error = (u - yaw_rate) * 3.0;
      } else {
        error = ((u - yaw_rate) * 3.0 * 0.2 + error) * 0.8;
      }
      error = std::clamp(error, -32.0, 32.0);
      uint16_t& boost_timer = hdgSelBoostTimer[i];
      if (coupled && fgm.current_lat_mode == 4 && u != fgm.prev_turn_rate && boost_timer == 0) {
        error *= kHeadingSelectBoost.Evaluate(std::fabs(error));
        boost_timer = 448;
      }
      fgm.prev_turn_rate = u;
      if (boost_timer > 0) --boost_timer;
      if (fdeData_->settleCounter != 0) error *= SettlingFactor(fdeData_->settleCounter);
      if (fdeData_->hostPaused != 0) error = 0.0;
      if (!std::isfinite(error)) break;  // a bad yaw rate: the command holds
      turnRateError[i] = error;

      double bank_cmd;
      if (coupled) {
        bank_cmd = fgm.bank_cmd - error / 32.0 * rollGain[i];
      } else {
        const double target = bank - error * 4.0 * rollGain[i];
        bank_cmd = on_ground ? target : fgm.bank_cmd * 0.975 + target * 0.025;
        bank_cmd = std::clamp(bank_cmd, bank - 10.0, bank + 10.0);
      }
      if (!limits_removed) bank_cmd = std::clamp(bank_cmd, -25.0, 25.0);
      fgm.bank_cmd = FiniteOr(bank_cmd, fgm.bank_cmd);
      break;
    }
  }

  // Vertical inner loop.
  const double inner_gain = coupled ? 0.025 : 0.0125;
  // The lift a bank takes away, as the nose-up pitch that gives it back.
  const double compensation = BankCompensation(bank);
  switch (fgm.vert_cmd_kind) {
    case kNoCommand: fgm.valid = 0; break;
    case kBankOrPitch: fgm.pitch_cmd = fgm.current_vertcmd_pitch_dgr; break;
    default: {
      const double error = fgm.current_vertcmd_vspeed - (-60.0 * fdeData_->position.vDown_fps);
      // The whole pitch-rate demand with the autopilot too: at the AFCS's
      // pass rate half of it lagged so far behind the vertical speed that a
      // roll into a 25-degree turn cost 100 ft before the pitch caught up.
      const double w = SignedLookup(kPitchRateDemand, error);
      const double v = std::clamp((w - ahrs.outputs.speed_Pitch * 60.0 * kDegreesPerRadian) * inner_gain, -3.0, 3.0);
      const double gain = kPitchGain.Evaluate(airspeed);
      // A climb demand moves the command nose up (negative).
      double pitch_cmd;
      if (coupled) {
        // The change of the bank's compensation goes in at once, so the
        // pitch leads the lift lost in a roll-in instead of waiting for the
        // sink it would bring.
        pitch_cmd = fgm.pitch_cmd - v / 32.0 * gain - (compensation - bankCompensation[i]);
      } else {
        pitch_cmd = std::clamp(fgm.pitch_cmd - w * 6.5 * 7.8125e-05 * 0.75 * gain, pitch - 5.0, pitch + 5.0);
      }
      fgm.pitch_cmd = FiniteOr(pitch_cmd, fgm.pitch_cmd);
      break;
    }
  }
  TakeFinite(bankCompensation[i], compensation);

  // Touch-control steering: everything follows the aircraft.
  if (d.outputs.TCS_active != 0) {
    fgm.bank_cmd = bank;
    hdgSelBoostTimer[i] = 0;
    rollGain[i] = 0.0;
    turnRateError[i] = 0.0;
    fgm.current_vertcmd_pitch_dgr = pitch;
    altitudeCaptured[i] = 0;
    prevFilteredAirspeed[i] = filteredAirspeed[i] = airspeed;
    fgm.pitch_cmd = pitch;
  }
  if (!fgm.valid) fgm.bank_cmd = fgm.pitch_cmd = 0.0;

  // The bars: positive lateral for a bank to the right of the present one,
  // positive vertical for nose down.
  const double lateral = -std::clamp(AngleDiff(fgm.bank_cmd, bank) / 30.0, -1.0, 1.0);
  const double vertical = std::clamp((fgm.pitch_cmd - pitch) / 20.0, -1.0, 1.0);
  fgm.FD_lat_cmd = FiniteOr(lateral, fgm.FD_lat_cmd);
  fgm.FD_vert_cmd = FiniteOr(vertical, fgm.FD_vert_cmd);
}
