#include "flightdynamics/models/FGFCS.h"

#include <cmath>
#include <numbers>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGFileSearch.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "flightdynamics/models/flight_control/FGActuator.h"
#include "flightdynamics/models/flight_control/FGDeadBand.h"
#include "flightdynamics/models/flight_control/FGFCSFunction.h"
#include "flightdynamics/models/flight_control/FGFilter.h"
#include "flightdynamics/models/flight_control/FGGain.h"
#include "flightdynamics/models/flight_control/FGKinemat.h"
#include "flightdynamics/models/flight_control/FGPID.h"
#include "flightdynamics/models/flight_control/FGSensor.h"
#include "flightdynamics/models/flight_control/FGSummer.h"
#include "flightdynamics/models/flight_control/FGSwitch.h"

namespace flightdynamics {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// The position properties, in the order of positions_.
const char* const kPositionNames[] = {"left-aileron", "right-aileron", "elevator", "rudder",
                                      "flap",         "speedbrake",    "spoiler",  "steer"};

std::unique_ptr<FGFCSComponent> MakeComponent(FGFCS& fcs, FGXMLElement& element) {
  const std::string& type = element.GetName();
  if (type == "summer") return std::make_unique<FGSummer>(fcs, element);
  if (type == "pure_gain" || type == "scheduled_gain" || type == "aerosurface_scale") {
    return std::make_unique<FGGain>(fcs, element);
  }
  if (type == "switch") return std::make_unique<FGSwitch>(fcs, element);
  if (type == "kinematic") return std::make_unique<FGKinemat>(fcs, element);
  if (type == "lag_filter" || type == "lead_lag_filter" || type == "integrator") {
    return std::make_unique<FGFilter>(fcs, element);
  }
  if (type == "pid") return std::make_unique<FGPID>(fcs, element);
  if (type == "sensor") return std::make_unique<FGSensor>(fcs, element);
  if (type == "deadband") return std::make_unique<FGDeadBand>(fcs, element);
  if (type == "fcs_function") return std::make_unique<FGFCSFunction>(fcs, element);
  if (type == "actuator") return std::make_unique<FGActuator>(fcs, element);
  element.ThrowError("unknown component type <" + type + ">");
}

}  // namespace

FGFCS::FGFCS(FGFDMExec* executive) : FGModel(executive, "FCS"), ties_(PropertyManager) { bind(); }

FGFCS::~FGFCS() {
  // Components untie before the positions they write go.
  components_.clear();
}

double FGFCS::GetDt() const { return FDMExec->GetDeltaT() * GetRate(); }

double FGFCS::Get(const Position& p, int form) {
  switch (form) {
    case ofDeg:
      return p.rad * kRadToDeg;
    case ofNorm:
      return p.norm;
    case ofMag:
      return std::abs(p.norm);
    default:
      return p.rad;
  }
}

void FGFCS::Set(Position& p, int form, double v) {
  switch (form) {
    case ofDeg:
      p.rad = v / kRadToDeg;
      break;
    case ofNorm:
    case ofMag:
      p.norm = v;
      break;
    default:
      p.rad = v;
  }
}

double FGFCS::GetPositionDeg(int id) const { return positions_[id]->rad * kRadToDeg; }
double FGFCS::GetPositionMagRad(int id) const { return std::abs(positions_[id]->rad); }
void FGFCS::SetPositionDeg(int id, double deg) { positions_[id]->rad = deg / kRadToDeg; }

template <class F>
void FGFCS::ForEngines(int engine, F f) {
  if (engine < 0) {
    for (Engine& e : engines_) f(e);
  } else if (engine < static_cast<int>(engines_.size())) {
    f(engines_[engine]);
  }
}

