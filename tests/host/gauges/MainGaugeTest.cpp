#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/SoundSystemData.h"
#include "host/gauges/MainGauge.h"
#include "host/gauges/PanelWindows.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"
#include "tests/support/LogCapture.h"

extern "C" gauge::ImportEntry ImportTable[2];

namespace {

constexpr double kDegree = 0.017453292519943295;

// The host's side of the services the main gauge calls.
struct FakeHost {
  std::vector<uint32_t> key_events;
  std::map<int32_t, double> tokens;
  std::map<uint32_t, bool> visible;
  std::vector<uint32_t> visibility_queries;
  std::vector<uint32_t> shown;
};
FakeHost* g_host = nullptr;

bool IsVisible(uint32_t ident) {
  g_host->visibility_queries.push_back(ident);
  return g_host->visible[ident];
}
bool Show(uint32_t ident) {
  g_host->shown.push_back(ident);
  return true;
}
bool Trigger(uint32_t event, int32_t parameter) {
  EXPECT_EQ(parameter, 1);
  g_host->key_events.push_back(event);
  return true;
}
void Lookup(gauge::TokenVariable* record) {
  auto it = g_host->tokens.find(record->token_id);
  record->value = it == g_host->tokens.end() ? 0.0 : it->second;
}

MainGaugeEnvironment g_env;
MainGaugeEnvironment TestEnvironment() { return g_env; }

int g_offset_link_calls = 0;
int g_camera_calls = 0;
int g_time_resets = 0;
bool g_camera_registered = false;

class MainGaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMainGauge();
    g_host = &host;
    table.slots[gauge::kIsPanelWindowVisible] = reinterpret_cast<void*>(&IsVisible);
    table.slots[gauge::kShowPanelWindow] = reinterpret_cast<void*>(&Show);
    table.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&Trigger);
    table.slots[gauge::kLookupTokenVariable] = reinterpret_cast<void*>(&Lookup);
    ImportTable[0].table = &table;
    g_env = {};
    g_env.is_started = g_env.has_base = g_env.has_connector = true;
    g_env.electrics = electrics.get();
    g_env.fde = fde.get();
    g_env.sound = sound.get();
    SetMainGaugeEnvironmentSource(TestEnvironment);
    g_offset_link_calls = g_camera_calls = g_time_resets = 0;
    g_camera_registered = false;
    MainGaugeHook() = {[] { ++g_offset_link_calls; }, [] { ++g_camera_calls; }, [] { return g_camera_registered; },
                       [] { ++g_time_resets; }};
    // Host and module agree on everything to begin with: the right main bus
    // is powered and the sun is high.
    electrics->out.RightMainBus.Voltage = 28.0;
    fde->solar_zenith_angle_rad = 30 * kDegree;
    sound->viewType = 1;
  }
  void TearDown() override {
    SetMainGaugeEnvironmentSource(nullptr);
    MainGaugeHook() = {};
    ImportTable[0].table = nullptr;
    g_host = nullptr;
    ResetMainGauge();
  }

  // One host frame after a new data packet.
  void PacketFrame() {
    ++g_env.packet_counter;
    MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
    MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_DRAW, 0);
  }
  size_t EventCount(uint32_t event) const {
    size_t n = 0;
    for (uint32_t e : host.key_events) n += e == event;
    return n;
  }

  FakeHost host;
  gauge::PanelServiceTable table{};
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FDESystemData> fde = std::make_unique<FDESystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();
};

TEST_F(MainGaugeTest, WorkRunsOncePerPacketWhateverServiceSawIt) {
  // Given one packet, two frames run the pre-update and pre-draw work once.
  PacketFrame();
  MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_DRAW, 0);
  EXPECT_EQ(g_offset_link_calls, 1);
  EXPECT_EQ(MainGaugeStatics().ambient_run_count, 1);

  // A packet first seen during a pre-draw makes the next pre-update run.
  ++g_env.packet_counter;
  MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_DRAW, 0);
  EXPECT_EQ(MainGaugeStatics().ambient_run_count, 2);
  MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  EXPECT_EQ(g_offset_link_calls, 2);

  // Without a connector nothing but the packet check ever runs.
  g_env.has_connector = false;
  for (int i = 0; i < 3; ++i) PacketFrame();
  EXPECT_EQ(g_offset_link_calls, 2);
  EXPECT_EQ(MainGaugeStatics().ambient_run_count, 2);
}

TEST_F(MainGaugeTest, CameraTracksOnlyWithItsConnectorAndReleasesAtKill) {
  PacketFrame();
  EXPECT_EQ(g_camera_calls, 0);
  g_env.has_camera = true;
  PacketFrame();
  EXPECT_EQ(g_camera_calls, 1);
  MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_KILL, 0);
  EXPECT_EQ(g_camera_calls, 1) << "callbacks not registered: no release pass";
  g_camera_registered = true;
  MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_KILL, 0);
  EXPECT_EQ(g_camera_calls, 2);
}

