/*
 * Passes mass, fuel, landing-gear and position requests on to the flight model that the bridge
 * holds. Calls that need the model get it through LoadedModel, or through GearUnit for a wheel,
 * and otherwise answer zero, false or an empty pose, or do nothing. Setters also drop numbers that
 * are not finite. No call here takes the step lock; StepLock only hands the bridge's mutex to the
 * caller.
 */
#include "host/connector/FDEFlightModelLink.h"

#include <algorithm>
#include <cmath>

#include "fdm/CFDESystem.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"

namespace {

flightdynamics::FGFDMExec* LoadedModel(const CFDESystem& bridge) {
  flightdynamics::FGFDMExec* exec = bridge.FlightModel();
  // An executive without a loaded model counts as absent, so callers need just one null test.
  return exec && exec->ModelLoaded() ? exec : nullptr;
}

const flightdynamics::FGLGear* GearUnit(const CFDESystem& bridge, int unit) {
  const flightdynamics::FGFDMExec* exec = LoadedModel(bridge);
  // Valid units run from 0 to the count minus 1; others give null, which callers turn into false
  // or zero.
  if (!exec || unit < 0 || unit >= exec->GetGroundReactions()->GetNumGearUnits()) return nullptr;
  return exec->GetGroundReactions()->GetGearUnit(unit);
}

}  // namespace

int FDEFlightModelLink::PointMassCount() const {
  const flightdynamics::FGFDMExec* exec = LoadedModel(bridge_);
  return exec ? static_cast<int>(exec->GetMassBalance()->GetNumPointMasses()) : 0;
}

double FDEFlightModelLink::PointMassWeight_lbs(int index) const {
  const flightdynamics::FGFDMExec* exec = LoadedModel(bridge_);
  if (!exec || index < 0 || index >= PointMassCount()) return 0.0;
  return exec->GetMassBalance()->GetPointMassWeight(index);
}

void FDEFlightModelLink::SetPointMassWeight_lbs(int index, double weight_lbs) {
  flightdynamics::FGFDMExec* exec = LoadedModel(bridge_);
  // NaN must be stopped here, because std::max would pass it through. A negative weight becomes 0.
  if (!exec || index < 0 || index >= PointMassCount() || !std::isfinite(weight_lbs)) return;
  exec->GetMassBalance()->SetPointMassWeight(index, std::max(weight_lbs, 0.0));
}

int FDEFlightModelLink::TankCount() const {
  const flightdynamics::FGFDMExec* exec = LoadedModel(bridge_);
  return exec ? exec->GetPropulsion()->GetNumTanks() : 0;
}

void FDEFlightModelLink::SetTankContents_lbs(int tank, double contents_lbs) {
  flightdynamics::FGFDMExec* exec = LoadedModel(bridge_);
  if (!exec || tank < 0 || tank >= TankCount() || !std::isfinite(contents_lbs)) return;
  flightdynamics::FGTank* t = exec->GetPropulsion()->GetTank(tank);
  // With a capacity of 5000, a request for 6000 fills the tank to 5000 and one for -10 empties it.
  t->SetContents(std::clamp(contents_lbs, 0.0, t->GetCapacity()));
}

bool FDEFlightModelLink::HasWeightOnWheels(int gear_unit) const {
  const flightdynamics::FGLGear* unit = GearUnit(bridge_, gear_unit);
  return unit && unit->GetWOW();
}

std::array<double, 3> FDEFlightModelLink::WheelVelocity_fps(int gear_unit) const {
  const flightdynamics::FGLGear* unit = GearUnit(bridge_, gear_unit);
  return {unit ? unit->GetWheelSpeed() : 0.0, 0.0, 0.0};
}

double FDEFlightModelLink::LocationRateY_fps() const {
  const flightdynamics::FGFDMExec* exec = LoadedModel(bridge_);
  return exec ? exec->GetPropagate()->GetLocationDot(2) : 0.0;
}

void FDEFlightModelLink::ShiftPropagation(double dt_s) {
  flightdynamics::FGFDMExec* exec = LoadedModel(bridge_);
  if (exec && std::isfinite(dt_s)) CFDESystem::ShiftPropagation(*exec->GetPropagate(), dt_s, true);
}

// Goes straight to the bridge, with no test for a loaded model.
double FDEFlightModelLink::TakeTimeSinceFrame_s() { return bridge_.TakeTimeSinceFrame_s(); }

FlightModelLink::Pose FDEFlightModelLink::CurrentPose() const {
  const flightdynamics::FGFDMExec* exec = LoadedModel(bridge_);
  if (!exec) return {};
  const flightdynamics::FGPropagate& p = *exec->GetPropagate();
  // Filled by position, with the Euler angles in the order 2, 1, 3, so this list must match the
  // order of Pose's fields.
  return {p.GetLatitude(), p.GetLongitude(), p.GetRadius(), p.GetSeaLevelRadius(),
          p.GetEuler(2),   p.GetEuler(1),    p.GetEuler(3)};
}

std::mutex& FDEFlightModelLink::StepLock() { return bridge_.StepLock(); }
