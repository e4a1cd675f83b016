/*
 * Runs a console panel that can be installed as two gauge instances, with knobs, switches, lamps,
 * trim switches and two ARCDU screens. Callback picks the instance from the gauge's parameters:
 * install frees, loads, builds and then creates the surfaces, update turns changed module data
 * into shown elements, angles and trim events, and pre-draw copies finished screen pictures. Each
 * instance has its own elements, records, change detector and screens, while g_aft holds what both
 * share, such as the angles, the trim switches and the light map. The render slots are emptied
 * before a surface is freed.
 */
#include "panels/2d/CntAftPanel.h"

#include <cstring>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/WXRSystemData.h"
#include "display/ChangeDetector.h"
#include "display/PopupRenderers.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/ArcduPopupGauge.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelLighting.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "panels/2d/CntFwdPanel.h"
#include "panels/2d/PanelFrame.h"

namespace {

constexpr int32_t kRecords = 350;
constexpr int32_t kBaseResource = 0x6200;
constexpr int32_t kElements = 127;
// The pixel value that marks the see-through part of a screen: CreateSurfaces paints it, and
// CopySurfaces makes a pixel opaque only where it finds it.
constexpr uint16_t kScreenMask = 0x8421;
constexpr int32_t kArcdu2Shift = 579;
constexpr float kDegToRad = 0.017453292519943295f;

struct Place {
  int32_t element, x, y, width, height;
};
// Elements 2 to 16, the regions of the base picture that Build gives a record lit by the aft
// console light.
constexpr Place kRegions[] = {{2, 20, 78, 190, 150},  {3, 218, 80, 100, 140},  {4, 230, 232, 80, 100},
                              {5, 4, 246, 220, 20},   {6, 810, 231, 55, 100},  {7, 583, 246, 220, 20},
                              {8, 600, 79, 190, 150}, {9, 796, 79, 70, 140},   {10, 330, 61, 120, 80},
                              {11, 465, 57, 120, 80}, {12, 324, 152, 220, 60}, {13, 317, 210, 230, 130},
                              {14, 313, 348, 240, 60}, {15, 380, 349, 100, 60}, {16, 452, 405, 100, 60}};
// ARCDU 1's volume caps: element, position, register index.
struct Cap {
  int32_t element, x, y, index;
};
// The second ARCDU uses the same table with elements from 80 and x shifted by 579: entry 12 is
// element 52 at x 198 on the first unit and element 92 at x 777 on the second, both turned by
// register 4.
constexpr Cap kCaps[14] = {{40, 22, 336, 1},  {41, 66, 336, 3},  {42, 110, 336, 6}, {43, 154, 336, 7},
                           {44, 198, 336, 8}, {45, 242, 336, 9}, {46, 22, 382, 10}, {47, 66, 382, 11},
                           {48, 198, 382, 12}, {49, 242, 382, 13}, {50, 22, 428, 14}, {51, 66, 428, 15},
                           {52, 198, 428, 4}, {53, 242, 428, 5}};

std::array<PanelHostElement, kElements> MakeElements() {
  std::array<PanelHostElement, kElements> e{};
  const auto set = [&e](int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
    e[n] = {n == 0 ? gauge::ELEMENT_TYPE_STATIC_IMAGE : gauge::ELEMENT_TYPE_ICON, kBaseResource + n, x, y, w, h};
  };
  set(0, 0, 0, 869, 620);
  set(1, 0, 0, 869, 620);
  for (const Place& p : kRegions) set(p.element, p.x, p.y, p.width, p.height);
  for (int unit = 0; unit < 2; ++unit) {
    // Each unit takes 40 numbers in a row: 17 to 39 for knobs and switches, 40 to 53 for caps and
    // 54 to 56 for lamps, then 57 to 79, 80 to 93 and 94 to 96 for the second unit. Build and
    // Update count from the same starts, so the three have to change together.
    const int32_t dx = unit * kArcdu2Shift, first = unit ? 57 : 17;
    for (int32_t n = 0; n < 4; ++n) set(first + n, 13 + dx, 265, 60, 60);       // mode knob
    for (int32_t n = 0; n < 7; ++n) set(first + 4 + n, 118 + dx, 359, 50, 50);  // microphone selector
    const int32_t sw_y[3] = {402, 399, 426}, sw_x[3] = {93, 135, 135};
    for (int s = 0; s < 3; ++s)
      for (int32_t n = 0; n < 4; ++n) set(first + 11 + 4 * s + n, sw_x[s] + dx, sw_y[s], 20, 24);
    const int32_t caps = unit ? 80 : 40;
    for (int k = 0; k < 14; ++k) set(caps + k, kCaps[k].x + dx, kCaps[k].y, 22, 22);
    const int32_t lamps = unit ? 94 : 54, lamp_x[3] = {75, 145, 179};
    for (int k = 0; k < 3; ++k) set(lamps + k, lamp_x[k] + dx, 313, 24, 10);
  }
  // From here the elements mostly come in pairs at one place: the odd number is the day picture
  // and the even one after it the lit picture.
  for (int32_t n : {97, 98}) set(n, 327, 227, 33, 32);
  for (int32_t n : {99, 100}) set(n, 507, 227, 33, 32);
  for (int32_t n : {101, 102}) set(n, 327, 294, 33, 32);
  for (int32_t n : {103, 104}) set(n, 507, 294, 33, 32);
  for (int32_t n : {105, 106}) set(n, 416, 294, 34, 32);
  for (int32_t n = 107; n <= 112; ++n) set(n, 330, 358, 50, 50);
  for (int32_t n = 113; n <= 116; ++n) set(n, 327, 137, 60, 30);
  for (int32_t n = 117; n <= 120; ++n) set(n, 473, 144, 40, 40);
  for (int32_t n : {121, 122}) set(n, 336, 64, 62, 62);
  for (int32_t n : {123, 124}) set(n, 466, 63, 62, 62);
  set(125, 600, 80, 200, 200);
  set(126, 21, 80, 200, 200);
  return e;
}
// Has to stay above g_aft, whose instances build their elements from it during start-up.
const std::array<PanelHostElement, kElements> kHostElements = MakeElements();

template <int N>
void RenderEntry();

struct Instance {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements{kHostElements};
  PanelChangeDetectorSlots<512> detector;
  std::array<PanelScreen, 2> screens{};
  PanelScreens set;
  // The screen elements' pixels as they were at install. They have to be kept because the copied
  // screen pictures overwrite the originals.
  std::array<std::vector<uint16_t>, 2> picture{};
  CntAftStamps stamps;
};

// What the two instances have in common. The records hold addresses of the light map, knob and
// angle members, so these have to stay in place while records exist.
struct Shared {
  std::array<Instance, 2> instance;
  // A record number, or -1 for no dome light.
  int32_t light_map = -1;
  std::array<std::array<float, 16>, 2> knob{};
  std::array<float, 7> angle{};
  CntAftTrimState trim;
  int32_t base_record = -1;
};
Shared g_aft;

// Read in place of the console light when there is no electrics block, so AftLight does not return
// null.
uint8_t g_no_light = 0;
const uint8_t* AftLight() {
  ElectricalSystemData* e = ModuleBlocks().electricsData_;
  return e ? &e->lights.CENTER_AFT_light : &g_no_light;
}

// A screen's renderer is not told its instance, so the instance is compiled in: instance 0 passes
// 1 and instance 1 passes 2.
template <int N>
bool DrawArcdu1(gdi::HDC dc, DisplayGraphics* g, DisplaySurface* s, uint8_t variant) {
  return RenderArcdu1(dc, g, s, N + 1, variant);
}
template <int N>
bool DrawArcdu2(gdi::HDC dc, DisplayGraphics* g, DisplaySurface* s, uint8_t variant) {
  return RenderArcdu2(dc, g, s, N + 1, variant);
}

template <int N>
void RenderEntry() {
  // A render slot's callback takes no argument, hence the template. While window 40 is hidden
  // neither instance draws.
  if (!AtomicLoad(WindowVisibleFlags[kWindow40Flag])) return;
  PanelRender(g_aft.instance[N].set);
}

PanelElementSource Cut(gauge::GaugeHeader* gauge, int32_t n) {
  // The place is read from the gauge's loaded element and not from kHostElements; a missing
  // element is cut from the corner at (0, 0). The base record has to exist before this is called.
  const gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge), n);
  PanelElementSource s;
  s.cut_source = g_aft.base_record;
  s.cut_x = e ? e->x : 0;
  s.cut_y = e ? e->y : 0;
  s.light_map = &g_aft.light_map;
  return s;
}

