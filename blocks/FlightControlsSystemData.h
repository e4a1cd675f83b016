#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Raw-input calibration from settings section "FLIGHTCONTROLS", re-read every
// time the block is fetched, and the surface display's indication scales.
struct FlightControlsIniParamsType {
  double ELEVATOR0_CENTER;
  double ELEVATOR0_DEFLECTION;
  double AILERON0_CENTER;
  double AILERON0_DEFLECTION;
  double RUDDER0_CENTER;
  double RUDDER0_DEFLECTION;
  double BRAKEL0_OFF;
  double BRAKEL0_ON;
  double BRAKER0_OFF;
  double BRAKER0_ON;
  double ELEVATOR1_CENTER;
  double ELEVATOR1_DEFLECTION;
  double AILERON1_CENTER;
  double AILERON1_DEFLECTION;
  double RUDDER1_CENTER;
  double RUDDER1_DEFLECTION;
  double BRAKEL1_OFF;
  double BRAKEL1_ON;
  double BRAKER1_OFF;
  double BRAKER1_ON;
  double TILLER_CENTER;
  double TILLER_DEFLECTION;
  uint8_t RuderToAilerons;     // 1: rudder and tiller words taken from the aileron axes
  uint8_t ElevatorInFSXmode;   // 1: elevator trim added to the elevator surfaces
  double FORCEFEEDBACK_TWIST;  // stored only
  uint8_t TillerInput;         // 2 own axis, 1 aileron axis on the ground, else none
  double ElevatorIndScale;
  double AileronIndScale;
  double RudderIndScale;
};

// Pilot inputs. Positions -1..1, brakes 0..1; the _ADC words are the raw
// input words the host connector and the joystick layer write.
struct FlightControlsSensorsType {
  double Elevator0;
  double Aileron0;
  double Rudder0;
  double BrakeL0;
  double BrakeR0;
  double Elevator1;
  double Aileron1;
  double Rudder1;
  double BrakeL1;
  double BrakeR1;
  double Tiller;
  uint16_t Elevator0_ADC;
  uint16_t Aileron0_ADC;
  uint16_t Rudder0_ADC;
  uint16_t BrakeL0_ADC;
  uint16_t BrakeR0_ADC;
  uint16_t Elevator1_ADC;
  uint16_t Aileron1_ADC;
  uint16_t Rudder1_ADC;
  uint16_t BrakeL1_ADC;
  uint16_t BrakeR1_ADC;
  uint16_t Tiller_ADC;
  double Elevator0_dmd;  // pilots' demands before autopilot and seat coupling
  double Elevator1_dmd;
  double Aileron0_dmd;
  double Aileron1_dmd;
  uint8_t FlapsInput;      // flap lever 0..4
  uint8_t GearHandlePos;   // 1 down, 0 up
  uint8_t GearWarnSwitch;  // 1 mute, 2 test
  uint8_t steeringSwitch;
  uint8_t ElevatorTrimUp;
  uint8_t ElevatorTrimDn;
  uint8_t PBrake_handle;
  uint8_t RudderTrimHandlePos;   // 0 neutral, 1/2 fast/slow decrease, 3/4 slow/fast increase
  uint8_t AileronTrimHandlePos;  // 0 neutral, 1 decrease, 2 increase
  uint8_t ElevatorDisconnect_switch;
  uint8_t AileronDisconnect_switch;
  uint8_t controlLockOn;
  uint8_t alt_TOP_guard_on;
  uint8_t alt_TOP_switch_on;
  uint8_t alt_TOP_handle_pulled;
  uint8_t alt_BTM_box_open;
  uint8_t alt_BTM_handle_pulled;
  uint8_t alt_BTM_pump_on;  // hand-pump handle travel 0..200
  uint8_t alt_BTM_ver_switch_on;
};

