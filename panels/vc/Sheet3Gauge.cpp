/*
 * Keeps the whole sheet in one static Sheet object and supplies the steps that RunSheetService
 * carries out for the host's gauge services. Post-install loads the pictures, records the
 * instance, stops rendering, builds the surfaces and fills the render slot. From then on the
 * render thread draws through VCSheet3Render and marks finished surfaces, which
 * VCSheet3CopySurfaces brings into the elements. Surfaces and canvas are used from both threads,
 * so the slot must be empty while they are made or dropped. Element numbers tie the tables
 * together: definitions, surface layout, night groups and grid placement.
 */
#include "panels/vc/Sheet3Gauge.h"

#include <cmath>
#include <memory>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FMCSystemData.h"
#include "display/ChangeDetector.h"
#include "display/CduRenderer.h"
#include "display/DisplayBlockPointers.h"
#include "display/HgsPanelDisplay.h"
#include "display/RadioFreqDisplay.h"
#include "display/VectorCanvas.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/PanelWindows.h"
#include "panels/vc/HgsPanelScreen.h"
#include "panels/vc/NightSurfaces3D.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/Sheet3MouseAreas.h"
#include "panels/vc/Sheet3Visibility.h"
#include "platform/gauge/Gauge.h"

namespace {

// Where the definition gives no size, the placeholder's is ours and keeps
// the image clear of its neighbours.
using ElementDef = SheetElementDef;

constexpr int32_t kStatic = gauge::ELEMENT_TYPE_STATIC_IMAGE;
constexpr int32_t kIcon = gauge::ELEMENT_TYPE_ICON;
constexpr int32_t kPanelW = 16, kPanelH = 12;
constexpr int32_t kLampW = 12, kLampH = 10;
// Smaller than the grid's pitch of about 70.8 by 31.25 pixels in VCSheet3PlaceGrid, so
// neighbouring labels do not overlap.
constexpr int32_t kGridW = 62, kGridH = 25;

// Rows of the table below get their element number from their position alone. The night groups and
// kSurfaces refer to those numbers, so a row inserted in the middle would give later elements the
// wrong light or screen.
#define PANEL(resource, x, y) {kIcon, resource, x, y, kSheetPanelImageFlags, kPanelW, kPanelH}
#define LAMP(resource, x, y) {kIcon, resource, x, y, kSheetLampFlags, kLampW, kLampH}

// Elements 0 to 73; the grid labels follow from their resources.
constexpr ElementDef kFixedElements[kVCSheet3FirstGridElement] = {
    {kStatic, 9220, 0, 0, kSheetBackgroundFlags, 1024, 1024},
    // Lit strips, centre forward light.
    {kIcon, 13488, 614, 221, kSheetPanelImageFlags, 64, 2},
    {kIcon, 13488, 614, 198, kSheetPanelImageFlags, 64, 2},
    {kIcon, 13488, 614, 175, kSheetPanelImageFlags, 64, 2},
    {kIcon, 13488, 614, 152, kSheetPanelImageFlags, 64, 2},
    {kIcon, 13488, 614, 129, kSheetPanelImageFlags, 64, 2},
    {kIcon, 13472, 537, 221, kSheetPanelImageFlags, 62, 2},
    {kIcon, 13472, 537, 198, kSheetPanelImageFlags, 62, 2},
    {kIcon, 13472, 537, 175, kSheetPanelImageFlags, 62, 2},
    {kIcon, 13472, 537, 152, kSheetPanelImageFlags, 62, 2},
    {kIcon, 13472, 537, 129, kSheetPanelImageFlags, 62, 2},
    // Panel images, centre forward light.
    PANEL(13344, 683, 126),
    PANEL(13328, 515, 2),
    PANEL(13312, 1, 174),
    PANEL(13392, 1, 581),
    PANEL(13632, 958, 483),
    PANEL(13616, 1001, 256),
    // Panel images, centre aft light.
    PANEL(13568, 830, 322),
    PANEL(13552, 839, 347),
    PANEL(13536, 713, 334),
    PANEL(13520, 844, 264),
    PANEL(13504, 716, 264),
    PANEL(13456, 510, 465),
    PANEL(13456, 510, 450),
    PANEL(13456, 510, 435),
    PANEL(13456, 510, 418),
    PANEL(13440, 494, 334),
    PANEL(13424, 516, 270),
    PANEL(13408, 265, 324),
    PANEL(13376, 5, 479),
    PANEL(13360, 5, 324),
    PANEL(13648, 915, 323),
    PANEL(13664, 510, 401),
    PANEL(13680, 287, 482),
    PANEL(13696, 288, 493),
    // First-officer side, captain side, overhead, centre forward.
    {kIcon, 13600, 722, 421, kSheetPanelImageFlags, 249, 158},
    {kIcon, 13712, 52, 579, kSheetPanelImageFlags, 227, 114},
    {kIcon, 13584, 722, 421, kSheetPanelImageFlags, 249, 158},
    {kIcon, 13728, 286, 544, kSheetPanelImageFlags, 35, 39},
    {kIcon, 13744, 2, 748, kSheetPanelImageFlags, 325, 34},
    {kIcon, 13760, 324, 480, kSheetPanelImageFlags, 282, 187},
    // Lamps and pushbutton lights 41 to 64.
    LAMP(13856, 891, 421),
    LAMP(13856, 818, 323),
    LAMP(13856, 705, 393),
    LAMP(13856, 705, 374),
    LAMP(13840, 843, 204),
    LAMP(13840, 842, 130),
    LAMP(13824, 806, 204),
    LAMP(13824, 805, 130),
    LAMP(13904, 764, 149),
    LAMP(13904, 765, 200),
    LAMP(13920, 810, 171),
    LAMP(13920, 855, 171),
    LAMP(13872, 335, 388),
    LAMP(13872, 406, 388),
    LAMP(13888, 439, 388),
    LAMP(13872, 564, 398),
    LAMP(13872, 634, 398),
    LAMP(13888, 668, 398),
    LAMP(13936, 756, 234),
    LAMP(13952, 724, 233),
    LAMP(13952, 788, 233),
    LAMP(13968, 666, 231),
    LAMP(13968, 700, 231),
    LAMP(14000, 780, 320),
    // HGS panel, standby VHF, ARCDU 1, ARCDU 2, CDU 1, CDU 2.
    {kIcon, 18032, 483, 671, kSheetScreenFlags, 132, 111},
    {kIcon, 18016, 894, 149, kSheetScreenFlags, 77, 37},
    {kIcon, 17984, 821, 581, kSheetScreenFlags, 201, 200},
    {kIcon, 17984, 620, 581, kSheetScreenFlags, 201, 200},
    {kIcon, 18000, 4, 3, kSheetScreenFlags, 251, 160},
    {kIcon, 18000, 261, 3, kSheetScreenFlags, 251, 160},
    // Lamps 71 to 73.
    {kIcon, 13984, 918, 125, kSheetLampFlags, 18, 18},
    {kIcon, 13984, 943, 125, kSheetLampFlags, 18, 18},
    {kIcon, 13984, 967, 125, kSheetLampFlags, 18, 18},
};

#undef PANEL
#undef LAMP

// The grid labels' resources: runs that step down, each from its first
// element on.
int32_t GridResource(int element) {
  struct Run {
    int first_element;
    int32_t first_resource;
    int32_t step;
  };
  // The runs must stay sorted by first element, because the search keeps the last one that has
  // begun. The two runs with step 0 cover a single element each.
  constexpr Run kRuns[] = {{74, 17360, 16}, {88, 17104, 0},   {89, 17088, 0},   {90, 17016, 2},
                           {95, 16992, 16}, {102, 16848, 16}, {116, 16592, 16}, {130, 14800, 16},
                           {144, 14544, 16}, {158, 14288, 16}};
  const Run* run = &kRuns[0];
  for (const Run& r : kRuns)
    if (element >= r.first_element) run = &r;
  // Element 92, for example, falls in the run that starts at 90 with 17016 and step 2, which gives
  // 17016 - 2 * 2 = 17012. The last element, 171, gives 14288 - 13 * 16 = 14080.
  return run->first_resource - (element - run->first_element) * run->step;
}

// Element, width and height of each surface, counting down from element 70: index 3 is element 67,
// ARCDU 1. The screen renderers and the indices in VCSheet3Render follow the same order. The sizes
// are kept apart from the placeholders' sizes and can differ: element 65 is 132 by 111 in its
// definition and 132 by 113 here.
constexpr SheetSurfaceLayout kSurfaces[kVCSheet3SurfaceCount] = {
    {70, 251, 160}, {69, 251, 160}, {68, 200, 200}, {67, 200, 200}, {66, 77, 37}, {65, 132, 113},
};

constexpr VCSheet3Renderers kDefaultRenderers{
    {RenderCdu2, RenderCdu1, RenderArcdu2, RenderArcdu1}, RenderRadioFreqDisplay, RenderHgsPanel};

// The one object behind the gauge header and the functions below. Its address must not change,
// since the gauge header points at element_list, which in turn points into the same object.
struct Sheet {
  gauge::ElementHeader elements[kVCSheet3ElementCount];
  gauge::ElementHeader* element_list = &elements[0];
  DisplaySurface surfaces[kVCSheet3SurfaceCount];
  // Declared after the surfaces, so that at destruction the canvas goes before the surface it
  // draws on.
  std::unique_ptr<VectorCanvas> hgs_canvas;
  SheetInstances instances;
  VCSheet3Renderers renderers = kDefaultRenderers;
};

// Grid elements start at 0, 0, because VCSheet3PlaceGrid gives them their positions when the sheet
// is connected to its window.
SheetElementDef DefinitionOf(int element) {
  return element < kVCSheet3FirstGridElement
             ? kFixedElements[element]
             : ElementDef{kIcon, GridResource(element), 0, 0, kSheetLampFlags, kGridW, kGridH};
}

// The element headers are there from load on; their pictures come with the
// gauge's first install, as the host loads an element's bitmap only then.
Sheet& TheSheet() {
  // A local static is built at the first call, so VC_sheet3_gauges can take an address from it
  // during static initialisation whatever the order of the files. The second static makes the
  // linking of the headers run once; the comma expression merely gives it a value to hold.
  static Sheet sheet;
  static const bool is_linked = (LinkSheetElements(sheet.elements, kVCSheet3ElementCount, DefinitionOf), true);
  (void)is_linked;
  return sheet;
}

std::span<DisplaySurface> Surfaces() { return TheSheet().surfaces; }

bool IsWindowVisible(int flag) { return AtomicLoad(WindowVisibleFlags[flag]) != 0; }

// The page writer of FMS unit n holds its screen while it builds a page.
bool IsCduScreenHeld(int unit) {
  // Without an FMC block no page writer can hold the screen, so the answer is false and the CDU is
  // drawn.
  FMCSystemData* fmc = LoadDisplayPointer(DisplayBlocks().FMC_);
  return fmc && AtomicLoad(fmc->FMC[unit].interfce.writer_busy) != 0;
}

// Draws one screen if it has a renderer and its surface is free. The surface is marked ready only
// when the renderer returns true, so a pass that produced no picture is not offered for copying.
void DrawScreen(DisplaySurface& s, PopupDisplayRenderer renderer) {
  if (!renderer || !IsSheetSurfaceFree(s)) return;
  if (renderer(s.memory_dc, s.graphics, &s, 0, kDisplayVariantVirtualCockpit)) MarkSheetSurfaceReady(s);
}

void VisibilityStep() { VCSheet3UpdateVisibility(SheetFirstElement(TheSheet().instances)); }

void PostInstall(gauge::GaugeHeader* gauge) {
  // The sheet's own header reloads the pictures at each install; another gauge header sharing the
  // elements loads them only if they are still missing.
  if (gauge == &VC_sheet3_gauges || !HasSheetPictures(TheSheet().elements)) LoadVCSheet3Elements();
  InstallSheetInstance(TheSheet().instances, gauge);
  // A repeated install finds the render slot filled from the time before. It has to be emptied
  // before the surfaces and the canvas are replaced, or a pass could draw on them meanwhile.
  VCSheet3StopRender();
  VCSheet3CreateSurfaces(SheetFirstElement(TheSheet().instances));
  // The night groups point into the electrical block, so without it neither they nor the first
  // visibility pass are set up.
  if (ModuleBlocks().electricsData_) {
    // Removing the gauge first keeps a repeated install from registering its elements twice.
    NightSurfaces3DRemoveGauge(gauge);
    VCSheet3RegisterNightSurfaces(gauge);
    VisibilityStep();
  }
  // The next pass then treats every value as changed.
  Sheet3ChangeDetector.Clear();
}

}  // namespace

