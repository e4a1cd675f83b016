#pragma once
#include "flightdynamics/math/FGParameter.h"

namespace flightdynamics {

// A constant argument: <value>2.5</value>, <v>2.5</v>, or <pi/>.
class FGRealValue : public FGParameter {
 public:
  explicit FGRealValue(double value) : value_(value) {}
  double GetValue() const override { return value_; }
  bool IsConstant() const override { return true; }
  std::string GetName() const override;

 private:
  double value_;
};

}  // namespace flightdynamics
