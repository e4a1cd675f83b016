#include "fdm/FG2StageTurboprop.h"

#include <cmath>
#include <sstream>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGConsole.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/math/FGFunction.h"
#include "flightdynamics/math/FGTable.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"

namespace flightdynamics {

namespace {

double RankineToCelsius(double temperature_R) { return (temperature_R - 491.69) * 0.5555556; }

}  // namespace

FG2StageTurboprop::FG2StageTurboprop(FGFDMExec* executive, FGXMLElement& element, int engine_number)
    : FGEngine(executive, element, engine_number), ties_(executive->GetPropertyManager()) {
  if (Thruster->GetType() == FGThruster::ttPropeller) propeller_ = dynamic_cast<FGPropeller*>(Thruster.get());
  SetDefaults();
  Load(executive, element);
  Debug(0);
}

FG2StageTurboprop::~FG2StageTurboprop() {
  IdleThrustLookup.reset();
  MilThrustLookup.reset();
  MaxThrustLookup.reset();
  ITT_NL.reset();
  NL_NH_SPINUP.reset();
  FF_NH_MIN_SPINUP.reset();
  unbind();
  Debug(1);
}

void FG2StageTurboprop::RegisterEngineType() {
  FGPropulsion::RegisterEngineType(
      "turboprop_2stage_engine", FGPropulsion::kTurboprop,
      [](FGFDMExec* e, FGXMLElement& el, int n) -> std::unique_ptr<FGEngine> {
        return std::make_unique<FG2StageTurboprop>(e, el, n);
      },
      "turboprop_engine");
}

void FG2StageTurboprop::SetDefaults() {
  IdleNH = 60.0;
  NH_factor = 0.0;
  MilThrust = 10000.0;
  MaxThrust = 10000.0;
  BypassRatio = 0.0;
  TSFC = 0.8;
  IdleFC = 0.0;  // the definition must give it
  IdleNL = 30.0;
  NL = NH = NLfast = NHfast = 0.0;
  PowerRequired = 0.0;
  MaxNL = MaxNH = 100.0;
  EngineRPM = 0.0;
  MinFuelFlow = 0.0;
  delay = 0.0;
  dt = 0.0;
  NL_factor = 0.0;
  ThrottlePos = 0.0;
  TAT = 0.0;
  Stalled = Seized = Overtemp = Fire = Reversed = Cutoff = Combustion = false;
  Ignition = 0;
  ITT = 82.0;
  ITTDelay = 0.5;
  OilPressure_psi = 0.0;
  OilTemp_degK = 0.0;
  BleedDemand = 0.0;
  correctedTSFC = 0.0;
  FuelFlowFactor = 1.0;
  Type = etTurbine;  // routines that single out turbines treat it as one
}

bool FG2StageTurboprop::Load(FGFDMExec*, FGXMLElement& element) {
  const std::string prefix = "propulsion/engine[" + std::to_string(EngineNumber) + "]/";
  auto read = [&](const char* name, double& member) {
    if (element.FindElement(name)) member = element.FindElementValueAsNumber(name);
  };
  if (element.FindElement("milthrust")) MilThrust = element.FindElementValueAsNumberConvertTo("milthrust", "HP");
  if (element.FindElement("maxthrust")) MaxThrust = element.FindElementValueAsNumberConvertTo("maxthrust", "HP");
  read("bypassratio", BypassRatio);
  read("bleed", BleedDemand);
  read("tsfc", TSFC);
  bool has_idlefc = element.FindElement("idlefc") != nullptr;
  read("idlefc", IdleFC);
  read("idleNL", IdleNL);
  read("idleNH", IdleNH);
  read("maxNL", MaxNL);
  read("maxNH", MaxNH);
  // Read last: the function walk below starts at the cursor this leaves,
  // just after <itt_delay>, or at the first child when there is none.
  read("itt_delay", ITTDelay);

  while (FGXMLElement* function = element.FindNextElement("function")) {
    std::string name = function->GetAttributeValue("name");
    if (name == "IdleThrust") {
      IdleThrustLookup = std::make_unique<FGFunction>(*PropertyManager, *function, prefix);
    } else if (name == "MilThrust") {
      MilThrustLookup = std::make_unique<FGFunction>(*PropertyManager, *function, prefix);
    } else if (name == "AugThrust") {
      MaxThrustLookup = std::make_unique<FGFunction>(*PropertyManager, *function, prefix);
    } else {
      FGConsole::Line("Unknown function type: ", name, " in turbine definition.");
    }
  }
  // The walk above ended with the cursor back at the first child.
  while (FGXMLElement* table = element.FindNextElement("table")) {
    std::string name = table->GetAttributeValue("name");
    if (name == "ITT_NL") {
      ITT_NL = std::make_unique<FGTable>(*PropertyManager, *table);
    } else if (name == "NL_NH_SPINUP") {
      NL_NH_SPINUP = std::make_unique<FGTable>(*PropertyManager, *table);
    } else if (name == "FF_NH_MIN_SPINUP") {
      FF_NH_MIN_SPINUP = std::make_unique<FGTable>(*PropertyManager, *table);
    }
  }

  // The step evaluates every one of these and divides by the spool ranges
  // and the time constant: a definition without them cannot run.
  const std::string engine = "turboprop_2stage_engine \"" + Name + "\" ";
  if (!has_idlefc) element.ThrowError(engine + "has no <idlefc>");
  if (!IdleThrustLookup) element.ThrowError(engine + "has no function IdleThrust after <itt_delay>");
  if (!MilThrustLookup) element.ThrowError(engine + "has no function MilThrust after <itt_delay>");
  if (!ITT_NL) element.ThrowError(engine + "has no table ITT_NL");
  if (!NL_NH_SPINUP) element.ThrowError(engine + "has no table NL_NH_SPINUP");
  if (!FF_NH_MIN_SPINUP) element.ThrowError(engine + "has no table FF_NH_MIN_SPINUP");
  if (!(IdleNH > 0.0)) element.ThrowError(engine + "needs <idleNH> above 0");
  if (!(MaxNH > IdleNH)) element.ThrowError(engine + "needs <maxNH> above <idleNH>");
  if (!(BypassRatio > -3.0)) element.ThrowError(engine + "needs <bypassratio> above -3");
  if (!(ITTDelay > 0.0)) element.ThrowError(engine + "needs <itt_delay> above 0");

  delay = 60.0 / (BypassRatio + 3.0);
  NL_factor = MaxNL - IdleNL;
  NH_factor = MaxNH - IdleNH;
  double total_temperature_R = Auxiliary->GetTotalTemperature();
  OilTemp_degK = RankineToCelsius(total_temperature_R) + 273.0;
  MinFuelFlow = 0.0;
  TAT = RankineToCelsius(total_temperature_R);
  ITT = TAT;
  bind();
  return true;
}

void FG2StageTurboprop::bind() {
  const std::string base = "propulsion/engine[" + std::to_string(EngineNumber) + "]/";
  ties_.Tie(base + "NL", &NL);
  ties_.Tie(base + "NH", &NH);
  ties_.Tie(base + "NHfast", &NHfast);
  ties_.Tie(base + "NLfast", &NLfast);
  ties_.Tie(base + "thrust", static_cast<FGEngine*>(this), &FGEngine::GetThrust);
  ties_.Tie(base + "itt", &ITT);
  ties_.Tie(base + "trq", &PowerRequired);
  ties_.Tie(base + "FF_pph", &FuelFlow_pph);
  ties_.Tie(base + "FUEL_QTY_", &FuelFlow_pph);
  ties_.Tie(base + "Ignition", &Ignition);
  ties_.Tie(base + "Cutoff", &Cutoff);
}

void FG2StageTurboprop::unbind() { ties_.UntieAll(); }

double FG2StageTurboprop::Calculate() {
  TAT = RankineToCelsius(Auxiliary->GetTotalTemperature());
  dt = FDMExec->GetDeltaT() * Propulsion->GetRate();
  ThrottlePos = FCS->GetThrottlePos(EngineNumber);
  EngineRPM = Thruster->GetRPM() * Thruster->GetGearRatio();
  if (propeller_) {
    propeller_->SetAdvance(FCS->GetPropAdvance(EngineNumber));
    propeller_->SetFeather(FCS->GetPropFeather(EngineNumber));
    propeller_->SetReverse(Reversed);
    propeller_->SetReverseCoef(Reversed ? ThrottlePos : 0.0);
  }
  Thrust = Spool();
  double power_required = Thruster->GetPowerRequired();
  Thrust = Thruster->Calculate(Thrust - power_required);
  PowerRequired = power_required;
  return Thrust;
}

double FG2StageTurboprop::Spool() {
  const double NLprev = NL;

  // Ignition needs to be on for one step only; the fuel cut-off alone ends combustion.
  if (Cutoff) {
    Combustion = false;
  } else if (Ignition != 0) {
    Combustion = true;
  }
  const bool lit = Combustion && NH > IdleNH / 4.0;

  if (lit) {
    Running = true;
    if (NH < IdleNH) {
      NHfast = RateSeek(NHfast, IdleNH, 2.0, NH / 2.0);
      NLfast = NL_NH_SPINUP->GetValue(NHfast * 100.0 / IdleNH) * IdleNL / 100.0;
    } else {
      NHfast = IdleNH + ThrottlePos * NH_factor;
      NLfast = IdleNL + ThrottlePos * NL_factor;
    }
  } else {
    double starter_target = Starter ? IdleNH / 3.04 : 0.0;
    if (starter_target < 0.0) starter_target = 0.0;
    NHfast = RateSeek(NHfast, starter_target, 2.5, 5.0);
    if (NHfast < 0.0) NHfast = 0.0;
    NLfast = NL_NH_SPINUP->GetValue(NHfast * 100.0 / IdleNH) * IdleNL / 100.0;
    // Without combustion only the starter turns the spools, not the propeller.
    NH = NHfast;
    NL = NLfast;
  }

  const double idle_power = IdleThrustLookup->GetValue() * MilThrust;
  const double full_power_increment = (MilThrust - idle_power) * MilThrustLookup->GetValue();
  IdlePower = idle_power;
  FullPowerIncrement = full_power_increment;

  NH = RateSeek(NH, NHfast, delay, 3.0 * delay);
  NL = RateSeek(NL, NLfast, delay, 2.4 * delay);
  const double n = NH >= IdleNH ? (NH - IdleNH) / NH_factor : 0.0;
  double power = full_power_increment * n * n + idle_power;
  // Below idle the spin-up table's NL share is also the share of idle power,
  // burning or not, so a cranked or winding-down engine still delivers some.
  if (NH < IdleNH) power = NL_NH_SPINUP->GetValue(NH * 100.0 / IdleNH) * power / 100.0;

  OilPressure_psi = NH * 0.62;
  OilTemp_degK = RateSeek(OilTemp_degK, 366.0, 1.2, 0.1);

  if (Combustion) {
    correctedTSFC = ((1.0 - n) * (1.0 - n) + IdleFC) * TSFC;
    double demand = power * correctedTSFC * FuelFlowFactor;
    MinFuelFlow = FF_NH_MIN_SPINUP->GetValue(NH);
    if (demand < MinFuelFlow) demand = MinFuelFlow;
    if (NH < 55.0) {
      // A third of the gap per step, whatever the step's length.
      demand = MinFuelFlow;
      FuelFlow_pph = (2.0 * FuelFlow_pph + demand) / 3.0;
    } else {
      FuelFlow_pph = RateSeek(FuelFlow_pph, demand, 1000.0, 100000.0);
    }
  } else {
    FuelFlow_pph = RateSeek(FuelFlow_pph, 0.0, 1000.0, 100000.0);
  }

  // The fuel demand above is that of the whole power; bleed only takes from the shaft.
  power = (1.0 - BleedDemand) * power;

  if (!Cutoff) ConsumeFuel();

  if (Combustion && FuelFlow_pph > 130.0) {
    // NL anticipated by 30 steps of its present change.
    double itt_target = ITT_NL->GetValue(NL + 30.0 * (NL - NLprev), 1.0);
    if (TAT > itt_target) itt_target = ExpSeek(ITT, TAT, 1e-6, 10.0 * ITTDelay);
    ITT = ExpSeek(ITT, itt_target, ITTDelay, 1.2 * ITTDelay);
  } else {
    // Without a flame the turbine cools toward the air with ten times the ITT
    // time constant. Seeking a target that itself only crept toward the air
    // cooled it with a constant of minutes.
    ITT = ExpSeek(ITT, TAT, 1e-6, 10.0 * ITTDelay);
  }

  return power;
}

double FG2StageTurboprop::RateSeek(double value, double target, double rise, double fall) const {
  if (value > target) {
    value -= dt * fall;
    if (value < target) value = target;
  } else if (value < target) {
    value += dt * rise;
    if (value > target) value = target;
  }
  return value;
}

double FG2StageTurboprop::ExpSeek(double value, double target, double rise, double fall) const {
  if (value > target) return target + std::exp(-dt / fall) * (value - target);
  if (value < target) return value + (1.0 - std::exp(-dt / rise)) * (target - value);
  return value;
}

double FG2StageTurboprop::GetPowerAvailable() {
  // Percent power: about 50 at 0.77, 100 at full throttle.
  return ThrottlePos <= 0.77 ? 64.94 * ThrottlePos : 217.38 * ThrottlePos - 117.38;
}

std::string FG2StageTurboprop::GetEngineLabels(const std::string& delimiter) {
  std::ostringstream text;
  text << Name << "_NL[" << EngineNumber << "]" << delimiter << Name << "_NH[" << EngineNumber << "]" << delimiter
       << Thruster->GetThrusterLabels(EngineNumber, delimiter);
  return text.str();
}

std::string FG2StageTurboprop::GetEngineValues(const std::string& delimiter) {
  std::ostringstream text;
  text << NL << delimiter << NH << delimiter << Thruster->GetThrusterValues(EngineNumber, delimiter);
  return text.str();
}

void FG2StageTurboprop::Debug(int from) {
  int level = FGConsole::DebugLevel();
  if (level <= 0) return;
  if (level & 2) {
    if (from == 0) FGConsole::WriteLine("Instantiated: FG2StageTurboprop");
    if (from == 1) FGConsole::WriteLine("Destroyed:    FG2StageTurboprop");
  }
  if ((level & 64) && from == 0) {
    FGConsole::WriteLine("FG2StageTurboprop: two-spool free-turbine turboprop engine model, revision 1");
    FGConsole::WriteLine("FG2StageTurboprop: engine file root turboprop_2stage_engine");
  }
}

}  // namespace flightdynamics
