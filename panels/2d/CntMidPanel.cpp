/*
 * Draws the lever quadrant and turns mouse actions on it into host key events or block writes,
 * using one shared panel state. Build creates the base picture before the overlays, which are cut
 * from it. A pass of Update reads the system blocks, steps the brake and lock animations, picks
 * the lever pictures to show and commits them. Input runs the other way: a handler scales the
 * pointer to design pixels, finds a detent and sends its value out, and the picture follows once
 * Update reads the changed state back.
 */
#include "panels/2d/CntMidPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "blocks/AFCSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/LookupCurves.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/layer/MouseAreaTable.h"
#include "panels/2d/CntFwdRedrawFlag.h"
#include "panels/2d/PanelFrame.h"
#include "platform/gauge/Gauge.h"
#include "platform/win32/Cursor.h"

namespace {

constexpr int32_t kRecords = 150;
constexpr int32_t kElements = 80;
constexpr int32_t kWidth = 938, kHeight = 552;
constexpr int32_t kFirstResource = 31200;  // element n has resource kFirstResource + n

// ---- detents ----

struct DetentKind {
  // A detent's centre is its row plus offset. A drag picks a detent within capture of that centre,
  // while the hand cursor reaches ten pixels further, to cursor.
  std::span<const int32_t> rows;
  int32_t offset, capture, cursor;
};
constexpr int32_t kPowerRows[16] = {474, 432, 402, 373, 345, 308, 274, 249, 219, 188, 159, 129, 99, 69, 39, 4};
constexpr int32_t kConditionRows[7] = {468, 374, 294, 241, 187, 99, 26};
constexpr int32_t kFlapRows[5] = {74, 143, 241, 374, 461};
constexpr DetentKind kPower{kPowerRows, 36, 26, 36};
constexpr DetentKind kCondition{kConditionRows, 40, 30, 40};
constexpr DetentKind kFlap{kFlapRows, 45, 35, 45};
const DetentKind& Kind(CntMidLever k) {
  return k == CntMidLever::kPower ? kPower : k == CntMidLever::kCondition ? kCondition : kFlap;
}

// Power-lever angles (degrees) and condition-lever positions of the detents.
constexpr double kPowerAngles[16] = {5.0,   8.75,   12.5, 16.25,  20.0,  27.5,   35.0, 40.625,
                                     46.25, 51.875, 57.5, 63.125, 68.75, 74.375, 80.0, 95.0};
constexpr double kConditionPositions[7] = {0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0};
constexpr double kFlapStep = 81920.0 / 19.0;

// Which detent a value shows: linear between the detent values with the
// detent numbers as y, held at both ends, truncated. A value that is not a
// number shows detent 0.
int32_t DetentShown(std::span<const double> values, double v) {
  // Written as a negated comparison so that NaN, which compares false, also lands here.
  if (!(v > values.front())) return 0;
  const int32_t last = static_cast<int32_t>(values.size()) - 1;
  if (v >= values.back()) return last;
  for (int32_t i = 0; i < last; ++i) {
    if (v > values[i + 1]) continue;
    const double span = values[i + 1] - values[i];
    const double f = span > 0 ? (v - values[i]) / span : 0.0;
    // i + f reaches i + 1 when v equals the upper value, so a detent shows once its value is
    // reached. With the power angles, 13.0 gives 2 + 0.13 and detent 2; 16.25 gives 2 + 1 and
    // detent 3.
    return static_cast<int32_t>(i + f);
  }
  return last;
}

// ---- host elements ----

constexpr int32_t kPowerY[2][16] = {{360, 319, 294, 260, 254, 221, 197, 177, 163, 138, 123, 95, 79, 57, 29, 0},
                                    {360, 319, 294, 260, 254, 221, 201, 177, 163, 138, 123, 95, 79, 57, 29, 0}};
constexpr int32_t kPowerX[2] = {312, 447};
constexpr int32_t kPowerFirst[2] = {15, 35};
struct Place {
  int32_t x, y;
};
constexpr Place kPlacards[4] = {{29, 147}, {863, 133}, {23, 0}, {671, 0}};
constexpr Place kBrake[4] = {{94, 57}, {95, 107}, {91, 141}, {91, 184}};
constexpr Place kLock[3] = {{318, 125}, {318, 0}, {318, 203}};  // elements 12, 13, 14
constexpr Place kLockMoving{318, 63};                           // element 55
constexpr Place kCondition1[7] = {{620, 389}, {621, 306}, {621, 224}, {621, 196}, {620, 161}, {617, 96}, {615, 23}};
constexpr Place kCondition2[7] = {{698, 389}, {699, 306}, {699, 224}, {699, 196}, {698, 161}, {695, 96}, {693, 23}};
constexpr Place kFlaps[5] = {{787, 71}, {792, 118}, {800, 190}, {799, 278}, {801, 365}};
constexpr Place kTrim{84, 189};

// The power-lever picture of a detent; engaged: the control-lock frame is 2.
constexpr int32_t PowerElement(int lever, int32_t detent, bool engaged) {
  const int32_t first = kPowerFirst[lever];
  if (detent <= 4) return first + detent;
  // Detents 5 to 8 have two pictures, the second for a fully engaged lock. For lever index 1,
  // detent 6 is element 2 * 6 + 35 - 5 = 42, or 43 when engaged.
  if (detent <= 8) return 2 * detent + first - 5 + (engaged ? 1 : 0);
  return detent + first + 4;
}

constexpr std::array<PanelHostElement, kElements> MakeElements() {
  std::array<PanelHostElement, kElements> e{};
  auto set = [&e](int32_t n, Place p, int32_t w, int32_t h) {
    e[n] = {gauge::ELEMENT_TYPE_ICON, kFirstResource + n, p.x, p.y, w, h};
  };
  e[0] = {gauge::ELEMENT_TYPE_STATIC_IMAGE, kFirstResource, 0, 0, kWidth, kHeight};
  set(1, {0, 0}, kWidth, kHeight);
  for (int i = 0; i < 4; ++i) set(2 + i, kPlacards[i], 60, 40);
  set(6, kTrim, 32, 110);
  set(7, kTrim, 32, 110);
  for (int i = 0; i < 4; ++i) set(8 + i, kBrake[i], 90, 60);
  for (int i = 0; i < 3; ++i) set(12 + i, kLock[i], 240, 70);
  set(55, kLockMoving, 240, 70);
  for (int lever = 0; lever < 2; ++lever)
    for (int32_t d = 0; d < 16; ++d) {
      const Place p{kPowerX[lever], kPowerY[lever][d]};
      set(PowerElement(lever, d, false), p, 109, 180);
      set(PowerElement(lever, d, true), p, 109, 180);
    }
  for (int d = 0; d < 7; ++d) {
    set(56 + d, kCondition1[d], 70, 160);
    set(63 + d, kCondition2[d], 70, 160);
  }
  for (int d = 0; d < 5; ++d) {
    set(70 + 2 * d, kFlaps[d], 120, 180);
    set(71 + 2 * d, kFlaps[d], 120, 180);
  }
  return e;
}
constexpr std::array<PanelHostElement, kElements> kHostElements = MakeElements();

// ---- panel state ----

constexpr int32_t kRawNotSeen = 555;

struct Panel {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements{kHostElements};
  PanelChangeDetectorSlots<256> detector;
  int32_t light_map_record = -1;
  CntMidPanelState s{};
  uint32_t brake_stamp = 0, lock_stamp = 0;
};
Panel g_panel;

constexpr CntMidPanelState kLoadState{1.0, 1.0, 2, 0, {0, 0}, {0, 0}, {kRawNotSeen, kRawNotSeen}, -1, -1};

// The block bytes the panel reads and writes, shared with the systems' threads.

void SetCursorTo(int32_t id) { win32::SetCursor(win32::LoadCursorA(nullptr, id)); }
void SetHand() { SetCursorTo(win32::IDC_HAND); }
// Hand within the lever kind's cursor distance of the shown detent's centre.
void SetLeverCursor(const DetentKind& kind, int32_t y, int32_t shown) {
  // Rejects -1 and detents past the table before indexing it; both give the arrow. For flap detent
  // 2 the centre is 241 + 45 = 286, so y 241 to 331 shows the hand.
  const bool near = shown >= 0 && static_cast<size_t>(shown) < kind.rows.size() &&
                    std::abs(y - (kind.rows[shown] + kind.offset)) <= kind.cursor;
  SetCursorTo(near ? win32::IDC_HAND : win32::IDC_ARROW);
}

bool IsDrag(uint32_t flags) { return (flags & (kPanelRightDrag | kPanelLeftDrag)) != 0; }
constexpr uint32_t kMoveOrLeftRelease = gauge::MOUSE_MOVE | gauge::MOUSE_LEFTRELEASE;

// The pointer in the click area's design pixels.
void Pointer(const gauge::PixelPoint* p, int32_t* x, int32_t* y) {
  *x = static_cast<int32_t>(std::trunc(p->x / g_panel.s.scale_x));
  *y = static_cast<int32_t>(std::trunc(p->y / g_panel.s.scale_y));
}

double ScaleOr1(float v) { return std::isfinite(v) && v > 0.0f ? static_cast<double>(v) : 1.0; }

void Trigger(uint32_t event, int32_t parameter) {
  // A negative parameter marks a missing block or an unusable curve value; no event goes out then.
  if (parameter >= 0) TriggerHostKeyEvent(event, parameter);
}

// Runs the engine's power curve backwards from a detent's angle to a raw lever value, then to the
// event parameter; -1 without the block.
int32_t ThrottleFor(int engine, double angle) {
  const FADECSystemData* f = ModuleBlocks().FADEC_;
  return f ? CntMidThrottleParameter(CntMidRawFor(f->PL_curve[engine], angle)) : -1;
}
int32_t PropellerFor(int engine, double position) {
  const FADECSystemData* f = ModuleBlocks().FADEC_;
  return f ? CntMidPropellerParameter(CntMidRawFor(f->CL_curve[engine], position)) : -1;
}

void SetGoAround(uint8_t value) {
  if (AFCSSystemData* a = ModuleBlocks().AFCS_) AtomicStore(a->inputs.GA_button, value);
}

void PowerLever(int lever, const gauge::PixelPoint* point, uint32_t flags) {
  int32_t x = 0, y = 0;
  Pointer(point, &x, &y);
  // The strip is the outer edge of the click area: x up to 11 on the left lever, x from 109 on the
  // right one, whose area is 120 wide.
  const bool on_strip = lever == 0 ? x <= 11 : x >= 109;
  if (IsDrag(flags)) {
    const int32_t i = CntMidDetentAt(CntMidLever::kPower, y);
    if (i < 0) return;
    if (!on_strip) {
      Trigger(kCntMidThrottleEvent[lever], ThrottleFor(lever, kPowerAngles[i]));
      // The right button moves both levers to the same angle, with the second parameter taken from
      // the other engine's own curve.
      if (flags & kPanelRightDrag) Trigger(kCntMidThrottleEvent[1 - lever], ThrottleFor(1 - lever, kPowerAngles[i]));
    }
    SetHand();
    return;
  }
  // Set here and cleared by the next move or left release over either power lever, on the strip or
  // off it; drags return above and leave it as it is.
  if (on_strip && (flags & gauge::MOUSE_LEFTSINGLE)) SetGoAround(1);
  if (flags & kMoveOrLeftRelease) {
    SetLeverCursor(kPower, y, g_panel.s.power_detent[lever]);
    SetGoAround(0);
  }
}

void ConditionLever(int lever, const gauge::PixelPoint* point, uint32_t flags) {
  int32_t x = 0, y = 0;
  Pointer(point, &x, &y);
  if (IsDrag(flags)) {
    const int32_t i = CntMidDetentAt(CntMidLever::kCondition, y);
    if (i < 0) return;
    Trigger(kCntMidPropellerEvent[lever], PropellerFor(lever, kConditionPositions[i]));
    if (flags & kPanelRightDrag)
      Trigger(kCntMidPropellerEvent[1 - lever], PropellerFor(1 - lever, kConditionPositions[i]));
    SetHand();
    return;
  }
  if (flags & kMoveOrLeftRelease) SetLeverCursor(kCondition, y, g_panel.s.condition_detent[lever]);
}

// ---- build and update ----

void Build(gauge::GaugeHeader* gauge) {
  Panel& p = g_panel;
  PanelBeginBuild(p.frame);
  SetElementOrigin(gauge->x, gauge->y);
  ElectricalSystemData* e = ModuleBlocks().electricsData_;
  const uint8_t* backlight = e ? &e->lights.CENTER_FWD_light : nullptr;

  const PanelElementSource plain;
  p.light_map_record = CreateSourceElementFromFile(gauge, 1, "panel/CNTMIDPanel/bmp/CNTMID_24_DOME.bmp", plain);
  p.frame.LightMapIndex = p.light_map_record;
  p.frame.dome_record = p.light_map_record;
  PanelElementSource base;
  base.light_map = &p.frame.LightMapIndex;
  p.s.base_record = CreatePanelElement(gauge, 0, "panel/CNTMIDPanel/bmp/CNTMID_24.bmp", base);

  // Cuts element n out of the base picture at its own place, which is why base_record has to be
  // set before the first call.
  auto from_base = [&](int32_t n, const uint8_t* level, int32_t day_picture) {
    PanelElementSource s;
    s.cut_source = p.s.base_record;
    s.light_map = &p.frame.LightMapIndex;
    s.level = level;
    s.level_map = day_picture;
    s.cut_x = kHostElements[n].x;
    s.cut_y = kHostElements[n].y;
    return CreatePanelElementFromSource(gauge, n, s);
  };
  for (int32_t n = 2; n <= 5; ++n) from_base(n, backlight, p.s.base_record);
  for (int32_t n = 8; n <= 69; ++n) from_base(n, nullptr, -1);
  for (int32_t n = 70; n <= 78; n += 2) {
    const int32_t day = CreateSourceElement(gauge, n, plain);
    from_base(n + 1, backlight, day);
  }
  // Elements 6 and 7 have to be created back to back, since the code below and UpdateTrim reach
  // the second record as trim_record + 1.
  p.s.trim_record = CreateSourceElement(gauge, 6, plain);
  from_base(7, backlight, p.s.trim_record);
  if (p.s.trim_record >= 0) {
    SetElementShiftBounds(p.s.trim_record, 2, 88, 28, 12);
    SetElementShiftBounds(p.s.trim_record + 1, 2, 88, 28, 12);
  }
}

void AfterBuild(gauge::GaugeHeader* gauge) {
  g_panel.s.scale_x = ScaleOr1(gauge->scale_x);
  g_panel.s.scale_y = ScaleOr1(gauge->scale_y);
}

// A frame counter stepping towards its target, one step when the tick count
// is more than `interval` past the last step.
void StepFrame(int32_t& frame, uint32_t& stamp, int32_t target, bool is_set, int32_t top, int32_t interval) {
  if (frame == target) return;
  const uint32_t now = PanelTickCount();
  if (PanelTickDifference(now, stamp) <= interval) return;
  // With interval 12 and a last step at tick 100, a pass at 112 waits and one at 113 steps. A late
  // pass still moves a single frame, so delay slows the movement instead of skipping pictures.
  stamp = now;
  // The bounds 0 and top hold the frame even if the input byte is above 1 and the target, a
  // multiple of it, lies beyond top.
  if (is_set && frame < top)
    ++frame;
  else if (!is_set && frame > 0)
    --frame;
}

void UpdatePowerLever(gauge::GaugeHeader* gauge, int lever, double angle) {
  CntMidPanelState& s = g_panel.s;
  // Shifts the change to the next picture 1.5 degrees up: detent 6, at 35 degrees, appears from
  // 36.5.
  int32_t d = DetentShown(kPowerAngles, angle - 1.5);
  // With the lock moving or engaged the picture stops at detent 9, however far the lever angle
  // goes.
  if (s.lock_frame > 0) d = std::min(d, 9);
  s.power_detent[lever] = d;
  // The detent is at most 15, so adding 16 per lock frame gives a distinct value for each
  // combination: detent 9 with frame 2 is 9 + 32 + 19 = 60. The frame has to count because it also
  // selects the picture at detents 5 to 8.
  if (!g_panel.detector(static_cast<uint16_t>(d + 16 * s.lock_frame + 19))) return;
  const int32_t first = kPowerFirst[lever];
  for (int32_t n = first; n < first + 20; ++n) PanelShowElement(gauge, n, false);
  PanelShowElement(gauge, PowerElement(lever, d, s.lock_frame == 2), true);
}

void UpdateConditionLever(gauge::GaugeHeader* gauge, int lever, const FADECSystemData& f) {
  CntMidPanelState& s = g_panel.s;
  // Packed fields, written by the connector without locks: read by value.
  const int32_t raw = f.FADEC_engines[lever].controls.prop;
  if (raw != s.condition_raw_seen[lever]) {
    const double position = f.CL_curve[lever].Evaluate(raw + 2048.0);
    s.condition_detent[lever] = DetentShown(kConditionPositions, position);
    s.condition_raw_seen[lever] = raw;
  }
  // Hiding all seven before showing one keeps a single handle picture per lever. DetentShown
  // yields 0 to 6 here, so the shown element stays within the lever's own block.
  const int32_t first = lever == 0 ? 56 : 63;
  for (int32_t n = first; n < first + 7; ++n) PanelShowElement(gauge, n, false);
  PanelShowElement(gauge, first + s.condition_detent[lever], true);
}

void UpdateTrim(uint8_t t) {
  // Byte 111 gives no shift. Byte 0 gives d = 0.867, a vertical shift of about 73.8 and a
  // horizontal one of 0.867; byte 255 gives d = -1.125, with shifts of about -84.4 and -2.81.
  const double d = -(t - 111.0) / 128.0;
  const double vertical = d * 75.0 * (t <= 111 ? 1.13483 : 1.0);
  const double horizontal = d * (t > 128 ? 2.5 : 1.0);
  for (int32_t r : {g_panel.s.trim_record, g_panel.s.trim_record + 1}) {
    if (g_panel.s.trim_record < 0) break;
    if (PanelElementRecord* rec = PanelElementAt(r)) {
      rec->shiftX = static_cast<float>(horizontal);
      rec->shiftY = static_cast<float>(vertical);
    }
  }
}

void Update(gauge::GaugeHeader* gauge) {
  Panel& p = g_panel;
  CntMidPanelState& s = p.s;
  p.detector.StartPass();
  PanelMakeCurrent(p.frame);
  const ModuleBlockPointers& b = ModuleBlocks();
  if (b.electricsData_)
    p.frame.LightMapIndex = DomeLightMap(p.light_map_record, AtomicLoad(b.electricsData_->lights.DOME_light) != 0);

  if (const FlightControlsSystemData* fc = b.FlightControls_) {
    const uint8_t brake = AtomicLoad(fc->sensors.PBrake_handle);
    // A brake byte of 1 gives target 3, so the handle passes through elements 9 and 10 on its way
    // from 8 to 11.
    StepFrame(s.brake_frame, p.brake_stamp, 3 * brake, brake != 0, 3, 12);
    if (p.detector(static_cast<uint16_t>(s.brake_frame + 19))) {
      for (int32_t n = 8; n <= 11; ++n) PanelShowElement(gauge, n, false);
      PanelShowElement(gauge, 8 + s.brake_frame, true);
    }
    const uint8_t lock = AtomicLoad(fc->sensors.controlLockOn);
    // Stepped ahead of the power levers, whose detent cap and picture depend on this pass's lock
    // frame.
    StepFrame(s.lock_frame, p.lock_stamp, 2 * lock, lock != 0, 2, 32);
    if (p.detector(static_cast<uint16_t>(s.lock_frame + 19))) {
      for (int32_t n : {12, 13, 55}) PanelShowElement(gauge, n, false);
      PanelShowElement(gauge, s.lock_frame == 2 ? 12 : s.lock_frame == 1 ? 55 : 13, true);
    }
    PanelShowElement(gauge, 14, s.lock_frame == 2);
  }
  if (const FADECSystemData* f = b.FADEC_) {
    for (int lever = 0; lever < 2; ++lever) UpdatePowerLever(gauge, lever, f->FADEC_engines[lever].PL_in_dgr);
    for (int lever = 0; lever < 2; ++lever) UpdateConditionLever(gauge, lever, *f);
  }
  if (const FlightControlsSystemData* fc = b.FlightControls_) {
    const uint8_t flaps = AtomicLoad(fc->sensors.FlapsInput);
    for (int32_t n = 71; n <= 79; n += 2) PanelShowElement(gauge, n, false);
    if (flaps <= 4) PanelShowElement(gauge, 71 + 2 * flaps, true);
    UpdateTrim(AtomicLoad(fc->out.ElevatorTrimByte));
  }

  PanelMakeCurrent(p.frame);
  UpdatePanelElements(gauge, &p.frame.update_state);
  // The base is marked between update and commit, so that this pass's commit picks it up. While
  // the panel has no table or base record the flag is left raised for a later pass.
  if (CntFwdRedrawFlag && p.frame.table && s.base_record >= 0) {
    if (PanelElementRecord* base = PanelElementAt(s.base_record)) base->commitPending = 1;
    CntFwdRedrawFlag = 0;
  }
  CommitPanelElements(gauge);
}

const PanelGaugeDesign kDesign{.state = &g_panel.frame,
                           .build = Build,
                           .update = Update,
                           .host_elements = &g_panel.elements,
                           .after_build = AfterBuild};
void Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  g_panel.frame.detector = &g_panel.detector;
  PanelGaugeCallback(kDesign, gauge, service_id);
}

