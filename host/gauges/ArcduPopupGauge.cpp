#include "host/gauges/ArcduPopupGauge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "display/DisplayEntries.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/NavSystemData.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/CduPopupGauge.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/GaugeServiceSteps.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "host/gauges/layer/PopupSides.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int kRenderSlot = kRenderSlotArcduPopup;
constexpr int32_t kLogicalSize = 200;
constexpr int32_t kScreenElement = 46;
constexpr uint8_t kRendererInstance = 3;
constexpr PopupClickPosition kClickPosition{0.0, -2.3, -0.4};
constexpr uint16_t kKeySound = 4, kKnobSound = 5, kSelectorSound = 6;
constexpr int32_t kCursorHand = 5;
constexpr int32_t kLayerBytes = 10700;  // 50 records
constexpr uint16_t kVolumeStep = 4096;

constexpr uint32_t kL = gauge::MOUSE_LEFTSINGLE, kR = gauge::MOUSE_RIGHTSINGLE, kU = gauge::MOUSE_WHEEL_UP,
                   kD = gauge::MOUSE_WHEEL_DOWN, kLU = gauge::MOUSE_LEFTRELEASE, kLV = gauge::MOUSE_LEAVE;
constexpr uint32_t kTurn = kL | kR | kU | kD;

constexpr int32_t kStaticImageElement = gauge::ELEMENT_TYPE_STATIC_IMAGE;
constexpr int32_t kIconElement = gauge::ELEMENT_TYPE_ICON;

struct ElementDefinition {
  int32_t resource;
  int32_t width, height;
  int32_t x, y;
};
// Sizes the resource table leaves open are those of the mouse areas the
// pictures sit under.
constexpr int kElementCount = 47;
constexpr ElementDefinition kElements[kElementCount] = {
    {30866, 289, 459, 0, 0},    {30866, 289, 459, 0, 0},                               // body, dome light map
    {29200, 52, 140, 20, 44},   {29203, 52, 140, 218, 46},                             // line keys
    {29206, 29, 23, 230, 198},  {29209, 281, 82, 4, 212},                              // ident key, lower panel
    {29264, 45, 45, 13, 231},   {29267, 45, 45, 13, 231},   {29270, 45, 45, 13, 231},  // mode pictures
    {29273, 45, 45, 13, 231},                                                          // mode shown
    {29276, 48, 48, 118, 325},  {29280, 48, 48, 118, 325},  {29283, 48, 48, 118, 325}, // microphone pictures
    {29286, 48, 48, 118, 325},  {29289, 48, 48, 118, 325},  {29292, 48, 48, 118, 325},
    {29296, 48, 48, 118, 325},                                                         // microphone shown
    {29299, 40, 44, 93, 368},   {29302, 40, 44, 93, 368},   {29305, 40, 44, 93, 368},  // NORM/EMER
    {29308, 40, 44, 93, 368},
    {29312, 54, 32, 135, 365},  {29315, 54, 32, 135, 365},  {29318, 54, 32, 135, 365}, // BOOM/MASK
    {29321, 54, 32, 135, 365},
    {29324, 54, 32, 135, 392},  {29328, 54, 32, 135, 392},  {29331, 54, 32, 135, 392}, // HOT MIC
    {29334, 54, 32, 135, 392},
    {29337, 22, 22, 22, 302},   {29337, 22, 22, 66, 302},   {29337, 22, 22, 110, 302}, // volume knobs
    {29337, 22, 22, 154, 302},  {29337, 22, 22, 198, 302},  {29337, 22, 22, 242, 302},
    {29337, 22, 22, 22, 348},   {29337, 22, 22, 66, 348},   {29337, 22, 22, 198, 348},
    {29337, 22, 22, 242, 348},  {29337, 22, 22, 22, 394},   {29337, 22, 22, 66, 394},
    {29337, 22, 22, 198, 394},  {29337, 22, 22, 242, 394},
    {13872, 26, 10, 75, 279},   {13872, 26, 10, 145, 279},  {13888, 26, 10, 179, 279}, // PA, CALL, EMER lamps
    {29344, 144, 149, 72, 35},                                                         // screen
};

