#include "panels/2d/AltGearPanels.h"

#include <array>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/MouseAreaTable.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/PanelFrame.h"
#include "platform/win32/Cursor.h"

namespace {

constexpr uint32_t kAltGearMouseFlags = gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_MOVE;
constexpr int32_t kRecords = 30;
constexpr int32_t kLightMapRecord = 0;

// A frame counter's pace: due when the tick count is more than the interval
// past the last step, which then takes the tick count.
bool StepDue(uint32_t& stamp, int32_t interval_ticks) {
  const uint32_t now = PanelTickCount();
  if (PanelTickDifference(now, stamp) <= interval_ticks) return false;
  stamp = now;
  return true;
}

// Steps the counter one towards its top while set, towards 0 while clear.
void StepTowards(int32_t& counter, uint32_t& stamp, bool is_set, int32_t top, int32_t interval_ticks) {
  const bool can_step = is_set ? counter < top : counter > 0;
  if (can_step && StepDue(stamp, interval_ticks)) counter += is_set ? 1 : -1;
}

// A control rectangle of the panel's design pixels.
struct Rect {
  int32_t x, y, width, height;
  bool Contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// What an alternate-gear panel keeps.
struct AltGearPanel {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements;
  double design_width, design_height;
  int32_t area_x, area_y;  // the click area's corner
  double scale_x = 1.0, scale_y = 1.0;
};

void SetPointerScale(AltGearPanel& panel, gauge::GaugeHeader* gauge) {
  const gauge::ElementHeader* base = PanelFirstElement(gauge);
  const bool has_pixels = base && base->image.width > 0 && base->image.height > 0;
  panel.scale_x = has_pixels ? base->image.width / panel.design_width : 1.0;
  panel.scale_y = has_pixels ? base->image.height / panel.design_height : 1.0;
}

// The pointer in the panel's design pixels.
void DesignPoint(const AltGearPanel& panel, const gauge::PixelPoint* point, int32_t* x, int32_t* y) {
  *x = static_cast<int32_t>(point->x / panel.scale_x) + panel.area_x;
  *y = static_cast<int32_t>(point->y / panel.scale_y) + panel.area_y;
}

void SetLightMap(AltGearPanel& panel) {
  if (const ElectricalSystemData* e = ModuleBlocks().electricsData_)
    panel.frame.LightMapIndex = DomeLightMap(kLightMapRecord, e->lights.DOME_light != 0);
}

void SetHandCursor() { win32::SetCursor(win32::LoadCursorA(nullptr, win32::IDC_HAND)); }

// Each element made from its own bitmap, placed on a record already built.
PanelElementSource PlacedOn(AltGearPanel& panel, int32_t record, int32_t x, int32_t y) {
  PanelElementSource s;
  s.cut_source = record;
  s.cut_x = x;
  s.cut_y = y;
  s.light_map = &panel.frame.LightMapIndex;
  return s;
}

// The records both panels begin with: the light map on host element 1 and
// the base picture on element 0, each from its resource, then element 2 (the
// open box or door) over the whole base. Returns element 2's record.
int32_t BuildLightMapBaseAndCover(AltGearPanel& p, gauge::GaugeHeader* gauge, int32_t light_map_resource,
                                  int32_t base_resource) {
  PanelBeginBuild(p.frame);
  PanelElementSource map;
  map.resource_id = light_map_resource;
  p.frame.dome_record = CreateSourceElement(gauge, 1, map);
  PanelElementSource base;
  base.resource_id = base_resource;
  base.light_map = &p.frame.LightMapIndex;
  const int32_t base_record = CreatePanelElementFromSource(gauge, 0, base);
  return CreatePanelElementFromSource(gauge, 2, PlacedOn(p, base_record, 0, 0));
}

// A handler's walk over its controls in their order: a control whose
// condition holds and whose rectangle holds the pointer marks the pointer
// as over a control; with its button among the flags it acts and the walk
// ends. At the end the hand cursor shows over a marked control.
class ControlWalk {
 public:
  ControlWalk(const AltGearPanel& panel, const gauge::PixelPoint* point, uint32_t flags)
      : right_((flags & gauge::MOUSE_RIGHTSINGLE) != 0), left_((flags & gauge::MOUSE_LEFTSINGLE) != 0) {
    DesignPoint(panel, point, &x_, &y_);
  }
  ControlWalk(const ControlWalk&) = delete;
  ~ControlWalk() {
    if (is_over_) SetHandCursor();
  }
  bool right() const { return right_; }
  bool left() const { return left_; }
  // True when the control acted.
  template <class Act>
  bool Control(bool condition, Rect r, bool button, Act&& act) {
    if (!condition || !r.Contains(x_, y_)) return false;
    is_over_ = true;
    if (!button) return false;
    act();
    return true;
  }

