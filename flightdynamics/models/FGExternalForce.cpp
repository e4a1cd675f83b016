#include "flightdynamics/models/FGExternalForce.h"

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/math/FGFunction.h"
#include "flightdynamics/models/FGMassBalance.h"

namespace flightdynamics {

FGExternalForce::FGExternalForce(FGPropertyManager& property_manager, FGXMLElement& element)
    : ties_(&property_manager) {
  is_moment_ = element.GetName() == "moment";
  const std::string kind = is_moment_ ? "moment" : "force";
  name_ = element.GetAttributeValue("name");
  if (name_.empty()) element.ThrowError("<" + kind + "> has no name");
  std::string frame = element.GetAttributeValue("frame");
  if (frame.empty() || frame == "BODY") {
    frame_ = Frame::kBody;
  } else if (frame == "LOCAL") {
    frame_ = Frame::kLocal;
  } else if (frame == "WIND") {
    frame_ = Frame::kWind;
  } else if (frame == "INERTIAL") {
    frame_ = Frame::kInertial;
  } else {
    element.ThrowError("unknown frame \"" + frame + "\" of " + kind + " \"" + name_ + "\"");
  }
  element.CheckChildren({"location", "direction", "function"}, "<" + kind + "> \"" + name_ + "\"");
  // A couple acts alike wherever it is applied, so a moment needs no location.
  FGXMLElement* location = element.FindElement("location");
  if (!location && !is_moment_) element.ThrowError("force \"" + name_ + "\" has no <location>");
  if (location && !is_moment_) location_in_ = location->GetTripletConvertTo("IN");

  std::string base = "external_reactions/" + name_ + "/";
  FGXMLElement* function = element.FindElement("function");
  if (FGXMLElement* direction = element.FindElement("direction")) {
    has_direction_ = true;
    FGColumnVector3 d = direction->GetTripletConvertTo("");
    if (!(d.Magnitude() > 0.0)) direction->ThrowError("the direction of " + kind + " \"" + name_ + "\" has no length");
    direction_ = d.Normalized();
    if (function) {
      function_ = std::make_unique<FGFunction>(property_manager, *function);
    } else {
      ties_.Tie(base + (is_moment_ ? "magnitude-lbsft" : "magnitude"), this, &FGExternalForce::GetMagnitude,
                &FGExternalForce::SetMagnitude);
    }
  } else {
    if (function) function->ThrowError(kind + " \"" + name_ + "\" needs a <direction> for its function's magnitude");
    const char* const axes[2][3] = {{"x", "y", "z"}, {"l", "m", "n"}};
    for (int i = 1; i <= 3; ++i) {
      ties_.Tie(base + axes[is_moment_ ? 1 : 0][i - 1], this, i, &FGExternalForce::GetComponent,
                &FGExternalForce::SetComponent);
    }
  }
}

FGExternalForce::~FGExternalForce() = default;

void FGExternalForce::Calculate(const FGMatrix33& Tl2b, const FGMatrix33& Tw2b, const FGMatrix33& Ti2b,
                                const FGColumnVector3& cg_in) {
  FGColumnVector3 v;
  if (has_direction_) {
    if (function_) magnitude_ = function_->GetValue();
    v = direction_ * magnitude_;
  } else {
    v = components_;
  }
  switch (frame_) {
    case Frame::kLocal:
      v = Tl2b * v;
      break;
    case Frame::kWind:
      v = Tw2b * v;
      break;
    case Frame::kInertial:
      v = Ti2b * v;
      break;
    case Frame::kBody:
      break;
  }
  if (is_moment_) {
    force_ = FGColumnVector3();
    moment_ = v;
  } else {
    force_ = v;
    moment_ = CrossProduct(FGMassBalance::StructuralToBody(location_in_, cg_in), v);
  }
}

}  // namespace flightdynamics
