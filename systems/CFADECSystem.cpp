#include "systems/CFADECSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/OilSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fdm/FG2StageTurboprop.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/math/FGTable.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "fdm/FlightModelHandles.h"
#include "framework/AtomicBytes.h"
#include "framework/SaturatingCast.h"
#include "systems/FADECBladeCommand.h"
#include "systems/FADECControlLaws.h"
#include "systems/FADECFuelDemand.h"
#include "systems/FADECRatings.h"
#include "systems/FADECLimits.h"

namespace {

// The bridge registers its executive in this table; the block holds the handle.
using ExecutiveHandles = FlightModelHandles;

// Tiller deflection -> lever-angle offset [degrees] for steering by thrust.
constexpr LookupCurve TaxiDifferentialThrustCurve = {
    {-0.75, -0.2, 0, 0.2, 0.75, 0.75, 0.75, 0.75},
    {-3, 0, 0, 0, 2, 2, 2, 2},
};
// NH [%] -> factor on the NL indication, which reads 0 until the engine turns.
constexpr LookupCurve NlScaleCurve = {
    {0, 30, 60, 60, 60, 60, 60, 60},
    {0, 0, 1, 1, 1, 1, 1, 1},
};

constexpr uint32_t kFailureFuelShutOff = 1u << 0;
constexpr uint32_t kFailureUnpowered = 1u << 4;
constexpr uint8_t kBreakerLoad = 63;
constexpr double kSelfPoweredNhPct = 20.0;
constexpr double kTaxiThrustMinNhPct = 40.0;
constexpr double kControlLockMaxDgr = 46.5;
constexpr double kIdleNhTargetPct = 64.1;
constexpr int kNhUnderSpeedPropRpm = 600;
constexpr double kPropUnderSpeedTargetRpm = 660.0;
constexpr double kSpeedTargetRisePerPassRpm = 200.0 * fadec::kPass_s;  // 200 rpm a second
constexpr double kEngineAtIdleNhPct = 59.8;
constexpr double kFuelOnMinNhPct = 15.0;
constexpr double kMinOilPressurePsi = 55.0;
constexpr double kMinFeedTankKg = 5.0;
constexpr double kIntakeIceLimit = 0.75;
constexpr double kOverTemperatureC = 910.0;
constexpr uint16_t kOverTemperaturePasses = 512;
constexpr double kEngineStoppedFlowPph = 1.0;
constexpr uint8_t kOverrideHoldPasses = 16;
constexpr double kMinNhReadPct = 4.0;
constexpr double kMaxTorqueReadPct = 175.0;
// The torque reading's filter, over about 0.8 s as the flight model's own.
constexpr double kTorqueFilterPasses = 25.0;

// Start panel.
constexpr int kStarterBreakerRow = 6, kStarterBreakerColumn = 8;
constexpr double kStartAbortNhPct = 48.0;
constexpr double kStarterCutOutNhPct = 60.0;
constexpr double kStartCompleteNhPct = 50.0;
constexpr int32_t kStartTimerPasses = 420;
constexpr uint16_t kSelectorClickSoundId = 2;
constexpr sound3DPosType kStartSelectorPosition = {1.0, 0.7, -1.4};

// A cockpit request byte, read on this thread while the host thread writes it.
// Clears a request only when it still holds the value it was taken with, so a
// new request written meanwhile is not lost.
void ConsumeRequest(uint8_t& request, uint8_t taken) {
  std::atomic_ref<uint8_t>(request).compare_exchange_strong(taken, 0);
}

// The curve read backwards: the same interpolation with x and y exchanged.
double EvaluateReverse(const LookupCurve& curve, double value) {
  LookupCurve reversed;
  for (int i = 0; i < 8; ++i) {
    reversed.x[i] = curve.y[i];
    reversed.y[i] = curve.x[i];
  }
  return reversed.Evaluate(value);
}

}  // namespace