 private:
  bool right_, left_;
  int32_t x_ = 0, y_ = 0;
  bool is_over_ = false;
};

void ToggleByte(uint8_t& byte) { AtomicStore(byte, AtomicLoad(byte) ? 0 : 1); }

// ---- the floor box ----

constexpr int32_t kFloorBase = 30657, kFloorLightMap = 30661;
constexpr std::array<PanelHostElement, 16> kFloorElements = {{
    {gauge::ELEMENT_TYPE_STATIC_IMAGE, kFloorBase, 0, 0, 217, 731},
    {gauge::ELEMENT_TYPE_ICON, kFloorLightMap, 0, 0, 217, 731},
    {gauge::ELEMENT_TYPE_ICON, 30658, 0, 0, 217, 731},  // the open box
    {gauge::ELEMENT_TYPE_ICON, 30662, 29, 52, 110, 170},  // release handle, frames 1 to 3
    {gauge::ELEMENT_TYPE_ICON, 30663, 29, 52, 110, 170},
    {gauge::ELEMENT_TYPE_ICON, 30664, 29, 52, 110, 170},
    {gauge::ELEMENT_TYPE_ICON, 30665, 0, 231, 120, 320},  // hand pump, frames 1 to 5
    {gauge::ELEMENT_TYPE_ICON, 30666, 0, 231, 120, 320},
    {gauge::ELEMENT_TYPE_ICON, 30667, 0, 231, 120, 320},
    {gauge::ELEMENT_TYPE_ICON, 30668, 0, 231, 120, 320},
    {gauge::ELEMENT_TYPE_ICON, 30669, 0, 231, 120, 320},
    {gauge::ELEMENT_TYPE_ICON, 30670, 30, 565, 30, 40},   // verification switch on
    {gauge::ELEMENT_TYPE_ICON, 30671, 54, 589, 18, 18},   // lamp, left gear
    {gauge::ELEMENT_TYPE_ICON, 30672, 76, 564, 18, 18},   // lamp, nose gear
    {gauge::ELEMENT_TYPE_ICON, 30673, 76, 564, 18, 18},   // the same while the pump is in frame 5
    {gauge::ELEMENT_TYPE_ICON, 30674, 98, 589, 18, 18},   // lamp, right gear
}};
AltGearPanel g_floor{.elements = PanelHostElements(kFloorElements), .design_width = 217, .design_height = 731,
                     .area_x = 0, .area_y = 40};

struct FloorFrames {
  int32_t pump = 1, direction = 0, handle = 0;
  uint32_t hold_off_stamp = 0, stroke_stamp = 0, handle_stamp = 0;
};
FloorFrames g_floor_frames;

void BuildFloor(gauge::GaugeHeader* gauge) {
  AltGearPanel& p = g_floor;
  const int32_t open_box = BuildLightMapBaseAndCover(p, gauge, kFloorLightMap, kFloorBase);
  for (int32_t n = 3; n <= 5; ++n) CreatePanelElementFromSource(gauge, n, PlacedOn(p, open_box, 29, 52));
  int32_t pump_frame_5 = -1;
  for (int32_t n = 6; n <= 10; ++n) pump_frame_5 = CreatePanelElementFromSource(gauge, n, PlacedOn(p, open_box, 0, 231));
  CreatePanelElementFromSource(gauge, 11, PlacedOn(p, open_box, 30, 565));
  struct Lamp {
    int32_t element, x, y, day_picture;
  };
  const Lamp lamps[] = {{12, 54, 589, open_box}, {13, 76, 564, open_box}, {14, 76, 564, pump_frame_5},
                        {15, 98, 589, open_box}};
  for (const Lamp& lamp : lamps) {
    PanelElementSource s = PlacedOn(p, open_box, lamp.x, lamp.y);
    s.level = &PanelBrightnessLevel;
    s.level_map = lamp.day_picture;
    CreatePanelElementFromSource(gauge, lamp.element, s);
  }
}

void UpdateFloor(gauge::GaugeHeader* gauge) {
  AltGearPanel& p = g_floor;
  FloorFrames& f = g_floor_frames;
  SetLightMap(p);
  for (int32_t n = 2; n <= 15; ++n) PanelShowElement(gauge, n, false);
  const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  if (fc) {
    const auto& s = fc->sensors;
    const bool is_open = AtomicLoad(s.alt_BTM_box_open) != 0;
    // The pump handle shows a little over a second after the box opens.
    if (!is_open) {
      f.pump = 0;
      f.hold_off_stamp = PanelTickCount();
    } else if (StepDue(f.hold_off_stamp, 125) && f.pump == 0) {
      f.pump = 1;
    }
    if (is_open) {
      PanelShowElement(gauge, 2, true);
      StepTowards(f.handle, f.handle_stamp, AtomicLoad(s.alt_BTM_handle_pulled) != 0, 3, 12);
      if (f.handle > 0) PanelShowElement(gauge, 2 + f.handle, true);
      if (StepDue(f.stroke_stamp, 16)) {
        const uint8_t stroke = AtomicLoad(s.alt_BTM_pump_on);
        if (stroke >= 100 && stroke <= 200 && f.direction == 0) f.direction = 1;
        if (f.direction == 1 && f.pump < 5) ++f.pump;
        else if (f.direction == -1 && f.pump > 1) --f.pump;
        if (f.pump == 5) f.direction = -1;
        if (f.pump <= 1) f.direction = 0;
      }
      if (f.pump > 0) PanelShowElement(gauge, 5 + f.pump, true);
      if (AtomicLoad(s.alt_BTM_ver_switch_on) && f.pump < 4) PanelShowElement(gauge, 11, true);
      if (AtomicLoad(fc->out.gearL_alt_ind) && f.pump < 4) PanelShowElement(gauge, 12, true);
      if (AtomicLoad(fc->out.gearC_alt_ind)) {
        if (f.pump < 4) PanelShowElement(gauge, 13, true);
        else if (f.pump == 5) PanelShowElement(gauge, 14, true);
      }
      if (AtomicLoad(fc->out.gearR_alt_ind)) PanelShowElement(gauge, 15, true);
    }
  }
  PanelCommitElements(p.frame, gauge);
}

void ScaleFloor(gauge::GaugeHeader* gauge) { SetPointerScale(g_floor, gauge); }
const PanelGaugeDesign kFloorDesign{&g_floor.frame, BuildFloor, UpdateFloor, nullptr, &g_floor.elements, nullptr,
                                ScaleFloor};
void FloorCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  PanelGaugeCallback(kFloorDesign, gauge, service_id);
}

// ---- the upper panel ----

constexpr int32_t kTopBase = 30720, kTopLightMap = 30723;
constexpr std::array<PanelHostElement, 13> kTopElements = {{
    {gauge::ELEMENT_TYPE_STATIC_IMAGE, kTopBase, 0, 0, 217, 341},
    {gauge::ELEMENT_TYPE_ICON, kTopLightMap, 0, 0, 217, 341},
    {gauge::ELEMENT_TYPE_ICON, 30721, 0, 0, 217, 341},    // the open door
    {gauge::ELEMENT_TYPE_ICON, 30724, 4, 131, 150, 70},   // release handle, frames 1 and 2
    {gauge::ELEMENT_TYPE_ICON, 30725, 4, 131, 150, 70},
    {gauge::ELEMENT_TYPE_ICON, 30726, 139, 235, 45, 80},  // guard frames 1 to 3, door closed
    {gauge::ELEMENT_TYPE_ICON, 30727, 139, 235, 45, 80},
    {gauge::ELEMENT_TYPE_ICON, 30728, 139, 235, 45, 80},
    {gauge::ELEMENT_TYPE_ICON, 30729, 139, 235, 45, 80},  // switch on, door closed
    {gauge::ELEMENT_TYPE_ICON, 30730, 139, 235, 45, 80},  // guard frames 1 to 3, door open
    {gauge::ELEMENT_TYPE_ICON, 30731, 139, 235, 45, 80},
    {gauge::ELEMENT_TYPE_ICON, 30732, 139, 235, 45, 80},
    {gauge::ELEMENT_TYPE_ICON, 30733, 139, 235, 45, 80},  // switch on, door open
}};
AltGearPanel g_top{.elements = PanelHostElements(kTopElements), .design_width = 217, .design_height = 341,
                   .area_x = 12, .area_y = 74};

struct TopFrames {
  int32_t handle = 0, guard = 0;
  uint32_t handle_stamp = 0, guard_stamp = 0;
};
TopFrames g_top_frames;

void BuildTop(gauge::GaugeHeader* gauge) {
  AltGearPanel& p = g_top;
  const int32_t open_door = BuildLightMapBaseAndCover(p, gauge, kTopLightMap, kTopBase);
  for (int32_t n = 3; n <= 4; ++n) CreatePanelElementFromSource(gauge, n, PlacedOn(p, open_door, 4, 131));
  for (int32_t n = 5; n <= 12; ++n) CreatePanelElementFromSource(gauge, n, PlacedOn(p, open_door, 139, 235));
}

void UpdateTop(gauge::GaugeHeader* gauge) {
  AltGearPanel& p = g_top;
  TopFrames& f = g_top_frames;
  SetLightMap(p);
  for (int32_t n = 2; n <= 12; ++n) PanelShowElement(gauge, n, false);
  const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  const HydraulicalSystemData* hyd = ModuleBlocks().Hydraulical_;
  if (fc && hyd) {
    const auto& s = fc->sensors;
    const bool is_open = AtomicLoad(hyd->controls_.alt_ldg_selector_door) != 0;
    if (is_open) {
      PanelShowElement(gauge, 2, true);
      StepTowards(f.handle, f.handle_stamp, AtomicLoad(s.alt_TOP_handle_pulled) != 0, 2, 12);
      if (f.handle > 0) PanelShowElement(gauge, 2 + f.handle, true);
    }
    StepTowards(f.guard, f.guard_stamp, AtomicLoad(s.alt_TOP_guard_on) != 0, 3, 12);
    const bool is_on = AtomicLoad(s.alt_TOP_switch_on) != 0;
    const int32_t switch_on = is_open ? 12 : 8, first_guard = is_open ? 8 : 4;
    if (is_on) PanelShowElement(gauge, switch_on, true);
    else if (f.guard > 0) PanelShowElement(gauge, f.guard + first_guard, true);
  }
  PanelCommitElements(p.frame, gauge);
}

void ScaleTop(gauge::GaugeHeader* gauge) { SetPointerScale(g_top, gauge); }
const PanelGaugeDesign kTopDesign{&g_top.frame, BuildTop, UpdateTop, nullptr, &g_top.elements, nullptr, ScaleTop};
void TopCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  PanelGaugeCallback(kTopDesign, gauge, service_id);
}

