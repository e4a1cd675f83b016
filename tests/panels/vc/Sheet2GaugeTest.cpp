// The second cockpit sheet's frame and lamp pass: elements, callback order,
// night registration, the 107 lamp entries on the change detector, the
// computed flap-override lamp and the held-button countdowns.
#include "panels/vc/Sheet2Gauge.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/PCUSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/NightSurfaces3D.h"
#include "panels/vc/Sheet2Visibility.h"
#include "platform/gauge/Gauge.h"

namespace sheet2_gauge_test {
namespace {

// Both bounds are inclusive, so the loops over the lamps run with <= and also reach the last
// element of the chain.
constexpr int kFirstLamp = kVCSheet2FirstLampElement;
constexpr int kLastLamp = kVCSheet2ElementCount - 1;

// The callback works on state outside the fixture: the block pointers, the change detector, the
// hold counts, the night records and the gauge header itself. A value left there by one test would
// change what the next one sees, so SetUp and TearDown both put it back.
class Sheet2GaugeTest : public ::testing::Test {
 protected:
  // The old pointers are saved before the table is emptied, because TearDown has to restore them.
  // Only the five blocks assigned here are then present for the code under test.
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics.get();
    ModuleBlocks().EGPWS_ = egpws.get();
    ModuleBlocks().AFCS_ = afcs.get();
    ModuleBlocks().PCU_ = pcu.get();
    ModuleBlocks().FDR_ = fdr.get();
    NightSurfaces3DReset();
    // The detector remembers bytes from earlier passes. Without the clear, a lamp whose byte
    // equals the remembered one would count as unchanged and would not be written.
    Sheet2ChangeDetector.Clear();
    VCSheet2LatchHoldCountdown = 0;
    ResetHeld();
    ResetVCSheet2HostConnector();
  }
  // The kill call takes the gauge out of the instance table and drops its night records. Those
  // records hold addresses of light bytes inside this fixture's electrical block, so they have to
  // go before the block is destroyed with the fixture.
  void TearDown() override {
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    NightSurfaces3DReset();
    ResetHeld();
    VCSheet2LatchHoldCountdown = 0;
    PublishModuleContext(nullptr);
    ResetVCSheet2HostConnector();
    ModuleBlocks() = saved_;
  }
  // Despite the name, the GPWS entries are counts that passes step down, not plain flags: 255
  // takes 255 passes to reach 0.
  static void ResetHeld() {
    for (uint8_t& b : GpwsButtonHoldFlags) b = 0;
    EngineStartButtonHold = 0;
    ApuStarterButtonState = 0;
  }

  static void Call(int32_t service, gauge::GaugeHeader* g = &VC_sheet2_gauges) { VCSheet2Callback(g, service, 0); }
  static gauge::ElementHeader* First() { return *VC_sheet2_gauges.elements_list; }
  static gauge::ElementHeader* Element(int n) { return GetGaugeElement(First(), n); }
  static bool IsHidden(int n) { return (Element(n)->image_flags & gauge::IMAGE_HIDDEN) != 0; }
  // Clears the hidden flags behind the detector's back. After the next pass, a lamp that is hidden
  // again was written by that pass, and one still showing was left alone.
  static void ShowAllLamps() {
    for (int n = kFirstLamp; n <= kLastLamp; ++n) ClearGaugeElementFlags(First(), n, gauge::IMAGE_HIDDEN);
  }
  // POST_INSTALL empties the detector's slots after its own pass, so the next update writes each
  // lamp once more. Running that update here means later passes write only changes. The two passes
  // also step the hold counts, which is why tests set their counts after this call.
  void Install() {
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  }

  // The module table holds raw pointers to these blocks, while the fixture owns them. They must
  // outlive each callback of the test, including the kill call in TearDown.
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<EGPWSSystemData> egpws = std::make_unique<EGPWSSystemData>();
  std::unique_ptr<AFCSSystemData> afcs = std::make_unique<AFCSSystemData>();
  std::unique_ptr<PCUSystemData> pcu = std::make_unique<PCUSystemData>();
  std::unique_ptr<FDRSystemData> fdr = std::make_unique<FDRSystemData>();