CFADECSystem::CFADECSystem(CProp* registry, Random15& random)
    : BlockSystem(registry, 4),
      random_(random),
      states_(GetStatesSystemData(registry)),
      airdata_(GetAirdataSystemData(registry)),
      electrics_(GetElectricalSystemData(registry)),
      oil_(GetOilSystemData(registry)),
      fire_(GetFireSystemData(registry)),
      fde_(GetFDESystemData(registry)),
      pcu_(GetPCUSystemData(registry)),
      antiice_(GetAntiiceSystemData(registry)),
      sound_(GetSoundSystemData(registry)),
      pseu_(GetPSEUSystemData(registry)),
      flight_controls_(GetFlightControlsSystemData(registry)),
      fuel_(GetFuelSystemData(registry)),
      shared_cockpit_(GetSharedCockpitSystemData(registry)) {
  if (block_) Reset();
  constructed = 1;
}

int CFADECSystem::Index(const FADEC_engines_type& e) const { return &e == &block_->FADEC_engines[1] ? 1 : 0; }

void CFADECSystem::Reset() {
  ResetEngine(block_->FADEC_engines[0]);
  ResetEngine(block_->FADEC_engines[1]);
}

void CFADECSystem::ResetEngine(FADEC_engines_type& e) {
  e.engine_rating_mode = 0;
  e.engine_rating_procent = 0;
  e.limits.oil_temp_min = 0.0;
  e.sensors = {};
  e.bleed_mode = 3;
  // A random start, so that the two propellers do not turn in step.
  e.prop_rotation = static_cast<uint16_t>(random_.Next() % 256);
}

void CFADECSystem::Update() {
  if (!block_ || !states_ || !airdata_ || !electrics_ || !oil_ || !fire_ || !fde_ || !pcu_ || !antiice_ ||
      !sound_ || !pseu_ || !flight_controls_ || !fuel_ || !shared_cockpit_)
    return;
  if (fde_->modelLoaded != 0) UpdateEngines();
}

void CFADECSystem::UpdateEngines() {
  uint8_t& global = block_->controls.global_engine_rating_mode_override_requested;
  const uint8_t g = global;
  if (g != lastGlobalOverride) {
    block_->FADEC_engines[0].engine_rating_mode_override_requested = g;
    block_->FADEC_engines[1].engine_rating_mode_override_requested = g;
    if (g != 0) overrideClearCountdown = kOverrideHoldPasses;
  }
  lastGlobalOverride = g;
  if (overrideClearCountdown != 0) {
    --overrideClearCountdown;
    if (overrideClearCountdown == 1) global = 0;
  }
  UpdateEngine(block_->FADEC_engines[0]);
  UpdateEngine(block_->FADEC_engines[1]);
}

void CFADECSystem::UpdateEngine(FADEC_engines_type& e) {
  ++e.pass_count;
  if (e.pass_count % 64 != 0) UpdatePowerAvailable(e);
  ReadControlInputs(e);
  if (e.FADEC_electrical_power_available) {
    e.FADEC_failure &= ~kFailureUnpowered;
    ReadEngineSensors(e);
    UpdateStartLogic(e);
    ComputeControlLaws(e);
    SelectFuelDemand(e);
    UpdatePropPitchCommand(e);
    UpdateTemperatureBand(e);
    if (e.pass_count % 32 != 0) UpdateRatingLimits(e);
    return;
  }
  // Unpowered: the engine runs down; the blade command keeps its last value.
  e.out.fuel_demand = 0.0;
  e.out.fuel_on = 0.0;
  e.out.starter = 0;
  e.out.ignition = 0;
  e.FADEC_failure |= kFailureUnpowered;
  const uint8_t own_selector = Index(e) == 0 ? 1 : 2;
  if (e.FADEC_starter_power_available && block_->start_selector == own_selector) block_->start_selector = 0;
}

