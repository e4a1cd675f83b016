#pragma once
#include <memory>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGEngine.h"

// The test aircraft's engine, registered under "test_engine" the way the
// module registers its own engine model: thrust = throttle x maxthrust,
// fuel flow = tsfc x thrust, drained from the feed tanks; no thrust once
// starved.
//
//   <test_engine name="TestEngine"> <maxthrust unit="LBS"> 5000 </maxthrust> <tsfc> 0.5 </tsfc> </test_engine>
class TestEngine : public flightdynamics::FGEngine {
 public:
  TestEngine(flightdynamics::FGFDMExec* exec, flightdynamics::FGXMLElement& element, int number)
      : FGEngine(exec, element, number) {
    Type = etTurbine;
    max_thrust_ = element.FindElementValueAsNumberConvertTo("maxthrust", "LBS");
    tsfc_ = element.FindElementValueAsNumber("tsfc");
  }
  double Calculate() override {
    Thrust = Starved ? 0.0 : FCS->GetThrottlePos(EngineNumber) * max_thrust_;
    FuelFlow_pph = tsfc_ * Thrust;
    Running = Thrust > 0.0;
    ConsumeFuel();
    return Thruster->Calculate(Thrust);
  }

  static void Register() {
    flightdynamics::FGPropulsion::RegisterEngineType(
        "test_engine", flightdynamics::FGPropulsion::kTurbine,
        [](flightdynamics::FGFDMExec* e, flightdynamics::FGXMLElement& el, int n) {
          return std::make_unique<TestEngine>(e, el, n);
        },
        "turbine_engine");
  }

 private:
  double max_thrust_ = 0.0, tsfc_ = 0.0;
};