 private:
  ModuleBlockPointers saved_{};
};

// The count comes from following the next pointers, so a broken or doubled link shows up before
// single elements are looked at. The rows then sample the borders of the groups, where an element
// inserted or lost would shift the numbers.
TEST_F(Sheet2GaugeTest, TheElementListIsTheSheetsElementsInChainOrderWithTheirGroupsFlags) {
  LoadVCSheet2Elements();
  int count = 0;
  for (gauge::ElementHeader* e = First(); e; e = e->next) ++count;
  EXPECT_EQ(count, kVCSheet2ElementCount);
  struct Row {
    int n;
    int32_t type, resource, x, y;
    uint32_t flags;
  };
  // Elements 31 and 167 pin both ends of one run of resources: 12032 + (167 - 31) = 12168.
  const Row rows[] = {
      {0, gauge::ELEMENT_TYPE_STATIC_IMAGE, 9220, 0, 0, 0x40000010},
      {1, gauge::ELEMENT_TYPE_ICON, 9264, 166, 63, 0x20000011},
      {31, gauge::ELEMENT_TYPE_ICON, 12032, 752, 736, 0x20000011},
      {167, gauge::ELEMENT_TYPE_ICON, 12168, 0, 0, 0x20000011},
      {168, gauge::ELEMENT_TYPE_ICON, 9728, 10, 108, 0x20000012},
      {274, gauge::ELEMENT_TYPE_ICON, 12792, 891, 678, 0x20000012},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    const gauge::ElementHeader* e = Element(r.n);
    // An assertion, not an expectation, because the lines below dereference the element.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, r.type);
    EXPECT_EQ(e->id, r.resource);
    // For element 167 the table gives type, resource and flags but no position. The bounds loop
    // below still covers where it lies.
    if (r.n != 167) {
      EXPECT_EQ(e->x, r.x);
      EXPECT_EQ(e->y, r.y);
    }
    EXPECT_EQ(e->image_flags, r.flags);
    EXPECT_NE(e->image.pixels, nullptr);
  }
  for (int n = 1; n < kVCSheet2ElementCount; ++n) {
    const gauge::ElementHeader* e = Element(n);
    EXPECT_TRUE(e->x >= 0 && e->y >= 0 && e->x + e->image.width <= 1024 && e->y + e->image.height <= 1024) << n;
  }
  // The engage lamps lie on their buttons (128, 329, 40 x 28 and the rows below).
  EXPECT_TRUE(Element(188)->x >= 128 && Element(188)->x < 168 && Element(188)->y >= 329 && Element(188)->y < 357);
  // The ranges are half open: 128 + 40 = 168 and 329 + 28 = 357 are already outside. The lamp's
  // upper left corner is what is tested, not its whole area.
  EXPECT_TRUE(Element(191)->x >= 128 && Element(191)->x < 168 && Element(191)->y >= 329 && Element(191)->y < 357);
}

TEST_F(Sheet2GaugeTest, EveryCallTakesTheHostConnectorBeforeLookingAtTheService) {
  // Only the address matters here: it gives the context a non-null connector that the result can
  // be compared with.
  int stand_in = 0;
  ModuleContext context;
  context.fsx_connector = reinterpret_cast<CSystem*>(&stand_in);
  VCSheet2Callback(nullptr, 0, 0);
  EXPECT_EQ(VCSheet2HostConnector(), nullptr) << "no base object yet";
  PublishModuleContext(&context);
  VCSheet2Callback(nullptr, 0, 0);
  EXPECT_EQ(VCSheet2HostConnector(), context.fsx_connector) << "even a call without gauge or service";
  ModuleContext without;
  PublishModuleContext(&without);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(VCSheet2HostConnector(), context.fsx_connector) << "a null connector does not replace it";
}

// The starting values make the order of the install visible. The counts 5 and 9 drop to 4 and 8,
// so exactly one pass ran; lamp 168 is lit by its byte 200, so the pass saw the installed
// elements; and the detector is empty afterwards, so clearing came last.
TEST_F(Sheet2GaugeTest, PostInstallAddsTheInstanceRegistersRunsOnePassThenClearsTheSlots) {
  VCSheet2LatchHoldCountdown = 5;
  GpwsButtonHoldFlags[kGpwsTest1] = 9;
  pcu->PCUs[0].indications_.prop_groundrange_light = 200;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(VCSheet2Instances().count, 1);
  EXPECT_EQ(VCSheet2Instances().table.entries[0], &VC_sheet2_gauges);
  EXPECT_EQ(NightSurfaces3DCount(), kVCSheet2ElementCount - 1);
  EXPECT_EQ(+VCSheet2LatchHoldCountdown, 4) << "one pass";
  EXPECT_EQ(+GpwsButtonHoldFlags[kGpwsTest1], 8);
  EXPECT_FALSE(IsHidden(168)) << "the pass ran on the installed instance's elements";
  EXPECT_TRUE(IsHidden(169));
  // Cleared slots: the detector's first position reports the same byte as new.
  Sheet2ChangeDetector.StartPass();
  // The install pass had already compared 200 for lamp 168. Had its slot been kept, the same byte
  // would be reported as unchanged here.
  EXPECT_TRUE(Sheet2ChangeDetector.Changed(200));

  // A second install leaves one instance and one registration.
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(VCSheet2Instances().count, 1);
  EXPECT_EQ(NightSurfaces3DCount(), kVCSheet2ElementCount - 1);
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(VCSheet2Instances().count, 0);
  EXPECT_EQ(NightSurfaces3DCount(), 0);
}

// A lit byte and a running count are left pending before the draw. If the draw ran a pass, element
// 168 would lose its hidden flag and the count would fall from 3 to 2.
TEST_F(Sheet2GaugeTest, PreDrawChangesNothing) {
  Install();
  pcu->PCUs[0].indications_.prop_groundrange_light = 200;
  VCSheet2LatchHoldCountdown = 3;
  std::vector<uint32_t> flags;
  for (gauge::ElementHeader* e = First(); e; e = e->next) flags.push_back(e->image_flags);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  size_t i = 0;
  for (gauge::ElementHeader* e = First(); e; e = e->next) EXPECT_EQ(e->image_flags, flags[i++]);
  EXPECT_EQ(+VCSheet2LatchHoldCountdown, 3);
}

TEST_F(Sheet2GaugeTest, NightRegistrationTakesTheThreeGroupsWithTheirLightBytes) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  ASSERT_EQ(NightSurfaces3DCount(), kVCSheet2ElementCount - 1);
  for (int n = 1; n < kVCSheet2ElementCount; ++n) {
    // Element 0 is not registered, so records lag the chain by one: element 1 is record 0. The
    // light bytes are compared by address, because a record must follow later changes of the
    // brightness.
    const NightSurfaceRecord* r = NightSurfaceAt(n - 1);
    const uint8_t* light = n <= 30    ? &electrics->lights.GLARESHIELD_light
                           : n <= 167 ? &electrics->lights.OH_light
                                      : &PanelBrightnessLevel;
    EXPECT_EQ(r->element, Element(n)) << n;
    EXPECT_EQ(r->lightByte, light) << n;
  }
}

