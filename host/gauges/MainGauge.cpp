#include "host/gauges/MainGauge.h"

#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/ErrorLog.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/connector/FSXConnector.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/PanelWindows.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"

namespace {

MainGaugeState g_state;
MainGaugeHooks g_hooks;
MainGaugeEnvironmentSource g_source = nullptr;

MainGaugeEnvironment ModuleEnvironment() {
  MainGaugeEnvironment env;
  env.is_started = IsModuleStarted();
  const ModuleContext* module = CurrentModuleContext();
  env.has_base = module != nullptr;
  if (module) {
    if (auto* connector = static_cast<FSXConnector*>(module->fsx_connector)) {
      env.has_connector = true;
      env.packet_counter = connector->PacketCounter();
      env.light_states = connector->Received().lightStates;
    }
    env.has_camera = module->p3d_connector != nullptr;
  }
  env.electrics = ModuleBlocks().electricsData_;
  env.fde = ModuleBlocks().fdeData_;
  env.sound = ModuleBlocks().Sound_;
  return env;
}

MainGaugeEnvironment Environment() { return g_source ? g_source() : ModuleEnvironment(); }

// Host light-token records, looked up on every pass; the host fills the values.
constexpr int kLightRowCount = 7;
constexpr int32_t kPanelLightToken = 10;
gauge::TokenVariable g_tokens[kLightRowCount + 1] = {
    {621, 0, 0, 0, 0}, {11, 0, 0, 0, 0}, {368, 0, 0, 0, 0}, {622, 0, 0, 0, 0},
    {620, 0, 0, 0, 0}, {14, 0, 0, 0, 0}, {619, 0, 0, 0, 0}, {kPanelLightToken, 0, 0, 0, 0}};

// One host light whose state follows a module condition: each key event
// toggles the light, so it is sent only while the two states differ.
struct LightRow {
  uint32_t key_event;
  bool (*is_on)(const electricTypeLights& lights);
};
// The pilot-side reading lights are the two bytes after the right map light.
const LightRow kLightRows[kLightRowCount] = {
    {0x1034A, [](const electricTypeLights& l) { return l.CB_FO_light != 0; }},
    {0x10018, [](const electricTypeLights& l) { return l.CB_CPT_light != 0; }},
    {0x102BF, [](const electricTypeLights& l) { return l.AUX1_light != 0; }},
    {0x10349, [](const electricTypeLights& l) { return l.AUX2_light != 0; }},
    {0x10348, [](const electricTypeLights& l) { return l.LOGO_light != 0; }},
    {0x100D7, [](const electricTypeLights& l) { return l.APPROACH_light != 0 || l.FLARE_light != 0; }},
    {0x1034B,
     [](const electricTypeLights& l) { return l.POSN_light != 0 || l.ACOL_light_red != 0 || l.ACOL_light_white != 0; }},
};

constexpr uint32_t kPanelLightEvent = 0x100D6;
constexpr uint32_t kCabinLightEvent = 0x10413;
constexpr int32_t kHostCabinLightBit = 0x200;
constexpr int32_t kPanelLightHoldOff = 8;
constexpr int32_t kCabinLightHoldOff = 50;
constexpr uint16_t kWindowCheckInterval = 25;  // the check runs on every 26th call
constexpr uint8_t kOutsideView = 2;
constexpr uint8_t kCabinView = 4;
// From outside and from the cabin the host's panel lights make the cockpit
// glow through the windows; they are on when the sun is less than 20 degrees
// above the horizon, the approach lights are off and the right main bus has power.
constexpr double kPanelLightZenith_rad = 1.2217304763960306;  // 70 degrees
constexpr double kPanelLightMinBus_V = 20.0;
constexpr int32_t kRefreshAfterReposition = 72;

uint8_t ViewType(const MainGaugeEnvironment& env) { return env.sound ? env.sound->viewType : 0; }

bool PanelLightsWanted(const MainGaugeEnvironment& env) {
  const electricTypeLights& lights = env.electrics->lights;
  const uint8_t view = ViewType(env);
  if (view != kOutsideView && view != kCabinView) return lights.STORM_light != 0;
  const double zenith = env.fde ? env.fde->solar_zenith_angle_rad : 0.0;
  return !(zenith < kPanelLightZenith_rad || lights.APPROACH_light != 0 ||
           env.electrics->out.RightMainBus.Voltage < kPanelLightMinBus_V);
}

void SyncLights(const MainGaugeEnvironment& env) {
  for (gauge::TokenVariable& token : g_tokens) LookupHostTokenVariable(&token);
  if (!env.electrics) return;
  for (int i = 0; i < kLightRowCount; ++i)
    if ((g_tokens[i].value != 0) != kLightRows[i].is_on(env.electrics->lights))
      TriggerHostKeyEvent(kLightRows[i].key_event, 1);

  // The host may take a moment to report a toggle: wait eight calls before
  // sending another, or the light would flicker.
  if ((g_tokens[kLightRowCount].value != 0) != PanelLightsWanted(env)) {
    if (g_state.panel_light_hold_off == 0) {
      TriggerHostKeyEvent(kPanelLightEvent, 1);
      g_state.panel_light_hold_off = kPanelLightHoldOff;
    } else {
      --g_state.panel_light_hold_off;
    }
  }
}

void SyncCabinLight(const MainGaugeEnvironment& env) {
  if (env.has_base && env.has_connector && env.electrics) {
    const bool host_on = (env.light_states & kHostCabinLightBit) != 0;
    const bool module_on = env.electrics->lights.DOME_light != 0 && ViewType(env) != kCabinView;
    if (host_on != module_on && g_state.cabin_light_hold_off == 0) {
      g_state.cabin_light_hold_off = kCabinLightHoldOff;
      TriggerHostKeyEvent(kCabinLightEvent, 1);
    }
  }
  if (g_state.cabin_light_hold_off != 0) --g_state.cabin_light_hold_off;
}

void CheckWindows() {
  if (++g_state.window_check_count <= kWindowCheckInterval) return;
  g_state.window_check_count = 0;
  WindowVisibleFlags[kWindow0Flag] = IsHostPanelWindowVisible(0);
  WindowVisibleFlags[kWindow0SecondFlag] = IsHostPanelWindowVisible(0);
  WindowVisibleFlags[kWindow30Flag] = IsHostPanelWindowVisible(30);
  WindowVisibleFlags[kWindow40Flag] = IsHostPanelWindowVisible(40);
}

void Call(void (*hook)()) {
  if (hook) hook();
}

void SyncCockpitVars() {
  SyncMainPanelVars();
  SyncGlareshieldOverheadVars();
  SyncPedestalVars();
  SyncHudVars();
}

// The channel's curve value, integer part, low 8 bits, as 5 bits.
uint16_t Channel5(const LookupCurve& curve, double zenith_dgr) {
  const double value = curve.Evaluate(zenith_dgr);
  const int32_t whole = value > 0.0 ? static_cast<int32_t>(value) : 0;  // the curves never leave 26..215
  return static_cast<uint16_t>((whole & 0xFF) >> 3);
}

// The help id the host shows for the main gauge, on its outer parent only.
constexpr uint32_t kMainGaugeHelpId = 40960;

gauge::MouseRect g_main_mouse[] = {
    {gauge::MouseRectType::Parent, 0, 0, 0, 0, 0, kMainGaugeHelpId, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::Child, 0, 0, 200, 100, 2, 0,
     gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_DOWN_REPEAT | gauge::MOUSE_WHEEL_UP |
         gauge::MOUSE_WHEEL_DOWN,
     0, nullptr, MainGaugeClick, 0},
    {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
};

// Four string elements, one above the other; they show values only the
// host's string layer reads, so they carry no image.
constexpr int32_t kStringElement = 2;
gauge::ElementHeader g_main_elements[4] = {
    {kStringElement, 0, 5, 3, 0, {}, &g_main_elements[1], {}},
    {kStringElement, 1, 5, 13, 0, {}, &g_main_elements[2], {}},
    {kStringElement, 2, 5, 23, 0, {}, &g_main_elements[3], {}},
    {kStringElement, 3, 5, 33, 0, {}, nullptr, {}},
};
gauge::ElementHeader* g_main_element_list = &g_main_elements[0];

}  // namespace

gauge::GaugeHeader MainGauge{"MainGauge", &g_main_element_list, MainGaugeCallback, g_main_mouse, 0, 0, 0, 0, 0, nullptr,
                             nullptr};

MainGaugeHooks& MainGaugeHook() { return g_hooks; }
MainGaugeState& MainGaugeStatics() { return g_state; }
void SetMainGaugeEnvironmentSource(MainGaugeEnvironmentSource source) { g_source = source; }

void ResetMainGauge() {
  g_state = MainGaugeState{};
  for (gauge::TokenVariable& token : g_tokens) token.value = token.previous_value = 0;
  ResetPanelWindowValues();
}

void MainGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t) {
  const MainGaugeEnvironment env = Environment();
  // Host and blocks are compared once per data packet, not once per frame.
  if (env.has_base && env.has_connector && env.packet_counter != g_state.last_packet_count) {
    g_state.update_pending = 1;
    g_state.draw_pending = 1;
    g_state.last_packet_count = env.packet_counter;
  }
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      SyncCockpitVars();
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE:
      if (!g_state.update_pending) break;
      KVZ27Base();
      Call(g_hooks.OffsetLinkExchange);
      SyncCockpitVars();
      ShowPendingPanelWindow();
      g_state.update_pending = 0;
      if (env.has_camera) Call(g_hooks.UpdateCameraTracking);
      break;
    case gauge::PANEL_SERVICE_PRE_DRAW:
      if (!g_state.draw_pending) break;
      UpdateAmbientLightColour(gauge_header);
      g_state.draw_pending = 0;
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      if (env.has_camera && g_hooks.RequestCameraRelease && g_hooks.RequestCameraRelease())
        Call(g_hooks.UpdateCameraTracking);
      ReleaseCockpitVars();
      break;
    case gauge::PANEL_SERVICE_CONNECT_TO_WINDOW:
      RegisterMainPanelVars();
      RegisterGlareshieldOverheadVars();
      RegisterPedestalVars();
      RegisterHudVars();
      break;
    default:
      break;
  }
}