void CFADECSystem::UpdatePowerAvailable(FADEC_engines_type& e) {
  const int column = Index(e) == 0 ? 9 : 10;
  electricsCBType& left = electrics_->CBs.LeftDC[4][column];
  electricsCBType& right = electrics_->CBs.RightDC[4][column];
  left.load = kBreakerLoad;
  right.load = kBreakerLoad;
  // Above 20 % NH the engine's own generator feeds its FADEC. NH is read only
  // on powered passes, so an unpowered FADEC judges by its last reading.
  e.FADEC_electrical_power_available =
      (left.powered != 0 || right.powered != 0 || e.sensors.Nh > kSelfPoweredNhPct) ? 1 : 0;
}

void CFADECSystem::ReadControlInputs(FADEC_engines_type& e) {
  const int i = Index(e);
  if (block_->QTGEngineControl == 0) {
    // A slave seat's levers are the master's; every other seat publishes its
    // own for a peer. A peer's angle that is not finite is not taken.
    if (IsEngineSlave()) {
      const float peer = shared_cockpit_->SCPower.power_lever_angle[i];
      if (std::isfinite(peer)) leverAngle_dgr[i] = peer;
    } else {
      leverAngle_dgr[i] = block_->PL_curve[i].Evaluate(static_cast<double>(e.controls.throttle));
      shared_cockpit_->SCPower.power_lever_angle[i] = static_cast<float>(leverAngle_dgr[i]);
    }
    double pl = leverAngle_dgr[i];

    const FADEC_engines_type& e0 = block_->FADEC_engines[0];
    const FADEC_engines_type& e1 = block_->FADEC_engines[1];
    if (pseu_->outputs.WOW != 0 && block_->auto_differential_thrust_on_taxi != 0 &&
        e0.sensors.Nh > kTaxiThrustMinNhPct && e1.sensors.Nh > kTaxiThrustMinNhPct) {
      const double tiller = FiniteOr(flight_controls_->sensors.Tiller, 0.0);
      const double d = TaxiDifferentialThrustCurve.Evaluate(tiller);
      pl += i == 0 ? d : -d;
    }
    if (flight_controls_->sensors.controlLockOn != 0) pl = std::min(pl, kControlLockMaxDgr);
    e.PL_in_dgr = pl;

    const LookupCurve& cl_curve = block_->CL_curve[i];
    uint8_t p = SaturatingCast<uint8_t>(std::floor(cl_curve.Evaluate(static_cast<double>(e.controls.prop)) + 0.5));
    if (p != lastRawCLPos[i]) {
      e.CL_in_pos = p;  // the lever moved
    } else if (e.CL_in_pos != p) {
      // Set from elsewhere (a cockpit click) while the raw input stood still:
      // the raw input follows the position.
      p = e.CL_in_pos;
      const double raw = EvaluateReverse(cl_curve, p);
      e.controls.prop = raw > 0.0 ? SaturatingCast<int32_t>(raw) : 0;
    }
    lastRawCLPos[i] = p;
  }
  e.CL_changed = e.CL_in_pos != e.CL_prev_pos ? 1 : 0;
  e.CL_prev_pos = e.CL_in_pos;
  // The autofeather test must see a lever change on every pass it runs.
  const uint16_t af_test = pcu_->AF_test_counter;
  if (af_test >= 1 && af_test <= 31) e.CL_changed = 1;
}

