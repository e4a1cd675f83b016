// The outer 3-D model's host named variables, written on every frame event:
// propellers, wheels and gear on every pass, everything else only when its
// change key moved. The same pass takes back what the pilot clicked in the
// 3-D cockpit (alternate-gear parts, light switches, the parts shared with a
// cockpit partner) and another add-on's freeze flag.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "blocks/AntiiceSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "framework/LookupCurves.h"
#include "framework/Units.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXValueKeys.h"
#include "host/gauges/PanelServiceCalls.h"

namespace {

using units::kDegPerRad;
constexpr double kFlapDegPerRad = 57.295780490442965;
using units::kFeetPerMetre;
constexpr double kIntakeDoorScale = 1.1904761904761905;  // 0..84 onto 0..100
constexpr int16_t kBladeCurveMinRpm = 221;
constexpr double kLandingLightDimHeight_ft = 96.0;
constexpr double kLandingLightFaintHeight_ft = 288.0;
constexpr double kLandingLightOffHeight_ft = 640.0;
constexpr double kLandingLightMinPitch_dgr = -12.5;
constexpr uint16_t kGpuShownAbove = 256;

// Blade angle in degrees as the 3-D propeller shows it above ground idle.
constexpr LookupCurve kBladeAngleCurve = {
    {-30.0, 0.0, 5.0, 18.0, 30.0, 90.0, 90.0, 90.0},
    {-15.0, 0.0, 15.0, 40.0, 60.0, 90.0, 90.0, 90.0},
};

// Index of a model variable by name, built once from the registration table.
int ModelVarIndex(std::string_view name) {
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < FSXConnector::kModelVarCount; ++i) m.emplace(FSXConnector::kModelVarNames[i], i);
    return m;
  }();
  return index.at(name);
}

double Lit(uint8_t light) { return light != 0 ? 1.0 : 0.0; }

// "R715_LAND_LTST": the landing lights' splash on the ground, fading with height.
int LandingLightSplash(int32_t time_of_day, double height_ft, double pitch_dgr, bool approach, bool flare) {
  int base = 0;
  if (time_of_day == 0 || time_of_day == 2) base = 1;  // dawn, dusk
  if (time_of_day == 3) base = 3;                      // night
  if (height_ft >= kLandingLightOffHeight_ft) {
    base = 0;
  } else if (height_ft >= kLandingLightFaintHeight_ft) {
    base /= 3;
  } else if (height_ft >= kLandingLightDimHeight_ft) {
    base = base * 2 / 3;
  }
  if (pitch_dgr < kLandingLightMinPitch_dgr) base = 0;
  if (base == 0) return 0;
  if (approach && !flare) return base;
  if (!approach && flare) return base + 3;
  if (approach && flare) return base + 6;
  return 0;
}

}  // namespace