TEST_F(Sheet2GaugeTest, WithoutTheElectricalBlockThereIsNoRegistrationAndNoFirstPass) {
  ModuleBlocks().electricsData_ = nullptr;
  VCSheet2LatchHoldCountdown = 5;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(NightSurfaces3DCount(), 0);
  EXPECT_EQ(+VCSheet2LatchHoldCountdown, 5);
  // An ordinary update does not need the electrical block: the count now steps from 5 to 4 and the
  // dark first lamp is hidden.
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(+VCSheet2LatchHoldCountdown, 4);
  EXPECT_TRUE(IsHidden(kFirstLamp));
}

// The lamps are shown by hand first. With their bytes at 0, the first update must hide them
// although no byte changed, because the install left the slots empty. Shown by hand again, they
// must survive twenty passes, as each slot now matches.
TEST_F(Sheet2GaugeTest, TheFirstPreUpdateWritesEveryEntryAndAQuietPassWritesNone) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  ShowAllLamps();
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  for (int n = kFirstLamp; n <= kLastLamp; ++n) EXPECT_TRUE(IsHidden(n)) << n;
  EXPECT_EQ(Sheet2ChangeDetector.position(), kVCSheet2LampCount) << "one detector position per entry";
  ShowAllLamps();
  Passes(20);
  for (int n = kFirstLamp; n <= kLastLamp; ++n) EXPECT_FALSE(IsHidden(n)) << n;
}

