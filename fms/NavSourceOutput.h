#pragma once
#include "avionics/AFCSCurves.h"
#include "blocks/FMCUnitType.h"

struct NavSourceType;

// Each FMS unit is one more navigation source for the displays and the
// autopilot: unit 0 fills source 7, unit 1 source 8 of "Nav System data",
// from the guidance the steering has just computed, with the hold and
// procedure-turn overrides and the vertical deviation.

// The vertical speed wanted (ft/min) by the altitude error (ft); the
// autopilot's altitude capture flies the same curve.
inline constexpr const LookupCurve& VnavRateCurve = afcs::kCaptureVerticalSpeed;

// What the output reads besides the unit record, gathered by the caller.
// Non-finite values are taken as 0.
struct NavSourceInputs {
  double fde_ground_speed_kt = 0.0;
  double mag_var_rad = 0.0;                   // east positive
  double fde_vertical_velocity_fps = 0.0;     // positive down
  double ahrs_vertical_speed_fpm = 0.0;       // the unit's side
  double vnav_target_altitude_ft = 0.0;       // the first VNAV point's constraint
  double next_point_altitude_ft = 0.0;        // the second VNAV point's constraint (or own) altitude
  bool next_point_constrained = false;        // the second point's entry has a constraint
};

// Fills the source record of a unit. chunk is the active chunk, null when
// there is none. Returns true when the vertical deviation was computed here
// rather than taken from VNAV.
bool FillFmsNavSource(FMCUnitType& unit, NavSourceType& source, const FMCPathChunk* chunk, const NavSourceInputs& in);
