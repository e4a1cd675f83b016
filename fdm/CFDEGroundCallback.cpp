/*
 * Measures a location's distance from the Earth's centre against a ground sphere whose radius is
 * worked out again on each query, so a new elevation counts from the next call; GetAGLevel adds
 * the contact point to what GetContactHeight finds.
 */
#include "fdm/CFDEGroundCallback.h"
#include "framework/Units.h"

namespace {
constexpr double kReferenceRadius_ft = 20925650.0;
using units::kFeetPerMetre;
}  // namespace

using flightdynamics::FGColumnVector3;
using flightdynamics::FGLocation;

double CFDEGroundCallback::GroundRadius_ft() const {
  const double elevation_m = elevation_m_ ? *elevation_m_ : 0.0;
  // The elevation comes in metres and the radius is in feet: 100 m adds about 328 ft.
  return kReferenceRadius_ft + elevation_m * kFeetPerMetre;
}

double CFDEGroundCallback::GetAltitude(const FGLocation& location) const {
  return location.GetRadius() - kReferenceRadius_ft;
}

double CFDEGroundCallback::GetAGLevel(double time_s, const FGLocation& location, FGLocation& contact,
                                      FGColumnVector3& normal, FGColumnVector3& velocity) const {
  // This call also fills normal and velocity.
  const double height_ft = GetContactHeight(time_s, location, normal, velocity);
  contact = FGLocation(location.GetLongitude(), location.GetLatitude(), GroundRadius_ft());
  return height_ft;
}

double CFDEGroundCallback::GetContactHeight(double, const FGLocation& location, FGColumnVector3& normal,
                                            FGColumnVector3& velocity) const {
  velocity = FGColumnVector3(0.0, 0.0, 0.0);
  const double radius_ft = location.GetRadius();
  // The Earth's centre itself has no direction; any normal will do there.
  normal = radius_ft > 0.0 ? FGColumnVector3(location.GetECEF() * (-1.0 / radius_ft)) : FGColumnVector3(0.0, 0.0, -1.0);
  // Above the ground the contact units see 0: only penetration is reported.
  const double height_ft = radius_ft - GroundRadius_ft();
  // With zero elevation, a radius 2 ft short of the reference gives -2, and one 5 ft beyond it
  // gives 0.
  return height_ft < 0.0 ? height_ft : 0.0;
}