TEST_F(MainGaugeTest, EachHostLightFollowsItsModuleCondition) {
  struct Row {
    int32_t token;
    uint32_t event;
    uint8_t electricTypeLights::*light;
  };
  const Row rows[] = {
      {621, 0x1034A, &electricTypeLights::CB_FO_light},    {11, 0x10018, &electricTypeLights::CB_CPT_light},
      {368, 0x102BF, &electricTypeLights::AUX1_light},     {622, 0x10349, &electricTypeLights::AUX2_light},
      {620, 0x10348, &electricTypeLights::LOGO_light},     {14, 0x100D7, &electricTypeLights::APPROACH_light},
      {14, 0x100D7, &electricTypeLights::FLARE_light},     {619, 0x1034B, &electricTypeLights::POSN_light},
      {619, 0x1034B, &electricTypeLights::ACOL_light_red}, {619, 0x1034B, &electricTypeLights::ACOL_light_white},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token);
    electrics->lights = {};
    host.tokens.clear();
    host.key_events.clear();
    electrics->lights.*row.light = 1;
    PacketFrame();
    EXPECT_EQ(host.key_events, std::vector<uint32_t>{row.event}) << "module on, host off";
    host.tokens[row.token] = 1;
    PacketFrame();
    EXPECT_EQ(host.key_events.size(), 1u) << "both on";
    electrics->lights = {};
    PacketFrame();
    EXPECT_EQ(EventCount(row.event), 2u) << "module off, host on";
  }
}

TEST_F(MainGaugeTest, PanelLightToggleWaitsEightCallsForTheHost) {
  electrics->lights.STORM_light = 1;  // the host ignores every toggle
  std::vector<int> triggered_at;
  for (int packet = 1; packet <= 10; ++packet) {
    const size_t before = EventCount(0x100D6);
    PacketFrame();
    if (EventCount(0x100D6) > before) triggered_at.push_back(packet);
  }
  EXPECT_EQ(triggered_at, (std::vector<int>{1, 10}));
}

TEST_F(MainGaugeTest, PanelLightsFromOutsideFollowSunApproachLightsAndBus) {
  struct Case {
    uint8_t view;
    double zenith_dgr;
    uint8_t approach;
    double bus_V;
    uint8_t storm;
    bool is_on;
    const char* note;
  };
  const Case cases[] = {
      {2, 80, 0, 28, 0, true, "outside, sun 10 degrees up: on without the storm light"},
      {4, 80, 0, 28, 0, true, "cabin view likewise"},
      {2, 60, 0, 28, 1, false, "sun high: off even with the storm light"},
      {2, 80, 1, 28, 0, false, "approach lights on"},
      {2, 80, 0, 19.9, 0, false, "right main bus unpowered"},
      {1, 80, 0, 28, 0, false, "cockpit view: the storm light decides"},
      {1, 30, 0, 0, 1, true, "cockpit view, storm light on"},
  };
  for (const Case& c : cases) {
    ResetMainGauge();
    host.key_events.clear();
    sound->viewType = c.view;
    fde->solar_zenith_angle_rad = c.zenith_dgr * kDegree;
    electrics->lights = {};
    electrics->lights.APPROACH_light = c.approach;
    host.tokens = {{14, c.approach}};  // the approach-light row agrees
    electrics->out.RightMainBus.Voltage = c.bus_V;
    electrics->lights.STORM_light = c.storm;
    PacketFrame();
    EXPECT_EQ(EventCount(0x100D6), c.is_on ? 1u : 0u) << c.note;
  }
}

TEST_F(MainGaugeTest, CabinLightFollowsDomeLightWithLongHoldOff) {
  electrics->lights.DOME_light = 1;
  std::vector<int> triggered_at;
  for (int packet = 1; packet <= 52; ++packet) {
    const size_t before = EventCount(0x10413);
    PacketFrame();
    if (EventCount(0x10413) > before) triggered_at.push_back(packet);
  }
  EXPECT_EQ(triggered_at, (std::vector<int>{1, 51}));

  ResetMainGauge();
  host.key_events.clear();
  sound->viewType = 4;  // from the cabin view the dome light does not light the host's cabin
  PacketFrame();
  EXPECT_EQ(EventCount(0x10413), 0u);
}

