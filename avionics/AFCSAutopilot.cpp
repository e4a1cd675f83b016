// The autopilot and yaw damper: engagement and disengagement with the
// disconnect warning, side select and the dual coupled approach, the servo
// commands flying FGM 1, automatic trim, the yaw damper command, the lamps
// and the shared-cockpit exchange of the wheel reference and the bars.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "avionics/AFCSCurves.h"
#include "avionics/AFCSButtons.h"
#include "avionics/CAFCSSystem.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/BinaryAngle.h"
#include "framework/SaturatingCast.h"

using namespace afcs;

namespace {

using namespace afcs;

constexpr uint8_t kBothSides = 3;
constexpr double kBarsOutOfView = 20.0;

double ToRad(double deg) { return deg / kDegreesPerRadian; }

}  // namespace

void CAFCSSystem::UpdateAutopilot() {
  AFCSSystemData& d = *block_;
  AFCSOutputsType& out = d.outputs;
  FGMType& fgm1 = d.FGM[0];
  FGMType& fgm2 = d.FGM[1];
  uint8_t& event = buttonEvent;
  const electricsCBType* avionics7 = electricsData_->CBs.Avionics[7];
  std::atomic_ref<uint8_t> cancel(d.inputs.AP_disengage);

  // 1. Without the AFCS's power nothing is engaged or shown.
  if (avionics7[7].powered == 0) {
    out.YD_engaged = out.AP_engaged = out.AP_diseng_warning = out.AP_diseng_indicator = out.TCS_active = 0;
    return;
  }

  // 2. The yaw damper button; the autopilot needs the yaw damper. Neither
  // engages on a unit whose attitude is invalid.
  const bool unit_valid = IsMasterUnitValid();
  if (event == kYdEngage) {
    if (out.YD_engaged == 0) {
      if (unit_valid) {
        out.YD_engaged = 3;
        inhibitCounter = 0;
      }
    } else {
      out.YD_engaged = out.AP_engaged = 0;
    }
    event = kNone;
  }

  // 3. The stall warning of an engaged side lets go without the warning.
  const bool shaker1 = Stall_->SPM[0].stick_shaker_signal != 0;
  const bool shaker2 = Stall_->SPM[1].stick_shaker_signal != 0;
  if ((out.AP_engaged == 1 && shaker1) || (out.AP_engaged == 2 && shaker2) ||
      (out.AP_engaged == 3 && (shaker1 || shaker2))) {
    out.AP_engaged = 0;
  }

  // 4. Engagement at the present attitude.
  if (event == kApEngage && out.AP_engaged == 0 && out.AP_diseng_warning == 0 && unit_valid) {
    out.AP_engaged = out.YD_engaged = 3;
    const AHRSUnitType& unit = MasterUnit();
    fgm1.pitch_cmd = FiniteOr(unit.outputs.Pitch_rad * kDegreesPerRadian, fgm1.pitch_cmd);
    fgm1.bank_cmd = FiniteOr(unit.outputs.Bank_rad * kDegreesPerRadian, fgm1.bank_cmd);
    fgm2.pitch_cmd = fgm1.pitch_cmd;
    fgm2.bank_cmd = fgm1.bank_cmd;
    fgm1.current_vertcmd_pitch_dgr = fgm1.pitch_cmd;
    fgm2.current_vertcmd_pitch_dgr = fgm2.pitch_cmd;
    event = kNone;
    inhibitCounter = 0;
  }

  // 5. The warning is acknowledged by the control-wheel cancel, released and
  // pressed again with the autopilot off.
  const bool cancel_held = cancel.load() != 0;
  if (!cancel_held && out.AP_diseng_warning != 0) warningClearArmed = 1;
  if (cancel_held && out.AP_engaged == 0 && warningClearArmed != 0) out.AP_diseng_warning = 0;

  // 6. The disconnect lamp flashes, 4 passes on and 4 off.
  ++blinkCount;
  out.AP_diseng_indicator = out.AP_diseng_warning != 0 && (blinkCount & 4) != 0 ? 1 : 0;

  // 7. Disengagement: by the button without the warning, otherwise with it.
  const RadioAltimeterType& radio_altimeter = Nav_->RadioAltimeters[0];
  const bool low = radio_altimeter.valid != 0 && radio_altimeter.altitude < 15.0;
  const bool servos_unpowered = electricsData_->CBs.LeftDC[8][5].powered == 0;
  if (out.AP_engaged != 0 && (event == kApEngage || cancel_held || fgm1.pitch_limit != 0 || fgm1.bank_limit != 0 ||
                              low || servos_unpowered || !unit_valid)) {
    if (event != kApEngage) out.AP_diseng_warning = 1;
    out.AP_engaged = 0;
    event = kNone;
    warningClearArmed = 0;
  }
  // The yaw damper lets go of a unit that has lost its attitude rather than
  // hold the rudder on its frozen acceleration.
  if (!unit_valid) out.YD_engaged = 0;

  // 8-9. Lamp brightness; side 0 means the left.
  if (out.AP_diseng_indicator != 0 || electricsData_->out.adv_test != 0) {
    out.AP_diseng_indicator = electricsData_->out.advcau_bright;
  }
  if (out.HSISEL_side_indicator == 0) out.HSISEL_side_indicator = 1;

  // 10. Side select clears every mode of both modules.
  if (event == kHsiSelect) {
    out.HSISEL_side_indicator = out.HSISEL_side_indicator == 1 ? 2 : 1;
    for (FGMType& fgm : d.FGM)
      fgm.current_lat_mode = fgm.lat_armed = fgm.current_vert_mode = fgm.vert_armed = fgm.ALTSEL_armed = 0;
    event = kNone;
  }

  // 11. Dual coupled approach: both modules on the same captured ILS, each on
  // its own side's sensors.
  const NavSourceType& left = PfdSource(0);
  const NavSourceType& right = PfdSource(1);
  auto on_approach = [](const FGMType& fgm) {
    return fgm.current_lat_mode == 5 && fgm.lat_submode == 1 && fgm.current_vert_mode == 5 && fgm.valid != 0;
  };
  const EFISBugsPositionsType& bugs = EFISdata_->bugs;
  const bool dual = on_approach(fgm1) && on_approach(fgm2) &&
                    std::fabs(AngleDiff(left.selected_course, right.selected_course)) < 5.0 &&
                    std::fabs(AngleDiff(right.selected_course, left.selected_course)) < 5.0 &&
                    (left.navsource_type & kNavSourceLocalizer) != 0 && (right.navsource_type & kNavSourceLocalizer) != 0 &&
                    radio_altimeter.valid != 0 && radio_altimeter.altitude < 1200.0 &&
                    (bugs.dh_L == bugs.dh_R || bugs.mda_L == bugs.mda_R) && out.AP_engaged == 3 && out.TCS_active == 0;
  out.dual_coupled = dual ? 1 : 0;
  if (dual && out.HSISEL_side_indicator != kBothSides) {
    savedSide = out.HSISEL_side_indicator;
    out.HSISEL_side_indicator = kBothSides;
  } else if (!dual && out.HSISEL_side_indicator == kBothSides) {
    out.HSISEL_side_indicator = savedSide;
  }

  // 12-14. The servos fly FGM 1 whether engaged or not.
  if (out.YD_engaged != 3) out.AP_engaged = 0;
  if (fgm1.valid) {
    RollServo(ToRad(fgm1.bank_cmd));
    PitchServo(ToRad(fgm1.pitch_cmd));
  }
  out.TCS_active = 0;

  // 15. Beyond the attitude limits the bars leave the view.
  if (fgm1.pitch_limit != 0 || fgm1.bank_limit != 0) fgm1.FD_vert_cmd = fgm1.FD_lat_cmd = kBarsOutOfView;
  fgm2.FD_vert_cmd = fgm1.FD_vert_cmd;
  fgm2.FD_lat_cmd = fgm1.FD_lat_cmd;
  for (FGMType& fgm : d.FGM)
    if (!fgm.valid) fgm.FD_vert_cmd = fgm.FD_lat_cmd = 0.0;

  // 16-17. The yaw damper's failure; a held cancel is released.
  if ((d.failure & 0x2) != 0) out.YD_engaged = 0;
  if (cancel_held) {
    if (disconnectHoldCount < UINT16_MAX) ++disconnectHoldCount;
    if (disconnectHoldCount > 128) {
      uint8_t held = 1;
      cancel.compare_exchange_strong(held, 0);
    }
  } else {
    disconnectHoldCount = 0;
  }
}

