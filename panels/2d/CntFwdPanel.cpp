/*
 * Runs the forward centre console as a host gauge: it builds the picture records, turns aircraft
 * system data and click state into visible elements and knob angles, and shows two CDU screens and
 * a radio display. Callback drives it all: install builds the records and surfaces, each update
 * picks the light map and then refreshes the elements, each pre-draw copies finished screens, and
 * kill frees everything. RenderBoth draws the screens separately, through the render slot. Each
 * installation has its own records, detector and screens, while the control state, with its knob
 * angles and latches, and the flag that lets rendering run are shared.
 */
#include "panels/2d/CntFwdPanel.h"

#include <cstring>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/AudioSystemData.h"
#include "display/ChangeDetector.h"
#include "display/CduRenderer.h"
#include "display/RadioFreqDisplay.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/PanelWindows.h"
#include "panels/2d/CntFwdRedrawFlag.h"
#include "panels/2d/PanelFrame.h"
#include "host/gauges/layer/PanelLighting.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"

namespace {

constexpr int32_t kRecords = 350;
constexpr int32_t kBaseResource = 0x6100;
constexpr int32_t kElements = 96;
constexpr int kRenderSlot = 12;
// The 16-bit pixel value that marks see-through places in a CDU screen element's picture;
// MarkCduWindows paints it and CopySurfaces looks for it.
constexpr uint16_t kScreenMask = 0x8421;

struct Place {
  int32_t element, x, y, width, height;
};
// The panel art's elements: place and size; the rest are 32 x 32 at 0, 0.
constexpr Place kPlaces[] = {
    {0, 0, 0, 938, 540},    {1, 0, 0, 938, 540},    {2, 0, 0, 938, 540},    {3, 0, 0, 938, 540},
    {4, 23, 3, 240, 20},    {5, 668, 3, 240, 20},   {6, 10, 108, 200, 14},  {7, 244, 108, 60, 14},
    {8, 655, 108, 60, 14},  {9, 889, 108, 40, 14},  {10, 13, 224, 270, 14}, {11, 658, 224, 270, 14},
    {12, 21, 381, 260, 14}, {13, 666, 381, 260, 14}, {14, 363, 370, 210, 14}, {84, 266, 34, 60, 100},
    {85, 266, 34, 60, 100}, {86, 266, 34, 60, 100}, {87, 266, 34, 60, 100}, {88, 266, 34, 60, 100},
    {89, 266, 34, 60, 100}, {90, 562, 32, 60, 100}, {91, 562, 32, 60, 100}, {92, 562, 32, 60, 100},
    {93, 562, 32, 60, 100}, {94, 562, 32, 60, 100}, {95, 562, 32, 60, 100}, {15, 358, 47, 44, 44},
    {16, 541, 47, 44, 44},  {17, 541, 47, 44, 44},  {18, 541, 47, 44, 44},  {19, 422, 39, 90, 50},
    {20, 422, 39, 90, 50},  {21, 369, 53, 22, 10},  {23, 369, 55, 22, 10},  {22, 552, 53, 22, 10},
    {24, 552, 55, 22, 10},  {25, 422, 125, 36, 30}, {26, 450, 170, 44, 40}, {27, 544, 170, 44, 40},
    {28, 356, 119, 44, 40}, {29, 356, 170, 44, 40}, {30, 551, 125, 44, 30}, {31, 505, 125, 36, 30},
    {32, 105, 27, 20, 10},  {33, 144, 23, 20, 10},  {34, 181, 23, 20, 10},  {35, 224, 28, 20, 10},
    {36, 750, 27, 20, 10},  {37, 789, 23, 20, 10},  {38, 826, 23, 20, 10},  {39, 869, 28, 20, 10},
    {40, 342, 215, 70, 70}, {41, 342, 215, 70, 70}, {42, 522, 215, 70, 70}, {43, 522, 215, 70, 70},
    {44, 450, 240, 40, 40}, {45, 363, 234, 26, 10}, {46, 544, 234, 26, 10}, {47, 363, 236, 26, 10},
    {48, 544, 236, 26, 10}, {49, 363, 234, 26, 10}, {50, 544, 234, 26, 10}, {51, 363, 236, 26, 10},
    {52, 544, 236, 26, 10}, {53, 455, 246, 30, 10}, {54, 455, 248, 30, 10}, {55, 393, 509, 12, 12},
    {56, 44, 401, 33, 33},  {57, 44, 401, 33, 33},  {58, 214, 401, 33, 33}, {59, 214, 401, 33, 33},
    {60, 163, 439, 33, 33}, {61, 163, 439, 33, 33}, {62, 36, 463, 34, 34},  {63, 36, 463, 34, 34},
    {64, 95, 463, 34, 34},  {65, 95, 463, 34, 34},  {66, 221, 464, 34, 34}, {67, 221, 464, 34, 34},
    {68, 689, 401, 33, 33}, {69, 689, 401, 33, 33}, {70, 859, 401, 33, 33}, {71, 859, 401, 33, 33},
    {72, 808, 439, 33, 33}, {73, 808, 439, 33, 33}, {74, 681, 463, 34, 34}, {75, 681, 463, 34, 34},
    {76, 740, 463, 34, 34}, {77, 740, 463, 34, 34}, {78, 866, 464, 34, 34}, {79, 866, 464, 34, 34},
    {80, 382, 394, 36, 36}, {81, 668, 100, 251, 160}, {82, 20, 100, 251, 160}, {83, 430, 300, 77, 37},
};

// Every element first gets the default place, then the table overwrites by element number, so the
// order of kPlaces does not matter. Element 0, the background, is the only static image. This runs
// at compile time, so a table entry numbered outside 0 to 95 fails to compile.
constexpr std::array<PanelHostElement, kElements> MakeElements() {
  std::array<PanelHostElement, kElements> e{};
  for (int32_t n = 0; n < kElements; ++n)
    e[n] = {gauge::ELEMENT_TYPE_ICON, kBaseResource + n, 0, 0, 32, 32};
  for (const Place& p : kPlaces)
    e[p.element] = {p.element == 0 ? gauge::ELEMENT_TYPE_STATIC_IMAGE : gauge::ELEMENT_TYPE_ICON,
                    kBaseResource + p.element, p.x, p.y, p.width, p.height};
  return e;
}
constexpr std::array<PanelHostElement, kElements> kHostElements = MakeElements();

// The renderer signature has no room for an instance number, so each installation gets its own
// function through the template argument.
template <int Instance>
bool DrawCdu1(gdi::HDC dc, DisplayGraphics* g, DisplaySurface* s, uint8_t variant) {
  return RenderCdu1(dc, g, s, Instance, variant);
}
template <int Instance>
bool DrawCdu2(gdi::HDC dc, DisplayGraphics* g, DisplaySurface* s, uint8_t variant) {
  return RenderCdu2(dc, g, s, Instance, variant);
}
template <int Instance>
bool DrawRadio(gdi::HDC dc, DisplayGraphics* g, DisplaySurface*, uint8_t variant) {
  return RenderRadioFreqDisplay(dc, g, Instance, variant);
}

// Declared ahead because Instance hands it to its screen set.
void RenderBoth();

// One installation of the console.
struct Instance {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements{kHostElements};
  PanelChangeDetectorSlots<512> detector;
  std::array<PanelScreen, 3> screens{};
  // Both installations register the same slot and the same function, which renders the screens of
  // both.
  PanelScreens set{screens, kRenderSlot, RenderBoth};
  // The screen elements' pictures as loaded: where they are 0x8421 the CDU
  // screens show through.
  std::array<std::vector<uint16_t>, 3> picture{};
  // Set by Build when the background is made; Cut takes it as the source for the other elements.
  int32_t base_record = -1;
};

struct Gauge {
  std::array<Instance, 2> instance;
  uint8_t created = 0;  // surfaces exist; cleared by either instance's free
};
Gauge g_fwd;
// Shared by both installations, so a click on one shows on the other as well.
CntFwdControlState g_controls;

// Elements shown through the detector; the lamps backlit by the console's
// own light and by the panel level need stable bytes when a block is missing.
uint8_t g_no_light = 0;
const uint8_t* ConsoleLight() {
  ElectricalSystemData* e = ModuleBlocks().electricsData_;
  return e ? &e->lights.CENTER_FWD_light : &g_no_light;
}

// Does nothing until surfaces have been created or while the window is hidden. The flag covers
// both installations, so freeing one stops the rendering of both until surfaces are created again.
void RenderBoth() {
  if (!AtomicLoad(g_fwd.created)) return;
  if (!AtomicLoad(WindowVisibleFlags[kWindow30Flag])) return;
  for (Instance& i : g_fwd.instance) PanelRender(i.set);
}

// Each assignment replaces the whole PanelScreen, its surface included, so the old surfaces must
// be freed before this runs. Screen 0 is element 82 and screen 1 is element 81;
// CntFwdScreenSurface uses the same numbering.
void SetupScreens(Instance& inst, int n) {
  inst.screens[0] = {.element = 82, .logical_width = 251, .logical_height = 160,
                     .renderer = n ? DrawCdu1<1> : DrawCdu1<0>};
  inst.screens[1] = {.element = 81, .logical_width = 251, .logical_height = 160,
                     .renderer = n ? DrawCdu2<1> : DrawCdu2<0>};
  inst.screens[2] = {.element = 83, .logical_width = 77, .logical_height = 37,
                     .renderer = n ? DrawRadio<1> : DrawRadio<0>};
}

// The CDU screen elements' see-through windows: the placeholder art has no
// frame of its own, so the window is the whole screen and no row of the
// page is lost.
void MarkCduWindows(gauge::GaugeHeader* gauge) {
  // Must run before CreateSurfaces, which keeps a copy of these pictures as the mask. Painted
  // later, the windows would be missing from the copy and CopySurfaces would blank the screens.
  for (int32_t n : {81, 82})
    if (gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge), n))
      PaintElementRect(*e, 0, 0, e->image.width, e->image.height, kScreenMask);
}

