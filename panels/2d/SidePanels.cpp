/*
 * Drives two panel gauges built on the same pieces: mouse handlers write switch bytes and dimmer
 * words into the system blocks, and the update reads them back and shows or hides the matching
 * host elements. The microphone switch takes another path: its click is kept in the panel's own
 * state, and the update passes it on to the audio block. The build loads a base picture and cuts
 * the later records from it. Those records hold pointers to a light level, the light-map index and
 * the knob angle, so writing these values changes the picture without a rebuild.
 */
#include "panels/2d/SidePanels.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

#include "blocks/AirdataSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/layer/MouseAreaTable.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/PanelControls.h"
#include "panels/2d/PanelFrame.h"

namespace {

constexpr int32_t kRecords = 125;
constexpr int32_t kBaseWidth = 324, kBaseHeight = 170;
constexpr uint32_t kKnobMask = 0xA0006000, kHeldKnobMask = 0xA0206000, kThreeWayMask = 0xA00A0800,
                   kRockerMask = 0xA00A0000;
constexpr PanelClick kSilent{};
constexpr PanelClick kFoSideClick{kSmallSwitchClickSound, ClickSoundPlace::kFirstOfficerSide};

ModuleBlockPointers& B() { return ModuleBlocks(); }
// The dimmer words sit unaligned in the packed electrical block: read and
// written by their bytes.
constexpr size_t kCptDimmer = offsetof(ElectricalSystemData, control.instlight_cptside);
constexpr size_t kFoDimmer = offsetof(ElectricalSystemData, control.instlight_foside);
// Offset counts bytes from the start of the block and must leave room for two bytes there.
uint16_t LoadWord(const ElectricalSystemData& e, size_t offset) {
  uint16_t v = 0;
  std::memcpy(&v, reinterpret_cast<const char*>(&e) + offset, sizeof v);
  return v;
}
void StoreWord(ElectricalSystemData& e, size_t offset, uint16_t v) {
  std::memcpy(reinterpret_cast<char*>(&e) + offset, &v, sizeof v);
}

// One host element: its number n, its place in the panel and its size in pixels.
struct Place {
  int32_t n, x, y, width, height;
};
// Puts each row at index n, so the rows may stand in any order, but every number below N must
// occur once: a gap would leave an all-zero element, and an n of N or more does not compile in a
// constexpr table. The resource follows the number: row 3 of the captain's table gets 31700 + 3 =
// 31703.
template <size_t N>
constexpr std::array<PanelHostElement, N> MakeElements(const Place (&places)[N], int32_t first_resource) {
  std::array<PanelHostElement, N> e{};
  for (const Place& p : places)
    e[p.n] = {p.n == 0 ? gauge::ELEMENT_TYPE_STATIC_IMAGE : gauge::ELEMENT_TYPE_ICON, first_resource + p.n, p.x, p.y,
              p.width, p.height};
  return e;
}

// From 3 to 20 the elements go in pairs at one place: the odd one holds the alternative picture,
// the even one is the element that the update shows or hides. The numbers are used as literals in
// BuildCpt and UpdateCpt, so renumbering a row means changing those too.
constexpr Place kCptPlaces[] = {
    {0, 0, 0, kBaseWidth, kBaseHeight}, {1, 0, 0, kBaseWidth, kBaseHeight}, {2, 77, 7, 240, 150},
    {3, 184, 23, 47, 47},  {4, 184, 23, 47, 47},  {5, 128, 92, 40, 40},  {6, 128, 92, 40, 40},
    {7, 128, 101, 40, 40}, {8, 128, 101, 40, 40}, {9, 76, 17, 50, 50},   {10, 76, 17, 50, 50},
    {11, 232, 11, 60, 60}, {12, 232, 11, 60, 60}, {13, 180, 92, 40, 40}, {14, 180, 92, 40, 40},
    {15, 180, 101, 40, 40}, {16, 180, 101, 40, 40}, {17, 232, 92, 50, 50}, {18, 232, 92, 50, 50},
    {19, 76, 92, 50, 50},  {20, 76, 92, 50, 50},  {21, 141, 32, 30, 30},
};
// Here the pairs start at 4, so the even element is the alternative and the odd one is shown.
// Pairs 8/9 and 10/11 share one place because they are two positions of the same switch.
constexpr Place kFoPlaces[] = {
    {0, 0, 0, kBaseWidth, kBaseHeight}, {1, 0, 0, kBaseWidth, kBaseHeight}, {2, 26, 3, 280, 100},
    {3, 12, 115, 200, 50}, {4, 120, 23, 47, 47}, {5, 120, 23, 47, 47}, {6, 195, 11, 60, 60},
    {7, 195, 11, 60, 60},  {8, 11, 85, 70, 70},  {9, 11, 85, 70, 70},  {10, 11, 85, 70, 70},
    {11, 11, 85, 70, 70},
};
// The two resource ranges must not meet: 22 captain's elements take 31700 to 31721, and the first
// officer's start at 31750.
constexpr auto kCptElements = MakeElements(kCptPlaces, 31700);
constexpr auto kFoElements = MakeElements(kFoPlaces, 31750);

// Everything one panel keeps between callbacks. The element list only refers to its table, so the
// table must outlive the panel, and records and gauge headers keep addresses of members, so a
// panel must stay where it is in memory.
struct SidePanel {
  explicit SidePanel(std::span<const PanelHostElement> table) : elements(table) {}
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements;
  PanelChangeDetectorSlots<512> detector;
  // The knob's record points at this angle, in radians, so storing a new value is all it takes to
  // turn the picture.
  float dimmer_rad = 0;
  uint32_t microphone = 0;  // the first officer's panel only
};
SidePanel g_cpt(kCptElements);
SidePanel g_fo(kFoElements);

// The light map on element 1, the base on 0, then the panel regions lit by
// the panel's own byte against the base.
int32_t BuildLightMapAndBase(SidePanel& p, gauge::GaugeHeader* gauge, const char* light_map, const char* base_file) {
  // Has to come first, since the records created below go into the table that this makes current.
  PanelBeginBuild(p.frame);
  const PanelElementSource plain;
  // The light map is itself built without a light map. Its index is kept so that SetDomeLightMap
  // can select it later.
  p.frame.dome_record = CreateSourceElementFromFile(gauge, 1, light_map, plain);
  PanelElementSource base;
  // Passes the address of the index, not its value: the dome light can then be switched at run
  // time for every record built this way.
  base.light_map = &p.frame.LightMapIndex;
  return CreatePanelElement(gauge, 0, base_file, base);
}

// Describes a record cut from the base picture at the place of host element n, or at 0, 0 if the
// gauge has no such element. Level points at the brightness byte the record follows, null for
// none, and day is the record index used with it, -1 for none.
PanelElementSource Cut(SidePanel& p, gauge::GaugeHeader* gauge, int32_t base, int32_t n, const uint8_t* level,
                       int32_t day) {
  const gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge), n);
  PanelElementSource s;
  s.cut_source = base;
  s.cut_x = e ? e->x : 0;
  s.cut_y = e ? e->y : 0;
  s.light_map = &p.frame.LightMapIndex;
  s.level = level;
  s.level_map = day;
  return s;
}

