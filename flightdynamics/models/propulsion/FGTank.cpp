#include "flightdynamics/models/propulsion/FGTank.h"

#include <algorithm>

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGTank::FGTank(FGPropertyManager& property_manager, FGXMLElement& element, int number) : ties_(&property_manager) {
  std::string type = element.GetAttributeValue("type");
  if (type == "FUEL") {
    type_ = TankType::kFuel;
  } else if (type == "OXIDIZER") {
    type_ = TankType::kOxidizer;
  } else {
    type_ = TankType::kUnknown;  // the propulsion loader refuses it
  }
  name_ = element.GetAttributeValue("name");
  FGXMLElement* location = element.FindElement("location");
  if (!location) element.ThrowError("<tank> has no <location>");
  location_in_ = location->GetTripletConvertTo("IN");
  if (!element.FindElement("capacity")) element.ThrowError("<tank> has no <capacity>");
  capacity_lbs_ = element.FindElementValueAsNumberConvertTo("capacity", "LBS");
  if (capacity_lbs_ < 0.0) element.FindElement("capacity")->ThrowError("a tank's capacity cannot be negative");
  if (element.FindElement("contents")) SetContents(element.FindElementValueAsNumberConvertTo("contents", "LBS"));

  std::string base = "propulsion/tank[" + std::to_string(number) + "]/";
  ties_.Tie(base + "contents-lbs", this, &FGTank::GetContents, &FGTank::SetContents, false);
  ties_.Tie(base + "capacity-lbs", this, &FGTank::GetCapacity);
  ties_.Tie(base + "pct-full", this, &FGTank::GetPctFull);
}

FGTank::~FGTank() = default;

void FGTank::SetContents(double contents_lbs) { contents_lbs_ = std::clamp(contents_lbs, 0.0, capacity_lbs_); }

double FGTank::Drain(double used_lbs) {
  double taken = std::clamp(used_lbs, 0.0, contents_lbs_);
  contents_lbs_ -= taken;
  return used_lbs - taken;
}

double FGTank::Fill(double lbs) {
  double room = capacity_lbs_ - contents_lbs_;
  double added = std::clamp(lbs, 0.0, room);
  contents_lbs_ += added;
  return lbs - added;
}

}  // namespace flightdynamics