const PanelClickArea kFloorArea[] = {{0, 40, 177, 630, kAltGearMouseFlags, FloorAltGearClick}};
const PanelClickArea kTopArea[] = {{12, 74, 188, 239, kAltGearMouseFlags, TopAltGearClick}};
std::array<gauge::MouseRect, PanelMouseRows(1)> MouseTable(const PanelClickArea (&area)[1]) {
  std::array<gauge::MouseRect, PanelMouseRows(1)> rows{};
  BuildPanelMouseTable(rows, area, kCursorNormal);
  return rows;
}
auto g_floor_mouse = MouseTable(kFloorArea);
auto g_top_mouse = MouseTable(kTopArea);

}  // namespace

gauge::GaugeHeader FloorAltGearPanel_gauge{.gauge_name = "FloorAltGearPanel_gauge",
                                           .elements_list = g_floor.elements.list(),
                                           .gauge_callback = FloorCallback,
                                           .mouse_rect = g_floor_mouse.data(),
                                           .default_width = 217};
gauge::GaugeHeader TopAltGearPanel_gauge{.gauge_name = "TopAltGearPanel_gauge",
                                         .elements_list = g_top.elements.list(),
                                         .gauge_callback = TopCallback,
                                         .mouse_rect = g_top_mouse.data(),
                                         .default_width = 217};