void CreateSurfaces(Instance& inst, gauge::GaugeHeader* gauge) {
  gauge::ElementHeader* first = PanelFirstElement(gauge);
  for (size_t k = 0; k < inst.screens.size(); ++k) {
    inst.picture[k].clear();
    const gauge::ElementHeader* e = GetGaugeElement(first, inst.screens[k].element);
    // A screen without a picture keeps an empty mask, which CopySurfaces treats as having no
    // see-through pixels.
    if (!e || !e->image.pixels || e->image.height <= 0) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(e->image.pixels);
    // Whole rows are kept, padding included, so that a pixel has the same index here and in
    // CopySurfaces. A stride of 504 bytes with 160 rows gives 80640 bytes, or 40320 mask entries.
    const size_t size = static_cast<size_t>(e->image.stride_bytes) * static_cast<size_t>(e->image.height);
    inst.picture[k].resize(size / sizeof(uint16_t));
    std::memcpy(inst.picture[k].data(), bytes, inst.picture[k].size() * sizeof(uint16_t));
  }
  AtomicStore(g_fwd.created, 1);
  PanelCreateSurfaces(inst.set, first);
}

void FreeSurfaces(Instance& inst) {
  // Cleared first, so that RenderBoth calls from here on return before they touch the screens
  // being freed.
  AtomicStore(g_fwd.created, 0);
  PanelFreeSurfaces(inst.set);
  for (auto& p : inst.picture) p.clear();
}