void Build(Instance& inst, gauge::GaugeHeader* gauge) {
  PanelBeginBuild(inst.frame);
  const PanelElementSource plain;
  g_aft.light_map = CreateSourceElementFromFile(gauge, 1, "panel/CNTAFTPanel/bmp/CNTAFT_dome_24.bmp", plain);
  // The instance keeps the number because the shared light map falls to -1 whenever the dome light
  // is off.
  inst.frame.dome_record = g_aft.light_map;
  PanelElementSource base;
  base.light_map = &g_aft.light_map;
  g_aft.base_record = CreatePanelElement(gauge, 0, "panel/CNTAFTPanel/bmp/CNTAFT_24.bmp", base);
  const uint8_t* light = AftLight();
  // The mode knob and microphone selector start on their first alternative
  // record as day picture; the update switches it.
  const auto lit = [&](int32_t n, const uint8_t* level, int32_t day) {
    PanelElementSource s = Cut(gauge, n);
    s.level = level;
    s.level_map = day;
    return CreatePanelElementFromSource(gauge, n, s);
  };
  const auto source = [&](int32_t n) { return CreateSourceElement(gauge, n, Cut(gauge, n)); };
  // These regions use the base picture itself as their day picture.
  for (int32_t n = 2; n <= 16; ++n) lit(n, light, g_aft.base_record);
  for (int unit = 0; unit < 2; ++unit) {
    const int32_t first = unit ? 57 : 17;
    for (int32_t n = first; n < first + 3; ++n) source(n);
    // Element 20 on the first unit: it starts on 17, and Update switches it among 17, 18 and 19.
    // Those element numbers are used as record numbers here and in Update, so the sources have to
    // be made under them.
    lit(first + 3, light, first);
    for (int32_t n = first + 4; n < first + 10; ++n) source(n);
    // The microphone selector works the same way, with element 27 switched among 21 to 26.
    lit(first + 10, light, first + 4);
    // Two positions for each of three switches, each as a day source and its lit element: 28 and
    // 29, 30 and 31, and so on up to 39.
    for (int32_t n = first + 11; n < first + 23; n += 2) lit(n + 1, light, source(n));
    const int32_t caps = unit ? 80 : 40;
    for (int k = 0; k < 14; ++k) {
      PanelElementSource s = Cut(gauge, caps + k);
      // The record gets the address of the angle, so Update turns the cap by writing the array
      // alone. The centre, 11, is half of the cap's 22 pixels.
      s.rotation = &g_aft.knob[unit][kCaps[k].index];
      s.rotation_centre_x = s.rotation_centre_y = 11.0f;
      CreatePanelElementFromSource(gauge, caps + k, s);
    }
    const int32_t lamps = unit ? 94 : 54;
    // The lamps follow the panel brightness and not the aft console light.
    for (int k = 0; k < 3; ++k) lit(lamps + k, &PanelBrightnessLevel, g_aft.base_record);
  }
  // Makes a day and a lit picture for one knob. Both get the same angle and centre, as the lit one
  // would otherwise turn away from its day picture.
  const auto rotating = [&](int32_t n, float* angle, float cx, float cy) {
    PanelElementSource s = Cut(gauge, n);
    s.rotation = angle;
    s.rotation_centre_x = cx;
    s.rotation_centre_y = cy;
    const int32_t day = CreateSourceElement(gauge, n, s);
    PanelElementSource l = Cut(gauge, n + 1);
    l.rotation = angle;
    l.rotation_centre_x = cx;
    l.rotation_centre_y = cy;
    l.level = light;
    l.level_map = day;
    CreatePanelElementFromSource(gauge, n + 1, l);
  };
  // angle[k] turns the pair starting at 97 + 2k, so angle[3] belongs to 103 and 104. The centres
  // are half the element's size: 16.5 and 16 for 33 by 32.
  for (int k = 0; k < 4; ++k) rotating(97 + 2 * k, &g_aft.angle[k], 16.5f, 16.0f);
  rotating(105, &g_aft.angle[4], 17.0f, 16.0f);
  for (int32_t n = 107; n <= 115; n += 2) lit(n + 1, light, source(n));
  for (int32_t n = 117; n <= 120; ++n) CreatePanelElementFromSource(gauge, n, Cut(gauge, n));
  rotating(121, &g_aft.angle[5], 31.0f, 31.0f);
  rotating(123, &g_aft.angle[6], 31.0f, 31.0f);
}