// The detector compares bytes, not lit against dark, so 200 to 255 counts as a change. Hiding the
// lamp by hand between passes tells a fresh write from a flag that merely stayed as it was.
TEST_F(Sheet2GaugeTest, ALampIsShownAgainWhenItsByteChangesBetweenTwoLitValues) {
  Install();
  uint8_t& light = fdr->ELT_test_indicator;
  light = 200;
  Passes(1);
  EXPECT_FALSE(IsHidden(274));
  SetGaugeElementFlags(First(), 274, gauge::IMAGE_HIDDEN);
  light = 255;
  Passes(1);
  EXPECT_FALSE(IsHidden(274)) << "written again";
  SetGaugeElementFlags(First(), 274, gauge::IMAGE_HIDDEN);
  Passes(1);
  EXPECT_TRUE(IsHidden(274)) << "unchanged: not written";
  light = 0;
  ClearGaugeElementFlags(First(), 274, gauge::IMAGE_HIDDEN);
  Passes(1);
  EXPECT_TRUE(IsHidden(274));
}

// Bit 0 is the left side and bit 1 the right. The row 2, 1 therefore lights the right autopilot
// lamp and the left yaw damper lamp, while 4 sets neither bit.
TEST_F(Sheet2GaugeTest, TheEngageLampsFollowTheirSidesBits) {
  Install();
  struct Row {
    uint8_t ap, yd;
    bool left_ap, right_ap, left_yd, right_yd;
  };
  const Row rows[] = {
      {1, 0, true, false, false, false},
      {3, 3, true, true, true, true},
      {2, 1, false, true, true, false},
      {4, 2, false, false, false, true},  // bits outside the two sides light nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << +r.ap << " " << +r.yd);
    afcs->outputs.AP_engaged = r.ap;
    afcs->outputs.YD_engaged = r.yd;
    Passes(1);
    EXPECT_EQ(!IsHidden(188), r.left_ap);
    EXPECT_EQ(!IsHidden(191), r.right_ap);
    EXPECT_EQ(!IsHidden(189), r.left_yd);
    EXPECT_EQ(!IsHidden(192), r.right_yd);
  }
  // 1 to 3 re-shows the left lamp (its byte changed): hidden by hand, shown again.
  afcs->outputs.AP_engaged = 1;
  Passes(1);
  SetGaugeElementFlags(First(), 188, gauge::IMAGE_HIDDEN);
  afcs->outputs.AP_engaged = 3;
  Passes(1);
  EXPECT_FALSE(IsHidden(188));
}

// The lamp takes the brightness byte when the override or the lamp test is on and the breaker is
// powered, and 0 otherwise. Brightness 128 under test gives 128, not full light.
TEST_F(Sheet2GaugeTest, TheFlapOverrideLampFollowsOverrideLampTestBrightnessAndItsBreaker) {
  struct Row {
    uint8_t override_on, test, bright, powered, lamp;
    const char* note;
  };
  const Row rows[] = {
      {0, 0, 255, 1, 0, "neither override nor test"},
      {1, 0, 255, 1, 255, "override"},
      {0, 1, 128, 1, 128, "lamp test at the dimmed brightness"},
      {1, 1, 0, 1, 0, "zero brightness"},
      {1, 0, 255, 0, 0, "override, breaker unpowered"},
      {0, 1, 255, 0, 0, "lamp test, breaker unpowered"},
  };
  for (const Row& r : rows) {
    egpws->GPWS_flaps_override = r.override_on;
    electrics->out.adv_test = r.test;
    electrics->out.advcau_bright = r.bright;
    electrics->CBs.Avionics[1][2].powered = r.powered;
    EXPECT_EQ(VCSheet2FlapOverrideLamp(electrics.get(), egpws.get()), r.lamp) << r.note;
  }
  EXPECT_EQ(VCSheet2FlapOverrideLamp(nullptr, egpws.get()), 0);
  // And through the pass, on element 271.
  Install();
  egpws->GPWS_flaps_override = 1;
  electrics->out.advcau_bright = 255;
  electrics->CBs.Avionics[1][2].powered = 1;
  Passes(1);
  EXPECT_FALSE(IsHidden(271));
  electrics->CBs.Avionics[1][2].powered = 0;
  Passes(1);
  EXPECT_TRUE(IsHidden(271));
}