// Pre-draw: the frame copies finished pictures opaque; the CDU screens then
// keep only the pixels under the 0x8421 area of their element's picture.
void CopySurfaces(Instance& inst, gauge::GaugeHeader* gauge) {
  gauge::ElementHeader* first = PanelFirstElement(gauge);
  std::array<bool, 3> copying{};
  for (size_t k = 0; k < inst.screens.size(); ++k) {
    DisplaySurface& s = inst.screens[k].surface;
    // Read before PanelCopySurfaces runs, so the masking below goes by the state the copy started
    // from: a finished picture that has not been shown yet.
    copying[k] = AtomicLoad(s.valid) && AtomicLoad(s.ready) && !AtomicLoad(s.shown);
  }
  PanelCopySurfaces(inst.set, inst.frame, first);
  // Only the two CDU screens are masked; the radio display at index 2 is shown as copied. Without
  // a new picture the element's pixels are left alone, since they were masked when they were
  // copied.
  for (size_t k = 0; k < 2; ++k) {
    if (!copying[k]) continue;
    gauge::ElementHeader* e = GetGaugeElement(first, inst.screens[k].element);
    const std::vector<uint16_t>& mask = inst.picture[k];
    if (!e || !e->image.pixels) continue;
    const size_t count = static_cast<size_t>(e->image.stride_bytes / 2) * static_cast<size_t>(e->image.height);
    // Pixels beyond the end of the mask are blanked too, so a short or empty mask hides the
    // picture and is never read out of range.
    for (size_t p = 0; p < count; ++p)
      if (p >= mask.size() || mask[p] != kScreenMask) e->image.pixels[p] = 0;
  }
}

