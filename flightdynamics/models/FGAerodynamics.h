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
class FGAerodynamics : public FGModel {
 public:
  struct Inputs {
    double Alpha = 0.0, Beta = 0.0;  // rad
    FGColumnVector3 CGtoRP;          // body-axis vector from the centre of gravity to the reference point, ft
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

  // Wind axes to body axes at angle of attack alpha and sideslip beta.
  static FGMatrix33 GetTw2b(double alpha_rad, double beta_rad);

 private:
  enum Axis { kDrag, kSide, kLift, kX, kY, kZ, kRoll, kPitch, kYaw, kNumAxes };
  void bind();

  std::vector<std::unique_ptr<FGFunction>> helpers_;
  std::array<std::vector<std::unique_ptr<FGFunction>>, kNumAxes> axes_;
  FGColumnVector3 forces_, moments_, wind_forces_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
