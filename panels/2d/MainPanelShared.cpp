/*
 * Supplies what main panels have in common: knob state, click handlers, a builder for element
 * pictures and lamp updates. Click handlers turn mouse flags into bytes and counts, largely in the
 * system blocks, and many post a click sound. On a MainPanelBuilder, LightMapsAndBase has to run
 * first, because the other methods cut from the base record it makes and find earlier records by
 * element number. The update functions read the blocks and use a change detector to decide when an
 * element is touched. Knob state and the clock drawer are held once for all callers.
 */
#include "panels/2d/MainPanelShared.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "display/ChangeDetector.h"
#include "blocks/AFCSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "display/ClockDisplay.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"

namespace {

MainPanelKnobs g_knobs;
// A level that reads as zero, for PanelLevelByte to point at; static, so a picture may keep its
// address.
const uint8_t kDark = 0;

}  // namespace

MainPanelKnobs& SharedMainPanelKnobs() { return g_knobs; }
void ResetMainPanelKnobs() { g_knobs = {}; }

// Returns 1 for kGearTransitUpdates calls, starting with the one that sees the new position, then
// 0. Were the constant 3, the change and the next two calls would give 1. Another change on the
// way starts the count afresh.
uint8_t GearTransit::Step(uint8_t position) {
  if (position != previous) countdown = kGearTransitUpdates;
  previous = position;
  if (countdown == 0) return 0;
  --countdown;
  return 1;
}

float StandbyQnhStep(float stored, uint32_t flags) {
  // A NaN would pass through the clamp below, so a value that is not finite is replaced first. The
  // click still counts: an increment then gives standard pressure plus 1.
  float qnh = std::isfinite(stored) ? stored : kStandardPressure;
  if (IsDecrement(flags)) qnh -= 1.0f;
  else if (IsIncrement(flags)) qnh += 1.0f;
  // Held at both ends whatever was stored before.
  return std::clamp(qnh, kStandbyQnhLow, kStandbyQnhHigh);
}

// Zero seconds is a quarter turn, and each second takes off 6 degrees: 0 gives pi / 2, 15 gives 0,
// 30 gives -pi / 2.
float SecondHandAngle(uint8_t seconds) {
  return static_cast<float>(1.5707963267948966 - seconds * 0.017453292519943295 * 6);
}

// Position 2 holds only while the button is down: left clicks go 0, 1, 2, and a release or leaving
// the area turns 2 back into 1. Values above 2 are returned unchanged.
uint8_t AntiSkidValue(uint8_t value, uint32_t flags) {
  if (flags & gauge::MOUSE_LEFTSINGLE) return value == 0 ? 1 : value == 1 ? 2 : value;
  if (flags & gauge::MOUSE_RIGHTSINGLE) return value == 2 ? 1 : value == 1 ? 0 : value;
  if (flags & (gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE | gauge::MOUSE_LEAVE))
    return value == 2 ? 1 : value;
  return value;
}

// Any event other than a left press writes 0, so the area's mask must let the release through or
// the value stays set.
void HeldValueControl(uint8_t& byte, uint32_t flags, uint8_t value, PanelClick click) {
  AtomicStore(byte, (flags & gauge::MOUSE_LEFTSINGLE) ? value : 0);
  PostPanelClick(click);
}

// Adds to the count already in the byte, where GlareshieldKnobControl below replaces it.
void CountingKnobByControl(int8_t& delta, uint32_t flags, int8_t step, PanelClick click) {
  std::atomic_ref<int8_t> d(delta);
  d.store(static_cast<int8_t>(d.load() + CountingKnobStep(flags) * step));
  PostPanelClick(click);
}

void GlareshieldKnobControl(int8_t& delta, uint32_t flags, int32_t k, int knob, PanelClick click) {
  const bool is_down = IsDecrement(flags);
  // The cap turns by one fixed step however fast the knob is worked; acceleration affects only the
  // count. A knob of -1 has no cap to turn.
  if (knob >= 0 && knob < 4)
    g_knobs.angle_rad[knob] = WrapKnobAngle(g_knobs.angle_rad[knob] + (is_down ? kKnobPictureStep_rad
                                                                               : -kKnobPictureStep_rad));
  const int32_t step = AccelerateKnobStep(is_down ? -k : k);
  // Limited before the cast, which would otherwise wrap: 300 becomes 127 and not 44.
  AtomicStore(delta, static_cast<int8_t>(std::clamp(step, -128, 127)));
  PostPanelClick(click);
}

