#include "flightdynamics/models/flight_control/FGCondition.h"

#include <sstream>
#include <string>

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

FGCondition::FGCondition(FGPropertyManager& property_manager, FGXMLElement& element) {
  std::string logic = element.GetAttributeValue("logic");
  if (logic == "OR") {
    or_ = true;
  } else if (!logic.empty() && logic != "AND") {
    element.ThrowError("unknown logic \"" + logic + "\"");
  }
  static const std::pair<const char*, Op> kOps[] = {
      {"lt", Op::kLt}, {"<", Op::kLt},  {"le", Op::kLe}, {"<=", Op::kLe}, {"gt", Op::kGt}, {">", Op::kGt},
      {"ge", Op::kGe}, {">=", Op::kGe}, {"eq", Op::kEq}, {"==", Op::kEq}, {"ne", Op::kNe}, {"!=", Op::kNe},
      {"LT", Op::kLt}, {"LE", Op::kLe}, {"GT", Op::kGt}, {"GE", Op::kGe}, {"EQ", Op::kEq}, {"NE", Op::kNe}};
  for (unsigned i = 0; i < element.GetNumDataLines(); ++i) {
    std::istringstream words(element.GetDataLine(i));
    std::string left, op, right, extra;
    words >> left >> op >> right;
    if (right.empty() || (words >> extra)) {
      element.ThrowErrorAtLine(element.GetDataLineSourceLine(i),
                               "\"" + element.GetDataLine(i) + "\" is not a comparison \"property op value\"");
    }
    bool known = false;
    Comparison c{nullptr, nullptr, Op::kEq};
    for (const auto& [text, value] : kOps) {
      if (op == text) {
        c.op = value;
        known = true;
      }
    }
    if (!known) element.ThrowErrorAtLine(element.GetDataLineSourceLine(i), "unknown comparison \"" + op + "\"");
    c.left = FGFCSComponent::MakeParameter(property_manager, left, element);
    c.right = FGFCSComponent::MakeParameter(property_manager, right, element);
    comparisons_.push_back(std::move(c));
  }
  for (FGXMLElement* test = element.FindElement("test"); test; test = element.FindNextElement("test")) {
    nested_.push_back(std::make_unique<FGCondition>(property_manager, *test));
  }
  if (comparisons_.empty() && nested_.empty()) element.ThrowError("<" + element.GetName() + "> tests nothing");
}

FGCondition::~FGCondition() = default;

bool FGCondition::Evaluate() const {
  auto holds = [](const Comparison& c) {
    double a = c.left->GetValue(), b = c.right->GetValue();
    switch (c.op) {
      case Op::kLt: return a < b;
      case Op::kLe: return a <= b;
      case Op::kGt: return a > b;
      case Op::kGe: return a >= b;
      case Op::kEq: return a == b;
      case Op::kNe: return a != b;
    }
    return false;
  };
  for (const Comparison& c : comparisons_) {
    bool h = holds(c);
    if (or_ && h) return true;
    if (!or_ && !h) return false;
  }
  for (const auto& n : nested_) {
    bool h = n->Evaluate();
    if (or_ && h) return true;
    if (!or_ && !h) return false;
  }
  return !or_;
}

}  // namespace flightdynamics
