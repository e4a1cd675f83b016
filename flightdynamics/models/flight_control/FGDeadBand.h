#pragma once
#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// Nothing through while the input stays within half the width of zero;
// beyond, the input less the half width, times the gain:
//
//   <deadband name="..."> <input>...</input> <width> 0.1 </width> <gain> 1 </gain> </deadband>
class FGDeadBand : public FGFCSComponent {
 public:
  FGDeadBand(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  double width_ = 0.0, gain_ = 1.0;
};

}  // namespace flightdynamics
