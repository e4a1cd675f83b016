#include "flightdynamics/models/flight_control/FGPID.h"

#include <cmath>

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGPID::FGPID(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  if (InputNodes.size() != 1) element.ThrowError("<pid> \"" + Name + "\" needs exactly one <input>");
  auto parameter = [&](const char* name, std::unique_ptr<FGParameter>& member) {
    if (FGXMLElement* e = element.FindElement(name)) member = MakeParameter(*PropertyManager, e->GetDataLine(), *e);
  };
  parameter("kp", kp_);
  parameter("ki", ki_);
  parameter("kd", kd_);
  parameter("pvdot", pvdot_);
  parameter("trigger", trigger_);
  if (FGXMLElement* ki = element.FindElement("ki")) {
    std::string type = ki->GetAttributeValue("type");
    if (type == "rect") {
      integration_ = Integration::kRectangular;
    } else if (type.empty() || type == "trap") {
      integration_ = Integration::kTrapezoidal;
    } else if (type == "ab2") {
      integration_ = Integration::kAdamsBashforth2;
    } else if (type == "ab3") {
      integration_ = Integration::kAdamsBashforth3;
    } else {
      ki->ThrowError("unknown integration \"" + type + "\" of pid \"" + Name + "\"");
    }
  }
  CheckElements(element, {"kp", "ki", "kd", "pvdot", "trigger"});
}

void FGPID::Run() {
  double in = InputValue();
  if (!initialised_) {
    previous_input_ = previous_input2_ = in;
    initialised_ = true;
  }
  double dt = Dt();
  double derivative = 0.0;
  if (pvdot_) {
    derivative = pvdot_->GetValue();
  } else if (dt > 0.0) {
    derivative = (in - previous_input_) / dt;
  }
  double trigger = trigger_ ? trigger_->GetValue() : 0.0;
  if (trigger < 0.0) {
    integral_ = 0.0;
  } else if (trigger == 0.0 && ki_) {
    double ki = ki_->GetValue();
    double step = 0.0;
    switch (integration_) {
      case Integration::kRectangular:
        step = in;
        break;
      case Integration::kTrapezoidal:
        step = 0.5 * (in + previous_input_);
        break;
      case Integration::kAdamsBashforth2:
        step = 1.5 * in - 0.5 * previous_input_;
        break;
      case Integration::kAdamsBashforth3:
        step = (23.0 * in - 16.0 * previous_input_ + 5.0 * previous_input2_) / 12.0;
        break;
    }
    integral_ += ki * dt * step;
  }
  double kp = kp_ ? kp_->GetValue() : 0.0;
  double kd = kd_ ? kd_->GetValue() : 0.0;
  Output = kp * in + integral_ + kd * derivative;
  if (dt > 0.0) {
    previous_input2_ = previous_input_;
    previous_input_ = in;
  }
  Finish();
}

}  // namespace flightdynamics