uint8_t VCSheet3GridStates[kVCSheet3GridCount] = {};

// The element list is passed as the address of a pointer, which is why Sheet keeps element_list
// beside the array itself.
gauge::GaugeHeader VC_sheet3_gauges{"VC_sheet3_gauges", &TheSheet().element_list, VCSheet3Callback,
                                    Sheet3MouseAreaTable, 0, 0, 0, 0, 0, nullptr, nullptr};

void LoadVCSheet3Elements() { LoadSheetElements(TheSheet().elements, kVCSheet3ElementCount, DefinitionOf); }

DisplaySurface* VCSheet3Surfaces() { return TheSheet().surfaces; }
SheetInstances& VCSheet3Instances() { return TheSheet().instances; }
VectorCanvas* VCSheet3HgsCanvas() { return TheSheet().hgs_canvas.get(); }
VCSheet3Renderers& VCSheet3DisplayRenderers() { return TheSheet().renderers; }
void ResetVCSheet3Renderers() { TheSheet().renderers = kDefaultRenderers; }

void VCSheet3Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  // Only the steps particular to this sheet are named here; which of them runs for a service_id is
  // decided in RunSheetService. The instances are passed by address, so that it works on the
  // sheet's own list.
  const SheetServiceSteps steps{.instances = &TheSheet().instances,
                                .post_install = PostInstall,
                                .visibility = VisibilityStep,
                                .copy_surfaces = VCSheet3CopySurfaces,
                                .stop_render = VCSheet3StopRender,
                                .connect_to_window = VCSheet3PlaceGrid};
  RunSheetService(steps, gauge, service_id);
}

