#include "flightdynamics/input_output/FGGroundCallback.h"

namespace flightdynamics {

double FGGroundCallback::GetAltitude(const FGLocation& location) const {
  return location.GetRadius() - reference_radius_ft_;
}

double FGGroundCallback::GetAGLevel(double /*time_s*/, const FGLocation& location, FGLocation& contact,
                                    FGColumnVector3& normal, FGColumnVector3& velocity) const {
  velocity = FGColumnVector3();
  normal = -location.GetECEF().Normalized();
  contact = location;
  contact.SetRadius(reference_radius_ft_);
  return location.GetRadius() - reference_radius_ft_;
}

double FGGroundCallback::GetContactHeight(double time_s, const FGLocation& location, FGColumnVector3& normal,
                                          FGColumnVector3& velocity) const {
  FGLocation contact;
  return GetAGLevel(time_s, location, contact, normal, velocity);
}

}  // namespace flightdynamics
