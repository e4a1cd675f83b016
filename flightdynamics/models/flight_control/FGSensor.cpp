#include "flightdynamics/models/flight_control/FGSensor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGFCS.h"

namespace flightdynamics {

FGSensor::FGSensor(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  if (InputNodes.size() != 1) element.ThrowError("<sensor> \"" + Name + "\" needs exactly one <input>");
  auto read = [&element](const char* name, double& member) {
    if (element.FindElement(name)) member = element.FindElementValueAsNumber(name);
  };
  read("lag", lag_);
  read("drift_rate", drift_rate_);
  read("gain", gain_);
  read("bias", bias_);
  if (lag_ < 0.0) element.FindElement("lag")->ThrowError("the lag of sensor \"" + Name + "\" cannot be negative");
  if (FGXMLElement* noise = element.FindElement("noise")) {
    noise_ = noise->GetDataAsNumber();
    std::string variation = noise->GetAttributeValue("variation");
    std::string distribution = noise->GetAttributeValue("distribution");
    if (!variation.empty() && variation != "PERCENT" && variation != "ABSOLUTE") {
      noise->ThrowError("unknown noise variation \"" + variation + "\"");
    }
    if (!distribution.empty() && distribution != "UNIFORM" && distribution != "GAUSSIAN") {
      noise->ThrowError("unknown noise distribution \"" + distribution + "\"");
    }
    noise_percent_ = variation == "PERCENT";
    noise_gaussian_ = distribution == "GAUSSIAN";
  }
  if (FGXMLElement* delay = element.FindElement("delay")) {
    double steps = delay->GetDataAsNumber();
    if (!(steps >= 0.0 && steps <= static_cast<double>(kMaxDelaySteps)) || steps != std::floor(steps)) {
      delay->ThrowError("the delay of sensor \"" + Name + "\" must be a whole number of steps from 0 to " +
                        std::to_string(kMaxDelaySteps));
    }
    delay_line_.assign(static_cast<std::size_t>(steps), 0.0);
  }
  if (FGXMLElement* q = element.FindElement("quantization")) {
    double bits = q->FindElementValueAsNumber("bits");
    if (!(bits >= 1.0 && bits <= 30.0) || bits != std::floor(bits)) {
      q->ThrowError("the quantization of sensor \"" + Name + "\" needs 1 to 30 whole bits");
    }
    bits_ = static_cast<int>(bits);
    quant_min_ = q->FindElementValueAsNumber("min");
    quant_max_ = q->FindElementValueAsNumber("max");
    if (!(quant_max_ > quant_min_)) q->ThrowError("the quantization of sensor \"" + Name + "\" has an empty range");
  }
  CheckElements(element, {"lag", "noise", "drift_rate", "gain", "bias", "delay", "quantization"});
}

double FGSensor::Random() {
  constexpr double kSpan = FGRandom::kMax + 1.0;
  FGFDMExec& exec = *fcs.GetExec();
  if (!noise_gaussian_) return 2.0 * exec.NextRandom() / FGRandom::kMax - 1.0;
  // Box-Muller over two draws; the first is kept off 0 for the logarithm.
  double u1 = (exec.NextRandom() + 1.0) / kSpan;
  double u2 = exec.NextRandom() / kSpan;
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

void FGSensor::Run() {
  double value = InputValue();
  double dt = Dt();
  if (lag_ > 0.0) {
    if (!initialised_) {
      lag_input_ = lag_output_ = value;
    } else {
      double ca = lag_ * dt / (2.0 + lag_ * dt);
      double cb = (2.0 - lag_ * dt) / (2.0 + lag_ * dt);
      lag_output_ = (value + lag_input_) * ca + lag_output_ * cb;
      lag_input_ = value;
    }
    value = lag_output_;
  }
  initialised_ = true;
  if (noise_ != 0.0) value = noise_percent_ ? value * (1.0 + noise_ * Random()) : value + noise_ * Random();
  drift_ += drift_rate_ * dt;
  value = (value + drift_) * gain_ + bias_;
  if (!delay_line_.empty()) {
    double delayed = delay_line_[delay_next_];
    delay_line_[delay_next_] = value;
    delay_next_ = (delay_next_ + 1) % delay_line_.size();
    value = delayed;
  }
  if (bits_ > 0) {
    double steps = std::ldexp(1.0, bits_) - 1.0;
    double granularity = (quant_max_ - quant_min_) / steps;
    double level = std::clamp(std::floor((value - quant_min_) / granularity), 0.0, steps);
    value = quant_min_ + level * granularity;
  }
  Output = value;
  Finish();
}

}  // namespace flightdynamics
