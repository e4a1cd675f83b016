#pragma once
#include <cstdint>

#include "blocks/AHRSSystemData.h"

// What an AHRS pass takes from the other systems' blocks.
struct AHRSInputs {
  bool is_powered[2] = {};  // either of the unit's two breakers
  double pitch_rad = 0;     // flight model, nose down positive
  double bank_rad = 0;      // left wing down positive
  double true_heading_rad = 0;
  double rates[6] = {};  // the six rate values of the flight model's position record
  double accel[3] = {};  // at the pilot's seat: X, Y, Z
  double down_velocity_fps = 0;
  double magnetic_heading_rad = 0;
  bool is_on_ground = false;
  uint8_t advcau_bright = 0;
  uint8_t adv_test = 0;
  double adc_altitude_ft[2] = {};
  bool is_adc_invalid[2] = {};
};

inline constexpr uint8_t kAHRSHoldupPasses = 60;
inline constexpr int32_t kAHRSPowerOnTestPasses = 625;
inline constexpr int32_t kAlignmentGround = 7500;
inline constexpr int32_t kAlignmentAir = 11250;
inline constexpr int32_t kAlignedBelowGround = 5000;  // valid once the count is down to this
inline constexpr int32_t kAlignedBelowAir = 8750;
inline constexpr double kDGSlewStep_rad = 0.0017453292519943296;  // 0.1 degree a pass

// Brings an angle into [0, 2 pi) by one turn at most.
double WrapOnce_rad(double angle_rad);

// Signed difference a - b of two headings in 1/63 degree, through the host's
// binary angles, limited to -126..126 and truncated toward zero.
int8_t HeadingStep(double a_rad, double b_rad);

// The hold-up count: reloaded while a breaker feeds the unit, then counted down.
void StepPowerHoldup(AHRSUnitType& unit, bool is_powered);

// The flight model's attitude, rates, accelerations and an ADC's altitude
// into the unit's sensors; non-finite values leave the sensor as it was.
void CopyAttitude(AHRSUnitType& unit, int n, const AHRSInputs& in);

// Heading, modes, counters, validity and lights of one unit.
// stored_mag_rad is the block's AHRS_mag_input_from_FS_rad, shared by both units.
void UpdateHeading(AHRSUnitType& unit, double& stored_mag_rad, uint8_t dg_pressed, uint8_t align_pressed,
                   const AHRSInputs& in);
