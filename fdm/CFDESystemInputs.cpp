// The bridge's inputs: what the other systems decided, moved into the flight
// model before it steps, and the late inputs that act on the next step.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "fdm/CFDESystem.h"
#include "fdm/FG2StageTurboprop.h"
#include "fdm/FdeFormulas.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "framework/ErrorLog.h"
#include "framework/Random.h"

using flightdynamics::FG2StageTurboprop;
using flightdynamics::FGPropeller;
using flightdynamics::FGTank;

namespace {

// A flight-model input from another system is held to its range; one that is
// no number is not taken and the model keeps the value it has.
constexpr double kBladeAngleLimit_deg = 90.0;
// The aircraft's certified maximum take-off weight, 29,260 kg: no empty
// weight can be more.
constexpr double kMaximumTakeOffWeight_lb = 64507.0;
constexpr double kWindLimit_kt = 400.0;
constexpr double kVerticalWindLimit_kt = 100.0;
// Thrust, fuel-flow and bleed factors are near 1; ten is already none of ours.
constexpr double kCoefficientLimit = 10.0;

double Held(double value, double lowest, double highest, double kept) {
  return std::isfinite(value) ? std::clamp(value, lowest, highest) : kept;
}

constexpr double kKgPerLb = 0.453592;
constexpr double kFpsPerKt = 1.6878098571012;
// Gear legs make ground contact only from this far extended; compared in
// float, as the positions are, so a leg at 0.9 counts as down.
constexpr float kGearDownFraction = 0.9f;
// A failed main gear's contact units sit this much off their loaded place [in].
constexpr double kFailedGearShift_in = 4.5;
constexpr uint8_t kGearFailedSideBit = 0x02;

// The aircraft definition's contact units of the nose, left and right gear.
constexpr int kGearUnits[3][2] = {{0, 8}, {1, 9}, {2, 10}};

// The fuel system's transfer amount, taken and cleared in one locked step so
// that each amount it computes moves fuel once, however many bridge passes
// run before its next pass. The field of the packed block sits at an odd
// address: x86-64's locked exchange is atomic there as long as the eight
// bytes share a cache line (across two it would lock the bus). A field that
// straddles one is read and cleared in two steps, which could lose an amount
// written in between, never apply one twice.
double TakeTransferKg(void* field) {
  uint64_t bits = 0;
  const uint64_t zero = 0;
  if ((reinterpret_cast<uintptr_t>(field) & 63u) <= 56u) {
    uint64_t cleared = zero;
    __atomic_exchange(static_cast<uint64_t*>(field), &cleared, &bits, __ATOMIC_ACQ_REL);
  } else {
    std::memcpy(&bits, field, sizeof bits);
    std::memcpy(field, &zero, sizeof zero);
  }
  double amount = 0.0;
  std::memcpy(&amount, &bits, sizeof amount);
  return std::isfinite(amount) ? amount : 0.0;
}

FGTank* Tank(flightdynamics::FGFDMExec* exec, int t) {
  const flightdynamics::FGPropulsion* p = exec->GetPropulsion();
  return t < p->GetNumTanks() ? p->GetTank(t) : nullptr;
}

}  // namespace

void CFDESystem::ApplyInputs() {
  ApplyControls();
  ApplyGear();
  ApplyQuickStart();
  ApplyEngines();
  ApplyWingCorrections();
  // Nothing in the definition depends on the eye point, so the new offset is
  // only taken as applied.
  if (block_->visionEyepointOffset != block_->visionEyepointOffsetApplied)
    block_->visionEyepointOffsetApplied = block_->visionEyepointOffset;
  ApplyWindAndTurbulence();
}