// Points a lit record's day picture at another alternative record.
void SetDayPicture(int32_t element, int32_t day_record) {
  if (PanelElementRecord* r = PanelElementAt(element)) {
    // Relighting is done only when the day picture really changes. An element without a record is
    // passed over.
    if (r->levelMap != day_record) {
      r->levelMap = day_record;
      RelightPanelRecord(*r);
    }
  }
}

void TriggerTrim(uint32_t event) { TriggerHostKeyEvent(event, 1); }

void TrimStep(Instance& inst) {
  CntAftTrimState& t = g_aft.trim;
  const uint32_t now = PanelTickCount();
  const ElectricalSystemData* e = ModuleBlocks().electricsData_;
  // A missing electrics block counts as no power, which stops the repeated events but not the
  // switch's own return.
  const bool aileron_power = e && AtomicLoad(e->CBs.LeftDC[8][7].powered);
  const bool rudder_power = e && AtomicLoad(e->CBs.LeftDC[7][6].powered);
  CntAftStamps& s = inst.stamps;
  // Repeats while the switch is held: with the last event at tick 100, tick 111 is too early and
  // 112 sends the next. The unsigned difference stays right when the tick counter wraps.
  if (t.AileronTrimSwitchState != 0 && aileron_power && now - s.aileron > 11) {
    TriggerTrim(t.AileronTrimSwitchState == 1 ? 66276 : 66277);
    s.aileron = now;
  }
  // While the switch is held the stamp follows the clock, so after the release it tells when the
  // switch was last seen held. 0 means that no release is being timed.
  if (t.RudderTrimSwitchReleased == 0) s.rudder_release = now;
  if (s.rudder_release != 0) {
    // More than 18.75 ticks after that the switch goes back to rest. The wait leaves time for the
    // second press that raises the state from 1 to 2 or from 3 to 4.
    if (t.RudderTrimSwitchReleased && PanelTickDifference(now, s.rudder_release) > 18.75) {
      t.RudderTrimSwitchState = 0;
      s.rudder_release = 0;
    }
  } else if (t.RudderTrimSwitchReleased) {
    // Released with no stamp running, so the switch goes to rest at once.
    t.RudderTrimSwitchState = 0;
  }
  if (t.RudderTrimSwitchState != 0 && rudder_power &&
      now - s.rudder > static_cast<uint32_t>(RudderTrimInterval(t.RudderTrimSwitchState))) {
    // States 1 and 2 send the same event, as do 3 and 4; the two steps of one side can differ only
    // in the interval asked for above.
    TriggerTrim(t.RudderTrimSwitchState <= 2 ? 66278 : 66279);
    s.rudder = now;
  }
}

