#pragma once
#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// The sum of its inputs plus a bias:
//
//   <summer name="Pitch Trim Sum">
//     <input> fcs/elevator-cmd-norm </input> <input> fcs/pitch-trim-cmd-norm </input>
//     <bias> 0.0 </bias>
//   </summer>
class FGSummer : public FGFCSComponent {
 public:
  FGSummer(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  double bias_ = 0.0;
};

}  // namespace flightdynamics