void CFADECSystem::ReadEngineSensors(FADEC_engines_type& e) {
  const int i = Index(e);
  const FDEEngineParamsData p = fde_->engine_Params[i];
  FADEC_engines_type_engine_sensors s = e.sensors;
  s.FF = FiniteOr(p.FF_pph, s.FF);
  if (std::isfinite(p.fuelQuantity_lbs)) s.fuel_quantity = SaturatingCast<int16_t>(p.fuelQuantity_lbs);
  s.engine_base_temp = FiniteOr(p.engineBaseTemp_C, s.engine_base_temp);
  s.ITT = FiniteOr(p.ITT_C, s.ITT);
  if (std::isfinite(p.NH_pct)) {
    s.Nh = p.NH_pct < kMinNhReadPct ? 0.0 : p.NH_pct;
    // The scale takes the NH as given, before small values read 0.
    s.NL = FiniteOr(p.NL_pct * NlScaleCurve.Evaluate(p.NH_pct), s.NL);
  }
  s.Nh_target = FiniteOr(p.NHfast_pct, s.Nh_target);
  s.NL_raw = FiniteOr(p.NLraw_pct, s.NL_raw);
  if (std::isfinite(p.propRPM)) s.prop_rpm = SaturatingCast<int16_t>(std::floor(p.propRPM + 0.5));
  // The torque is measured on the engine's shaft: the propeller's air load
  // and what speeds the propeller up. A propeller that slows takes its air
  // load from its own inertia, not from the shaft: feathered after an
  // engine failure, it read up to 30 % for an engine that gave nothing.
  if (std::isfinite(p.torque_pct) && std::isfinite(p.excessTorque) && std::isfinite(p.propRPM)) {
    // (The propeller turns at the speed read here: its gear ratio is 1.)
    const double shaft_pct = fadec::ShaftTorquePct(p.torque_pct, p.excessTorque, p.propRPM, 1.0, fullTorquePower);
    s.prop_trq_raw = std::clamp(shaft_pct, 0.0, kMaxTorqueReadPct);
    s.prop_trq = (kTorqueFilterPasses * s.prop_trq + s.prop_trq_raw) / (kTorqueFilterPasses + 1.0);
  }
  s.oil_temp = FiniteOr(double{oil_->outs_.oil_temperature_degc[i]}, s.oil_temp);
  s.oil_press = FiniteOr(double{oil_->outs_.oil_pressure_psi[i]}, s.oil_press);
  e.sensors = s;
  e.uptrim = pcu_->PCUs[i].outs_.uptrim;
}

void CFADECSystem::ComputeControlLaws(FADEC_engines_type& e) {
  const bool is_on_ground = pseu_->outputs.WOW != 0;
  fadec::SelectModesAndReferences(e, block_->trq_target_curve, block_->Np_ref_curve, is_on_ground,
                                  isBladeParked[Index(e)]);
  UpdateEngineRating(e);
  fadec::UpdateUnderSpeedProtection(e);
}

int16_t CFADECSystem::ScaleDemand(double nh_target_pct, const FADEC_engines_type& e) const {
  const FDEEngineParamsData& p = fde_->engine_Params[Index(e)];
  return fadec::ScaleDemandCounts(nh_target_pct, p.idleNH_pct, p.NHspan_pct, e.sensors.Nh);
}

double CFADECSystem::TorqueDemand(double torque_target_pct, const FADEC_engines_type& e) const {
  if (e.sensors.prop_rpm < 500) return 0.0;
  // The governor inverts the power relation of the engine model itself, so it
  // needs the flight model's engines 0 and 1, each the module's engine driving
  // a propeller; anything else gives no demand.
  flightdynamics::FGFDMExec* exec = ExecutiveHandles::Resolve(fde_->flightModel);
  if (!exec || !exec->GetPropulsion()) return 0.0;
  const flightdynamics::FGPropulsion& propulsion = *exec->GetPropulsion();
  if (propulsion.GetNumEngines() < 2) return 0.0;
  const int i = Index(e);
  const auto* engine = dynamic_cast<const flightdynamics::FG2StageTurboprop*>(propulsion.GetEngine(i));
  const auto* prop = engine ? dynamic_cast<const flightdynamics::FGPropeller*>(engine->GetThruster()) : nullptr;
  if (!prop) return 0.0;

  fadec::TorqueEngineTerms terms{};
  terms.IdleNH = engine->IdleNH;
  terms.NH_factor = engine->NH_factor;
  terms.BleedDemand = engine->BleedDemand;
  terms.idle_power = engine->IdlePower;
  terms.full_power_increment = engine->FullPowerIncrement;
  // A propeller without a shaft-friction table turns without friction.
  const double prop_rpm = FiniteOr(double{fde_->engine_Params[i].propRPM}, 0.0);
  terms.shaft_friction = prop->ShaftFriction ? prop->ShaftFriction->GetValue(prop_rpm) : 0.0;
  double nh_target = 0.0;
  if (!fadec::TorqueNhTarget(torque_target_pct, e.sensors.prop_trq_raw, fullTorquePower, terms, nh_target))
    return 0.0;
  return ScaleDemand(nh_target, e);
}