void PitchWheelControl(int8_t& delta, uint32_t flags) {
  const bool is_up = (flags & (gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_WHEEL_UP)) != 0;
  AtomicStore(delta, static_cast<int8_t>(AccelerateKnobStep(is_up ? 10 : -10)));
  // Counts modulo 65536, so one step down from 0 gives 65535.
  g_knobs.pitch_wheel = static_cast<uint16_t>(g_knobs.pitch_wheel + (is_up ? 1 : -1));
}

const uint8_t* PanelLevelByte(const uint8_t* byte) { return byte ? byte : &kDark; }

void SetRecordDayPicture(PanelFrameState& frame, int32_t record, int32_t day_record) {
  // The lookup below takes a record number but no frame, so this frame has to be made current
  // first.
  PanelMakeCurrent(frame);
  if (PanelElementRecord* r = PanelElementAt(record)) r->levelMap = day_record;
}

void MainPanelBuilder::LightMapsAndBase(const char* prefix) {
  PanelBeginBuild(frame_);
  static constexpr const char* kMasks[6] = {"_dome_mask_24.bmp",     "_storm_mask_24.bmp",
                                            "_domestorm_mask_24.bmp", "_dome_mask_24_DAY.bmp",
                                            "_storm_mask_24_DAY.bmp", "_domestorm_mask_24_DAY.bmp"};
  const PanelElementSource plain;
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t r = CreateSourceElementFromFile(gauge_, i + 1, (std::string(prefix) + kMasks[i]).c_str(), plain);
    if (static_cast<size_t>(i + 1) < records_.size()) records_[i + 1] = r;
    // MainPanelLightMap is given this record alone out of the six masks, so keep the dome mask
    // first in the list.
    if (i == 0) frame_.dome_record = r;
  }
  PanelElementSource base;
  // An address, so the base follows the index that SetMainPanelLightMap writes later.
  base.light_map = &frame_.LightMapIndex;
  base_ = CreatePanelElement(gauge_, 0, (std::string(prefix) + "_24.bmp").c_str(), base);
  if (!records_.empty()) records_[0] = base_;
}

int32_t MainPanelBuilder::record(int32_t n) const {
  return n >= 0 && static_cast<size_t>(n) < records_.size() ? records_[n] : -1;
}

// Cuts an element from the base picture at the element's own place: one standing at 570, 701 is
// cut from 570, 701. A lit element with no day record (negative) is lit against the base.
PanelElementSource MainPanelBuilder::At(int32_t n, const uint8_t* level, int32_t day_record) const {
  const gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge_), n);
  PanelElementSource s;
  s.cut_source = base_;
  s.cut_x = e ? e->x : 0;
  s.cut_y = e ? e->y : 0;
  s.light_map = &frame_.LightMapIndex;
  if (level) {
    s.level = level;
    s.level_map = day_record >= 0 ? day_record : base_;
  }
  return s;
}

// Stores the new record under n, which is what lets record(n) find it for elements made later.
int32_t MainPanelBuilder::Make(int32_t n, PanelElementSource s, bool is_source) {
  const int32_t r = is_source ? CreateSourceElement(gauge_, n, s) : CreatePanelElementFromSource(gauge_, n, s);
  if (n >= 0 && static_cast<size_t>(n) < records_.size()) records_[n] = r;
  return r;
}

int32_t MainPanelBuilder::Placed(int32_t n, const uint8_t* level, int32_t day_record) {
  return Make(n, At(n, level, day_record));
}

int32_t MainPanelBuilder::PlacedUnlit(int32_t n) {
  PanelElementSource s = At(n, nullptr, -1);
  s.light_map = nullptr;
  return Make(n, s);
}

int32_t MainPanelBuilder::DayPicture(int32_t n, bool with_light_map) {
  PanelElementSource s = At(n, nullptr, -1);
  if (!with_light_map) s.light_map = nullptr;
  return Make(n, s, true);
}

