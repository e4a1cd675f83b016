#pragma once
#include <cstddef>
#include <vector>

#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// A measuring instrument between a true value and what a system sees:
//
//   <sensor name="fcs/pitch-rate-sensed">
//     <input> velocities/q-rad_sec </input>
//     <lag> 20 </lag>                                  first-order lag, rad/s
//     <noise variation="PERCENT" distribution="GAUSSIAN"> 0.02 </noise>
//     <drift_rate> 0.001 </drift_rate>                 units per second
//     <gain> 1 </gain>
//     <bias> 0.002 </bias>
//     <delay> 2 </delay>                               whole steps
//     <quantization> <bits> 12 </bits> <min> -2 </min> <max> 2 </max> </quantization>
//   </sensor>
//
// Applied in that order. Noise is ABSOLUTE (the default: added) or PERCENT (a
// fraction of the value), UNIFORM (the default, between minus and plus the
// amount) or GAUSSIAN (the amount is the standard deviation); it draws the
// executive's random numbers (FGFDMExec::NextRandom), so a seed repeats it.
// Quantization rounds down onto 2^bits - 1 equal steps from min to max,
// holding the result within them.
class FGSensor : public FGFCSComponent {
 public:
  static constexpr std::size_t kMaxDelaySteps = 10000;

  FGSensor(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  double Random();  // uniform in [-1, 1], or standard normal

  double lag_ = 0.0, noise_ = 0.0, drift_rate_ = 0.0, gain_ = 1.0, bias_ = 0.0;
  bool noise_percent_ = false, noise_gaussian_ = false;
  int bits_ = 0;
  double quant_min_ = 0.0, quant_max_ = 0.0;
  double drift_ = 0.0, lag_input_ = 0.0, lag_output_ = 0.0;
  std::vector<double> delay_line_;  // the last outputs, oldest at delay_next_
  std::size_t delay_next_ = 0;
  bool initialised_ = false;
};

}  // namespace flightdynamics
