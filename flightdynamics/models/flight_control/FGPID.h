#pragma once
#include <memory>

#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// A proportional, integral and derivative controller:
//
//   <pid name="fcs/pitch-hold">
//     <input> fcs/pitch-error-rad </input>
//     <kp> 2.0 </kp>                      each gain a number or a property
//     <ki type="trap"> 0.4 </ki>          rect, trap (the default), ab2 or ab3
//     <kd> 0.1 </kd>
//     <pvdot> velocities/q-rad_sec </pvdot>   the derivative to use; else the input's own
//     <trigger> fcs/pid-hold </trigger>   non-zero holds the integral, negative empties it
//     <clipto> <min> -1 </min> <max> 1 </max> </clipto>
//   </pid>
//
// Output = kp in + the integral of ki in + kd d(in)/dt. The integration rule
// is rectangular, trapezoidal, or second or third order Adams-Bashforth over
// the inputs of the last steps. The first step takes no derivative from a
// jump of the input.
class FGPID : public FGFCSComponent {
 public:
  FGPID(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  enum class Integration { kRectangular, kTrapezoidal, kAdamsBashforth2, kAdamsBashforth3 };
  std::unique_ptr<FGParameter> kp_, ki_, kd_, pvdot_, trigger_;
  Integration integration_ = Integration::kTrapezoidal;
  double integral_ = 0.0, previous_input_ = 0.0, previous_input2_ = 0.0;
  bool initialised_ = false;
};

}  // namespace flightdynamics