// Expects an empty render slot, which PostInstall ensures by calling VCSheet3StopRender first. The
// elements reached from first supply the targets that kSurfaces names by number.
void VCSheet3CreateSurfaces(gauge::ElementHeader* first) {
  Sheet& sheet = TheSheet();
  // The slot is filled only once the canvas exists: a render pass may run at
  // once.
  CreateSheetSurfaces(Surfaces(), kSurfaces, first, kRenderSlotVcSheet3, nullptr);
  sheet.hgs_canvas = MakeHgsPanelCanvas(sheet.surfaces[kVCSheet3HgsSurface]);
  DisplayRenderThread::FillRenderSlot(kRenderSlotVcSheet3, VCSheet3Render);
}

void VCSheet3StopRender() {
  // The slot is emptied (and no pass runs) before the canvas goes.
  DisplayRenderThread::EmptyRenderSlot(kRenderSlotVcSheet3);
  TheSheet().hgs_canvas.reset();
  // Comes last, because the canvas lies over surface 5 and must be gone before the surfaces are
  // dealt with.
  StopSheetRender(kRenderSlotVcSheet3, Surfaces());
}

// One pass of the display render thread. A screen that is skipped, because its window is open, its
// page is being written or its surface is not free, is simply tried again in a later pass.
void VCSheet3Render() {
  Sheet& sheet = TheSheet();
  DisplaySurface* s = sheet.surfaces;
  // While the host shows its centre-forward (30) or centre-aft (40) console
  // window, that window draws the same screens; the sheet leaves them.
  if (!IsWindowVisible(kWindow30Flag)) {
    // The numbers run in opposite directions: surface 0 is CDU 2, which is FMC unit 1, and surface
    // 1 is CDU 1, which is unit 0.
    if (!IsCduScreenHeld(1)) DrawScreen(s[0], sheet.renderers.screens[0]);
    if (!IsCduScreenHeld(0)) DrawScreen(s[1], sheet.renderers.screens[1]);
  }
  if (!IsWindowVisible(kWindow40Flag)) {
    DrawScreen(s[2], sheet.renderers.screens[2]);
    DrawScreen(s[3], sheet.renderers.screens[3]);
    // The radio renderer has its own signature without a surface argument, so the checks of
    // DrawScreen are repeated here in the same order.
    if (sheet.renderers.radio && IsSheetSurfaceFree(s[4]) &&
        sheet.renderers.radio(s[4].memory_dc, s[4].graphics, 0, kDisplayVariantVirtualCockpit))
      MarkSheetSurfaceReady(s[4]);
    DrawHgsPanelWhenDue(s[kVCSheet3HgsSurface], sheet.hgs_canvas.get(), sheet.renderers.hgs);
  }
  // Reached in each pass, also when both console windows are open and nothing was drawn.
  EndSheetRenderPass(Surfaces());
}