// The cut-off comes when the count steps from 2 to 1, not at 0. From 255, 253 passes leave 2 with
// the request standing; the 254th leaves 1 and clears it; one more ends the count.
TEST_F(Sheet2GaugeTest, TheFirstSidesTestAndInhibitAreCutOffWhileHeldTheSecondsNever) {
  Install();
  GpwsButtonHoldFlags[kGpwsTest1] = 255;
  egpws->GPWS_test_button_pressed = 255;
  Passes(253);
  EXPECT_EQ(+egpws->GPWS_test_button_pressed, 255);
  Passes(1);
  EXPECT_EQ(+egpws->GPWS_test_button_pressed, 0) << "the 254th pass ends the test";
  EXPECT_EQ(+GpwsButtonHoldFlags[kGpwsTest1], 1);
  Passes(1);
  EXPECT_EQ(+GpwsButtonHoldFlags[kGpwsTest1], 0);

  // The second side starts at 1 and runs out on the first pass without touching the request, which
  // still stands 300 passes later.
  GpwsButtonHoldFlags[kGpwsTest2] = 1;
  egpws->GPWS_test_button_pressed = 255;
  Passes(300);
  EXPECT_EQ(+egpws->GPWS_test_button_pressed, 255) << "held until the release";
  EXPECT_EQ(+GpwsButtonHoldFlags[kGpwsTest2], 0);

  GpwsButtonHoldFlags[kGpwsGsCancel1] = 255;
  egpws->GPWS_GS_cancel_button_pressed = 255;
  Passes(254);
  EXPECT_EQ(+egpws->GPWS_GS_cancel_button_pressed, 0);
  // A released inhibit (count 0) leaves the request for the EGPWS system.
  egpws->GPWS_GS_cancel_button_pressed = 255;
  GpwsButtonHoldFlags[kGpwsGsCancel1] = 0;
  GpwsButtonHoldFlags[kGpwsGsCancel2] = 1;
  Passes(5);
  EXPECT_EQ(+egpws->GPWS_GS_cancel_button_pressed, 255);
}

// The switch is cleared on the step from 1 to 0. Once the count rests at 0, passes leave the
// switch alone, so a value written by another system stays. The engine start count likewise stops
// at 0 and does not wrap.
TEST_F(Sheet2GaugeTest, TheApuStarterIsReleasedAtTheStepDownToZeroOnly) {
  Install();
  ApuStarterButtonState = 32;
  electrics->control.APU_STARTER_SW = 1;
  Passes(31);
  EXPECT_EQ(+electrics->control.APU_STARTER_SW, 1);
  Passes(1);
  EXPECT_EQ(+electrics->control.APU_STARTER_SW, 0) << "the 32nd pass";
  electrics->control.APU_STARTER_SW = 1;  // the electrical system's own write
  Passes(3);
  EXPECT_EQ(+electrics->control.APU_STARTER_SW, 1);
  EngineStartButtonHold = 2;
  Passes(1);
  EXPECT_EQ(+EngineStartButtonHold, 1);
  Passes(2);
  EXPECT_EQ(+EngineStartButtonHold, 0);
}

}  // namespace
}  // namespace sheet2_gauge_test
