#include "panels/vc/Sheet2Gauge.h"

#include <algorithm>
#include <iterator>

#include "blocks/ElectricalSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/MouseAreaTable.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/NightSurfaces3D.h"
#include "panels/vc/Sheet2MouseAreas.h"
#include "panels/vc/Sheet2Visibility.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int32_t kLampW = 16, kLampH = 12;
// Panel images cover their control, but never more than this.
constexpr int32_t kPanelMaxW = 48, kPanelMaxH = 48;

// The controls the panel images cover (sheet pixels): first the glareshield's
// (elements 2 to 30), then the overhead and pedestal ones (elements 32 to
// 167, taken round again where there are more images than controls).
constexpr MouseAreaRect kGlareshieldImageAreas[] = {
    {5, 74, 83, 28},    {48, 106, 36, 36},  {158, 96, 36, 36},  {200, 97, 36, 36},  {241, 97, 36, 36},
    {324, 97, 36, 36},  {144, 138, 96, 31}, {104, 431, 97, 30}, {145, 187, 61, 61}, {288, 188, 61, 59},
    {212, 192, 66, 53}, {216, 273, 16, 28}, {200, 345, 59, 59}, {267, 347, 51, 59}, {243, 273, 51, 52},
    {131, 272, 51, 51}, {7, 293, 40, 28},   {7, 324, 40, 28},   {7, 356, 40, 28},   {7, 387, 40, 28},
    {7, 419, 40, 28},   {55, 293, 40, 28},  {55, 324, 40, 28},  {55, 356, 40, 28},  {55, 387, 40, 28},
    {55, 419, 40, 28},  {128, 329, 40, 28}, {128, 361, 40, 28}, {128, 397, 40, 28},
};
constexpr MouseAreaRect kOverheadImageAreas[] = {
    {336, 330, 38, 34}, {378, 330, 38, 28}, {336, 372, 38, 28}, {378, 372, 38, 28}, {346, 172, 37, 36},
    {346, 212, 37, 36}, {346, 252, 37, 36}, {366, 4, 38, 36},   {326, 5, 37, 36},   {207, 413, 83, 28},
    {534, 299, 17, 17}, {552, 298, 16, 17}, {569, 298, 16, 17}, {586, 298, 16, 17}, {603, 298, 17, 17},
    {621, 298, 16, 18}, {636, 298, 17, 17}, {535, 315, 15, 15}, {810, 379, 49, 49}, {876, 379, 49, 49},
    {32, 850, 45, 45},  {102, 948, 50, 50}, {694, 764, 48, 49}, {696, 944, 43, 41}, {628, 946, 53, 54},
    {86, 204, 20, 20},  {86, 225, 20, 20},  {347, 661, 36, 36}, {739, 27, 41, 41},  {786, 27, 41, 41},
    {835, 27, 41, 41},  {884, 27, 41, 41},  {122, 638, 106, 25}, {914, 863, 106, 25}, {249, 954, 44, 24},
    {18, 160, 20, 19},  {44, 225, 20, 20},  {1, 162, 7, 7},     {9, 162, 7, 7},     {1, 170, 7, 7},
    {9, 170, 7, 7},     {2, 183, 20, 20},   {23, 183, 20, 20},  {44, 183, 20, 20},  {2, 204, 20, 20},
    {23, 204, 20, 20},  {44, 204, 20, 20},  {2, 225, 20, 20},   {23, 225, 20, 20},  {65, 183, 20, 20},
    {65, 204, 20, 20},  {65, 225, 20, 20},  {86, 183, 20, 20},  {348, 643, 16, 14}, {388, 643, 25, 16},
    {304, 254, 39, 32}, {280, 99, 39, 32},  {238, 647, 25, 17}, {263, 647, 25, 17}, {289, 647, 25, 17},
    {309, 647, 25, 17}, {327, 647, 17, 14},
};

