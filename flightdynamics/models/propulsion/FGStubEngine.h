#pragma once
#include "flightdynamics/models/propulsion/FGEngine.h"

namespace flightdynamics {

// Stand-ins for the engine families this library has no model of. They are
// placed, fed and given their thruster like every engine, carry their family's
// type code, read nothing else of their file and give neither thrust nor fuel
// flow:
//
//   <piston_engine name="O-200"> ... </piston_engine>
template <FGEngine::EngineType kType>
class FGStubEngine : public FGEngine {
 public:
  FGStubEngine(FGFDMExec* executive, FGXMLElement& element, int engine_number)
      : FGEngine(executive, element, engine_number) {
    Type = kType;
  }
  double Calculate() override {
    Thrust = Thruster->Calculate(0.0);
    return Thrust;
  }
};

using FGPiston = FGStubEngine<FGEngine::etPiston>;
using FGTurboProp = FGStubEngine<FGEngine::etTurboprop>;
using FGRocket = FGStubEngine<FGEngine::etRocket>;
using FGElectric = FGStubEngine<FGEngine::etElectric>;

}  // namespace flightdynamics