void CFDESystem::ApplyControls() {
  const FlightControlsOutType& fc = FlightControls_->out;
  flightdynamics::FGFCS* fcs = exec_->GetFCS();
  const bool ap_off = AFCS_->outputs.AP_engaged == 0;
  // Without the autopilot the elevator is damped with the pitch rate.
  double e = fc.Elevator_cmd;
  if (ap_off || AFCS_->pitchChannelFSIDisconnect != 0) e -= 3.0 * block_->position.thetaDot_rps;
  fcs->SetDeCmd(-e);
  double a = fc.Aileron_cmd;
  if (ap_off || AFCS_->rollChannelFSIDisconnect != 0) a *= block_->aileronsEffectiveness;
  fcs->SetDaCmd(std::clamp(a + double{fc.aileronTrim_cmd}, -1.0, 1.0));
  fcs->SetDrCmd(fc.Rudder_cmd * 0.6);
  // Spoilers and extended gear add their drag through the speed brake.
  const double spoilers = double{fc.Spoilers_LI_cmd} + fc.Spoilers_LO_cmd + fc.Spoilers_RI_cmd + fc.Spoilers_RO_cmd;
  const double gear = double{fc.GearPosC} + fc.GearPosL + fc.GearPosR;
  fcs->SetDsbPos(flightdynamics::FGFCS::ofNorm, spoilers / 32.0 + gear * 0.075);
  fcs->SetDsCmd(fc.Steering_cmd);
  fcs->SetLBrake(fc.BrakeL_cmd);
  fcs->SetRBrake(fc.BrakeR_cmd);
  fcs->SetDfPos(flightdynamics::FGFCS::ofDeg, fc.FlapsPos_cmd * 35.0);
}

void CFDESystem::ApplyGear() {
  const flightdynamics::FGGroundReactions* ground = exec_->GetGroundReactions();
  const int units = ground->GetNumGearUnits();
  const FlightControlsOutType& fc = FlightControls_->out;
  const float positions[3] = {fc.GearPosC, fc.GearPosL, fc.GearPosR};
  for (int g = 0; g < 3; ++g) {
    for (int unit : kGearUnits[g]) {
      if (unit >= units) continue;
      flightdynamics::FGLGear* u = ground->GetGearUnit(unit);
      const bool up = positions[g] < kGearDownFraction;
      u->SetGearUp(up);
      u->SetGearDown(!up);
      u->SetGearPos(positions[g]);
    }
  }
  // contactZ holds units 1, 2, 9 and 10 in that order.
  const bool failed[2] = {(FlightControls_->failures.gear_failureL & kGearFailedSideBit) != 0,
                          (FlightControls_->failures.gear_failureR & kGearFailedSideBit) != 0};
  for (int i = 0; i < 4; ++i) {
    const int unit = i < 2 ? 1 + i : 9 + (i - 2);
    if (unit >= units) continue;
    ground->GetGearUnit(unit)->SetLocationZ(contactZ[i] + (failed[i % 2] ? kFailedGearShift_in : 0.0));
  }
  for (int unit = 0; unit < std::min(units, 3); ++unit) ground->GetGearUnit(unit)->SetTirePressure(1.0);
}

void CFDESystem::ApplyQuickStart() {
  if (Instructor_->engineQuickStartRequest == 0) return;
  constexpr double kNH_pct[2] = {64.2, 63.5};
  constexpr double kNHfast_pct[2] = {63.5, 62.5};
  for (int e = 0; e < 2; ++e) {
    if (FG2StageTurboprop* engine = Engine(e).engine) {
      engine->NH = kNH_pct[e];
      engine->NHfast = kNHfast_pct[e];
    }
    if (FADEC_->FADEC_engines[e].CL_in_pos >= 2) {
      if (FGPropeller* prop = Engine(e).prop) prop->SetRPM(std::max(prop->GetRPM(), 1020.0));
      PCU_->PCUs[e].outs_.real_prop_beta = 0.3141592653589793;  // 18 degrees
    }
    PCU_->PCUs[e].outs_.uptrim = 0;
    FADEC_->FADEC_engines[e].uptrim = 0;
  }
  Instructor_->engineQuickStartRequest = 0;
}

