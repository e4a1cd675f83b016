#include "host/gauges/SharedCockpitPanelGauge.h"

#include <algorithm>

#include "blocks/ElectricalSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/DisplayGauges.h"
#include "framework/ModuleContext.h"
#include "host/gauges/GaugeServiceSteps.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr uint8_t kMaster = 'M', kSlave = 'S';
constexpr int32_t kLayerBytes = 4280;  // 20 records
constexpr uint8_t kWindowCheckCountdown = 10;  // the check runs on every eleventh pre-update
constexpr int32_t kCursorHand = 5;
constexpr int32_t kStaticImageElement = gauge::ELEMENT_TYPE_STATIC_IMAGE;
constexpr int32_t kIconElement = gauge::ELEMENT_TYPE_ICON;

// Lamp elements.
constexpr int32_t kFcsMasterLamp = 3, kEngMasterLamp = 4, kBothMasterLamp = 5, kNotConnectedLamp = 6;
constexpr int32_t kFcsSlaveLamp = 7, kEngSlaveLamp = 8, kBothSlaveLamp = 9;
constexpr int32_t kQualityZeroBar = 10;  // bars 1 to 5 are elements 11 to 15, bottom to top
constexpr int32_t kNoBroadcastLamp = 16;
constexpr int32_t kFirstLamp = 3, kLastLamp = 16;
constexpr uint8_t kMaxLinkQuality = 5;

struct ElementDefinition {
  int32_t resource;
  int32_t width, height;
  int32_t x, y;
};
constexpr int kElementCount = 17;
constexpr ElementDefinition kElements[kElementCount] = {
    {30874, 304, 98, 0, 0},   {30875, 304, 98, 0, 0},   {30876, 304, 98, 0, 0},  // body, dome light map, legends
    {30880, 16, 15, 74, 44},  {30880, 16, 15, 121, 44}, {30880, 16, 15, 167, 44},
    {30881, 26, 12, 208, 53},
    {30882, 26, 12, 69, 59},  {30882, 26, 12, 115, 59}, {30882, 26, 12, 162, 59},
    {30883, 29, 3, 206, 69},
    {30884, 29, 4, 206, 69},  {30884, 29, 4, 206, 63},  {30884, 29, 4, 206, 57},
    {30884, 29, 4, 206, 51},  {30884, 29, 4, 206, 45},
    {30885, 26, 12, 208, 53},
};

gauge::ElementHeader g_elements[kElementCount] = {};
gauge::ElementHeader* g_element_list = &g_elements[0];
SCPanelState g_state{0, kWindowCheckCountdown, -1, nullptr, 0, 0};
// The lamps' level: always lit when shown.
const uint8_t kFullLevel = 255;

SharedCockpitSystemData* Block() { return ModuleBlocks().SharedCockpit_; }

// The block is shared with the shared-cockpit system on its worker thread,
// byte by byte without a lock.
void FlipRole(uint8_t& role, uint8_t broadcast_not_allowed) {
  AtomicStore(role, AtomicLoad(role) == kSlave ? kMaster : kSlave);
  if (broadcast_not_allowed) AtomicStore(role, kSlave);  // a seat that may not send stays slave
}

bool FlightControlRoleButton(gauge::PixelPoint*, uint32_t) {
  if (SharedCockpitSystemData* sc = Block()) FlipRole(sc->FCSStatus, AtomicLoad(sc->broadcastNotAllowed));
  return false;
}

bool EngineRoleButton(gauge::PixelPoint*, uint32_t) {
  if (SharedCockpitSystemData* sc = Block()) FlipRole(sc->ENGStatus, AtomicLoad(sc->broadcastNotAllowed));
  return false;
}

bool BothRolesButton(gauge::PixelPoint*, uint32_t) {
  SharedCockpitSystemData* sc = Block();
  if (!sc) return false;
  g_state.both_roles_toggle = g_state.both_roles_toggle ? 0 : 1;
  uint8_t role = g_state.both_roles_toggle ? kMaster : kSlave;
  if (AtomicLoad(sc->broadcastNotAllowed)) role = kSlave;
  AtomicStore(sc->FCSStatus, role);
  AtomicStore(sc->ENGStatus, role);
  return false;
}

bool ConnectButton(gauge::PixelPoint*, uint32_t) {
  if (SharedCockpitSystemData* sc = Block()) AtomicStore(sc->connected, AtomicLoad(sc->connected) ? 0 : 1);
  return false;
}

