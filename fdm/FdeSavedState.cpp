#include "fdm/FdeSavedState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "blocks/FDESystemData.h"
#include "fdm/CFDESystem.h"
#include "fdm/FG2StageTurboprop.h"
#include "fdm/FlightModelHandles.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"

using flightdynamics::FG2StageTurboprop;
using flightdynamics::FGFDMExec;
using flightdynamics::FGLGear;
using flightdynamics::FGPropeller;

namespace {

constexpr uint16_t kRecordBytes = sizeof(FdeStateRecord);

FG2StageTurboprop* Engine(FGFDMExec* exec, int e) {
  flightdynamics::FGPropulsion* propulsion = exec ? exec->GetPropulsion() : nullptr;
  if (!propulsion || e >= static_cast<int>(propulsion->GetNumEngines())) return nullptr;
  return dynamic_cast<FG2StageTurboprop*>(propulsion->GetEngine(e));
}

FGLGear* Contact(FGFDMExec* exec, int i) {
  flightdynamics::FGGroundReactions* ground = exec ? exec->GetGroundReactions() : nullptr;
  if (!ground || i >= ground->GetNumGearUnits()) return nullptr;
  return ground->GetGearUnit(i);
}

FGFDMExec* FlightModel(const FDESystemData& d) { return FlightModelHandles::Resolve(d.flightModel); }

// The situation service calls from its own thread: the bridge's step lock
// keeps a pass from integrating the engines and contacts while they are
// read or written. Without a bridge there is no pass to wait for.
std::unique_lock<std::mutex> LockSteps(CProp* registry) {
  CFDESystem* bridge = registry->get<CFDESystem>(CFDESystem::kInstanceKey);
  return bridge ? std::unique_lock<std::mutex>(bridge->StepLock()) : std::unique_lock<std::mutex>();
}

void CopyPosition(FDESystemData& d) { std::memcpy(&d.position_loopback, &d.position, sizeof d.position); }

FdeEngineStateRecord SaveEngine(FG2StageTurboprop* engine) {
  FdeEngineStateRecord r{};
  if (!engine) return r;  // an aircraft without this engine saves zeros
  r.ITT = engine->ITT;
  r.Ignition = engine->Ignition;
  r.NHfast = engine->NHfast;
  r.NH = engine->NH;
  r.NLfast = engine->NLfast;
  r.NL = engine->NL;
  r.OilPressure_psi = engine->OilPressure_psi;
  r.OilTemp_degK = engine->OilTemp_degK;
  r.Combustion = engine->Combustion;
  r.Cutoff = engine->Cutoff;
  r.EngineRPM = engine->EngineRPM;
  r.Seized = engine->Seized;
  r.Stalled = engine->Stalled;
  r.Starter = engine->GetStarter();
  r.TAT = engine->TAT;
  r.Throttle = engine->GetThrottle();
  r.ThrottlePos = engine->ThrottlePos;
  if (auto* propeller = dynamic_cast<FGPropeller*>(engine->GetThruster())) {
    r.Feathered = propeller->GetFeather();
    r.RPM = propeller->GetRPM();
    r.ExcessTorque = propeller->GetExcessTorque();
    r.ActualPitch = propeller->GetActualPitch();
    r.Pitch = propeller->GetPitch();
  }
  return r;
}

// What a load mends, reported in one log line.
struct LoadCounts {
  int32_t not_finite = 0;
  int32_t held = 0;
  int32_t flags_mended = 0;
};

// A non-finite saved value is not applied: the member keeps its value. A
// finite one is held to what the quantity can physically be, so that a
// record from another machine or a damaged disk cannot give the model a
// spool speed of 1e306 that turns into NaN a step later.
void TakeDouble(double& member, double saved, double lowest, double highest, LoadCounts& counts) {
  if (!std::isfinite(saved)) {
    ++counts.not_finite;
    return;
  }
  member = std::clamp(saved, lowest, highest);
  if (member != saved) ++counts.held;
}

// Physical ranges of the saved values. Spool and shaft speeds run to 150 % of
// their maxima; a propeller without a governed maximum gets a generous one.
constexpr double kOverspeedFactor = 1.5;
constexpr double kUngovernedMaxRpm = 10000.0;
constexpr double kLowestTemperature_degc = -273.15;  // a model that never ran holds 0 K
constexpr double kHighestItt_degc = 1500.0;
constexpr double kHighestTat_degc = 150.0;
constexpr double kKelvinOffset = 273.15;
constexpr double kHighestOilTemp_degc = 300.0;
constexpr double kHighestOilPressure_psi = 500.0;
constexpr double kHighestBladeAngle_deg = 90.0;
constexpr double kExcessTorqueLimit_ftlbf = 1.0e7;  // a starting shaft barely turns

// Any non-zero flag byte reads as set.
bool TakeFlag(uint8_t saved, LoadCounts& counts) {
  if (saved > 1) ++counts.flags_mended;
  return saved != 0;
}

void LoadEngine(FG2StageTurboprop* engine, const FdeEngineStateRecord& r, LoadCounts& counts) {
  if (!engine) return;
  auto* propeller = dynamic_cast<FGPropeller*>(engine->GetThruster());
  const double max_nh = kOverspeedFactor * engine->MaxNH, max_nl = kOverspeedFactor * engine->MaxNL;
  const double governed_rpm = propeller ? std::max(propeller->MaxRPM, propeller->MinRPM) : 0.0;
  const double max_prop_rpm = kOverspeedFactor * (governed_rpm > 0.0 ? governed_rpm : kUngovernedMaxRpm);
  const double gear_ratio = engine->GetThruster() ? std::abs(engine->GetThruster()->GetGearRatio()) : 1.0;
  TakeDouble(engine->ITT, r.ITT, kLowestTemperature_degc, kHighestItt_degc, counts);
  engine->Ignition = r.Ignition;
  TakeDouble(engine->NHfast, r.NHfast, 0.0, max_nh, counts);
  TakeDouble(engine->NH, r.NH, 0.0, max_nh, counts);
  TakeDouble(engine->NLfast, r.NLfast, 0.0, max_nl, counts);
  TakeDouble(engine->NL, r.NL, 0.0, max_nl, counts);
  TakeDouble(engine->OilPressure_psi, r.OilPressure_psi, 0.0, kHighestOilPressure_psi, counts);
  TakeDouble(engine->OilTemp_degK, r.OilTemp_degK, kLowestTemperature_degc + kKelvinOffset,
             kHighestOilTemp_degc + kKelvinOffset, counts);
  engine->Combustion = TakeFlag(r.Combustion, counts);
  engine->Cutoff = TakeFlag(r.Cutoff, counts);
  TakeDouble(engine->EngineRPM, r.EngineRPM, 0.0, max_prop_rpm * std::max(gear_ratio, 1.0), counts);
  engine->Seized = TakeFlag(r.Seized, counts);
  engine->Stalled = TakeFlag(r.Stalled, counts);
  engine->SetStarter(TakeFlag(r.Starter, counts));
  TakeDouble(engine->TAT, r.TAT, kLowestTemperature_degc, kHighestTat_degc, counts);
  double throttle = engine->GetThrottle();
  TakeDouble(throttle, r.Throttle, -1.0, 1.0, counts);
  engine->SetThrottle(throttle);
  TakeDouble(engine->ThrottlePos, r.ThrottlePos, -1.0, 1.0, counts);
  if (propeller) {
    propeller->SetFeather(TakeFlag(r.Feathered, counts));
    double rpm = propeller->GetRPM();
    TakeDouble(rpm, r.RPM, 0.0, max_prop_rpm, counts);
    propeller->SetRPM(rpm);
    double torque = propeller->GetExcessTorque(), actual = propeller->GetActualPitch(), pitch = propeller->GetPitch();
    TakeDouble(torque, r.ExcessTorque, -kExcessTorqueLimit_ftlbf, kExcessTorqueLimit_ftlbf, counts);
    TakeDouble(actual, r.ActualPitch, -kHighestBladeAngle_deg, kHighestBladeAngle_deg, counts);
    TakeDouble(pitch, r.Pitch, -kHighestBladeAngle_deg, kHighestBladeAngle_deg, counts);
    propeller->SetExcessTorque(torque);
    propeller->SetActualPitch(actual);
    propeller->SetPitch(pitch);
  }
}

}  // namespace

