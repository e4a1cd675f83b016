#pragma once
#include <string>

namespace flightdynamics {

// Anything a function can take as an argument: a constant, a property, a
// table or another operation. Each one yields a value when asked.
class FGParameter {
 public:
  virtual ~FGParameter();
  virtual double GetValue() const = 0;
  // True when the value can never change, so that callers may evaluate once.
  virtual bool IsConstant() const { return false; }
  // What the parameter stands for, for messages: a path, a number, a name.
  virtual std::string GetName() const = 0;
};

}  // namespace flightdynamics
