#pragma once
#include <memory>

#include "flightdynamics/math/FGFunction.h"
#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// The value of a function; an input, when given, multiplies it:
//
//   <fcs_function name="...">
//     <function> <product> <property>fcs/flap-pos-deg</property> <value>0.01</value> </product> </function>
//     <output> ... </output>
//   </fcs_function>
class FGFCSFunction : public FGFCSComponent {
 public:
  FGFCSFunction(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  std::unique_ptr<FGFunction> function_;
};

}  // namespace flightdynamics
