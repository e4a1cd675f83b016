// The host named variables that animate the outer 3-D model, and the three
// per-frame producers behind them: rain frames, propeller disks and wheels.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXValueKeys.h"
#include "host/connector/FlightModelLink.h"
#include "host/gauges/PanelServiceCalls.h"

const char* const FSXConnector::kModelVarNames[kModelVarCount] = {
    "PROP_LEFT_DISK_VISUAL_ANGLE", "PROP_LEFT_BLADES_ANGLE", "R715_PROP_LEFT_RPM", "PROP_LEFT_RPM",
    "PROP_RIGHT_DISK_VISUAL_ANGLE", "PROP_RIGHT_BLADES_ANGLE", "R715_PROP_RIGHT_RPM", "PROP_RIGHT_RPM",
    "R715_LEFT_WHEEL", "R715_RIGHT_WHEEL", "R715_FWD_WHEEL", "FC_GEAR_NOSE", "FC_GEAR_NOSE_STRUT",
    "R715_GEAR_NOSE_RPM", "FC_GEAR_DOOR_POS_NOSE", "FC_NOSE_WHEEL_STEERING", "FC_GEAR_POS_LEFT",
    "FC_GEAR_LEFT_STRUT", "R715_GEAR_LEFT_RPM", "FC_GEAR_DOOR_POS_LEFT", "R715_TYRE_BLOWN_LEFT",
    "FC_GEAR_POS_RIGHT", "FC_GEAR_RIGHT_STRUT", "R715_GEAR_RIGHT_RPM", "FC_GEAR_DOOR_POS_RIGHT",
    "R715_TYRE_BLOWN_RIGHT", "FC_AILERON_LEFT", "FC_AILERON_RIGHT", "FC_ELEVATOR_LEFT", "FC_ELEVATOR_RIGHT",
    "FC_RUDDER", "FC_SPOILER_LO", "FC_SPOILER_LI", "FC_SPOILER_RI", "FC_SPOILER_RO", "FC_FLAPS_LEFT",
    "FC_FLAPS_RIGHT", "ENG_LEFT_DOOR_POS", "ENG_RIGHT_DOOR_POS", "FC_COLUMN_LEFT", "FC_COLUMN_RIGHT",
    "FC_WHEEL_LEFT", "FC_WHEEL_RIGHT", "FC_PEDALS_LEFT", "FC_PEDALS_RIGHT", "R715_PILOT_HEAD",
    "R715_2PILOT_HEAD", "R715_PILOT_POS", "R715_2PILOT_POS", "R715_LAND_LTST", "R715_LANDLIGHT",
    "R715_FLARELIGHT", "R715_LIGHTTAXI", "R715_BEACON_SPLASH", "R715_NAV_LIGHTS", "R715_STROBELIGHT_DN",
    "R715_STROBELIGHT_UP", "R715_WINGLIGHT", "R715_DOMELIGHT", "R715_WIPER_ANGLE", "R715_WIPER_RIGHT_ANGLE",
    "PLANEHEADINGDEGREESGYRO", "R715_LT_PILOT_LEFT_SW", "R715_LT_PILOT_RIGHT_SW", "R715_LT_MAP_LEFT_SW",
    "R715_LT_MAP_RIGHT_SW", "R715_LT_HALL_SW", "R715_LT_PILOT_LEFT_LT", "R715_LT_PILOT_RIGHT_LT",
    "R715_LT_MAP_LEFT_LT", "R715_LT_MAP_RIGHT_LT", "R715_LT_HALL_LT", "R715_LT_FUSES_LEFT_LT",
    "R715_LT_FUSES_RIGHT_LT", "R715_MIST_WINDSHIELD_LEVEL", "R715_MIST_PILOTWIN_LEVEL",
    "R715_MIST_COPILOTWIN_LEVEL", "R715_ICING_LEVEL_WINDSHIELD", "R715_ICING_LEVEL_SIDE_WINDOW",
    "R715_ICING_LEVEL_WINGS", "R715_ICING_LEVEL_NO_DEICE", "R715_ICING_LEVEL_INTAKES", "R715_ICING_LEVEL_TAIL",
    "R715_GPU_VISIBLE", "R715_RAIN_FRAMES", "R715_GFORCE_FPS", "R715_FIRE", "R715_FIRE_COCKPIT",
    "R715_ALT_LG_EXT_COVER", "R715_LG_DN_SEL_INH_GUARD", "R715_ALT_LG_EXT_HANDLE", "R715_LG_DN_SEL_INH_SWITCH",
    "R715_LG_DNLOCK_VER_SWITCH", "R715_MAN_GEAR_EXT_READY", "R715_ALT_LG_FLOOR_HANDLE",
    "R715_MAN_GEAR_EXT_HANDLE", "FSDT_VAR_Frozen", "KVZ_VAR_READ_CODE", "KVZ_VAR_READ_VALUE",
    "KVZ_VAR_WRITE_CODE", "KVZ_VAR_WRITE_VALUE",
};