// Commands and indications. Surfaces -1..1, brakes, spoilers, gear legs and
// doors 0..1, flap surfaces in radians.
//
// The gear-collapse, gear-door, filtered control-position and brake
// effectiveness fields are members of this record, so they live in its spare
// space after the previous-pass positions and not behind the descriptor header
// at the end of the block: a record cannot be split, and none of them is
// described, so no situation file or exchange message sees where they are.
struct FlightControlsOutType {
  double ElevatorL_prev;
  uint8_t reserved_380[8];
  double RudderUpper_prev;
  uint8_t reserved_396[16];
  double ElevatorR_prev;
  uint8_t reserved_420[8];
  double RudderLower_prev;
  uint8_t GearCollapsedL;
  uint8_t GearCollapsedR;
  uint8_t GearCollapsedC;
  uint8_t GearCollapseSound;  // request; the sound system clears it
  double GearDoorL;
  double GearDoorR;
  double GearDoorC;
  float ColumnPos0;
  float ColumnPos1;
  float WheelPos0;
  float WheelPos1;
  float PedalPos0;
  float PedalPos1;
  int32_t Reserved884;         // always 0
  double BrakeEffectivenessL;  // left brake temperature factor of the last pass
  uint8_t reserved_500[33];
  float Elevator_cmd;
  float Aileron_cmd;
  float Rudder_cmd;
  float BrakeL_cmd;
  float BrakeR_cmd;
  float Steering_cmd;
  float ElevatorL_pos;
  float ElevatorR_pos;
  float AileronL_pos;
  float AileronR_pos;
  float FlapL_pos;  // 0..0.610865 rad
  float FlapR_pos;
  float rudderTrim_cmd;
  uint8_t rudderTrim_out_gauge;
  float aileronTrim_cmd;
  uint8_t aileronTrim_out_gauge;
  float Spoilers_LI_cmd;
  float Spoilers_LO_cmd;
  float Spoilers_RI_cmd;
  float Spoilers_RO_cmd;
  float GearPosL;  // 0 up .. 1 down
  float GearPosR;
  float GearPosC;
  float GearCompressionL;  // written by the flight-dynamics bridge
  float GearCompressionR;
  float GearCompressionC;
  float GearContactL;  // compression limited to 0..1, same writer
  float GearContactR;
  float GearContactC;
  float FlapsPos_cmd;  // mean flap as a fraction 0..1 of full travel
  float ElevatorTrim_cmd;
  uint8_t ElevatorTrimByte;
  uint8_t gearL_open_ind;
  uint8_t gearL_unsafe_ind;
  uint8_t gearL_locked_ind;
  uint8_t gearR_open_ind;
  uint8_t gearR_unsafe_ind;
  uint8_t gearR_locked_ind;
  uint8_t gearC_open_ind;
  uint8_t gearC_unsafe_ind;
  uint8_t gearC_locked_ind;
  uint8_t GearLightOn;
  uint8_t ParkBrakeSet;
  float APWheelPos;
  uint8_t reserved_667[4];
  float APColumnPos;
  uint8_t reserved_675[4];
  uint8_t Reserved679;
  float brake_L_temp_dgr;  // nominal 1.0, limit 2.5
  float brake_R_temp_dgr;
  uint8_t GearWarning;
  uint8_t gearL_alt_ind;
  uint8_t gearC_alt_ind;
  uint8_t gearR_alt_ind;
};

// Cockpit pushbuttons, switches and lights of the flight-control unit.
struct FCECUGaugeDataType {
  uint8_t elev_trim_push_light;
  uint8_t elev_trim_off_light;
  uint8_t elev_trim_shutoff1_cmd;
  uint8_t elev_trim_shutoff2_cmd;
  uint8_t rudder_H_PCU_shutoff_button;
  uint8_t rudder_L_PCU_shutoff_button;
  uint8_t rudder_H_PCU_off_light;
  uint8_t rudder_L_PCU_off_light;
  uint8_t rudder_H_PCU_push_light;
  uint8_t rudder_L_PCU_push_light;
  uint8_t spoiler_1_shutoff_button;
  uint8_t spoiler_2_shutoff_button;
  uint8_t spoiler_1_push_light;
  uint8_t spoiler_1_off_light;
  uint8_t spoiler_2_push_light;
  uint8_t spoiler_2_off_light;
  uint8_t spoilers_flighttaxi_switch;  // 0 taxi, 1 flight
  uint8_t antiskid_sw;                 // 0 lights lit, other darkens them, 2 test
  uint8_t roll_outbd_adv_light;
  uint8_t roll_inbd_adv_light;
  uint8_t antiskid_light1;
  uint8_t antiskid_light2;
};

