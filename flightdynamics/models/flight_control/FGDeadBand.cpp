#include "flightdynamics/models/flight_control/FGDeadBand.h"

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGDeadBand::FGDeadBand(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  CheckElements(element, {"width", "gain"});
  if (InputNodes.size() != 1) element.ThrowError("<deadband> \"" + Name + "\" needs exactly one <input>");
  if (element.FindElement("width")) width_ = element.FindElementValueAsNumber("width");
  if (element.FindElement("gain")) gain_ = element.FindElementValueAsNumber("gain");
  if (width_ < 0.0) element.ThrowError("<deadband> \"" + Name + "\" has a negative width");
}

void FGDeadBand::Run() {
  double in = InputValue();
  double half = width_ / 2.0;
  if (in < -half) {
    Output = (in + half) * gain_;
  } else if (in > half) {
    Output = (in - half) * gain_;
  } else {
    Output = 0.0;
  }
  Finish();
}

}  // namespace flightdynamics