// Uses the same layout as the creation, so a surface goes back into the element it was made from.
void VCSheet3CopySurfaces(gauge::ElementHeader* first) { CopySheetSurfaces(Surfaces(), kSurfaces, first); }

void VCSheet3RegisterNightSurfaces(gauge::GaugeHeader* gauge) {
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  if (!electrics) return;
  // Addresses are taken rather than values, so the registered groups refer to the live light
  // levels in the block.
  const uint8_t* fwd = &electrics->lights.CENTER_FWD_light;
  const uint8_t* aft = &electrics->lights.CENTER_AFT_light;
  const uint8_t* fo = &electrics->lights.FOSIDE_light;
  const uint8_t* cpt = &electrics->lights.CPTSIDE_light;
  const uint8_t* oh = &electrics->lights.OH_light;
  const uint8_t* level = &PanelBrightnessLevel;
  // First element, last element (inclusive) and the level that lights them. The background,
  // element 0, and the screens, 65 to 70, belong to no group. Elements 35 and 37 cover the same
  // rectangle but follow different sides' lights, so they need separate entries.
  const SheetNightGroup groups[] = {
      {1, 16, fwd},  {40, 40, fwd}, {17, 34, aft},   {36, 36, fo},    {35, 35, fo},
      {37, 37, cpt}, {38, 39, oh},  {41, 64, level}, {71, 73, level}, {74, 171, level},
  };
  RegisterSheetNightSurfaces(gauge, groups);
}

