#include "flightdynamics/models/flight_control/FGSummer.h"

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGSummer::FGSummer(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  if (InputNodes.empty()) element.ThrowError("<summer> \"" + Name + "\" has no <input>");
  if (element.FindElement("bias")) bias_ = element.FindElementValueAsNumber("bias");
  CheckElements(element, {"bias"});
}

void FGSummer::Run() {
  Output = bias_;
  for (std::size_t i = 0; i < InputNodes.size(); ++i) Output += InputValue(i);
  Finish();
}

}  // namespace flightdynamics
