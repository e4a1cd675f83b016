// The first cockpit sheet's frame: surfaces and their hand-over with a
// recording render callback, the window-0 gate, the clocks, the visibility
// pass and the night-light registration.
#include "panels/vc/Sheet1Gauge.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "blocks/AirdataSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "display/ChangeDetector.h"
#include "display/DisplayBlockPointers.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/NightSurfaces3D.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/GdiObjects.h"
#include "tests/support/LogCapture.h"

namespace {

namespace rt = DisplayRenderThread;

// What the recording renderers saw, and what they answer.
struct Recorder {
  std::vector<int> screens;  // surface indices drawn, in order
  std::vector<int> clocks;
  // Runs parallel to clocks: RecordClock appends to both in the same call, so entry i is the
  // colour handed over with clocks[i].
  std::vector<LightingColour> clock_colours;
  // Both recorders return this. Set to false it plays a renderer that has nothing new: the call is
  // still logged, but the surface is left untouched.
  bool does_draw = true;
};
Recorder g_record;

// Pointer subtraction gives the index, so the argument must point into the array that
// VCSheet1Surfaces() returns.
int SurfaceIndex(const DisplaySurface* s) { return static_cast<int>(s - VCSheet1Surfaces()); }
// The colour a screen is drawn in: its index, bit 15 clear as drawn.
uint16_t ScreenColour(int index) { return static_cast<uint16_t>(0x0421 * (index + 1)); }

// Takes the place of the six screen renderers. It logs the call before looking at does_draw, so a
// refused drawing still shows up in screens.
bool RecordScreen(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t variant) {
  EXPECT_EQ(variant, kDisplayVariantVirtualCockpit);
  g_record.screens.push_back(SurfaceIndex(s));
  // Filling the surface with a colour made from its index lets a test tell which surface reached
  // which element: screen 0 gives 0x0421 and screen 5 gives 0x18C6.
  if (g_record.does_draw) ClearDisplaySurface(s, ScreenColour(SurfaceIndex(s)));
  return g_record.does_draw;
}

// Takes the place of the clock renderer, which fills two surfaces in one call. The pairs follow
// the six screens: clock 0 owns surfaces 6 and 7, clock 1 owns 8 and 9.
bool RecordClock(gdi::HDC upper_dc, gdi::HDC lower_dc, DisplayGraphics*, DisplayGraphics*, uint8_t clock,
                 LightingColour colour, uint8_t plain_colour) {
  EXPECT_EQ(plain_colour, 0);
  DisplaySurface* s = VCSheet1Surfaces();
  EXPECT_EQ(upper_dc, s[6 + 2 * clock].memory_dc);
  EXPECT_EQ(lower_dc, s[7 + 2 * clock].memory_dc);
  g_record.clocks.push_back(clock);
  g_record.clock_colours.push_back(colour);
  if (g_record.does_draw) {
    // Bit 15 is clear in 0x1234, so a pixel that went through the copy to the element can be told
    // apart: it reads 0x9234.
    ClearDisplaySurface(&s[6 + 2 * clock], 0x1234);
    ClearDisplaySurface(&s[7 + 2 * clock], 0x1234);
  }
  return g_record.does_draw;
}

// Drives the sheet through its service callback and the render pass alone, with the real renderers
// swapped for recorders. The blocks, window flags, change detector and renderer table are globals,
// so SetUp brings them to a known state and TearDown puts the shared ones back.
class Sheet1GaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    saved_display_ = DisplayBlocks();
    // Clearing the pointers first means that a block not set below is null here, whatever the
    // program state was before the test.
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics.get();
    ModuleBlocks().Hydraulical_ = hydraulics.get();
    ModuleBlocks().EGPWS_ = egpws.get();
    ModuleBlocks().FlightControls_ = fc.get();
    ModuleBlocks().airData_ = air.get();
    DisplayBlocks().electricsData_ = electrics.get();
    ResetPanelWindowValues();
    WindowVisibleFlags[kWindow0Flag] = WindowVisibleFlags[kWindow0SecondFlag] = 0;  // hidden: the sheet draws
    NightSurfaces3DReset();
    // The detector remembers the lamp bytes it saw last. Values kept from an earlier test would
    // make the visibility pass skip writes that this test expects.
    Sheet1ChangeDetector.Clear();
    VCSheet1LatchHoldCountdown = 0;
    g_record = {};
    VCSheet1Renderers& r = VCSheet1DisplayRenderers();
    for (DisplayRenderer& screen : r.screens) screen = RecordScreen;
    r.clock = RecordClock;
    // Taken before any install, so the surfaces a test creates count as extra objects until they
    // are freed.
    objects_before_ = gdi::LiveObjectCount();
  }
  void TearDown() override {
    // Must come before the count is compared, since this frees the surfaces. It also runs after
    // tests that killed the gauge themselves or only loaded the elements, so the service has to
    // bear a repeat and a kill without an install.
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_) << "every surface freed";
    ResetVCSheet1Renderers();
    NightSurfaces3DReset();
    ResetPanelWindowValues();
    DisplayBlocks() = saved_display_;
    ModuleBlocks() = saved_;
  }

  // Sends one service to the gauge as the host would. The header defaults to the sheet's own; the
  // instance test passes copies of it instead.
  static void Call(int32_t service, gauge::GaugeHeader* g = &VC_sheet1_gauges) { VCSheet1Callback(g, service, 0); }
  static gauge::ElementHeader* First() { return *VC_sheet1_gauges.elements_list; }
  // Positions count from 0 along the chain, where 0 is the background, 1 to 30 are the icons and
  // 31 to 40 belong to the ten surfaces.
  static gauge::ElementHeader* Element(int n) { return GetGaugeElement(First(), n); }
  static DisplaySurface& Surface(int i) { return VCSheet1Surfaces()[i]; }
  static bool IsHidden(int n) { return (Element(n)->image_flags & gauge::IMAGE_HIDDEN) != 0; }

  // The blocks are members of the fixture, so they outlive TearDown, and the global pointers are
  // restored before the memory goes away.
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<HydraulicalSystemData> hydraulics = std::make_unique<HydraulicalSystemData>();
  std::unique_ptr<EGPWSSystemData> egpws = std::make_unique<EGPWSSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<AirdataSystemData> air = std::make_unique<AirdataSystemData>();

 private:
  ModuleBlockPointers saved_{};
  DisplayBlockPointers saved_display_{};
  size_t objects_before_ = 0;
};