struct Place {
  int32_t x, y;
};
// Lamps 168 to 274, each on the control (or the lamp group's tooltip area)
// it belongs to: upper and lower lamps of one button one above the other,
// the two lamps of an engage button side by side.
constexpr Place kLampPlaces[] = {
    // Propeller ground range, stick pushers, shutoff buttons.
    {10, 108}, {30, 108}, {50, 108}, {368, 6}, {328, 7}, {338, 332}, {380, 332}, {338, 374}, {380, 374},
    {160, 98}, {328, 25}, {338, 348}, {380, 344}, {338, 386}, {380, 386}, {160, 116},
    // EGPWS, engage buttons, terrain inhibit, master lamps, fire, disconnect, roll advisories.
    {202, 99}, {348, 174}, {243, 99}, {348, 214}, {130, 331}, {130, 363}, {130, 399}, {150, 331}, {150, 363},
    {150, 399}, {326, 99}, {348, 254}, {106, 433}, {146, 140}, {7, 76}, {209, 415}, {306, 256}, {282, 101},
    {398, 332}, {358, 374},
    // 204 to 213: fuel and hydraulic shutoff valves.
    {286, 758}, {336, 758}, {285, 805}, {386, 758}, {404, 805}, {286, 774}, {336, 774}, {285, 819}, {386, 774},
    {404, 819},
    // 214 to 220: aft baggage vents, bottles.
    {696, 766}, {716, 766}, {34, 852}, {124, 640}, {144, 640}, {916, 865}, {936, 865},
    // 221 to 227: APU panel.
    {741, 29}, {741, 49}, {788, 29}, {837, 29}, {837, 49}, {886, 29}, {886, 49},
    // 228 to 241: de-ice boots.
    {688, 126}, {705, 126}, {722, 126}, {739, 126}, {756, 126}, {773, 126}, {712, 279}, {744, 279}, {776, 279},
    {808, 279}, {840, 279}, {872, 279}, {904, 279}, {936, 279},
    // 242 to 249: propeller de-ice, intakes.
    {777, 323}, {878, 323}, {812, 381}, {878, 381}, {812, 397}, {878, 397}, {812, 413}, {878, 413},
    // 250 to 257: fire handles, APU bottle and fire, detection loops.
    {184, 640}, {956, 865}, {54, 852}, {104, 950}, {195, 850}, {411, 850}, {320, 850}, {536, 850},
    // 258 to 267: baggage smoke, extinguishers, bottles; APU bottle low and fault.
    {696, 782}, {698, 946}, {716, 782}, {718, 946}, {652, 884}, {670, 884}, {652, 900}, {670, 900}, {34, 868},
    {104, 966},
    // 268 to 274: pressurisation fault, engine start, flaps override, audio, ELT test.
    {417, 9}, {349, 663}, {349, 679}, {251, 956}, {600, 600}, {620, 600}, {891, 678},
};
static_assert(std::size(kLampPlaces) == kVCSheet2LampCount);
static_assert(std::size(kGlareshieldImageAreas) == kVCSheet2FirstOverheadElement - 2);

struct Sheet {
  gauge::ElementHeader elements[kVCSheet2ElementCount];
  gauge::ElementHeader* element_list = &elements[0];
  SheetInstances instances;
  CSystem* host_connector = nullptr;
};

