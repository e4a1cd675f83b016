#include "blocks/FlightControlsSystemData.h"

#include <cmath>

#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr const char* kSection = "FLIGHTCONTROLS";

// A byte setting is its value's integer part (toward zero) cut to 8 bits. A
// value beyond the 32-bit range saturates first, since converting it directly
// is undefined; not-a-number reads as 0.
uint8_t TruncatedByte(double value) { return static_cast<uint8_t>(SaturatingCast<int32_t>(value)); }

void ReadCalibration(FlightControlsIniParamsType& p, const SettingsTable* settings) {
  auto get = [settings](const char* key) { return settings ? settings->GetDouble(kSection, key, 0.0) : 0.0; };
  p.ELEVATOR0_CENTER = get("ELEVATOR0_CENTER");
  p.ELEVATOR0_DEFLECTION = get("ELEVATOR0_DEFLECTION");
  p.AILERON0_CENTER = get("AILERON0_CENTER");
  p.AILERON0_DEFLECTION = get("AILERON0_DEFLECTION");
  p.RUDDER0_CENTER = get("RUDDER0_CENTER");
  p.RUDDER0_DEFLECTION = get("RUDDER0_DEFLECTION");
  p.BRAKEL0_OFF = get("BRAKEL0_OFF");
  p.BRAKEL0_ON = get("BRAKEL0_ON");
  p.BRAKER0_OFF = get("BRAKER0_OFF");
  p.BRAKER0_ON = get("BRAKER0_ON");
  p.ELEVATOR1_CENTER = get("ELEVATOR1_CENTER");
  p.ELEVATOR1_DEFLECTION = get("ELEVATOR1_DEFLECTION");
  p.AILERON1_CENTER = get("AILERON1_CENTER");
  p.AILERON1_DEFLECTION = get("AILERON1_DEFLECTION");
  p.RUDDER1_CENTER = get("RUDDER1_CENTER");
  p.RUDDER1_DEFLECTION = get("RUDDER1_DEFLECTION");
  p.BRAKEL1_OFF = get("BRAKEL1_OFF");
  p.BRAKEL1_ON = get("BRAKEL1_ON");
  p.BRAKER1_OFF = get("BRAKER1_OFF");
  p.BRAKER1_ON = get("BRAKER1_ON");
  p.TILLER_CENTER = get("TILLER_CENTER");
  p.TILLER_DEFLECTION = get("TILLER_DEFLECTION");
  p.RuderToAilerons = TruncatedByte(get("RuderToAilerons"));
  p.ElevatorInFSXmode = TruncatedByte(get("ElevatorInFSXmode"));
  p.FORCEFEEDBACK_TWIST = get("FORCEFEEDBACK_TWIST");
  p.TillerInput = TruncatedByte(get("TillerInput"));
  // The system's constructor replaces these scales from the flight model's
  // effectiveness factors; until then the display uses these.
  if (p.ElevatorIndScale == 0.0) p.ElevatorIndScale = 2.5;
  if (p.AileronIndScale == 0.0) p.AileronIndScale = 2.0;
  if (p.RudderIndScale == 0.0) p.RudderIndScale = 2.0;
}

}  // namespace