void FGFCS::SetThrottleCmd(int engine, double v) { ForEngines(engine, [v](Engine& e) { e.ThrottleCmd = v; }); }
void FGFCS::SetThrottlePos(int engine, double v) { ForEngines(engine, [v](Engine& e) { e.ThrottlePos = v; }); }
void FGFCS::SetMixtureCmd(int engine, double v) { ForEngines(engine, [v](Engine& e) { e.MixtureCmd = v; }); }
void FGFCS::SetMixturePos(int engine, double v) { ForEngines(engine, [v](Engine& e) { e.MixturePos = v; }); }
void FGFCS::SetPropAdvanceCmd(int engine, double v) {
  ForEngines(engine, [v](Engine& e) { e.PropAdvanceCmd = v; });
}
void FGFCS::SetPropAdvance(int engine, double v) { ForEngines(engine, [v](Engine& e) { e.PropAdvance = v; }); }
void FGFCS::SetFeatherCmd(int engine, bool feather) {
  ForEngines(engine, [feather](Engine& e) { e.PropFeatherCmd = feather ? 1.0 : 0.0; });
}
void FGFCS::SetPropFeather(int engine, bool feather) {
  ForEngines(engine, [feather](Engine& e) { e.PropFeather = feather ? 1.0 : 0.0; });
}

void FGFCS::AddThrottle() {
  int i = static_cast<int>(engines_.size());
  engines_.emplace_back();
  std::string n = "[" + std::to_string(i) + "]";
  using C = FGFCS;
  auto tie = [&](const std::string& name, double (C::*get)(int) const, void (C::*set)(int, double)) {
    ties_.Tie("fcs/" + name + n, this, i, get, set);
  };
  tie("throttle-cmd-norm", &C::GetThrottleCmd, &C::SetThrottleCmd);
  tie("throttle-pos-norm", &C::GetThrottlePos, &C::SetThrottlePos);
  tie("mixture-cmd-norm", &C::GetMixtureCmd, &C::SetMixtureCmd);
  tie("mixture-pos-norm", &C::GetMixturePos, &C::SetMixturePos);
  tie("advance-cmd-norm", &C::GetPropAdvanceCmd, &C::SetPropAdvanceCmd);
  tie("advance-pos-norm", &C::GetPropAdvance, &C::SetPropAdvance);
  ties_.Tie("fcs/feather-cmd-norm" + n, this, i, &C::GetFeatherCmd, &C::SetFeatherCmd);
  ties_.Tie("fcs/feather-pos-norm" + n, this, i, &C::GetPropFeather, &C::SetPropFeather);
}

void FGFCS::Load(FGXMLElement& element) {
  std::vector<FGFCSComponent*>& group =
      element.GetName() == "autopilot" ? autopilot_ : (element.GetName() == "system" ? systems_ : flight_control_);
  FGXMLElement* section = &element;
  std::string file = element.GetAttributeValue("file");
  if (!file.empty()) {
    std::filesystem::path path =
        FGFileSearch::FindSystemFile(file, FDMExec->GetSystemsPath(), FDMExec->GetFullAircraftPath());
    if (path.empty()) element.ThrowError("system file \"" + file + "\" not found");
    documents_.push_back(FGXMLReader::ReadFile(path));
    section = documents_.back().get();
  }
  LoadComponents(*section, group);
}

void FGFCS::LoadComponents(FGXMLElement& section, std::vector<FGFCSComponent*>& group) {
  for (FGXMLElement* child = section.GetElement(0); child; child = section.GetNextElement()) {
    if (child->GetName() == "channel") {
      for (FGXMLElement* c = child->GetElement(0); c; c = child->GetNextElement()) {
        if (c->GetName() == "description" || c->GetName() == "documentation") continue;
        components_.push_back(MakeComponent(*this, *c));
        group.push_back(components_.back().get());
      }
    } else if (child->GetName() == "property") {
      DeclareProperty(*PropertyManager, *child);
    } else if (child->GetName() != "description" && child->GetName() != "documentation") {
      child->ThrowError("unknown element <" + child->GetName() + "> in <" + section.GetName() + ">");
    }
  }
}

void FGFCS::FinishLoad() { BuildFollowers(); }

