#include "flightdynamics/models/FGInertial.h"

#include "flightdynamics/math/FGLocation.h"

namespace flightdynamics {

FGInertial::FGInertial(FGFDMExec* executive) : FGModel(executive, "Inertial") {}

bool FGInertial::Run(bool /*holding*/) { return false; }

double FGInertial::GetRefRadius() const { return FGLocation::kReferenceRadius_ft; }

FGColumnVector3 FGInertial::GetGravity(const FGColumnVector3& ecef_ft) const {
  double r = ecef_ft.Magnitude();
  if (r <= 0.0) return {};
  return ecef_ft * (-gm_ / (r * r * r));
}

}  // namespace flightdynamics