bool FloorAltGearClick(gauge::PixelPoint* point, uint32_t flags) {
  FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  if (!fc || !point) return false;
  auto& s = fc->sensors;
  ControlWalk walk(g_floor, point, flags);
  if (walk.Control(!AtomicLoad(s.alt_BTM_box_open), {5, 38, 129, 625}, walk.right(),
                   [&] { AtomicStore(s.alt_BTM_box_open, 1); }))
    return false;
  if (walk.Control(AtomicLoad(s.alt_BTM_box_open), {137, 3, 75, 683}, walk.right(),
                   [&] { AtomicStore(s.alt_BTM_box_open, 0); }))
    return false;
  if (!AtomicLoad(s.alt_BTM_box_open)) return false;
  if (walk.Control(true, {21, 68, 118, 162}, walk.left(), [&] { ToggleByte(s.alt_BTM_handle_pulled); })) return false;
  // The verification switch cannot be reached during a pumping sequence.
  if (AtomicLoad(s.alt_BTM_pump_on) != 0) return false;
  if (walk.Control(true, {15, 231, 92, 314}, walk.left(), [&] { AtomicStore(s.alt_BTM_pump_on, 100); })) return false;
  walk.Control(true, {17, 571, 40, 43}, walk.left(), [&] { ToggleByte(s.alt_BTM_ver_switch_on); });
  return false;
}