void FGFCS::BuildFollowers() {
  followers_.clear();
  auto follow = [this](const double* command, double* position, double sign, const std::string& property) {
    followers_.push_back(Follower{command, position, sign, property});
  };
  follow(&DaCmd, &DaLPos.norm, 1.0, "fcs/left-aileron-pos-norm");
  follow(&DaCmd, &DaRPos.norm, -1.0, "fcs/right-aileron-pos-norm");
  follow(&DeCmd, &DePos.norm, 1.0, "fcs/elevator-pos-norm");
  follow(&DrCmd, &DrPos.norm, 1.0, "fcs/rudder-pos-norm");
  follow(&DsCmd, &SteerPos.norm, 1.0, "fcs/steer-pos-norm");
  follow(&DfCmd, &DfPos.norm, 1.0, "fcs/flap-pos-norm");
  follow(&DsbCmd, &DsbPos.norm, 1.0, "fcs/speedbrake-pos-norm");
  follow(&DspCmd, &DspPos.norm, 1.0, "fcs/spoiler-pos-norm");
  follow(&GearCmd, &GearPos, 1.0, "gear/gear-pos-norm");
  for (std::size_t i = 0; i < engines_.size(); ++i) {
    Engine& e = engines_[i];
    std::string n = "[" + std::to_string(i) + "]";
    follow(&e.ThrottleCmd, &e.ThrottlePos, 1.0, "fcs/throttle-pos-norm" + n);
    follow(&e.MixtureCmd, &e.MixturePos, 1.0, "fcs/mixture-pos-norm" + n);
    follow(&e.PropAdvanceCmd, &e.PropAdvance, 1.0, "fcs/advance-pos-norm" + n);
    follow(&e.PropFeatherCmd, &e.PropFeather, 1.0, "fcs/feather-pos-norm" + n);
  }
  for (Follower& f : followers_) {
    for (const auto& component : components_) {
      for (const std::string& output : component->GetOutputNames()) {
        // "fcs/throttle-pos-norm" and "fcs/throttle-pos-norm[0]" are one property.
        if (output == f.position_property || output + "[0]" == f.position_property) f.channelled = true;
      }
    }
    f.last_command = *f.command;
  }
}

bool FGFCS::Run(bool) {
  for (Follower& f : followers_) {
    if (f.channelled || *f.command == f.last_command) continue;
    *f.position = f.sign * *f.command;
    f.last_command = *f.command;
  }
  for (auto* group : {&autopilot_, &flight_control_, &systems_}) {
    for (FGFCSComponent* component : *group) component->Run();
  }
  return false;
}

void FGFCS::bind() {
  using C = FGFCS;
  const std::pair<const char*, double*> commands[] = {
      {"fcs/aileron-cmd-norm", &DaCmd},         {"fcs/elevator-cmd-norm", &DeCmd},
      {"fcs/rudder-cmd-norm", &DrCmd},          {"fcs/steer-cmd-norm", &DsCmd},
      {"fcs/flap-cmd-norm", &DfCmd},            {"fcs/speedbrake-cmd-norm", &DsbCmd},
      {"fcs/spoiler-cmd-norm", &DspCmd},        {"fcs/pitch-trim-cmd-norm", &PTrimCmd},
      {"fcs/yaw-trim-cmd-norm", &YTrimCmd},     {"fcs/roll-trim-cmd-norm", &RTrimCmd},
      {"fcs/left-brake-cmd-norm", &LeftBrake},  {"fcs/right-brake-cmd-norm", &RightBrake},
      {"fcs/center-brake-cmd-norm", &CenterBrake},
  };
  for (const auto& [name, member] : commands) ties_.Tie(name, member);
  for (int id = 0; id < 8; ++id) {
    std::string base = std::string("fcs/") + kPositionNames[id] + "-pos-";
    ties_.Tie(base + "norm", &positions_[id]->norm);
    ties_.Tie(base + "rad", &positions_[id]->rad);
    ties_.Tie(base + "deg", this, id, &C::GetPositionDeg, &C::SetPositionDeg);
    // The size of a surface's deflection, which drag terms commonly read.
    if (positions_[id] != &SteerPos) {
      ties_.Tie(std::string("fcs/mag-") + kPositionNames[id] + "-pos-rad", this, id, &C::GetPositionMagRad);
    }
  }
  ties_.Tie("gear/gear-cmd-norm", &GearCmd);
  ties_.Tie("gear/gear-pos-norm", &GearPos);
}

}  // namespace flightdynamics