const char* const FSXConnector::kSharedPartNames[kSharedPartCount] = {
    "R715_SUN_SHIELD_LEFT", "R715_SUN_SHIELD_RIGHT", "R715_EMER_HATCH", "PED_ALT_FTHR_TWO_GUARD",
    "PED_ALT_FTHR_ONE_GUARD", "OVH_GUARD_EXT_BGAFT", "OVH_GUARD_EXT_BGFWD", "OVH_GUARD_EXT_APU",
    "R715_SIDE_TABLET", "R715_SIDE_RIGHT_TABLET", "R715_LT_MAP_LEFT_SW", "R715_LT_MAP_RIGHT_SW",
    "R715_LEVER_ANTIMIST", "R715_ALT_LG_EXT_COVER", "R715_LG_DN_SEL_INH_GUARD",
    "SPNL_FORWARD_OUTFLOW_VALVE_GUARD", "R715_LOW_VENT_HANDLE", "seatKVS", "seatFO",
    "CPT_CONS_LDG_FLAP_INH_GUARD", "R715_PITOT_ISOL_VALVE_GUARD", "R715_HUD", "MAIN_ALTERNATE_STATIC_POS",
};

namespace {

// Variables that the model shows as off until a system says otherwise.
constexpr const char* kClearedAtRegistration[] = {"R715_FIRE", "R715_TYRE_BLOWN_LEFT", "R715_TYRE_BLOWN_RIGHT",
                                                  "R715_STROBELIGHT_DN", "R715_STROBELIGHT_UP"};

constexpr uint16_t kSlowRainPeriod = 32;  // updates per frame while (nearly) standing
constexpr double kFastRainMinSpeed_kt = 10.0;
constexpr double kFastRainMaxSpeed_kt = 210.0;

// The visual disk turns at 200/360 of the propeller: one word turn (65536) per disk revolution.
constexpr double kDiskWordPerRpmFrame = 200.0 * 65536.0 / (360.0 * 60.0);

constexpr double kMainWheelCircumference_ft = 12.534954474000003;
constexpr double kNoseWheelCircumference_ft = 11.498228916;
constexpr double kMaxWheelSpeed_fps = 1000.0;
constexpr double kStoppedWheelSpeed_fps = 0.1;

}  // namespace

void FSXConnector::RegisterModelVars() {
  if (model_vars_registered_) return;
  model_var_cache_.Restart();
  var_code_cache_.count = 0;
  for (int i = 0; i < kModelVarCount; ++i) model_var_ids_[i] = RegisterHostNamedVariable(kModelVarNames[i]);
  for (int i = 0; i < kSharedPartCount; ++i) {
    shared_part_ids_[i] = RegisterHostNamedVariable(kSharedPartNames[i]);
    shared_part_hold_[i] = 0;
    shared_part_last_[i] = 0;
  }
  for (const char* name : kClearedAtRegistration) {
    for (int i = 0; i < kModelVarCount; ++i) {
      if (std::string_view(kModelVarNames[i]) == name) SetHostNamedVariable(model_var_ids_[i], 0.0);
    }
  }
  model_vars_registered_ = 1;
  blade_angle_[0] = blade_angle_[1] = 0.0f;
}