// Volume knobs in the order of their elements (29..42) and mouse areas.
struct VolumeKnob {
  int32_t element;
  int reg;
  int32_t ring_x, ring_y, push_x, push_y;
};
constexpr VolumeKnob kVolumeKnobs[14] = {
    {29, ARCDU_SOUND_REG_VHF1, 17, 298, 27, 308},     {30, ARCDU_SOUND_REG_VHF2, 61, 298, 71, 308},
    {31, ARCDU_SOUND_REG_HF, 105, 298, 115, 308},     {32, ARCDU_SOUND_REG_AUX1, 149, 298, 159, 308},
    {33, ARCDU_SOUND_REG_AUX2, 193, 298, 203, 308},   {34, ARCDU_SOUND_REG_SERV_INT, 237, 298, 247, 308},
    {35, ARCDU_SOUND_REG_VORILS1, 17, 344, 27, 354},  {36, ARCDU_SOUND_REG_VORILS2, 61, 344, 71, 354},
    {37, ARCDU_SOUND_REG_DME1, 193, 344, 203, 354},   {38, ARCDU_SOUND_REG_DME2, 237, 344, 247, 354},
    {39, ARCDU_SOUND_REG_SPKR, 17, 390, 27, 400},     {40, ARCDU_SOUND_REG_MKR, 61, 390, 71, 400},
    {41, ARCDU_SOUND_REG_ADF1, 193, 390, 203, 400},   {42, ARCDU_SOUND_REG_ADF2, 237, 390, 247, 400},
};

gauge::ElementHeader g_elements[kElementCount] = {};
gauge::ElementHeader* g_element_list = &g_elements[0];
ArcduPopupState g_state{{}, 0, -1, {}, nullptr, 0, 0, {}};
PopupDisplayRenderer g_renderers[2] = {RenderArcdu1, RenderArcdu2};
// The lamps' level: always lit when shown.
const uint8_t kFullLevel = 255;

ARCDU_type* Unit() {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  return efis ? &efis->ARCDUs[ArcduPopupSide ? 1 : 0] : nullptr;
}

void Click(uint16_t sound_id) { PostPopupClickSound(ModuleBlocks().Sound_, sound_id, kClickPosition); }

bool Decreases(uint32_t flags) { return flags & (kL | kD); }
bool Increases(uint32_t flags) { return flags & (kR | kU); }


bool ModeSelector(gauge::PixelPoint*, uint32_t flags) {
  ARCDU_type* u = Unit();
  if (!u) return false;
  // The detents run 1, 2, 3, 0: 1 and 0 are the two ends.
  const uint8_t m = u->cntrl_mode;
  if (Decreases(flags)) {
    if (m == 0)
      u->cntrl_mode = 3;
    else if (m > 1)
      u->cntrl_mode = static_cast<uint8_t>(m - 1);
  } else if (Increases(flags)) {
    if (m == 3)
      u->cntrl_mode = 0;
    else if (m == 1 || m == 2)
      u->cntrl_mode = static_cast<uint8_t>(m + 1);
  }
  return false;
}

bool MicSelector(gauge::PixelPoint*, uint32_t flags) {
  ARCDU_type* u = Unit();
  if (!u) return false;
  const uint8_t before = u->arcdu_MIC_selector_cntr;
  if (Increases(flags)) {
    if (before < 7) u->arcdu_MIC_selector_cntr = static_cast<uint8_t>(before + 1);
  } else if (before > 1) {
    u->arcdu_MIC_selector_cntr = static_cast<uint8_t>(before - 1);
  }
  if (u->arcdu_MIC_selector_cntr != before) Click(kSelectorSound);
  return false;
}