bool TopAltGearClick(gauge::PixelPoint* point, uint32_t flags) {
  FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  HydraulicalSystemData* hyd = ModuleBlocks().Hydraulical_;
  if (!fc || !hyd || !point) return false;
  auto& s = fc->sensors;
  uint8_t& door = hyd->controls_.alt_ldg_selector_door;
  ControlWalk walk(g_top, point, flags);
  constexpr Rect kSwitch{142, 248, 35, 56};
  if (walk.Control(!AtomicLoad(door), {21, 81, 152, 168}, walk.right(), [&] { AtomicStore(door, 1); })) return false;
  if (walk.Control(AtomicLoad(door), {16, 199, 153, 40}, walk.right(), [&] { AtomicStore(door, 0); })) return false;
  if (walk.Control(AtomicLoad(door), {32, 129, 128, 67}, walk.left(), [&] { ToggleByte(s.alt_TOP_handle_pulled); }))
    return false;
  if (walk.Control(!AtomicLoad(s.alt_TOP_guard_on), kSwitch, walk.right(), [&] { AtomicStore(s.alt_TOP_guard_on, 1); }))
    return false;
  // Closing the guard turns the switch off with it.
  if (walk.Control(AtomicLoad(s.alt_TOP_guard_on), kSwitch, walk.right(), [&] {
        AtomicStore(s.alt_TOP_switch_on, 0);
        AtomicStore(s.alt_TOP_guard_on, 0);
      }))
    return false;
  // Only once the guard's picture is fully open.
  walk.Control(g_top_frames.guard == 3, kSwitch, walk.left(), [&] { ToggleByte(s.alt_TOP_switch_on); });
  return false;
}

FloorAltGearFrames FloorAltGearFramesNow() {
  return {g_floor_frames.pump, g_floor_frames.direction, g_floor_frames.handle};
}
TopAltGearFrames TopAltGearFramesNow() { return {g_top_frames.handle, g_top_frames.guard}; }

void ResetAltGearPanels() {
  g_floor_frames = {};
  g_top_frames = {};
  g_floor.scale_x = g_floor.scale_y = g_top.scale_x = g_top.scale_y = 1.0;
  g_floor.frame.update_state = g_top.frame.update_state = 0;
}
