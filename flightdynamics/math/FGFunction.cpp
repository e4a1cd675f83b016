#include "flightdynamics/math/FGFunction.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/math/FGPropertyValue.h"
#include "flightdynamics/math/FGRealValue.h"
#include "flightdynamics/math/FGTable.h"

namespace flightdynamics {
namespace {

using Operation = FGFunction::Operation;

struct OperationName {
  std::string_view name;
  Operation type;
};

constexpr OperationName kOperations[] = {
    {"sum", Operation::kSum},         {"difference", Operation::kDifference},
    {"product", Operation::kProduct}, {"quotient", Operation::kQuotient},
    {"pow", Operation::kPow},         {"abs", Operation::kAbs},
    {"sin", Operation::kSin},         {"cos", Operation::kCos},
    {"tan", Operation::kTan},         {"asin", Operation::kAsin},
    {"acos", Operation::kAcos},       {"atan", Operation::kAtan},
    {"atan2", Operation::kAtan2},     {"min", Operation::kMin},
    {"max", Operation::kMax},         {"lt", Operation::kLt},
    {"le", Operation::kLe},           {"gt", Operation::kGt},
    {"ge", Operation::kGe},           {"eq", Operation::kEq},
    {"nq", Operation::kNq},           {"and", Operation::kAnd},
    {"or", Operation::kOr},           {"not", Operation::kNot},
    {"ifthen", Operation::kIfThen},   {"avg", Operation::kAvg},
    {"fraction", Operation::kFraction}, {"integer", Operation::kInteger},
    {"mod", Operation::kMod},         {"interpolate1d", Operation::kInterpolate1D},
    {"sqrt", Operation::kSqrt},       {"exp", Operation::kExp},
    {"ln", Operation::kLn},           {"log2", Operation::kLog2},
    {"log10", Operation::kLog10},     {"floor", Operation::kFloor},
    {"ceil", Operation::kCeil},
};

std::optional<Operation> FindOperation(std::string_view name) {
  for (const OperationName& op : kOperations) {
    if (op.name == name) return op.type;
  }
  return std::nullopt;
}

std::string_view OperationText(Operation type) {
  for (const OperationName& op : kOperations) {
    if (op.type == type) return op.name;
  }
  return "function";
}

// How many arguments an operation takes: exactly `min` when `max` equals it,
// otherwise at least `min`.
struct Arity {
  unsigned min;
  unsigned max;
};

constexpr unsigned kAny = ~0u;

Arity ArityOf(Operation type) {
  switch (type) {
    case Operation::kSum:
    case Operation::kDifference:
    case Operation::kProduct:
    case Operation::kMin:
    case Operation::kMax:
    case Operation::kAnd:
    case Operation::kOr:
    case Operation::kAvg:
      return {1, kAny};
    case Operation::kQuotient:
    case Operation::kPow:
    case Operation::kAtan2:
    case Operation::kMod:
    case Operation::kLt:
    case Operation::kLe:
    case Operation::kGt:
    case Operation::kGe:
    case Operation::kEq:
    case Operation::kNq:
      return {2, 2};
    case Operation::kIfThen:
      return {3, 3};
    case Operation::kInterpolate1D:
      return {3, kAny};
    default:
      return {1, 1};
  }
}

double Truth(bool value) { return value ? 1.0 : 0.0; }

}  // namespace

FGFunction::FGFunction(FGPropertyManager& property_manager, FGXMLElement& element, const std::string& prefix)
    : location_(element.Location()) {
  if (element.GetName() != "function") {
    std::optional<Operation> type = FindOperation(element.GetName());
    if (!type) element.ThrowError("unknown operation <" + element.GetName() + ">");
    type_ = *type;
    ReadArguments(property_manager, element);
    return;
  }

  name_ = element.GetAttributeValue("name");
  FGXMLElement* body = nullptr;
  for (unsigned i = 0; i < element.GetNumElements(); ++i) {
    FGXMLElement* child = element.GetElement(i);
    if (child->GetName() == "description") continue;
    if (body) child->ThrowError("a function holds one operation; <" + child->GetName() + "> is a second");
    body = child;
  }
  if (!body) element.ThrowError("function has no operation");
  if (std::optional<Operation> type = FindOperation(body->GetName())) {
    // The operation is the function itself: one level less to evaluate.
    type_ = *type;
    location_ = body->Location();
    ReadArguments(property_manager, *body);
  } else {
    type_ = Operation::kIdentity;
    AddArgument(property_manager, *body);
  }

  if (!name_.empty()) {
    std::string path = prefix + name_;
    if (!property_manager.Tie(path, this, &FGFunction::GetValue, nullptr, false)) {
      element.ThrowError("function \"" + name_ + "\" cannot be published as property \"" + path + "\"");
    }
    property_name_ = path;
    property_manager_ = &property_manager;
  }
}

FGFunction::FGFunction(FGPropertyManager& property_manager, FGXMLElement& operation, Operation type)
    : type_(type), location_(operation.Location()) {
  ReadArguments(property_manager, operation);
}

FGFunction::~FGFunction() {
  if (property_manager_) property_manager_->Untie(property_name_);
}

void FGFunction::ReadArguments(FGPropertyManager& property_manager, FGXMLElement& operation) {
  for (unsigned i = 0; i < operation.GetNumElements(); ++i) {
    FGXMLElement* child = operation.GetElement(i);
    if (child->GetName() != "description") AddArgument(property_manager, *child);
  }
  CheckArgumentCount(operation);
}

void FGFunction::AddArgument(FGPropertyManager& property_manager, FGXMLElement& argument) {
  const std::string& name = argument.GetName();
  if (name == "property" || name == "p") {
    arguments_.push_back(std::make_unique<FGPropertyValue>(property_manager, argument.GetDataLine(0), argument));
  } else if (name == "value" || name == "v") {
    arguments_.push_back(std::make_unique<FGRealValue>(argument.GetDataAsNumber()));
  } else if (name == "pi") {
    arguments_.push_back(std::make_unique<FGRealValue>(std::numbers::pi));
  } else if (name == "table") {
    auto table = std::make_unique<FGTable>(property_manager, argument);
    if (!table->HasIndependentVariables()) argument.ThrowError("a table inside a function needs its independentVar");
    arguments_.push_back(std::move(table));
  } else if (std::optional<Operation> type = FindOperation(name)) {
    arguments_.push_back(std::unique_ptr<FGFunction>(new FGFunction(property_manager, argument, *type)));
  } else {
    argument.ThrowError("unknown operation <" + name + ">");
  }
}

void FGFunction::CheckArgumentCount(const FGXMLElement& operation) const {
  Arity arity = ArityOf(type_);
  unsigned count = static_cast<unsigned>(arguments_.size());
  std::string op = "<" + operation.GetName() + ">";
  if (arity.max == kAny) {
    if (count < arity.min) {
      operation.ThrowError(op + " needs at least " + std::to_string(arity.min) + " argument(s), has " +
                           std::to_string(count));
    }
  } else if (count != arity.min) {
    operation.ThrowError(op + " takes " + std::to_string(arity.min) + " argument(s), has " + std::to_string(count));
  }
  if (type_ == Operation::kInterpolate1D && count % 2 == 0) {
    operation.ThrowError(op + " takes a key and breakpoint-value pairs; an argument is unpaired");
  }
}

double FGFunction::GetValue() const {
  // Only reachable again through this function's own property.
  if (is_evaluating_) return last_value_;
  is_evaluating_ = true;
  last_value_ = Evaluate();
  is_evaluating_ = false;
  return last_value_;
}

std::string FGFunction::GetName() const {
  if (!name_.empty()) return name_;
  return std::string(OperationText(type_)) + " at " + location_;
}

double FGFunction::Evaluate() const {
  const auto& a = arguments_;
  auto arg = [&a](size_t i) { return a[i]->GetValue(); };
  switch (type_) {
    case Operation::kIdentity:
      return arg(0);
    case Operation::kSum: {
      double sum = 0.0;
      for (const auto& p : a) sum += p->GetValue();
      return sum;
    }
    case Operation::kDifference: {
      double difference = arg(0);
      for (size_t i = 1; i < a.size(); ++i) difference -= arg(i);
      return difference;
    }
    case Operation::kProduct: {
      double product = 1.0;
      for (const auto& p : a) product *= p->GetValue();
      return product;
    }
    case Operation::kQuotient:
      return arg(0) / arg(1);
    case Operation::kPow:
      return std::pow(arg(0), arg(1));
    case Operation::kAbs:
      return std::fabs(arg(0));
    case Operation::kSin:
      return std::sin(arg(0));
    case Operation::kCos:
      return std::cos(arg(0));
    case Operation::kTan:
      return std::tan(arg(0));
    case Operation::kAsin:
      return std::asin(arg(0));
    case Operation::kAcos:
      return std::acos(arg(0));
    case Operation::kAtan:
      return std::atan(arg(0));
    case Operation::kAtan2:
      return std::atan2(arg(0), arg(1));
    case Operation::kMin: {
      double low = arg(0);
      for (size_t i = 1; i < a.size(); ++i) low = std::fmin(low, arg(i));
      return low;
    }
    case Operation::kMax: {
      double high = arg(0);
      for (size_t i = 1; i < a.size(); ++i) high = std::fmax(high, arg(i));
      return high;
    }
    case Operation::kLt:
      return Truth(arg(0) < arg(1));
    case Operation::kLe:
      return Truth(arg(0) <= arg(1));
    case Operation::kGt:
      return Truth(arg(0) > arg(1));
    case Operation::kGe:
      return Truth(arg(0) >= arg(1));
    case Operation::kEq:
      return Truth(arg(0) == arg(1));
    case Operation::kNq:
      return Truth(arg(0) != arg(1));
    case Operation::kAnd:
      for (const auto& p : a) {
        if (p->GetValue() == 0.0) return 0.0;
      }
      return 1.0;
    case Operation::kOr:
      for (const auto& p : a) {
        if (p->GetValue() != 0.0) return 1.0;
      }
      return 0.0;
    case Operation::kNot:
      return Truth(arg(0) == 0.0);
    case Operation::kIfThen:
      return arg(0) != 0.0 ? arg(1) : arg(2);
    case Operation::kAvg: {
      double sum = 0.0;
      for (const auto& p : a) sum += p->GetValue();
      return sum / static_cast<double>(a.size());
    }
    case Operation::kFraction: {
      double whole = 0.0;
      return std::modf(arg(0), &whole);
    }
    case Operation::kInteger:
      return std::trunc(arg(0));
    case Operation::kMod:
      return std::fmod(arg(0), arg(1));
    case Operation::kInterpolate1D:
      return Interpolate1D();
    case Operation::kSqrt:
      return std::sqrt(arg(0));
    case Operation::kExp:
      return std::exp(arg(0));
    case Operation::kLn:
      return std::log(arg(0));
    case Operation::kLog2:
      return std::log2(arg(0));
    case Operation::kLog10:
      return std::log10(arg(0));
    case Operation::kFloor:
      return std::floor(arg(0));
    case Operation::kCeil:
      return std::ceil(arg(0));
  }
  return 0.0;
}

// Breakpoints come in the order written; the first pair above the key closes
// the interval, so the span divided by is always positive, even when a
// property makes the breakpoints out of order.
double FGFunction::Interpolate1D() const {
  double key = arguments_[0]->GetValue();
  double lower_key = arguments_[1]->GetValue();
  if (!(key > lower_key)) return arguments_[2]->GetValue();
  size_t lower = 1;
  for (size_t upper = 3; upper + 1 < arguments_.size(); upper += 2) {
    double upper_key = arguments_[upper]->GetValue();
    if (key < upper_key) {
      double low = arguments_[lower + 1]->GetValue();
      double high = arguments_[upper + 1]->GetValue();
      return low + (key - lower_key) / (upper_key - lower_key) * (high - low);
    }
    lower = upper;
    lower_key = upper_key;
  }
  return arguments_[lower + 1]->GetValue();
}

}  // namespace flightdynamics