// An alternative picture (hidden) and the element shown with it as its day
// picture; the rotation, if any, turns the shown one.
void BuildPair(SidePanel& p, gauge::GaugeHeader* gauge, int32_t base, int32_t first, const uint8_t* level,
               const float* rotation = nullptr) {
  // Created before the shown element because its record index is needed as that element's level
  // map.
  const int32_t alternative = CreateSourceElement(gauge, first, Cut(p, gauge, base, first, nullptr, -1));
  PanelElementSource shown = Cut(p, gauge, base, first + 1, level, alternative);
  if (rotation) {
    shown.rotation = rotation;
    // The middle of the 47 by 47 knob pictures (47 / 2 = 23.5). A rotated element of another size
    // would need its own centre.
    shown.rotation_centre_x = shown.rotation_centre_y = 23.5f;
  }
  CreatePanelElementFromSource(gauge, first + 1, shown);
}

// Stands in as a level that stays 0 when there is no electrical block. It needs static storage
// because records keep its address.
const uint8_t kDark = 0;
// Picks the address once, at build. If the electrical block is missing then, the records stay on
// kDark until the next build.
const uint8_t* SideLight(uint8_t electricTypeLights::*light) {
  const ElectricalSystemData* e = B().electricsData_;
  return e ? &(e->lights.*light) : &kDark;
}

// Without an electrical block the last choice stands. With the dome light off the index becomes
// -1, which means no light map.
void SetDomeLightMap(SidePanel& p) {
  if (const ElectricalSystemData* e = B().electricsData_)
    p.frame.LightMapIndex = DomeLightMap(p.frame.dome_record, AtomicLoad(e->lights.DOME_light) != 0);
}

// ---- the captain's side ----