// Takes an element's picture from the background at the element's own position, so base_record
// must exist first. The light map is passed by address: LightMapStep changes the index on every
// update and the records follow without being rebuilt. An element that is not found is cut at 0,
// 0.
PanelElementSource Cut(Instance& inst, gauge::GaugeHeader* gauge, int32_t n) {
  const gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge), n);
  PanelElementSource s;
  s.cut_source = inst.base_record;
  s.cut_x = e ? e->x : 0;
  s.cut_y = e ? e->y : 0;
  s.light_map = &inst.frame.LightMapIndex;
  return s;
}

void Plain(Instance& inst, gauge::GaugeHeader* gauge, int32_t n) {
  CreatePanelElementFromSource(gauge, n, Cut(inst, gauge, n));
}
// For elements with their own light: level points to the brightness byte and day_record is the
// record of the same place unlit. Passing the wrong day record would light the element against a
// picture that is not the one beneath it.
void Lit(Instance& inst, gauge::GaugeHeader* gauge, int32_t n, const uint8_t* level, int32_t day_record) {
  PanelElementSource s = Cut(inst, gauge, n);
  s.level = level;
  s.level_map = day_record;
  CreatePanelElementFromSource(gauge, n, s);
}

// One knob as two elements, the plain picture and the lit one, each with its turning centre in
// pixels of its own picture. A centre of 16.5 is the middle of a 33-pixel element, 17 that of a
// 34-pixel one.
struct Knob {
  int32_t source, lit;
  float cx, cy, lit_cx, lit_cy;
};
// The order is the index into knob_angle and must match Update: for each EFIS panel bearing 1,
// bearing 2, range, PFD, MFD and weather/terrain brightness, with the second panel starting at 6.
constexpr Knob kKnobs[12] = {
    {56, 57, 16.5f, 16.5f, 16.5f, 16.5f}, {58, 59, 16.5f, 16.5f, 16.5f, 16.5f}, {60, 61, 16.5f, 16.5f, 16.5f, 16.5f},
    {62, 63, 17, 17, 16.75f, 17},         {64, 65, 17, 17, 17, 17},             {66, 67, 17, 17, 17, 17},
    {68, 69, 16.5f, 16.5f, 16.5f, 16.5f}, {70, 71, 16.5f, 16.5f, 16.5f, 16.5f}, {72, 73, 16.5f, 16.5f, 16.5f, 16.5f},
    {74, 75, 17, 17, 17, 17},             {76, 77, 17, 17, 17, 17},             {78, 79, 17, 17, 17, 17},
};