// Flight-control electronic unit.
struct FCECU_data_type {
  uint8_t failure_flags;  // bit 0 elevator asymmetry, 1 left / 2 right channel unpowered
  int8_t Elevator0_ind;   // -127..127
  int8_t Elevator1_ind;
  int8_t Rudder_ind;
  uint8_t SpoilerLO_ind;  // 0..255
  uint8_t SpoilerLI_ind;
  uint8_t SpoilerRO_ind;
  uint8_t SpoilerRI_ind;
  uint8_t pitch_trim_CL;
  double pitch_trim_rate;  // trim step per pass
  uint8_t pitch_trim_shutoff;
  uint8_t rudder_H_PCU_off;
  uint8_t rudder_L_PCU_off;
  uint8_t spoiler_1_off;
  uint8_t spoiler_2_off;
  uint8_t ground_spoilers_deploy;
  uint8_t ground_spoilers_armed;
  uint8_t pitch_trim_in_motion;
  uint8_t adc_disagree;
  FCECUGaugeDataType gaugedata;
};

// Flap control unit.
struct FCU_data_type {
  uint8_t FlapAngleL_dgr;  // whole degrees
  uint8_t FlapIndL_valid;
  uint8_t FlapAngleR_dgr;
  uint8_t FlapIndR_valid;
  uint8_t FlapAsymmetry;  // latched: both flaps stop
  uint8_t FlapFault;
  uint8_t FlapOverspeed;
};

// Failure bytes written by the exchange and the scripts.
struct FlightControlsFailuresType {
  uint8_t induced_elevator0_failure;  // 0 none, 1 follows the mean, 2 drifts
  uint8_t induced_elevator1_failure;
  uint8_t induced_aileron0_failure;
  uint8_t induced_aileron1_failure;
  uint8_t induced_rudderH_failure;
  uint8_t induced_rudderL_failure;
  uint8_t induced_flapL_failure;  // bit 0: flap drive stopped
  uint8_t induced_flapR_failure;
  uint8_t induced_spoilerLI_failure;  // non-zero frozen; bit 0 jam, bit 2 pair shut off
  uint8_t induced_spoilerLO_failure;
  uint8_t induced_spoilerRI_failure;
  uint8_t induced_spoilerRO_failure;
  uint8_t gear_failureL;  // bit 0 collapse; bits 1-3 brake seized, lost, overheat
  uint8_t gear_failureR;
  uint8_t gear_failureC;
  uint8_t brakeL_overheat;
  uint8_t brakeR_overheat;
};

// "FlightControls System data": flight controls, trims, brakes, steering,
// spoilers, flaps and gear.
struct FlightControlsSystemData {
  FlightControlsIniParamsType ini_params;
  FlightControlsSensorsType sensors;
  FlightControlsOutType out;
  FCECU_data_type FCECU;
  FCU_data_type FCU;
  FlightControlsFailuresType failures;
  uint8_t unused_764;
  uint8_t QTGFlightControls;  // test-driver override: bit 0 ailerons, 1 elevator, 2 rudder
  double FF_theoreticalforce_aileron;
  double FF_theoreticalforce_elevator;
  double FSI_elevator_pos_override;
  double FSI_ailerons_pos_override;
  double FSI_rudder_pos_override;
  double FSI_flaps_pos_override;
  uint8_t reserved_814[29];
  double aileronTrim_effect;  // -1..1
  uint8_t FSI_tiller_override_active;
  double FSI_tiller_override_value;
  uint8_t reserved_860[28];
  IcpTableHeader header;
  uint8_t reserved_898[8];
  int32_t autoCoordination;  // host "AUTO COORDINATION", non-zero while the host couples rudder to aileron
  uint8_t reserved_910[4];
};
#pragma pack(pop)

