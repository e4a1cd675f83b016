#include "systems/air/CAirSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "blocks/AHRSSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "framework/SaturatingCast.h"
#include "systems/air/AirCurves.h"
#include "systems/air/BleedValves.h"
#include "systems/air/AirNode.h"
#include "systems/air/CabinPressure.h"
#include "systems/air/DuctNetwork.h"
#include "systems/air/PackControl.h"

namespace {

template <class T>
T HeldAir(T value, T lowest, T highest, T otherwise) {
  return std::isfinite(value) ? std::clamp(value, lowest, highest) : otherwise;
}

void HoldAirNodes(AirSystemComponents& network) {
  for (AirNode& node : network.nodes) {
    node.sourcePressure = HeldAir(node.sourcePressure, 0.0f, 1.0e4f, 0.0f);
    node.volume = HeldAir(node.volume, 1e-3f, 1.0e8f, 1.0f);
    node.drive = HeldAir(node.drive, 0.0f, 200.0f, 0.0f);
    node.opening = HeldAir(node.opening, 0.0f, 1.0f, 0.0f);
    node.leak = HeldAir(node.leak, 0.0f, 1.0f, 0.0f);
    node.auxConductance = HeldAir(node.auxConductance, 0.0f, 1.0f, 0.0f);
    node.mass = HeldAir(node.mass, 0.0, 1e9, 0.0);
    node.pressure = HeldAir(node.pressure, 0.0, 1e5, 0.0);
    node.temperature = HeldAir(node.temperature, -100.0f, 1000.0f, 15.0f);
    // Only air moved out is counted, so a flow is never below 0; the reheater
    // divides by a sum with the flow.
    node.flow = HeldAir(node.flow, 0.0f, 1.0e6f, 0.0f);
  }
}

// The logic record reaches the block from situation files too, and the
// outflow valve and the indications feed on it within the step: each value
// is held to its range, and a non-finite one or a mode no controller sets
// keeps the value last taken.
void HoldAirLogic(AirLogicType& logic, const AirLogicType& last) {
  constexpr double kAltitudeLimit_ft = 200000.0;
  for (int i = 0; i < 2; ++i)
    logic.ECUs[i].flowDemand = HeldAir(+logic.ECUs[i].flowDemand, 0.0, 100.0, +last.ECUs[i].flowDemand);
  if (logic.pressurizationMode > 3) logic.pressurizationMode = last.pressurizationMode;
  logic.cabinAltitudeTarget =
      HeldAir(+logic.cabinAltitudeTarget, -kAltitudeLimit_ft, kAltitudeLimit_ft, +last.cabinAltitudeTarget);
  logic.cabinRateLimit = HeldAir(+logic.cabinRateLimit, 0.0, 10000.0, +last.cabinRateLimit);
  logic.cabinPressureDiffIndication =
      HeldAir(+logic.cabinPressureDiffIndication, 0.0, 1.0e4, +last.cabinPressureDiffIndication);
  logic.cabinRateIndication = HeldAir(+logic.cabinRateIndication, -3000.0, 3000.0, +last.cabinRateIndication);
  logic.cabinAltitudeIndication =
      HeldAir(+logic.cabinAltitudeIndication, -1000.0, 25000.0, +last.cabinAltitudeIndication);
  logic.cabinRateUnfiltered = HeldAir(+logic.cabinRateUnfiltered, -3000.0, 3000.0, +last.cabinRateUnfiltered);
  logic.fwdOutflowValveCommand = HeldAir(+logic.fwdOutflowValveCommand, 0.0, 1.0, +last.fwdOutflowValveCommand);
  logic.outflowValvePosition = HeldAir(+logic.outflowValvePosition, 0.0, 1.0, +last.outflowValvePosition);
  logic.reliefValveOpening = HeldAir(+logic.reliefValveOpening, 0.0, 1.0, +last.reliefValveOpening);
  logic.fwdOutflowValveOpening = HeldAir(+logic.fwdOutflowValveOpening, 0.0, 1.0, +last.fwdOutflowValveOpening);
  logic.flightDeckDoorOpening = HeldAir(+logic.flightDeckDoorOpening, 0.0, 1.0, +last.flightDeckDoorOpening);
  logic.cabinDoorLeakage = HeldAir(+logic.cabinDoorLeakage, 0.0, 1.0, +last.cabinDoorLeakage);
  logic.oxygenPressure = HeldAir(+logic.oxygenPressure, 0.0, 1.0e4, +last.oxygenPressure);
}

// The controllers run on one update call in this many.
constexpr uint16_t kControllerCycleCalls = 9;

// Breaker cells of the pressurisation indications (row, column of LeftDC).
constexpr int kIndicationBreakerRow1 = 4, kIndicationBreakerColumn1 = 3;
constexpr int kIndicationBreakerRow2 = 5, kIndicationBreakerColumn2 = 11;

}  // namespace