void CFDESystem::ApplyEngines() {
  FDESystemData& d = *block_;
  const double density_altitude_ft = exec_->GetAtmosphere()->GetDensityAltitude();
  const double ias_kt = d.flightInstrumentData.IAS_kt;
  const bool is_either_prop_slow =
      FADEC_->FADEC_engines[0].sensors.prop_rpm < 400 || FADEC_->FADEC_engines[1].sensors.prop_rpm < 400;
  const double prop_icing[2] = {Antiice_->outputs.icingLevelPropL, Antiice_->outputs.icingLevelPropR};
  for (int e = 0; e < 2; ++e) {
    const FADEC_engines_type& fadec = FADEC_->FADEC_engines[e];
    const FDEEngineParamsData& params = d.engine_Params[e];
    exec_->GetFCS()->SetThrottleCmd(e, Held(fadec.out.fuel_demand / 16384.0, 0.0, 1.0, exec_->GetFCS()->GetThrottleCmd(e)));
    FG2StageTurboprop* engine = Engine(e).engine;
    FGPropeller* prop = Engine(e).prop;
    if (engine) engine->Cutoff = Fuel_->systems[e].fuelFeed == 0;
    if (prop)
      prop->SetPitch(Held(BladeCommandPitch_deg(PCU_->PCUs[e].outs_.real_prop_beta, ias_kt, is_either_prop_slow),
                          -kBladeAngleLimit_deg, kBladeAngleLimit_deg, prop->GetPitch()));
    if (engine) {
      engine->SetStarter(electricsData_->out.dcgen_starter_operating[e] != 0);
      engine->Ignition = fadec.out.ignition;
    }
    if (prop) {
      prop->CtFactor = Held(PropellerCtFactor(prop_icing[e], params.propRPM, density_altitude_ft, params.torque_pct,
                                              d.prop_J[e]),
                            0.0, kCoefficientLimit, prop->CtFactor);
      prop->CtOffset = Held(PropellerCtOffset(params.propRPM, ias_kt, params.torqueFiltered_pct), -kCoefficientLimit,
                            kCoefficientLimit, prop->CtOffset);
    }
    if (e == 0) TransferFuel();
    if (engine) {
      engine->BleedDemand = Held(d.bleedDemand[e], 0.0, kCoefficientLimit, engine->BleedDemand);
      engine->FuelFlowFactor = Held(EngineFuelFlowFactor(density_altitude_ft, params.torque_pct, ias_kt), 0.0,
                                    kCoefficientLimit, engine->FuelFlowFactor);
    }
  }

  // The APU burns from the left tank while the model flies.
  if (d.modelFreeze == 0 && std::atomic_ref<uint8_t>(d.commendReposition).load() == 0 &&
      electricsData_->APU.runningValue > 0.0) {
    if (FGTank* tank = Tank(exec_, 0))
      tank->SetContents(tank->GetContents() - electricsData_->APU.runningValue * 0.5669905 / 450000.0);
  }
}

void CFDESystem::TransferFuel() {
  const double transfer_kg =
      TakeTransferKg(reinterpret_cast<unsigned char*>(Fuel_) + offsetof(FuelSystemData, fuel_to_transfer));
  if (transfer_kg == 0.0) return;
  // Added to what the tanks hold now, so the fuel the engines burned since
  // the fuel system's last pass stays burned.
  const double sign[2] = {1.0, -1.0};
  for (int t = 0; t < 2; ++t) {
    FGTank* tank = Tank(exec_, t);
    if (!tank) continue;
    const double contents_lbs = tank->GetContents() + sign[t] * transfer_kg / kKgPerLb;
    tank->SetContents(std::clamp(contents_lbs, 0.0, tank->GetCapacity()));
    Fuel_->systems[t].FuelQuantity_Kgs = tank->GetContents() * kKgPerLb;
  }
}

