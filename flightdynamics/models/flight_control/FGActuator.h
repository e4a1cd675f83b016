#pragma once
#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// A surface actuator: the command plus a bias, through a first-order lag,
// then limited in rate:
//
//   <actuator name="fcs/elevator-actuator">
//     <input> fcs/elevator-cmd-norm </input>
//     <bias> 0 </bias>
//     <lag> 20 </lag>                                           (C1 of a lag filter; none without)
//     <rate_limit> 1.0 </rate_limit>                            (per second, both ways)
//     <rate_limit sense="decr"> 0.5 </rate_limit>              (one way only: incr or decr)
//     <clipto> <min> -1 </min> <max> 1 </max> </clipto>
//     <output> fcs/elevator-pos-norm </output>
//   </actuator>
//
// The actuator starts where its command is at the first step.
class FGActuator : public FGFCSComponent {
 public:
  FGActuator(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  double bias_ = 0.0, lag_ = 0.0;
  double rate_incr_ = -1.0, rate_decr_ = -1.0;  // negative: no limit
  double lag_input_ = 0.0, lag_output_ = 0.0;
  bool initialised_ = false;
};

}  // namespace flightdynamics
