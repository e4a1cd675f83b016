#include "avionics/AHRSSteps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/BinaryAngle.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

namespace {

using units::kTwoPi;
constexpr double kBinaryUnitsPerRadian = 683548586.9710709;
constexpr double kRadPerHeadingStep = 0.00027703638920544916;  // 1/63 degree
constexpr double kDriftScale = 10000000.0;


int32_t CountDown(int32_t count) { return count > 0 ? count - 1 : 0; }

uint8_t Light(bool is_lit, const AHRSInputs& in) { return (is_lit || in.adv_test) ? in.advcau_bright : 0; }

}  // namespace

double WrapOnce_rad(double angle_rad) {
  if (angle_rad >= kTwoPi) return angle_rad - kTwoPi;
  if (angle_rad < 0.0) return angle_rad + kTwoPi;
  return angle_rad;
}

int8_t HeadingStep(double a_rad, double b_rad) {
  const uint32_t diff = BinaryAngle32(WrapOnce_rad(a_rad)) - BinaryAngle32(WrapOnce_rad(b_rad));
  double d = diff / kBinaryUnitsPerRadian;
  if (d > std::numbers::pi) d -= kTwoPi;
  return static_cast<int8_t>(std::trunc(std::clamp(d / kRadPerHeadingStep, -126.0, 126.0)));
}

void StepPowerHoldup(AHRSUnitType& unit, bool is_powered) {
  if (is_powered) unit.powerHoldup = kAHRSHoldupPasses;
  if (unit.powerHoldup != 0) --unit.powerHoldup;
}

void CopyAttitude(AHRSUnitType& unit, int n, const AHRSInputs& in) {
  AHRSSensorsType& s = unit.sensors;
  s.pitch = FiniteOr(in.pitch_rad, s.pitch);
  s.bank = FiniteOr(in.bank_rad, s.bank);
  s.trueHeading = FiniteOr(in.true_heading_rad, s.trueHeading);
  s.accelX = FiniteOr(in.accel[0], s.accelX);
  s.accelY = FiniteOr(in.accel[1], s.accelY);
  s.accelZ = FiniteOr(in.accel[2], s.accelZ);
  s.speed_Roll = FiniteOr(in.rates[0], s.speed_Roll);
  s.speed_Pitch = FiniteOr(in.rates[1], s.speed_Pitch);
  s.speed_Yaw = FiniteOr(in.rates[2], s.speed_Yaw);
  for (int i = 0; i < 3; ++i) s.aux[i] = FiniteOr(in.rates[3 + i], s.aux[i]);
  if (!in.is_adc_invalid[n])
    s.altitude = in.adc_altitude_ft[n];
  else if (!in.is_adc_invalid[1 - n])
    s.altitude = in.adc_altitude_ft[1 - n];
}

void UpdateHeading(AHRSUnitType& unit, double& stored_mag_rad, uint8_t dg_pressed, uint8_t align_pressed,
                   const AHRSInputs& in) {
  AHRSOutputsType& out = unit.outputs;
  AHRSSensorsType& s = unit.sensors;
  const bool both_adcs_invalid = in.is_adc_invalid[0] && in.is_adc_invalid[1];
  // A non-finite magnetic heading keeps the one stored last.
  const double mag_rad = FiniteOr(in.magnetic_heading_rad, s.lastMagHeading);
  if (unit.powerHoldup != 0) {
    out.att_Valid = out.hdg_Valid = out.vSpeed_Valid = 1;
    if (dg_pressed) unit.DG_mode = !unit.DG_mode;
    if (unit.DG_mode) {
      if (unit.controls.DGSlewLeft_Switch_pressed) unit.DGOffset -= kDGSlewStep_rad;
      if (unit.controls.DGSlewRight_Switch_pressed) unit.DGOffset += kDGSlewStep_rad;
      unit.headingStep = s.lastMagHeading > stored_mag_rad ? 2 : 1;
      stored_mag_rad = mag_rad;
      s.lastMagHeading = mag_rad;
      out.THDG_rad = WrapOnce_rad(s.trueHeading + unit.DGOffset);
      out.MHDG_rad = WrapOnce_rad(s.lastMagHeading + unit.DGOffset);
      // The free gyro drifts with the accelerations and the second of the
      // pass-through values, as the outputs held them after the last pass.
      unit.DGOffset += out.accel_Long / kDriftScale;
      unit.DGOffset += out.accel_Lat / kDriftScale;
      unit.DGOffset += out.aux[1] / kDriftScale;
    } else if (unit.ext_flux_valve_fail) {
      out.hdg_Valid = 0;  // the headings freeze at their last values
    } else {
      // Unit 1 compares against what unit 2 stored in the previous pass,
      // which equals its own stored heading, so its step reads 0. Kept: it
      // follows from the units' order, which also gives unit 2 its step.
      unit.headingStep = HeadingStep(s.lastMagHeading, stored_mag_rad);
      stored_mag_rad = mag_rad;
      s.lastMagHeading = mag_rad;
      out.THDG_rad = s.trueHeading;
      out.MHDG_rad = s.lastMagHeading;
      unit.DGOffset = 0.0;
    }
    unit.BASIC_mode = both_adcs_invalid ? 1 : 0;
    out.Pitch_rad = s.pitch;
    out.Bank_rad = s.bank;
    out.accel_Long = s.accelX;
    out.accel_Lat = s.accelY;
    out.accel_Vert = s.accelZ;
    out.speed_Roll = s.speed_Roll;
    out.speed_Pitch = s.speed_Pitch;
    out.speed_Yaw = s.speed_Yaw;
    for (int i = 0; i < 3; ++i) out.aux[i] = s.aux[i];
    if (unit.powerOnTestProgress == 1 || align_pressed)
      unit.alignmentMode = in.is_on_ground ? kAlignmentGround : kAlignmentAir;
    unit.powerOnTestProgress = CountDown(unit.powerOnTestProgress);
    unit.alignmentMode = CountDown(unit.alignmentMode);
    if (std::isfinite(in.down_velocity_fps)) out.vSpeed = (out.vSpeed * 50.0 - in.down_velocity_fps * 60.0) / 51.0;
    unit.altitudeOut = s.altitude;
    if (both_adcs_invalid) out.vSpeed_Valid = 0;
    out.DGIndicator = Light(unit.DG_mode != 0, in);
    out.alignIndicator = Light(unit.alignmentMode != 0, in);
    out.slaveIndicator = Light(unit.ext_flux_valve_fail != 0, in);
    out.basicIndicator = Light(unit.BASIC_mode != 0, in);
  } else {
    unit.powerOnTestProgress = kAHRSPowerOnTestPasses;
    out.DGIndicator = out.alignIndicator = out.slaveIndicator = out.basicIndicator = 0;
  }
  const bool is_aligning =
      in.is_on_ground ? unit.alignmentMode > kAlignedBelowGround : unit.alignmentMode > kAlignedBelowAir;
  if (unit.ext_failed || unit.powerHoldup == 0 || unit.powerOnTestProgress != 0 || is_aligning)
    out.att_Valid = out.hdg_Valid = out.vSpeed_Valid = 0;
}
