/*
 * Four service steps drive this popup: install loads the element bitmaps, builds the layer records
 * and starts the screen, pre-update picks the light map, pre-draw takes over a finished picture,
 * and pre-kill tears everything down. The picture is drawn on the render thread and handed over
 * through the surface's valid, shown and ready bytes, which both sides read and write atomically.
 * Layer calls act on whichever table is current, so each step that uses them selects this gauge's
 * table first. Key clicks bypass these steps and go straight to the selected unit. The functions
 * at the end take their state as parameters so that another popup can use them.
 */
#include "host/gauges/CduPopupGauge.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "display/CduRenderer.h"
#include "display/DisplayEntries.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/CduKeys.h"
#include "blocks/SoundSystemData.h"
#include "framework/AtomicBytes.h"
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

constexpr int32_t kWindowIdent = kCduPopupWindow;
constexpr int kRenderSlot = kRenderSlotCduPopup;
constexpr int32_t kLogicalWidth = 251, kLogicalHeight = 160;
constexpr int32_t kScreenElement = 7;
constexpr uint16_t kKeyClickSound = 4;
constexpr PopupClickPosition kClickPosition{0.0, -2.2, -2.7};
// Release and leave are asked for as well as the press, because ONOFF has to be cleared when the
// button goes up or the cursor slides off the key.
constexpr uint32_t kKeyMouseFlags = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;
constexpr int32_t kCursorHand = 5;
// The size is in bytes: 10700 / 50 gives 214 bytes a record.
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
// The order is fixed by index: BuildLayer addresses 0 as the body, 1 to 3 as the light maps and 4
// to 6 as the key groups, and kScreenElement is 7. Inserting a row means renumbering all of these.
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

gauge::ElementHeader g_elements[kElementCount] = {};
gauge::ElementHeader* g_element_list = &g_elements[0];

CduPopupState g_state{{}, 0, 0, -1, nullptr, 0, 0};
PopupDisplayRenderer g_renderers[2] = {RenderCdu1, RenderCdu2};

// A mouse callback gets no argument that names the key, so each table index has its own instance
// with the index compiled in.
template <int kIndex>
bool KeyHandler(gauge::PixelPoint*, uint32_t mouse_flags) {
  FmsPopupKey(CduKeyNames[kIndex].code, mouse_flags);
  return false;
}

template <size_t... I>
constexpr auto MakeKeyHandlers(std::index_sequence<I...>) {
  return std::array<gauge::MouseCallback, sizeof...(I)>{KeyHandler<I>...};
}
// Entry k handles CduKeyNames[k], the same index that MakeMouseTable uses for the key's rectangle,
// so picture area and code cannot drift apart.
constexpr auto kKeyHandlers = MakeKeyHandlers(std::make_index_sequence<kCduKeyCount>{});

// Parent, the keys, the screen's tooltip parent, the screen's close area,
// end of parent, end of table.
constexpr int kMouseRows = 1 + kCduKeyCount + 3 + 1 + 1 + 1;
// Rows are appended through i without a bounds check, so kMouseRows must grow with every row added
// here. With 63 keys it is 1 + 63 + 3 + 1 + 1 + 1 = 70.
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
  // This row asks for the left press only. Its handler toggles the window without looking at the
  // flags, so adding release here would toggle it twice per click.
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
  // Runs on each install and rewrites every header, including the next links by which the host and
  // GetGaugeElement reach the later elements; the last link is null.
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
  // Has to follow the loop, since it paints into the bitmap just loaded. Without the window colour
  // the pre-draw mask would turn the whole picture transparent.
  OpenPopupScreenWindow(g_elements[kScreenElement]);
}

// Allocates the table only when none is held, then creates the records in dependency order: light
// maps, body, and last the keys, which refer to the body's record.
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
  // The layer gets the address of the index, not its value, so a change made by the pre-update
  // reaches body and keys without rebuilding the records.
  body.light_map = &g_state.LightMapIndex;
  const int32_t body_record = CreatePanelElementFromSource(gauge_header, 0, body);

  // Stays null when there is no electrical block, and the key records are then created without a
  // backlight level.
  const uint8_t* backlight = nullptr;
  if (ElectricalSystemData* electrics = ModuleBlocks().electricsData_) backlight = &electrics->lights.CENTER_FWD_light;
  for (int32_t n = 4; n <= 6; ++n) {
    PanelElementSource keys;
    keys.cut_source = body_record;
    // The key groups are cut out of the body picture at their own panel position, for example the
    // left line keys at 8, 54.
    keys.cut_x = kElements[n].x;
    keys.cut_y = kElements[n].y;
    keys.light_map = &g_state.LightMapIndex;
    keys.level = backlight;
    keys.level_map = body_record;
    CreatePanelElementFromSource(gauge_header, n, keys);
  }
  SetGaugeElementFlags(g_element_list, kScreenElement, gauge::IMAGE_HIDDEN_UNTIL_PICTURE);
}