void FSXConnector::WriteModelVars() {
  if (!model_vars_registered_) {
    RegisterModelVars();
    return;
  }
  model_var_cache_.Restart();
  ServeVarByCode();

  auto id = [this](std::string_view name) { return model_var_ids_[ModelVarIndex(name)]; };
  auto set = [&](std::string_view name, double value) { SetHostNamedVariable(id(name), value); };
  auto get = [&](std::string_view name) { return GetHostNamedVariable(id(name)); };
  // Writes the variable when its key moved since the last pass.
  auto set_on_change = [&](std::string_view name, uint16_t key, double value) {
    if (ModelVarChanged(key)) set(name, value);
  };

  const FDESystemData& fde = *fdeData_;
  const FlightControlsSystemData& fc = *FlightControlsData_;
  const FlightControlsOutType& out = fc.out;
  const AntiiceOutputsType& ice = AntiiceData_->outputs;
  const electricTypeLights& lights = electricsData_->lights;

  // Propellers, every pass.
  struct Propeller {
    const char* disk;
    const char* blades;
    const char* rpm_a;
    const char* rpm_b;
  };
  static constexpr Propeller kPropellers[2] = {
      {"PROP_LEFT_DISK_VISUAL_ANGLE", "PROP_LEFT_BLADES_ANGLE", "R715_PROP_LEFT_RPM", "PROP_LEFT_RPM"},
      {"PROP_RIGHT_DISK_VISUAL_ANGLE", "PROP_RIGHT_BLADES_ANGLE", "R715_PROP_RIGHT_RPM", "PROP_RIGHT_RPM"},
  };
  for (int e = 0; e < 2; ++e) {
    const FADEC_engines_type& engine = FADECData_->FADEC_engines[e];
    const int16_t rpm = engine.sensors.prop_rpm;
    float& b = blade_angle_[e];
    b = static_cast<float>((b * 5.0 + PCUData_->PCUs[e].outs_.real_prop_beta) / 6.0);
    const double blades = rpm < kBladeCurveMinRpm ? std::clamp(b * 57.0 / 2.0, -45.0, 45.0)
                                                  : kBladeAngleCurve.Evaluate(std::fabs(b) * 57.0);
    set(kPropellers[e].disk, engine.prop_rotation / 327.68);
    set(kPropellers[e].blades, blades);
    set(kPropellers[e].rpm_a, rpm);
    set(kPropellers[e].rpm_b, rpm);
  }

  // Wheels, every pass: while the flight model holds still the host rolls them.
  const bool model_moves = fde.holdPosition == 0 && fde.holdPositionAndOrientation == 0 && RepositionState() == 0;
  const FSXReceivedValues& r = received_;
  set("R715_LEFT_WHEEL", model_moves ? fde.wheelRotation_dgr[1] : r.leftWheelAngle_rad * kDegPerRad / 2.0);
  set("R715_RIGHT_WHEEL", model_moves ? fde.wheelRotation_dgr[2] : r.rightWheelAngle_rad * kDegPerRad / 2.0);
  set("R715_FWD_WHEEL", model_moves ? fde.wheelRotation_dgr[0] : r.centreWheelAngle_rad * kDegPerRad / 2.0);
  set("R715_GEAR_LEFT_RPM", wheel_rate_[0] * 60.0);
  set("R715_GEAR_RIGHT_RPM", wheel_rate_[1] * 60.0);
  set("R715_GEAR_NOSE_RPM", wheel_rate_[2] * 60.0);

  // Gear legs and struts: one key per leg covers both variables.
  auto strut = [](double s, double gain, double offset) { return std::clamp((s * gain - offset) * 100.0, 0.0, 100.0); };
  auto leg_key = [](double pos, double s) { return KeyOf((pos * 100.0 + 11.0 + s * 200.0) * 10.0); };
  if (ModelVarChanged(leg_key(out.GearPosC, out.GearCompressionC))) {
    set("FC_GEAR_NOSE", std::max<double>(out.GearPosC, 0.0) * 60.0 + 40.0);
    set("FC_GEAR_NOSE_STRUT", strut(out.GearCompressionC, 1.203340473153474, 0.1516955067266732));
  }
  if (ModelVarChanged(leg_key(out.GearPosL, out.GearCompressionL))) {
    set("FC_GEAR_POS_LEFT", out.GearPosL * 140.0 + 40.0);
    set("FC_GEAR_LEFT_STRUT", strut(out.GearCompressionL, 1.083869848908543, 0.3421050920205501));
  }
  if (ModelVarChanged(leg_key(out.GearPosR, out.GearCompressionR))) {
    set("FC_GEAR_POS_RIGHT", out.GearPosR * 140.0 + 40.0);
    set("FC_GEAR_RIGHT_STRUT", strut(out.GearCompressionR, 1.083869848908543, 0.3421050920205501));
  }

  // Nose-wheel steering: the model's output, or the host's while it holds the
  // aircraft. The host form still takes its cache slot so that the later
  // variables keep theirs.
  const double n = out.Steering_cmd;
  const bool steer_changed = ModelVarChanged(KeyOf(n * 200.0 + 22.0));
  if (fde.holdPosition == 0 && fde.holdPositionAndOrientation == 0) {
    if (steer_changed) set("FC_NOSE_WHEEL_STEERING", n * 100.0 + 100.0);
  } else {
    set("FC_NOSE_WHEEL_STEERING", std::clamp(r.noseSteerAngle * 100.0, -100.0, 100.0) + 100.0);
  }

  set_on_change("FC_GEAR_DOOR_POS_NOSE", KeyOf(out.GearDoorC * 100.0 + 22.0), out.GearDoorC * 40.0);
  set_on_change("FC_GEAR_DOOR_POS_LEFT", KeyOf(out.GearDoorL * 100.0 + 22.0), out.GearDoorL * 25.0);
  set_on_change("FC_GEAR_DOOR_POS_RIGHT", KeyOf(out.GearDoorR * 100.0 + 22.0), out.GearDoorR * 25.0);
  set_on_change("R715_TYRE_BLOWN_LEFT", fc.failures.gear_failureL, fc.failures.gear_failureL & 2);
  set_on_change("R715_TYRE_BLOWN_RIGHT", fc.failures.gear_failureR, fc.failures.gear_failureR & 2);

  // Control surfaces.
  auto surface_key = [](double x) { return KeyOf(x * 100.0 + 11.0); };
  set_on_change("FC_AILERON_LEFT", surface_key(out.AileronL_pos), -out.AileronL_pos * 170.0);
  set_on_change("FC_AILERON_RIGHT", surface_key(out.AileronR_pos), out.AileronR_pos * 170.0);
  const double trim_shift = out.ElevatorTrim_cmd * 0.66;
  set_on_change("FC_ELEVATOR_LEFT", surface_key(out.ElevatorL_pos), -(out.ElevatorL_pos - trim_shift) * 75.0 - 15.0);
  set_on_change("FC_ELEVATOR_RIGHT", surface_key(out.ElevatorR_pos), -(out.ElevatorR_pos - trim_shift) * 75.0 - 15.0);
  set_on_change("FC_RUDDER", surface_key(out.Rudder_cmd), -out.Rudder_cmd * 90.0);
  set_on_change("FC_SPOILER_LO", surface_key(out.Spoilers_LO_cmd), out.Spoilers_LO_cmd * 100.0);
  set_on_change("FC_SPOILER_LI", surface_key(out.Spoilers_LI_cmd), out.Spoilers_LI_cmd * 100.0);
  set_on_change("FC_SPOILER_RO", surface_key(out.Spoilers_RO_cmd), out.Spoilers_RO_cmd * 100.0);
  set_on_change("FC_SPOILER_RI", surface_key(out.Spoilers_RI_cmd), out.Spoilers_RI_cmd * 100.0);
  // Flap keys in thousandths of a radian: the flaps move slowly.
  set_on_change("FC_FLAPS_LEFT", KeyOf(out.FlapL_pos * 1000.0 + 11.0), out.FlapL_pos * kFlapDegPerRad * 4.0);
  set_on_change("FC_FLAPS_RIGHT", KeyOf(out.FlapR_pos * 1000.0 + 11.0), out.FlapR_pos * kFlapDegPerRad * 4.0);
  set_on_change("ENG_LEFT_DOOR_POS", KeyOf(ice.IntakeDoorPosLeft * 10.0 + 11.0), ice.IntakeDoorPosLeft * kIntakeDoorScale);
  set_on_change("ENG_RIGHT_DOOR_POS", KeyOf(ice.IntakeDoorPosRight * 10.0 + 11.0),
                ice.IntakeDoorPosRight * kIntakeDoorScale);

  // Pilots' controls and the pilots themselves.
  const struct {
    const char* name;
    float position;
  } controls[] = {{"FC_WHEEL_LEFT", out.WheelPos0},   {"FC_WHEEL_RIGHT", out.WheelPos1},
                  {"FC_COLUMN_LEFT", out.ColumnPos0}, {"FC_COLUMN_RIGHT", out.ColumnPos1},
                  {"FC_PEDALS_LEFT", out.PedalPos0},  {"FC_PEDALS_RIGHT", out.PedalPos1}};
  for (const auto& c : controls) set_on_change(c.name, surface_key(c.position), c.position * 50.0 + 50.0);
  const CabinFCAnimationType pose = Cabin_->FC_animation;
  set_on_change("R715_PILOT_HEAD", static_cast<uint16_t>(pose.out_CPT_HEAD_POS), pose.out_CPT_HEAD_POS);
  set_on_change("R715_PILOT_POS", static_cast<uint16_t>(pose.out_CPT_HAND_POS), pose.out_CPT_HAND_POS);
  set_on_change("R715_2PILOT_HEAD", static_cast<uint16_t>(pose.out_FO_HEAD_POS), pose.out_FO_HEAD_POS);
  set_on_change("R715_2PILOT_POS", static_cast<uint16_t>(pose.out_FO_HAND_POS), pose.out_FO_HAND_POS);

  // Outside lights.
  set_on_change("R715_LANDLIGHT", lights.APPROACH_light, Lit(lights.APPROACH_light));
  set_on_change("R715_FLARELIGHT", lights.FLARE_light, Lit(lights.FLARE_light));
  const FDESystemPositionType& pos = fde.position;
  const uint16_t splash_key = static_cast<uint16_t>(KeyOf(pos.altitude_m) + KeyOf(fde.reportedAGL_m) +
                                                    KeyOf(r.timeOfDay) + lights.APPROACH_light + lights.FLARE_light +
                                                    57u * KeyOf(pos.pitch_rad));
  if (ModelVarChanged(splash_key)) {
    const float height_ft = static_cast<float>((pos.altitude_m - fde.reportedAGL_m) * kFeetPerMetre);
    set("R715_LAND_LTST", LandingLightSplash(r.timeOfDay, height_ft, pos.pitch_rad * kDegPerRad,
                                             lights.APPROACH_light != 0, lights.FLARE_light != 0));
  }
  set_on_change("R715_LIGHTTAXI", lights.TAXI_light, Lit(lights.TAXI_light));
  set_on_change("R715_BEACON_SPLASH", lights.ACOL_light_red, lights.ACOL_light_red);
  set_on_change("R715_NAV_LIGHTS", lights.POSN_light, lights.POSN_light);
  set_on_change("R715_STROBELIGHT_DN", lights.ACOL_light_lower_white, Lit(lights.ACOL_light_lower_white));
  set_on_change("R715_STROBELIGHT_UP", lights.ACOL_light_upper_white, Lit(lights.ACOL_light_upper_white));
  set_on_change("R715_WINGLIGHT", lights.WINGINSP_light, Lit(lights.WINGINSP_light));
  set_on_change("R715_DOMELIGHT", lights.DOME_light, Lit(lights.DOME_light));

  // Cockpit light switches clicked in the 3-D cockpit: read, never written.
  electricTypeControls& control = electricsData_->control;
  const struct {
    const char* name;
    void* word;  // packed block words: stored byte-wise
  } switches[] = {{"R715_LT_PILOT_LEFT_SW", &control.instlight_aux1},
                  {"R715_LT_PILOT_RIGHT_SW", &control.instlight_aux2},
                  {"R715_LT_MAP_LEFT_SW", &control.instlight_leftmap},
                  {"R715_LT_MAP_RIGHT_SW", &control.instlight_rightmap},
                  {"R715_LT_HALL_SW", &control.instlight_aux3}};
  for (const auto& s : switches) {
    const double value = get(s.name);
    if (ModelVarChanged(KeyOf(std::floor(value + 0.5) + 1.0))) {
      const uint16_t word = value == 0.0 ? 0 : 0xFFFF;
      std::memcpy(s.word, &word, sizeof word);
    }
  }
  const struct {
    const char* name;
    uint8_t light;
  } cockpit_lights[] = {{"R715_LT_PILOT_LEFT_LT", lights.AUX1_light}, {"R715_LT_PILOT_RIGHT_LT", lights.AUX2_light},
                        {"R715_LT_MAP_LEFT_LT", lights.LEFTMAP_light}, {"R715_LT_MAP_RIGHT_LT", lights.RIGHTMAP_light},
                        {"R715_LT_HALL_LT", lights.AUX3_light},        {"R715_LT_FUSES_LEFT_LT", lights.CB_CPT_light},
                        {"R715_LT_FUSES_RIGHT_LT", lights.CB_FO_light}};
  for (const auto& l : cockpit_lights) set_on_change(l.name, l.light, Lit(l.light));

  // Wipers, mist and ice on the windows and the airframe.
  set_on_change("R715_WIPER_ANGLE", KeyOf(ice.WiperPosLeft * 100.0), ice.WiperPosLeft);
  set_on_change("R715_WIPER_RIGHT_ANGLE", KeyOf(ice.WiperPosRight * 100.0), ice.WiperPosRight);
  // Mist frames 0..3 build up; while demisting the frames run 7 down to 4.
  auto mist = [](double m, bool demisting) {
    const double frame = std::trunc(m * 3.45);
    return demisting ? 7.0 - frame : frame;
  };
  set_on_change("R715_MIST_WINDSHIELD_LEVEL", KeyOf(ice.mistLevelWindshield * 255.0),
                mist(ice.mistLevelWindshield, ice.WindshieldDemistOperating != 0));
  set_on_change("R715_MIST_PILOTWIN_LEVEL", KeyOf(ice.mistLevelPilotWdo * 255.0),
                mist(ice.mistLevelPilotWdo, ice.PilotWdoDemistOperating != 0));
  set_on_change("R715_MIST_COPILOTWIN_LEVEL", KeyOf(ice.mistLevelCopilotWdo * 255.0),
                mist(ice.mistLevelCopilotWdo, ice.PilotWdoDemistOperating != 0 || ice.CopilotWdoMistAbove != 0));
  // Window ice in steps of ten; airframe ice shown from a tenth up.
  auto window_ice = [](double x) { return std::trunc(std::trunc(x * 43.0) / 10.0) * 10.0; };
  auto airframe_ice = [](double v) {
    const double t = std::trunc(v);
    return t < 10.0 ? 0.0 : t;
  };
  set_on_change("R715_ICING_LEVEL_WINDSHIELD", KeyOf(ice.icingLevelWindshield * 255.0),
                window_ice(ice.icingLevelWindshield));
  set_on_change("R715_ICING_LEVEL_SIDE_WINDOW", KeyOf(ice.icingLevelPltSideWdo * 255.0),
                window_ice(ice.icingLevelPltSideWdo));
  const double wings = ice.icingLevelWingL + ice.icingLevelWingR;
  set_on_change("R715_ICING_LEVEL_WINGS", KeyOf(wings * 127.0), airframe_ice(wings * 21.0));
  set_on_change("R715_ICING_LEVEL_NO_DEICE", KeyOf(ice.icingLevelAmbient * 255.0),
                airframe_ice(ice.icingLevelAmbient * 44.0));
  const double intakes = ice.icingLevelEngineIntakeL + ice.icingLevelEngineIntakeR;
  set_on_change("R715_ICING_LEVEL_INTAKES", KeyOf(intakes * 127.0), airframe_ice(intakes * 21.0));
  const double tail = ice.icingLevelElevL + ice.icingLevelElevR;
  set_on_change("R715_ICING_LEVEL_TAIL", KeyOf(tail * 127.0), airframe_ice(tail * 21.0));

  const uint16_t gpu = electricsData_->gpuTimer;
  set_on_change("R715_GPU_VISIBLE", gpu, gpu > kGpuShownAbove ? 1.0 : 0.0);
  const uint8_t rain_frame = RainFrame();
  set_on_change("R715_RAIN_FRAMES", static_cast<uint16_t>(rain_frame + 7), rain_frame);
  set_on_change("R715_GFORCE_FPS", KeyOf(pos.az_fps2 * 1000.0), pos.az_fps2);

  const FADEC_engines_type* engines = FADECData_->FADEC_engines;
  const int fire = ((engines[0].FADEC_failure & 2) ? 1 : 0) | ((engines[1].FADEC_failure & 2) ? 2 : 0) |
                   (fc.failures.brakeL_overheat != 0 ? 4 : 0) | (fc.failures.brakeR_overheat != 0 ? 8 : 0);
  set_on_change("R715_FIRE", static_cast<uint16_t>(fire + 500), fire);

  // Another add-on freezes the aircraft through its own variable.
  if (get("FSDT_VAR_Frozen") != 0.0) SetRepositionState(2);

  // Alternate-gear parts, both ways: a change in the module wins over a click
  // in the same pass.
  const struct {
    const char* name;
    uint8_t* byte;
  } parts[] = {{"R715_ALT_LG_EXT_COVER", &HydraulicalData_->controls_.alt_ldg_selector_door},
               {"R715_LG_DN_SEL_INH_GUARD", &FlightControlsData_->sensors.alt_TOP_guard_on},
               {"R715_ALT_LG_EXT_HANDLE", &FlightControlsData_->sensors.alt_TOP_handle_pulled},
               {"R715_LG_DN_SEL_INH_SWITCH", &FlightControlsData_->sensors.alt_TOP_switch_on},
               {"R715_MAN_GEAR_EXT_READY", &FlightControlsData_->sensors.alt_BTM_box_open},
               {"R715_LG_DNLOCK_VER_SWITCH", &FlightControlsData_->sensors.alt_BTM_ver_switch_on},
               {"R715_ALT_LG_FLOOR_HANDLE", &FlightControlsData_->sensors.alt_BTM_handle_pulled}};
  for (const auto& p : parts) {
    const bool module_changed = ModelVarChanged(*p.byte);
    const double v = std::floor(get(p.name) + 0.5);
    const bool clicked = ModelVarChanged(KeyOf(v * 10.0));
    if (module_changed) {
      set(p.name, *p.byte);
    } else if (clicked) {
      *p.byte = ByteOf(v);
    }
  }
  // The hand-pump handle: pulled in the cockpit it starts the pump travel,
  // from then on the module drives it.
  uint8_t& pump = FlightControlsData_->sensors.alt_BTM_pump_on;
  if (get("R715_MAN_GEAR_EXT_HANDLE") == 1.0 && pump == 0) {
    pump = 1;
  } else if (pump != 1) {
    set("R715_MAN_GEAR_EXT_HANDLE", pump);
  }

  // Parts shared with a cockpit partner: a local click goes to the partner,
  // the partner's change comes here; either holds the part for 16 passes.
  SharedCockpitSystemData& shared = *SharedCockpitData_;
  if (shared.connected == 0) return;
  for (int i = 0; i < kSharedPartCount; ++i) {
    if (shared_part_hold_[i] != 0) {
      --shared_part_hold_[i];
      continue;
    }
    const uint8_t v = ByteOf(std::floor(GetHostNamedVariable(shared_part_ids_[i]) + 0.5));
    if (v == shared_part_last_[i]) {
      const uint8_t partner = shared.xml_vars_data[i];
      if (partner != v) {
        SetHostNamedVariable(shared_part_ids_[i], partner);
        shared_part_last_[i] = partner;
        shared_part_hold_[i] = 16;
      }
    } else {
      shared.xml_vars_data[i] = v;
      shared_part_last_[i] = v;
      shared_part_hold_[i] = 16;
    }
  }
}