void Build(Instance& inst, gauge::GaugeHeader* gauge) {
  PanelBeginBuild(inst.frame);
  const PanelElementSource plain;
  // The dome, storm and combined maps must be created one after another, because LightMapStep
  // reaches the second and third as dome_record + 1 and + 2.
  inst.frame.dome_record = CreateSourceElementFromFile(gauge, 1, "panel/CNTFWDPanel/bmp/CNTFWD_dome_24.bmp", plain);
  CreateSourceElementFromFile(gauge, 2, "panel/CNTFWDPanel/bmp/CNTFWD_STORM_24.bmp", plain);
  CreateSourceElementFromFile(gauge, 3, "panel/CNTFWDPanel/bmp/CNTFWD_domestorm_24.bmp", plain);
  inst.frame.LightMapIndex = inst.frame.dome_record;
  PanelElementSource base;
  base.light_map = &inst.frame.LightMapIndex;
  // Comes before all the cut elements, which take their pictures from this record.
  inst.base_record = CreatePanelElement(gauge, 0, "panel/CNTFWDPanel/bmp/CNTFWD_24.bmp", base);
  const uint8_t* light = ConsoleLight();
  for (int32_t n = 4; n <= 14; ++n) Lit(inst, gauge, n, light, inst.base_record);
  // Handle pictures come in pairs: the even element is the unlit source and the odd one after it
  // is what Update shows. So 84 serves 85, and 94 serves 95.
  for (int32_t n = 84; n <= 95; n += 2) {
    const int32_t day = CreateSourceElement(gauge, n, Cut(inst, gauge, n));
    Lit(inst, gauge, n + 1, light, day);
  }
  for (int32_t n = 15; n <= 20; ++n) Plain(inst, gauge, n);
  for (int32_t n = 21; n <= 24; ++n) Lit(inst, gauge, n, &PanelBrightnessLevel, inst.base_record);
  for (int32_t n = 25; n <= 31; ++n) Plain(inst, gauge, n);
  for (int32_t n = 32; n <= 39; ++n) Lit(inst, gauge, n, &PanelBrightnessLevel, inst.base_record);
  // These records are kept because the lamps 49 to 52 light up over the feather buttons' own
  // pictures and not over the background.
  int32_t feather[4] = {};
  for (int32_t n = 40; n <= 43; ++n) feather[n - 40] = CreatePanelElementFromSource(gauge, n, Cut(inst, gauge, n));
  Plain(inst, gauge, 44);
  for (int32_t n = 45; n <= 48; ++n) Lit(inst, gauge, n, &PanelBrightnessLevel, inst.base_record);
  // The index is the element number less 40. Lamps 49 and 50 go with the released buttons, 41 and
  // 43; lamps 51 and 52 go with the pushed-in ones, 40 and 42. Update picks lamps by the same
  // pairing.
  Lit(inst, gauge, 49, &PanelBrightnessLevel, feather[1]);
  Lit(inst, gauge, 50, &PanelBrightnessLevel, feather[3]);
  Lit(inst, gauge, 51, &PanelBrightnessLevel, feather[0]);
  Lit(inst, gauge, 52, &PanelBrightnessLevel, feather[2]);
  for (int32_t n = 53; n <= 55; ++n) Lit(inst, gauge, n, &PanelBrightnessLevel, inst.base_record);
  for (int k = 0; k < 12; ++k) {
    const Knob& knob = kKnobs[k];
    PanelElementSource s = Cut(inst, gauge, knob.source);
    // Both pictures of a knob point to the same angle, so the lit one turns with the plain one.
    // Update only has to write the angle.
    s.rotation = &g_controls.knob_angle[k];
    s.rotation_centre_x = knob.cx;
    s.rotation_centre_y = knob.cy;
    const int32_t day = CreateSourceElement(gauge, knob.source, s);
    PanelElementSource l = Cut(inst, gauge, knob.lit);
    l.level = light;
    l.level_map = day;
    l.rotation = &g_controls.knob_angle[k];
    l.rotation_centre_x = knob.lit_cx;
    l.rotation_centre_y = knob.lit_cy;
    CreatePanelElementFromSource(gauge, knob.lit, l);
  }
  // The standby VHF knob has no lit picture, so it is a single element turning about 18, 18, the
  // middle of its 36 pixels. Its angle is number 12, after the twelve EFIS knobs.
  PanelElementSource vhf = Cut(inst, gauge, 80);
  vhf.rotation = &g_controls.knob_angle[12];
  vhf.rotation_centre_x = vhf.rotation_centre_y = 18.0f;
  CreatePanelElementFromSource(gauge, 80, vhf);
}

// Starts the detector's pass, so it has to run before Update makes its change checks. The map is
// -1 with both lights off or no electrical block. With dome_record 10, dome alone gives 10, storm
// alone 11 and both 12.
void LightMapStep(Instance& inst) {
  inst.detector.StartPass();
  inst.frame.LightMapIndex = -1;
  const ElectricalSystemData* e = ModuleBlocks().electricsData_;
  if (!e) return;
  const bool dome = AtomicLoad(e->lights.DOME_light) != 0, storm = AtomicLoad(e->lights.STORM_light) != 0;
  if (dome && !storm) inst.frame.LightMapIndex = inst.frame.dome_record;
  if (storm && !dome) inst.frame.LightMapIndex = inst.frame.dome_record + 1;
  if (dome && storm) inst.frame.LightMapIndex = inst.frame.dome_record + 2;
}