void FSXConnector::UpdateRainFrame() {
  ++rain_counter_;
  // Worked out in a local: the dispatch never sees a step in between.
  uint8_t frame = rain_frame_.load(std::memory_order_relaxed);
  const double v = fdeData_->vision_GS;
  if (fdeData_->environmentalData.rainLevel == 0) {
    frame = 0;
  } else if (v < kFastRainMinSpeed_kt) {
    if (rain_counter_ % kSlowRainPeriod == 0) frame = frame >= 8 ? 1 : static_cast<uint8_t>(frame + 1);
  } else {
    // Faster drops across the windshield: the period shortens from 32 updates
    // at 10 kt to 12 at 210 kt.
    const double c = std::clamp(v, kFastRainMinSpeed_kt, kFastRainMaxSpeed_kt);
    const int period = (200 - static_cast<int>(c - kFastRainMinSpeed_kt)) / 10 + 12;
    if (rain_counter_ % period == 0) frame = frame >= 16 || frame < 8 ? 9 : static_cast<uint8_t>(frame + 1);
  }
  rain_frame_.store(frame, std::memory_order_relaxed);
}

void FSXConnector::AdvancePropDiskAngles(float frame_rate) {
  if (frame_rate == 0.0f) return;
  for (FADEC_engines_type& engine : FADECData_->FADEC_engines) {
    const double rpm = engine.sensors.prop_rpm;
    // A step that is not finite leaves the disk where it is: the word is
    // never converted from a value that is not a number.
    double word = engine.prop_rotation;
    if (!TakeFinite(word, engine.prop_rotation + rpm * kDiskWordPerRpmFrame / frame_rate)) continue;
    // Wrap in double before the conversion: a negative or huge sum has no
    // defined conversion to an unsigned word.
    const double wrapped = std::fmod(std::trunc(word), 65536.0);
    engine.prop_rotation = static_cast<uint16_t>(wrapped < 0.0 ? wrapped + 65536.0 : wrapped);
  }
}

void FSXConnector::UpdateWheelRotation(float frame_rate) {
  if (frame_rate == 0.0f || fdeData_->modelLoaded == 0 || fdeData_->flightModel == 0 || !flight_model_) return;
  struct Wheel {
    int gear_unit;
    double decay;
    double circumference_ft;
    int angle_index;  // in the FDE block's wheel angles: nose, left, right
  };
  // Wheels in the air spin down; a braked wheel stops faster.
  const double left_decay = 1.0 - (FlightControlsData_->out.BrakeL_cmd * 0.1 + 0.01);
  const double right_decay = 1.0 - (FlightControlsData_->out.BrakeR_cmd * 0.1 + 0.01);
  const Wheel wheels[3] = {{1, left_decay, kMainWheelCircumference_ft, 1},
                           {2, right_decay, kMainWheelCircumference_ft, 2},
                           {0, 0.99, kNoseWheelCircumference_ft, 0}};
  for (int w = 0; w < 3; ++w) {
    const Wheel& wheel = wheels[w];
    double& speed = wheel_speed_fps_[w];
    if (flight_model_->HasWeightOnWheels(wheel.gear_unit)) {
      const auto v = flight_model_->WheelVelocity_fps(wheel.gear_unit);
      speed = std::sqrt(v[0] * v[0] + v[1] * v[1]);
      if (fdeData_->position.u_fps < 0.0) speed = -speed;
      speed = std::clamp(speed, -kMaxWheelSpeed_fps, kMaxWheelSpeed_fps);
    } else {
      speed *= wheel.decay;
    }
    if (std::fabs(speed) < kStoppedWheelSpeed_fps) speed = 0.0;
    wheel_rate_[w] = static_cast<float>(speed / wheel.circumference_ft);
    double angle = fdeData_->wheelRotation_dgr[wheel.angle_index] + wheel_rate_[w] * 180.0 / frame_rate;
    // The wheel model is symmetric over half a turn.
    angle = std::fmod(angle, 180.0);
    if (angle < 0.0) angle += 180.0;
    if (angle >= 180.0) angle -= 180.0;
    fdeData_->wheelRotation_dgr[wheel.angle_index] = angle;
  }
}
