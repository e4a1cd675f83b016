#pragma once
#include <cstdint>

// The fuel and time predictions of the FUEL and PERF pages on plain inputs:
// fuel in pounds, flows in pounds per hour, times in seconds, -1 where a
// value is not available. CFMSSystem::UpdateFuelPredictions fills a unit's
// prediction state (CduUnitState) from the unit record with these.

// Lowest sensor ground speed the predictions rest on; below it the speed
// (and every time from a distance) is unavailable.
inline constexpr double kLowestPredictionSpeed_kt = 100.0;

struct FuelPrediction {
  double fuel_after_lbs = -1.0;  // fuel left after the time ahead
  double endurance_s = -1.0;     // how long that lasts at the flow; 0 once it has run out
  double range_nm = -1.0;        // how far it goes at the ground speed
};

// Fuel after t seconds at a flow, its endurance and its range. Nothing is
// available before the fuel on board is confirmed or with a flow below 1.
FuelPrediction PredictFuel(bool fuel_confirmed, double t_s, double ground_speed_kt, double fuel_flow_pph,
                           double fuel_onboard_lbs);

// The ground speed the predictions use of a sensor reading: at least 100 kt,
// else (or not finite) -1.
double PredictionGroundSpeed(double sensor_ground_speed_kt);

// Seconds since 1970 a time ahead of now, truncated to a whole second and
// held to the 64-bit range.
int64_t TimeAhead(int64_t now_s, double ahead_s);
