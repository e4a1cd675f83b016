#pragma once
#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// First-order filters, discretised with the bilinear (Tustin) transform at
// the executive's time step:
//
//   <lag_filter name="...">       C1 / (s + C1)
//     <input>...</input> <c1> 5.0 </c1>
//   </lag_filter>
//   <lead_lag_filter name="...">  (C1 s + C2) / (C3 s + C4)
//     <input>...</input> <c1>..</c1> <c2>..</c2> <c3>..</c3> <c4>..</c4>
//   </lead_lag_filter>
//   <integrator name="...">       C1 / s (C1 is 1 when absent)
//     <input>...</input> <c1> 1 </c1>
//     <trigger> fcs/reset </trigger>   while non-zero the output is held at 0
//   </integrator>
//
// The first step starts a lag or lead-lag filter at rest on its input, so it
// does not jump from zero; an integrator starts from 0. A time step of 0
// holds the output.
class FGFilter : public FGFCSComponent {
 public:
  FGFilter(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  bool lead_lag_ = false, integrator_ = false;
  std::unique_ptr<FGParameter> trigger_;
  double C1 = 0.0, C2 = 0.0, C3 = 0.0, C4 = 0.0;
  double previous_input_ = 0.0, previous_output_ = 0.0;
  bool initialised_ = false;
};

}  // namespace flightdynamics
