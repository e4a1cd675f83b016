#pragma once
#include <cstdint>

#include "blocks/SharedCockpitSystemData.h"

struct FlightControlsSystemData;

// What the flight-control steps read of other systems' blocks, copied once at
// the start of a pass so that every step sees the same values.
struct FlightControlsInputs {
  // Breakers (powered bytes of "Electrical System Data").
  bool is_pitch_trim_left_powered = false;   // LeftDC[4][7]
  bool is_pitch_trim_right_powered = false;  // RightDC[4][7]
  bool is_pitch_trim_ind_powered = false;    // LeftDC[4][6]
  bool is_aileron_trim_powered = false;      // LeftDC[8][7]
  bool is_rudder_pcu_powered = false;        // LeftDC[7][5]
  bool is_rudder_trim_powered = false;       // LeftDC[7][6]
  bool is_rudder_trim_ind_powered = false;   // LeftDC[7][7]
  uint8_t advcau_bright = 0;                 // 0, 128 or 255
  bool is_lamp_test = false;

  // Autopilot.
  bool is_ap_engaged = false;
  bool is_yd_engaged = false;
  bool is_servo_released = false;
  bool is_pitch_channel_disconnected = false;
  bool is_roll_channel_disconnected = false;
  double pitch_servo_cmd = 0.0;  // elevator increment per pass
  double roll_servo_cmd = 0.0;   // aileron increment, consumed in this pass
  double yaw_damper_cmd = 0.0;
  double pitch_trim_cmd = 0.0;  // pitch-trim increment, consumed in this pass

  // Flight model.
  double elevator_effectiveness = 1.0;
  double rudders_effectiveness = 1.0;
  double pedals_steering_effectiveness = 1.0;
  bool is_repositioning = false;
  bool has_nose_gear_contact = false;
  double wheel_speed_left_fps = 0.0;
  double wheel_speed_right_fps = 0.0;
  double fde_ias_kt = 0.0;

  // Hydraulic actuator nodes [psi]: N1 outboard, N2 inboard, N3 inboard.
  double lh_elevator_psi[3] = {};
  double rh_elevator_psi[3] = {};
  double rudder_upper_psi = 0.0;   // N2
  double rudder_lower_psi = 0.0;   // N1
  double park_brake_psi = 0.0;     // N2
  double norm_brakes_psi = 0.0;    // N1, behind its isolation valve
  double nose_steering_psi = 0.0;  // N2, behind its isolation valve
  double park_brake_conductance = 0.0;
  bool is_n3_fsw_closed = false;

  double adc0_ias_kt = 0.0;
  bool is_pusher_active = false;  // either stall module valid and pushing
  double icing_elevator_left = 0.0;
  double icing_elevator_right = 0.0;
  double power_lever_dgr[2] = {};
  bool is_engine_control_driven = false;  // test driver moves the levers
  bool is_weight_on_wheels = false;

  // Spoilers and flaps.
  double inbd_spoilers_psi = 0.0;   // N1
  double outbd_spoilers_psi = 0.0;  // N2
  double flaps_psi = 0.0;           // N1
  double n1_edp_psi = 0.0;
  double adc1_ias_kt = 0.0;
  bool is_flap_control_powered = false;    // LeftDC[7][11]
  bool is_flap_ind_left_powered = false;   // LeftDC[7][12]
  bool is_flap_ind_right_powered = false;  // RightDC[7][6]

  // Landing gear and its warning.
  double altitude_m = 0.0;          // flight model, above sea level
  double ground_elevation_m = 0.0;  // reported by the host, above sea level
  double bank_rad = 0.0;
  double pitch_rad = 0.0;     // nose down positive
  double ldg_gear_psi = 0.0;  // N2
  bool is_alt_gear_selector_door_open = false;
  bool is_gear_lights_powered = false;   // RightDC[6][12] or RightDC[6][13]
  bool is_gear_warning_powered = false;  // LeftDC[10][9]
  double radio_altitude_prev_ft = 0.0;   // first radio altimeter, as of its previous update
  double prop_trq[2] = {};               // torque percent

  // Flight-control electronic unit.
  bool is_fcecu_left_powered = false;   // LeftDC[3][12]
  bool is_fcecu_right_powered = false;  // RightDC[6][11]
  bool is_adc_valid[2] = {};            // air data computers not failed
  bool is_wow_left = false;             // main-gear weight-on-wheels sensors
  bool is_wow_right = false;
};

// Shared-cockpit values: read at the start of a pass, the steps replace or
// fill them, and the system writes back only the fields this seat owns.
struct FlightControlsSharedCockpit {
  bool is_active = false;
  uint8_t role = 0;  // 'M', 'S' or 0
  StateSystemSCFCSMasterType fcs{};
  StateSystemSCFCSSlaveType slave{};
  float pitch_trim = 0.0f;

  bool IsSlave() const { return is_active && role == 'S'; }
  bool IsMaster() const { return is_active && role == 'M'; }
};

