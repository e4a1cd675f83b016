#pragma once
#include <vector>

#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// A mechanism that travels between settings at the rates the times between
// them give (flaps, gear doors):
//
//   <kinematic name="Flaps Control">
//     <input> fcs/flap-cmd-norm </input>
//     <traverse>
//       <setting> <position> 0 </position>  <time> 0 </time> </setting>
//       <setting> <position> 15 </position> <time> 4 </time> </setting>    4 s from 0 to 15
//       <setting> <position> 35 </position> <time> 5 </time> </setting>
//     </traverse>
//     <output> fcs/flap-pos-deg </output>
//   </kinematic>
//
// The input (0..1) is scaled onto the last setting's position, unless the
// element <noscale/> is present, when it is a position itself; either way
// it is held within the first and last settings. A time of 0 moves at once.
// The first step starts from the present value of the first output property
// (held within the settings), so a gear that is down travels up at its rate.
class FGKinemat : public FGFCSComponent {
 public:
  FGKinemat(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  std::vector<double> positions_, times_;
  bool noscale_ = false;
  bool initialised_ = false;
};

}  // namespace flightdynamics