float SelectorAngle(uint8_t value, const float* table, int count, float keep) {
  // The tables are in degrees and the angles in radians: -33.5 becomes about -0.585. A value past
  // the table's end keeps the knob where it was.
  return value < count ? table[value] * kDegToRad : keep;
}

void Update(Instance& inst, gauge::GaugeHeader* gauge) {
  PanelChangeDetector& changed = inst.detector;
  const ModuleBlockPointers& b = ModuleBlocks();
  auto show = [gauge](int32_t n, bool on) { PanelShowElement(gauge, n, on); };
  // SetDayPicture finds a record by element number alone, and both instances use the same numbers,
  // so this instance's records have to be the current ones first.
  PanelMakeCurrent(inst.frame);
  for (int unit = 0; unit < 2; ++unit) {
    const int32_t first = unit ? 57 : 17;
    EFISSystemData* efis = b.EFISdata_;
    if (efis) {
      const ARCDU_type& a = efis->ARCDUs[unit];
      const uint8_t mode = AtomicLoad(a.cntrl_mode);
      if (changed(mode)) {
        // In mode 1 the element is hidden and the base picture shows. Modes 0, 2 and 3 show it
        // with the day pictures first + 1, first and first + 2; a higher value leaves the day
        // picture as it was.
        show(first + 3, mode != 1);
        if (mode <= 2) SetDayPicture(first + 3, mode == 0 ? first + 1 : first);
        else if (mode == 3) SetDayPicture(first + 3, first + 2);
      }
      const uint8_t mic = AtomicLoad(a.arcdu_MIC_selector_cntr);
      if (changed(mic)) {
        show(first + 10, mic >= 2);
        // Position 5 on the first unit gives 17 + 4 + 3 = 24. Position 1 is hidden by the line
        // above, so its day picture does not matter.
        if (mic >= 1 && mic <= 7) SetDayPicture(first + 10, mic <= 2 ? first + 4 : first + 4 + (mic - 2));
      }
      const uint8_t sw[3] = {AtomicLoad(a.arcu_NORM_EMER_sw), AtomicLoad(a.arcu_BOOM_MASK_sw),
                             AtomicLoad(a.arcu_HOT_MIC_sw)};
      for (int k = 0; k < 3; ++k)
        if (changed(sw[k])) {
          // Shows one of a switch's two lit elements: for the second switch of the first unit that
          // is 33 at 0 and 35 otherwise.
          const int32_t on0 = first + 12 + 4 * k;
          show(on0, sw[k] == 0);
          show(on0 + 2, sw[k] != 0);
        }
      uint16_t words[16];
      // One sum stands for the sixteen words, so they take a single detector slot. The words are
      // copied first, so that the sum and the angles come from the same reading.
      uint16_t sum = 0;
      for (int i = 0; i < 16; ++i) {
        words[i] = a.cntrl_sound_volume[i];
        sum = static_cast<uint16_t>(sum + words[i]);
      }
      if (changed(sum))
        for (int i = 0; i < 16; ++i) g_aft.knob[unit][i] = ArcduKnobAngle(words[i]);
    } else {
      // Uses up the six slots of the branch above, which are the mode, the microphone, three
      // switches and the volume sum, so the values asked for after it keep their own slots.
      for (int k = 0; k < 6; ++k) changed(0);
    }
    const int32_t lamps = unit ? 94 : 54;
    // Both units show the same three audio lights, each on its own elements and detector slots.
    if (AudioSystemData* audio = b.Audio_) {
      const uint8_t l[3] = {AtomicLoad(audio->audioPASystem.light_PA), AtomicLoad(audio->audioPASystem.light_CALL),
                            AtomicLoad(audio->audioPASystem.light_EMER)};
      for (int k = 0; k < 3; ++k)
        if (changed(l[k])) show(lamps + k, l[k] != 0);
    }
  }
  if (EFISSystemData* efis = b.EFISdata_) {
    const ESCPControlsType& c = efis->ESCP_controls;
    // Indexed by the stored value and not by the turning order. For the second MFD knob the order
    // 3, 1, 2, 0 gives -33.5, 0, 33.5 and 67 degrees, an even turn.
    static constexpr float kMfd1[4] = {-67.0f, -33.5f, 0.0f, 33.5f}, kMfd2[4] = {67.0f, 0.0f, 33.5f, -33.5f},
                           kSource[3] = {0.0f, 33.5f, -33.5f};
    const uint8_t v[4] = {AtomicLoad(c.MFD1_page_selector), AtomicLoad(c.MFD2_page_selector),
                          AtomicLoad(c.EFIS_atthdg_source_selector), AtomicLoad(c.EFIS_adc_source_selector)};
    if (changed(v[0])) g_aft.angle[0] = SelectorAngle(v[0], kMfd1, 4, g_aft.angle[0]);
    if (changed(v[1])) g_aft.angle[1] = SelectorAngle(v[1], kMfd2, 4, g_aft.angle[1]);
    if (changed(v[2])) g_aft.angle[2] = SelectorAngle(v[2], kSource, 3, g_aft.angle[2]);
    if (changed(v[3])) g_aft.angle[3] = SelectorAngle(v[3], kSource, 3, g_aft.angle[3]);
    const uint16_t ed = c.ED_Brightness;
    if (changed(ed)) g_aft.angle[4] = CntFwdBrightnessAngle(ed) * kDegToRad;
  }
  if (WXRSystemData* w = b.WXR_) {
    const uint8_t mode = AtomicLoad(w->controls.mode_cntrl);
    if (changed(mode)) {
      // The three lit pictures exclude each other, and mode 0 hides them all.
      show(108, mode == 3);
      show(110, mode == 1);
      show(112, mode == 2);
    }
  }
  CntAftTrimState& t = g_aft.trim;
  FlightControlsSystemData* fc = b.FlightControls_;
  // Runs before the states are compared, so a switch that returns to rest on this pass is also
  // redrawn on this pass.
  TrimStep(inst);
  if (changed(t.AileronTrimSwitchState)) {
    show(114, t.AileronTrimSwitchState == 1);
    show(116, t.AileronTrimSwitchState == 2);
    if (fc) AtomicStore(fc->sensors.AileronTrimHandlePos, 0);
  }
  if (changed(t.RudderTrimSwitchState)) {
    // Indexed by the state less one: 1 shows 118, 2 shows 117, 3 shows 119 and 4 shows 120. At
    // rest the index is -1, which names none of them.
    const int32_t list[4] = {118, 117, 119, 120};
    PanelShowOneOf(gauge, list, t.RudderTrimSwitchState - 1);
    if (fc) AtomicStore(fc->sensors.RudderTrimHandlePos, 0);
  }
  if (fc) {
    const uint8_t ail = AtomicLoad(fc->out.aileronTrim_out_gauge), rud = AtomicLoad(fc->out.rudderTrim_out_gauge);
    // The byte 128 is the middle: 128 * 0.3125 - 40 = 0 degrees, and 0 gives +40.
    if (changed(ail)) g_aft.angle[5] = -(ail * 0.3125f - 40.0f) * kDegToRad;
    // Centred on 128 as well, since 128 * 0.546875 = 70; the byte 0 gives +70 degrees.
    if (changed(rud)) g_aft.angle[6] = -(rud * 0.546875f - 70.0f) * kDegToRad;
  }
  PanelMakeCurrent(inst.frame);
  UpdatePanelElements(gauge, &inst.frame.update_state);
  CommitPanelElements(gauge);
}

