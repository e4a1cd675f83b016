/*
 * Takes a small four-element panel through its gauge services and checks which records exist and
 * which lamps are hidden. Post-install runs Build, which creates the records; pre-update runs
 * Update, which asks the change detector about each lamp and commits the elements; pre-kill gives
 * the records up. The detector matches values to slots by call order within a pass, so an update
 * has to ask in the same order each time. The detector and the choice of light map are also tested
 * on their own, without a gauge.
 */
#include "panels/2d/PanelFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "display/ChangeDetector.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelLighting.h"
#include "tests/host/gauges/layer/PanelTestGauge.h"

namespace {

// Call moves this on by 4 before each service, so no two services in a test see the same time.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// A small panel: element 0 the base (16 x 8), 1 and 2 lamps on it, 3 a
// screen element (8 x 4) whose picture goes into record 3's working picture.
constexpr std::array<panel_test::ElementPlace, 4> kElements = {
    {{16, 8, 0, 0, gauge::ELEMENT_TYPE_STATIC_IMAGE}, {4, 4, 2, 2}, {4, 4, 8, 2}, {8, 4, 4, 4}}};

PanelChangeDetectorSlots<4> g_detector;
// The capacity of 8 has room for two builds of four, so records left over from an earlier build
// would show up as a count of 8. The state outlives each fixture, which is why TearDown has to end
// with a pre-kill.
PanelFrameState g_panel{.capacity = 8, .detector = &g_detector};
uint8_t g_lamp_values[2] = {0, 0};
int g_builds = 0;

// Element 0 must be created first: it becomes record 0, which the other three name as their
// cut_source. The source carries the address of LightMapIndex and not its value.
void Build(gauge::GaugeHeader* gauge) {
  ++g_builds;
  PanelBeginBuild(g_panel);
  PanelElementSource source;
  source.light_map = &g_panel.LightMapIndex;
  CreatePanelElement(gauge, 0, nullptr, source);
  source.cut_source = 0;
  for (int32_t n = 1; n <= 3; ++n) CreatePanelElementFromSource(gauge, n, source);
}

// Lamp k uses detector slot k and element 1 + k. Changed has to run for both lamps on every pass,
// since each call moves on to the next slot; skipping one would compare the next lamp with the
// wrong value.
void Update(gauge::GaugeHeader* gauge) {
  g_panel.detector->StartPass();
  for (int k = 0; k < 2; ++k)
    if (g_panel.detector->Changed(g_lamp_values[k])) PanelShowElement(gauge, 1 + k, g_lamp_values[k] != 0);
  PanelCommitElements(g_panel, gauge);
}

const PanelGaugeDesign kDesign{&g_panel, Build, Update};

class PanelFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPanelClock(TestClock);
    g_now = 100;
    AmbientLightColour = 0x7FFF;
    g_lamp_values[0] = g_lamp_values[1] = 0;
    g_builds = 0;
  }
  // The pre-kill comes first, while the gauge the panel was built on still exists and the test
  // clock is still installed.
  void TearDown() override {
    PanelGaugeCallback(kDesign, &gauge_.header, gauge::PANEL_SERVICE_PRE_KILL);
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    AmbientLightColour = 0x7FFF;
  }
  void Call(int32_t service) {
    g_now += 4;
    PanelGaugeCallback(kDesign, &gauge_.header, service);
  }
  bool Hidden(int n) { return (gauge_.Element(n).image_flags & gauge::IMAGE_HIDDEN) != 0; }

  panel_test::TestGauge<4> gauge_{kElements};
};