void BuildCpt(gauge::GaugeHeader* gauge) {
  SidePanel& p = g_cpt;
  const int32_t base = BuildLightMapAndBase(p, gauge, "panel/CPTSIDEPanel/bmp/cpt_fo_side_panel_DOME.bmp",
                                            "panel/CPTSIDEPanel/bmp/cpt_side_panel.bmp");
  const uint8_t* light = SideLight(&electricTypeLights::CPTSIDE_light);
  // The large panel region uses the base itself as its level map, unlike the switches, which use
  // their alternative picture.
  CreatePanelElementFromSource(gauge, 2, Cut(p, gauge, base, 2, light, base));
  BuildPair(p, gauge, base, 3, light, &p.dimmer_rad);
  // Eight pairs, 5/6 up to 19/20. Pair 3/4 is built apart because it is the only one that turns.
  for (int32_t first = 5; first <= 19; first += 2) BuildPair(p, gauge, base, first, light);
  // This element follows the general panel brightness instead of the captain's side light.
  PanelElementSource alternative = Cut(p, gauge, base, 21, &PanelBrightnessLevel, base);
  CreateSourceElement(gauge, 21, alternative);
}

// The detector tells its values apart only by call order: here the breaker light is call 0, the
// dimmer 1 and the steering switch 6 when all blocks are present. A new det call shifts all that
// follow it, and each value needs exactly one call per pass.
void UpdateCpt(gauge::GaugeHeader* g) {
  SidePanel& p = g_cpt;
  PanelChangeDetector& det = p.detector;
  // Chosen before the commit at the end, so that a dome light change is drawn in the same pass.
  SetDomeLightMap(p);
  if (const ElectricalSystemData* e = B().electricsData_) {
    const uint8_t cb = AtomicLoad(e->control.instlight_cb_cpt);
    if (det(cb)) PanelShowElement(g, 10, cb != 0);
    const uint16_t dimmer = LoadWord(*e, kCptDimmer);
    if (det(dimmer)) p.dimmer_rad = SideDimmerAngle(dimmer);
  }
  if (const PCUSystemData* pcu = B().PCU_) {
    const uint8_t osg = AtomicLoad(pcu->OSGTestButtonPressed);
    if (det(osg)) PanelShowElement(g, 12, osg != 0);
  }
  if (const PSEUSystemData* pseu = B().PSEU_) {
    const uint8_t to = AtomicLoad(pseu->controls.to_warn_switch);
    if (det(to)) PanelShowElement(g, 20, to != 0);
  }
  if (const AirdataSystemData* air = B().airData_) {
    const uint8_t test = AtomicLoad(air->controls_Operational_Test_Switch);
    // The list index is the switch value less one: 1 shows element 6, 2 shows element 8, and 0
    // gives -1, which hides both.
    if (det(test)) PanelShowOneOf(g, std::array<int32_t, 2>{6, 8}, test - 1);
  }
  if (const StallSystemData* stall = B().Stall_) {
    const uint8_t test = AtomicLoad(stall->STALL_computer_TEST_switch);
    if (det(test)) PanelShowOneOf(g, std::array<int32_t, 2>{14, 16}, test - 1);
  }
  if (const FlightControlsSystemData* fc = B().FlightControls_) {
    const uint8_t steering = AtomicLoad(fc->sensors.steeringSwitch);
    if (det(steering)) PanelShowElement(g, 18, steering != 0);
  }
  // Stays last, so that the commit covers all the visibility, angle and light-map changes made
  // above.
  PanelCommitElements(p.frame, g);
}

// ---- the first officer's side ----

void BuildFo(gauge::GaugeHeader* gauge) {
  SidePanel& p = g_fo;
  const int32_t base = BuildLightMapAndBase(p, gauge, "panel/FOSIDEPanel/bmp/cpt_fo_side_panel_DOME.bmp",
                                            "panel/FOSIDEPanel/bmp/fo_side_panel.bmp");
  const uint8_t* light = SideLight(&electricTypeLights::FOSIDE_light);
  CreatePanelElementFromSource(gauge, 2, Cut(p, gauge, base, 2, light, base));
  CreatePanelElementFromSource(gauge, 3, Cut(p, gauge, base, 3, light, base));
  BuildPair(p, gauge, base, 4, light, &p.dimmer_rad);
  // Three pairs: 6/7 for the breaker light, then 8/9 and 10/11 for the two microphone positions.
  for (int32_t first = 6; first <= 10; first += 2) BuildPair(p, gauge, base, first, light);
}

