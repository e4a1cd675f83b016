#include "host/gauges/CduPopupGauge.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

#include "display/CduRenderer.h"
#include "display/DisplayEntries.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/SoundSystemData.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/GaugeServiceSteps.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "host/gauges/layer/PopupSides.h"
#include "platform/gauge/Gauge.h"

const CduKey CduKeyNames[kCduKeyCount] = {
    {"L1", 1, 2, 51, 34, 18},        {"L2", 2, 2, 74, 34, 18},       {"L3", 3, 2, 98, 34, 18},
    {"L4", 4, 2, 119, 34, 18},       {"L5", 5, 2, 142, 34, 18},      {"R1", 6, 252, 51, 35, 18},
    {"R2", 7, 252, 74, 35, 18},      {"R3", 8, 252, 98, 35, 18},     {"R4", 9, 252, 119, 35, 18},
    {"R5", 10, 252, 142, 35, 18},    {"DATA", 20, 11, 167, 28, 22},  {"NAV", 21, 41, 167, 28, 22},
    {"VNAV", 22, 70, 167, 28, 22},   {"DTO", 23, 99, 167, 28, 22},   {"LIST", 24, 128, 167, 28, 22},
    {"PREV", 25, 157, 167, 28, 22},  {"FUEL", 30, 11, 192, 28, 22},  {"FPL", 31, 41, 192, 28, 22},
    {"PERF", 32, 70, 192, 28, 22},   {"TUNE", 33, 99, 192, 28, 22},  {"MENU", 34, 128, 192, 28, 22},
    {"NEXT", 35, 157, 192, 28, 22},  {"A", 100, 11, 220, 22, 23},    {"B", 101, 36, 220, 22, 23},
    {"C", 102, 61, 220, 22, 23},     {"D", 103, 86, 220, 22, 23},    {"E", 104, 111, 220, 22, 23},
    {"F", 105, 136, 220, 22, 23},    {"G", 106, 161, 220, 22, 23},   {"H", 107, 11, 247, 22, 23},
    {"I", 108, 36, 247, 22, 23},     {"J", 109, 61, 247, 22, 23},    {"K", 110, 86, 247, 22, 23},
    {"L", 111, 111, 247, 22, 23},    {"M", 112, 136, 247, 22, 23},   {"N", 113, 161, 247, 22, 23},
    {"O", 114, 36, 270, 22, 23},     {"P", 115, 61, 270, 22, 23},    {"Q", 116, 86, 270, 22, 23},
    {"R", 117, 111, 270, 22, 23},    {"S", 118, 136, 270, 22, 23},   {"T", 119, 161, 270, 22, 23},
    {"U", 120, 36, 295, 22, 23},     {"V", 121, 61, 295, 22, 23},    {"W", 122, 86, 295, 22, 23},
    {"X", 123, 111, 295, 22, 23},    {"Y", 124, 136, 295, 22, 23},   {"Z", 125, 161, 295, 22, 23},
    {"1", 201, 192, 167, 26, 22},    {"2", 202, 220, 167, 26, 22},   {"3", 203, 249, 167, 26, 22},
    {"4", 204, 192, 191, 26, 22},    {"5", 205, 220, 191, 26, 22},   {"6", 206, 249, 191, 26, 22},
    {"7", 207, 192, 217, 26, 22},    {"8", 208, 220, 217, 26, 22},   {"9", 209, 249, 217, 26, 22},
    {"BACK", 240, 191, 241, 27, 22}, {"0", 200, 221, 241, 26, 22},   {"MSG", 241, 250, 241, 27, 22},
    {"ONOFF", 242, 192, 267, 27, 22}, {"PLUSMINUS", 243, 221, 267, 27, 22}, {"ENTER", 244, 192, 296, 50, 22},
};

