#include "systems/CAntiiceSystem.h"

#include <cstring>

#include "blocks/AirSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/Units.h"

namespace {

using units::kFeetPerMetre;

int FindAirNode(const AirSystemData* air, const char* name) {
  if (!air) return -1;
  for (int i = 0; i < AirSystemComponents::kNodeCount; ++i)
    if (std::strncmp(air->airSystem.nodes[i].name, name, AirNode::kNameChars) == 0) return i;
  return -1;
}

}  // namespace

CAntiiceSystem::CAntiiceSystem(CProp* registry)
    : BlockSystem(registry, 0),
      electricsData_(GetElectricalSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      Air_(GetAirSystemData(registry)),
      Stall_(GetStallSystemData(registry)),
      SharedCockpit_(GetSharedCockpitSystemData(registry)),
      ASN_(GetASNSystemData(registry)),
      atmosphere_node_(FindAirNode(Air_, "Atmosphere")),
      boot_node_{FindAirNode(Air_, "engine1_deice_boot"), FindAirNode(Air_, "engine2_deice_boot")},
      flight_deck_node_(FindAirNode(Air_, "flight_deck")) {
  if (block_) {
    block_->outputs.IntakeDoorPosLeft = 0;
    block_->outputs.IntakeDoorPosRight = 0;
    block_->controls.airframe_manual_select_sw = 1;
    block_->controls.Wiper_sw = 1;
  }
  constructed = 1;
}

void CAntiiceSystem::Update() {
  if (!block_ || !electricsData_ || !PSEU_ || !fdeData_ || !FADEC_ || !Air_ || !Stall_ || !SharedCockpit_ || !ASN_)
    return;
  state_.step_counter_16 = (state_.step_counter_16 + 1) % 16;
  state_.step_counter_128 = (state_.step_counter_128 + 1) % 128;
  if (state_.step_counter_128 == 0) UpdateIcing();
  if (state_.step_counter_16 == 0) {
    const electricsCBsType& cb = electricsData_->CBs;
    state_.is_controller_powered = cb.LeftDC[5][12].powered != 0 || cb.LeftDC[7][1].powered != 0;
    UpdatePropDeice();
    UpdateHeaters();
    UpdateAirframeDeice();
    UpdateIntakeDoors();
  }
  UpdateWipers();
}

void CAntiiceSystem::UpdateIcing() {
  const FDEEnvironmentalData& env = fdeData_->environmentalData;
  const bool is_slave = SharedCockpit_->connected != 0 && SharedCockpit_->FCSStatus == 'S';
  const uint8_t own_icing =
      OwnIcingInput(ASN_->data_avail != 0, ASN_->ambientIcing, block_->failures.in_ice_condition);
  // Any seat but a slave hands its own value on, for a slave seat to take.
  if (!is_slave) SharedCockpit_->masterEnv.ambient_icing = own_icing;
  IcingInputs in;
  in.ambient_icing = AmbientIcingInput(is_slave, SharedCockpit_->masterEnv.ambient_icing, own_icing, env.icingLevel);
  in.oat_c = env.OAT_C;
  in.moisture = env.rainLevel;
  in.precipitation = env.snowLevel;
  in.altitude_ft = fdeData_->position.altitude_m * kFeetPerMetre;
  if (flight_deck_node_ >= 0) {
    in.flight_deck_temperature_c = Air_->airSystem.nodes[flight_deck_node_].temperature;
    in.flight_deck_flow = Air_->airSystem.nodes[flight_deck_node_].flow;
  }
  const electricsCBsType& cb = electricsData_->CBs;
  in.is_windshield_heat_powered = cb.LeftDC[7][16].powered != 0;
  in.is_side_window_heat_powered = cb.RightDC[5][13].powered != 0;
  in.is_left_pitot_powered = cb.ACVAR_c[6][3].powered != 0;
  in.is_right_pitot_powered = cb.ACVAR_c[6][6].powered != 0;
  in.is_stby_pitot_powered = cb.RightDC[7][11].powered != 0;
  in.is_left_vane_powered = cb.ACVAR_b[6][2].powered != 0;
  in.is_right_vane_powered = cb.ACVAR_b[6][5].powered != 0;
  StepIcing(*block_, state_, in);
}

AntiiceControlInputs CAntiiceSystem::GatherControlInputs() const {
  AntiiceControlInputs in;
  in.oat_c = fdeData_->environmentalData.OAT_C;
  for (int i = 0; i < 2; ++i) {
    in.prop_rpm[i] = fdeData_->engine_Params[i].propRPM;
    in.oil_press_psi[i] = FADEC_->FADEC_engines[i].sensors.oil_press;
    if (boot_node_[i] >= 0) in.boot_pressure[i] = Air_->airSystem.nodes[boot_node_[i]].pressure;
  }
  if (atmosphere_node_ >= 0) in.atmosphere_pressure = Air_->airSystem.nodes[atmosphere_node_].pressure;
  in.advcau_bright = electricsData_->out.advcau_bright;
  in.adv_test = electricsData_->out.adv_test;
  return in;
}

void CAntiiceSystem::UpdatePropDeice() {
  StepPropDeice(*block_, state_, electricsData_->CBs, GatherControlInputs());
}
void CAntiiceSystem::UpdateHeaters() { StepHeaters(*block_, state_, electricsData_->CBs); }
void CAntiiceSystem::UpdateAirframeDeice() {
  StepAirframeDeice(*block_, state_, electricsData_->CBs, GatherControlInputs());
}
void CAntiiceSystem::UpdateIntakeDoors() {
  StepIntakeDoors(*block_, state_, electricsData_->CBs, GatherControlInputs());
}
void CAntiiceSystem::UpdateWipers() { StepWipers(*block_, state_, electricsData_->CBs); }