void VCSheet3UpdateVisibility(gauge::ElementHeader* first) { UpdateVCSheet3Elements(first); }

void VCSheet3PlaceGrid(gauge::ElementHeader* first) {
  for (int i = 0; i < kVCSheet3GridRows; ++i) {
    for (int j = 0; j < kVCSheet3GridColumns; ++j) {
      const int k = i * kVCSheet3GridColumns + j;
      // Set before the element is looked up, so the state is reset even where the gauge has no
      // such element.
      VCSheet3GridStates[k] = 255;
      gauge::ElementHeader* e = GetGaugeElement(first, kVCSheet3FirstGridElement + k);
      if (!e) continue;
      // Columns run from right to left: j = 0 gives 8 + 13 * 70.84616 = 929.00008, cut to 929, and
      // j = 13 gives 8. The fraction is dropped only after the multiplication, so rounding errors
      // do not add up across the columns.
      e->x = static_cast<int32_t>(std::trunc(8 + (13 - j) * 70.84616));
      // Rows run towards smaller y: i = 0 gives 792 + 187.5 = 979.5, cut to 979, and i = 6 gives
      // 792. Element 74 therefore sits at 929, 979 and element 171 at 8, 792.
      e->y = static_cast<int32_t>(std::trunc(792 + (6 - i) * 31.25));
    }
  }
}
