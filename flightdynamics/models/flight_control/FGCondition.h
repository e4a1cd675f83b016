#pragma once
#include <memory>
#include <vector>

#include "flightdynamics/math/FGParameter.h"

namespace flightdynamics {

class FGPropertyManager;
class FGXMLElement;

// A test of a switch: comparisons, one per data line, joined by the logic
// attribute (AND, the default, or OR), and nested tests:
//
//   <test logic="OR" value="1">
//     gear/unit[1]/WOW eq 1
//     velocities/vc-kts gt 80
//     <test logic="AND">
//       fcs/flap-pos-deg ge 10
//       fcs/flap-pos-deg le 20
//     </test>
//   </test>
//
// Operators: lt le gt ge eq ne, in upper case too (LT ... NE), or
// < <= > >= == !=. The right side is a number or a property.
class FGCondition {
 public:
  FGCondition(FGPropertyManager& property_manager, FGXMLElement& element);
  ~FGCondition();
  bool Evaluate() const;

 private:
  enum class Op { kLt, kLe, kGt, kGe, kEq, kNe };
  struct Comparison {
    std::unique_ptr<FGParameter> left, right;
    Op op;
  };
  bool or_ = false;
  std::vector<Comparison> comparisons_;
  std::vector<std::unique_ptr<FGCondition>> nested_;
};

}  // namespace flightdynamics