enum ToggleSwitch { kNormEmer, kBoomMask, kHotMic };
template <ToggleSwitch kSwitch>
bool Toggle(gauge::PixelPoint*, uint32_t) {
  ARCDU_type* u = Unit();
  if (!u) return false;
  uint8_t& sw = kSwitch == kNormEmer ? u->arcu_NORM_EMER_sw
                : kSwitch == kBoomMask ? u->arcu_BOOM_MASK_sw
                                       : u->arcu_HOT_MIC_sw;
  sw = sw == 0 ? 1 : 0;
  return false;
}

template <int kRegister>
bool VolumeRing(gauge::PixelPoint*, uint32_t flags) {
  ARCDU_type* u = Unit();
  if (!u) return false;
  const uint16_t v = u->cntrl_sound_volume[kRegister];
  if (Decreases(flags))
    u->cntrl_sound_volume[kRegister] = VolumeDown(v);
  else if (Increases(flags))
    u->cntrl_sound_volume[kRegister] = VolumeUp(v);
  return false;
}

template <int kRegister>
bool VolumePush(gauge::PixelPoint*, uint32_t flags) {
  ARCDU_type* u = Unit();
  if (!u) return false;
  const uint16_t v = u->cntrl_sound_volume[kRegister];
  if (flags & kD) {
    u->cntrl_sound_volume[kRegister] = VolumeDown(v);
  } else if (flags & kU) {
    u->cntrl_sound_volume[kRegister] = VolumeUp(v);
  } else if (flags & (kL | kR)) {
    uint8_t& act = u->cntrl_sound_volume_act[kRegister];
    act = act == 0 ? 1 : 0;
  }
  return false;
}

template <int kKey>
bool LineKey(gauge::PixelPoint*, uint32_t flags) {
  if (ARCDU_type* u = Unit()) AtomicStore(u->cntrl_sidekey_input, (flags & kL) ? kKey : 0);
  Click(kKeySound);
  return false;
}

bool IdentKey(gauge::PixelPoint*, uint32_t flags) {
  if (!(flags & kL)) return false;
  ARCDU_type* u = Unit();
  NavSystemData* nav = ModuleBlocks().Nav_;
  // The unit's transponder index comes from the avionics; an index past the
  // two transponders is ignored rather than written beyond them.
  if (u && nav && u->selectedTransponder < std::size(nav->atcTransponders))
    AtomicStore(nav->atcTransponders[u->selectedTransponder].ident, 1);
  Click(kKeySound);
  return false;
}

template <bool kOuter>
bool TuneKnob(gauge::PixelPoint*, uint32_t flags) {
  if (ARCDU_type* u = Unit()) {
    int8_t& steps = kOuter ? u->cntrl_tune_large : u->cntrl_tune_small;
    // A step counter the avionics consume: it wraps within 8 bits.
    const auto raw = static_cast<uint8_t>(steps);
    if (Decreases(flags))
      steps = static_cast<int8_t>(static_cast<uint8_t>(raw - 1));
    else if (Increases(flags))
      steps = static_cast<int8_t>(static_cast<uint8_t>(raw + 1));
  }
  Click(kKnobSound);
  return false;
}

template <int kKey>
bool PadKey(gauge::PixelPoint*, uint32_t) {
  if (ARCDU_type* u = Unit()) AtomicStore(u->cntrl_key_pressed, kKey);
  Click(kKeySound);
  return false;
}

template <size_t... I>
constexpr std::array<gauge::MouseCallback, sizeof...(I)> RingHandlers(std::index_sequence<I...>) {
  return {VolumeRing<kVolumeKnobs[I].reg>...};
}
template <size_t... I>
constexpr std::array<gauge::MouseCallback, sizeof...(I)> PushHandlers(std::index_sequence<I...>) {
  return {VolumePush<kVolumeKnobs[I].reg>...};
}
template <size_t... I>
constexpr std::array<gauge::MouseCallback, sizeof...(I)> LineKeyHandlers(std::index_sequence<I...>) {
  return {LineKey<I + 1>...};
}
template <size_t... I>
constexpr std::array<gauge::MouseCallback, sizeof...(I)> PadKeyHandlers(std::index_sequence<I...>) {
  return {PadKey<I + 1>...};
}

