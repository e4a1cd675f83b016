#pragma once
#include <cstdint>

#include "blocks/FMCUnitType.h"

// The sensor models of one FMS unit as pure steps over its sensor record.
// Counts are FMS passes of 32 ms; angles radians, speeds knots.

// IRS modes (FMCIRSType::mode).
enum IrsMode : uint8_t {
  kIrsOff = 0,
  kIrsAligningOnGround = 1,
  kIrsAligningInFlight = 2,
  kIrsAttitude = 10,
  kIrsNavigation = 20,
};

// Knob positions (FMCIRSType::ControlKnob).
inline constexpr uint8_t kIrsKnobNav = 1;
inline constexpr uint8_t kIrsKnobAtt = 2;

// A ground alignment ends on its 19,201st pass (about 10.2 minutes), one in
// flight on its 1,185th (about 38 s).
inline constexpr uint16_t kIrsGroundAlignPasses = 19200;
inline constexpr uint16_t kIrsFlightAlignPasses = 1184;

// The degrees-to-radians divisor of the manual heading entry: the unit's own
// constant, a little off 180/pi.
inline constexpr double kIrsManualHeadingDivisor = 57.295780490442965;

struct IrsInputs {
  bool cell_powered;  // the IRS breaker cell is fed
  bool on_ground;     // weight on wheels
  double magnetic_heading_rad;
  double bank_rad;   // as the flight model's block holds them
  double pitch_rad;
  double latitude_rad;
  double longitude_rad;
  double ground_speed_kt;
};

// One pass of the IRS: power, knob, alignment and the mode's outputs.
// align_passes is the unit's alignment count, kept outside the record.
void StepIrs(FMCIRSType& irs, uint16_t& align_passes, const IrsInputs& in);

struct GpsInputs {
  bool unit_powered;       // the unit's POWER_avail
  bool is_filter_pass;     // every 16th FMS pass the error figure is refiltered
  int64_t sample_seconds;  // the clock seconds of the previous pass
  double track_rad;        // true ground track
  double true_heading_rad;
  double latitude_rad;
  double longitude_rad;
  double ground_speed_kt;
};

// One pass of the GPS receiver.
void StepGps(FMCGPSType& gps, const GpsInputs& in);

// A repeatable position-error figure in nm (0..0.453) drawn from the
// position and the clock.
double ComputeGpsErrorSample(double latitude_rad, double longitude_rad, double seconds);

// The actual navigation performance both units take: the first available
// GPS's error figure, unit 0's preferred; 0 when neither is available.
double SelectActualNavPerformance(const FMCGPSType& gps0, const FMCGPSType& gps1);
