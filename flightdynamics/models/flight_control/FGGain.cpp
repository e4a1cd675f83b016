#include "flightdynamics/models/flight_control/FGGain.h"

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGGain::FGGain(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  if (Type == "pure_gain") CheckElements(element, {"gain"});
  if (Type == "scheduled_gain") CheckElements(element, {"gain", "table"});
  if (Type == "aerosurface_scale") CheckElements(element, {"gain", "domain", "range", "zero_centered"});
  if (InputNodes.size() != 1) element.ThrowError("<" + Type + "> \"" + Name + "\" needs exactly one <input>");
  if (FGXMLElement* gain = element.FindElement("gain")) gain_ = MakeParameter(*PropertyManager, gain->GetDataLine(), *gain);
  if (Type == "scheduled_gain") {
    FGXMLElement* table = element.FindElement("table");
    if (!table) element.ThrowError("<scheduled_gain> \"" + Name + "\" has no <table>");
    table_ = std::make_unique<FGTable>(*PropertyManager, *table);
  } else if (Type == "aerosurface_scale") {
    scale_ = true;
    if (FGXMLElement* domain = element.FindElement("domain")) {
      domain_min_ = domain->FindElementValueAsNumber("min");
      domain_max_ = domain->FindElementValueAsNumber("max");
    }
    FGXMLElement* range = element.FindElement("range");
    if (!range) element.ThrowError("<aerosurface_scale> \"" + Name + "\" has no <range>");
    range_min_ = range->FindElementValueAsNumber("min");
    range_max_ = range->FindElementValueAsNumber("max");
    if (element.FindElement("zero_centered")) {
      std::string z = element.FindElementValue("zero_centered");
      zero_centered_ = !(z == "0" || z == "false" || z == "FALSE");
    }
    if (domain_max_ <= domain_min_) element.ThrowError("<aerosurface_scale> \"" + Name + "\" has an empty domain");
    // One-sided domains (0 to 1 for a speedbrake) hold 0 at an end.
    if (zero_centered_ && (domain_min_ > 0.0 || domain_max_ < 0.0)) {
      element.ThrowError("<aerosurface_scale> \"" + Name + "\" is zero-centred but its domain does not hold 0");
    }
  }
}

void FGGain::Run() {
  double in = InputValue();
  double gain = gain_ ? gain_->GetValue() : 1.0;
  if (table_) {
    Output = in * table_->GetValue() * gain;
  } else if (scale_) {
    double out;
    if (zero_centered_) {
      // A side the domain does not reach (below a domain from 0) gives 0.
      if (in > 0.0) {
        out = domain_max_ > 0.0 ? in / domain_max_ * range_max_ : 0.0;
      } else if (in < 0.0) {
        out = domain_min_ < 0.0 ? in / domain_min_ * range_min_ : 0.0;
      } else {
        out = 0.0;
      }
    } else {
      out = range_min_ + (in - domain_min_) / (domain_max_ - domain_min_) * (range_max_ - range_min_);
    }
    Output = out * gain;
  } else {
    Output = in * gain;
  }
  Finish();
}

}  // namespace flightdynamics