void UpdateFo(gauge::GaugeHeader* g) {
  SidePanel& p = g_fo;
  PanelChangeDetector& det = p.detector;
  SetDomeLightMap(p);
  if (const ElectricalSystemData* e = B().electricsData_) {
    const uint8_t cb = AtomicLoad(e->control.instlight_cb_fo);
    if (det(cb)) PanelShowElement(g, 7, cb != 0);
    const uint16_t dimmer = LoadWord(*e, kFoDimmer);
    if (det(dimmer)) p.dimmer_rad = SideDimmerAngle(dimmer);
  }
  // Set by the click handler and read once here, so that the picture and both audio bytes come
  // from the same value.
  const uint32_t mic = AtomicLoad(p.microphone);
  // Narrowing to 16 bits loses nothing, as the switch only holds 0, 1 or 2. The audio bytes are
  // written on a change only, so between clicks this panel leaves them alone.
  if (det(static_cast<uint16_t>(mic))) {
    PanelShowOneOf(g, std::array<int32_t, 2>{9, 11}, static_cast<int32_t>(mic) - 1);
    if (AudioSystemData* audio = B().Audio_) {
      // At most one of the two bytes is 1: position 1 gives 1 and 0, position 2 gives 0 and 1, and
      // released gives 0 and 0.
      AtomicStore(audio->controls.Right_MIC_INPH, mic == 1 ? 1 : 0);
      AtomicStore(audio->controls.Right_MIC_PTT, mic == 2 ? 1 : 0);
    }
  }
  PanelCommitElements(p.frame, g);
}

void CptCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t);
void FoCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t);
const PanelGaugeDesign kCptDesign{&g_cpt.frame, BuildCpt, UpdateCpt, nullptr, &g_cpt.elements};
const PanelGaugeDesign kFoDesign{&g_fo.frame, BuildFo, UpdateFo, nullptr, &g_fo.elements};
// Attaches the detector before the shared callback runs, since post-install clears it through the
// frame. StartPass must come before the update: otherwise the call positions would run on from the
// last pass, values would be compared with other values' slots, and in the end all calls would
// share the last slot.
void Callback(const PanelGaugeDesign& design, SidePanel& p, gauge::GaugeHeader* gauge, int32_t service_id) {
  p.frame.detector = &p.detector;
  if (service_id == gauge::PANEL_SERVICE_PRE_UPDATE) p.detector.StartPass();
  PanelGaugeCallback(design, gauge, service_id);
}
void CptCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  Callback(kCptDesign, g_cpt, gauge, service_id);
}
void FoCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  Callback(kFoDesign, g_fo, gauge, service_id);
}

// ---- controls ----

using gauge::PixelPoint;
// Held push: a press of either button 1, every other event 0.
void SideHeldPush(uint8_t& byte, uint32_t flags) {
  AtomicStore(byte, (flags & kPanelAnyPress) ? 1 : 0);
}
// Reads the word, moves it one step and writes it back. The picture follows at the next update,
// when the detector sees the new word.
void Dimmer(ElectricalSystemData& e, size_t offset, uint32_t flags) {
  StoreWord(e, offset, SideDimmerValue(LoadWord(e, offset), flags));
}

// Makes a click area whose handler runs body with the event flags in f and returns false. The
// lambda captures nothing, as it must to convert to a plain callback, so body can reach only
// globals. A comma in body has to stand inside parentheses, because braces do not keep the
// preprocessor from splitting the argument there.
#define KVZ_AREA(x, y, w, h, mask, body) \
  PanelClickArea { x, y, w, h, mask, [](PixelPoint*, [[maybe_unused]] uint32_t f) { body; return false; } }