// What the steps hand to other systems' blocks; written in one place by the
// system after the steps.
struct FlightControlsForeignWrites {
  // ConductanceReturn of the actuator nodes: the fluid the actuators use.
  double lh_elevator_return[3] = {};  // N1 outboard, N2 inboard, N3 inboard
  double rh_elevator_return[3] = {};
  double rudder_upper_return = 0.0;  // N2
  double rudder_lower_return = 0.0;  // N1
  double park_brake_return = 0.0;    // N2
  uint8_t pitch_trim_load = 0;       // both pitch-trim breakers
  uint8_t aileron_trim_load = 0;
  uint8_t rudder_trim_load = 0;
  uint8_t rudder_trim_ind_load = 0;
  bool is_ap_disconnect_requested = false;
  double inbd_spoilers_return = 0.0;   // N1
  double outbd_spoilers_return = 0.0;  // N2
  bool has_flaps_return = false;       // the flap step ran and owns the flap node's demand
  double flaps_return = 0.0;           // N1
  bool has_flap_control_load = false;
  bool has_gear_return = false;     // the gear step ran this pass
  double gear_return = 0.0;         // N2 "LDG_GEAR_ACT"
  uint8_t gear_lights_load = 0;     // LeftDC[6][4], written with the gear step
  uint8_t fcecu_load = 0;           // both unit breakers
  uint8_t rudder_pcu_load = 0;      // LeftDC[7][5]
  bool is_click_requested = false;  // the spoiler flight/taxi switch moved by itself
};

// Event texts of the electronic unit's monitor in one pass, handed to the
// system's event-log hook after the steps.
struct FlightControlsEvents {
  static constexpr int kMaxEvents = 5;
  const char* texts[kMaxEvents] = {};
  int count = 0;
  void Add(const char* text) {
    if (count < kMaxEvents) texts[count++] = text;
  }
};

// The steps' state between passes.
struct FlightControlsState {
  static constexpr uint16_t kPusherDelayPasses = 64;
  static constexpr uint8_t kTillerGuardChanges = 8;

  // Last raw words; -1 before the first pass, so every axis is computed once.
  int32_t last_elevator_word[2] = {-1, -1};
  int32_t last_aileron_word[2] = {-1, -1};
  int32_t last_rudder_word[2] = {-1, -1};
  int32_t last_brake_word[4] = {-1, -1, -1, -1};  // L0, R0, L1, R1
  int32_t last_tiller_source_word = -1;

  uint16_t pusher_delay = kPusherDelayPasses;
  double rudder_upper_pos = 0.0;
  double rudder_lower_pos = 0.0;
  double rudder_combined = 0.0;  // before the effectiveness factor
  double pedal_steering_demand = 0.0;
  double steering_rate_limit = 0.004;  // per pass
  double last_pitch_trim = 0.0;
  bool was_park_brake_set = false;
  uint8_t tiller_guard = kTillerGuardChanges;
  uint8_t filter_phase = 0;  // 0..7 at start, then 3..8

  // Landing gear: the gear step runs on every fifth pass.
  uint16_t gear_calls = 0;
  uint16_t gear_counter[3] = {};  // door delays of the left, right and nose leg, in gear steps
  uint8_t hand_pump_state = 0;    // alternate-extension pump stroke, 0 idle
  bool is_gear_warning_muted = false;
  uint16_t gear_warning_persistence = 0;
  uint16_t gear_warning_test_timer = 0;

  // Electronic unit.
  static constexpr int32_t kTrimHoldOffPasses = 60;
  double fcecu_last_pitch_trim = 0.0;
  int32_t trim_hold_off = kTrimHoldOffPasses;
  uint32_t continuous_trim = 0;
  uint32_t antiskid_test = 0;
  uint8_t last_antiskid_sw = 0;
};

// A calibrated axis: (raw - center) / deflection within -1..1, 0 without a
// deflection.
double CalibratedAxis(uint16_t raw, double center, double deflection);
// A toe brake: (raw - off) / on within 0..1, 0 without an ON value.
double CalibratedBrake(uint16_t raw, double off, double on);

// The pass's steps, in the order the system runs them.
void StepPitch(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
               FlightControlsSharedCockpit& sc, FlightControlsForeignWrites& w);
void StepPitchTrim(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
                   FlightControlsSharedCockpit& sc, FlightControlsForeignWrites& w);
void StepRoll(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
              FlightControlsSharedCockpit& sc);
void StepAileronTrim(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w);
void StepYaw(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
             FlightControlsSharedCockpit& sc, FlightControlsForeignWrites& w);
void StepRudderTrim(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w);
// The rudder command's final limit, after the trim, and the pedal-steering demand.
void StepRudderCommand(FlightControlsSystemData& fc, FlightControlsState& st);
void StepBrakes(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
                FlightControlsSharedCockpit& sc, FlightControlsForeignWrites& w);
void StepNoseSteering(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
                      FlightControlsSharedCockpit& sc);
void StepSpoilers(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w);
void StepFlaps(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w);
void StepLandingGear(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
                     FlightControlsForeignWrites& w);
// The gear lowered by hand, within a gear step; and the alternate
// extension's lamps, on every pass.
void StepAlternateGearExtension(FlightControlsSystemData& fc, const FlightControlsState& st,
                                const FlightControlsInputs& in);
void StepAlternateGearLamps(FlightControlsSystemData& fc, const FlightControlsInputs& in);
void StepGearWarning(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in);
void StepFCECU(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
               FlightControlsForeignWrites& w, FlightControlsEvents& events);
void StepAutopilotPositions(FlightControlsSystemData& fc, const FlightControlsInputs& in);
void StepLightTest(FlightControlsSystemData& fc, const FlightControlsInputs& in);
void StepCommandFilters(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in);
