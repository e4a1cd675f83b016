#include "flightdynamics/math/FGPropertyValue.h"

#include <simgear/props/props.hxx>

#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGPropertyValue::FGPropertyValue(FGPropertyManager& property_manager, const std::string& text,
                                 const FGXMLElement& where) {
  path_ = text;
  if (!path_.empty() && path_.front() == '-') {
    sign_ = -1.0;
    path_.erase(0, 1);
  }
  if (path_.empty()) where.ThrowError("<" + where.GetName() + "> names no property");
  node_ = property_manager.GetNode(path_, true);
  if (!node_) where.ThrowError("\"" + path_ + "\" is not a valid property path");
  property_manager.NoteRead(path_, where.GetFileName());
}

double FGPropertyValue::GetValue() const { return sign_ * node_->getDoubleValue(); }

std::string FGPropertyValue::GetName() const { return sign_ < 0 ? "-" + path_ : path_; }

}  // namespace flightdynamics