gauge::MouseRect g_mouse[] = {
    {gauge::MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::Child, 58, 33, 48, 49, kCursorHand, 0, gauge::MOUSE_LEFTSINGLE, 0, nullptr,
     FlightControlRoleButton, 0},
    {gauge::MouseRectType::Child, 105, 34, 49, 48, kCursorHand, 0, gauge::MOUSE_LEFTSINGLE, 0, nullptr,
     EngineRoleButton, 0},
    {gauge::MouseRectType::Child, 152, 34, 48, 48, kCursorHand, 0, gauge::MOUSE_LEFTSINGLE, 0, nullptr, BothRolesButton,
     0},
    {gauge::MouseRectType::Child, 198, 34, 48, 48, kCursorHand, 0, gauge::MOUSE_LEFTSINGLE, 0, nullptr, ConnectButton,
     0},
    {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
};

void Show(int32_t n) { ClearGaugeElementFlags(g_element_list, n, gauge::IMAGE_HIDDEN); }

void LoadElements() {
  for (int n = 0; n < kElementCount; ++n) {
    const ElementDefinition& s = kElements[n];
    gauge::ElementHeader& e = g_elements[n];
    e.type = n == 0 ? kStaticImageElement : kIconElement;
    e.id = s.resource;
    e.x = s.x;
    e.y = s.y;
    e.image_flags = n == 0 ? 0x16 : n == 1 ? 0x60000010 : 0x20000011;
    e.next = n + 1 < kElementCount ? &g_elements[n + 1] : nullptr;
    LoadElementBitmap(e, s.resource, s.width, s.height);
  }
}

void PostInstall(gauge::GaugeHeader* g) {
  LoadElements();
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  FreePanelElements();
  SCPanelBuildElements(g);
}

void PreKill() {
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  FreePanelElements();
}

}  // namespace

gauge::GaugeHeader SCPanel_gauge{"SCPanel_gauge", &g_element_list, SCPanelGaugeCallback, g_mouse, 0, 0, 0, 0, 0,
                                 nullptr, nullptr};

SCPanelState& SCPanelStatics() { return g_state; }
void ResetSCPanel() {
  g_state.both_roles_toggle = 0;
  g_state.window_countdown = kWindowCheckCountdown;
  g_state.LightMapIndex = -1;
  g_state.last_update_tick = 0;
}

void SCPanelGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t) {
  static constexpr GaugeServiceSteps kSteps{
      .post_install = PostInstall, .pre_update = SCPanelUpdate, .pre_kill = PreKill};
  RunGaugeServiceStep(kSteps, gauge_header, service_id);
}

void SCPanelBuildElements(gauge::GaugeHeader* g) {
  if (!g_state.layer) g_state.layer = AllocatePanelElementTable(kLayerBytes);
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  PanelElementSource dome;
  dome.resource_id = 30875;
  g_state.LightMapIndex = CreateSourceElement(g, 1, dome);
  PanelElementSource body;
  body.resource_id = 30874;
  body.light_map = &g_state.LightMapIndex;
  const int32_t body_record = CreatePanelElementFromSource(g, 0, body);

  const ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  for (int32_t n = 2; n < kElementCount; ++n) {
    PanelElementSource s;
    s.cut_source = body_record;
    s.cut_x = kElements[n].x;
    s.cut_y = kElements[n].y;
    s.level = n == 2 ? (electrics ? &electrics->lights.OH_light : nullptr) : &kFullLevel;
    s.level_map = body_record;
    s.light_map = &g_state.LightMapIndex;
    CreatePanelElementFromSource(g, n, s);
  }
}

void SCPanelUpdate(gauge::GaugeHeader* g) {
  const ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  g_state.LightMapIndex = electrics && electrics->lights.DOME_light ? 0 : -1;
  for (int32_t n = kFirstLamp; n <= kLastLamp; ++n) SetGaugeElementFlags(g_element_list, n, gauge::IMAGE_HIDDEN);

  const SharedCockpitSystemData* sc = Block();
  const uint8_t fcs = sc ? AtomicLoad(sc->FCSStatus) : 0, eng = sc ? AtomicLoad(sc->ENGStatus) : 0;
  const uint8_t connected = sc ? AtomicLoad(sc->connected) : 0;
  const uint8_t no_broadcast = sc ? AtomicLoad(sc->broadcastNotAllowed) : 0;
  // Qualities past the five bars light all five rather than the lamps that
  // follow the bars in the element list.
  const uint8_t quality = std::min(sc ? AtomicLoad(sc->linkQuality) : uint8_t{0}, kMaxLinkQuality);
  if (fcs == kMaster) Show(kFcsMasterLamp);
  if (fcs == kSlave) Show(kFcsSlaveLamp);
  if (eng == kMaster) Show(kEngMasterLamp);
  if (eng == kSlave) Show(kEngSlaveLamp);
  if (eng != 0 && eng == fcs) Show(eng == kMaster ? kBothMasterLamp : kBothSlaveLamp);
  if (!connected) Show(kNotConnectedLamp);
  if (!no_broadcast && connected) {
    if (quality == 0) Show(kQualityZeroBar);
    for (int32_t bar = 1; bar <= quality; ++bar) Show(kQualityZeroBar + bar);
  }
  if (no_broadcast && connected) Show(kNoBroadcastLamp);

  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  UpdatePanelElements(g, &g_state.last_update_tick);
  CommitPanelElements(g);

  if (g_state.window_countdown != 0) {
    --g_state.window_countdown;
    return;
  }
  if (connected && !IsHostPanelWindowVisible(kSharedCockpitPanelWindow))
    ShowHostPanelWindow(kSharedCockpitPanelWindow);
  g_state.window_countdown = kWindowCheckCountdown;
}