int32_t MainPanelBuilder::OnRecord(int32_t n, int32_t on, int32_t x, int32_t y, PanelElementSource s) {
  s.cut_source = on;
  s.cut_x = x;
  s.cut_y = y;
  s.light_map = &frame_.LightMapIndex;
  return Make(n, s);
}

namespace {

bool DrawWithRenderClock(DisplaySurface& upper, DisplaySurface& lower, uint8_t clock) {
  return RenderClock(upper.memory_dc, lower.memory_dc, upper.graphics, lower.graphics, clock, LightingColour{0, 0, 0},
                     1);
}

}  // namespace

MainPanelClockDraw MainPanelClockDrawer = DrawWithRenderClock;
void ResetMainPanelClockDrawer() { MainPanelClockDrawer = DrawWithRenderClock; }

// When there is no drawer or it fails, the flags stay untouched. After a successful drawing the
// current mark is cleared on both elements, atomically because drawing runs on the render thread,
// and the other flags survive.
bool DrawMainPanelClockPair(const PanelScreens& screens, int32_t upper_element, int32_t lower_element,
                            uint8_t clock, DisplaySurface& upper, DisplaySurface& lower) {
  if (!MainPanelClockDrawer || !MainPanelClockDrawer(upper, lower, clock)) return false;
  for (const int32_t n : {upper_element, lower_element})
    if (gauge::ElementHeader* e = GetGaugeElement(screens.first, n))
      std::atomic_ref<uint32_t>(e->image_flags).fetch_and(~gauge::IMAGE_PIXELS_CURRENT);
  return true;
}

void MainPanelScreenArea(uint32_t flags, int32_t window, uint8_t* side_byte, uint8_t side) {
  if (!(flags & gauge::MOUSE_LEFTSINGLE)) return;
  ScreenAreaControl(flags, window, side_byte, side);
}

void ShowOnChange(gauge::GaugeHeader* gauge, PanelChangeDetector& detector, uint8_t value, int32_t n) {
  if (detector(value)) PanelShowElement(gauge, n, value != 0);
}

void ShowLamps(gauge::GaugeHeader* gauge, PanelChangeDetector& detector, std::initializer_list<PanelLamp> lamps) {
  for (const PanelLamp& l : lamps)
    if (l.byte) ShowOnChange(gauge, detector, AtomicLoad(*l.byte), l.n);
}

// The code is stored on a left press alone; the sound is posted even when the autopilot block is
// missing.
void ModeButtonControl(uint8_t code, uint32_t flags, bool is_press_release_only, PanelClick click) {
  if (AFCSSystemData* a = ModuleBlocks().AFCS_)
    if (flags & gauge::MOUSE_LEFTSINGLE) AtomicStore(a->inputs.mode_button, code);
  if (!is_press_release_only || (flags & (gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_LEFTRELEASE))) PostPanelClick(click);
}

void FlapOverrideControl(uint8_t& selector, uint32_t flags, uint32_t up_flags) {
  std::atomic_ref<uint8_t> s(selector);
  const uint8_t v = s.load();
  // A selector outside 0 to 2 is left alone. Otherwise any event without an up flag counts as
  // down, and the ends hold: 2 up stays 2, 0 down stays 0.
  if (v > 2) return;
  if (flags & up_flags) s.store(v < 2 ? v + 1 : 2);
  else s.store(v > 0 ? v - 1 : 0);
}

void StandbyQnhControl(EFISSystemData& efis, uint32_t flags, PanelClick click) {
  // Copied as bytes in both directions, which asks nothing of the field's alignment.
  char* field = reinterpret_cast<char*>(&efis) + offsetof(EFISSystemData, STBY_QNH);
  float qnh = 0;
  std::memcpy(&qnh, field, sizeof qnh);
  qnh = StandbyQnhStep(qnh, flags);
  std::memcpy(field, &qnh, sizeof qnh);
  PostPanelClick(click);
}

void BaroKnobControl(int8_t& delta, uint8_t& std_push, uint32_t flags, PanelClick click) {
  if (flags & gauge::MOUSE_MIDDLESINGLE) AtomicStore(std_push, 1);
  CountingKnobControl(delta, flags, click);
}

