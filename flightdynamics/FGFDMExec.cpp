#include "flightdynamics/FGFDMExec.h"

#include <algorithm>

#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGConsole.h"
#include "flightdynamics/input_output/FGFileSearch.h"
#include "flightdynamics/input_output/FGGroundCallback.h"
#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "flightdynamics/models/FGAerodynamics.h"
#include "flightdynamics/models/FGAircraft.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGExternalReactions.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGInertial.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/FGPropulsion.h"

namespace flightdynamics {

FGFDMExec::FGFDMExec()
    : property_manager_(std::make_unique<FGPropertyManager>()),
      ground_callback_(std::make_unique<FGGroundCallback>()),
      state_(std::make_unique<FGState>(this)) {
  atmosphere_ = std::make_unique<FGAtmosphere>(this);
  inertial_ = std::make_unique<FGInertial>(this);
  propagate_ = std::make_unique<FGPropagate>(this);
  auxiliary_ = std::make_unique<FGAuxiliary>(this);
  ic_ = std::make_unique<FGInitialCondition>(this);
  models_[eAtmosphere] = atmosphere_.get();
  models_[eInertial] = inertial_.get();
  models_[ePropagate] = propagate_.get();
  models_[eAuxiliary] = auxiliary_.get();
  property_manager_->Tie(kSimTimeProperty, state_.get(), &FGState::Getsim_time);
}

FGFDMExec::~FGFDMExec() {
  // Models untie their properties while the tree and the callback still exist.
  property_manager_->Untie(kSimTimeProperty);
  DestroyAirframeModels();
  ic_.reset();
  auxiliary_.reset();
  propagate_.reset();
  inertial_.reset();
  atmosphere_.reset();
}

bool FGFDMExec::Run() {
  bool holding = state_->Getdt() == 0.0;
  for (int i = 0; i < eNumStandardModels; ++i) {
    if (!models_[i]) continue;
    LoadInputs(i);
    models_[i]->Run(holding);
  }
  RefreshQbarArea();
  state_->IncrTime();
  return true;
}

void FGFDMExec::RefreshQbarArea() {
  // The auxiliary model runs last, so its dynamic pressure is of the new
  // state; the dynamic pressure times the wing area follows it in the same step.
  if (!model_loaded_ || !aerodynamics_) return;
  LoadInputs(eAerodynamics);
  aerodynamics_->UpdateQbarArea();
}

void FGFDMExec::Initialize(FGInitialCondition* ic) {
  if (!ic) ic = ic_.get();
  propagate_->in.GM = inertial_->GetGM();
  propagate_->SetInitialState(*ic);
  FGColumnVector3 wind = ic->GetWindNEDFpsIC();
  atmosphere_->SetWindNED(wind(1), wind(2), wind(3));
  for (int i : {eAtmosphere, ePropagate, eAuxiliary}) {
    LoadInputs(i);
    models_[i]->InitModel();
  }
  RefreshQbarArea();
}

void FGFDMExec::DestroyAirframeModels() {
  ++airframe_generation_;
  // Engines reach the flight controls and the propulsion model: they go first.
  for (int i : {eFCS, ePropulsion, eMassBalance, eAerodynamics, eGroundReactions, eExternalReactions, eAircraft}) {
    models_[i] = nullptr;
  }
  aircraft_.reset();
  external_reactions_.reset();
  ground_reactions_.reset();
  aerodynamics_.reset();
  propulsion_.reset();
  mass_balance_.reset();
  fcs_.reset();
  section_documents_.clear();
  model_loaded_ = false;
}

bool FGFDMExec::LoadModel(const std::filesystem::path& aircraft_path, const std::filesystem::path& engine_path,
                          const std::filesystem::path& systems_path, const std::string& model,
                          bool add_model_to_path) {
  aircraft_path_ = aircraft_path;
  engine_path_ = engine_path;
  systems_path_ = systems_path;
  return LoadModel(model, add_model_to_path);
}

bool FGFDMExec::LoadModel(const std::string& model, bool add_model_to_path) {
  DestroyAirframeModels();
  model_name_ = model;
  load_error_.clear();
  // Only this definition's reads are checked at its end.
  property_manager_->ForgetReads();
  try {
    std::filesystem::path file = FGFileSearch::FindAircraftFile(aircraft_path_, model, add_model_to_path);
    if (file.empty()) {
      throw FGLoadError("aircraft definition \"" + model + "\" not found in \"" + aircraft_path_.string() + "\"");
    }
    full_aircraft_path_ = file.parent_path();
    std::unique_ptr<FGXMLElement> root = FGXMLReader::ReadFile(file);
    if (root->GetName() != "fdm_config") root->ThrowError("<" + root->GetName() + "> is not an aircraft definition");
    fcs_ = std::make_unique<FGFCS>(this);
    mass_balance_ = std::make_unique<FGMassBalance>(this);
    propulsion_ = std::make_unique<FGPropulsion>(this);
    aerodynamics_ = std::make_unique<FGAerodynamics>(this);
    ground_reactions_ = std::make_unique<FGGroundReactions>(this);
    external_reactions_ = std::make_unique<FGExternalReactions>(this);
    aircraft_ = std::make_unique<FGAircraft>(this);
    ReadDefinition(*root);
  } catch (const FGLoadError& error) {
    load_error_ = error.what();
    if (write_load_errors_) FGConsole::WriteLine(load_error_);
    property_manager_->ForgetReads();
    DestroyAirframeModels();
    return false;
  }
  property_manager_->ReportUndefinedReads();
  models_[eFCS] = fcs_.get();
  models_[ePropulsion] = propulsion_.get();
  models_[eMassBalance] = mass_balance_.get();
  models_[eAerodynamics] = aerodynamics_.get();
  models_[eGroundReactions] = ground_reactions_.get();
  models_[eExternalReactions] = external_reactions_.get();
  models_[eAircraft] = aircraft_.get();
  model_loaded_ = true;
  // Weight and balance with the tanks' contents before anyone asks.
  LoadInputs(eMassBalance);
  mass_balance_->Run(true);
  return true;
}

FGXMLElement& FGFDMExec::SectionDocument(FGXMLElement& section) {
  std::string file = section.GetAttributeValue("file");
  if (file.empty()) return section;
  std::filesystem::path path = FGFileSearch::FindFile(file, {full_aircraft_path_});
  if (path.empty()) section.ThrowError("<" + section.GetName() + "> file \"" + file + "\" not found");
  section_documents_.push_back(FGXMLReader::ReadFile(path));
  FGXMLElement& document = *section_documents_.back();
  if (document.GetName() != section.GetName()) {
    document.ThrowError("<" + document.GetName() + "> in place of <" + section.GetName() + ">");
  }
  return document;
}

void FGFDMExec::ReadDefinition(FGXMLElement& root) {
  bool have_metrics = false, have_mass_balance = false;
  for (FGXMLElement* e = root.GetElement(0); e; e = root.GetNextElement()) {
    const std::string& name = e->GetName();
    if (name == "flight_control" || name == "autopilot" || name == "system") {
      fcs_->Load(*e);  // with its own search for files and its own declarations
      continue;
    }
    if (name == "fileheader" || name == "output" || name == "description") continue;
    if (name == "property") {
      FGModel::DeclareProperty(*property_manager_, *e);
      continue;
    }
    bool known = name == "metrics" || name == "mass_balance" || name == "ground_reactions" || name == "propulsion" ||
                 name == "aerodynamics" || name == "external_reactions";
    if (!known) e->ThrowError("unknown element <" + name + "> in the aircraft definition");
    FGXMLElement& section = SectionDocument(*e);
    FGModel::DeclareProperties(*property_manager_, section);
    if (name == "metrics") {
      aircraft_->Load(section);
      have_metrics = true;
    } else if (name == "mass_balance") {
      mass_balance_->Load(section);
      have_mass_balance = true;
    } else if (name == "ground_reactions") {
      ground_reactions_->Load(section);
    } else if (name == "propulsion") {
      if (!propulsion_->Load(section)) throw FGLoadError(propulsion_->GetLoadFault());
    } else if (name == "aerodynamics") {
      aerodynamics_->Load(section);
    } else {
      external_reactions_->Load(section);
    }
  }
  if (!have_metrics) root.ThrowError("the aircraft definition has no <metrics>");
  if (!have_mass_balance) root.ThrowError("the aircraft definition has no <mass_balance>");
  // An aircraft without an engine still has one throttle.
  if (fcs_->GetNumThrottles() == 0) fcs_->AddThrottle();
  fcs_->FinishLoad();
}

void FGFDMExec::LoadInputs(int model) {
  const FGColumnVector3 cg = mass_balance_ ? mass_balance_->GetXYZcg() : FGColumnVector3();
  switch (model) {
    case eAtmosphere:
      atmosphere_->in.altitudeASL = propagate_->GetAltitudeASL();
      break;
    case ePropulsion:
      propulsion_->in.XYZcg = cg;
      break;
    case eMassBalance:
      propulsion_->GetTankMasses(mass_balance_->in.Tanks);
      break;
    case eAerodynamics:
      aerodynamics_->in.Alpha = auxiliary_->Getalpha();
      aerodynamics_->in.Beta = auxiliary_->Getbeta();
      aerodynamics_->in.CGtoRP = FGMassBalance::StructuralToBody(aircraft_->GetXYZrp(), cg);
      aerodynamics_->in.Qbar = auxiliary_->Getqbar();
      aerodynamics_->in.Wingarea = aircraft_->GetWingArea();
      aerodynamics_->in.Weight = mass_balance_->GetWeight();
      break;
    case eGroundReactions: {
      FGLGear::Inputs& in = ground_reactions_->in;
      in.Time = state_->Getsim_time();
      in.dt = state_->Getdt();
      in.Mass = mass_balance_->GetMass();
      in.Location = propagate_->GetLocation();
      in.Tb2l = propagate_->GetTb2l();
      in.Tl2b = propagate_->GetTl2b();
      in.Tec2l = propagate_->GetTec2l();
      in.UVW = propagate_->GetUVW();
      in.PQR = propagate_->GetPQR();
      in.XYZcg = cg;
      in.SteerPosNorm = fcs_->GetSteerPos(FGFCS::ofNorm);
      double left = fcs_->GetLBrake(), right = fcs_->GetRBrake(), center = fcs_->GetCBrake();
      using G = FGLGear::BrakeGroup;
      in.BrakePos[static_cast<int>(G::kNone)] = 0.0;
      in.BrakePos[static_cast<int>(G::kLeft)] = std::max(left, center);
      in.BrakePos[static_cast<int>(G::kRight)] = std::max(right, center);
      for (G g : {G::kCenter, G::kNose, G::kTail}) in.BrakePos[static_cast<int>(g)] = std::max({left, right, center});
      in.Ground = ground_callback_.get();
      break;
    }
    case eExternalReactions:
      external_reactions_->in.Tl2b = propagate_->GetTl2b();
      external_reactions_->in.Ti2b = propagate_->GetTl2b() * propagate_->GetTec2l();
      external_reactions_->in.Alpha = auxiliary_->Getalpha();
      external_reactions_->in.Beta = auxiliary_->Getbeta();
      external_reactions_->in.XYZcg = cg;
      break;
    case eAircraft: {
      auto& in = aircraft_->in;
      in.AeroForce = aerodynamics_->GetForces();
      in.AeroMoment = aerodynamics_->GetMoments();
      in.PropForce = propulsion_->GetForces();
      in.PropMoment = propulsion_->GetMoments();
      in.GroundForce = ground_reactions_->GetForces();
      in.GroundMoment = ground_reactions_->GetMoments();
      in.ExternalForce = external_reactions_->GetForces();
      in.ExternalMoment = external_reactions_->GetMoments();
      in.StandInForce = force_lbf_;
      in.StandInMoment = moment_ftlbf_;
      in.Mass = mass_balance_->GetMass();
      break;
    }
    case ePropagate:
      if (model_loaded_) {
        propagate_->in.Force = aircraft_->GetForces();
        propagate_->in.Moment = aircraft_->GetMoments();
        propagate_->in.Mass = mass_balance_->GetMass();
        propagate_->in.J = mass_balance_->GetJ();
      } else {
        propagate_->in.Force = force_lbf_;
        propagate_->in.Moment = moment_ftlbf_;
        propagate_->in.Mass = mass_slug_;
        propagate_->in.J = inertia_slugft2_;
      }
      propagate_->in.GM = inertial_->GetGM();
      break;
    case eAuxiliary: {
      auto& in = auxiliary_->in;
      in.vUVW = propagate_->GetUVW();
      in.vPQR = propagate_->GetPQR();
      in.vPQRdot = propagate_->GetPQRdot();
      in.vUVWdot = propagate_->GetUVWdot();
      in.vVel = propagate_->GetVel();
      in.vEuler = propagate_->GetEuler();
      in.Tl2b = propagate_->GetTl2b();
      in.vWindNED = atmosphere_->GetWindNED();
      in.TurbPQR = atmosphere_->GetTurbPQR();
      if (model_loaded_) {
        in.BodyForce = aircraft_->GetForces();
        in.Mass = mass_balance_->GetMass();
        in.ToEyePt = FGMassBalance::StructuralToBody(aircraft_->GetXYZep(), cg);
        in.RPBody = FGMassBalance::StructuralToBody(aircraft_->GetXYZrp(), cg);
        in.Wingspan = aircraft_->GetWingSpan();
        in.Wingchord = aircraft_->Getcbar();
        in.WingIncidence = aircraft_->GetWingIncidence();
      } else {
        in.BodyForce = force_lbf_;
        in.Mass = mass_slug_;
        in.ToEyePt = eye_from_cg_ft_;
      }
      in.Temperature = atmosphere_->GetTemperature();
      in.KinematicViscosity = atmosphere_->GetKinematicViscosity();
      in.Pressure = atmosphere_->GetPressure();
      in.Density = atmosphere_->GetDensity();
      in.SoundSpeed = atmosphere_->GetSoundSpeed();
      in.DensitySL = atmosphere_->GetDensitySL();
      in.PressureSL = atmosphere_->GetPressureSL();
      in.AltitudeASL = propagate_->GetAltitudeASL();
      in.DistanceAGL = propagate_->GetDistanceAGL();
      break;
    }
    default:
      break;
  }
}

void FGFDMExec::Setdt(double dt_s) { state_->Setdt(dt_s); }
double FGFDMExec::GetDeltaT() const { return state_->Getdt(); }
double FGFDMExec::GetSimTime() const { return state_->Getsim_time(); }
void FGFDMExec::SuspendIntegration() { state_->SuspendIntegration(); }
void FGFDMExec::ResumeIntegration() { state_->ResumeIntegration(); }
bool FGFDMExec::IntegrationSuspended() const { return state_->IntegrationSuspended(); }

void FGFDMExec::SetGroundCallback(FGGroundCallback* callback) {
  SetGroundCallback(std::unique_ptr<FGGroundCallback>(callback));
}

void FGFDMExec::SetGroundCallback(std::unique_ptr<FGGroundCallback> callback) {
  ground_callback_ = callback ? std::move(callback) : std::make_unique<FGGroundCallback>();
  // The distance above ground belongs to the new ground at once.
  if (propagate_) propagate_->SetLocation(propagate_->GetLocation());
}

void FGFDMExec::SetForcesAndMoments(const FGColumnVector3& force_lbf, const FGColumnVector3& moment_ftlbf) {
  force_lbf_ = force_lbf;
  moment_ftlbf_ = moment_ftlbf;
}

void FGFDMExec::SetMassProperties(double mass_slug, const FGMatrix33& inertia_slugft2) {
  mass_slug_ = mass_slug;
  inertia_slugft2_ = inertia_slugft2;
}

void FGFDMExec::SetEyepoint(const FGColumnVector3& eye_from_cg_ft) { eye_from_cg_ft_ = eye_from_cg_ft; }

int32_t FGFDMExec::NextRandom() {
  if (!random_source_) return random_.Next();
  return std::clamp(random_source_(), int32_t{0}, FGRandom::kMax);
}

}  // namespace flightdynamics