// Old records are freed before new ones are built, and the screen starts only after LoadElements
// has given its element a bitmap. Clearing posted keeps a reinstalled gauge from uncovering its
// screen on the strength of a picture from the previous install.
void PostInstall(gauge::GaugeHeader* gauge_header) {
  LoadElements();
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  FreePanelElements();
  BuildLayer(gauge_header);
  StartPopupScreen(kRenderSlot, g_state.active, g_state.surface, GetGaugeElement(g_element_list, kScreenElement),
                   kLogicalWidth, kLogicalHeight, RenderCduPopupDisplay);
  g_state.posted = 0;
}

// The results follow the order in which BuildLayer creates the maps: dome alone 0, storm alone 1,
// both 2. Without a light or without the electrical block it is -1, no map.
int32_t LightMapFromLights() {
  const ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  if (!electrics) return -1;
  const bool dome = electrics->lights.DOME_light, storm = electrics->lights.STORM_light;
  if (dome && storm) return 2;
  if (storm) return 1;
  if (dome) return 0;
  return -1;
}

// The index is set before UpdatePanelElements so that the layer composes with this cycle's lights
// and not those of the last one.
void PreUpdate(gauge::GaugeHeader* gauge_header) {
  g_state.LightMapIndex = LightMapFromLights();
  SetCurrentElementTable(&g_state.layer, &g_state.layer_count);
  UpdatePanelElements(gauge_header, &g_state.last_update_tick);
  CommitPanelElements(gauge_header);
}

void PreDraw() {
  // posted is only ever set here, never cleared, so the screen stays uncovered on draws that bring
  // no new picture.
  if (CopyPopupDisplaySurface(&g_state.surface)) g_state.posted = 1;
  if (g_state.posted) ClearGaugeElementFlags(g_element_list, kScreenElement, gauge::IMAGE_HIDDEN_UNTIL_PICTURE);
}

void PreKill() { KillPopup(kRenderSlot, g_state.active, g_state.surface, g_state.layer, g_state.layer_count); }

constexpr GaugeServiceSteps kSteps{PostInstall, PreUpdate, PreDraw, PreKill};

}  // namespace

gauge::GaugeHeader FMSPOPUP_gauge{"FMSPOPUP_gauge", &g_element_list, FMSPopupGaugeCallback, g_mouse.data(), 0, 0, 0,
                                  0, 0, nullptr, nullptr};

CduPopupState& CduPopupStatics() { return g_state; }

// A null argument puts the display renderer back for that unit; the two are independent.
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

// Anything without a release or leave flag counts as a press. Releasing an ordinary key leaves the
// key byte as the press wrote it; only ONOFF is followed by a 0.
void FmsPopupKey(uint8_t code, uint32_t mouse_flags) {
  const bool is_press = !(mouse_flags & (gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE));
  const int unit = CduPopupSide ? 1 : 0;
  if (is_press)
    PressCduKey(unit, code);
  else if (code == kCduKeyOnOff)
    PressCduKey(unit, 0);  // the unit sees ONOFF held only while the button is down
  PostPopupClickSound(ModuleBlocks().Sound_, kKeyClickSound, kClickPosition);
}

void RenderCduPopupDisplay() {
  // The side is read on every pass, so switching units changes the next picture without restarting
  // the screen.
  RenderPopupScreen(g_state.active, g_state.surface, g_renderers[CduPopupSide ? 1 : 0], 0);
}

// The old screen is killed first, which lets a reinstall reuse the same surface object. The slot
// is filled last: until then the render thread has no callback that could touch a half-built
// surface.
void StartPopupScreen(int slot, uint8_t& active, DisplaySurface& surface, gauge::ElementHeader* screen,
                      int32_t logical_width, int32_t logical_height, void (*render)()) {
  KillPopupScreen(slot, active, surface);
  AtomicStore(active, 1);
  surface = DisplaySurface{};
  CreatePopupDisplaySurface(&surface, screen, logical_width, logical_height, -1);
  DisplayRenderThread::FillRenderSlot(slot, render);
}