TEST_F(Sheet1GaugeTest, TheElementListIsTheSheetsFortyOneElementsInChainOrder) {
  // Only the element chain is needed here, so the test loads it without an install and no surface
  // is created.
  LoadVCSheet1Elements();
  int count = 0;
  for (gauge::ElementHeader* e = First(); e; e = e->next) ++count;
  EXPECT_EQ(count, kVCSheet1ElementCount);
  struct Row {
    int n;
    int32_t type, resource, x, y;
    uint32_t flags;
    int32_t width, height;
  };
  // Samples from the ends of the runs of elements, enough to show a shifted chain: 12 and 13 lie
  // on either side of the step to the lamps, 30 and 31 on either side of the step to the screens.
  const Row rows[] = {
      {0, gauge::ELEMENT_TYPE_STATIC_IMAGE, 9220, 0, 0, 0x40000010, 1024, 1024},
      {1, gauge::ELEMENT_TYPE_ICON, 17536, 772, 407, 0x20000011, 24, 16},
      {12, gauge::ELEMENT_TYPE_ICON, 9933, 773, 704, 0x60000010, 24, 16},
      {13, gauge::ELEMENT_TYPE_ICON, 17872, 983, 546, 0x20000012, 16, 12},
      {30, gauge::ELEMENT_TYPE_ICON, 17896, 989, 997, 0x20000012, 16, 12},
      {31, gauge::ELEMENT_TYPE_ICON, 17920, 11, 0, 0x20000010, 350, 466},
      {33, gauge::ELEMENT_TYPE_ICON, 17952, 777, 0, 0x20000010, 237, 316},
      {35, gauge::ELEMENT_TYPE_ICON, 17920, 11, 514, 0x20000010, 350, 466},
      {36, gauge::ELEMENT_TYPE_ICON, 17968, 847, 594, 0x20000010, 175, 171},
      {40, gauge::ELEMENT_TYPE_ICON, 9927, 771, 671, 0x20000010, 49, 13},
  };
  for (const Row& r : rows) {
    const gauge::ElementHeader* e = Element(r.n);
    // A missing element must stop the test here, because the lines below dereference the pointer.
    ASSERT_NE(e, nullptr) << r.n;
    EXPECT_EQ(e->type, r.type) << r.n;
    EXPECT_EQ(e->id, r.resource) << r.n;
    EXPECT_EQ(e->x, r.x) << r.n;
    EXPECT_EQ(e->y, r.y) << r.n;
    EXPECT_EQ(e->image_flags, r.flags) << r.n;
    EXPECT_EQ(e->image.width, r.width) << r.n;
    EXPECT_EQ(e->image.height, r.height) << r.n;
    // The right and lower edges must stay inside the 1024 x 1024 background. Element 36 comes
    // close: 847 + 175 = 1022.
    EXPECT_LE(e->x + e->image.width, 1024) << r.n << " fits the sheet";
    EXPECT_LE(e->y + e->image.height, 1024) << r.n << " fits the sheet";
  }
}