FlightControlsSystemData* GetFlightControlsSystemData(CProp* registry) {
  auto* d = registry->get<FlightControlsSystemData>(kFlightControlsBlockKey);
  if (!d) {
    d = AllocateZeroedBlock<FlightControlsSystemData>(kFlightControlsBlockKey);
    if (!d) return nullptr;
    d->sensors.GearHandlePos = 1;
    d->out.GearPosL = d->out.GearPosR = d->out.GearPosC = 1.0f;
    d->out.brake_L_temp_dgr = d->out.brake_R_temp_dgr = 1.5f;

    IcpTableBuilder b;
    ICP_ADD(b, d->sensors.FlapsInput, 32, 0x0088, "FlightControls_->sensors.FlapsInput", "unsigned char");
    ICP_ADD(b, d->sensors.GearHandlePos, 32, 0x0009, "FlightControls_->sensors.GearHandlePos",
            "unsigned char");
    ICP_ADD(b, d->sensors.ElevatorTrimUp, 32, 0x008A, "FlightControls_->sensors.ElevatorTrimUp",
            "unsigned char");
    ICP_ADD(b, d->sensors.ElevatorTrimDn, 32, 0x008A, "FlightControls_->sensors.ElevatorTrimDn",
            "unsigned char");
    ICP_ADD(b, d->out.ElevatorTrimByte, 32, 0x0093, "FlightControls_->out.ElevatorTrimByte", "unsigned char");
    ICP_ADD(b, d->out.gearL_open_ind, 8, 0x0010, "FlightControls_->out.gearL_open_ind", "unsigned char");
    ICP_ADD(b, d->out.gearL_unsafe_ind, 8, 0x0011, "FlightControls_->out.gearL_unsafe_ind", "unsigned char");
    ICP_ADD(b, d->out.gearL_locked_ind, 8, 0x0012, "FlightControls_->out.gearL_locked_ind", "unsigned char");
    ICP_ADD(b, d->out.gearR_open_ind, 8, 0x0013, "FlightControls_->out.gearR_open_ind", "unsigned char");
    ICP_ADD(b, d->out.gearR_unsafe_ind, 8, 0x0010, "FlightControls_->out.gearR_unsafe_ind", "unsigned char");
    ICP_ADD(b, d->out.gearR_locked_ind, 8, 0x0011, "FlightControls_->out.gearR_locked_ind", "unsigned char");
    ICP_ADD(b, d->out.gearC_open_ind, 8, 0x0012, "FlightControls_->out.gearC_open_ind", "unsigned char");
    ICP_ADD(b, d->out.gearC_unsafe_ind, 8, 0x0013, "FlightControls_->out.gearC_unsafe_ind", "unsigned char");
    ICP_ADD(b, d->out.gearC_locked_ind, 8, 0x0010, "FlightControls_->out.gearC_locked_ind", "unsigned char");
    ICP_ADD(b, d->out.GearLightOn, 8, 0x0011, "FlightControls_->out.GearLightOn", "unsigned char");
    ICP_ADD(b, d->out.FlapsPos_cmd, 8, 0x0000, "FlightControls_->out.FlapsPos_cmd", "float");
    ICP_ADD(b, d->sensors.RudderTrimHandlePos, 8, 0x0008, "FlightControls_->sensors.RudderTrimHandlePos",
            "unsigned char");
    ICP_ADD(b, d->sensors.AileronTrimHandlePos, 8, 0x0008, "FlightControls_->sensors.AileronTrimHandlePos",
            "unsigned char");
    ICP_ADD(b, d->sensors.PBrake_handle, 8, 0x0008, "FlightControls_->sensors.PBrake_handle",
            "unsigned char");
    ICP_ADD(b, d->sensors.Elevator0, 0, 0x0000, "FlightControls_->sensors.Elevator0", "double");
    ICP_ADD(b, d->sensors.Aileron0, 0, 0x0000, "FlightControls_->sensors.Aileron0", "double");
    ICP_ADD(b, d->sensors.Rudder0, 0, 0x0000, "FlightControls_->sensors.Rudder0", "double");
    ICP_ADD(b, d->sensors.BrakeL0, 2, 0x0000, "FlightControls_->sensors.BrakeL0", "double");
    ICP_ADD(b, d->sensors.BrakeR0, 2, 0x0000, "FlightControls_->sensors.BrakeR0", "double");
    ICP_ADD(b, d->sensors.Elevator1, 0, 0x0000, "FlightControls_->sensors.Elevator1", "double");
    ICP_ADD(b, d->sensors.Aileron1, 0, 0x0000, "FlightControls_->sensors.Aileron1", "double");
    ICP_ADD(b, d->sensors.Rudder1, 0, 0x0000, "FlightControls_->sensors.Rudder1", "double");
    ICP_ADD(b, d->sensors.BrakeL1, 2, 0x0000, "FlightControls_->sensors.BrakeL1", "double");
    ICP_ADD(b, d->sensors.BrakeR1, 2, 0x0000, "FlightControls_->sensors.BrakeR1", "double");
    ICP_ADD(b, d->sensors.Tiller, 2, 0x0000, "FlightControls_->sensors.Tiller", "double");
    ICP_ADD(b, d->sensors.Elevator0_ADC, 0, 0x0040, "FlightControls_->sensors.Elevator0_ADC",
            "unsigned short");
    ICP_ADD(b, d->sensors.Aileron0_ADC, 0, 0x0040, "FlightControls_->sensors.Aileron0_ADC", "unsigned short");
    ICP_ADD(b, d->sensors.Rudder0_ADC, 0, 0x0040, "FlightControls_->sensors.Rudder0_ADC", "unsigned short");
    ICP_ADD(b, d->sensors.BrakeL0_ADC, 2, 0x0040, "FlightControls_->sensors.BrakeL0_ADC", "unsigned short");
    ICP_ADD(b, d->sensors.BrakeR0_ADC, 2, 0x0040, "FlightControls_->sensors.BrakeR0_ADC", "unsigned short");
    ICP_ADD(b, d->sensors.Elevator1_ADC, 0, 0x0040, "FlightControls_->sensors.Elevator1_ADC",
            "unsigned short");
    ICP_ADD(b, d->sensors.Aileron1_ADC, 0, 0x0040, "FlightControls_->sensors.Aileron1_ADC", "unsigned short");
    ICP_ADD(b, d->sensors.Rudder1_ADC, 0, 0x0040, "FlightControls_->sensors.Rudder1_ADC", "unsigned short");
    ICP_ADD(b, d->sensors.BrakeL1_ADC, 2, 0x0040, "FlightControls_->sensors.BrakeL1_ADC", "unsigned short");
    ICP_ADD(b, d->sensors.BrakeR1_ADC, 2, 0x0040, "FlightControls_->sensors.BrakeR1_ADC", "unsigned short");
    ICP_ADD(b, d->sensors.Tiller_ADC, 2, 0x0040, "FlightControls_->sensors.Tiller_ADC", "unsigned short");
    ICP_ADD(b, d->out.rudderTrim_out_gauge, 8, 0x0010, "FlightControls_->out.rudderTrim_out_gauge",
            "unsigned char");
    ICP_ADD(b, d->out.aileronTrim_out_gauge, 8, 0x0011, "FlightControls_->out.aileronTrim_out_gauge",
            "unsigned char");
    ICP_ADD(b, d->FCU, 32, 0x0000, "FlightControls_->FCU", "struct FCU_data_type");
    ICP_ADD(b, d->FCECU, 32, 0x0001, "FlightControls_->FCECU", "struct FCECU_data_type");
    ICP_ADD(b, d->FCECU.gaugedata.elev_trim_off_light, 16, 0x0012,
            "FlightControls_->FCECU.gaugedata.elev_trim_off_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.elev_trim_shutoff1_cmd, 16, 0x000B,
            "FlightControls_->FCECU.gaugedata.elev_trim_shutoff1_cmd", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.rudder_H_PCU_shutoff_button, 16, 0x0008,
            "FlightControls_->FCECU.gaugedata.rudder_H_PCU_shutoff_button", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.rudder_L_PCU_shutoff_button, 16, 0x0008,
            "FlightControls_->FCECU.gaugedata.rudder_L_PCU_shutoff_button", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.rudder_H_PCU_off_light, 16, 0x0013,
            "FlightControls_->FCECU.gaugedata.rudder_H_PCU_off_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.rudder_L_PCU_off_light, 16, 0x0013,
            "FlightControls_->FCECU.gaugedata.rudder_L_PCU_off_light", "unsigned char");
    ICP_ADD(b, d->sensors.ElevatorDisconnect_switch, 64, 0x0008,
            "FlightControls_->sensors.ElevatorDisconnect_switch", "unsigned char");
    ICP_ADD(b, d->sensors.AileronDisconnect_switch, 64, 0x0009,
            "FlightControls_->sensors.AileronDisconnect_switch", "unsigned char");
    ICP_ADD(b, d->failures.induced_elevator0_failure, 64, 0x1000,
            "FlightControls_->failures.induced_elevator0_failure", "unsigned char");
    ICP_ADD(b, d->failures.induced_elevator1_failure, 64, 0x1001,
            "FlightControls_->failures.induced_elevator1_failure", "unsigned char");
    ICP_ADD(b, d->failures.induced_aileron0_failure, 64, 0x1002,
            "FlightControls_->failures.induced_aileron0_failure", "unsigned char");
    ICP_ADD(b, d->failures.induced_aileron1_failure, 64, 0x1003,
            "FlightControls_->failures.induced_aileron1_failure", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.spoiler_1_shutoff_button, 4, 0x0008,
            "FlightControls_->FCECU.gaugedata.spoiler_1_shutoff_button", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.spoiler_2_shutoff_button, 4, 0x000A,
            "FlightControls_->FCECU.gaugedata.spoiler_2_shutoff_button", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.spoiler_1_push_light, 4, 0x0010,
            "FlightControls_->FCECU.gaugedata.spoiler_1_push_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.spoiler_1_off_light, 4, 0x0011,
            "FlightControls_->FCECU.gaugedata.spoiler_1_off_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.spoiler_2_push_light, 4, 0x0012,
            "FlightControls_->FCECU.gaugedata.spoiler_2_push_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.spoiler_2_off_light, 4, 0x0013,
            "FlightControls_->FCECU.gaugedata.spoiler_2_off_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.spoilers_flighttaxi_switch, 4, 0x000B,
            "FlightControls_->FCECU.gaugedata.spoilers_flighttaxi_switch", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.roll_outbd_adv_light, 4, 0x0013,
            "FlightControls_->FCECU.gaugedata.roll_outbd_adv_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.roll_inbd_adv_light, 4, 0x0013,
            "FlightControls_->FCECU.gaugedata.roll_inbd_adv_light", "unsigned char");
    ICP_ADD(b, d->out.GearPosL, 16, 0x0000, "FlightControls_->out.GearPosL", "float");
    ICP_ADD(b, d->out.GearPosC, 16, 0x0001, "FlightControls_->out.GearPosC", "float");
    ICP_ADD(b, d->out.GearPosR, 16, 0x0002, "FlightControls_->out.GearPosR", "float");
    ICP_ADD(b, d->sensors.GearWarnSwitch, 8, 0x000A, "FlightControls_->sensors.GearWarnSwitch",
            "unsigned char");
    ICP_ADD(b, d->FCECU.pitch_trim_CL, 64, 0x0012, "FlightControls_->FCECU.pitch_trim_CL", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.rudder_H_PCU_push_light, 8, 0x0013,
            "FlightControls_->FCECU.gaugedata.rudder_H_PCU_push_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.rudder_L_PCU_push_light, 8, 0x0013,
            "FlightControls_->FCECU.gaugedata.rudder_L_PCU_push_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.antiskid_sw, 8, 0x000B, "FlightControls_->FCECU.gaugedata.antiskid_sw",
            "unsigned char");
    ICP_ADD(b, d->out.rudderTrim_cmd, 32, 0x0280, "FlightControls_->out.rudderTrim_cmd", "float");
    ICP_ADD(b, d->out.aileronTrim_cmd, 32, 0x0281, "FlightControls_->out.aileronTrim_cmd", "float");
    ICP_ADD(b, d->out.ElevatorTrim_cmd, 32, 0x0282, "FlightControls_->out.ElevatorTrim_cmd", "float");
    ICP_ADD(b, d->FCECU.gaugedata.elev_trim_push_light, 16, 0x0012,
            "FlightControls_->FCECU.gaugedata.elev_trim_push_light", "unsigned char");
    ICP_ADD(b, d->FCECU.gaugedata.elev_trim_shutoff2_cmd, 16, 0x000B,
            "FlightControls_->FCECU.gaugedata.elev_trim_shutoff2_cmd", "unsigned char");
    ICP_ADD(b, d->QTGFlightControls, 4, 0x0682, "FlightControls_->QTGFlightControls", "unsigned char");
    ICP_ADD(b, d->FF_theoreticalforce_aileron, 32, 0x0282, "FlightControls_->FF_theoreticalforce_aileron",
            "double");
    ICP_ADD(b, d->FF_theoreticalforce_elevator, 32, 0x0282, "FlightControls_->FF_theoreticalforce_elevator",
            "double");
    ICP_ADD(b, d->FSI_elevator_pos_override, 32, 0x0682, "FlightControls_->FSI_elevator_pos_override",
            "double");
    ICP_ADD(b, d->FSI_ailerons_pos_override, 32, 0x0682, "FlightControls_->FSI_ailerons_pos_override",
            "double");
    ICP_ADD(b, d->FSI_rudder_pos_override, 32, 0x0682, "FlightControls_->FSI_rudder_pos_override", "double");
    ICP_ADD(b, d->FSI_flaps_pos_override, 32, 0x0682, "FlightControls_->FSI_flaps_pos_override", "double");
    ICP_ADD(b, d->FCECU.Elevator0_ind, 32, 0x0280, "FlightControls_->FCECU.Elevator0_ind", "signed char");
    ICP_ADD(b, d->FCECU.Elevator1_ind, 32, 0x0281, "FlightControls_->FCECU.Elevator1_ind", "signed char");
    ICP_ADD(b, d->FCECU.Rudder_ind, 32, 0x0282, "FlightControls_->FCECU.Rudder_ind", "signed char");
    ICP_ADD(b, d->out.Spoilers_LI_cmd, 16, 0x0280, "FlightControls_->out.Spoilers_LI_cmd", "float");
    ICP_ADD(b, d->out.Spoilers_LO_cmd, 16, 0x0280, "FlightControls_->out.Spoilers_LO_cmd", "float");
    ICP_ADD(b, d->out.Spoilers_RI_cmd, 16, 0x0280, "FlightControls_->out.Spoilers_RI_cmd", "float");
    ICP_ADD(b, d->out.Spoilers_RO_cmd, 16, 0x0280, "FlightControls_->out.Spoilers_RO_cmd", "float");
    ICP_ADD(b, d->out.Aileron_cmd, 32, 0x0280, "FlightControls_->out.Aileron_cmd", "float");
    ICP_ADD(b, d->failures.gear_failureL, 32, 0x1080, "FlightControls_->failures.gear_failureL",
            "unsigned char");
    ICP_ADD(b, d->failures.gear_failureR, 32, 0x1080, "FlightControls_->failures.gear_failureR",
            "unsigned char");
    ICP_ADD(b, d->failures.gear_failureC, 32, 0x1080, "FlightControls_->failures.gear_failureC",
            "unsigned char");
    ICP_ADD(b, d->FSI_tiller_override_active, 64, 0x0282, "FlightControls_->FSI_tiller_override_active",
            "unsigned char");
    ICP_ADD(b, d->FSI_tiller_override_value, 64, 0x0283, "FlightControls_->FSI_tiller_override_value",
            "double");
    ICP_ADD(b, d->sensors.steeringSwitch, 16, 0x0008, "FlightControls_->sensors.steeringSwitch",
            "unsigned char");
    ICP_ADD(b, d->out.gearL_alt_ind, 8, 0x0010, "FlightControls_->out.gearL_alt_ind", "unsigned char");
    ICP_ADD(b, d->out.gearC_alt_ind, 8, 0x0010, "FlightControls_->out.gearC_alt_ind", "unsigned char");
    ICP_ADD(b, d->out.gearR_alt_ind, 8, 0x0010, "FlightControls_->out.gearR_alt_ind", "unsigned char");
    ICP_ADD(b, d->sensors.controlLockOn, 16, 0x0008, "FlightControls_->sensors.controlLockOn",
            "unsigned char");
    ICP_ADD(b, d->out.rudderTrim_cmd, 16, 0x0800, "FlightControls_->out.rudderTrim_cmd", "float");
    ICP_ADD(b, d->aileronTrim_effect, 16, 0x0801, "FlightControls_->aileronTrim_effect", "double");
    ICP_ADD(b, d->out.brake_L_temp_dgr, 64, 0x0580, "FlightControls_->out.brake_L_temp_dgr", "float");
    ICP_ADD(b, d->out.brake_R_temp_dgr, 64, 0x0583, "FlightControls_->out.brake_R_temp_dgr", "float");
    ICP_ADD(b, d->sensors.alt_TOP_guard_on, 32, 0x0008, "FlightControls_->sensors.alt_TOP_guard_on",
            "unsigned char");
    ICP_ADD(b, d->sensors.alt_TOP_switch_on, 32, 0x0009, "FlightControls_->sensors.alt_TOP_switch_on",
            "unsigned char");
    ICP_ADD(b, d->sensors.alt_TOP_handle_pulled, 32, 0x000A, "FlightControls_->sensors.alt_TOP_handle_pulled",
            "unsigned char");
    ICP_ADD(b, d->sensors.alt_BTM_box_open, 32, 0x000B, "FlightControls_->sensors.alt_BTM_box_open",
            "unsigned char");
    ICP_ADD(b, d->sensors.alt_BTM_handle_pulled, 32, 0x0009, "FlightControls_->sensors.alt_BTM_handle_pulled",
            "unsigned char");
    ICP_ADD(b, d->sensors.alt_BTM_pump_on, 16, 0x000A, "FlightControls_->sensors.alt_BTM_pump_on",
            "unsigned char");
    ICP_ADD(b, d->sensors.alt_BTM_ver_switch_on, 32, 0x000B, "FlightControls_->sensors.alt_BTM_ver_switch_on",
            "unsigned char");
    ICP_ADD(b, d->ini_params.TillerInput, 64, 0x0583, "FlightControls_->ini_params.TillerInput",
            "unsigned char");
    b.Install(d->header, 0x9000);
    RegisterBlock(registry, kFlightControlsBlockKey, d, kFlightControlsIcpKey, &d->header);
  }
  ReadCalibration(d->ini_params, GetSettings(registry));
  return d;
}

void ReleaseFlightControlsSystemData(CProp* registry) {
  auto* d = registry->get<FlightControlsSystemData>(kFlightControlsBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kFlightControlsBlockKey, d, kFlightControlsIcpKey, &d->header);
}