void CFDESystem::ApplyWingCorrections() {
  FDESystemData& d = *block_;
  // Propwash lift, weaker while the propellers turn slowly.
  double addition[2];
  for (int e = 0; e < 2; ++e) {
    double v = d.prop_Thrust[e] * propwashLiftGain;
    if (!(v > 0.0)) v = 0.0;
    const double rpm = d.engine_Params[e].propRPM;
    if (rpm < 800.0) v *= std::max(rpm, 170.0) / 800.0;
    addition[e] = std::clamp(v, -0.1, 1.0);
  }
  // With an engine below idle the wing keeps the stronger side's lift on both.
  if (d.engine_Params[0].NH_pct < 50.0 || d.engine_Params[1].NH_pct < 50.0)
    addition[0] = addition[1] = std::max(addition[0], addition[1]);
  wingLiftAdditionLeft = addition[0];
  wingLiftAdditionRight = addition[1];

  // Stall buffet, a filtered noise on each wing's lift.
  const double alpha_rad = d.flightInstrumentData.alpha_rad;
  if (alpha_rad >= 0.19198621771937624 && alpha_rad <= 0.6981317007977318) {
    const double amplitude = BuffetCurve.Evaluate(alpha_rad * 57.29577951308232);
    auto next = [&](double buffet) {
      const double r = (random_->Next() % 20000) - 10000;
      return (2.0 * buffet + r * 0.0001 * amplitude) / 3.0;
    };
    buffetLeft = next(buffetLeft);
    buffetRight = next(buffetRight);
    wingLiftAdditionLeft += buffetLeft * d.flightInstrumentData.IAS_kt * 0.0125;
    wingLiftAdditionRight += buffetRight * d.flightInstrumentData.IAS_kt * 0.0125;
  } else {
    buffetLeft = buffetRight = 0.0;
  }

  // Ice: less lift, more drag. The icing levels run well above 1, so each
  // drag factor is held at 3.
  constexpr double kMaxDragFactor = 3.0;
  const AntiiceOutputsType& ice = Antiice_->outputs;
  wingLiftFactorLeft = wingLiftFactorRight = wingDragFactorLeft = wingDragFactorRight = 1.0;
  if (ice.icingLevelWingL != 0.0) {
    wingLiftFactorLeft = 1.0 - 0.3 * ice.icingLevelWingL;
    wingDragFactorLeft = 1.0 + 0.4 * ice.icingLevelWingL;
  }
  if (ice.icingLevelWingR != 0.0) {
    wingLiftFactorRight = 1.0 - 0.3 * ice.icingLevelWingR;
    wingDragFactorRight = 1.0 + 0.4 * ice.icingLevelWingR;
  }
  if (ice.icingLevelAmbient != 0.0) wingDragFactorLeft = wingDragFactorRight = 1.0 + 0.1 * ice.icingLevelAmbient;
  wingDragFactorLeft = std::min(wingDragFactorLeft, kMaxDragFactor);
  wingDragFactorRight = std::min(wingDragFactorRight, kMaxDragFactor);
}

void CFDESystem::ApplyWindAndTurbulence() {
  FDESystemData& d = *block_;
  const FDEEnvironmentalData& env = d.environmentalData;
  flightdynamics::FGAtmosphere* atmosphere = exec_->GetAtmosphere();
  // The host's wind is taken only when it is a number; the last one stays otherwise.
  const bool is_wind_finite =
      std::isfinite(env.windDirection_dgr) && std::isfinite(env.windSpeed_kt) && std::isfinite(env.verticalWind_kt);
  if (std::atomic_ref<uint8_t>(d.commendReposition).load() == 0 && is_wind_finite &&
      (env.windDirection_dgr != lastWindDirection || env.windSpeed_kt != lastWindSpeed)) {
    // Whatever system set it, no wind the model meets is faster than these.
    const double s = std::clamp(env.windSpeed_kt, -kWindLimit_kt, kWindLimit_kt) * kFpsPerKt;
    const double dir = std::fmod(env.windDirection_dgr, 360.0) * 0.017453292222222222;
    windNorth_fps = std::cos(dir) * s;
    windEast_fps = std::sin(dir) * s;
    windDown_fps = std::clamp(env.verticalWind_kt, -kVerticalWindLimit_kt, kVerticalWindLimit_kt) * kFpsPerKt;
    // The host gives the direction the wind blows from; the model wants the
    // direction it blows to.
    atmosphere->SetWindNED(-windNorth_fps, -windEast_fps, windDown_fps);
    lastWindDirection = env.windDirection_dgr;
    lastWindSpeed = env.windSpeed_kt;
  }

  double r[4] = {};
  if (env.turbulenceLevel > 5)
    for (double& value : r) value = (random_->Next() - 16383.5) / 16383.5;
  const TurbulenceOutput t = StepTurbulence(turbulenceFilter, env.turbulenceLevel, r);
  const double n = windNorth_fps + t.north_fps, e = windEast_fps + t.east_fps, down = windDown_fps + t.down_fps;
  atmosphere->SetTurbPQR(1, t.p_rps);
  atmosphere->SetTurbPQR(2, t.q_rps);
  atmosphere->SetTurbPQR(3, t.r_rps);
  atmosphere->SetWindNED(-n, -e, down);

  // The lift factors are held here, after every correction.
  wingLiftFactorLeft = std::clamp(wingLiftFactorLeft, 0.1, 2.0);
  wingLiftFactorRight = std::clamp(wingLiftFactorRight, 0.1, 2.0);
}