TEST_F(Sheet1GaugeTest, NothingIsDrawnBeforeTheFirstPreDrawWhichEnablesAllTen) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotVcSheet1), &VCSheet1Render);
  for (int i = 0; i < kVCSheet1SurfaceCount; ++i) {
    // The unary plus turns the byte into an int, so that a failure prints a number and not a
    // character. The other byte comparisons do the same.
    EXPECT_EQ(+Surface(i).valid, 1) << i;
    // Surface i feeds element 31 + i, and both must have the same pixel width for the copy to fit.
    EXPECT_EQ(Surface(i).pixel_width, Element(31 + i)->image.width) << i;
  }
  // The logical size is separate from the pixel size: surface 0 is 1336 logical units high, while
  // its element 31 has 466 pixel rows.
  EXPECT_EQ(Surface(0).logical_height, 1336);
  EXPECT_EQ(Surface(5).logical_width, 200);
  EXPECT_EQ(Surface(9).logical_height, 13);
  rt::RunRenderPass();
  EXPECT_TRUE(g_record.screens.empty());
  EXPECT_TRUE(g_record.clocks.empty());

  // The first pre-draw has no picture to copy yet. It only sets shown, which marks the surfaces as
  // free for the render pass.
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  rt::RunRenderPass();
  EXPECT_EQ(g_record.screens, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(g_record.clocks, (std::vector<int>{0, 1}));
  for (int i = 0; i < kVCSheet1SurfaceCount; ++i) {
    // The two bytes pass a surface back and forth. After drawing, ready is 1 and shown is 0, so
    // the surface belongs to the pre-draw until its picture has been copied.
    EXPECT_EQ(+Surface(i).ready, 1) << i;
    EXPECT_EQ(+Surface(i).shown, 0) << i;
  }
  rt::RunRenderPass();  // nothing is drawn over a picture the host has not taken
  EXPECT_EQ(g_record.screens.size(), 6u);

  // The second pre-draw copies the finished pictures, setting bit 15 in the pixels, then reverses
  // the bytes so that the next pass may draw again. Screen 0 arrives as 0x8421.
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Element(31 + i)->image.pixels[0], ScreenColour(i) | 0x8000) << i;
    EXPECT_EQ(Element(31 + i)->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << "the host takes it up";
    EXPECT_EQ(+Surface(i).ready, 0);
    EXPECT_EQ(+Surface(i).shown, 1);
  }
}

TEST_F(Sheet1GaugeTest, TheClockWindowsOfOddWidthAreCopiedOpaqueInEveryPixel) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  rt::RunRenderPass();
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  for (int n = 37; n <= 40; ++n) {
    const gauge::ImageBuffer& image = Element(n)->image;
    ASSERT_EQ(image.width, 49);
    // Rows are stepped by the stride and not by the width, since 49 two-byte pixels make 98 bytes
    // and a row may be padded. The 49th pixel is the one a copy working in pairs could miss.
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        ASSERT_EQ(image.pixels[y * image.stride_bytes / 2 + x], 0x9234) << n << " at " << x << "," << y;
  }
}

TEST_F(Sheet1GaugeTest, WhileTheMainPanelWindowIsShownTheScreensKeepTheirLastPictures) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  rt::RunRenderPass();
  // Either of the two window-0 flags stops the drawing; a picture drawn
  // before still goes to its element.
  WindowVisibleFlags[kWindow0SecondFlag] = 1;
  // This copy also frees the surfaces again, so from here on only the window flags can hold the
  // drawing back.
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(Element(31)->image.pixels[0], ScreenColour(0) | 0x8000);
  // Forgets the first pass; does_draw returns to its default of true along with the empty lists.
  g_record = {};
  rt::RunRenderPass();
  rt::RunRenderPass();
  EXPECT_TRUE(g_record.screens.empty());
  EXPECT_TRUE(g_record.clocks.empty());
  WindowVisibleFlags[kWindow0SecondFlag] = 0;
  // The other flag alone must close the gate too, which shows that the two are tested
  // independently.
  WindowVisibleFlags[kWindow0Flag] = 1;
  rt::RunRenderPass();
  EXPECT_TRUE(g_record.screens.empty());
  WindowVisibleFlags[kWindow0Flag] = 0;
  // No further pre-draw is needed: the surfaces stayed free while the gate was shut, so the first
  // pass after it opens draws them.
  rt::RunRenderPass();
  EXPECT_EQ(g_record.screens.size(), 6u);
}