void CAFCSSystem::RollServo(double command_rad) {
  const AHRSOutputsType& unit = MasterUnit().outputs;
  const double e = command_rad - unit.Bank_rad;
  const double r1 = ToRad(SignedLookup(kRollRateDemand, e * kDegreesPerRadian));
  // The unit's roll rate has the opposite sense to bank.
  const double e2 = r1 + unit.speed_Roll;
  double r2 = ToRad(SignedLookup(kRollAccelerationDemand, e2 * kDegreesPerRadian));
  if (e != 0.0) r2 *= 5.0;
  const double u = std::clamp((r2 + unit.aux[0]) * rollServoGain, -1.0, 1.0);
  double cmd = -u * kRollAirspeedGain.Evaluate(fdeData_->flightInstrumentData.IAS_kt);
  if (fdeData_->settleCounter != 0) cmd /= fdeData_->settleCounter + 1.0;
  block_->outputs.roll_servo_cmd = FiniteOr(cmd, block_->outputs.roll_servo_cmd);
}

void CAFCSSystem::PitchServo(double command_rad) {
  const AHRSOutputsType& unit = MasterUnit().outputs;
  const double e = command_rad - unit.Pitch_rad;
  const double r1 = ToRad(SignedLookup(kServoPitchRateDemand, e * kDegreesPerRadian));
  const double e2 = r1 + unit.speed_Pitch;
  const double r2 = ToRad(SignedLookup(kPitchAccelerationDemand, e2 * kDegreesPerRadian));
  const double v = r2 + unit.aux[1];
  const double gain = kPitchAirspeedGain.Evaluate(fdeData_->flightInstrumentData.IAS_kt);
  const double cmd = -std::clamp(v * gain * 0.2, -0.15, 0.15);
  block_->outputs.pitch_servo_cmd = FiniteOr(cmd, block_->outputs.pitch_servo_cmd);
}