gauge::MouseRect g_mouse[kCntMidMouseRows] = {};

}  // namespace

gauge::GaugeHeader CntMidPanel_gauge{.gauge_name = "CntMidPanel_gauge",
                                     .elements_list = g_panel.elements.list(),
                                     .gauge_callback = Callback,
                                     .mouse_rect = g_mouse,
                                     .default_width = kWidth};

int32_t CntMidDetentAt(CntMidLever kind, int32_t y) {
  const DetentKind& k = Kind(kind);
  // Capture windows overlap in places, and searching from the last detent down gives the higher
  // one. On the power lever, y 190 is 5 from detent 10's centre at 195 but also 25 from detent
  // 11's at 165, within 26, so the result is 11.
  for (int32_t i = static_cast<int32_t>(k.rows.size()) - 1; i >= 0; --i)
    if (std::abs(y - (k.rows[i] + k.offset)) <= k.capture) return i;
  return -1;
}

int32_t CntMidDetentCentre(CntMidLever kind, int32_t detent) {
  const DetentKind& k = Kind(kind);
  return detent >= 0 && static_cast<size_t>(detent) < k.rows.size() ? k.rows[detent] + k.offset : -1;
}

double CntMidRawFor(const LookupCurve& curve, double wanted) {
  // The block's curves are packed: copied point by point, by value.
  LookupCurve exchanged;
  // Swapping x and y turns the curve into its inverse, which holds only while the outputs run in
  // one direction across the eight points.
  for (int i = 0; i < 8; ++i) {
    exchanged.x[i] = curve.y[i];
    exchanged.y[i] = curve.x[i];
  }
  const double raw = exchanged.Evaluate(wanted);
  // NaN passes on a failed lookup; the throttle and propeller parameter functions turn it into -1,
  // which Trigger drops.
  return std::isfinite(raw) ? std::trunc(raw) : std::nan("");
}

