#pragma once
#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

class FGXMLElement;

// The airframe's reference data and the sum of every force and moment.
//
//   <metrics>
//     <wingarea unit="FT2"> 592 </wingarea>
//     <wingspan unit="FT"> 89 </wingspan>
//     <chord unit="FT"> 7.3 </chord>
//     <location name="AERORP" unit="IN"> <x> 520 </x> <y> 0 </y> <z> 40 </z> </location>
//     <location name="EYEPOINT" unit="IN"> ... </location>
//     <location name="VRP" unit="IN"> ... </location>
//   </metrics>
//
// Optional: htailarea, htailarm, vtailarea, vtailarm (feet, square feet) and
// wing_incidence (degrees). The sum is of everything but gravity, in body
// axes about the centre of gravity; divided by the mass it is the specific
// force the accelerometers feel: about (0, 0, -32.2) ft/s^2 in level flight.
class FGAircraft : public FGModel {
 public:
  struct Inputs {
    FGColumnVector3 AeroForce, AeroMoment;
    FGColumnVector3 PropForce, PropMoment;
    FGColumnVector3 GroundForce, GroundMoment;
    FGColumnVector3 ExternalForce, ExternalMoment;
    FGColumnVector3 StandInForce, StandInMoment;  // the executive's SetForcesAndMoments
    double Mass = 0.0;                            // slugs
  } in;

  explicit FGAircraft(FGFDMExec* executive);
  ~FGAircraft() override;
  void Load(FGXMLElement& metrics);
  bool Run(bool holding) override;

  double GetWingArea() const { return wing_area_ft2_; }
  double GetWingSpan() const { return wing_span_ft_; }
  double Getcbar() const { return cbar_ft_; }
  double GetWingIncidence() const { return wing_incidence_rad_; }
  double GetHTailArea() const { return htail_area_ft2_; }
  double GetHTailArm() const { return htail_arm_ft_; }
  double GetVTailArea() const { return vtail_area_ft2_; }
  double GetVTailArm() const { return vtail_arm_ft_; }
  // Structural locations, inches.
  const FGColumnVector3& GetXYZrp() const { return aerorp_in_; }
  const FGColumnVector3& GetXYZep() const { return eyepoint_in_; }
  const FGColumnVector3& GetXYZvrp() const { return vrp_in_; }
  double GetXYZrp(int i) const { return aerorp_in_(i); }
  double GetXYZep(int i) const { return eyepoint_in_(i); }
  double GetXYZvrp(int i) const { return vrp_in_(i); }
  void SetXYZep(int i, double value_in) { eyepoint_in_(i) = value_in; }
  void SetXYZrp(int i, double value_in) { aerorp_in_(i) = value_in; }

  const FGColumnVector3& GetForces() const { return forces_; }
  double GetForces(int i) const { return forces_(i); }
  const FGColumnVector3& GetMoments() const { return moments_; }
  double GetMoments(int i) const { return moments_(i); }
  // Specific force, body axes, ft/s^2 (zero without a mass).
  const FGColumnVector3& GetBodyAccel() const { return body_accel_; }
  double GetBodyAccel(int i) const { return body_accel_(i); }

 private:
  void bind();

  double wing_area_ft2_ = 0.0, wing_span_ft_ = 0.0, cbar_ft_ = 0.0, wing_incidence_rad_ = 0.0;
  double htail_area_ft2_ = 0.0, htail_arm_ft_ = 0.0, vtail_area_ft2_ = 0.0, vtail_arm_ft_ = 0.0;
  FGColumnVector3 aerorp_in_, eyepoint_in_, vrp_in_;
  FGColumnVector3 forces_, moments_, body_accel_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
