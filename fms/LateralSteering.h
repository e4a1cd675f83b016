#pragma once
#include <cstdint>

#include "blocks/FMCUnitType.h"
#include "framework/LookupCurves.h"

struct NavSourceType;

// Lateral guidance of one FMS unit as pure steps over its nav record: the
// active chunk turned into distance and bearing to go, desired track,
// cross-track error and to/from, and from these the autopilot's heading or
// roll command. Chunk and sensor angles are radians true; the guidance fields
// are degrees; distances nm; speeds kt.

// What the steering reads of the sensors and the flight model, gathered once
// per computation. Non-finite values are taken as 0.
struct SteeringInputs {
  double latitude_rad = 0.0;  // the unit's FMS position
  double longitude_rad = 0.0;
  double track_rad = 0.0;            // the unit's true track
  double gps_track_rad = 0.0;        // the unit's GPS track
  double gps_drift_rad = 0.0;        // the unit's GPS drift angle
  double true_airspeed_kt = 0.0;
  double bank_rad = 0.0;             // the unit's bank
  double mag_var_rad = 0.0;          // east positive: magnetic = true - variation
  double fde_drift_rad = 0.0;        // the flight model's drift angle, 0 below 60 kt
};

// The cross-track correction rises as the aircraft slows: 1.3 at rest, 1.0
// from 220 kt.
inline constexpr LookupCurve SteeringGainCurve = {
    {0.0, 120.0, 180.0, 220.0, 250.0, 250.0, 250.0, 250.0},
    {1.3, 1.2, 1.1, 1.0, 1.0, 1.0, 1.0, 1.0},
};

// The heading correction (degrees, -60..60) for a cross-track error in nm at
// a true airspeed: 20 degrees per nm times the speed's gain.
double ComputeSteeringGain(double true_airspeed_kt, double cross_track_nm);

// A straight (great-circle) chunk: desired track at the aircraft's
// along-track position, cross-track from the angle off the track line,
// to/from. Clears the roll steering.
void SteerStraightChunk(FMCNavType& nav, const FMCPathChunk& chunk, const SteeringInputs& in);

// An arc chunk: remaining angle and distance about the centre, a desired
// track turned toward the circle by the radial error, and the roll command
// (feed-forward bank, track error times the gain, drift) held to 25 degrees.
// Sets the roll steering.
void SteerArcChunk(FMCNavType& nav, const FMCPathChunk& chunk, const SteeringInputs& in, double arc_track_gain);

// The autopilot's heading command from the guidance (every pass): the
// pilot's heading in heading mode; else, on a straight chunk steered by
// heading, the magnetic desired track with the cross-track correction (half
// as strong again on an active approach) and the drift taken off.
// active_chunk is null when none.
void ComputeHeadingCommand(FMCNavType& nav, const FMCPathChunk* active_chunk, const SteeringInputs& in);
