#include "flightdynamics/models/flight_control/FGGain.h"

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGGain::FGGain(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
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
    if (zero_centered_ && (domain_min_ >= 0.0 || domain_max_ <= 0.0)) {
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
      out = in >= 0.0 ? in / domain_max_ * range_max_ : in / domain_min_ * range_min_;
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