void CAFCSSystem::AutoTrim() {
  AFCSSystemData& d = *block_;
  if (d.outputs.AP_engaged == 0 || d.autopitchDisconnect != 0 || d.pitchChannelFSIDisconnect != 0 ||
      fdeData_->commendReposition != 0) {
    return;
  }
  // The servo offset lasts the pass; the trim demand accumulates until the
  // flight controls take it.
  const double elevator = FlightControls_->sensors.Elevator0;
  if (elevator < -0.02) {
    d.outputs.pitch_servo_cmd += 0.001;
    d.outputs.pitch_trim_cmd -= 0.001;
  } else if (elevator > 0.02) {
    d.outputs.pitch_servo_cmd -= 0.001;
    d.outputs.pitch_trim_cmd += 0.001;
  }
}

void CAFCSSystem::YawDamper() {
  AFCSOutputsType& out = block_->outputs;
  const double lateral = MasterUnit().outputs.accel_Lat;
  const double gain = kYawDamperGain.Evaluate(fdeData_->flightInstrumentData.IAS_kt);
  double cmd = std::clamp((2.0 * out.yaw_damper_cmd + lateral * yawDamperGain * gain) / 3.0, -0.2, 0.2);
  const double sideslip = std::fabs(fdeData_->flightInstrumentData.beta_rad);
  if (sideslip > 1.0) cmd /= sideslip;
  out.yaw_damper_cmd = FiniteOr(cmd, out.yaw_damper_cmd);
  if (block_->QTG_YD_force_OFF != 0) out.yaw_damper_cmd = 0.0;
}

void CAFCSSystem::UpdateLamps() {
  AFCSOutputsType& out = block_->outputs;
  const uint8_t bright = electricsData_->out.advcau_bright;
  const bool test = electricsData_->out.adv_test != 0;
  auto lamp = [bright, test](int lit) -> uint8_t { return lit != 0 || test ? bright : 0; };
  out.AP_engaged_left_lt = lamp(out.AP_engaged & 1);
  out.AP_engaged_right_lt = lamp(out.AP_engaged & 2);
  out.YD_engaged_left_lt = lamp(out.YD_engaged & 1);
  out.YD_engaged_right_lt = lamp(out.YD_engaged & 2);
  out.HSI_left_lt = lamp(out.HSISEL_side_indicator & 1);
  out.HSI_right_lt = lamp(out.HSISEL_side_indicator & 2);
}

float CAFCSSystem::GetWheelReference(uint8_t vert_mode) const {
  const FGMType& fgm = block_->FGM[0];
  switch (vert_mode) {
    case 3: return static_cast<float>(fgm.current_vertcmd_vspeed);
    case 4: return static_cast<float>(fgm.ias_to_maintain);
    default: return static_cast<float>(fgm.current_vertcmd_pitch_dgr);
  }
}

