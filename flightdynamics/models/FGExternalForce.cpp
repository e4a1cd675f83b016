#include "flightdynamics/models/FGExternalForce.h"

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/math/FGFunction.h"
#include "flightdynamics/models/FGMassBalance.h"

namespace flightdynamics {

FGExternalForce::FGExternalForce(FGPropertyManager& property_manager, FGXMLElement& element)
    : ties_(&property_manager) {
  name_ = element.GetAttributeValue("name");
  if (name_.empty()) element.ThrowError("<force> has no name");
  std::string frame = element.GetAttributeValue("frame");
  if (frame.empty() || frame == "BODY") {
    frame_ = Frame::kBody;
  } else if (frame == "LOCAL") {
    frame_ = Frame::kLocal;
  } else if (frame == "WIND") {
    frame_ = Frame::kWind;
  } else {
    element.ThrowError("unknown frame \"" + frame + "\" of force \"" + name_ + "\"");
  }
  FGXMLElement* location = element.FindElement("location");
  if (!location) element.ThrowError("force \"" + name_ + "\" has no <location>");
  location_in_ = location->GetTripletConvertTo("IN");
  FGXMLElement* direction = element.FindElement("direction");
  if (!direction) element.ThrowError("force \"" + name_ + "\" has no <direction>");
  direction_ = direction->GetTripletConvertTo("").Normalized();
  if (FGXMLElement* function = element.FindElement("function")) {
    function_ = std::make_unique<FGFunction>(property_manager, *function);
  } else {
    ties_.Tie("external_reactions/" + name_ + "/magnitude", this, &FGExternalForce::GetMagnitude,
              &FGExternalForce::SetMagnitude);
  }
}

FGExternalForce::~FGExternalForce() = default;

void FGExternalForce::Calculate(const FGMatrix33& Tl2b, const FGMatrix33& Tw2b, const FGColumnVector3& cg_in) {
  if (function_) magnitude_ = function_->GetValue();
  FGColumnVector3 f = direction_ * magnitude_;
  if (frame_ == Frame::kLocal) f = Tl2b * f;
  if (frame_ == Frame::kWind) f = Tw2b * f;
  force_ = f;
  moment_ = CrossProduct(FGMassBalance::StructuralToBody(location_in_, cg_in), f);
}

}  // namespace flightdynamics