int32_t CntMidThrottleParameter(double raw) {
  if (!std::isfinite(raw)) return -1;
  // Four raw units make one parameter step: 10002 gives 2500, and 70000 gives 17500, held at
  // 16383.
  return static_cast<int32_t>(std::clamp(std::trunc(raw / 4.0), 0.0, 16383.0));
}

int32_t CntMidPropellerParameter(double raw) {
  if (!std::isfinite(raw)) return -1;
  // The raw value counts from 1024: 5120 leaves 4096 and gives parameter 1024. The upper bound,
  // 65535 / 4, truncates to 16383.
  const double v = std::clamp(raw - 1024.0, 0.0, 65535.0);
  return static_cast<int32_t>(std::min(std::trunc(v / 4.0), 16383.0));
}

int32_t CntMidFlapParameter(int32_t detent) {
  // Detent 1 gives 4311, 2 gives 8623 and 3 gives 12934; detent 4 works out at 17246 and is held
  // at 16384.
  return static_cast<int32_t>(std::clamp(std::trunc(detent * kFlapStep), 0.0, 16384.0));
}

bool CntMidParkingBrakeSet(gauge::PixelPoint*, uint32_t flags) {
  const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  // Set and release send the same event and parameter, so the handle test is what makes each area
  // act in just one direction.
  if (!fc || AtomicLoad(fc->sensors.PBrake_handle) != 0) return false;
  SetHand();
  if (flags & gauge::MOUSE_LEFTSINGLE) TriggerHostKeyEvent(kCntMidParkingBrakeEvent, 1);
  return false;
}