static_assert(sizeof(FlightControlsIniParamsType) == 211);
static_assert(sizeof(FlightControlsSensorsType) == 161);
static_assert(sizeof(FlightControlsOutType) == 320);
static_assert(sizeof(FCECUGaugeDataType) == 22);
static_assert(sizeof(FCECU_data_type) == 48);
static_assert(sizeof(FCU_data_type) == 7);
static_assert(sizeof(FlightControlsFailuresType) == 17);
static_assert(sizeof(FlightControlsSystemData) == 914);
static_assert(offsetof(FlightControlsSystemData, ini_params.TILLER_DEFLECTION) == 168);
static_assert(offsetof(FlightControlsSystemData, ini_params.RuderToAilerons) == 176);
static_assert(offsetof(FlightControlsSystemData, ini_params.ElevatorInFSXmode) == 177);
static_assert(offsetof(FlightControlsSystemData, ini_params.FORCEFEEDBACK_TWIST) == 178);
static_assert(offsetof(FlightControlsSystemData, ini_params.TillerInput) == 186);
static_assert(offsetof(FlightControlsSystemData, ini_params.ElevatorIndScale) == 187);
static_assert(offsetof(FlightControlsSystemData, ini_params.AileronIndScale) == 195);
static_assert(offsetof(FlightControlsSystemData, ini_params.RudderIndScale) == 203);
static_assert(offsetof(FlightControlsSystemData, sensors.Elevator0) == 211);
static_assert(offsetof(FlightControlsSystemData, sensors.Tiller) == 291);
static_assert(offsetof(FlightControlsSystemData, sensors.Elevator0_ADC) == 299);
static_assert(offsetof(FlightControlsSystemData, sensors.Tiller_ADC) == 319);
static_assert(offsetof(FlightControlsSystemData, sensors.Elevator0_dmd) == 321);
static_assert(offsetof(FlightControlsSystemData, sensors.Elevator1_dmd) == 329);
static_assert(offsetof(FlightControlsSystemData, sensors.Aileron0_dmd) == 337);
static_assert(offsetof(FlightControlsSystemData, sensors.Aileron1_dmd) == 345);
static_assert(offsetof(FlightControlsSystemData, sensors.FlapsInput) == 353);
static_assert(offsetof(FlightControlsSystemData, sensors.controlLockOn) == 364);
static_assert(offsetof(FlightControlsSystemData, sensors.alt_BTM_ver_switch_on) == 371);
static_assert(offsetof(FlightControlsSystemData, out.ElevatorL_prev) == 372);
static_assert(offsetof(FlightControlsSystemData, out.RudderUpper_prev) == 388);
static_assert(offsetof(FlightControlsSystemData, out.ElevatorR_prev) == 412);
static_assert(offsetof(FlightControlsSystemData, out.RudderLower_prev) == 428);
static_assert(offsetof(FlightControlsSystemData, out.Elevator_cmd) == 533);
static_assert(offsetof(FlightControlsSystemData, out.Steering_cmd) == 553);
static_assert(offsetof(FlightControlsSystemData, out.FlapR_pos) == 577);
static_assert(offsetof(FlightControlsSystemData, out.rudderTrim_cmd) == 581);
static_assert(offsetof(FlightControlsSystemData, out.rudderTrim_out_gauge) == 585);
static_assert(offsetof(FlightControlsSystemData, out.aileronTrim_cmd) == 586);
static_assert(offsetof(FlightControlsSystemData, out.aileronTrim_out_gauge) == 590);
static_assert(offsetof(FlightControlsSystemData, out.Spoilers_LI_cmd) == 591);
static_assert(offsetof(FlightControlsSystemData, out.GearPosL) == 607);
static_assert(offsetof(FlightControlsSystemData, out.GearCompressionL) == 619);
static_assert(offsetof(FlightControlsSystemData, out.GearContactL) == 631);
static_assert(offsetof(FlightControlsSystemData, out.FlapsPos_cmd) == 643);
static_assert(offsetof(FlightControlsSystemData, out.ElevatorTrim_cmd) == 647);
static_assert(offsetof(FlightControlsSystemData, out.ElevatorTrimByte) == 651);
static_assert(offsetof(FlightControlsSystemData, out.gearL_open_ind) == 652);
static_assert(offsetof(FlightControlsSystemData, out.GearLightOn) == 661);
static_assert(offsetof(FlightControlsSystemData, out.ParkBrakeSet) == 662);
static_assert(offsetof(FlightControlsSystemData, out.APWheelPos) == 663);
static_assert(offsetof(FlightControlsSystemData, out.APColumnPos) == 671);
static_assert(offsetof(FlightControlsSystemData, out.Reserved679) == 679);
static_assert(offsetof(FlightControlsSystemData, out.brake_L_temp_dgr) == 680);
static_assert(offsetof(FlightControlsSystemData, out.brake_R_temp_dgr) == 684);
static_assert(offsetof(FlightControlsSystemData, out.GearWarning) == 688);
static_assert(offsetof(FlightControlsSystemData, out.gearL_alt_ind) == 689);
static_assert(offsetof(FlightControlsSystemData, out.gearR_alt_ind) == 691);
static_assert(offsetof(FlightControlsSystemData, FCECU) == 692);
static_assert(offsetof(FCECU_data_type, SpoilerLO_ind) == 4);
static_assert(offsetof(FCECU_data_type, pitch_trim_CL) == 8);
static_assert(offsetof(FCECU_data_type, pitch_trim_rate) == 9);
static_assert(offsetof(FCECU_data_type, pitch_trim_shutoff) == 17);
static_assert(offsetof(FCECU_data_type, ground_spoilers_deploy) == 22);
static_assert(offsetof(FCECU_data_type, adc_disagree) == 25);
static_assert(offsetof(FCECU_data_type, gaugedata.elev_trim_push_light) == 26);
static_assert(offsetof(FCECU_data_type, gaugedata.roll_inbd_adv_light) == 45);
static_assert(offsetof(FCECU_data_type, gaugedata.antiskid_light1) == 46);
static_assert(offsetof(FlightControlsSystemData, FCU) == 740);
static_assert(offsetof(FlightControlsSystemData, failures.induced_elevator0_failure) == 747);
static_assert(offsetof(FlightControlsSystemData, failures.induced_rudderH_failure) == 751);
static_assert(offsetof(FlightControlsSystemData, failures.induced_flapL_failure) == 753);
static_assert(offsetof(FlightControlsSystemData, failures.induced_spoilerLI_failure) == 755);
static_assert(offsetof(FlightControlsSystemData, failures.gear_failureL) == 759);
static_assert(offsetof(FlightControlsSystemData, failures.brakeL_overheat) == 762);
static_assert(offsetof(FlightControlsSystemData, failures.brakeR_overheat) == 763);
static_assert(offsetof(FlightControlsSystemData, QTGFlightControls) == 765);
static_assert(offsetof(FlightControlsSystemData, FF_theoreticalforce_aileron) == 766);
static_assert(offsetof(FlightControlsSystemData, FF_theoreticalforce_elevator) == 774);
static_assert(offsetof(FlightControlsSystemData, FSI_elevator_pos_override) == 782);
static_assert(offsetof(FlightControlsSystemData, FSI_flaps_pos_override) == 806);
static_assert(offsetof(FlightControlsSystemData, aileronTrim_effect) == 843);
static_assert(offsetof(FlightControlsSystemData, FSI_tiller_override_active) == 851);
static_assert(offsetof(FlightControlsSystemData, FSI_tiller_override_value) == 852);
static_assert(offsetof(FlightControlsSystemData, header) == 888);
static_assert(offsetof(FlightControlsSystemData, autoCoordination) == 906);

inline constexpr const char* kFlightControlsBlockKey = "FlightControls System data";
inline constexpr const char* kFlightControlsIcpKey = "ICP FlightControls System";

// Creates the block on the first call. Every call, the first and all later
// ones, reads the calibration in ini_params again from section
// "FLIGHTCONTROLS" (0 for a missing key or without settings), so it always
// matches the settings file.
FlightControlsSystemData* GetFlightControlsSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseFlightControlsSystemData(CProp* registry);