CAirSystem::CAirSystem(CProp* registry)
    : BlockSystem(registry, 0),
      electricsData_(GetElectricalSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      Antiice_(GetAntiiceSystemData(registry)),
      AHRS_(GetAHRSSystemData(registry)),
      Audio_(GetAudioSystemData(registry)),
      Cabin_(GetCabinSystemData(registry)) {
  if (block_) {
    block_->controls.landing_altitude_input = 0xD800;  // 499 ft
    block_->controls.AC_pack_1_sw = 1;
    block_->controls.AC_pack_2_sw = 1;
    block_->controls.pressureMode_Switch = 2;
    block_->logic.oxygenPressure = 1800.0;
    lastLogic_ = block_->logic;
  }
  constructed = 1;
}

bool CAirSystem::HasBlocks() const {
  return block_ && electricsData_ && PSEU_ && fdeData_ && FADEC_ && Antiice_ && AHRS_ && Audio_ && Cabin_;
}

void CAirSystem::Update() {
  if (!HasBlocks()) return;
  AirLogicType& logic = block_->logic;
  HoldAirLogic(logic, lastLogic_);
  lastLogic_ = logic;

  if (controllerCounter == 0) {
    ReadControls();
    UpdatePackControl();
    UpdateBleedValves();
    UpdateOxygenSupply();
    if (logic.pressurepanel_FAULT_light != 0) logic.pressurepanel_FAULT_light = electricsData_->out.advcau_bright;
  }
  StepNetwork();
  if (++controllerCounter >= kControllerCycleCalls) controllerCounter = 0;
}

void CAirSystem::ReadControls() {
  AirControlsType& c = block_->controls;
  AirLogicType& logic = block_->logic;
  auto& engines = FADEC_->FADEC_engines;
  // The set points follow the ECU states of the previous controller call.
  engines[0].bleed_mode = EngineBleedMode(c.bleed1_sw, c.bleed_mode_sw, engines[0].bleed_mode);
  if (logic.ECUs[0].state != 0) logic.ECUs[0].temperatureSetpoint = CabinTemperatureSetpoint(c.cabin_temp_regulator);
  engines[1].bleed_mode = EngineBleedMode(c.bleed2_sw, c.bleed_mode_sw, engines[1].bleed_mode);
  if (logic.ECUs[1].state != 0)
    logic.ECUs[1].temperatureSetpoint = FlightCompartmentTemperatureSetpoint(c.fltcomp_temp_regulator);
  logic.selectedLandingAltitude = SelectedLandingAltitude(c.landing_altitude_input);
  logic.fwdOutflowValveCommand = ForwardOutflowValveCommand(c.fwd_valve_pos_input, c.emer_outflow_vlv_selector != 0);
}

void CAirSystem::UpdatePackControl() {
  AirControlsType& c = block_->controls;
  AirLogicType& logic = block_->logic;
  auto& cbs = electricsData_->CBs;
  const auto& out = electricsData_->out;
  const bool wow = PSEU_->outputs.WOW != 0;
  const double altitude_ft = altitude_m_ * kFeetPerMetre;
  const bool is_starter_engaged = FADEC_->FADEC_engines[0].out.starter != 0 || FADEC_->FADEC_engines[1].out.starter != 0;

  if (FADEC_->QTGEngineControl != 0) c.bleed_mode_sw = 1;

  // The ECUs: automatic or manual by the pack switch, each through its own
  // breaker; an air cycle machine above 180 degC switches its pack off.
  struct EcuWiring {
    uint8_t pack_switch;
    electricsCBType& automatic;
    electricsCBType& manual;
    int air_cycle_machine;
  };
  const EcuWiring wiring[2] = {
      {c.AC_pack_1_sw, cbs.LeftDC[7][2], cbs.RightDC[6][15], kLeftAirCycleMachineNode},
      {c.AC_pack_2_sw, cbs.RightDC[6][16], cbs.LeftDC[7][3], kRightAirCycleMachineNode},
  };
  constexpr uint8_t kEcuLoad = 63;
  constexpr float kPackOverheat_degc = 180.0f;
  for (int i = 0; i < 2; ++i) {
    const EcuWiring& w = wiring[i];
    AirECUType& ecu = logic.ECUs[i];
    w.automatic.load = 0;
    w.manual.load = 0;
    ecu.state = 0;
    if (w.pack_switch == 1 && w.automatic.powered) {
      ecu.state = 1;
      w.automatic.load = kEcuLoad;
    } else if (w.pack_switch == 0 && w.manual.powered) {
      ecu.state = 2;
      w.manual.load = kEcuLoad;
    }
    const bool is_overheated = block_->airSystem.nodes[w.air_cycle_machine].temperature > kPackOverheat_degc;
    if (is_overheated) ecu.state = 0;
    ecu.overheat = is_overheated ? 1 : 0;
  }

  PackFlowConditions flow;
  flow.bleed_mode_selector = c.bleed_mode_sw;
  flow.is_either_pack_off = c.AC_pack_1_sw == 2 || c.AC_pack_2_sw == 2;
  flow.engines_above_40 = (fdeData_->engine_Params[0].NH_pct > 40) + (fdeData_->engine_Params[1].NH_pct > 40);
  flow.is_on_ground = wow;
  flow.altitude_ft = altitude_ft;
  const double demand = PackFlowDemand(flow);
  for (int i = 0; i < 2; ++i) {
    AirECUType& ecu = logic.ECUs[i];
    ecu.flowDemand = (wiring[i].pack_switch == 2 || ecu.state == 0) ? 0.0 : demand / 2;
  }

  // Lit while no pack runs and for the first calls after one starts.
  constexpr uint16_t kPackRunCalls = 32;
  const bool is_any_pack_running = logic.ECUs[0].state != 0 || logic.ECUs[1].state != 0;
  if (!is_any_pack_running) packRunCounter = 0;
  packRunCounter = std::min<uint16_t>(packRunCounter + 1, kPackRunCalls);
  logic.pressurepanel_FAULT_light = (packRunCounter > 0 && packRunCounter < kPackRunCalls) ? 1 : 0;

  RecirculationFanInputs fan;
  fan.is_powered = out.LeftSecondaryBus.Voltage > 18 || out.RightSecondaryBus.Voltage > 18;
  fan.is_switched_on = c.recirc_sw != 0;
  fan.is_either_pack_off = flow.is_either_pack_off;
  fan.is_starter_engaged = is_starter_engaged;
  StepRecirculationFan(logic.recircFanState, recircFanTimer, fan);

  PressurizationInputs pressurization;
  pressurization.nh_pct[0] = FADEC_->FADEC_engines[0].sensors.Nh;
  pressurization.nh_pct[1] = FADEC_->FADEC_engines[1].sensors.Nh;
  pressurization.is_any_pack_running = is_any_pack_running;
  pressurization.altitude_ft = altitude_ft;
  pressurization.is_on_ground = wow;
  schedule_.pressurizationMode = logic.pressurizationMode;
  StepPressurizationMode(schedule_, pressurization);
  logic.pressurizationMode = schedule_.pressurizationMode;
  if (is_any_pack_running) {
    double target_ft = logic.cabinAltitudeTarget;
    double rate_limit = logic.cabinRateLimit;
    ScheduleCabinTarget(schedule_, altitude_ft, AHRS_->AHRS[0].outputs.vSpeed, logic.selectedLandingAltitude,
                        target_ft, rate_limit);
    logic.cabinAltitudeTarget = target_ft;
    logic.cabinRateLimit = rate_limit;
  }

  UpdateCoolingFans(wow, is_starter_engaged);
}

void CAirSystem::UpdateCoolingFans(bool is_on_ground, bool is_starter_engaged) {
  AirLogicType& logic = block_->logic;
  auto& cbs = electricsData_->CBs;
  const auto& out = electricsData_->out;
  const bool powered[3] = {
      cbs.LeftDC[6][1].powered || cbs.LeftDC[6][12].powered,
      cbs.RightDC[4][16].powered || cbs.RightDC[9][11].powered,
      cbs.RightDC[4][17].powered || cbs.LeftDC[6][2].powered,
  };
  uint8_t* state = logic.coolingFanState;
  for (int i = 0; i < 3; ++i) {
    state[i] = powered[i] ? 2 : 0;
    if (block_->airFailures.coolingFanFailed[i]) state[i] = 0;
  }
  // With both main buses down in flight only fan 1 keeps running, at low speed.
  if (!is_on_ground && out.LeftMainBus.Voltage < 12 && out.RightMainBus.Voltage < 12) {
    if (state[0] != 0) state[0] = 1;
    state[1] = state[2] = 0;
  }
  if (recircFanTimer != 0)
    for (int i = 0; i < 3; ++i) state[i] = std::min<uint8_t>(state[i], 1);
  logic.toEFISreducebrightness = ((state[0] != 0) + (state[1] != 0) + (state[2] != 0)) == 1 ? 1 : 0;
  if (is_starter_engaged)
    for (int i = 0; i < 3; ++i) state[i] = std::min<uint8_t>(state[i], 1);
  for (int i = 0; i < 3; ++i) {
    int32_t speed;
    std::memcpy(&speed, &logic.coolingFanSpeed[i], sizeof speed);
    speed = NextCoolingFanSpeed(speed, state[i]);
    std::memcpy(&logic.coolingFanSpeed[i], &speed, sizeof speed);
  }
}

void CAirSystem::UpdateBleedValves() {
  AirSystemComponents& network = block_->airSystem;
  const AirSystemComponents& defaults = AirNodeDefaults();
  AirLogicType& logic = block_->logic;
  const AirControlsType& c = block_->controls;
  auto node = [&network](int i) -> AirNode& { return network.nodes[i]; };
  auto nominal_opening = [&defaults](int i) { return defaults.nodes[i].opening; };
  const bool is_boot_step_running = Antiice_->outputs.BootStep != 0;
  const AirNode& atmosphere = node(kAtmosphereNode);

  struct EngineNodes {
    int hp, lp, hp_valve, boot, nacelle, wing;
    uint8_t bleed_switch;
  };
  const EngineNodes engines[2] = {
      {kEngine1HpCompressorNode, kEngine1LpCompressorNode, kEngine1HpValveNode, kEngine1DeiceBootNode,
       kEngine1NacelleValveNode, kEngine1WingIsolationNode, c.bleed1_sw},
      {kEngine2HpCompressorNode, kEngine2LpCompressorNode, kEngine2HpValveNode, kEngine2DeiceBootNode,
       kEngine2NacelleValveNode, kEngine2WingIsolationNode, c.bleed2_sw},
  };

  constexpr double kCompressorRunningNh_pct = 60;
  const double outside_air_degc = FiniteOr(fdeData_->environmentalData.OAT_C, 15.0);
  for (int e = 0; e < 2; ++e) {
    const auto& sensors = FADEC_->FADEC_engines[e].sensors;
    AirNode& hp = node(engines[e].hp);
    AirNode& lp = node(engines[e].lp);
    const float port_degc = static_cast<float>(BleedPortTemperatureDegC(sensors.Nh, outside_air_degc));
    hp.drive = static_cast<float>(sensors.Nh);
    hp.temperature = port_degc;
    lp.drive = static_cast<float>(sensors.NL / 1.5);
    lp.temperature = port_degc;
    if (sensors.Nh < kCompressorRunningNh_pct) hp.drive = lp.drive = 0;
  }
  for (int e = 0; e < 2; ++e) {
    const EngineNodes& n = engines[e];
    HpValveInputs hp;
    hp.compressor_drive_pct = node(n.hp).drive;
    hp.nacelle_temperature_degc = node(n.nacelle).temperature;
    hp.is_bleed_on = n.bleed_switch != 0;
    hp.is_boot_step_running = is_boot_step_running;
    hp.vertical_speed_ftmin = AHRS_->AHRS[e].outputs.vSpeed;
    hp.compressor_over_ambient = node(n.hp).pressure - atmosphere.pressure;
    node(n.hp_valve).opening = HpValveOpening(node(n.hp_valve).opening, nominal_opening(n.hp_valve), hp);
    fdeData_->bleedDemand[e] = EngineBleedDemand(node(n.hp).drive, node(n.lp).drive);
  }
  for (const EngineNodes& n : engines) node(n.boot).leak = is_boot_step_running ? defaults.nodes[n.boot].leak : 0.01f;

  const float pack_flow = node(kPackflowValveNode).flow;
  for (int e = 0; e < 2; ++e) {
    AirNode& nacelle = node(engines[e].nacelle);
    nacelle.opening =
        NacelleValveOpening(nacelle.opening, nominal_opening(engines[e].nacelle), pack_flow, logic.ECUs[e].flowDemand);
  }
  AirNode& nacelle1 = node(kEngine1NacelleValveNode);
  AirNode& nacelle2 = node(kEngine2NacelleValveNode);
  // Both bleeds feeding both packs share the load evenly.
  if (logic.ECUs[0].flowDemand != 0 && logic.ECUs[1].flowDemand != 0 && nacelle1.opening > 1e-6f &&
      nacelle2.opening > 1e-6f && c.bleed1_sw != 0 && c.bleed2_sw != 0)
    nacelle1.opening = nacelle2.opening = (nacelle1.opening + nacelle2.opening) / 2;
  for (int e = 0; e < 2; ++e) {
    AirNode& nacelle = node(engines[e].nacelle);
    const uint8_t state = logic.ECUs[e].state;
    if (state == 0 || engines[e].bleed_switch == 0) nacelle.opening = 0;
    if (state == 2) nacelle.opening = nominal_opening(engines[e].nacelle);
  }
  for (const EngineNodes& n : engines) {
    AirNode& wing = node(n.wing);
    const bool is_flowing = node(n.nacelle).pressure > node(kPackflowValveNode).pressure && n.bleed_switch != 0;
    wing.opening = is_flowing ? nominal_opening(n.wing) : 0;
  }

  const auto& apu = electricsData_->APU;
  AirNode& apu_compressor = node(kApuCompressorNode);
  apu_compressor.drive = apu.bleedAirOn ? static_cast<float>(apu.rpm) : 0.0f;
  apu_compressor.temperature = static_cast<float>(apu.rpm * 200 / 100);
  node(kApuIsolationValveNode).opening = apu_compressor.drive > 90 ? nominal_opening(kApuIsolationValveNode) : 0;

  const bool is_any_pack_running = logic.ECUs[0].state != 0 || logic.ECUs[1].state != 0;
  node(kPackflowValveNode).opening = is_any_pack_running ? nominal_opening(kPackflowValveNode) : 0;
  node(kLeftTurbineShutoffValveNode).opening =
      logic.ECUs[0].state != 0 ? nominal_opening(kLeftTurbineShutoffValveNode) : 0;
  node(kRightTurbineShutoffValveNode).opening =
      logic.ECUs[1].state != 0 ? nominal_opening(kRightTurbineShutoffValveNode) : 0;

  struct PackNodes {
    int bypass, mixer, compartment;
    uint16_t knob;
    double& previous_degc;
  };
  PackNodes packs[2] = {
      {kLeftPackBypassValveNode, kLeftMixerNode, kCabinNode, c.cabin_temp_regulator, previousCabinTemperature},
      {kRightPackBypassValveNode, kRightMixerNode, kFlightDeckNode, c.fltcomp_temp_regulator,
       previousFlightDeckTemperature},
  };
  for (int i = 0; i < 2; ++i) {
    PackNodes& p = packs[i];
    const double compartment_degc = node(p.compartment).temperature;
    BypassValveInputs bypass;
    bypass.ecu_state = logic.ECUs[i].state;
    bypass.setpoint_degc = logic.ECUs[i].temperatureSetpoint;
    bypass.compartment_degc = compartment_degc;
    bypass.compartment_change_degc = compartment_degc - p.previous_degc;
    bypass.mixer_degc = node(p.mixer).temperature;
    bypass.knob_raw = p.knob;
    p.previous_degc = compartment_degc;
    node(p.bypass).opening = BypassValveOpening(node(p.bypass).opening, nominal_opening(p.bypass), bypass);
  }

  constexpr double kFullRamAirSpeed_kt = 250;
  const float ram_drive =
      static_cast<float>(std::min(fdeData_->flightInstrumentData.IAS_kt / kFullRamAirSpeed_kt * 100, 100.0));
  node(kLeftRamAirPortNode).drive = ram_drive;
  node(kRightRamAirPortNode).drive = ram_drive;
  // Check valves pass only toward the lower pressure of their mixer.
  auto check_valve = [&](int valve, int mixer) {
    node(valve).opening = node(valve).pressure > node(mixer).pressure ? nominal_opening(valve) : 0;
  };
  check_valve(kLeftRamCheckValveNode, kLeftMixerNode);
  check_valve(kRightRamCheckValveNode, kRightMixerNode);
  node(kRecirculationFanNode).drive = static_cast<float>(std::min(logic.recircFanState * 50, 100));
  check_valve(kLeftRecycleCheckValveNode, kLeftMixerNode);
  check_valve(kRightRecycleCheckValveNode, kRightMixerNode);

  logic.flightDeckDoorOpening = FlightDeckDoorOpening(Audio_->entertainment.cockpitDoorPosition);
  const CabinDataInputsType& doors = Cabin_->inputs;
  const uint8_t door_bytes[6] = {doors.DoorFWDPAX_open,     doors.DoorAFTPAX_open,    doors.DoorFWDBAGGAGE_open,
                                 doors.DoorAFTBAGGAGE_open, doors.DoorEMERGEXIT_open, doors.DoorSERVICE_open};
  logic.cabinDoorLeakage = CabinDoorLeakage(door_bytes);
  const double cabin_over_ambient = node(kCabinNode).pressure - atmosphere.pressure;
  logic.fwdOutflowValveOpening = ForwardOutflowValveOpening(logic.fwdOutflowValveCommand, cabin_over_ambient);

  // The relief opens on the ground while the engines run below take-off
  // power or the APU runs, and whenever the differential is too large.
  const bool is_engine_at_ground_power = [&] {
    for (const auto& engine : fdeData_->engine_Params)
      if (engine.NH_pct > 40 && engine.NH_pct < 72) return true;
    return false;
  }();
  logic.reliefValveOpening = 0;
  if (PSEU_->outputs.WOW && logic.pressurizationMode != 3 && (is_engine_at_ground_power || apu.rpm > 95))
    logic.reliefValveOpening = 1;
  if (std::fabs(cabin_over_ambient) > 58) logic.reliefValveOpening = 1;
}

void CAirSystem::StepNetwork() {
  if (!HasBlocks()) return;
  AirSystemComponents& network = block_->airSystem;

  // Held to the atmosphere an aircraft meets: the values may come from a file.
  altitude_m_ = HeldAir(fdeData_->position.altitude_m, -1000.0, 30000.0, altitude_m_);
  outside_air_temperature_degc_ =
      HeldAir(fdeData_->environmentalData.OAT_C, -100.0, 100.0, outside_air_temperature_degc_);

  // x86-64 has no precision control to switch to single precision: the
  // single-precision fields carry the step's precision.
  const AirTransferConditions conditions{static_cast<float>(outside_air_temperature_degc_), 1.0f};
  const double ambient_psi = AmbientPressureCurve.Evaluate(altitude_m_ * kFeetPerMetre);

  // Node records reach the block from situation files too: a value no duct
  // of ours holds is held to its range before the step, so that only the
  // step's own arithmetic is left to the invariant check.
  HoldAirNodes(network);
  SetAtmosphereAndSources(network, AirNodeDefaults(), ambient_psi, conditions.outside_air_temperature_degc);
  const float previous_reheater_flow = network.nodes[kReheaterNode].flow;

  // The flight deck and the cabin start at the outside pressure, and at the
  // outside temperature once the flight model gives one: its block reads 0
  // until then, and a cabin started there would take a quarter of an hour
  // to warm to the outside air.
  if (networkFirstStep) {
    for (int plenum : {kFlightDeckNode, kCabinNode})
      network.nodes[plenum].mass = network.nodes[plenum].volume * ambient_psi * kMassPerVolumePsi;
    networkFirstStep = 0;
  }
  if (compartmentsAwaitOutsideTemperature && fdeData_->environmentalData.OAT_C != 0.0 &&
      std::isfinite(fdeData_->environmentalData.OAT_C)) {
    for (int plenum : {kFlightDeckNode, kCabinNode})
      network.nodes[plenum].temperature = conditions.outside_air_temperature_degc;
    previousFlightDeckTemperature = previousCabinTemperature = conditions.outside_air_temperature_degc;
    compartmentsAwaitOutsideTemperature = 0;
  }
  for (AirNode& node : network.nodes) node.flow = 0;

  for (int sub_step = 0; sub_step < kAirSubStepsPerPass; ++sub_step) {
    const bool is_boot_air_selected = Antiice_->controls.boot_air_sw != 0;
    RunAirSubStepLinks(network, is_boot_air_selected, previous_reheater_flow, conditions);
    UpdateCabinAltitude();
    UpdateOutflowValve();
  }
  assert(IsAirNetworkFinite(network) && "air network step left a non-finite node");
}

void CAirSystem::UpdateCabinAltitude() {
  if (!HasBlocks()) return;
  const auto& left_dc = electricsData_->CBs.LeftDC;
  CabinIndicationInputs inputs;
  inputs.is_powered = left_dc[kIndicationBreakerRow1][kIndicationBreakerColumn1].powered != 0 ||
                      left_dc[kIndicationBreakerRow2][kIndicationBreakerColumn2].powered != 0;
  inputs.gauge_selector = block_->controls.cabin_duct_gauge_sw;
  StepCabinIndications(block_->logic, block_->airSystem, inputs);
}

void CAirSystem::UpdateOutflowValve() {
  if (!HasBlocks()) return;
  constexpr double kGroundOpeningLever_dgr = 60.0;
  OutflowValveInputs inputs;
  inputs.is_on_ground = PSEU_->outputs.WOW != 0;
  inputs.are_power_levers_below_60 = FADEC_->FADEC_engines[0].PL_in_dgr < kGroundOpeningLever_dgr &&
                                     FADEC_->FADEC_engines[1].PL_in_dgr < kGroundOpeningLever_dgr;
  inputs.mode_switch = block_->controls.pressureMode_Switch;
  inputs.is_increase_pressed = block_->controls.manual_pressure_inc_pressed != 0;
  inputs.is_decrease_pressed = block_->controls.manual_pressure_dec_pressed != 0;
  StepOutflowValve(block_->logic, block_->airSystem, inputs, previousCabinMass, cabinDoorsOpen);
}

void CAirSystem::UpdateOxygenSupply() {
  if (!block_) return;
  AirLogicType& logic = block_->logic;
  logic.oxygenPressure = OxygenPressureAfterCall(logic.oxygenPressure, logic.cabinAltitudeIndication);
}