bool CntMidParkingBrakeRelease(gauge::PixelPoint*, uint32_t flags) {
  const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  if (!fc || AtomicLoad(fc->sensors.PBrake_handle) == 0) return false;
  SetHand();
  if (flags & gauge::MOUSE_LEFTRELEASE) TriggerHostKeyEvent(kCntMidParkingBrakeEvent, 1);
  return false;
}

bool CntMidControlLockEngage(gauge::PixelPoint*, uint32_t flags) {
  FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  if (!fc || AtomicLoad(fc->sensors.controlLockOn) != 0) return false;
  SetHand();
  // Written straight into the block, with no host event; later passes of Update then move the
  // handle in two steps.
  if (flags & gauge::MOUSE_LEFTSINGLE) AtomicStore(fc->sensors.controlLockOn, 1);
  return false;
}

bool CntMidControlLockRelease(gauge::PixelPoint*, uint32_t flags) {
  FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  if (!fc || AtomicLoad(fc->sensors.controlLockOn) == 0) return false;
  SetHand();
  if (flags & gauge::MOUSE_LEFTSINGLE) AtomicStore(fc->sensors.controlLockOn, 0);
  return false;
}

bool CntMidPowerLever1(gauge::PixelPoint* point, uint32_t flags) {
  PowerLever(0, point, flags);
  return false;
}
bool CntMidPowerLever2(gauge::PixelPoint* point, uint32_t flags) {
  PowerLever(1, point, flags);
  return false;
}
bool CntMidConditionLever1(gauge::PixelPoint* point, uint32_t flags) {
  ConditionLever(0, point, flags);
  return false;
}
bool CntMidConditionLever2(gauge::PixelPoint* point, uint32_t flags) {
  ConditionLever(1, point, flags);
  return false;
}

