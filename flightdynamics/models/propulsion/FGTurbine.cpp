#include "flightdynamics/models/propulsion/FGTurbine.h"

#include <algorithm>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"

namespace flightdynamics {

FGTurbine::FGTurbine(FGFDMExec* executive, FGXMLElement& element, int engine_number)
    : FGEngine(executive, element, engine_number), ties_(executive->GetPropertyManager()) {
  Type = etTurbine;
  if (element.FindElement("milthrust")) MilThrust = element.FindElementValueAsNumberConvertTo("milthrust", "LBS");
  if (element.FindElement("tsfc")) TSFC = element.FindElementValueAsNumber("tsfc");
  if (element.FindElement("idlen1")) IdleN1 = element.FindElementValueAsNumber("idlen1");
  if (element.FindElement("maxn1")) MaxN1 = element.FindElementValueAsNumber("maxn1");
  if (element.FindElement("idlen2")) IdleN2 = element.FindElementValueAsNumber("idlen2");
  if (element.FindElement("maxn2")) MaxN2 = element.FindElementValueAsNumber("maxn2");
  // Thrust divides by maxn1.
  if (!(MaxN1 > 0.0)) element.ThrowError("<maxn1> of turbine \"" + Name + "\" must be above 0");
  bindmodel();
}

FGTurbine::~FGTurbine() { unbind(); }

void FGTurbine::bindmodel() {
  std::string base = "propulsion/engine[" + std::to_string(EngineNumber) + "]/";
  ties_.Tie(base + "n1", &N1);
  ties_.Tie(base + "n2", &N2);
  ties_.Tie(base + "thrust", static_cast<FGEngine*>(this), &FGEngine::GetThrust);
  ties_.Tie(base + "Cutoff", &Cutoff);
}

void FGTurbine::unbind() { ties_.UntieAll(); }

double FGTurbine::Seek(double value, double target) const {
  double step = kSpoolRate_pct_s * dt;
  return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

double FGTurbine::Calculate() {
  dt = FDMExec->GetDeltaT() * Propulsion->GetRate();
  double throttle = FCS->GetThrottlePos(EngineNumber);
  if (Cutoff) {
    Running = false;
  } else if (!Running && N2 >= kLightOffN2_pct) {
    Running = true;
  }
  double n1_target = 0.0, n2_target = 0.0;
  if (Running) {
    n1_target = IdleN1 + throttle * (MaxN1 - IdleN1);
    n2_target = IdleN2 + throttle * (MaxN2 - IdleN2);
  } else if (Starter) {
    n2_target = kCrankN2_pct;  // the starter turns the high-pressure spool only
  }
  N1 = Seek(N1, n1_target);
  N2 = Seek(N2, n2_target);
  double n1 = N1 / MaxN1;
  Thrust = Running ? MilThrust * n1 * n1 : 0.0;
  FuelFlow_pph = TSFC * Thrust;
  ConsumeFuel();
  return Thruster->Calculate(Thrust);
}

}  // namespace flightdynamics