// Without the electrical block the last light map stays in use.
void SetMainPanelLightMap(PanelFrameState& frame) {
  if (const ElectricalSystemData* e = ModuleBlocks().electricsData_)
    frame.LightMapIndex = MainPanelLightMap(frame.dome_record, AmbientLightColour, e->lights.DOME_light != 0,
                                            e->lights.STORM_light != 0);
}

// Reads records up to index 12, so the span needs at least 13 entries. Warning position 0 hides
// both 13 and 14 and uses record 10 as the day picture; 1 uses 9 and 2 uses 11.
void UpdateGearWarningAndLamps(gauge::GaugeHeader* g, PanelChangeDetector& det, PanelFrameState& frame,
                               std::span<const int32_t> records) {
  const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  if (!fc) return;
  const uint8_t warn = AtomicLoad(fc->sensors.GearWarnSwitch);
  if (det(warn)) {
    PanelShowElement(g, 13, warn == 1);
    PanelShowElement(g, 14, warn == 2);
  }
  // Every pass; a position out of range keeps the picture it has.
  static constexpr int32_t kWarnDay[3] = {10, 9, 11};
  if (warn <= 2) SetRecordDayPicture(frame, records[12], records[kWarnDay[warn]]);
  const auto& o = fc->out;
  ShowLamps(g, det, {{&o.gearL_open_ind, 15}, {&o.gearC_open_ind, 16}, {&o.gearR_open_ind, 17},
                     {&o.gearL_locked_ind, 18}, {&o.gearC_locked_ind, 19}, {&o.gearR_locked_ind, 20},
                     {&o.gearL_unsafe_ind, 21}, {&o.gearC_unsafe_ind, 22}, {&o.gearR_unsafe_ind, 23}});
}

void UpdateN3Lamp(PanelChangeDetector& det, PanelFrameState& frame, uint8_t guard, uint8_t& level,
                  int32_t lamp_record, int32_t open_guard_record, int32_t base_record) {
  if (!det(guard)) return;
  // An open guard gives full brightness, a closed one five sixths: 240 becomes 200.
  level = guard ? PanelBrightnessLevel : static_cast<uint8_t>(PanelBrightnessLevel * 5 / 6);
  SetRecordDayPicture(frame, lamp_record, guard ? open_guard_record : base_record);
}

void UpdateAutopilotLamps(gauge::GaugeHeader* g, PanelChangeDetector& det, const std::array<int32_t, 6>& n) {
  const AFCSSystemData* afcs = ModuleBlocks().AFCS_;
  if (!afcs) return;
  const auto& o = afcs->outputs;
  const uint8_t ap = AtomicLoad(o.AP_engaged), yd = AtomicLoad(o.YD_engaged);
  // Each bit lamp is a detector call of its own on the whole byte.
  if (det(ap)) PanelShowElement(g, n[0], (ap & 1) != 0);
  // Both bits of a byte can be set together: a YD byte of 3 lights n[1] and n[4].
  if (det(yd)) PanelShowElement(g, n[1], (yd & 1) != 0);
  ShowOnChange(g, det, AtomicLoad(o.HSI_left_lt), n[2]);
  if (det(ap)) PanelShowElement(g, n[3], (ap & 2) != 0);
  if (det(yd)) PanelShowElement(g, n[4], (yd & 2) != 0);
  ShowOnChange(g, det, AtomicLoad(o.HSI_right_lt), n[5]);
}

int32_t BuildClockPart(MainPanelBuilder& b, int32_t n, const int32_t* flood_map, const uint8_t* level,
                       const float* rotation, bool is_own_bitmap) {
  PanelElementSource s = b.At(n, nullptr, -1);
  // With -1 for source and place the part is not cut from the base but uses a bitmap of its own.
  if (is_own_bitmap) s.cut_source = s.cut_x = s.cut_y = -1;
  s.second_light_map = flood_map;
  s.second_level = level;
  if (rotation) {
    s.rotation = rotation;
    s.rotation_centre_x = 66.5f;
    s.rotation_centre_y = 63.4f;
  }
  return b.Make(n, s);
}
