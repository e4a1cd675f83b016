#pragma once
#include <memory>
#include <string>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"

namespace flightdynamics {

class FGFunction;
class FGXMLElement;

// One force or moment applied from outside the airframe models (a tow bar,
// a hook, a test rig):
//
//   <force name="pushback" frame="BODY">
//     <function> <property>KVZ/ExternalForce</property> </function>
//     <location unit="IN"> <x> 100 </x> <y> 0 </y> <z> -40 </z> </location>
//     <direction> <x> 1 </x> <y> 0 </y> <z> 0 </z> </direction>
//   </force>
//   <force name="rig" frame="LOCAL">             without a direction
//     <location unit="IN"> ... </location>
//   </force>
//   <moment name="twist" frame="BODY">           a couple: no location
//     <direction> <x> 0 </x> <y> 0 </y> <z> 1 </z> </direction>
//   </moment>
//
// With a direction (normalised) the magnitude is the function's value, or
// without a function the property "external_reactions/<name>/magnitude"
// (lbs; "magnitude-lbsft" for a moment), which anyone may set. Without a
// direction the vector itself is the properties "external_reactions/<name>/x",
// "/y", "/z" (lbs) of a force or "/l", "/m", "/n" (ft lbs) of a moment. The
// frame is BODY (the default), LOCAL (north, east, down), WIND (x along the
// relative wind) or INERTIAL (the Earth-centred axes).
class FGExternalForce {
 public:
  enum class Frame { kBody, kLocal, kWind, kInertial };

  FGExternalForce(FGPropertyManager& property_manager, FGXMLElement& element);
  ~FGExternalForce();

  // Body-axis force and moment about the centre of gravity `cg_in`.
  void Calculate(const FGMatrix33& Tl2b, const FGMatrix33& Tw2b, const FGMatrix33& Ti2b, const FGColumnVector3& cg_in);
  const FGColumnVector3& GetBodyForces() const { return force_; }
  const FGColumnVector3& GetMoments() const { return moment_; }
  double GetMagnitude() const { return magnitude_; }
  void SetMagnitude(double magnitude) { magnitude_ = magnitude; }
  double GetComponent(int i) const { return components_(i); }
  void SetComponent(int i, double value) { components_(i) = value; }
  const std::string& GetName() const { return name_; }
  bool IsMoment() const { return is_moment_; }

 private:
  std::string name_;
  Frame frame_ = Frame::kBody;
  bool is_moment_ = false, has_direction_ = false;
  FGColumnVector3 location_in_, direction_, components_;
  std::unique_ptr<FGFunction> function_;
  double magnitude_ = 0.0;
  FGColumnVector3 force_, moment_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