double CFADECSystem::PropSpeedDemand(double speed_target_rpm, const FADEC_engines_type& e) const {
  return fadec::PropSpeedDemandCounts(speed_target_rpm, e.sensors.prop_rpm,
                                      fde_->engine_Params[Index(e)].excessTorque, e.out.fuel_demand);
}

void CFADECSystem::SelectFuelDemand(FADEC_engines_type& e) {
  const int i = Index(e);
  double d = 0.0;
  switch (e.Nh_system_mode) {
    case 0: d = ScaleDemand(kIdleNhTargetPct, e); break;
    case 1: {
      // The integrating governor winds the fuel up by its full rate for as
      // long as the propeller lags far behind its reference: from a blade
      // unparked at 550 rpm into full reverse (854 rpm) the engine ran to
      // 80 % NH and the propeller to 1,100 rpm before the fuel came back.
      // Led up from the propeller's own speed, the error stays small.
      speedTarget_rpm[i] = fadec::RiseLimitedSpeedTarget(speedTarget_rpm[i], e.Np_ref, e.sensors.prop_rpm,
                                                         kSpeedTargetRisePerPassRpm);
      d = PropSpeedDemand(speedTarget_rpm[i], e);
      break;
    }
    case 2: d = TorqueDemand(e.trq_target, e); break;
    default: break;
  }
  if (e.Nh_USP) {
    const double u = e.sensors.prop_rpm < kNhUnderSpeedPropRpm ? ScaleDemand(kIdleNhTargetPct, e) : 0.0;
    d = std::max(d, u);
  }
  if (e.Np_USP) d = std::max(d, PropSpeedDemand(kPropUnderSpeedTargetRpm, e));
  d = std::min(d, static_cast<double>(ScaleDemand(e.limits.Nh_limit, e)));
  e.out.fuel_demand = std::clamp(d, 0.0, fadec::kMaxDemand);
  // Until the engine model has reached idle it takes no demand.
  if (e.sensors.Nh_target < kEngineAtIdleNhPct) e.out.fuel_demand = 0.0;
  e.out.fuel_on = (e.int_system_mode > 0 && e.sensors.Nh >= kFuelOnMinNhPct) ? 1.0 : 0.0;

  // Without oil pressure the engine is held at the engine model's idle.
  const double oil_pressure_psi = oil_->outs_.oil_pressure_psi[i];
  if (oil_pressure_psi < kMinOilPressurePsi) e.out.fuel_demand = 0.0;

  const FUELSysType& feed = fuel_->systems[i];
  const double precipitation = i == 0 ? double{antiice_->outputs.enginePrecipitationAccumul_L}
                                      : double{antiice_->outputs.enginePrecipitationAccumul_R};
  const uint8_t handle = i == 0 ? fire_->controls.handle1_pulled : fire_->controls.handle2_pulled;
  const double feed_kg = feed.FuelQuantity_Kgs;
  if (feed_kg < kMinFeedTankKg || (feed.engineRunning == 0 && feed.AuxFuelPumpOperating == 0) ||
      (e.FADEC_failure & kFailureFuelShutOff) != 0 || precipitation > kIntakeIceLimit || handle != 0)
    e.out.fuel_on = 0.0;

  // Over-temperature: 512 passes above 910 degrees C shut the engine down
  // until it has stopped.
  if (e.sensors.ITT > kOverTemperatureC) {
    if (ittOverCount[i] < kOverTemperaturePasses) ++ittOverCount[i];
    if (ittOverCount[i] >= kOverTemperaturePasses) ittShutdown[i] = 1;
  } else {
    ittOverCount[i] = 0;
  }
  if (ittShutdown[i]) e.out.fuel_on = 0.0;
  if (e.sensors.FF < kEngineStoppedFlowPph) ittShutdown[i] = 0;
}

