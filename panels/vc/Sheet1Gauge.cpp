#include "panels/vc/Sheet1Gauge.h"

#include <algorithm>

#include "blocks/AirdataSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "display/ChangeDetector.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/PopupRenderers.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/NightSurfaces3D.h"
#include "panels/vc/Sheet1MouseAreas.h"
#include "platform/gauge/Gauge.h"

namespace {

// The placeholders' sizes are ours: each screen fits its place on the
// 1024 x 1024 sheet with its window's aspect.
using ElementDef = SheetElementDef;

constexpr int32_t kStatic = gauge::ELEMENT_TYPE_STATIC_IMAGE;
constexpr int32_t kIcon = gauge::ELEMENT_TYPE_ICON;
constexpr uint32_t kGlareshieldImageFlags = 0x60000010;
// Panel images and lamps: small placeholder sizes that keep them clear of
// their neighbours.
constexpr int32_t kPanelW = 24, kPanelH = 16;
constexpr int32_t kLampW = 16, kLampH = 12;
// The large screens in 1002 x 1336 (3 : 4); the engine display has only the
// room between the MFD and the sheet's right edge above its lamps.
constexpr int32_t kScreenW = 350, kScreenH = 466;
constexpr int32_t kEdW = 237, kEdH = 316;
// The standby instrument in 200 x 196, left of the sheet's edge.
constexpr int32_t kStbyW = 175, kStbyH = 171;
constexpr int32_t kClockW = 49, kClockH = 13;

constexpr ElementDef kElements[kVCSheet1ElementCount] = {
    {kStatic, 9220, 0, 0, kSheetBackgroundFlags, 1024, 1024},
    // Lit by the captain-side light.
    {kIcon, 17536, 772, 407, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 17540, 410, 940, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 17542, 634, 996, kSheetPanelImageFlags, kPanelW, kPanelH},
    // Lit by the first-officer-side light.
    {kIcon, 17544, 574, 940, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 17548, 486, 983, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 17552, 880, 497, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 17554, 922, 316, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 17556, 956, 399, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 17560, 963, 443, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 17564, 870, 394, kSheetPanelImageFlags, kPanelW, kPanelH},
    // Lit by the glareshield light.
    {kIcon, 9923, 844, 785, kSheetPanelImageFlags, kPanelW, kPanelH},
    {kIcon, 9933, 773, 704, kGlareshieldImageFlags, kPanelW, kPanelH},
    // Lamps 13 to 30.
    {kIcon, 17872, 983, 546, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17856, 897, 546, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17856, 942, 546, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17840, 994, 477, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17824, 994, 457, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17808, 993, 438, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17799, 874, 372, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17776, 829, 372, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17760, 786, 372, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17744, 875, 349, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17728, 830, 349, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17712, 786, 349, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17696, 872, 327, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17680, 827, 327, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17664, 782, 327, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17888, 741, 930, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17892, 985, 977, kSheetLampFlags, kLampW, kLampH},
    {kIcon, 17896, 989, 997, kSheetLampFlags, kLampW, kLampH},
    // PFD1, MFD1, ED, MFD2, PFD2, standby.
    {kIcon, 17920, 11, 0, kSheetScreenFlags, kScreenW, kScreenH},
    {kIcon, 17936, 412, 0, kSheetScreenFlags, kScreenW, kScreenH},
    {kIcon, 17952, 777, 0, kSheetScreenFlags, kEdW, kEdH},
    {kIcon, 17936, 414, 469, kSheetScreenFlags, kScreenW, kScreenH},
    {kIcon, 17920, 11, 514, kSheetScreenFlags, kScreenW, kScreenH},
    {kIcon, 17968, 847, 594, kSheetScreenFlags, kStbyW, kStbyH},
    // The digit windows of clock 0, then of clock 1.
    {kIcon, 9927, 772, 591, kSheetScreenFlags, kClockW, kClockH},
    {kIcon, 9927, 772, 618, kSheetScreenFlags, kClockW, kClockH},
    {kIcon, 9927, 771, 644, kSheetScreenFlags, kClockW, kClockH},
    {kIcon, 9927, 771, 671, kSheetScreenFlags, kClockW, kClockH},
};

constexpr int32_t kLargeW = 1002, kLargeH = 1336;
constexpr SheetSurfaceLayout kSurfaces[kVCSheet1SurfaceCount] = {
    {31, kLargeW, kLargeH}, {32, kLargeW, kLargeH}, {33, kLargeW, kLargeH}, {34, kLargeW, kLargeH},
    {35, kLargeW, kLargeH}, {36, 200, 196},        {37, 49, 13},           {38, 49, 13},
    {39, 49, 13},           {40, 49, 13},
};
constexpr int kScreenSurfaces = 6;
constexpr int kFirstClockSurface = 6;

constexpr VCSheet1Renderers kDefaultRenderers{{RenderPfd1, RenderMfd1, RenderEd, RenderMfd2, RenderPfd2, RenderStby},
                                             RenderClock};

struct Sheet {
  gauge::ElementHeader elements[kVCSheet1ElementCount];
  gauge::ElementHeader* element_list = &elements[0];
  DisplaySurface surfaces[kVCSheet1SurfaceCount];
  SheetInstances instances;
  VCSheet1Renderers renderers = kDefaultRenderers;
};

SheetElementDef DefinitionOf(int element) { return kElements[element]; }

// The element headers are there from load on; their pictures come with the
// gauge's first install, as the host loads an element's bitmap only then.
Sheet& TheSheet() {
  static Sheet sheet;
  static const bool is_linked = (LinkSheetElements(sheet.elements, kVCSheet1ElementCount, DefinitionOf), true);
  (void)is_linked;
  return sheet;
}

std::span<DisplaySurface> Surfaces() { return TheSheet().surfaces; }

// In the order of the visibility pass (one detector position each).
const SheetLampRow kLamps[kVCSheet1LampCount] = {
    SHEET_LAMP(13, Hydraulical_, outs_.N3_FSW_LIGHT),
    SHEET_LAMP(14, Hydraulical_, outs_.stby_hydr_ON_indicator),
    SHEET_LAMP(15, Hydraulical_, outs_.PTU_Operating_light),
    SHEET_LAMP(16, EGPWS_, GPWS_FLAPS_35_onscreen),
    SHEET_LAMP(17, EGPWS_, GPWS_FLAPS_15_onscreen),
    SHEET_LAMP(18, EGPWS_, GPWS_FLAPS_10_onscreen),
    SHEET_LAMP(19, FlightControls_, out.gearR_unsafe_ind),
    SHEET_LAMP(20, FlightControls_, out.gearC_unsafe_ind),
    SHEET_LAMP(21, FlightControls_, out.gearL_unsafe_ind),
    SHEET_LAMP(22, FlightControls_, out.gearR_locked_ind),
    SHEET_LAMP(23, FlightControls_, out.gearC_locked_ind),
    SHEET_LAMP(24, FlightControls_, out.gearL_locked_ind),
    SHEET_LAMP(25, FlightControls_, out.gearR_open_ind),
    SHEET_LAMP(26, FlightControls_, out.gearC_open_ind),
    SHEET_LAMP(27, FlightControls_, out.gearL_open_ind),
    SHEET_LAMP(28, FlightControls_, out.GearLightOn),
    SHEET_LAMP(29, airData_, output_pitotStaticIsolationValveLightNorm),
    SHEET_LAMP(30, airData_, output_pitotStaticIsolationValveLightIsol),
};

void VisibilityStep() {
  VCSheet1UpdateVisibility(SheetFirstElement(TheSheet().instances));
  CountDownLatchHold(VCSheet1LatchHoldCountdown);
}

void PostInstall(gauge::GaugeHeader* gauge) {
  VCSheet1StopRender();
  if (gauge == &VC_sheet1_gauges || !HasSheetPictures(TheSheet().elements)) LoadVCSheet1Elements();
  VCSheet1CreateSurfaces(GaugeFirstElement(gauge));
  InstallSheetInstance(TheSheet().instances, gauge);
  if (ModuleBlocks().electricsData_) {
    NightSurfaces3DRemoveGauge(gauge);
    VCSheet1RegisterNightSurfaces(gauge);
    VisibilityStep();
  }
  // The first pre-update after an install then sets every lamp.
  Sheet1ChangeDetector.Clear();
}

uint8_t Channel(uint16_t word, int shift) { return static_cast<uint8_t>((word >> shift) & 31); }

}  // namespace