// Emptying the slot first stops new passes; the wait then lets a running one finish, and only
// after that is the surface freed. A popup that never started has active at 0 and skips the wait.
void KillPopupScreen(int slot, uint8_t& active, DisplaySurface& surface) {
  DisplayRenderThread::EmptyRenderSlot(slot);
  if (AtomicLoad(active)) DisplayRenderThread::WaitWhileRenderBusy();
  AtomicStore(active, 0);
  FreeDisplaySurface(&surface);
  FreeDisplayClipRegions();
}

void KillPopup(int slot, uint8_t& active, DisplaySurface& surface, PanelElementTable*& layer, uint16_t& layer_count) {
  KillPopupScreen(slot, active, surface);
  SetCurrentElementTable(&layer, &layer_count);
  FreePanelElements();
}

// The handshake starts with ready 0 and shown 0. The first pre-draw copies nothing but sets shown
// to 1; the next pass here draws, sets ready to 1 and shown to 0; the following pre-draw copies
// and returns to ready 0, shown 1. If the renderer returns false, both bytes stay as they were and
// the next pass tries again.
void RenderPopupScreen(const uint8_t& active, DisplaySurface& surface, PopupDisplayRenderer render,
                       uint8_t renderer_instance) {
  if (!AtomicLoad(active)) return;
  DisplaySurface* s = &surface;
  if (AtomicLoad(s->valid) && AtomicLoad(s->shown) && !AtomicLoad(s->ready)) {
    if (render(s->memory_dc, s->graphics, s, renderer_instance, kDisplayVariantPopupWindow)) AtomicStore(s->ready, 1);
  }
  if (AtomicLoad(s->ready)) {
    AtomicStore(s->shown, 0);
    PrepareDisplayDC(s);
  }
}

bool CopyPopupDisplaySurface(DisplaySurface* surface) {
  const bool is_valid = AtomicLoad(surface->valid);
  bool copied = false;
  gauge::ElementHeader* element = surface->element;
  if (is_valid && AtomicLoad(surface->ready) && !AtomicLoad(surface->shown) && element && surface->background) {
    auto* picture = reinterpret_cast<uint8_t*>(surface->pixels);
    auto* background = reinterpret_cast<const uint8_t*>(surface->background);
    // Row by row over the real stride: the background copy has the surface's
    // row layout, pad pixels included.
    for (int32_t y = 0; y < surface->pixel_height; ++y) {
      // The stride is in bytes, so the row offset is added to byte pointers before the cast to
      // 16-bit pixels.
      const size_t row = static_cast<size_t>(y) * surface->row_stride_bytes;
      auto* p = reinterpret_cast<uint16_t*>(picture + row);
      const auto* b = reinterpret_cast<const uint16_t*>(background + row);
      // The mask is applied in place. Inside the window 0x1234 becomes 0x9234 and black 0x0000
      // becomes 0x8000, which keeps opaque black distinct from the transparent 0 outside.
      for (int32_t x = 0; x < surface->pixel_width; ++x)
        p[x] = b[x] == kPopupScreenWindowColour ? static_cast<uint16_t>(p[x] | 0x8000) : 0;
    }
    CopySurfacePixels(*surface, element->image);
    // Cleared only after the copy, because ready at 0 together with shown at 1 lets the renderer
    // draw into these pixels again.
    AtomicStore(surface->ready, 0);
    element->image_flags &= ~gauge::IMAGE_PIXELS_CURRENT;
    copied = true;
  }
  // Set even when nothing was copied: this is the request for a picture, and without it the first
  // one would never be drawn.
  if (is_valid) AtomicStore(surface->shown, 1);
  DisplayRenderThread::ResumeRenderThread();
  return copied;
}

void OpenPopupScreenWindow(gauge::ElementHeader& screen) {
  PaintElementRect(screen, 0, 0, screen.image.width, screen.image.height, kPopupScreenWindowColour);
}

void PostPopupClickSound(SoundSystemData* sound, uint16_t sound_id, PopupClickPosition position) {
  // Without a sound block the click is dropped silently; the key code has already been written by
  // then.
  if (!sound) return;
  sound->request_switch_pos.x = position.x;
  sound->request_switch_pos.y = position.y;
  sound->request_switch_pos.z = position.z;
  // The sound system takes the id up on its worker thread and clears it.
  auto* id = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(sound) +
                                         offsetof(SoundSystemData, request_switch_sound));
  AtomicStore(*id, sound_id);
}