void CAFCSSystem::SetWheelReference(uint8_t vert_mode, float value) {
  // A value from the other seat is applied only within the laws' limits.
  if (!std::isfinite(value)) return;
  FGMType& fgm1 = block_->FGM[0];
  FGMType& fgm2 = block_->FGM[1];
  switch (vert_mode) {
    case 1: fgm1.current_vertcmd_pitch_dgr = std::clamp<double>(value, -21.0, 21.0); break;
    case 3: fgm1.current_vertcmd_vspeed = std::clamp(SaturatingCast<int32_t>(value), -4000, 4000); break;
    case 4: fgm1.ias_to_maintain = std::clamp(SaturatingCast<int32_t>(value), 50, 300); break;
    case 7:
      if (value != -10.0f) {
        fgm1.current_vertcmd_pitch_dgr = std::clamp<double>(value, -21.0, 21.0);
        fgm1.current_vert_mode = fgm2.current_vert_mode = 1;
      }
      break;
    default: break;
  }
  fgm2.current_vertcmd_pitch_dgr = fgm1.current_vertcmd_pitch_dgr;
  fgm2.current_vertcmd_vspeed = fgm1.current_vertcmd_vspeed;
  fgm2.ias_to_maintain = fgm1.ias_to_maintain;
}

void CAFCSSystem::SyncSharedCockpit() {
  AFCSSystemData& d = *block_;
  const uint8_t v = d.FGM[0].current_vert_mode;
  const bool changed = v != lastVertMode;
  lastVertMode = v;
  const bool connected = SharedCockpit_->connected != 0;
  const uint8_t role = SharedCockpit_->FCSStatus;

  if (v == 1 || v == 3 || v == 4 || v == 7) {
    const float b = GetWheelReference(v);
    if (!connected || changed) {
      lastWheelReference = d.sc_pitchwheel_data = b;
      d.sc_pitchwheel_mode = v;
    } else if (lastWheelReference != b) {  // moved on this seat
      lastWheelReference = d.sc_pitchwheel_data = b;
      d.sc_pitchwheel_mode = v;
    } else if (lastWheelReference != d.sc_pitchwheel_data) {  // moved on the other seat
      if (d.sc_pitchwheel_mode == v) SetWheelReference(v, d.sc_pitchwheel_data);
      lastWheelReference = d.sc_pitchwheel_data;
    }
  } else {
    d.sc_pitchwheel_data = 0.0f;
    d.sc_pitchwheel_mode = v;
  }

  if (connected) {
    if (role == 'S') {
      for (FGMType& fgm : d.FGM) {
        if (std::isfinite(d.sc_FD_lat_data))
          fgm.FD_lat_cmd = std::clamp<double>(d.sc_FD_lat_data, -1.0, kBarsOutOfView);
        if (std::isfinite(d.sc_FD_vert_data))
          fgm.FD_vert_cmd = std::clamp<double>(d.sc_FD_vert_data, -1.0, kBarsOutOfView);
      }
    } else {
      d.sc_FD_lat_data = static_cast<float>(d.FGM[0].FD_lat_cmd);
      d.sc_FD_vert_data = static_cast<float>(d.FGM[0].FD_vert_cmd);
    }
    if (role == 'M' && lastSharedCockpitRole == 'S') {
      // This seat has just become master: each module starts from the
      // attitude its own PFD shows.
      for (int i = 0; i < 2; ++i) {
        const EFIS_PFD_DataType& pfd = i == 0 ? EFISdata_->PFD1_ : EFISdata_->PFD2_;
        const AHRSOutputsType& unit = AHRS_->AHRS[pfd.ahrsSource < 2 ? pfd.ahrsSource : i].outputs;
        FGMType& fgm = d.FGM[i];
        fgm.current_vertcmd_pitch_dgr = FiniteOr(unit.Pitch_rad * kDegreesPerRadian, fgm.current_vertcmd_pitch_dgr);
        fgm.current_latcmd_bank_dgr = FiniteOr(unit.Bank_rad * kDegreesPerRadian, fgm.current_latcmd_bank_dgr);
        fgm.pitch_cmd = fgm.current_vertcmd_pitch_dgr;
        fgm.bank_cmd = fgm.current_latcmd_bank_dgr;
      }
    }
  }
  lastSharedCockpitRole = role;
}