void CFADECSystem::UpdatePropPitchCommand(FADEC_engines_type& e) {
  const int i = Index(e);
  const SinglePCUType& unit = pcu_->PCUs[i];
  // Fuel off or run down below idle, the engine gives the propeller no power.
  const bool is_engine_driving = e.out.fuel_on != 0.0 && e.sensors.Nh >= kEngineAtIdleNhPct;
  const fadec::GovernedPropeller prop{e.sensors.prop_rpm,
                                      fadec::GovernorExcessTorque(FiniteOr(fde_->engine_Params[i].excessTorque, 0.0)),
                                      is_engine_driving, e.sensors.prop_trq_raw};
  const fadec::PropControlUnitInputs pcu{unit.feather_latch != 0, unit.OSG_available != 0, unit.OSG_rpm};
  const double previous_cmd = e.out.blade_cmd;
  double blade_cmd = previous_cmd;
  // Rolling fast enough for the air to drive the propeller.
  constexpr double kBetaAtSpeedKt = 40.0;
  const bool is_at_speed = FiniteOr(airdata_->ADC[i].sensors.IAS, 0.0) > kBetaAtSpeedKt;
  fadec::UpdateBladeCommand(blade_cmd, e.prop_system_mode, e.blade_ref, e.Np_ref, prop, pcu,
                            e.int_system_mode == 3, is_at_speed);
  fadec::SlewUnfeather(blade_cmd, previous_cmd, pseu_->outputs.WOW == 0, unfeathering[i]);
  e.out.blade_cmd = blade_cmd;
}

void CFADECSystem::UpdateStartLogic(FADEC_engines_type& e) {
  const int i = Index(e);
  const uint8_t own_selector = i == 0 ? 1 : 2;
  electricsCBType& starter_breaker = electrics_->CBs.LeftDC[kStarterBreakerRow][kStarterBreakerColumn];
  FADEC_controls_type& controls = block_->controls;

  e.out.ignition = 0;
  e.FADEC_starter_power_available =
      (e.FADEC_electrical_power_available != 0 && starter_breaker.powered != 0) ? 1 : 0;
  const bool has_starter_power = e.FADEC_starter_power_available != 0;

  const uint8_t button_request = AtomicLoad(controls.start_button_trigger);
  const uint8_t selector_request = AtomicLoad(controls.start_selector_trigger);
  if (button_request != 0) block_->start_button = 1;
  // A new selection replaces the old one at once.
  if (selector_request != 0) block_->start_selector = selector_request;

  const bool is_selected = block_->start_selector == own_selector;
  // Selecting the other engine cancels a start that has not yet lit.
  if (has_starter_power && e.start_timer > 0 && e.sensors.Nh < kStartAbortNhPct && !is_selected) e.start_timer = 0;
  e.out.starter = (has_starter_power && (block_->start_button != 0 || e.out.starter != 0) && is_selected) ? 1 : 0;
  if (is_selected && e.sensors.Nh < kStarterCutOutNhPct) e.start_timer = kStartTimerPasses;
  e.start_timer = e.start_timer > 0 ? e.start_timer - 1 : 0;

  // Ignition comes from the manual switches only.
  if ((i == 0 ? controls.ignition1 : controls.ignition2) != 0) e.out.ignition = 1;

  // The engine has lit: the button and, with starter power, the selector
  // release themselves; the selector's return clicks.
  bool is_selector_released = false;
  if (e.sensors.Nh > kStartCompleteNhPct && is_selected) {
    block_->start_button = 0;
    if (has_starter_power) {
      block_->start_selector = 0;
      is_selector_released = true;
      PostSwitchSoundRequest(*sound_, kSelectorClickSoundId, kStartSelectorPosition);
    }
  }
  if (block_->start_selector == 0) block_->start_button = 0;

  starter_breaker.load =
      (electrics_->sensors.eng1_starter != 0 || electrics_->sensors.eng2_starter != 0) ? kBreakerLoad : 0;

  const FADEC_engines_type& e0 = block_->FADEC_engines[0];
  const FADEC_engines_type& e1 = block_->FADEC_engines[1];
  const auto is_select_lit = [&](const FADEC_engines_type& engine) {
    return engine.FADEC_starter_power_available != 0 && (block_->start_selector != 0 || engine.start_timer > 0);
  };
  const bool is_select_on = is_select_lit(e0) || is_select_lit(e1);
  const bool is_start_on = block_->start_button != 0 &&
                           (e0.FADEC_starter_power_available != 0 || e1.FADEC_starter_power_available != 0);

  // A request released in the pass that took it (an engine already running)
  // is consumed too: left standing it would select, release and click again
  // on every pass.
  if (selector_request != 0 && (selector_request == block_->start_selector || is_selector_released))
    ConsumeRequest(controls.start_selector_trigger, selector_request);
  if (button_request != 0 && (button_request == block_->start_button || block_->start_selector == 0))
    ConsumeRequest(controls.start_button_trigger, button_request);

  const uint8_t brightness = electrics_->out.advcau_bright;
  block_->outputs.light_SELECT = is_select_on ? brightness : 0;
  block_->outputs.light_START = is_start_on ? brightness : 0;
}

