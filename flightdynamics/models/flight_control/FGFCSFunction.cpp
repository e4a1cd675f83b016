#include "flightdynamics/models/flight_control/FGFCSFunction.h"

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGFCSFunction::FGFCSFunction(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  CheckElements(element, {"function"});
  FGXMLElement* function = element.FindElement("function");
  if (!function) element.ThrowError("<fcs_function> \"" + Name + "\" has no <function>");
  function_ = std::make_unique<FGFunction>(*PropertyManager, *function);
}

void FGFCSFunction::Run() {
  Output = function_->GetValue();
  if (!InputNodes.empty()) Output *= InputValue();
  Finish();
}

}  // namespace flightdynamics
