#pragma once
#include "flightdynamics/input_output/FGGroundCallback.h"

// The ground as the bridge sees it: a smooth sphere about the Earth's centre
// whose radius is the library's reference radius plus the ground elevation
// the host reports under the aircraft (the bridge's `groundElevation_m`,
// refreshed once per pass before the step). The ground does not move.
class CFDEGroundCallback : public flightdynamics::FGGroundCallback {
 public:
  // `elevation_m` is owned by the bridge and outlives the executive that owns
  // this callback; null reads as sea level.
  explicit CFDEGroundCallback(const double* elevation_m) : elevation_m_(elevation_m) {}

  // Altitude above the reference sphere, ft, without the ground elevation.
  double GetAltitude(const flightdynamics::FGLocation& location) const override;
  // The height below the ground, ft: negative when `location` is under the
  // ground sphere, 0 on or above it. `contact` is the point of the ground
  // sphere under `location`, `normal` points toward the Earth's centre.
  double GetAGLevel(double time_s, const flightdynamics::FGLocation& location, flightdynamics::FGLocation& contact,
                    flightdynamics::FGColumnVector3& normal, flightdynamics::FGColumnVector3& velocity) const override;
  // As GetAGLevel without the contact point, whose latitude and longitude
  // are the costly part.
  double GetContactHeight(double time_s, const flightdynamics::FGLocation& location,
                          flightdynamics::FGColumnVector3& normal,
                          flightdynamics::FGColumnVector3& velocity) const override;

  // Radius of the ground sphere, ft.
  double GroundRadius_ft() const;

 private:
  const double* elevation_m_;
};
