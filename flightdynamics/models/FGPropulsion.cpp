#include "flightdynamics/models/FGPropulsion.h"

#include <algorithm>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGConsole.h"
#include "flightdynamics/input_output/FGFileSearch.h"
#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/propulsion/FGEngine.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "flightdynamics/models/propulsion/FGStubEngine.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "flightdynamics/models/propulsion/FGThruster.h"
#include "flightdynamics/models/propulsion/FGTurbine.h"

namespace flightdynamics {

namespace {

template <class Engine>
FGPropulsion::EngineFactory Factory() {
  return [](FGFDMExec* e, FGXMLElement& el, int n) -> std::unique_ptr<FGEngine> {
    return std::make_unique<Engine>(e, el, n);
  };
}

std::vector<FGPropulsion::EngineTypeEntry>& EngineTypeTable() {
  // The keywords in the order they are tested. The module's own engine model
  // fills the "turboprop_2stage_engine" slot (it shares the turboprop family);
  // until it does, that keyword is known but cannot be built.
  static std::vector<FGPropulsion::EngineTypeEntry> table = {
      {"piston_engine", FGPropulsion::kPiston, Factory<FGPiston>()},
      {"turbine_engine", FGPropulsion::kTurbine, Factory<FGTurbine>()},
      {"turboprop_engine", FGPropulsion::kTurboprop, Factory<FGTurboProp>()},
      {"turboprop_2stage_engine", FGPropulsion::kTurboprop, nullptr},
      {"rocket_engine", FGPropulsion::kRocket, Factory<FGRocket>()},
      {"electric_engine", FGPropulsion::kElectric, Factory<FGElectric>()},
  };
  return table;
}

struct ThrusterTypeEntry {
  std::string keyword;
  FGPropulsion::ThrusterFactory create;
};

std::vector<ThrusterTypeEntry>& ThrusterTypeTable() {
  static std::vector<ThrusterTypeEntry> table = {
      {"direct",
       [](FGFDMExec* e, FGXMLElement& el, int n) { return std::make_unique<FGThruster>(e, el, n); }},
      {"propeller",
       [](FGFDMExec* e, FGXMLElement& el, int n) -> std::unique_ptr<FGThruster> {
         return std::make_unique<FGPropeller>(e, el, n);
       }},
  };
  return table;
}

}  // namespace

FGPropulsion::FGPropulsion(FGFDMExec* executive) : FGModel(executive, "Propulsion"), ties_(PropertyManager) {
  bind();
}

FGPropulsion::~FGPropulsion() = default;

const std::vector<FGPropulsion::EngineTypeEntry>& FGPropulsion::GetEngineTypes() { return EngineTypeTable(); }

void FGPropulsion::RegisterEngineType(const std::string& keyword, EngineFamily family, EngineFactory create,
                                      const std::string& after) {
  auto& table = EngineTypeTable();
  auto same = std::find_if(table.begin(), table.end(), [&](const EngineTypeEntry& e) { return e.keyword == keyword; });
  if (same != table.end()) {
    same->family = family;
    same->create = std::move(create);
    return;
  }
  auto previous = std::find_if(table.begin(), table.end(), [&](const EngineTypeEntry& e) { return e.keyword == after; });
  auto where = previous == table.end() ? table.end() : previous + 1;
  table.insert(where, EngineTypeEntry{keyword, family, std::move(create)});
}

void FGPropulsion::RegisterThrusterType(const std::string& keyword, ThrusterFactory create) {
  auto& table = ThrusterTypeTable();
  for (auto& entry : table) {
    if (entry.keyword == keyword) {
      entry.create = std::move(create);
      return;
    }
  }
  table.push_back({keyword, std::move(create)});
}

namespace {

// Reads the file that `element`'s "file" attribute names; null when it names none.
std::unique_ptr<FGXMLElement> ReadNamedFile(FGFDMExec& exec, FGXMLElement& element, const char* what) {
  std::string name = element.GetAttributeValue("file");
  if (name.empty()) return nullptr;
  std::filesystem::path path = FGFileSearch::FindEngineFile(name, exec.GetEnginePath(), exec.GetFullAircraftPath());
  if (path.empty()) element.ThrowError(std::string(what) + " file \"" + name + "\" not found");
  std::unique_ptr<FGXMLElement> document = FGXMLReader::ReadFile(path);
  document->SetParent(&element);
  return document;
}

}  // namespace

std::unique_ptr<FGThruster> FGPropulsion::LoadThruster(FGXMLElement& placement, int engine_number) {
  std::unique_ptr<FGXMLElement> document = ReadNamedFile(*FDMExec, placement, "thruster");
  if (!document) placement.ThrowError("<thruster> did not supply a thruster file");
  FGXMLElement& root = *document;
  documents_.push_back(std::move(document));
  for (const auto& entry : ThrusterTypeTable()) {
    if (entry.keyword == root.GetName()) return entry.create(FDMExec, root, engine_number);
  }
  root.ThrowError("unknown thruster type \"" + root.GetName() + "\"");
}

bool FGPropulsion::Refuse(const FGXMLElement& at, const std::string& console_line, const std::string& fault) {
  FGConsole::WriteLine(console_line);
  load_fault_ = FGLoadError(at.GetFileName(), at.GetLineNumber(), fault).what();
  return false;
}

bool FGPropulsion::Load(FGXMLElement& element) {
  FGFCS* fcs = FDMExec->GetFCS();
  load_fault_.clear();
  std::vector<FGXMLElement*> placements;
  for (FGXMLElement* engine = element.FindElement("engine"); engine; engine = element.FindNextElement("engine")) {
    std::unique_ptr<FGXMLElement> document = ReadNamedFile(*FDMExec, *engine, "engine");
    if (!document) {
      return Refuse(*engine, "Engine definition did not supply an engine file.",
                    "<engine> did not supply an engine file");
    }
    FGXMLElement& root = *document;
    documents_.push_back(std::move(document));
    const std::string& keyword = root.GetName();
    const auto& table = EngineTypeTable();
    auto entry = std::find_if(table.begin(), table.end(), [&](const EngineTypeEntry& e) { return e.keyword == keyword; });
    if (entry == table.end()) {
      return Refuse(root, "Unknown engine type: " + keyword, "unknown engine type \"" + keyword + "\"");
    }
    if (!entry->create) root.ThrowError("engine type \"" + keyword + "\" has no model in this build");
    EngineFamily family = entry->family;
    EngineFactory create = entry->create;  // a copy: the factory may register further types
    have_family_[family] = true;
    engines_.push_back(create(FDMExec, root, static_cast<int>(engines_.size())));
    placements.push_back(engine);
    fcs->AddThrottle();
  }
  for (FGXMLElement* tank = element.FindElement("tank"); tank; tank = element.FindNextElement("tank")) {
    tanks_.push_back(std::make_unique<FGTank>(*PropertyManager, *tank, static_cast<int>(tanks_.size())));
    switch (tanks_.back()->GetType()) {
      case FGTank::TankType::kFuel:
        ++num_fuel_tanks_;
        break;
      case FGTank::TankType::kOxidizer:
        ++num_oxi_tanks_;
        break;
      case FGTank::TankType::kUnknown:
        return Refuse(*tank, "Unknown tank type specified.",
                      "unknown tank type \"" + tank->GetAttributeValue("type") + "\"");
    }
  }
  for (std::size_t i = 0; i < engines_.size(); ++i) {
    for (int tank : engines_[i]->GetSourceTanks()) {
      if (tank < 0 || tank >= GetNumTanks()) {
        placements[i]->ThrowError("engine " + std::to_string(i) + " is fed from tank " + std::to_string(tank) +
                                  ", which does not exist");
      }
    }
  }
  num_selected_fuel_tanks_ = num_fuel_tanks_;
  num_selected_oxi_tanks_ = num_oxi_tanks_;
  // The tanks' inertias are the mass balance's: it counts every tank as a
  // point mass at its location, with its contents, in every step.
  if (engines_.empty()) fcs->AddThrottle();
  if (element.FindElement("dump-rate")) dump_rate_lbs_min_ = element.FindElementValueAsNumberConvertTo("dump-rate", "LBS/MIN");
  return true;
}

void FGPropulsion::SetFuelFreeze(bool freeze) {
  fuel_freeze_ = freeze;
  for (auto& engine : engines_) engine->SetFuelFreeze(freeze);
}

bool FGPropulsion::Run(bool) {
  forces_ = FGColumnVector3();
  moments_ = FGColumnVector3();
  for (auto& engine : engines_) {
    engine->Calculate();
    forces_ += engine->GetThruster()->GetBodyForces();
    moments_ += engine->GetThruster()->GetMoments(in.XYZcg);
  }
  return false;
}

double FGPropulsion::GetTanksWeight() const {
  double weight = 0.0;
  for (const auto& tank : tanks_) weight += tank->GetContents();
  return weight;
}

void FGPropulsion::GetTankMasses(std::vector<FGMassBalance::Mass>& masses) const {
  masses.resize(tanks_.size());
  for (std::size_t i = 0; i < tanks_.size(); ++i) {
    masses[i].weight_lbs = tanks_[i]->GetContents();
    masses[i].location_in = tanks_[i]->GetXYZ();
  }
}

void FGPropulsion::bind() {
  using P = FGPropulsion;
  using Indexed = double (P::*)(int) const;
  ties_.Tie("propulsion/fuel_freeze", this, &P::GetFuelFreeze, &P::SetFuelFreeze);
  ties_.Tie("propulsion/total-fuel-lbs", this, &P::GetTanksWeight);
  const char* const forces[] = {"forces/fbx-prop-lbs", "forces/fby-prop-lbs", "forces/fbz-prop-lbs"};
  const char* const moments[] = {"moments/l-prop-lbsft", "moments/m-prop-lbsft", "moments/n-prop-lbsft"};
  for (int i = 1; i <= 3; ++i) {
    ties_.Tie(forces[i - 1], this, i, static_cast<Indexed>(&P::GetForces));
    ties_.Tie(moments[i - 1], this, i, static_cast<Indexed>(&P::GetMoments));
  }
}

}  // namespace flightdynamics