bool CntMidFlapLever(gauge::PixelPoint* point, uint32_t flags) {
  int32_t x = 0, y = 0;
  Pointer(point, &x, &y);
  if (IsDrag(flags)) {
    const int32_t i = CntMidDetentAt(CntMidLever::kFlap, y);
    if (i < 0) return false;
    TriggerHostKeyEvent(kCntMidFlapsEvent, CntMidFlapParameter(i));
    SetHand();
    return false;
  }
  if (flags & kMoveOrLeftRelease) {
    // The shown position is read from the block, since Update stores no flap detent; a missing
    // block counts as 255 and gives the arrow.
    const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
    const uint8_t flaps = fc ? AtomicLoad(fc->sensors.FlapsInput) : 255;
    // A flap input outside the lever's detents reads no row: the arrow.
    SetLeverCursor(kFlap, y, flaps <= 4 ? flaps : -1);
  }
  return false;
}

void InitCntMidPanelMouseTable() {
  constexpr uint32_t kLever = 0xA2CA0000;
  constexpr uint32_t kPress = 0x20400000;
  MouseAreaTableBuilder t(g_mouse, kCntMidMouseRows);
  t.TooltipOnly({16, 329, 261, 131}, "Throttles... kinda");
  t.ClickArea({95, 43, 183, 94}, kPress, CntMidParkingBrakeSet, kCursorNormal);
  // This area has a mask of its own; its handler acts on the left button's release, where the
  // kPress handlers act on the press.
  t.ClickArea({82, 236, 192, 95}, 0x00420000, CntMidParkingBrakeRelease, kCursorNormal);
  t.ClickArea({317, 4, 109, 543}, kLever, CntMidPowerLever1, kCursorNormal);
  t.ClickArea({451, 4, 120, 543}, kLever, CntMidPowerLever2, kCursorNormal);
  t.ClickArea({335, 13, 217, 38}, kPress, CntMidControlLockEngage, kCursorNormal);
  t.ClickArea({381, 153, 126, 50}, kPress, CntMidControlLockRelease, kCursorNormal);
  t.ClickArea({625, 4, 72, 544}, kLever, CntMidConditionLever1, kCursorNormal);
  t.ClickArea({691, 4, 72, 544}, kLever, CntMidConditionLever2, kCursorNormal);
  t.ClickArea({806, 4, 107, 544}, kLever, CntMidFlapLever, kCursorNormal);
  t.Finish();
}

const gauge::MouseRect* CntMidPanelMouseTable() { return g_mouse; }

namespace {
// Filled while the module loads, before the host reads the gauge header.
const bool g_mouse_filled = (InitCntMidPanelMouseTable(), true);
}  // namespace

CntMidPanelState CntMidPanelNow() { return g_panel.s; }

void ResetCntMidPanel() {
  // Build alone assigns these record numbers, so they are carried across the reset; the trim shift
  // and the base redraw depend on them.
  const int32_t base = g_panel.s.base_record, trim = g_panel.s.trim_record;
  g_panel.s = kLoadState;
  g_panel.s.base_record = base;
  g_panel.s.trim_record = trim;
  g_panel.brake_stamp = g_panel.lock_stamp = 0;
  g_panel.frame.update_state = 0;
}