TEST_F(Sheet1GaugeTest, AScreenNotDueLeavesItsSurfaceAndElementAsTheyWere) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const uint16_t placeholder = Element(32)->image.pixels[10];
  // Has to be set before the pass, because the recorders read it at the moment they are called.
  g_record.does_draw = false;
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  rt::RunRenderPass();
  EXPECT_EQ(+Surface(1).ready, 0);
  EXPECT_EQ(+Surface(1).shown, 1) << "free for the next pass";
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  // With ready still 0 the pre-draw has nothing to copy, so the pixel keeps the value it had after
  // the install.
  EXPECT_EQ(Element(32)->image.pixels[10], placeholder);
}

TEST_F(Sheet1GaugeTest, AClockIsDrawnOnlyWhileBothOfItsWindowsAreFree) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  // The pre-draw above freed all ten surfaces; taking one back by hand imitates a picture still
  // waiting to be copied.
  AtomicStore(Surface(7).shown, 0);  // clock 0's lower window not yet taken
  rt::RunRenderPass();
  EXPECT_EQ(g_record.clocks, std::vector<int>{1});
  // Surface 6 was free, yet it is not drawn alone: one call paints both windows, so a clock is
  // skipped as a whole.
  EXPECT_EQ(+Surface(6).ready, 0);
  EXPECT_EQ(+Surface(7).ready, 0);
  EXPECT_EQ(+Surface(8).ready, 1);
  EXPECT_EQ(+Surface(9).ready, 1);
}

TEST_F(Sheet1GaugeTest, TheClockColourFollowsTheAmbientAndTheGlareshieldLight) {
  struct Case {
    uint16_t ambient;
    uint8_t glareshield;
    LightingColour colour;
  };
  // The ambient word holds five bits a channel, red highest, and bit 15 does not count. Fractions
  // are dropped: with light 100, L is 130, and 130 x 178 / 256 = 90.4 gives red 90, while 130 x
  // 202 / 256 = 102.6 gives 102.
  const Case cases[] = {
      {0x8000, 0, {60, 60, 60}},                          // black ambient: the least
      {0x7FFF, 0, {122, 122, 122}},                       // 31 x 20 held to 255, x 0.48
      {0x8000 | 10 << 10 | 3 << 5 | 7, 0, {96, 60, 67}},  // 200, 60 and 140, x 0.48
      {0x8000, 255, {177, 201, 201}},  // L = 331 held to 255: x 178 / 256 and x 202 / 256
      {0x8000, 100, {90, 102, 102}},   // L = 130
      {0x7FFF, 20, {122, 122, 122}},   // L = 26: the ambient's colour is the higher
  };
  for (const Case& c : cases) {
    const LightingColour got = VCSheet1ClockColour(c.ambient, c.glareshield);
    EXPECT_EQ(+got.red, +c.colour.red) << std::hex << c.ambient << " " << std::dec << +c.glareshield;
    EXPECT_EQ(+got.green, +c.colour.green) << std::hex << c.ambient << " " << std::dec << +c.glareshield;
    EXPECT_EQ(+got.blue, +c.colour.blue) << std::hex << c.ambient << " " << std::dec << +c.glareshield;
  }
  // The render pass hands the colour over by channel.
  AmbientLightColour = 0x8000;
  electrics->lights.GLARESHIELD_light = 255;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  rt::RunRenderPass();
  // The recorder has already copied the colours, so changing the ambient colour here cannot alter
  // what is checked below.
  AmbientLightColour = 0x7FFF;
  ASSERT_EQ(g_record.clock_colours.size(), 2u);
  // Red is the channel that differs from the other two, so a swap of red with green or blue would
  // show here.
  EXPECT_EQ(+g_record.clock_colours[0].red, 177);
  EXPECT_EQ(+g_record.clock_colours[0].green, 201);
  EXPECT_EQ(+g_record.clock_colours[1].blue, 201);
}

