/*
 * Shows the caution and warning outputs as lamps cut from one base picture. Build creates the dome
 * light map, the base and then the lamps; Update compares each output byte with its cached value
 * and touches only the lamps that differ. The cache and its applied marks in g_cl link the
 * functions: Build, Connect, a level change and the reset all clear them, which makes a later
 * update apply every lamp again.
 */
#include "panels/2d/CLPanel.h"

#include <array>

#include "blocks/CautionWarningSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/PanelFrame.h"

namespace {

// Must hold the dome, the base and the 98 lamps, 100 records in all.
constexpr int32_t kRecords = 120;
constexpr int32_t kBaseResource = 30976;
constexpr int32_t kBaseWidth = 1300, kBaseHeight = 260;
constexpr int32_t kLampWidth = 80, kLampHeight = 24;
constexpr int32_t kFirstLampElement = 2;
constexpr int32_t kElements = kFirstLampElement + kCLPanelLamps;
// A level no update stores: the first update after load schedules a full
// re-application, and a level change fills the caches with this.
constexpr uint8_t kLevelAtLoad = 128;
constexpr uint8_t kCacheAfterLevelChange = 77;
constexpr uint8_t kCacheAfterBuild = 255;

constexpr std::array<PanelHostElement, kElements> MakeElements() {
  std::array<PanelHostElement, kElements> e{};
  e[0] = {gauge::ELEMENT_TYPE_STATIC_IMAGE, kBaseResource, 0, 0, kBaseWidth, kBaseHeight};
  e[1] = {gauge::ELEMENT_TYPE_ICON, kBaseResource, 0, 0, kBaseWidth, kBaseHeight};
  for (int r = 0; r < kCLPanelRows; ++r)
    for (int c = 0; c < kCLPanelColumns; ++c) {
      // Output 0 at the top left is element 99 and output 97 at the bottom right is element 2, so
      // the loops fill elements 2 to 99 exactly once.
      const CLPanelLamp lamp = CLPanelLampAt(r, c);
      e[lamp.element] = {gauge::ELEMENT_TYPE_ICON, lamp.resource, lamp.x, lamp.y, kLampWidth, kLampHeight};
    }
  return e;
}
constexpr std::array<PanelHostElement, kElements> kHostElements = MakeElements();

struct CLPanelState {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements{kHostElements};
  int32_t base_record = -1;
  // Per output byte: the value last applied, and whether it was applied at
  // all since the last build or level change (any byte, 255 and 77 too, is
  // a value the system may output).
  std::array<uint8_t, kCLPanelLamps> cache{};
  std::array<uint8_t, kCLPanelLamps> applied{};
  uint8_t level_seen = kLevelAtLoad;
};
CLPanelState g_cl;

// The cleared marks are what forces the next application. The cache value alone could not: an
// output that happens to equal the fill value would be skipped.
void ForgetLamps(uint8_t cache_value) {
  g_cl.cache.fill(cache_value);
  g_cl.applied.fill(0);
}

void Build(gauge::GaugeHeader* gauge) {
  PanelBeginBuild(g_cl.frame);
  const PanelElementSource plain;
  g_cl.frame.LightMapIndex = CreateSourceElementFromFile(gauge, 1, "panel/CLPanel/bmp/clpanel_dome_24.bmp", plain);
  // The dome record is kept apart because Update overwrites LightMapIndex and needs the original
  // number to switch back.
  g_cl.frame.dome_record = g_cl.frame.LightMapIndex;
  PanelElementSource base;
  base.resource_id = kBaseResource;
  base.light_map = &g_cl.frame.LightMapIndex;
  // The lamps name this record as their cut source and level map, so the base has to be created
  // before them.
  g_cl.base_record = CreatePanelElementFromSource(gauge, 0, base);
  for (int32_t n = kFirstLampElement; n < kElements; ++n) {
    const gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge), n);
    PanelElementSource lamp;
    lamp.cut_source = g_cl.base_record;
    // A lamp's picture is the piece of the base at the lamp's own place; a missing element falls
    // back to the corner (0, 0).
    lamp.cut_x = e ? e->x : 0;
    lamp.cut_y = e ? e->y : 0;
    lamp.light_map = &g_cl.frame.LightMapIndex;
    lamp.level = &PanelBrightnessLevel;
    lamp.level_map = g_cl.base_record;
    CreatePanelElementFromSource(gauge, n, lamp);
  }
  ForgetLamps(kCacheAfterBuild);
}

void Update(gauge::GaugeHeader* gauge) {
  if (const ElectricalSystemData* e = ModuleBlocks().electricsData_)
    g_cl.frame.LightMapIndex = DomeLightMap(g_cl.frame.dome_record, e->lights.DOME_light != 0);
  if (CautionWarningSystemData* cw = ModuleBlocks().CautionWarning_) {
    for (int32_t n = kFirstLampElement; n < kElements; ++n) {
      // Inverts the numbering of CLPanelLampAt: element 2 reads output 97 and element 99 reads
      // output 0. Both must change together.
      const int32_t output = kElements - 1 - n;
      // Loaded once, so the value compared, shown and cached is the same even if the system writes
      // the byte meanwhile.
      const uint8_t value = AtomicLoad(cw->outs_.light_outputs[output]);
      if (g_cl.applied[output] && value == g_cl.cache[output]) continue;
      // The lamp is hidden first even if it stays lit, so a change from one nonzero value to
      // another shows it afresh; with 0 it stays hidden.
      PanelShowElement(gauge, n, false);
      if (value) PanelShowElement(gauge, n, true);
      g_cl.cache[output] = value;
      g_cl.applied[output] = 1;
    }
  }
  // A new panel level re-applies every lamp on the next update.
  if (PanelBrightnessLevel != g_cl.level_seen) {
    // Checked after the lamp loop, so this update still ends with the old marks and the next one
    // applies all lamps.
    ForgetLamps(kCacheAfterLevelChange);
    g_cl.level_seen = PanelBrightnessLevel;
  }
  PanelCommitElements(g_cl.frame, gauge);
}

// Connect to window: every lamp back at its grid place, to be applied again.
void Connect(gauge::GaugeHeader* gauge) {
  for (int r = 0; r < kCLPanelRows; ++r)
    for (int c = 0; c < kCLPanelColumns; ++c) {
      const CLPanelLamp lamp = CLPanelLampAt(r, c);
      if (gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge), lamp.element)) {
        e->x = gauge->x + lamp.x;  // the host's places are in the window
        e->y = gauge->y + lamp.y;
      }
    }
  ForgetLamps(kCacheAfterBuild);
}

// The slots are positional: Connect has to stay in the eighth, behind the two unused ones.
const PanelGaugeDesign kDesign{&g_cl.frame, Build, Update, nullptr, &g_cl.elements, nullptr, nullptr, Connect};
void Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) { PanelGaugeCallback(kDesign, gauge, service_id); }

// Holds only the parent row and the closing rows, so no click reaches a handler.
gauge::MouseRect g_mouse[] = {
    {gauge::MouseRectType::Parent, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::EndParent, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::End, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

gauge::GaugeHeader CLPanel_gauge{.gauge_name = "CLPanel_gauge",
                                 .elements_list = g_cl.elements.list(),
                                 .gauge_callback = Callback,
                                 .mouse_rect = g_mouse,
                                 .default_width = 1300};

// Element visibility is untouched; it is corrected when the next update applies every lamp.
void ResetCLPanel() {
  ForgetLamps(kCacheAfterBuild);
  g_cl.level_seen = kLevelAtLoad;
  g_cl.frame.update_state = 0;
}
