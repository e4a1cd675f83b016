#include "fdm/CFDESystem.h"

#include <simgear/magvar/coremag.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "blocks/AFCSSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fdm/CFDEGroundCallback.h"
#include "fdm/FG2StageTurboprop.h"
#include "fdm/FdeSavedState.h"
#include "fdm/FlightModelHandles.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGConsole.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "framework/AtomicBytes.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "framework/Random.h"

using flightdynamics::FGFDMExec;

namespace {

// The contact units whose structural Z the gear failures move: the left and
// right main gear's two units each.
constexpr int kContactZUnits[4] = {1, 2, 9, 10};

constexpr const char* kPublished[8] = {
    "KVZ/WingLiftFactorLeft",  "KVZ/WingLiftFactorRight", "KVZ/WingLiftAdditionLeft",
    "KVZ/WingLiftAdditionRight", "KVZ/WingDragFactorLeft", "KVZ/WingDragFactorRight",
    "KVZ/EngineYawMomentCorrection", "KVZ/ExternalForce"};

// Sets `updateBusy` for the pass and clears it on every way out.
class BusyScope {
 public:
  explicit BusyScope(uint8_t& busy) : busy_(busy) { AtomicStore(busy_, 1); }
  ~BusyScope() { AtomicStore(busy_, 0); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  uint8_t& busy_;
};

// A text field of the states block, which may lack its terminator.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

CFDESystem::CFDESystem(CProp* registry) : BlockSystem(registry, 0), random_(&ModuleRandom()) {
  if (block_) block_->modelLoaded = 0;
  StatesData_ = GetStatesSystemData(registry);
  FADEC_ = GetFADECSystemData(registry);
  electricsData_ = GetElectricalSystemData(registry);
  PCU_ = GetPCUSystemData(registry);
  FlightControls_ = GetFlightControlsSystemData(registry);
  Instructor_ = GetInstructorSystemData(registry);
  Fuel_ = GetFuelSystemData(registry);
  AFCS_ = GetAFCSSystemData(registry);
  Antiice_ = GetAntiiceSystemData(registry);
  SharedCockpit_ = GetSharedCockpitSystemData(registry);
  NavData_ = GetNavDataSystemData(registry);

  // The magnetic-variation model fills hidden tables on its first call; it is
  // made here, before the worker threads start, so no two threads race on it.
  double field[6];
  calc_magvar(0.0, 0.0, 0.0, static_cast<long>(yymmdd_to_julian_days(0, 1, 1)), field);

  exec_ = new FGFDMExec;
  if (block_) block_->flightModel = FlightModelHandles::Register(exec_);
  // The aircraft is loaded here, on the thread that constructs the systems.
  EnsureModelLoaded();

  // The state callbacks find the bridge here to take its step lock.
  registry->addObject(kInstanceKey, this);
  registry->addObject("SAVESTATE FDE SYSTEM", reinterpret_cast<void*>(&FdeSaveState));
  registry->addObject("LOADSTATE FDE SYSTEM", reinterpret_cast<void*>(&FdeLoadState));

  if (block_) {
    // modelLoaded was cleared before the load above and keeps its result.
    block_->ForceZeroElevation_FSI = 0;
    // Element by element: the packed block's doubles take no references.
    for (int i = 0; i < 3; ++i) block_->wheelRotation_dgr[i] = 0.0;
    block_->settleCounter = 255;
    // Kept as given: the first pass overwrites both.
    block_->position.az_fps2 = 32.0;
    block_->position_loopback.w_fps = -32.0;
    AtomicStore(block_->commendReposition, 2);
    block_->hostPaused = 0;
    block_->environmentalData.QNH_hPa = 1013.0;
  }
  constructed = 1;
}

CFDESystem::~CFDESystem() {
  // The worker threads are stopped before the systems go; a pass that is
  // still marked busy after the stop timeout belongs to a thread that hung,
  // and unload goes on without it.
  if (block_) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitTimeout_ms);
    while (AtomicLoad(block_->updateBusy) != 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        LogBaseError("CFDESystem: a pass was still running at unload");
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (registry_->getObject(kInstanceKey) == this) registry_->removeObject(kInstanceKey);
  registry_->removeObject("SAVESTATE FDE SYSTEM");
  registry_->removeObject("LOADSTATE FDE SYSTEM");
  if (block_) block_->modelLoaded = 0;
  DestroyFlightModel();
}

void CFDESystem::DestroyFlightModel() {
  if (block_) {
    FlightModelHandles::Release(block_->flightModel);
    block_->flightModel = 0;
  }
  delete exec_;  // with it the aircraft, the ties' nodes and the ground callback
  exec_ = nullptr;
  engine_parts_known_ = false;
  groundCallback = nullptr;
}

uint8_t CFDESystem::EnsureModelLoaded() {
  if (!block_) return 0;
  if (block_->modelLoaded == 0) {
    block_->modelLoaded = LoadModel() ? 1 : 0;
    // The next pass computes the magnetic variation afresh.
    magVarLatitude = magVarLongitude = magVarAltitude_ft = 0.0;
  }
  return block_->modelLoaded;
}

void CFDESystem::TieProperties() {
  flightdynamics::FGPropertyManager& pm = *exec_->GetPropertyManager();
  pm.Tie(kPublished[0], this, &CFDESystem::FdeWingLiftFactorLeft);
  pm.Tie(kPublished[1], this, &CFDESystem::FdeWingLiftFactorRight);
  pm.Tie(kPublished[2], this, &CFDESystem::FdeWingLiftAdditionLeft);
  pm.Tie(kPublished[3], this, &CFDESystem::FdeWingLiftAdditionRight);
  pm.Tie(kPublished[4], this, &CFDESystem::FdeWingDragFactorLeft);
  pm.Tie(kPublished[5], this, &CFDESystem::FdeWingDragFactorRight);
  pm.Tie(kPublished[6], this, &CFDESystem::FdeEngineYawMomentCorrection);
  pm.Tie(kPublished[7], this, &CFDESystem::FdeExternalForce);
}

void CFDESystem::UntieProperties() {
  flightdynamics::FGPropertyManager& pm = *exec_->GetPropertyManager();
  for (const char* name : kPublished)
    if (pm.IsTied(name)) pm.Untie(name);
}

bool CFDESystem::LoadModel() {
  if (!exec_) {
    exec_ = new FGFDMExec;
    if (block_) block_->flightModel = FlightModelHandles::Register(exec_);
  }
  // A retry or a reload ties the same names again, which the tree would refuse.
  UntieProperties();
  TieProperties();

  auto callback = std::make_unique<CFDEGroundCallback>(&groundElevation_m);
  groundCallback = callback.get();
  exec_->SetGroundCallback(std::move(callback));

  const std::filesystem::path folder =
      StatesData_ ? FieldText(StatesData_->installFolder, sizeof StatesData_->installFolder) : std::string();
  const std::string model = StatesData_ ? FieldText(StatesData_->productId, sizeof StatesData_->productId) : "";
  exec_->SetAircraftPath(folder);
  exec_->SetEnginePath(folder);
  exec_->Setdt(kFlightModelStep_s);

  // The module's engine model must be known to the loader before the load.
  flightdynamics::FG2StageTurboprop::RegisterEngineType();
  exec_->SetWriteLoadErrors(load_failures_ < kLoadFailureConsoleLines);
  if (model.empty() || !exec_->LoadModel(folder, folder, folder, model, false)) {
    ++load_failures_;
    if (load_failures_ == kLoadFailureConsoleLines)
      flightdynamics::FGConsole::WriteLine("further failures to load the aircraft are counted, shown once a minute");
    else if (load_failures_ % kLoadFailureConsoleEvery == 0)
      flightdynamics::FGConsole::Line(exec_->GetLoadError(), " (", load_failures_, " attempts failed)");
    if (load_failures_ <= kLoadFailureLogEvery || load_failures_ % kLoadFailureLogEvery == 0)
      LogBaseError("CFDESystem: Could not load an airplane ");
    return false;
  }
  load_failures_ = 0;

  exec_->SuspendIntegration();
  exec_->ResumeIntegration();
  const flightdynamics::FGGroundReactions* ground = exec_->GetGroundReactions();
  const int units = ground ? ground->GetNumGearUnits() : 0;
  for (int i = 0; i < 4; ++i)
    contactZ[i] = kContactZUnits[i] < units ? ground->GetGearUnit(kContactZUnits[i])->GetLocationZ() : 0.0;
  return true;
}

const CFDESystem::EngineParts& CFDESystem::Engine(int e) {
  const uint64_t generation = exec_->GetAirframeGeneration();
  if (!engine_parts_known_ || engine_parts_generation_ != generation) {
    const flightdynamics::FGPropulsion* p = exec_->GetPropulsion();
    for (int i = 0; i < 2; ++i) {
      const bool is_present = i < p->GetNumEngines();
      engine_parts_[i].engine = is_present ? dynamic_cast<flightdynamics::FG2StageTurboprop*>(p->GetEngine(i)) : nullptr;
      engine_parts_[i].prop =
          is_present ? dynamic_cast<flightdynamics::FGPropeller*>(p->GetEngine(i)->GetThruster()) : nullptr;
    }
    engine_parts_known_ = true;
    engine_parts_generation_ = generation;
  }
  return engine_parts_[e];
}

void CFDESystem::Reload() {
  if (exec_) exec_->SuspendIntegration();
  if (block_) block_->modelLoaded = 0;
  EnsureModelLoaded();
}

void CFDESystem::SetGroundElevation(double x) {
  FDESystemData& d = *block_;
  if (d.zeroElevationRequest != 0 || d.ForceZeroElevation_FSI != 0) {
    groundElevation_m = 0.0;
    d.reportedAGL_m = 0.0;  // discarded for the reposition test as well
  } else {
    groundElevation_m = x;
  }

  // No host position yet: the aircraft waits at the default start position.
  if (d.position_loopback.latitude_rad + d.position_loopback.longitude_rad == 0.0) {
    d.position.latitude_rad = 0.8341370644776296;
    d.position.longitude_rad = 0.22686618648816992;
    d.position.altitude_m = 431.29199934443614;
    d.position.pitch_rad = 0.04363323129985824;
    d.position.bank_rad = 0.0;
    d.position.heading_rad = 5.934119456780721;
    if (exec_) exec_->GetPropertyManager()->SetDouble("atmosphere/T-sl-dev-F", 0.0);
    std::memcpy(&d.position_loopback, &d.position, sizeof d.position);
    awaitingHostPosition = true;
  } else if (AtomicLoad(d.commendReposition) != 2) {
    // The connector lowers the start request on its first host packet, which
    // brings the host's aircraft into the record.
    awaitingHostPosition = false;
  }
}

double CFDESystem::FdeEngineYawMomentCorrection() const {
  const FDESystemData& d = *block_;
  const double a = std::max(double{d.engine_Params[0].torqueFiltered_pct}, 0.0);
  const double b = std::max(double{d.engine_Params[1].torqueFiltered_pct}, 0.0);
  double c = -(600.0 * a + 600.0 * b);
  const double v = d.flightInstrumentData.IAS_kt;
  if (v < 180.0) c = c * std::fabs(v) / 180.0;
  if (v < 25.0) {
    c = 0.0;
  } else if (v < 100.0) {
    c = c * (v - 25.0) / 75.0;
  }
  return c * d.yawDueToPropwash;
}

void CFDESystem::Update() {
  if (!block_) return;
  BusyScope busy(block_->updateBusy);
  // State 3: the host has the aircraft; the bridge leaves everything alone.
  if (AtomicLoad(block_->commendReposition) == 3) return;
  if (!StatesData_ || !FADEC_ || !electricsData_ || !PCU_ || !FlightControls_ || !Instructor_ || !Fuel_ || !AFCS_ ||
      !Antiice_ || !SharedCockpit_ || !NavData_)
    return;
  // The host connector's prediction moves the same model state between the
  // host's frames; it waits while a pass works on the model.
  std::lock_guard<std::mutex> lock(step_lock_);
  if (!EnsureModelLoaded()) return;

  block_->visionEyepointOffset = Instructor_ ? double{Instructor_->vision_eyepoint_offset} : 0.0;
  if (constructed) {
    SetGroundElevation(block_->reportedAGL_m + 0.01);
    ApplyInputs();
    RepositionOrStep();
    CountAirborneTime();
    FollowHolds();
    WriteStateOutputs();
  }
  WriteEngineAndAirOutputs();
  if (reloadRequest) {
    Reload();
    reloadRequest = 0;
  }
  FinishPass();
}

void CFDESystem::FinishPass() {
  MeasureTransportDelay();
  if (AtomicLoad(block_->commendReposition) == 1) AtomicStore(block_->commendReposition_confirmation, 1);
  UpdateSun();
  ApplyPushback();
  WriteSharedCockpitOutput();
}