TEST_F(Sheet1GaugeTest, ASecondPostInstallLeavesTenSurfacesAndOneRegistration) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const size_t objects = gdi::LiveObjectCount();
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(gdi::LiveObjectCount(), objects) << "the first install's surfaces were freed";
  for (int i = 0; i < kVCSheet1SurfaceCount; ++i) EXPECT_EQ(+Surface(i).valid, 1) << i;
  // The same header installed twice keeps its one entry in the instance table.
  EXPECT_EQ(VCSheet1Instances().count, 1);
  // Elements 1 to 12 and the 18 lamps make 30; a second registration that added to the first would
  // give 60.
  EXPECT_EQ(NightSurfaces3DCount(), 30);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotVcSheet1), &VCSheet1Render);
}

TEST_F(Sheet1GaugeTest, PreKillEmptiesTheSlotAndThenFreesEverything) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotVcSheet1), nullptr);
  for (int i = 0; i < kVCSheet1SurfaceCount; ++i) {
    EXPECT_EQ(+Surface(i).valid, 0) << i;
    EXPECT_EQ(Surface(i).memory_dc, gdi::HDC{}) << i;
  }
  EXPECT_EQ(VCSheet1Instances().count, 0);
  EXPECT_EQ(NightSurfaces3DCount(), 0);
  rt::RunRenderPass();
  // Calls the render function directly, past the empty slot.
  VCSheet1Render();  // a pass that took the slot before it was emptied finds nothing valid
  EXPECT_TRUE(g_record.screens.empty());
  Call(gauge::PANEL_SERVICE_PRE_DRAW);  // a late pre-draw copies nothing
  EXPECT_EQ(+Surface(0).shown, 0);
}

TEST_F(Sheet1GaugeTest, ATenthInstanceIsRefusedAndTheSheetGoesOnWithTheFirst) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  // Nine copies and the sheet's own header make ten, one more than the instance table takes.
  std::array<gauge::GaugeHeader, 9> others{};
  LogCapture log;
  for (gauge::GaugeHeader& other : others) {
    other = VC_sheet1_gauges;
    Call(gauge::PANEL_SERVICE_POST_INSTALL, &other);
  }
  EXPECT_EQ(VCSheet1Instances().count, 9);
  EXPECT_TRUE(log.Contains("DI Zadire: Attempt to initialize too many instances 9"));
  EXPECT_EQ(VCSheet1Instances().table.entries[0], &VC_sheet1_gauges);
  // The refused header still drives the drawing, because the surfaces are shared and the copy goes
  // to the elements of entry 0.
  Call(gauge::PANEL_SERVICE_PRE_DRAW, &others[8]);
  rt::RunRenderPass();
  Call(gauge::PANEL_SERVICE_PRE_DRAW, &others[8]);
  EXPECT_EQ(Element(31)->image.pixels[0], ScreenColour(0) | 0x8000) << "instance 0's elements";
  // Killing the refused copy must not remove someone else's entry: the eight listed copies go, and
  // 9 - 8 leaves the first.
  for (gauge::GaugeHeader& other : others) Call(gauge::PANEL_SERVICE_PRE_KILL, &other);
  EXPECT_EQ(VCSheet1Instances().count, 1);
}

TEST_F(Sheet1GaugeTest, NightRegistrationTakesTheElementsInOrderWithTheirLightBytes) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const uint8_t* fo = &electrics->lights.FOSIDE_light;
  const uint8_t* cpt = &electrics->lights.CPTSIDE_light;
  const uint8_t* glare = &electrics->lights.GLARESHIELD_light;
  // The order matters as well as the pairing: elements 4 and 5 are registered ahead of 1 to 3, and
  // the loop below compares record by record.
  std::vector<std::pair<int, const uint8_t*>> expected = {{4, fo}, {5, fo}, {1, cpt}, {2, cpt}, {3, cpt},
                                                          {6, fo}, {7, fo}, {8, fo},  {9, fo},  {10, fo},
                                                          {11, glare}, {12, glare}};
  for (int n = 13; n <= 30; ++n) expected.push_back({n, &PanelBrightnessLevel});
  // The count is asserted first, so that the loop does not ask for a record past the end.
  ASSERT_EQ(NightSurfaces3DCount(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const NightSurfaceRecord* r = NightSurfaceAt(static_cast<int32_t>(i));
    EXPECT_EQ(r->element, Element(expected[i].first)) << i;
    // Addresses are compared, not values: the record must point at the live byte for later changes
    // of brightness to reach it.
    EXPECT_EQ(r->lightByte, expected[i].second) << i;
    EXPECT_EQ(r->gauge, &VC_sheet1_gauges);
  }
}

