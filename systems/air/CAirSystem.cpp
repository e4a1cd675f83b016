#include "systems/air/CAirSystem.h"

#include <cassert>
#include <cmath>
#include <initializer_list>

#include "blocks/AHRSSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "systems/air/AirCurves.h"
#include "systems/air/AirNode.h"
#include "systems/air/CabinPressure.h"
#include "systems/air/DuctNetwork.h"

namespace {

// The controllers run on one update call in this many.
constexpr uint16_t kControllerCycleCalls = 9;
constexpr int kSubStepsPerCall = 2;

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
  }
  constructed = 1;
}

bool CAirSystem::HasBlocks() const {
  return block_ && electricsData_ && PSEU_ && fdeData_ && FADEC_ && Antiice_ && AHRS_ && Audio_ && Cabin_;
}

void CAirSystem::Update() {
  if (!HasBlocks()) return;
  AirControlsType& controls = block_->controls;
  AirLogicType& logic = block_->logic;

  if (controllerCounter == 0) {
    ReadControls();
    UpdatePackControl();
    UpdateBleedValves();
    UpdateOxygenSupply();
    if (logic.pressurepanel_FAULT_light != 0) logic.pressurepanel_FAULT_light = electricsData_->out.advcau_bright;
  }
  StepNetwork();
  if (++controllerCounter >= kControllerCycleCalls) controllerCounter = 0;

  // The manual pressure buttons are momentary: the click handler sets them and
  // nothing else clears them, so a press counts for the one call that saw it.
  // Left set, an increase would lock out the decrease for good.
  controls.manual_pressure_inc_pressed = 0;
  controls.manual_pressure_dec_pressed = 0;
}

// Filled by the pack, pressurisation and bleed controllers.
void CAirSystem::ReadControls() {}
void CAirSystem::UpdatePackControl() {}
void CAirSystem::UpdateBleedValves() {}

void CAirSystem::StepNetwork() {
  if (!HasBlocks()) return;
  AirSystemComponents& network = block_->airSystem;

  if (std::isfinite(fdeData_->position.altitude_m)) altitude_m_ = fdeData_->position.altitude_m;
  if (std::isfinite(fdeData_->environmentalData.OAT_C))
    outside_air_temperature_degc_ = fdeData_->environmentalData.OAT_C;

  // x86-64 has no precision control to switch to single precision: the
  // single-precision fields carry the step's precision.
  const AirTransferConditions conditions{static_cast<float>(outside_air_temperature_degc_), 1.0f};
  const double ambient_psi = AmbientPressureCurve.Evaluate(altitude_m_ * kFeetPerMetre);

  SetAtmosphereAndSources(network, AirNodeDefaults(), ambient_psi, conditions.outside_air_temperature_degc);
  const float previous_reheater_flow = network.nodes[kReheaterNode].flow;

  // The flight deck and the cabin start at the outside pressure and temperature.
  if (networkFirstStep) {
    for (int plenum : {kFlightDeckNode, kCabinNode}) {
      network.nodes[plenum].mass = network.nodes[plenum].volume * ambient_psi * kMassPerVolumePsi;
      network.nodes[plenum].temperature = conditions.outside_air_temperature_degc;
    }
    networkFirstStep = 0;
  }
  for (AirNode& node : network.nodes) node.flow = 0;

  for (int sub_step = 0; sub_step < kSubStepsPerCall; ++sub_step) {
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