// Freeing one instance's surfaces empties both slots, so an install has to fill the other
// instance's slot again along with its own.
void FillBothSlots() {
  DisplayRenderThread::FillRenderSlot(kRenderSlotCntAftPanel1, RenderEntry<0>);
  DisplayRenderThread::FillRenderSlot(kRenderSlotCntAftPanel2, RenderEntry<1>);
}

void CreateSurfaces(Instance& inst, int n, gauge::GaugeHeader* gauge) {
  gauge::ElementHeader* first = PanelFirstElement(gauge);
  // The first screen is ARCDU 1 on element 126 and the second ARCDU 2 on 125, so the element
  // numbers run against the screen index.
  inst.screens[0] = {.element = 126, .logical_width = 200, .logical_height = 200,
                     .renderer = n ? DrawArcdu1<1> : DrawArcdu1<0>};
  inst.screens[1] = {.element = 125, .logical_width = 200, .logical_height = 200,
                     .renderer = n ? DrawArcdu2<1> : DrawArcdu2<0>};
  inst.set = PanelScreens{inst.screens, n ? kRenderSlotCntAftPanel2 : kRenderSlotCntAftPanel1,
                          n ? RenderEntry<1> : RenderEntry<0>};
  for (size_t k = 0; k < 2; ++k) {
    inst.picture[k].clear();
    gauge::ElementHeader* e = GetGaugeElement(first, inst.screens[k].element);
    // Without pixels or rows the kept picture stays empty, and the screen has no mask to make its
    // pixels opaque.
    if (!e || !e->image.pixels || e->image.height <= 0) continue;
    // The whole screen is its see-through window (the placeholder art has
    // no frame), so the ARCDU page shows to its edges.
    PaintElementRect(*e, 0, 0, e->image.width, e->image.height, kScreenMask);
    // Taken after the painting, so the marked pixels are part of it. The size counts whole rows
    // with their padding, as CopySurfaces does.
    inst.picture[k].assign(e->image.pixels,
                           e->image.pixels + static_cast<size_t>(e->image.stride_bytes / 2) * e->image.height);
  }
  PanelCreateSurfaces(inst.set, first);
  FillBothSlots();
}

