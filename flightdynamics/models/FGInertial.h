#pragma once
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

// The Earth as a point mass: gravity GM / r^2 toward the centre. The Earth
// does not rotate in this library: the Earth-centred frame is taken as
// inertial, which over a flight's duration and speeds costs less than the
// aerodynamic data's own uncertainty.
class FGInertial : public FGModel {
 public:
  static constexpr double kGM_ft3_s2 = 14.0764417572e15;

  explicit FGInertial(FGFDMExec* executive);
  bool Run(bool holding) override;

  double GetGM() const { return gm_; }
  // A host (or a test of force-free motion) may change the gravitational parameter.
  void SetGM(double gm_ft3_s2) { gm_ = gm_ft3_s2; }
  double GetRefRadius() const;
  // Gravitational acceleration at distance r from the centre, ft/s^2.
  double GetGAccel(double r_ft) const { return r_ft > 0.0 ? gm_ / (r_ft * r_ft) : 0.0; }
  // Gravity vector at an Earth-centred position, ft/s^2.
  FGColumnVector3 GetGravity(const FGColumnVector3& ecef_ft) const;

 private:
  double gm_ = kGM_ft3_s2;
};

}  // namespace flightdynamics
