#pragma once
#include <string>

#include "flightdynamics/math/FGParameter.h"

class SGPropertyNode;

namespace flightdynamics {

class FGPropertyManager;
class FGXMLElement;

// A property argument: <property>aero/qbar-psf</property> (or <p>...</p>).
// A leading '-' negates it: <property>-fcs/elevator-pos-rad</property>.
//
// The node is found, or created, when the argument is built, so a property
// that a model ties later in the load is read through the same node; a
// property nothing ever sets reads 0, and the loader names it on the console
// when nothing defines or publishes it by the end of the load. The property
// manager must outlive it.
class FGPropertyValue : public FGParameter {
 public:
  // `text` is the path, perhaps with the sign; `where` names the element for
  // the load error an invalid path gives.
  FGPropertyValue(FGPropertyManager& property_manager, const std::string& text, const FGXMLElement& where);
  double GetValue() const override;
  std::string GetName() const override;  // the path with its sign

 private:
  SGPropertyNode* node_ = nullptr;
  double sign_ = 1.0;
  std::string path_;
};

}  // namespace flightdynamics