void KVZ27Base() {
  const MainGaugeEnvironment env = Environment();
  if (!env.is_started) {
    LogBaseError("KVZ27Base: Error: Initialization incomplete");
    return;
  }
  if (!env.has_base) return;
  SyncLights(env);
  SyncCabinLight(env);
  CheckWindows();
}

void ShowPendingPanelWindow() {
  if (PendingPanelWindow == 0) return;
  ShowHostPanelWindow(PendingPanelWindow);
  PendingPanelWindow = 0;
}

uint16_t AmbientColourForZenith(double solar_zenith_angle_rad) {
  const double zenith_dgr = solar_zenith_angle_rad * 57.29577951308232;
  const uint16_t red = Channel5(kAmbientRedCurve, zenith_dgr);
  const uint16_t green = Channel5(kAmbientGreenCurve, zenith_dgr);
  const uint16_t blue = Channel5(kAmbientBlueCurve, zenith_dgr);
  return static_cast<uint16_t>(blue | green << 5 | red << 10 | 0x8000);
}

void UpdateAmbientLightColour(gauge::GaugeHeader* gauge_header) {
  if (!gauge_header) return;
  const MainGaugeEnvironment env = Environment();
  if (++g_state.ambient_run_count & 0x10) {
    if (env.fde) AmbientLightColour = AmbientColourForZenith(env.fde->solar_zenith_angle_rad);
    g_state.ambient_run_count = 0;
  }
  // Re-tint while the flight model is being repositioned and once more 72
  // runs after it ended, when the new scenery's light has settled.
  const bool is_repositioning = env.fde && env.fde->settleCounter != 0;
  AmbientLightRefresh = is_repositioning ? 1 : 0;
  if (is_repositioning) {
    g_state.refresh_countdown = kRefreshAfterReposition;
  } else if (g_state.refresh_countdown != 0 && --g_state.refresh_countdown == 0) {
    AmbientLightRefresh = 1;
  }
}

bool MainGaugeClick(gauge::PixelPoint*, uint32_t) {
  Call(g_hooks.ResetTimeDifference);
  return false;
}