TEST_F(Sheet1GaugeTest, WithoutTheElectricalBlockThereIsNoNightRegistrationAndNoVisibilityStep) {
  // Only the module pointer is cleared; the one in DisplayBlocks() still points to the block.
  ModuleBlocks().electricsData_ = nullptr;
  VCSheet1LatchHoldCountdown = 5;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(NightSurfaces3DCount(), 0);
  EXPECT_EQ(+VCSheet1LatchHoldCountdown, 5);
  EXPECT_FALSE(IsHidden(13)) << "the lamps keep the flags of the gauge definition";
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  // The pre-update does not depend on the electrical block, so it counts 5 down to 4 and hides the
  // dark lamps that the install left alone.
  EXPECT_EQ(+VCSheet1LatchHoldCountdown, 4);
  EXPECT_TRUE(IsHidden(13));
}

TEST_F(Sheet1GaugeTest, TheVisibilityPassShowsEachLampFromItsOwnByteAndWritesOnlyOnChanges) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  for (int n = 13; n <= 30; ++n) EXPECT_TRUE(IsHidden(n)) << n << " dark at the install";
  // The slots are cleared after the install: the first pre-update sets every
  // lamp again, which the flags left shown here reveal.
  for (int n = 13; n <= 30; ++n) ClearGaugeElementFlags(First(), n, gauge::IMAGE_HIDDEN);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  for (int n = 13; n <= 30; ++n) EXPECT_TRUE(IsHidden(n)) << n;
  // Bytes that stay write nothing.
  for (int n = 13; n <= 30; ++n) ClearGaugeElementFlags(First(), n, gauge::IMAGE_HIDDEN);
  // The lamps were made visible behind the pass's back. As their bytes are still 0, it sees no
  // change and leaves them visible.
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  for (int n = 13; n <= 30; ++n) EXPECT_FALSE(IsHidden(n)) << n;
  // Puts the flags back in line with the zero bytes, because the pass would not do so until a byte
  // changes.
  for (int n = 13; n <= 30; ++n) SetGaugeElementFlags(First(), n, gauge::IMAGE_HIDDEN);

  // The order is the contract: entry k drives element 13 + k. Entries 0 to 2 are hydraulic, 3 to 5
  // EGPWS, 6 to 15 flight controls and 16 and 17 air data.
  uint8_t* lamps[kVCSheet1LampCount] = {
      &hydraulics->outs_.N3_FSW_LIGHT,     &hydraulics->outs_.stby_hydr_ON_indicator,
      &hydraulics->outs_.PTU_Operating_light, &egpws->GPWS_FLAPS_35_onscreen,
      &egpws->GPWS_FLAPS_15_onscreen,      &egpws->GPWS_FLAPS_10_onscreen,
      &fc->out.gearR_unsafe_ind,           &fc->out.gearC_unsafe_ind,
      &fc->out.gearL_unsafe_ind,           &fc->out.gearR_locked_ind,
      &fc->out.gearC_locked_ind,           &fc->out.gearL_locked_ind,
      &fc->out.gearR_open_ind,             &fc->out.gearC_open_ind,
      &fc->out.gearL_open_ind,             &fc->out.GearLightOn,
      &air->output_pitotStaticIsolationValveLightNorm, &air->output_pitotStaticIsolationValveLightIsol,
  };
  for (int k = 0; k < kVCSheet1LampCount; ++k) {
    *lamps[k] = 200;  // a lamp byte is its brightness: any non-zero lights it
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    // Checks all 18 lamps after one byte changes, so a byte wired to two lamps or to a neighbour
    // fails as well as one wired to none.
    for (int n = 13; n <= 30; ++n) EXPECT_EQ(IsHidden(n), n != 13 + k) << "byte " << k << ", element " << n;
    *lamps[k] = 0;
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    EXPECT_TRUE(IsHidden(13 + k)) << k;
  }
}

TEST_F(Sheet1GaugeTest, EachVisibilityStepCountsTheLatchHoldDown) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  // Set after the install, since the install runs a visibility step of its own that would count
  // one down.
  VCSheet1LatchHoldCountdown = 2;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(+VCSheet1LatchHoldCountdown, 1);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  // Three steps from 2 go 1, 0, 0: the count stops at zero and does not wrap round to 255.
  EXPECT_EQ(+VCSheet1LatchHoldCountdown, 0);
}

}  // namespace