TEST_F(MainGaugeTest, WindowsAreCheckedEveryTwentySixthPass) {
  host.visible = {{0, true}, {30, false}, {40, true}};
  for (int packet = 1; packet <= 25; ++packet) PacketFrame();
  EXPECT_TRUE(host.visibility_queries.empty());
  EXPECT_EQ(std::vector<uint8_t>(WindowVisibleFlags, WindowVisibleFlags + 4), (std::vector<uint8_t>{1, 1, 1, 1}))
      << "every window counts as visible until the first check";
  PacketFrame();
  EXPECT_EQ(host.visibility_queries, (std::vector<uint32_t>{0, 0, 30, 40}));
  EXPECT_EQ(std::vector<uint8_t>(WindowVisibleFlags, WindowVisibleFlags + 4), (std::vector<uint8_t>{1, 1, 0, 1}));
  for (int packet = 1; packet <= 26; ++packet) PacketFrame();
  EXPECT_EQ(host.visibility_queries.size(), 8u);
}

TEST_F(MainGaugeTest, PendingWindowIsShownAtTheNextPacketAndCleared) {
  PendingPanelWindow = 184;
  PendingPanelWindow = 185;  // a second click before the pass replaces the first
  MainGaugeCallback(&MainGauge, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  EXPECT_TRUE(host.shown.empty()) << "no new packet";
  PacketFrame();
  EXPECT_EQ(host.shown, std::vector<uint32_t>{185});
  EXPECT_EQ(PendingPanelWindow, 0);
  PacketFrame();
  EXPECT_EQ(host.shown.size(), 1u);
}

TEST_F(MainGaugeTest, LightSyncBeforeModuleStartLogsAndDoesNothing) {
  LogCapture log;
  g_env.is_started = false;
  electrics->lights.LOGO_light = 1;
  PacketFrame();
  EXPECT_TRUE(host.key_events.empty());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("KVZ27Base: Error: Initialization incomplete"));
}

TEST(AmbientLightColour, FollowsTheSunsZenithAngle) {
  struct Case {
    double zenith_dgr;
    uint16_t colour;
    const char* note;
  };
  const Case cases[] = {
      {0, 0xEB5A, "sun overhead: 26, 26, 26"},
      {40, 0xEB5A, "last full-day angle"},
      {75, 15 | 15 << 5 | 15 << 10 | 0x8000, "half way: 15, 15, 15"},
      {110, 0x8C63, "night: 3, 3, 3"},
      {170, 0x8C63, "below the horizon stays night"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AmbientColourForZenith(c.zenith_dgr * kDegree), c.colour)
        << c.note << " 0x" << std::hex << AmbientColourForZenith(c.zenith_dgr * kDegree);
}

TEST_F(MainGaugeTest, ColourIsComputedEverySixteenthDrawRun) {
  fde->solar_zenith_angle_rad = 110 * kDegree;
  for (int run = 1; run <= 15; ++run) UpdateAmbientLightColour(&MainGauge);
  EXPECT_EQ(AmbientLightColour, 0x7FFF);
  UpdateAmbientLightColour(&MainGauge);
  EXPECT_EQ(AmbientLightColour, 0x8C63);
  fde->solar_zenith_angle_rad = 0;
  for (int run = 1; run <= 15; ++run) UpdateAmbientLightColour(&MainGauge);
  EXPECT_EQ(AmbientLightColour, 0x8C63);
  UpdateAmbientLightColour(&MainGauge);
  EXPECT_EQ(AmbientLightColour, 0xEB5A);
  UpdateAmbientLightColour(nullptr);
  EXPECT_EQ(MainGaugeStatics().ambient_run_count, 0) << "a null header does nothing";
}

TEST_F(MainGaugeTest, RefreshDuringRepositionAndOnce72RunsAfter) {
  fde->settleCounter = 255;
  UpdateAmbientLightColour(&MainGauge);
  EXPECT_EQ(AmbientLightRefresh, 1);
  fde->settleCounter = 0;
  std::vector<int> refresh_runs;
  for (int run = 1; run <= 100; ++run) {
    UpdateAmbientLightColour(&MainGauge);
    if (AmbientLightRefresh) refresh_runs.push_back(run);
  }
  EXPECT_EQ(refresh_runs, std::vector<int>{72});
}

TEST_F(MainGaugeTest, ClickZeroesTheTimeDifference) {
  gauge::PixelPoint point{10, 10};
  EXPECT_FALSE(MainGaugeClick(&point, gauge::MOUSE_LEFTSINGLE));
  EXPECT_EQ(g_time_resets, 1);
  ASSERT_NE(MainGauge.mouse_rect, nullptr);
  EXPECT_EQ(MainGauge.mouse_rect[1].callback, &MainGaugeClick);
  EXPECT_EQ(MainGauge.mouse_rect[1].event_flags, 0xA0206000u);
}

TEST(MainGaugeMouseTable, OnlyTheOuterParentCarriesTheHelpId) {
  const gauge::MouseRect* t = MainGauge.mouse_rect;
  EXPECT_EQ(t[0].help_id, 40960u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(t[i].help_id + t[i].event_id + t[i].data, 0u) << i;
}

}  // namespace
