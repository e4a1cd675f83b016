#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flightdynamics/math/FGParameter.h"

namespace flightdynamics {

class FGPropertyManager;
class FGXMLElement;

// A value computed from properties, constants and tables by a tree of
// operations, as the aerodynamics, engines and systems define them:
//
//   <function name="aero/coefficient/CLalpha">
//     <description>Lift due to alpha</description>
//     <product>
//       <property>aero/qbar-psf</property>
//       <property>metrics/Sw-sqft</property>
//       <table>
//         <independentVar>aero/alpha-rad</independentVar>
//         <tableData>
//           -0.2  -0.68
//            0.2   1.2
//         </tableData>
//       </table>
//     </product>
//   </function>
//
// Arguments: <property> or <p> (a leading '-' negates), <value> or <v>,
// <pi/>, <table> (with its independent variables) and nested operations:
//   any number, at least one: sum, difference (the first less the others),
//     product, min, max, avg, and, or
//   one: abs, sin, cos, tan, asin, acos, atan, not, fraction, integer, sqrt,
//     exp, ln, log2, log10, floor, ceil
//   two: quotient, pow, atan2 (y then x), mod, lt, le, gt, ge, eq, nq
//   three: ifthen (condition, then, else; only the chosen branch is evaluated)
//   interpolate1d: a key, then breakpoint and value pairs; linear between the
//     pairs, holding the first and last value outside them.
// Comparisons and logic give 1 or 0; a non-zero argument counts as true.
// Angles are radians. fraction and integer split toward zero (-2.5 gives
// -0.5 and -2); mod keeps the sign of the first argument.
//
// A <function> with a name publishes its value as a read-only property at
// prefix + name ("propulsion/engine[0]/" + "IdleThrust"); reading it
// evaluates the function. A function that reaches its own property while it
// is being evaluated reads its previous value instead of recursing.
// Malformed definitions (unknown operation, wrong argument count, a name that
// cannot be published) throw FGLoadError at the element's line.
class FGFunction : public FGParameter {
 public:
  // `element` is a <function> or one operation element.
  FGFunction(FGPropertyManager& property_manager, FGXMLElement& element, const std::string& prefix = "");
  ~FGFunction() override;
  FGFunction(const FGFunction&) = delete;
  FGFunction& operator=(const FGFunction&) = delete;

  double GetValue() const override;
  std::string GetName() const override;  // the name attribute, or the operation and its location
  // The published path; empty for an unnamed function.
  const std::string& GetPropertyName() const { return property_name_; }

  enum class Operation : uint8_t {
    kIdentity, kSum, kDifference, kProduct, kQuotient, kPow, kAbs, kSin, kCos, kTan, kAsin, kAcos,
    kAtan, kAtan2, kMin, kMax, kLt, kLe, kGt, kGe, kEq, kNq, kAnd, kOr, kNot, kIfThen, kAvg,
    kFraction, kInteger, kMod, kInterpolate1D, kSqrt, kExp, kLn, kLog2, kLog10, kFloor, kCeil,
  };

 private:
  FGFunction(FGPropertyManager& property_manager, FGXMLElement& operation, Operation type);
  void ReadArguments(FGPropertyManager& property_manager, FGXMLElement& operation);
  void AddArgument(FGPropertyManager& property_manager, FGXMLElement& argument);
  void CheckArgumentCount(const FGXMLElement& operation) const;
  double Evaluate() const;
  double Interpolate1D() const;

  Operation type_ = Operation::kIdentity;
  std::vector<std::unique_ptr<FGParameter>> arguments_;
  std::string name_;
  std::string location_;
  std::string property_name_;
  FGPropertyManager* property_manager_ = nullptr;  // set while the property is published
  mutable bool is_evaluating_ = false;
  mutable double last_value_ = 0.0;
};

}  // namespace flightdynamics
