#include "flightdynamics/models/flight_control/FGActuator.h"

#include <algorithm>

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGActuator::FGActuator(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  CheckElements(element, {"bias", "lag", "rate_limit"});
  if (InputNodes.size() != 1) element.ThrowError("<actuator> \"" + Name + "\" needs exactly one <input>");
  if (element.FindElement("bias")) bias_ = element.FindElementValueAsNumber("bias");
  if (element.FindElement("lag")) lag_ = element.FindElementValueAsNumber("lag");
  if (lag_ < 0.0) element.ThrowError("<actuator> \"" + Name + "\" has a negative <lag>");
  for (FGXMLElement* rate = element.FindElement("rate_limit"); rate; rate = element.FindNextElement("rate_limit")) {
    double limit = rate->GetDataAsNumber();
    if (limit < 0.0) rate->ThrowError("a rate limit cannot be negative");
    std::string sense = rate->GetAttributeValue("sense");
    if (sense.empty() || sense.starts_with("incr")) rate_incr_ = limit;
    if (sense.empty() || sense.starts_with("decr")) rate_decr_ = limit;
    if (!sense.empty() && !sense.starts_with("incr") && !sense.starts_with("decr")) {
      rate->ThrowError("unknown rate limit sense \"" + sense + "\"");
    }
  }
}

void FGActuator::Run() {
  double target = InputValue() + bias_;
  if (!initialised_) {
    lag_input_ = lag_output_ = Output = target;
    initialised_ = true;
    Finish();
    return;
  }
  double dt = Dt();
  double lagged = target;
  if (lag_ > 0.0) {
    double ca = lag_ * dt / (2.0 + lag_ * dt);
    double cb = (2.0 - lag_ * dt) / (2.0 + lag_ * dt);
    lagged = (target + lag_input_) * ca + lag_output_ * cb;
    lag_input_ = target;
    lag_output_ = lagged;
  }
  double change = lagged - Output;
  if (rate_incr_ >= 0.0) change = std::min(change, rate_incr_ * dt);
  if (rate_decr_ >= 0.0) change = std::max(change, -rate_decr_ * dt);
  Output += change;
  Finish();
}

}  // namespace flightdynamics