uint16_t FdeSaveState(void* buffer, uint32_t capacity, CProp* registry) {
  FDESystemData* d = GetFDESystemData(registry);
  if (!d) return 0;
  CopyPosition(*d);
  if (!buffer) return kRecordBytes;
  if (static_cast<uint16_t>(capacity) < kRecordBytes) {
    LogBaseError("fdeSystem: not enough space to save state");
    return 0;
  }

  std::unique_lock<std::mutex> lock = LockSteps(registry);
  FGFDMExec* exec = FlightModel(*d);
  FdeStateRecord record{};
  for (int e = 0; e < 2; ++e) record.engines[e] = SaveEngine(Engine(exec, e));
  for (int i = 0; i < 3; ++i) {
    const FGLGear* unit = Contact(exec, i);
    record.wow[i] = unit && unit->GetWOW() ? 1 : 0;
  }
  std::memcpy(buffer, &record, kRecordBytes);

  // The model goes back to where it was when the state was taken until the
  // host connector completes the reposition handshake.
  std::atomic_ref<uint8_t>(d->commendReposition).store(1);
  CopyPosition(*d);
  return kRecordBytes;
}

uint16_t FdeLoadState(void* buffer, uint32_t capacity, CProp* registry) {
  if (!buffer) return kRecordBytes;
  if (static_cast<uint16_t>(capacity) < kRecordBytes) {
    LogBaseError("fdeSystem: not enough space to load  state");
    return 0;
  }
  FDESystemData* d = GetFDESystemData(registry);
  if (!d) return 0;

  FdeStateRecord record;
  std::memcpy(&record, buffer, kRecordBytes);
  std::unique_lock<std::mutex> lock = LockSteps(registry);
  FGFDMExec* exec = FlightModel(*d);
  LoadCounts counts;
  for (int e = 0; e < 2; ++e) LoadEngine(Engine(exec, e), record.engines[e], counts);
  for (int i = 0; i < 3; ++i) {
    const bool wow = TakeFlag(record.wow[i], counts);
    if (FGLGear* unit = Contact(exec, i)) unit->SetWOW(wow);
  }
  if (counts.not_finite != 0 || counts.held != 0 || counts.flags_mended != 0)
    LogBaseError(
        "fdeSystem: loaded state had values not finite (kept), values out of their range (held) and flag bytes "
        "read as set",
        counts.not_finite, counts.held, counts.flags_mended);
  return kRecordBytes;
}
