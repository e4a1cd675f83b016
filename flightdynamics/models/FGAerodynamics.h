#pragma once
#include <array>
#include <memory>
#include <vector>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

class FGFunction;
class FGXMLElement;

// Aerodynamic forces and moments as sums of functions, one sum per axis:
//
//   <aerodynamics>
//     <function name="aero/function/kCLge"> ... </function>        helper, published
//     <axis name="LIFT">
//       <function name="aero/coefficient/CL0">
//         <product> <property>aero/qbar-psf</property> <property>metrics/Sw-sqft</property>
//                   <value>0.4</value> </product>
//       </function>
//     </axis>
//     <axis name="DRAG"> ... </axis>   SIDE, ROLL, PITCH, YAW likewise
//   </aerodynamics>
//
// DRAG, SIDE and LIFT act in the wind axes (drag against the relative wind,
// lift perpendicular to it and up in the plane of symmetry); X, Y, Z may be
// given instead for body-axis forces. ROLL, PITCH and YAW are body-axis
// moments, ft lbs. Everything acts at the aerodynamic reference point and is
// carried to the centre of gravity. Functions are published under their names.
//
// Published before the functions run: "aero/qbar-area" (dynamic pressure
// times wing area, lbs), "aero/stall-hyst-norm" (1 once alpha passed the
// upper hysteresis limit, until it falls below the lower one) and
// "systems/stall-warn-norm" (rising from 85 % of alphalimits' max); after
// them "aero/cl-squared" (the square of the lift coefficient) and
// "forces/load-factor" (the lift over the weight). The executive brings
// "aero/qbar-area" to the step's new dynamic pressure at the end of the step,
// so outside a step it always equals "aero/qbar-psf" times the wing area:
//     <alphalimits unit="DEG"> <min> -10 </min> <max> 16 </max> </alphalimits>
//     <hysteresis_limits unit="DEG"> <min> 12 </min> <max> 18 </max> </hysteresis_limits>
class FGAerodynamics : public FGModel {
 public:
  struct Inputs {
    double Alpha = 0.0, Beta = 0.0;  // rad
    FGColumnVector3 CGtoRP;          // body-axis vector from the centre of gravity to the reference point, ft
    double Qbar = 0.0;               // psf, of the last step
    double Wingarea = 0.0;           // ft^2
    double Weight = 0.0;             // lbs
  } in;

  explicit FGAerodynamics(FGFDMExec* executive);
  ~FGAerodynamics() override;
  void Load(FGXMLElement& element);
  bool Run(bool holding) override;

  // Body-axis force (lbs) and moment about the centre of gravity (ft lbs).
  const FGColumnVector3& GetForces() const { return forces_; }
  double GetForces(int i) const { return forces_(i); }
  const FGColumnVector3& GetMoments() const { return moments_; }
  double GetMoments(int i) const { return moments_(i); }
  // Drag, side force and lift (lbs), positive as named.
  const FGColumnVector3& GetvFw() const { return wind_forces_; }
  double GetvFw(int i) const { return wind_forces_(i); }
  double GetLoD() const;
  double GetQbarArea() const { return qbar_area_; }
  // The dynamic pressure times the wing area of the present inputs; the
  // executive calls it once the auxiliary model has the step's new pressure.
  void UpdateQbarArea() { qbar_area_ = in.Qbar * in.Wingarea; }
  // The lift over the weight: 1 in level flight, 0 without a weight.
  double GetNlf() const;
  double GetClSquared() const { return cl_squared_; }
  double GetAlphaCLMax() const { return alpha_clmax_rad_; }
  double GetAlphaCLMin() const { return alpha_clmin_rad_; }
  double GetHysteresisParm() const { return stall_hyst_; }
  double GetStallWarn() const { return impending_stall_; }

  // Wind axes to body axes at angle of attack alpha and sideslip beta.
  static FGMatrix33 GetTw2b(double alpha_rad, double beta_rad);

 private:
  enum Axis { kDrag, kSide, kLift, kX, kY, kZ, kRoll, kPitch, kYaw, kNumAxes };
  void bind();
  static void ReadAngleLimits(FGXMLElement& element, double& min_rad, double& max_rad);

  double qbar_area_ = 0.0, cl_squared_ = 0.0;
  double alpha_clmin_rad_ = 0.0, alpha_clmax_rad_ = 0.0, alpha_hyst_min_rad_ = 0.0, alpha_hyst_max_rad_ = 0.0;
  double stall_hyst_ = 0.0, impending_stall_ = 0.0;
  std::vector<std::unique_ptr<FGFunction>> helpers_;
  std::array<std::vector<std::unique_ptr<FGFunction>>, kNumAxes> axes_;
  FGColumnVector3 forces_, moments_, wind_forces_;
  double lift_lbs_ = 0.0;  // perpendicular to the relative wind, up
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
