#include "flightdynamics/models/flight_control/FGKinemat.h"

#include <algorithm>
#include <cmath>

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGKinemat::FGKinemat(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  if (InputNodes.size() != 1) element.ThrowError("<kinematic> \"" + Name + "\" needs exactly one <input>");
  CheckElements(element, {"traverse", "noscale"});
  FGXMLElement* traverse = element.FindElement("traverse");
  if (!traverse) element.ThrowError("<kinematic> \"" + Name + "\" has no <traverse>");
  for (FGXMLElement* s = traverse->FindElement("setting"); s; s = traverse->FindNextElement("setting")) {
    double position = s->FindElementValueAsNumber("position");
    double time = s->FindElementValueAsNumber("time");
    if (!positions_.empty() && position < positions_.back()) {
      s->ThrowError("settings of <kinematic> \"" + Name + "\" must not decrease");
    }
    if (time < 0.0) s->ThrowError("a setting's time cannot be negative");
    positions_.push_back(position);
    times_.push_back(time);
  }
  if (positions_.size() < 2) traverse->ThrowError("<kinematic> \"" + Name + "\" needs two settings or more");
  noscale_ = element.FindElement("noscale") != nullptr;
}

void FGKinemat::Run() {
  double target = InputValue();
  if (!noscale_) target *= positions_.back();
  target = std::clamp(target, positions_.front(), positions_.back());
  if (!initialised_) {
    // The mechanism stands where its output says (a gear down, flaps up) and
    // travels from there like on any other step.
    const double present = PresentOutput();
    Output = std::isfinite(present) ? std::clamp(present, positions_.front(), positions_.back()) : positions_.front();
    initialised_ = true;
  }
  // Travel the step's time through the segments between here and the target.
  double time_left = Dt();
  for (std::size_t pass = 0; Output != target && time_left > 0.0 && pass <= positions_.size(); ++pass) {
    bool up = target > Output;
    std::size_t i = 1;
    while (i + 1 < positions_.size() && (up ? Output >= positions_[i] : Output > positions_[i])) ++i;
    double span = positions_[i] - positions_[i - 1];
    double rate = times_[i] > 0.0 ? span / times_[i] : 0.0;
    double segment_end = up ? positions_[i] : positions_[i - 1];
    double goal = up ? std::min(target, segment_end) : std::max(target, segment_end);
    if (rate <= 0.0) {
      Output = goal;
      continue;
    }
    double needed = std::abs(goal - Output) / rate;
    if (needed <= time_left) {
      Output = goal;
      time_left -= needed;
    } else {
      Output += (up ? 1.0 : -1.0) * rate * time_left;
      time_left = 0.0;
    }
  }
  Finish();
}

}  // namespace flightdynamics
