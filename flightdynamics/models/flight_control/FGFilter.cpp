#include "flightdynamics/models/flight_control/FGFilter.h"

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGFilter::FGFilter(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  if (Type == "integrator") {
    CheckElements(element, {"c1", "trigger"});
  } else {
    CheckElements(element, {"c1", "c2", "c3", "c4"});
  }
  if (InputNodes.size() != 1) element.ThrowError("<" + Type + "> \"" + Name + "\" needs exactly one <input>");
  lead_lag_ = Type == "lead_lag_filter";
  integrator_ = Type == "integrator";
  if (integrator_) {
    C1 = 1.0;
    if (FGXMLElement* trigger = element.FindElement("trigger")) {
      trigger_ = MakeParameter(*PropertyManager, trigger->GetDataLine(), *trigger);
    }
  }
  auto read = [&element](const char* name, double& c) {
    if (element.FindElement(name)) c = element.FindElementValueAsNumber(name);
  };
  read("c1", C1);
  read("c2", C2);
  read("c3", C3);
  read("c4", C4);
  if (Type == "lag_filter" && C1 <= 0.0) element.ThrowError("<lag_filter> \"" + Name + "\" needs a positive <c1>");
  if (lead_lag_ && C3 == 0.0 && C4 == 0.0) element.ThrowError("<lead_lag_filter> \"" + Name + "\" has no denominator");
}

void FGFilter::Run() {
  double in = InputValue();
  if (integrator_) {
    // Trapezoidal integration from 0; the trigger empties it.
    if (trigger_ && trigger_->GetValue() != 0.0) {
      Output = 0.0;
    } else if (initialised_) {
      Output = previous_output_ + C1 * Dt() * 0.5 * (in + previous_input_);
    }
    initialised_ = true;
    previous_input_ = in;
    previous_output_ = Output;
    Finish();
    return;
  }
  if (!initialised_) {
    previous_input_ = previous_output_ = Output = in;
    initialised_ = true;
  } else {
    double dt = Dt();
    if (lead_lag_) {
      double denominator = 2.0 * C3 + dt * C4;
      double ca = (2.0 * C1 + dt * C2) / denominator;
      double cb = (dt * C2 - 2.0 * C1) / denominator;
      double cc = (2.0 * C3 - dt * C4) / denominator;
      if (dt > 0.0) Output = in * ca + previous_input_ * cb + previous_output_ * cc;
    } else {
      double ca = C1 * dt / (2.0 + C1 * dt);
      double cb = (2.0 - C1 * dt) / (2.0 + C1 * dt);
      Output = (in + previous_input_) * ca + previous_output_ * cb;
    }
    previous_input_ = in;
    previous_output_ = Output;
  }
  Finish();
}

}  // namespace flightdynamics