TEST(PanelChangeDetector, AfterAClearEverySlotReportsItsFirstValueWhateverItIs) {
  PanelChangeDetectorSlots<3> d;
  d.Clear();
  d.StartPass();
  // 0xEDCC keys as 0, the value of a cleared slot.
  EXPECT_TRUE(d.Changed(0));
  // A slot holds the value plus 0x1234 in 16 bits, and 0xEDCC + 0x1234 = 0x10000, which is stored
  // as 0. Comparing stored keys alone would therefore take this first value for an unchanged one.
  EXPECT_TRUE(d.Changed(0xEDCC));
  EXPECT_TRUE(d.Changed(7));
  d.StartPass();
  EXPECT_FALSE(d.Changed(0));
  EXPECT_FALSE(d.Changed(0xEDCC));
  EXPECT_FALSE(d.Changed(7));
  d.StartPass();
  EXPECT_FALSE(d.Changed(0));
  EXPECT_TRUE(d.Changed(1));
}

// With two slots, 1 goes to the first and 2, 3 and 2 all go to the second, each differing from the
// one before. A detector with too few slots thus keeps reporting changes for values that stand
// still, but never writes past its end.
TEST(PanelChangeDetector, CallsBeyondTheSlotsShareTheLastOne) {
  PanelChangeDetectorSlots<2> d;
  d.Clear();
  d.StartPass();
  EXPECT_TRUE(d.Changed(1));
  EXPECT_TRUE(d.Changed(2));
  EXPECT_TRUE(d.Changed(3)) << "the last slot held 2";
  EXPECT_TRUE(d.Changed(2)) << "and now 3";
  EXPECT_EQ(d.position(), 2);
  EXPECT_EQ(d.slot(1), 2 + 0x1234);
}

// The result is the first map's number plus 0 for dome, 1 for storm or 2 for both, plus 3 by day.
// Day begins when the low five bits reach 15: 0x03EE has 14 there and is night, although its
// middle channel is full.
TEST(MainPanelLightMap, FollowsTheDomeAndStormLightsAndTheDaylight) {
  struct Row {
    bool dome, storm;
    uint16_t ambient;
    int32_t expected;
    const char* note;
  };
  constexpr int32_t kDome = 10;
  const Row rows[] = {
      {false, false, 0x7FFF, -1, "both off by day"},
      {false, false, 0x0000, -1, "both off by night"},
      {true, false, 0x000E, kDome + 0, "dome, night (channel 14)"},
      {true, false, 0x000F, kDome + 3, "dome, day (channel 15)"},
      {false, true, 0x0000, kDome + 1, "storm, night"},
      {false, true, 0x7FFF, kDome + 4, "storm, day"},
      {true, true, 0x03EE, kDome + 2, "both, night: only the low channel counts"},
      {true, true, 0x001F, kDome + 5, "both, day"},
  };
  for (const Row& r : rows) EXPECT_EQ(MainPanelLightMap(kDome, r.ambient, r.dome, r.storm), r.expected) << r.note;
}

TEST_F(PanelFrameTest, TheFirstUpdateAfterPostInstallSetsEveryIndicationEvenAtZero) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(g_panel.count, 4);
  gauge_.Element(1).image_flags &= ~gauge::IMAGE_HIDDEN;  // shown, though its value is 0
  g_lamp_values[1] = 1;
  // Lamp 0 is still 0 here, the same as a freshly cleared slot, yet it must count as changed so
  // that the element made visible by hand is hidden again.
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Hidden(1)) << "a zero value is applied on the first update too";
  EXPECT_FALSE(Hidden(2));
  // Nothing changed: the next update leaves a hand-made change alone.
  gauge_.Element(1).image_flags &= ~gauge::IMAGE_HIDDEN;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_FALSE(Hidden(1));
  // A second install clears the detector again.
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Hidden(1));
}

TEST_F(PanelFrameTest, ASecondPostInstallWithoutPreKillRebuildsFromNothing) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  PanelElementTable* first = g_panel.table;
  ASSERT_NE(first, nullptr);
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(g_builds, 2);
  EXPECT_EQ(g_panel.count, 4) << "the records of the first build are gone, not added to";
  // TearDown sends pre-kill once more after this one, so the service also has to cope with a panel
  // whose table is already gone.
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(g_panel.table, nullptr);
  EXPECT_EQ(g_panel.count, 0);
}

}  // namespace