LatchHoldCountdown VCSheet1LatchHoldCountdown = 0;

gauge::GaugeHeader VC_sheet1_gauges{"VC_sheet1_gauges", &TheSheet().element_list, VCSheet1Callback,
                                    VCSheet1MouseAreaTable, 0, 0, 0, 0, 0, nullptr, nullptr};

void LoadVCSheet1Elements() { LoadSheetElements(TheSheet().elements, kVCSheet1ElementCount, DefinitionOf); }

DisplaySurface* VCSheet1Surfaces() { return TheSheet().surfaces; }
SheetInstances& VCSheet1Instances() { return TheSheet().instances; }
VCSheet1Renderers& VCSheet1DisplayRenderers() { return TheSheet().renderers; }
void ResetVCSheet1Renderers() { TheSheet().renderers = kDefaultRenderers; }

void VCSheet1Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  const SheetServiceSteps steps{.instances = &TheSheet().instances,
                                .post_install = PostInstall,
                                .visibility = VisibilityStep,
                                .copy_surfaces = VCSheet1CopySurfaces,
                                .stop_render = VCSheet1StopRender};
  RunSheetService(steps, gauge, service_id);
}

void VCSheet1CreateSurfaces(gauge::ElementHeader* first) {
  CreateSheetSurfaces(Surfaces(), kSurfaces, first, kRenderSlotVcSheet1, VCSheet1Render);
}