void FreeSurfaces(Instance& inst) {
  DisplayRenderThread::EmptyRenderSlot(kRenderSlotCntAftPanel1);
  DisplayRenderThread::EmptyRenderSlot(kRenderSlotCntAftPanel2);
  // The render entry is set by CreateSurfaces, so on a first install there is nothing to free.
  if (inst.set.render) PanelFreeSurfaces(inst.set);
  for (auto& p : inst.picture) p.clear();
}

// Pre-draw: the picture as drawn, opaque where the element's own picture
// is 0x8421.
void CopySurfaces(Instance& inst, gauge::GaugeHeader* gauge) {
  gauge::ElementHeader* first = PanelFirstElement(gauge);
  for (size_t k = 0; k < 2; ++k) {
    DisplaySurface& s = inst.screens[k].surface;
    // Only a valid surface with a ready picture that has not been shown is copied.
    if (!AtomicLoad(s.valid) || !AtomicLoad(s.ready) || AtomicLoad(s.shown)) continue;
    gauge::ElementHeader* e = GetGaugeElement(first, inst.screens[k].element);
    if (e && e->image.pixels && CopySurfacePixels(s, e->image)) {
      const std::vector<uint16_t>& mask = inst.picture[k];
      // Takes the smaller size, so neither the mask nor the element is passed if the element's
      // image differs from the one at install.
      const size_t count = std::min(mask.size(), static_cast<size_t>(e->image.stride_bytes / 2) * e->image.height);
      for (size_t p = 0; p < count; ++p)
        if (mask[p] == kScreenMask) e->image.pixels[p] |= 0x8000;
      // The screen elements have no record: the first picture is what
      // shows them, as a committed record shows its element.
      e->image_flags &= ~(gauge::IMAGE_PIXELS_CURRENT | gauge::IMAGE_HIDDEN_UNTIL_PICTURE);
    }
    // Cleared even if the copy failed; the picture is then dropped and not tried again.
    AtomicStore(s.ready, 0);
  }
  // A loop of its own because the one above skips screens without a new picture, and those have to
  // be marked as shown too.
  for (PanelScreen& screen : inst.screens) {
    if (!AtomicLoad(screen.surface.valid)) continue;
    AtomicStore(screen.surface.shown, 1);
    DisplayRenderThread::ResumeRenderThread();
  }
}

void Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  if (!gauge) return;
  const int n = CntFwdInstance(gauge->parameters);
  Instance& inst = g_aft.instance[n];
  inst.frame.gauge = gauge;
  gauge->elements_list = inst.elements.list();
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      // Freed before the elements are loaded again, so no render pass is running while they are
      // replaced.
      FreeSurfaces(inst);
      inst.elements.Load(*gauge);
      PanelFreeElements(inst.frame);
      Build(inst, gauge);
      // The new elements do not carry over what was shown before, so the remembered values go too.
      inst.detector.Clear();
      CreateSurfaces(inst, n, gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE: {
      inst.detector.StartPass();
      const ElectricalSystemData* e = ModuleBlocks().electricsData_;
      // Set anew before this instance's update because both share the index while each has its own
      // dome record. A missing electrics block counts as the light being off.
      g_aft.light_map = e && AtomicLoad(e->lights.DOME_light) ? inst.frame.dome_record : -1;
      Update(inst, gauge);
      break;
    }
    case gauge::PANEL_SERVICE_PRE_DRAW:
      CopySurfaces(inst, gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      FreeSurfaces(inst);
      PanelFreeElements(inst.frame);
      break;
    default:
      break;
  }
}

}  // namespace

// The first instance's list serves only as a start; Callback puts in the list of the instance it
// is called for.
gauge::GaugeHeader CntAftPanel_gauge{.gauge_name = "CntAftPanel_gauge",
                                     .elements_list = g_aft.instance[0].elements.list(),
                                     .gauge_callback = Callback,
                                     .mouse_rect = CntAftMouseTable(),
                                     .default_width = 869};

CntAftTrimState& CntAftTrim() { return g_aft.trim; }
// The mask keeps the index at 0 or 1, so 2 gives the first instance again.
CntAftStamps& CntAftInstanceStamps(int instance) { return g_aft.instance[instance & 1].stamps; }
std::array<std::array<float, 16>, 2>& ArcduKnobAngles() { return g_aft.knob; }
std::array<float, 7>& CntAftAngles() { return g_aft.angle; }
DisplaySurface* CntAftScreenSurface(int instance, int screen) {
  return &g_aft.instance[instance & 1].screens[screen & 1].surface;
}

void ResetCntAftPanel() {
  for (Instance& i : g_aft.instance) {
    FreeSurfaces(i);
    PanelFreeElements(i.frame);
    i.frame.update_state = 0;
    i.stamps = {};
  }
  // Cleared in place, and only after both instances have freed the records that point into these
  // arrays.
  g_aft.knob = {};
  g_aft.angle = {};
  g_aft.trim = {};
}