void CFDESystem::ApplyLateInputs() {
  FDESystemData& d = *block_;
  if (Instructor_->empty_weight_set != 0.0) {
    // An empty weight the structure cannot have (none, or more than the
    // whole aircraft may weigh at take-off) would throw the model through its
    // gear and stop its time: refused, the weight stays.
    const double weight_lb = Instructor_->empty_weight_set;
    if (std::isfinite(weight_lb) && weight_lb > 0.0 && weight_lb <= kMaximumTakeOffWeight_lb) {
      exec_->GetMassBalance()->SetEmptyWeight(weight_lb);
    } else {
      char line[160];
      std::snprintf(line, sizeof line, "CFDESystem: instructor empty weight %g lb refused (0 to %.0f lb)", weight_lb,
                    kMaximumTakeOffWeight_lb);
      LogBaseError(line);
    }
    Instructor_->empty_weight_set = 0.0;
  }

  FDEEnvironmentalData& env = d.environmentalData;
  flightdynamics::FGAtmosphere* atmosphere = exec_->GetAtmosphere();
  if (env.hostOAT_C != lastHostOAT && std::isfinite(env.hostOAT_C)) {
    const double std_R = atmosphere->GetStdTemperature(d.position.altitude_m * 3.2808399);
    atmosphere->SetDeltaT(CelsiusToRankine(env.hostOAT_C) - std_R);
    lastHostOAT = env.hostOAT_C;
  }
  // State 2 is the parked default start no host packet has placed yet.
  if (AtomicLoad(d.commendReposition) != 2) isAtmosphereSetByHost = true;

  // A slave seat flies in the master's pressure; a master hands its own on.
  if (IsSharedCockpitSlave()) {
    d.hostSeaLevelPressure_hPa = SharedCockpit_->masterEnv.sea_level_pressure_hpa;
  } else {
    SharedCockpit_->masterEnv.sea_level_pressure_hpa = static_cast<float>(d.hostSeaLevelPressure_hPa);
  }
  const double host_hPa = d.hostSeaLevelPressure_hPa;
  if (host_hPa != 0.0 && std::isfinite(host_hPa)) {
    env.QNH_hPa =
        std::atomic_ref<uint8_t>(d.commendReposition).load() == 0 ? (500.0 * env.QNH_hPa + host_hPa) / 501.0 : host_hPa;
  }
  atmosphere->SetSLPressureDev((env.QNH_hPa - 1013.0) * 2.08854342);
}

void CFDESystem::ApplyPushback() {
  const FDESystemData& d = *block_;
  externalForce = d.FSI_apply_pushback_speed_active != 0
                      ? std::clamp(-1000.0 * (d.FSI_apply_pushback_speed - d.GS), -5000.0, 5000.0)
                      : 0.0;
  if (!std::isfinite(externalForce)) externalForce = 0.0;
}