namespace {

constexpr int32_t kWindowIdent = kCduPopupWindow;
constexpr int kRenderSlot = kRenderSlotCduPopup;
constexpr int32_t kLogicalWidth = 251, kLogicalHeight = 160;
constexpr int32_t kScreenElement = 7;
constexpr uint16_t kKeyClickSound = 4;
constexpr PopupClickPosition kClickPosition{0.0, -2.2, -2.7};
constexpr uint32_t kKeyMouseFlags = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;
constexpr int32_t kCursorHand = 5;
constexpr int32_t kLayerBytes = 10700;  // 50 records

constexpr int32_t kStaticImageElement = gauge::ELEMENT_TYPE_STATIC_IMAGE;
constexpr int32_t kIconElement = gauge::ELEMENT_TYPE_ICON;

struct ElementDefinition {
  int32_t type;
  int32_t resource;
  int32_t width, height;
  int32_t x, y;
  uint32_t flags;
};
constexpr int kElementCount = 8;
constexpr ElementDefinition kElements[kElementCount] = {
    {kStaticImageElement, 30848, 289, 326, 0, 0, 0x16},   // body, drawn by the layer from 30851
    {kIconElement, 30848, 289, 326, 0, 0, 0x60000010},    // dome light map source
    {kIconElement, 30848, 289, 326, 0, 0, 0x60000010},    // storm light map source
    {kIconElement, 30848, 289, 326, 0, 0, 0x60000010},    // dome-and-storm light map source
    {kIconElement, 28691, 36, 101, 8, 54, 0x20000011},    // left line-select keys
    {kIconElement, 28694, 39, 100, 242, 54, 0x20000011},  // right line-select keys
    {kIconElement, 28697, 265, 146, 11, 170, 0x20000011}, // keyboard
    {kIconElement, 28928, 203, 133, 42, 24, 0x20000013},  // screen
};
// The see-through window of the screen bitmap (0x8421), inside its bezel.
constexpr int32_t kScreenWindowX = 6, kScreenWindowY = 6, kScreenWindowWidth = 191, kScreenWindowHeight = 121;

gauge::ElementHeader g_elements[kElementCount] = {};
gauge::ElementHeader* g_element_list = &g_elements[0];

CduPopupState g_state{{}, 0, 0, -1, nullptr, 0, 0};
PopupDisplayRenderer g_renderers[2] = {RenderCdu1, RenderCdu2};

uint8_t AtomicLoad(const uint8_t& byte) { return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(byte)).load(); }
void AtomicStore(uint8_t& byte, uint8_t value) { std::atomic_ref<uint8_t>(byte).store(value); }

template <int kIndex>
bool KeyHandler(gauge::PixelPoint*, uint32_t mouse_flags) {
  FmsPopupKey(CduKeyNames[kIndex].code, mouse_flags);
  return false;
}

template <size_t... I>
constexpr auto MakeKeyHandlers(std::index_sequence<I...>) {
  return std::array<gauge::MouseCallback, sizeof...(I)>{KeyHandler<I>...};
}
constexpr auto kKeyHandlers = MakeKeyHandlers(std::make_index_sequence<kCduKeyCount>{});

