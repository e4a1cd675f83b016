#pragma once
#include <memory>
#include <string>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"

namespace flightdynamics {

class FGFunction;
class FGXMLElement;

// One force applied from outside the airframe models (a tow bar, a hook):
//
//   <force name="pushback" frame="BODY">
//     <function> <property>KVZ/ExternalForce</property> </function>
//     <location unit="IN"> <x> 100 </x> <y> 0 </y> <z> -40 </z> </location>
//     <direction> <x> 1 </x> <y> 0 </y> <z> 0 </z> </direction>
//   </force>
//
// The magnitude (lbs) is the function's value, or without a function the
// property "external_reactions/<name>/magnitude", which anyone may set. The
// direction is normalised; frame BODY (the default), LOCAL (north, east,
// down) or WIND (x along the relative wind).
class FGExternalForce {
 public:
  enum class Frame { kBody, kLocal, kWind };

  FGExternalForce(FGPropertyManager& property_manager, FGXMLElement& element);
  ~FGExternalForce();

  // Body-axis force and moment about the centre of gravity `cg_in`.
  void Calculate(const FGMatrix33& Tl2b, const FGMatrix33& Tw2b, const FGColumnVector3& cg_in);
  const FGColumnVector3& GetBodyForces() const { return force_; }
  const FGColumnVector3& GetMoments() const { return moment_; }
  double GetMagnitude() const { return magnitude_; }
  void SetMagnitude(double magnitude_lbs) { magnitude_ = magnitude_lbs; }
  const std::string& GetName() const { return name_; }

 private:
  std::string name_;
  Frame frame_ = Frame::kBody;
  FGColumnVector3 location_in_, direction_;
  std::unique_ptr<FGFunction> function_;
  double magnitude_ = 0.0;
  FGColumnVector3 force_, moment_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
