#include "fms/FmsSensors.h"

#include <cmath>

#include "framework/SaturatingCast.h"

namespace {

// trunc(v) as a 32-bit integer the way the x86 conversion gives it: a value
// outside the signed range, or not a number, gives -2147483648. A plain cast
// of such a value is undefined.
int32_t TruncateToInt32(double v) {
  v = std::trunc(v);
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void StepIrs(FMCIRSType& irs, uint16_t& align_passes, const IrsInputs& in) {
  const uint8_t knob = irs.ControlKnob;  // written by the cockpit: read once
  if (!irs.powered && in.cell_powered) irs.available = 1;
  irs.powered = in.cell_powered && knob > 0 ? 1 : 0;
  if (!irs.powered) {
    // Position, heading and attitude keep their last values.
    irs.available = 0;
    irs.mode = kIrsOff;
    align_passes = 0;
    irs.headingOffset = 0.0;
    return;
  }

  if (knob == kIrsKnobNav && irs.mode != kIrsNavigation) {
    irs.mode = in.on_ground ? kIrsAligningOnGround : kIrsAligningInFlight;
  } else if (knob == kIrsKnobAtt) {
    irs.mode = kIrsAttitude;
  }

  switch (irs.mode) {
    case kIrsAligningOnGround:
      ++align_passes;
      irs.latitudeDrift = 0.0;
      irs.longitudeDrift = 0.0;
      if (align_passes > kIrsGroundAlignPasses) {
        irs.mode = kIrsNavigation;
        align_passes = 0;
      }
      break;
    case kIrsAligningInFlight:
      ++align_passes;
      if (align_passes > kIrsFlightAlignPasses) {
        irs.mode = kIrsNavigation;
        align_passes = 0;
      }
      break;
    case kIrsAttitude:
      irs.heading = in.magnetic_heading_rad;
      irs.bank = in.bank_rad;
      irs.pitch = in.pitch_rad;
      break;
    case kIrsNavigation: {
      // An entered heading fixes the offset until power is lost, so the IRS
      // heading then follows the aircraft's turns from the entered value.
      const uint16_t manual_deg = irs.manualHDG_input;
      if (manual_deg != 0) {
        irs.headingOffset = in.magnetic_heading_rad - manual_deg / kIrsManualHeadingDivisor;
        irs.manualHDG_input = 0;
      }
      // A restored offset that is no number is dropped rather than kept until
      // the next power loss.
      irs.headingOffset = FiniteOr(irs.headingOffset, 0.0);
      irs.heading = in.magnetic_heading_rad - irs.headingOffset;
      irs.bank = in.bank_rad;
      irs.pitch = in.pitch_rad;
      irs.latitude = in.latitude_rad;
      irs.longitude = in.longitude_rad;
      irs.groundSpeed = in.ground_speed_kt;
      break;
    }
    default:
      break;
  }

  // A ground alignment interrupted by lift-off goes on in flight with its
  // count; a count already past the flight limit completes on the next pass.
  if (irs.mode == kIrsAligningOnGround && !in.on_ground) irs.mode = kIrsAligningInFlight;
}

void StepGps(FMCGPSType& gps, const GpsInputs& in) {
  if (!gps.powered && in.unit_powered) gps.available = 1;
  gps.powered = in.unit_powered ? 1 : 0;
  if (!gps.powered) {
    // The last fix stays.
    gps.available = 0;
    gps.positionError = 0.0;
    gps.track = 0.0;
    gps.driftAngle = 0.0;
    gps.groundSpeed = 0.0;
    return;
  }
  // The sample is taken at the previous pass's fix and clock, before they
  // are refreshed.
  if (in.is_filter_pass) {
    const double sample = ComputeGpsErrorSample(gps.latitude, gps.longitude, static_cast<double>(in.sample_seconds));
    // The record comes back raw from situation files: a figure that is no
    // number would otherwise stay in the filter for good.
    gps.positionError = 0.05 * sample + 0.95 * FiniteOr(gps.positionError, 0.0);
  }
  gps.track = in.track_rad;
  gps.driftAngle = in.track_rad - in.true_heading_rad;  // not wrapped
  gps.latitude = in.latitude_rad;
  gps.longitude = in.longitude_rad;
  gps.groundSpeed = in.ground_speed_kt;
}

double ComputeGpsErrorSample(double latitude_rad, double longitude_rad, double seconds) {
  const int32_t a = TruncateToInt32((latitude_rad + longitude_rad) * 10000.0);
  const int32_t r = a % 250;  // takes a's sign
  // With the clock counted from year 1 any r but 0 leaves the 32-bit range,
  // which the conversion turns into -2147483648.
  const int32_t p = TruncateToInt32(r * seconds);
  const int32_t d = std::abs(p % 100);
  return d <= 90 ? d * 0.003 : 0.3 + (d - 90) * 0.017;
}

double SelectActualNavPerformance(const FMCGPSType& gps0, const FMCGPSType& gps1) {
  if (gps0.available) return gps0.positionError;
  if (gps1.available) return gps1.positionError;
  return 0.0;
}