void VCSheet1StopRender() { StopSheetRender(kRenderSlotVcSheet1, Surfaces()); }

LightingColour VCSheet1ClockColour(uint16_t ambient, uint8_t glareshield_light) {
  auto base = [](uint8_t channel) {
    const int32_t level = std::min<int32_t>(channel * 20, 255);
    return static_cast<uint8_t>(std::max<int32_t>(static_cast<int32_t>(level * 0.48), 60));
  };
  LightingColour c{base(Channel(ambient, 10)), base(Channel(ambient, 5)), base(Channel(ambient, 0))};
  if (glareshield_light != 0) {
    const int32_t l = std::min<int32_t>(static_cast<int32_t>(glareshield_light * 1.3), 255);
    // The glareshield light is a warm white: less red than green and blue.
    c.red = static_cast<uint8_t>(std::max<int32_t>(c.red, l * 178 / 256));
    c.green = static_cast<uint8_t>(std::max<int32_t>(c.green, l * 202 / 256));
    c.blue = static_cast<uint8_t>(std::max<int32_t>(c.blue, l * 202 / 256));
  }
  return c;
}

void VCSheet1Render() {
  Sheet& sheet = TheSheet();
  DisplaySurface* s = sheet.surfaces;
  // While the host shows its main panel window the virtual cockpit is out of
  // sight: nothing is drawn and the elements keep their last pictures.
  if (!IsMainPanelWindowVisible()) {
    for (int i = 0; i < kScreenSurfaces; ++i)
      DrawSheetSurface(s[i], sheet.renderers.screens[i], kDisplayVariantVirtualCockpit);
    const ElectricalSystemData* electrics = LoadDisplayPointer(DisplayBlocks().electricsData_);
    const uint8_t glareshield = electrics ? AtomicLoad(electrics->lights.GLARESHIELD_light) : 0;
    const LightingColour colour =
        VCSheet1ClockColour(AtomicLoad(AmbientLightColour), glareshield);
    // Both windows of a clock change together, so a clock draws only when
    // the host has taken both.
    for (uint8_t clock = 0; clock < kClockCount; ++clock) {
      DisplaySurface& upper = s[kFirstClockSurface + 2 * clock];
      DisplaySurface& lower = s[kFirstClockSurface + 2 * clock + 1];
      if (!sheet.renderers.clock || !IsSheetSurfaceFree(upper) || !IsSheetSurfaceFree(lower)) continue;
      if (!sheet.renderers.clock(upper.memory_dc, lower.memory_dc, upper.graphics, lower.graphics, clock, colour, 0))
        continue;
      MarkSheetSurfaceReady(upper);
      MarkSheetSurfaceReady(lower);
    }
  }
  EndSheetRenderPass(Surfaces());
}

void VCSheet1CopySurfaces(gauge::ElementHeader* first) { CopySheetSurfaces(Surfaces(), kSurfaces, first); }

void VCSheet1RegisterNightSurfaces(gauge::GaugeHeader* gauge) {
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  if (!electrics) return;
  const uint8_t* fo = &electrics->lights.FOSIDE_light;
  const uint8_t* cpt = &electrics->lights.CPTSIDE_light;
  const uint8_t* glareshield = &electrics->lights.GLARESHIELD_light;
  const SheetNightGroup groups[] = {
      {4, 5, fo}, {1, 3, cpt}, {6, 10, fo}, {11, 12, glareshield}, {13, 30, &PanelBrightnessLevel},
  };
  RegisterSheetNightSurfaces(gauge, groups);
}

void VCSheet1UpdateVisibility(gauge::ElementHeader* first) {
  Sheet1ChangeDetector.StartPass();
  UpdateSheetLamps(Sheet1ChangeDetector, first, kLamps);
}
