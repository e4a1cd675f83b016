#pragma once
#include <memory>

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"

// A propeller for the engine model's tests, registered as "test_propeller"
// and read as a propeller file: the test sets the power it requires and its
// rpm (so may a saved state); it keeps the power surplus the engine hands it and gives a tenth of it
// back as thrust.
class TestPropeller : public flightdynamics::FGPropeller {
 public:
  TestPropeller(flightdynamics::FGFDMExec* exec, flightdynamics::FGXMLElement& element, int number)
      : FGPropeller(exec, element, number) {}
  double Calculate(double power_surplus) override {
    last_surplus = power_surplus;
    Thrust = power_surplus / 10.0;
    return Thrust;
  }
  double GetPowerRequired() override { return power_required; }
  double GetRPM() const override { return rpm; }
  void SetRPM(double r) override { rpm = r; }

  static void Register() {
    flightdynamics::FGPropulsion::RegisterThrusterType(
        "test_propeller", [](flightdynamics::FGFDMExec* e, flightdynamics::FGXMLElement& el, int n) {
          return std::make_unique<TestPropeller>(e, el, n);
        });
  }

  double power_required = 0.0;  // ft*lbf/s
  double rpm = 0.0;
  double last_surplus = 0.0;  // ft*lbf/s
};
