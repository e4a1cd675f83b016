#pragma once
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGLocation.h"

namespace flightdynamics {

// Where the ground is. The contact units ask for the height above the ground
// at their contact points and the propagation model takes its distance above
// ground from the contact point this returns. The base class is a smooth
// sphere of the reference radius that does not move; a host installs its own
// callback in the executive (which owns it).
class FGGroundCallback {
 public:
  FGGroundCallback() = default;
  virtual ~FGGroundCallback() = default;
  FGGroundCallback(const FGGroundCallback&) = delete;
  FGGroundCallback& operator=(const FGGroundCallback&) = delete;

  // Altitude of `location` above the reference sphere, feet.
  virtual double GetAltitude(const FGLocation& location) const;
  // Height of `location` above the ground, feet, with the ground's contact
  // point under it, the unit normal toward the Earth's centre and the ground's
  // velocity. The base returns the signed height above its sphere.
  virtual double GetAGLevel(double time_s, const FGLocation& location, FGLocation& contact, FGColumnVector3& normal,
                            FGColumnVector3& velocity) const;
  // The same height, normal and velocity without the contact point, for the
  // contact units, which ask at every unit on every step and have no use for
  // the point. The base works the point out and drops it; a callback whose
  // height needs no point overrides this.
  virtual double GetContactHeight(double time_s, const FGLocation& location, FGColumnVector3& normal,
                                  FGColumnVector3& velocity) const;

  void SetSeaLevelRadius(double radius_ft) { reference_radius_ft_ = radius_ft; }
  double GetSeaLevelRadius() const { return reference_radius_ft_; }

 protected:
  double reference_radius_ft_ = FGLocation::kReferenceRadius_ft;
};

}  // namespace flightdynamics