constexpr int kMouseRows = 63;
std::array<gauge::MouseRect, kMouseRows> MakeMouseTable() {
  std::array<gauge::MouseRect, kMouseRows> t{};
  int i = 0;
  auto child = [&](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags, gauge::MouseCallback fn) {
    t[i++] = {gauge::MouseRectType::Child, x, y, w, h, kCursorHand, 0, flags, 0, nullptr, fn, 0};
  };
  t[i++] = {gauge::MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  child(9, 221, 53, 58, kTurn, ModeSelector);
  child(124, 329, 36, 37, kTurn, MicSelector);
  child(98, 371, 30, 38, kL | kR, Toggle<kNormEmer>);
  child(151, 370, 34, 24, kL | kR, Toggle<kBoomMask>);
  child(144, 393, 41, 28, kL | kR, Toggle<kHotMic>);
  constexpr auto rings = RingHandlers(std::make_index_sequence<14>{});
  constexpr auto pushes = PushHandlers(std::make_index_sequence<14>{});
  for (int k = 0; k < 14; ++k) {
    const VolumeKnob& knob = kVolumeKnobs[k];
    child(knob.ring_x, knob.ring_y, 32, 32, kTurn, rings[k]);
    child(knob.push_x, knob.push_y, 13, 11, kTurn, pushes[k]);
  }
  constexpr auto line_keys = LineKeyHandlers(std::make_index_sequence<8>{});
  constexpr int32_t kLineKeyY[4] = {34, 72, 110, 148};
  for (int k = 0; k < 8; ++k) child(k < 4 ? 12 : 221, kLineKeyY[k % 4], 56, 30, kL | kLU, line_keys[k]);
  child(229, 191, 29, 23, kL | kLU | kLV, IdentKey);
  child(215, 222, 68, 72, kTurn, TuneKnob<true>);
  child(234, 246, 29, 29, kTurn, TuneKnob<false>);
  constexpr auto pad_keys = PadKeyHandlers(std::make_index_sequence<12>{});
  constexpr int32_t kPadX[4] = {73, 108, 143, 178};
  constexpr int32_t kPadY[3] = {213, 241, 269};
  for (int k = 0; k < 12; ++k) child(kPadX[k % 4], kPadY[k / 4], 30, 20, kL, pad_keys[k]);
  t[i++] = {gauge::MouseRectType::Parent, 74, 36, 140, 144, 0, 0, 0, 0, nullptr, nullptr, 0};
  t[i++] = {gauge::MouseRectType::Tooltip, 0, 0, 0, 0, 0, 0, 0, 0, "CLICK TO CLOSE", nullptr, 0};
  t[i++] = {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  child(74, 36, 140, 144, kL, ArcduPopupClosePopupWindow);
  t[i++] = {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  t[i++] = {gauge::MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  return t;
}
std::array<gauge::MouseRect, kMouseRows> g_mouse = MakeMouseTable();

void Show(int32_t n, bool is_shown) {
  if (is_shown)
    ClearGaugeElementFlags(g_element_list, n, gauge::IMAGE_HIDDEN);
  else
    SetGaugeElementFlags(g_element_list, n, gauge::IMAGE_HIDDEN);
}
void SetSourceRecord(int32_t record, int32_t source) {
  if (PanelElementRecord* r = PanelElementAt(record)) r->levelMap = source;
}

void LoadElements() {
  for (int n = 0; n < kElementCount; ++n) {
    const ElementDefinition& s = kElements[n];
    gauge::ElementHeader& e = g_elements[n];
    e.type = n == 0 ? kStaticImageElement : kIconElement;
    e.id = s.resource;
    e.x = s.x;
    e.y = s.y;
    e.image_flags = n == 0 ? 0x16 : n == 1 ? 0x60000010 : n == kScreenElement ? 0x20000013 : 0x20000011;
    e.next = n + 1 < kElementCount ? &g_elements[n + 1] : nullptr;
    LoadElementBitmap(e, s.resource, s.width, s.height);
  }
  OpenPopupScreenWindow(g_elements[kScreenElement]);
}

void BuildLayer(gauge::GaugeHeader* g) {
  if (!g_state.layer) g_state.layer = AllocatePanelElementTable(kLayerBytes);
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  SetElementOrigin(g->x, g->y);
  const uint8_t* backlight = nullptr;
  if (ElectricalSystemData* electrics = ModuleBlocks().electricsData_) backlight = &electrics->lights.CENTER_AFT_light;

  PanelElementSource dome;
  dome.resource_id = 30872;
  g_state.LightMapIndex = CreateSourceElement(g, 1, dome);
  PanelElementSource body;
  body.resource_id = 30869;
  body.light_map = &g_state.LightMapIndex;
  const int32_t body_record = CreatePanelElementFromSource(g, 0, body);

  // Every other record lies on the body at its element's position.
  auto on_body = [&](int32_t n) {
    PanelElementSource s;
    s.cut_source = body_record;
    s.cut_x = kElements[n].x;
    s.cut_y = kElements[n].y;
    s.light_map = &g_state.LightMapIndex;
    return s;
  };
  auto lit = [&](int32_t n, int32_t source_record) {
    PanelElementSource s = on_body(n);
    s.level = backlight;
    s.level_map = source_record;
    return s;
  };
  for (int32_t n = 2; n <= 5; ++n) CreatePanelElementFromSource(g, n, lit(n, body_record));
  for (int32_t n = 6; n <= 8; ++n) CreateSourceElement(g, n, on_body(n));
  CreatePanelElementFromSource(g, 9, lit(9, 6));
  for (int32_t n = 10; n <= 15; ++n) CreateSourceElement(g, n, on_body(n));
  CreatePanelElementFromSource(g, 16, lit(16, 10));
  for (int32_t n = 17; n <= 28; n += 2) {
    const int32_t source = CreateSourceElement(g, n, on_body(n));
    CreatePanelElementFromSource(g, n + 1, lit(n + 1, source));
  }
  for (const VolumeKnob& knob : kVolumeKnobs) {
    PanelElementSource s = on_body(knob.element);
    s.rotation = &g_state.knob_angle_rad[knob.reg];
    s.rotation_centre_x = 11.0f;
    s.rotation_centre_y = 11.0f;
    s.rotation_flags = kRotateOverCutSource;
    CreatePanelElementFromSource(g, knob.element, s);
  }
  for (int32_t n = 43; n <= 45; ++n) {
    PanelElementSource s = lit(n, body_record);
    s.level = &kFullLevel;
    CreatePanelElementFromSource(g, n, s);
  }
}

void PostInstall(gauge::GaugeHeader* g) {
  LoadElements();
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  FreePanelElements();
  BuildLayer(g);
  g_state.changes.Clear();
  g_state.changes.StartPass();
  StartPopupScreen(kRenderSlot, g_state.active, g_state.surface, GetGaugeElement(g_element_list, kScreenElement),
                   kLogicalSize, kLogicalSize, RenderArcduPopupDisplay);
}

// The picture of a two-position switch: source and shown element for 0,
// then for 1.
void ShowSwitch(uint8_t value, int32_t shown_for_0, int32_t shown_for_1) {
  Show(shown_for_0, false);
  Show(shown_for_1, false);
  Show(value == 1 ? shown_for_1 : shown_for_0, true);
}

void PreUpdate(gauge::GaugeHeader* g) {
  ArcduChangeDetector& changed = g_state.changes;
  changed.StartPass();
  const ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  g_state.LightMapIndex = electrics && electrics->lights.DOME_light ? 0 : -1;
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  if (const ARCDU_type* u = Unit()) {
    const uint8_t mode = u->cntrl_mode;
    if (changed(mode)) {
      Show(9, mode != 1);
      SetSourceRecord(9, mode == 3 ? 8 : mode == 0 ? 7 : 6);
    }
    const uint8_t mic = u->arcdu_MIC_selector_cntr;
    if (changed(mic)) {
      Show(16, mic > 1);
      // Positions past 7 show the last picture rather than a record beyond
      // the selector's six.
      SetSourceRecord(16, mic <= 2 ? 10 : 10 + (std::min<int32_t>(mic, 7) - 2));
    }
    if (changed(u->arcu_NORM_EMER_sw)) ShowSwitch(u->arcu_NORM_EMER_sw, 18, 20);
    if (changed(u->arcu_BOOM_MASK_sw)) ShowSwitch(u->arcu_BOOM_MASK_sw, 22, 24);
    if (changed(u->arcu_HOT_MIC_sw)) ShowSwitch(u->arcu_HOT_MIC_sw, 26, 28);
    uint16_t sum = 0;
    for (int r = 1; r < kArcduVolumeRegisters; ++r) sum = static_cast<uint16_t>(sum + u->cntrl_sound_volume[r]);
    if (changed(sum))
      for (int r = 1; r < kArcduVolumeRegisters; ++r)
        g_state.knob_angle_rad[r] = ArcduKnobAngle(u->cntrl_sound_volume[r]);
  }
  if (const AudioSystemData* audio = ModuleBlocks().Audio_) {
    const uint8_t lamps[3] = {audio->audioPASystem.light_PA, audio->audioPASystem.light_CALL,
                              audio->audioPASystem.light_EMER};
    for (int k = 0; k < 3; ++k)
      if (changed(lamps[k])) Show(43 + k, lamps[k] != 0);
  }
  UpdatePanelElements(g, &g_state.last_update_tick);
  CommitPanelElements(g);
}

void PreDraw() { CopyPopupDisplaySurface(&g_state.surface); }

void PreKill() { KillPopup(kRenderSlot, g_state.active, g_state.surface, g_state.layer, g_state.layer_count); }

constexpr GaugeServiceSteps kSteps{PostInstall, PreUpdate, PreDraw, PreKill};

}  // namespace

gauge::GaugeHeader ARCDUPOPUP_gauge{"ARCDUPOPUP_gauge", &g_element_list, ARCDUPopupGaugeCallback, g_mouse.data(),
                                    0, 0, 0, 0, 0, nullptr, nullptr};

ArcduPopupState& ArcduPopupStatics() { return g_state; }

uint16_t VolumeDown(uint16_t v) { return v > kVolumeStep ? static_cast<uint16_t>(v - kVolumeStep) : 0; }
uint16_t VolumeUp(uint16_t v) { return v < 65535 - kVolumeStep ? static_cast<uint16_t>(v + kVolumeStep) : 65535; }

float ArcduKnobAngle(uint16_t volume) {
  return static_cast<float>(-(volume / 273.06666666666666) * 0.017453292519943295);
}

void SetArcduPopupRenderers(PopupDisplayRenderer arcdu1, PopupDisplayRenderer arcdu2) {
  g_renderers[0] = arcdu1 ? arcdu1 : RenderArcdu1;
  g_renderers[1] = arcdu2 ? arcdu2 : RenderArcdu2;
}

void ARCDUPopupGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t) {
  RunGaugeServiceStep(kSteps, gauge_header, service_id);
}

bool ArcduPopupClosePopupWindow(gauge::PixelPoint*, uint32_t) {
  ToggleHostPanelWindow(kArcduPopupWindow);
  return false;
}

void RenderArcduPopupDisplay() {
  RenderPopupScreen(g_state.active, g_state.surface, g_renderers[ArcduPopupSide ? 1 : 0], kRendererInstance);
}
