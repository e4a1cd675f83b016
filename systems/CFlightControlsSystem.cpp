#include "systems/CFlightControlsSystem.h"

#include <algorithm>
#include <cmath>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/AtomicBytes.h"

namespace {

// A raw word at a calibration centre from the settings file, which may hold
// anything: held to the word's range, not-a-number giving 0.
uint16_t CentreWord(double centre) {
  if (!(centre == centre)) return 0;
  return static_cast<uint16_t>(std::clamp(std::trunc(centre), 0.0, 65535.0));
}

}  // namespace

void NullLog(CProp* /*registry*/, const char* /*message*/) {}

CFlightControlsSystem::CFlightControlsSystem(CProp* registry, Random15& random)
    : BlockSystem(registry, 0),
      StatesData_(GetStatesSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      AFCS_(GetAFCSSystemData(registry)),
      Hydraulical_(GetHydraulicalSystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      Air_(GetAirSystemData(registry)),
      Stall_(GetStallSystemData(registry)),
      Nav_(GetNavSystemData(registry)),
      Antiice_(GetAntiiceSystemData(registry)),
      Sound_(GetSoundSystemData(registry)),
      SharedCockpit_(GetSharedCockpitSystemData(registry)) {
  if (!block_ || !fdeData_) return;
  FlightControlsSystemData& fc = *block_;
  auto& p = fc.ini_params;
  const double elevator_effectiveness = fdeData_->elevatorEffectiveness;
  const double rudders_effectiveness = fdeData_->ruddersEffectiveness;
  p.ElevatorIndScale = 1.0 / std::max(elevator_effectiveness, 0.1);
  p.AileronIndScale = 2.0;
  p.RudderIndScale = 0.92 / std::max(rudders_effectiveness, 0.1);

  auto& s = fc.sensors;
  s.Elevator0_ADC = CentreWord(p.ELEVATOR0_CENTER);
  s.Elevator1_ADC = CentreWord(p.ELEVATOR1_CENTER);
  s.Aileron0_ADC = CentreWord(p.AILERON0_CENTER);
  s.Aileron1_ADC = CentreWord(p.AILERON1_CENTER);
  s.Rudder0_ADC = CentreWord(p.RUDDER0_CENTER);
  s.Rudder1_ADC = CentreWord(p.RUDDER1_CENTER);
  s.Tiller_ADC = CentreWord(p.TILLER_CENTER);
  s.BrakeL0_ADC = s.BrakeR0_ADC = s.BrakeL1_ADC = s.BrakeR1_ADC = 0;

  auto& out = fc.out;
  out.ElevatorL_pos = out.ElevatorR_pos = out.AileronL_pos = out.AileronR_pos = 0.0f;
  fc.aileronTrim_effect = 0.0;
  out.FlapL_pos = out.FlapR_pos = 0.0f;
  fc.FCECU.gaugedata.spoilers_flighttaxi_switch = 0;
  out.ElevatorTrim_cmd = 0.0f;
  fc.QTGFlightControls = 0;
  out.Reserved679 = 0;
  s.steeringSwitch = 1;
  // Some aircraft stand with their gear doors slightly ajar.
  if (random.Next() > 16384) out.GearDoorL = out.GearDoorR = out.GearDoorC = 0.02;
  state_.tiller_guard = FlightControlsState::kTillerGuardChanges;
  state_.filter_phase = static_cast<uint8_t>(random.Next() & 7);
  constructed = 1;
}

FlightControlsInputs CFlightControlsSystem::GatherInputs() const {
  FlightControlsInputs in;
  const electricsCBsType& cb = electricsData_->CBs;
  in.is_pitch_trim_left_powered = cb.LeftDC[4][7].powered != 0;
  in.is_pitch_trim_right_powered = cb.RightDC[4][7].powered != 0;
  in.is_pitch_trim_ind_powered = cb.LeftDC[4][6].powered != 0;
  in.is_aileron_trim_powered = cb.LeftDC[8][7].powered != 0;
  in.is_rudder_pcu_powered = cb.LeftDC[7][5].powered != 0;
  in.is_rudder_trim_powered = cb.LeftDC[7][6].powered != 0;
  in.is_rudder_trim_ind_powered = cb.LeftDC[7][7].powered != 0;
  in.advcau_bright = electricsData_->out.advcau_bright;
  in.is_lamp_test = electricsData_->out.adv_test != 0;

  const AFCSOutputsType& ap = AFCS_->outputs;
  in.is_ap_engaged = ap.AP_engaged != 0;
  in.is_yd_engaged = ap.YD_engaged != 0;
  in.is_servo_released = ap.TCS_active != 0;  // byte 12: servos released while held
  in.is_pitch_channel_disconnected = AFCS_->pitchChannelFSIDisconnect != 0;
  in.is_roll_channel_disconnected = AFCS_->rollChannelFSIDisconnect != 0;
  in.pitch_servo_cmd = ap.pitch_servo_cmd;
  in.roll_servo_cmd = ap.roll_servo_cmd;
  in.yaw_damper_cmd = ap.yaw_damper_cmd;
  in.pitch_trim_cmd = ap.pitch_trim_cmd;

  in.elevator_effectiveness = fdeData_->elevatorEffectiveness;
  in.rudders_effectiveness = fdeData_->ruddersEffectiveness;
  in.pedals_steering_effectiveness = fdeData_->pedalsSteeringEffectiveness;
  in.is_repositioning = AtomicLoad(fdeData_->commendReposition) != 0;
  in.has_nose_gear_contact = fdeData_->gearContactC != 0;
  in.wheel_speed_left_fps = fdeData_->wheelSpeed_fps[1];
  in.wheel_speed_right_fps = fdeData_->wheelSpeed_fps[2];
  in.fde_ias_kt = fdeData_->flightInstrumentData.IAS_kt;

  const auto& n1 = Hydraulical_->systemN1;
  const auto& n2 = Hydraulical_->systemN2;
  const auto& n3 = Hydraulical_->systemN3;
  in.lh_elevator_psi[0] = n1.LH_ELEVATOR_OUTBD_ACT.Pressure;
  in.lh_elevator_psi[1] = n2.LH_ELEVATOR_INBD_ACT.Pressure;
  in.lh_elevator_psi[2] = n3.LH_ELEVATOR_INBD_ACT.Pressure;
  in.rh_elevator_psi[0] = n1.RH_ELEVATOR_OUTBD_ACT.Pressure;
  in.rh_elevator_psi[1] = n2.RH_ELEVATOR_INBD_ACT.Pressure;
  in.rh_elevator_psi[2] = n3.RH_ELEVATOR_INBD_ACT.Pressure;
  in.rudder_upper_psi = n2.RUDDER_UPPER_ACT.Pressure;
  in.rudder_lower_psi = n1.RUDDER_LOWER_ACT.Pressure;
  in.park_brake_psi = n2.PARK_BRAKES_ACT.Pressure;
  in.park_brake_conductance = n2.PARK_BRAKES_ACT.ConductanceReturn;
  in.norm_brakes_psi = n1.NORM_BRAKES_ACT.Pressure;
  in.nose_steering_psi = n2.NOSE_STEERING_ACT.Pressure;
  in.is_n3_fsw_closed = Hydraulical_->outs_.N3_FSW_CLOSED_SIGNAL != 0;

  in.adc0_ias_kt = airData_->ADC[0].outputs.IAS;
  for (const StallComputerType& spm : Stall_->SPM)
    if (spm.valid && spm.stick_pusher_signal) in.is_pusher_active = true;
  in.icing_elevator_left = Antiice_->outputs.icingLevelElevL;
  in.icing_elevator_right = Antiice_->outputs.icingLevelElevR;
  in.power_lever_dgr[0] = FADEC_->FADEC_engines[0].PL_in_dgr;
  in.power_lever_dgr[1] = FADEC_->FADEC_engines[1].PL_in_dgr;
  in.is_engine_control_driven = FADEC_->QTGEngineControl != 0;
  in.is_weight_on_wheels = PSEU_->outputs.WOW != 0;

  in.inbd_spoilers_psi = n1.INBD_ROLL_SPOILERS_ACT.Pressure;
  in.outbd_spoilers_psi = n2.OUTBD_ROLL_SPOILERS_ACT.Pressure;
  in.flaps_psi = n1.FLAPS_ACT.Pressure;
  in.n1_edp_psi = Hydraulical_->outs_.N1_EDP_PRESS_PSI;
  in.adc1_ias_kt = airData_->ADC[1].outputs.IAS;
  in.is_flap_control_powered = cb.LeftDC[7][11].powered != 0;
  in.is_flap_ind_left_powered = cb.LeftDC[7][12].powered != 0;
  in.is_flap_ind_right_powered = cb.RightDC[7][6].powered != 0;

  in.altitude_m = fdeData_->position.altitude_m;
  in.ground_elevation_m = fdeData_->reportedAGL_m;
  in.bank_rad = fdeData_->position.bank_rad;
  in.pitch_rad = fdeData_->position.pitch_rad;
  in.ldg_gear_psi = n2.LDG_GEAR_ACT.Pressure;
  in.is_alt_gear_selector_door_open = Hydraulical_->controls_.alt_ldg_selector_door != 0;
  in.is_gear_lights_powered = cb.RightDC[6][12].powered != 0 || cb.RightDC[6][13].powered != 0;
  in.is_gear_warning_powered = cb.LeftDC[10][9].powered != 0;
  in.radio_altitude_prev_ft = Nav_->RadioAltimeters[0].altitude_prev;
  in.prop_trq[0] = FADEC_->FADEC_engines[0].sensors.prop_trq;
  in.prop_trq[1] = FADEC_->FADEC_engines[1].sensors.prop_trq;

  in.is_fcecu_left_powered = cb.LeftDC[3][12].powered != 0;
  in.is_fcecu_right_powered = cb.RightDC[6][11].powered != 0;
  in.is_adc_valid[0] = airData_->ADC[0].outputs.invalid == 0;
  in.is_adc_valid[1] = airData_->ADC[1].outputs.invalid == 0;
  in.is_wow_left = PSEU_->sensors.WOW_L != 0;
  in.is_wow_right = PSEU_->sensors.WOW_R != 0;
  return in;
}

FlightControlsSharedCockpit CFlightControlsSystem::GatherSharedCockpit() const {
  FlightControlsSharedCockpit sc;
  sc.is_active = SharedCockpit_->connected != 0;
  sc.role = SharedCockpit_->FCSStatus;
  sc.fcs = SharedCockpit_->SCFCS;
  sc.slave = SharedCockpit_->SCSlave;
  sc.pitch_trim = SharedCockpit_->SCSecondary.pitch_trim;
  return sc;
}

// Everything this system puts into other systems' blocks, in one place.
void CFlightControlsSystem::WriteForeignOutputs(const FlightControlsSharedCockpit& sc,
                                                const FlightControlsForeignWrites& w) {
  auto& n1 = Hydraulical_->systemN1;
  auto& n2 = Hydraulical_->systemN2;
  auto& n3 = Hydraulical_->systemN3;
  n1.LH_ELEVATOR_OUTBD_ACT.ConductanceReturn = w.lh_elevator_return[0];
  n2.LH_ELEVATOR_INBD_ACT.ConductanceReturn = w.lh_elevator_return[1];
  n3.LH_ELEVATOR_INBD_ACT.ConductanceReturn = w.lh_elevator_return[2];
  n1.RH_ELEVATOR_OUTBD_ACT.ConductanceReturn = w.rh_elevator_return[0];
  n2.RH_ELEVATOR_INBD_ACT.ConductanceReturn = w.rh_elevator_return[1];
  n3.RH_ELEVATOR_INBD_ACT.ConductanceReturn = w.rh_elevator_return[2];
  n2.RUDDER_UPPER_ACT.ConductanceReturn = w.rudder_upper_return;
  n1.RUDDER_LOWER_ACT.ConductanceReturn = w.rudder_lower_return;
  n2.PARK_BRAKES_ACT.ConductanceReturn = w.park_brake_return;
  n1.INBD_ROLL_SPOILERS_ACT.ConductanceReturn = w.inbd_spoilers_return;
  n2.OUTBD_ROLL_SPOILERS_ACT.ConductanceReturn = w.outbd_spoilers_return;
  if (w.has_flaps_return) n1.FLAPS_ACT.ConductanceReturn = w.flaps_return;
  if (w.has_gear_return) n2.LDG_GEAR_ACT.ConductanceReturn = w.gear_return;

  electricsCBsType& cb = electricsData_->CBs;
  cb.LeftDC[4][7].load = cb.RightDC[4][7].load = w.pitch_trim_load;
  cb.LeftDC[8][7].load = w.aileron_trim_load;
  cb.LeftDC[7][6].load = w.rudder_trim_load;
  cb.LeftDC[7][7].load = w.rudder_trim_ind_load;
  if (w.has_flap_control_load) cb.LeftDC[7][11].load = 0;
  if (w.has_gear_return) cb.LeftDC[6][4].load = w.gear_lights_load;
  cb.LeftDC[3][12].load = cb.RightDC[6][11].load = w.fcecu_load;
  cb.LeftDC[7][5].load = w.rudder_pcu_load;

  // The spoiler flight/taxi switch is on the pedestal's left.
  if (w.is_click_requested) PostSwitchSoundRequest(*Sound_, 2, {-2.3, -0.9, -2.7});

  // The autopilot sets its trim and roll increments once a run of its own,
  // which comes on every fourth pass of ours: each is taken once.
  AFCS_->outputs.pitch_trim_cmd = 0.0;
  AFCS_->outputs.roll_servo_cmd = 0.0;
  if (w.is_ap_disconnect_requested) AFCS_->inputs.AP_disengage = 1;

  // A slave seat takes the master's values and writes only its brakes.
  if (!sc.IsSlave()) {
    SharedCockpit_->SCFCS.elevator = sc.fcs.elevator;
    SharedCockpit_->SCFCS.aileron = sc.fcs.aileron;
    SharedCockpit_->SCFCS.rudder = sc.fcs.rudder;
    SharedCockpit_->SCFCS.tiller = sc.fcs.tiller;
    SharedCockpit_->SCFCS.brake_left = sc.fcs.brake_left;
    SharedCockpit_->SCFCS.brake_right = sc.fcs.brake_right;
    SharedCockpit_->SCSecondary.pitch_trim = sc.pitch_trim;
  }
  if (!sc.IsMaster()) {
    SharedCockpit_->SCSlave.brake_left = sc.slave.brake_left;
    SharedCockpit_->SCSlave.brake_right = sc.slave.brake_right;
  }
}

void CFlightControlsSystem::Update() {
  if (!block_ || !StatesData_ || !electricsData_ || !FADEC_ || !fdeData_ || !AFCS_ || !Hydraulical_ || !airData_ ||
      !PSEU_ || !Air_ || !Stall_ || !Nav_ || !Antiice_ || !Sound_ || !SharedCockpit_)
    return;
  inputs_ = GatherInputs();
  sc_ = GatherSharedCockpit();
  writes_ = FlightControlsForeignWrites{};
  events_ = FlightControlsEvents{};

  auto& s = block_->sensors;
  if (block_->ini_params.RuderToAilerons) {
    s.Rudder0_ADC = s.Aileron0_ADC;
    s.Rudder1_ADC = s.Aileron1_ADC;
    s.Tiller_ADC = s.Aileron0_ADC;
  }
  ReadElevatorInputs();
  ReadAileronInputs();
  ReadRudderInputs();
  UpdateBrakes();
  UpdateNoseSteering();
  UpdateSpoilers();
  UpdateFlaps();
  UpdateLandingGear();
  UpdateGearWarning();
  UpdateFCECU();
  SmoothSurfaceCommand();
  UpdateLightTest();
  UpdateCommandFilters();
  WriteForeignOutputs(sc_, writes_);
  for (int i = 0; i < events_.count; ++i) event_log_(registry_, events_.texts[i]);
}

void CFlightControlsSystem::ReadElevatorInputs() {
  StepPitch(*block_, state_, inputs_, sc_, writes_);
  StepPitchTrim(*block_, state_, inputs_, sc_, writes_);
}

void CFlightControlsSystem::ReadAileronInputs() {
  StepRoll(*block_, state_, inputs_, sc_);
  StepAileronTrim(*block_, inputs_, writes_);
}

void CFlightControlsSystem::ReadRudderInputs() {
  StepYaw(*block_, state_, inputs_, sc_, writes_);
  StepRudderTrim(*block_, inputs_, writes_);
  StepRudderCommand(*block_, state_);
}

void CFlightControlsSystem::UpdateBrakes() { StepBrakes(*block_, state_, inputs_, sc_, writes_); }

void CFlightControlsSystem::UpdateNoseSteering() { StepNoseSteering(*block_, state_, inputs_, sc_); }

void CFlightControlsSystem::UpdateSpoilers() { StepSpoilers(*block_, inputs_, writes_); }

void CFlightControlsSystem::UpdateFlaps() { StepFlaps(*block_, inputs_, writes_); }

void CFlightControlsSystem::UpdateLandingGear() {
  StepLandingGear(*block_, state_, inputs_, writes_);
  StepAlternateGearLamps(*block_, inputs_);
}

void CFlightControlsSystem::UpdateGearWarning() { StepGearWarning(*block_, state_, inputs_); }

void CFlightControlsSystem::UpdateFCECU() { StepFCECU(*block_, state_, inputs_, writes_, events_); }

void CFlightControlsSystem::SmoothSurfaceCommand() { StepAutopilotPositions(*block_, inputs_); }

void CFlightControlsSystem::UpdateLightTest() { StepLightTest(*block_, inputs_); }

void CFlightControlsSystem::UpdateCommandFilters() { StepCommandFilters(*block_, state_, inputs_); }