// The handlers look up their block at each click and do nothing while it is missing. They do not
// touch the pictures: a press on the area at 237, 13 sets the test byte to 1, UpdateCpt then shows
// element 12, and the next event that is no press clears the byte and hides it again.
const PanelClickArea kCptAreas[] = {
    KVZ_AREA(77, 18, 50, 53, kKnobMask,
             if (auto* e = B().electricsData_) ToggleControl(e->control.instlight_cb_cpt, f, kSilent)),
    // Nothing is known to sit behind this switch.
    KVZ_AREA(132, 26, 45, 48, kThreeWayMask, {}),
    KVZ_AREA(177, 14, 61, 65, kHeldKnobMask, if (auto* e = B().electricsData_) Dimmer(*e, kCptDimmer, f)),
    KVZ_AREA(237, 13, 61, 67, kThreeWayMask, if (auto* pcu = B().PCU_) SideHeldPush(pcu->OSGTestButtonPressed, f)),
    KVZ_AREA(74, 93, 55, 58, kThreeWayMask, if (auto* pseu = B().PSEU_) SideHeldPush(pseu->controls.to_warn_switch, f)),
    KVZ_AREA(129, 88, 53, 73, kThreeWayMask,
             if (auto* air = B().airData_) ThreeWayControl(air->controls_Operational_Test_Switch, f, kSilent)),
    KVZ_AREA(181, 88, 50, 67, kThreeWayMask,
             if (auto* stall = B().Stall_) ThreeWayControl(stall->STALL_computer_TEST_switch, f, kSilent)),
    KVZ_AREA(230, 90, 60, 60, kKnobMask,
             if (auto* fc = B().FlightControls_) ToggleControl(fc->sensors.steeringSwitch, f, kSilent)),
};
// In the last area a left press gives 1, a right press 2 and any other event 0, so the microphone
// switch is held only while the button is down. Left wins if both flags are set.
const PanelClickArea kFoAreas[] = {
    KVZ_AREA(199, 17, 69, 60, kKnobMask,
             if (auto* e = B().electricsData_) ToggleControl(e->control.instlight_cb_fo, f, kSilent)),
    KVZ_AREA(102, 10, 82, 75, kHeldKnobMask, if (auto* e = B().electricsData_) Dimmer(*e, kFoDimmer, f)),
    // Only its click is known.
    KVZ_AREA(26, 22, 62, 53, kRockerMask, PostPanelClick(kFoSideClick)),
    KVZ_AREA(17, 83, 76, 69, kThreeWayMask, {
      const uint32_t side = (f & gauge::MOUSE_LEFTSINGLE) ? 1 : (f & gauge::MOUSE_RIGHTSINGLE) ? 2 : 0;
      AtomicStore(g_fo.microphone, side);
    }),
};
#undef KVZ_AREA

// Sizes the table from the list: the captain's 8 areas take 11 rows, the first officer's 4 take 7.
template <size_t N>
std::array<gauge::MouseRect, PanelMouseRows(N)> MouseTable(const PanelClickArea (&areas)[N]) {
  std::array<gauge::MouseRect, PanelMouseRows(N)> rows{};
  BuildPanelMouseTable(rows, areas, kCursorHand);
  return rows;
}
// Kept for the whole run, since the gauge headers below hold pointers to the rows.
auto g_cpt_mouse = MouseTable(kCptAreas);
auto g_fo_mouse = MouseTable(kFoAreas);

}  // namespace

// The list address is valid from the start, though the list itself is empty until the elements are
// loaded. The default width repeats kBaseWidth and has to change with it.
gauge::GaugeHeader CptSidePanel_gauge{.gauge_name = "CptSidePanel_gauge",
                                      .elements_list = g_cpt.elements.list(),
                                      .gauge_callback = CptCallback,
                                      .mouse_rect = g_cpt_mouse.data(),
                                      .default_width = 324};
gauge::GaugeHeader FoSidePanel_gauge{.gauge_name = "FoSidePanel_gauge",
                                     .elements_list = g_fo.elements.list(),
                                     .gauge_callback = FoCallback,
                                     .mouse_rect = g_fo_mouse.data(),
                                     .default_width = 324};

// The angle falls as the word rises. Half way, 32767 gives 32768 / 13907.17 + 6.2832 = 8.639,
// about 135 degrees past the full setting.
float SideDimmerAngle(uint16_t value) {
  return static_cast<float>((65535 - value) / 13907.17137119137 + 6.2831872);
}

// Every event that is neither a left press nor wheel down counts as up, so the area's event mask
// decides what can raise the value. The sums are done as int and cannot wrap: 1000 down gives
// -1048 and is held at 0, 64000 up gives 66048 and is held at 65535.
uint16_t SideDimmerValue(uint16_t value, uint32_t flags) {
  constexpr int32_t kStep = 2048;
  if (flags & (gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_WHEEL_DOWN))
    return value - kStep <= 0 ? 0 : static_cast<uint16_t>(value - kStep);
  return value + kStep >= 65535 ? 65535 : static_cast<uint16_t>(value + kStep);
}

SidePanelsState SidePanelsStateNow() { return {g_cpt.dimmer_rad, g_fo.dimmer_rad, g_fo.microphone}; }

// Resets only the panels' own values. Records and switch bytes in the blocks stay as they are, and
// the detectors are cleared by the post-install service instead.
void ResetSidePanels() {
  g_cpt.dimmer_rad = g_fo.dimmer_rad = 0;
  g_fo.microphone = 0;
  g_cpt.frame.update_state = g_fo.frame.update_state = 0;
}
