#include "flightdynamics/models/propulsion/FGEngine.h"

#include <sstream>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"

namespace flightdynamics {

FGEngine::FGEngine(FGFDMExec* executive, FGXMLElement& element, int engine_number)
    : FDMExec(executive),
      State(executive->GetState()),
      FCS(executive->GetFCS()),
      Propulsion(executive->GetPropulsion()),
      Auxiliary(executive->GetAuxiliary()),
      Atmosphere(executive->GetAtmosphere()),
      PropertyManager(executive->GetPropertyManager()),
      EngineNumber(engine_number),
      base_ties_(executive->GetPropertyManager()) {
  Name = element.GetAttributeValue("name");
  FGXMLElement* placement = element.GetParent();
  if (!placement) element.ThrowError("engine \"" + Name + "\" has no placement in the aircraft definition");
  if (FGXMLElement* location = placement->FindElement("location")) Location = location->GetTripletConvertTo("IN");
  for (FGXMLElement* feed = placement->FindElement("feed"); feed; feed = placement->FindNextElement("feed")) {
    // Checked against the tanks by the loader once they are read.
    double tank = feed->GetDataAsNumber();
    SourceTanks.push_back(tank >= 0.0 && tank < 1e6 ? static_cast<int>(tank) : -1);
  }
  FGXMLElement* thruster = placement->FindElement("thruster");
  if (!thruster) placement->ThrowError("engine \"" + Name + "\" has no <thruster>");
  Thruster = Propulsion->LoadThruster(*thruster, engine_number);
  // The thruster keeps the step it was loaded with: a later change of the
  // executive's time step does not reach it.
  Thruster->SetdeltaT(FDMExec->GetDeltaT() * Propulsion->GetRate());
  FuelFreeze = Propulsion->GetFuelFreeze();

  std::string base = "propulsion/engine[" + std::to_string(engine_number) + "]/";
  base_ties_.Tie(base + "set-running", this, &FGEngine::GetRunning, &FGEngine::SetRunning, false);
  base_ties_.Tie(base + "starter", this, &FGEngine::GetStarter, &FGEngine::SetStarter, false);
  base_ties_.Tie(base + "fuel-used-lbs", this, &FGEngine::GetFuelUsed);
}

FGEngine::~FGEngine() = default;

double FGEngine::CalcFuelNeed() { return FuelFlow_pph / 3600.0 * FDMExec->GetDeltaT() * Propulsion->GetRate(); }

void FGEngine::ConsumeFuel() {
  if (TrimMode || FuelFreeze) return;
  double need = CalcFuelNeed();
  if (need <= 0.0) return;
  std::vector<FGTank*>& feeding = feeding_;
  feeding.clear();
  for (int i : SourceTanks) {
    FGTank* tank = Propulsion->GetTank(i);
    if (tank->IsSelected() && tank->GetContents() > 0.0) feeding.push_back(tank);
  }
  Starved = feeding.empty();
  double shortage = 0.0;
  for (FGTank* tank : feeding) shortage += tank->Drain(need / static_cast<double>(feeding.size()));
  // A tank that ran dry in this step leaves its share to the others.
  for (FGTank* tank : feeding) shortage = tank->Drain(shortage);
  FuelUsed_lbs += need - (Starved ? need : shortage);
  if (shortage > 1e-12) Starved = true;
}

std::string FGEngine::GetEngineLabels(const std::string& delimiter) {
  return Name + "_Thrust[" + std::to_string(EngineNumber) + "]" + delimiter +
         Thruster->GetThrusterLabels(EngineNumber, delimiter);
}

std::string FGEngine::GetEngineValues(const std::string& delimiter) {
  std::ostringstream text;
  text << Thrust << delimiter << Thruster->GetThrusterValues(EngineNumber, delimiter);
  return text.str();
}

}  // namespace flightdynamics