SheetElementDef DefinitionOf(int i) {
  if (i == 0) return {gauge::ELEMENT_TYPE_STATIC_IMAGE, 9220, 0, 0, kSheetBackgroundFlags, 1024, 1024};
  if (i < kVCSheet2FirstLampElement) {
    const bool is_glareshield = i < kVCSheet2FirstOverheadElement;
    const int k = is_glareshield ? i - 2 : i - 32;
    const MouseAreaRect r = i == 1    ? MouseAreaRect{166, 63, 24, 16}
                            : i == 31 ? MouseAreaRect{752, 736, 24, 16}
                            : is_glareshield
                                ? kGlareshieldImageAreas[k]
                                : kOverheadImageAreas[k % std::size(kOverheadImageAreas)];
    const int32_t resource = is_glareshield ? 9264 + (i - 1) : 12032 + (i - kVCSheet2FirstOverheadElement);
    return {gauge::ELEMENT_TYPE_ICON, resource,        r.x, r.y, kSheetPanelImageFlags, std::min(r.width, kPanelMaxW),
            std::min(r.height, kPanelMaxH)};
  }
  const int k = i - kVCSheet2FirstLampElement;
  const int32_t resource = i == kVCSheet2ElementCount - 1 ? 12792 : 9728 + k;
  return {gauge::ELEMENT_TYPE_ICON, resource, kLampPlaces[k].x, kLampPlaces[k].y, kSheetLampFlags, kLampW, kLampH};
}

// The element headers are there from load on; their pictures come with the
// gauge's first install, as the host loads an element's bitmap only then.
Sheet& TheSheet() {
  static Sheet sheet;
  static const bool is_linked = (LinkSheetElements(sheet.elements, kVCSheet2ElementCount, DefinitionOf), true);
  (void)is_linked;
  return sheet;
}

void PostInstall(gauge::GaugeHeader* gauge) {
  if (gauge == &VC_sheet2_gauges || !HasSheetPictures(TheSheet().elements)) LoadVCSheet2Elements();
  InstallSheetInstance(TheSheet().instances, gauge);
  if (ModuleBlocks().electricsData_) {
    NightSurfaces3DRemoveGauge(gauge);
    VCSheet2RegisterNightSurfaces(gauge);
    VCSheet2UpdateVisibility();
  }
  // The first pre-update after an install then writes every lamp.
  Sheet2ChangeDetector.Clear();
}

}  // namespace

LatchHoldCountdown VCSheet2LatchHoldCountdown = 0;

gauge::GaugeHeader VC_sheet2_gauges{"VC_sheet2_gauges", &TheSheet().element_list, VCSheet2Callback,
                                    VCSheet2MouseAreaTable, 0, 0, 0, 0, 0, nullptr, nullptr};

void LoadVCSheet2Elements() { LoadSheetElements(TheSheet().elements, kVCSheet2ElementCount, DefinitionOf); }

SheetInstances& VCSheet2Instances() { return TheSheet().instances; }
CSystem* VCSheet2HostConnector() { return TheSheet().host_connector; }
void ResetVCSheet2HostConnector() { TheSheet().host_connector = nullptr; }

void VCSheet2Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  // Taken before the service is looked at, so that every handler called
  // after any callback finds the connector the base object has now.
  if (const ModuleContext* module = CurrentModuleContext())
    if (module->fsx_connector) TheSheet().host_connector = module->fsx_connector;
  // No screens: nothing to copy before a draw, no rendering to stop.
  const SheetServiceSteps steps{
      .instances = &TheSheet().instances, .post_install = PostInstall, .visibility = VCSheet2UpdateVisibility};
  RunSheetService(steps, gauge, service_id);
}

void VCSheet2RegisterNightSurfaces(gauge::GaugeHeader* gauge) {
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  if (!electrics) return;
  const SheetNightGroup groups[] = {
      {1, kVCSheet2FirstOverheadElement - 1, &electrics->lights.GLARESHIELD_light},
      {kVCSheet2FirstOverheadElement, kVCSheet2FirstLampElement - 1, &electrics->lights.OH_light},
      {kVCSheet2FirstLampElement, kVCSheet2ElementCount - 1, &PanelBrightnessLevel},
  };
  RegisterSheetNightSurfaces(gauge, groups);
}

void VCSheet2UpdateVisibility() {
  gauge::ElementHeader* first = SheetFirstElement(TheSheet().instances);
  Sheet2ChangeDetector.StartPass();
  UpdateVCSheet2ElementsB(first);
  UpdateVCSheet2Elements(first);
  CountDownLatchHold(VCSheet2LatchHoldCountdown);
}