void CFADECSystem::UpdateEngineRating(FADEC_engines_type& e) {
  const int i = Index(e);
  const int other = 1 - i;
  const uint16_t af_test = pcu_->AF_test_counter;
  const fadec::RatingModeInputs mode_inputs{block_->FADEC_engines[other], fde_->engine_Params[other].excessTorque,
                                            af_test, pseu_->outputs.WOW != 0};
  fadec::SelectRatingMode(e, ratingState[i], mode_inputs);

  const airdataDataADCType& adc = airdata_->ADC[i];
  const AntiiceControlsType& deice = antiice_->controls;
  const bool is_deice_on = deice.prop_timer_sw != 0 || (deice.airframe_mode_select_sw == 3 &&
                                                        deice.airframe_manual_select_sw != 1 &&
                                                        deice.airframe_manual_select_sw != 2);
  const fadec::RatingConditions conditions{adc.outputs.SAT, adc.outputs.altitude, fde_->aircraftWeight_lbs,
                                           is_deice_on};
  fadec::UpdateRatingPercent(e, ratingState[i], conditions, af_test);
  // With a peer connected only the engine master's percent counts; alone, a
  // seat publishes its own.
  if (shared_cockpit_->connected != 0 && shared_cockpit_->ENGStatus != 'M') {
    e.engine_rating_procent = shared_cockpit_->SCPower.rating_percent[i];
  } else {
    shared_cockpit_->SCPower.rating_percent[i] = e.engine_rating_procent;
  }
}

bool CFADECSystem::IsEngineSlave() const {
  return shared_cockpit_->connected != 0 && shared_cockpit_->ENGStatus == 'S';
}

void CFADECSystem::UpdateTemperatureBand(FADEC_engines_type& e) {
  const airdataDataADCType& adc = airdata_->ADC[Index(e)];
  e.out.temp_band = fadec::NextTemperatureBand(e.out.temp_band, adc.outputs.SAT, adc.sensors.IAS);
}

void CFADECSystem::UpdateRatingLimits(FADEC_engines_type& e) {
  const double sat_degc = airdata_->ADC[Index(e)].outputs.SAT;
  fadec::UpdateLimits(e.limits, e.engine_rating_mode, sat_degc, antiice_->controls.prop_timer_sw != 0,
                      block_->Nh_limit_curve, block_->ITT_limit_curve);
}