// Parent, the keys, the screen's tooltip parent, the screen's close area,
// end of parent, end of table.
constexpr int kMouseRows = 1 + kCduKeyCount + 3 + 1 + 1 + 1;
std::array<gauge::MouseRect, kMouseRows> MakeMouseTable() {
  std::array<gauge::MouseRect, kMouseRows> t{};
  int i = 0;
  t[i++] = {gauge::MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  for (int k = 0; k < kCduKeyCount; ++k) {
    const CduKey& key = CduKeyNames[k];
    t[i++] = {gauge::MouseRectType::Child,
              key.x,
              key.y,
              key.width,
              key.height,
              kCursorHand,
              0,
              kKeyMouseFlags,
              0,
              nullptr,
              kKeyHandlers[k],
              0};
  }
  t[i++] = {gauge::MouseRectType::Parent, 71, 44, 75, 95, 0, 0, 0, 0, nullptr, nullptr, 0};
  t[i++] = {gauge::MouseRectType::Tooltip, 0, 0, 0, 0, 0, 0, 0, 0, "CLICK TO CLOSE", nullptr, 0};
  t[i++] = {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  t[i++] = {gauge::MouseRectType::Child, 71, 44, 75, 95, kCursorHand, 0, gauge::MOUSE_LEFTSINGLE, 0, nullptr,
            FmsPopupClosePopupWindow,    0};
  t[i++] = {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  t[i++] = {gauge::MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  return t;
}
std::array<gauge::MouseRect, kMouseRows> g_mouse = MakeMouseTable();


// What the host does when it loads the gauge: every element gets its bitmap
// (here its placeholder) and its initial flags. The screen's bitmap carries
// the window colour the picture is masked with.
void LoadElements() {
  for (int n = 0; n < kElementCount; ++n) {
    const ElementDefinition& s = kElements[n];
    gauge::ElementHeader& e = g_elements[n];
    e.type = s.type;
    e.id = s.resource;
    e.x = s.x;
    e.y = s.y;
    e.image_flags = s.flags;
    e.next = n + 1 < kElementCount ? &g_elements[n + 1] : nullptr;
    LoadElementBitmap(e, s.resource, s.width, s.height);
  }
  PaintElementRect(g_elements[kScreenElement], kScreenWindowX, kScreenWindowY, kScreenWindowWidth,
                   kScreenWindowHeight, kPopupScreenWindowColour);
}

void BuildLayer(gauge::GaugeHeader* gauge_header) {
  if (!g_state.layer) g_state.layer = AllocatePanelElementTable(kLayerBytes);
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  PanelElementSource light_map;
  light_map.resource_id = 30854;
  g_state.LightMapIndex = CreateSourceElement(gauge_header, 1, light_map);
  light_map.resource_id = 30857;
  CreateSourceElement(gauge_header, 2, light_map);
  light_map.resource_id = 30860;
  CreateSourceElement(gauge_header, 3, light_map);

  PanelElementSource body;
  body.resource_id = 30851;
  body.light_map = &g_state.LightMapIndex;
  const int32_t body_record = CreatePanelElementFromSource(gauge_header, 0, body);

  const uint8_t* backlight = nullptr;
  if (ElectricalSystemData* electrics = ModuleBlocks().electricsData_) backlight = &electrics->lights.CENTER_FWD_light;
  for (int32_t n = 4; n <= 6; ++n) {
    PanelElementSource keys;
    keys.cut_source = body_record;
    keys.cut_x = kElements[n].x;
    keys.cut_y = kElements[n].y;
    keys.light_map = &g_state.LightMapIndex;
    keys.level = backlight;
    keys.level_map = body_record;
    CreatePanelElementFromSource(gauge_header, n, keys);
  }
  SetGaugeElementFlags(g_element_list, kScreenElement, gauge::IMAGE_HIDDEN_UNTIL_PICTURE);
}

void KillScreen() {
  DisplayRenderThread::EmptyRenderSlot(kRenderSlot);
  if (AtomicLoad(g_state.active)) DisplayRenderThread::WaitWhileRenderBusy();
  AtomicStore(g_state.active, 0);
  FreeDisplaySurface(&g_state.surface);
  FreeDisplayClipRegions();
}

void PostInstall(gauge::GaugeHeader* gauge_header) {
  LoadElements();
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  FreePanelElements();
  BuildLayer(gauge_header);
  KillScreen();
  AtomicStore(g_state.active, 1);
  g_state.surface = DisplaySurface{};
  CreatePopupDisplaySurface(&g_state.surface, GetGaugeElement(g_element_list, kScreenElement), kLogicalWidth, kLogicalHeight, -1);
  DisplayRenderThread::FillRenderSlot(kRenderSlot, RenderCduPopupDisplay);
  g_state.posted = 0;
}

int32_t LightMapFromLights() {
  const ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  if (!electrics) return -1;
  const bool dome = electrics->lights.DOME_light, storm = electrics->lights.STORM_light;
  if (dome && storm) return 2;
  if (storm) return 1;
  if (dome) return 0;
  return -1;
}

void PreUpdate(gauge::GaugeHeader* gauge_header) {
  g_state.LightMapIndex = LightMapFromLights();
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  UpdatePanelElements(gauge_header, &g_state.last_update_tick);
  CommitPanelElements(gauge_header);
}

void PreDraw() {
  if (CopyPopupDisplaySurface(&g_state.surface)) g_state.posted = 1;
  if (g_state.posted) ClearGaugeElementFlags(g_element_list, kScreenElement, gauge::IMAGE_HIDDEN_UNTIL_PICTURE);
}

void PreKill() {
  KillScreen();
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  FreePanelElements();
}

constexpr GaugeServiceSteps kSteps{PostInstall, PreUpdate, PreDraw, PreKill};

}  // namespace

gauge::GaugeHeader FMSPOPUP_gauge{"FMSPOPUP_gauge", &g_element_list, FMSPopupGaugeCallback, g_mouse.data(), 0, 0, 0,
                                  0, 0, nullptr, nullptr};

CduPopupState& CduPopupStatics() { return g_state; }

void SetCduPopupRenderers(PopupDisplayRenderer cdu1, PopupDisplayRenderer cdu2) {
  g_renderers[0] = cdu1 ? cdu1 : RenderCdu1;
  g_renderers[1] = cdu2 ? cdu2 : RenderCdu2;
}

void FMSPopupGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t) {
  RunGaugeServiceStep(kSteps, gauge_header, service_id);
}

bool FmsPopupClosePopupWindow(gauge::PixelPoint*, uint32_t) {
  ToggleHostPanelWindow(kWindowIdent);
  return false;
}

void FmsPopupKey(uint8_t code, uint32_t mouse_flags) {
  const bool is_press = !(mouse_flags & (gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE));
  const ModuleBlockPointers& blocks = ModuleBlocks();
  if (FMCSystemData* fmc = blocks.FMC_) {
    // Read by the FMS key processing on its worker thread, which sets it back
    // to 0 once it acted on the code.
    uint8_t& key = fmc->FMC[CduPopupSide ? 1 : 0].eventState.key_press_input;
    if (is_press)
      AtomicStore(key, code);
    else if (code == kCduKeyOnOff)
      AtomicStore(key, 0);  // the unit sees ONOFF held only while the button is down
  }
  PostPopupClickSound(blocks.Sound_, kKeyClickSound, kClickPosition);
}

void RenderCduPopupDisplay() {
  if (!AtomicLoad(g_state.active)) return;
  DisplaySurface* s = &g_state.surface;
  if (SurfaceByte(s->valid) && SurfaceByte(s->shown) && !SurfaceByte(s->ready)) {
    PopupDisplayRenderer render = g_renderers[CduPopupSide ? 1 : 0];
    if (render(s->memory_dc, s->graphics, s, 0, kDisplayVariantPopupWindow)) SetSurfaceByte(s->ready, 1);
  }
  if (SurfaceByte(s->ready)) {
    SetSurfaceByte(s->shown, 0);
    PrepareDisplayDC(s);
  }
}

bool CopyPopupDisplaySurface(DisplaySurface* surface) {
  const bool is_valid = SurfaceByte(surface->valid);
  bool copied = false;
  gauge::ElementHeader* element = surface->element;
  if (is_valid && SurfaceByte(surface->ready) && !SurfaceByte(surface->shown) && element && surface->background) {
    auto* picture = reinterpret_cast<uint8_t*>(surface->pixels);
    auto* background = reinterpret_cast<const uint8_t*>(surface->background);
    // Row by row over the real stride: the background copy has the surface's
    // row layout, pad pixels included.
    for (int32_t y = 0; y < surface->pixel_height; ++y) {
      const size_t row = static_cast<size_t>(y) * surface->row_stride_bytes;
      auto* p = reinterpret_cast<uint16_t*>(picture + row);
      const auto* b = reinterpret_cast<const uint16_t*>(background + row);
      for (int32_t x = 0; x < surface->pixel_width; ++x)
        p[x] = b[x] == kPopupScreenWindowColour ? static_cast<uint16_t>(p[x] | 0x8000) : 0;
    }
    CopySurfacePixels(*surface, element->image);
    SetSurfaceByte(surface->ready, 0);
    element->image_flags &= ~gauge::IMAGE_PIXELS_CURRENT;
    copied = true;
  }
  if (is_valid) SetSurfaceByte(surface->shown, 1);
  DisplayRenderThread::ResumeRenderThread();
  return copied;
}

void PostPopupClickSound(SoundSystemData* sound, uint16_t sound_id, PopupClickPosition position) {
  if (!sound) return;
  sound->request_switch_pos.x = position.x;
  sound->request_switch_pos.y = position.y;
  sound->request_switch_pos.z = position.z;
  // The sound system takes the id up on its worker thread and clears it.
  auto* id = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(sound) +
                                         offsetof(SoundSystemData, request_switch_sound));
  std::atomic_ref<uint16_t>(*id).store(sound_id, std::memory_order_release);
}