constexpr float kDegToRad = 0.017453292519943295f;

// Each section is skipped while its data block is missing, and its elements keep their last state.
// A picture is switched only when the detector reports a change in the value behind it.
void Update(Instance& inst, gauge::GaugeHeader* gauge) {
  PanelChangeDetector& changed = inst.detector;
  CntFwdControlState& c = g_controls;
  const ModuleBlockPointers& b = ModuleBlocks();
  auto show = [gauge](int32_t n, bool on) { PanelShowElement(gauge, n, on); };
  if (FuelSystemData* f = b.Fuel_) {
    const uint8_t pump1 = AtomicLoad(f->systems[0].AuxFuelPumpButton),
                  pump2 = AtomicLoad(f->systems[1].AuxFuelPumpButton);
    if (changed(pump1)) show(15, pump1 != 0);
    // The second pump button's picture depends on the aileron handle too: 16 is the button in with
    // the handle stowed, 17 the button in and 18 the button out with the handle pulled. With the
    // handle at 2 and the button in, 17 is shown.
    if (changed(static_cast<uint16_t>(c.aileron.position + pump2))) {
      for (int32_t n : {16, 17, 18}) show(n, false);
      if (c.aileron.position != 0) show(pump2 ? 17 : 18, true);
      else if (pump2) show(16, true);
    }
    const uint8_t transfer = AtomicLoad(f->fuelTransferSwitch);
    if (changed(transfer)) {
      show(19, transfer == 1);
      show(20, transfer == 2);
    }
    // Each lamp has two places two pixels apart, so it moves with its button: 21 and 22 at y 53
    // for a released button, 23 and 24 at y 55 for a pushed-in one.
    for (int k = 0; k < 2; ++k) {
      const uint8_t button = AtomicLoad(f->systems[k].AuxFuelPumpButton),
                    lamp = AtomicLoad(f->systems[k].AuxFuelPumplight);
      if (!changed(static_cast<uint16_t>(button + lamp))) continue;
      show(21 + k, lamp && !button);
      show(23 + k, lamp && button);
    }
  }
  // The byte is a countdown, so it changes on each update while it runs; the picture stays on
  // until it reaches 0.
  for (int k = 0; k < 7; ++k)
    if (changed(c.rating_pressed[k])) show(25 + k, c.rating_pressed[k] != 0);
  if (AHRSSystemData* a = b.AHRS_) {
    for (int u = 0; u < 2; ++u) {
      const auto& out = a->AHRS[u].outputs;
      const uint8_t lamps[4] = {AtomicLoad(out.DGIndicator), AtomicLoad(out.slaveIndicator),
                                AtomicLoad(out.basicIndicator), AtomicLoad(out.alignIndicator)};
      for (int k = 0; k < 4; ++k)
        if (changed(lamps[k])) show(32 + 4 * u + k, lamps[k] != 0);
    }
  }
  if (PCUSystemData* p = b.PCU_) {
    for (int k = 0; k < 2; ++k) {
      const uint8_t guard = c.feather_guard[k], button = AtomicLoad(p->PCUs[k].controls_.featherPumpButtonPressed);
      if (!changed(static_cast<uint16_t>(guard + button))) continue;
      // Either button picture needs the guard at 0. With the guard closed both are hidden and the
      // background shows.
      show(40 + 2 * k, guard == 0 && button);
      show(41 + 2 * k, guard == 0 && !button);
    }
    const uint8_t af = AtomicLoad(p->AutofeatherSelectButtonPressed);
    if (changed(af)) show(44, af != 0);
    for (int k = 0; k < 2; ++k) {
      const uint8_t guard = c.feather_guard[k], button = AtomicLoad(p->PCUs[k].controls_.featherPumpButtonPressed);
      const uint8_t light = AtomicLoad(p->PCUs[k].auxFeatherPumpLight);
      if (!changed(static_cast<uint16_t>(button + light + guard))) continue;
      // All four lamp places are hidden first, so at most one stays lit. The choice goes by guard
      // and button: for the second unit with guard 0, button in and the light on, 51 + 1 = 52 is
      // shown.
      for (int32_t n : {45, 47, 49, 51}) show(n + k, false);
      if (light) show((guard ? (button ? 47 : 45) : (button ? 51 : 49)) + k, true);
    }
    const uint8_t af_light = AtomicLoad(p->AutofeatherSelectLight);
    if (changed(static_cast<uint16_t>(af + af_light))) {
      show(53, af_light && !af);
      show(54, af_light && af);
    }
  }
  if (FDRSystemData* fdr = b.FDR_) {
    const uint8_t led = AtomicLoad(fdr->CVR_status_led);
    if (changed(led)) show(55, led != 0);
  }
  if (EFISSystemData* efis = b.EFISdata_) {
    int k = 0;
    // The second panel's angles start 6 after the first's, the order of kKnobs. The angles are
    // turned into radians here because the angle functions return degrees.
    for (const EFCPControlsType* p : {&efis->EFCP_controls1, &efis->EFCP_controls2}) {
      const uint8_t brg1 = AtomicLoad(p->brg1_selector), brg2 = AtomicLoad(p->brg2_selector),
                    range = AtomicLoad(p->range_selector);
      if (changed(brg1)) c.knob_angle[k] = CntFwdBearing1Angle(brg1) * kDegToRad;
      if (changed(brg2)) c.knob_angle[k + 1] = CntFwdBearing2Angle(brg2) * kDegToRad;
      if (changed(range)) c.knob_angle[k + 2] = CntFwdRangeAngle(range) * kDegToRad;
      const uint16_t levels[3] = {AtomicLoad(p->PFD_brightness), AtomicLoad(p->MFD_brightness),
                                  AtomicLoad(p->WXTERR_Brightness)};
      for (int l = 0; l < 3; ++l)
        if (changed(levels[l])) c.knob_angle[k + 3 + l] = CntFwdBrightnessAngle(levels[l]) * kDegToRad;
      k += 6;
    }
  }
  if (AudioSystemData* audio = b.Audio_) {
    const uint8_t vhf = AtomicLoad(audio->controls.SBYVHF_Control);
    if (changed(vhf)) c.knob_angle[12] = CntFwdVhfControlAngle(vhf) * kDegToRad;
  }
  const uint32_t now = PanelTickCount();
  FlightControlsSystemData* fc = b.FlightControls_;
  struct HandleView {
    CntFwdHandle& handle;
    int32_t first;
    uint8_t* sw;
  };
  // Both handles are stepped here with one shared tick, and so are those of a second installation,
  // whose updates therefore do not make the handles move faster.
  for (HandleView h : {HandleView{c.elevator, 85, fc ? &fc->sensors.ElevatorDisconnect_switch : nullptr},
                       HandleView{c.aileron, 91, fc ? &fc->sensors.AileronDisconnect_switch : nullptr}}) {
    StepCntFwdHandle(h.handle, c.handle_step_tick, now);
    if (changed(static_cast<uint16_t>(h.handle.position))) {
      const int32_t list[3] = {h.first, h.first + 2, h.first + 4};
      // The list holds the pictures for positions 1 to 3. The elevator handle at 2 gives index 1,
      // element 87; a stowed handle gives -1, which matches no picture.
      PanelShowOneOf(gauge, list, h.handle.position - 1);
      // The disconnect switch is 1 only with the handle fully out at 3; all positions on the way
      // write 0. It is written on a change of position, not on every update.
      if (h.sw) AtomicStore(*h.sw, h.handle.position == 3 ? 1 : 0);
    }
  }
  // The visibility and angles set above have to be in place before the records are updated and
  // committed. The redraw flag is set here but not cleared, so it stays 1 for whoever reads it.
  PanelMakeCurrent(inst.frame);
  UpdatePanelElements(gauge, &inst.frame.update_state);
  if (CommitPanelElements(gauge)) CntFwdRedrawFlag = 1;
  // Counts down the latches that the click handlers set to 255 and stops at 0. The state is
  // shared, so each installation's update takes one off.
  auto count_down = [](uint8_t& v) {
    if (v) --v;
  };
  for (uint8_t& v : c.aux_pump_latch) count_down(v);
  for (uint8_t& v : c.feather_latch) count_down(v);
  count_down(c.autofeather_latch);
  for (uint8_t& v : c.rating_pressed) count_down(v);
}

void Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  if (!gauge) return;
  const int n = CntFwdInstance(gauge->parameters);
  // The instance is worked out anew on each call and the header is pointed at that instance's
  // element list, since one gauge header starts out with the list of instance 0.
  Instance& inst = g_fwd.instance[n];
  inst.frame.gauge = gauge;
  gauge->elements_list = inst.elements.list();
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      // The order matters. Old surfaces go first, because SetupScreens overwrites them; the
      // elements are loaded before their pictures are painted and cut; and the CDU windows are
      // painted before CreateSurfaces copies them.
      FreeSurfaces(inst);
      inst.elements.Load(*gauge);
      MarkCduWindows(gauge);
      PanelFreeElements(inst.frame);
      Build(inst, gauge);
      // Forgets the values seen before, since the newly built elements need their visibility set
      // again.
      inst.detector.Clear();
      SetupScreens(inst, n);
      CreateSurfaces(inst, gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE:
      // The flag is 0 or 1: this clear never happens (kept as the panel has it).
      if (WindowVisibleFlags[kWindow30Flag] > 1) inst.detector.Clear();
      // The light map is chosen first, so the records updated at the end of Update already use it.
      LightMapStep(inst);
      Update(inst, gauge);
      break;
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

// The element list given here is only the starting value; Callback replaces it on every call. The
// width is that of the background element.
gauge::GaugeHeader CntFwdPanel_gauge{.gauge_name = "CntFwdPanel_gauge",
                                     .elements_list = g_fwd.instance[0].elements.list(),
                                     .gauge_callback = Callback,
                                     .mouse_rect = CntFwdMouseTable(),
                                     .default_width = 938};

// No text or "p2" gives 0; any other text, an empty string included, gives 1.
int CntFwdInstance(const char* parameters) {
  return parameters && std::strcmp(parameters, "p2") != 0 ? 1 : 0;
}

CntFwdControlState& CntFwdControls() { return g_controls; }

// Positions 0 to 4 give -63 to 63 degrees, with 2 upright. Bearing 2 has the opposite sign,
// matching its click handler, which counts the other way.
float CntFwdBearing1Angle(uint8_t position) { return (position - 2) * 31.5f; }
float CntFwdBearing2Angle(uint8_t position) { return (2 - position) * 31.5f; }
// Position 2 is upright: 0 gives 71.4 degrees and 5 gives -107.1.
float CntFwdRangeAngle(uint8_t position) { return (2 - position) * 35.7f; }
// The factor is 150 / 32768, so level 0 gives 147 degrees, 32768 gives -3 and 65535 about -153.
// The sum is done in double and narrowed at the end.
float CntFwdBrightnessAngle(uint16_t level) {
  return static_cast<float>((32768.0 - level) * 0.00457763671875 - 3.0);
}
float CntFwdVhfControlAngle(uint8_t position) { return position * -30.0f; }

// Moves a handle by at most one position per call, once more than 39.6 ticks have passed since the
// last step, and returns whether it did. From position 1 with motion 1 it goes to 2, then 3, where
// the motion ends; pushing in from 3 takes three steps. The tick is stored only when a step is
// made, so calls in between do not delay the next one.
bool StepCntFwdHandle(CntFwdHandle& handle, uint32_t& last_step_tick, uint32_t now) {
  if (handle.motion == 0 || !(PanelTickDifference(now, last_step_tick) > 39.6)) return false;
  if (handle.motion == 1) {
    if (handle.position < 3) ++handle.position;
    if (handle.position >= 3) handle.motion = 0;
  } else {
    if (handle.position > 0) --handle.position;
    if (handle.position <= 0) handle.motion = 0;
  }
  last_step_tick = now;
  return true;
}

// Both numbers are folded into range instead of being checked: instance 2 means 0, and screen 3
// means 0.
DisplaySurface* CntFwdScreenSurface(int instance, int screen) {
  return &g_fwd.instance[instance & 1].screens[static_cast<size_t>(screen) % 3].surface;
}

// The controls are reset before the surfaces and records of both installations are freed. Showing
// the panel again takes a new install call, which rebuilds them.
void ResetCntFwdPanel() {
  g_controls = CntFwdControlState{};
  CntFwdRedrawFlag = 0;
  for (Instance& i : g_fwd.instance) {
    FreeSurfaces(i);
    PanelFreeElements(i.frame);
    i.frame.update_state = 0;
  }
}
