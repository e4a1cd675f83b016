#include <gtest/gtest.h>

#include "tests/host/cockpit/CockpitVarsTestBed.h"

namespace {

using CockpitVarsHudTest = CockpitVarsTest;

TEST_F(CockpitVarsHudTest, GroupTable) {
  CheckTwoWayRows({
      {"R715_HUD", [](CockpitVarsTest& t) { return &t.hgs->hudDeployed; }, 1, 1.0, 0.0, 0, 0, {}},
      {"R715_HUD", [](CockpitVarsTest& t) { return &t.hgs->hudDeployed; }, 1, 1.0, 0.96, -1, 0, {}},  // 9.6 rounds to the same key 10
      {"R715_HUD", [](CockpitVarsTest& t) { return &t.hgs->hudDeployed; }, 0, 0.0, 7.0, 1, 0, {}},   // limited to deployed
      {"R715_HUD_BRIGHTNESS", [](CockpitVarsTest& t) { return &t.efis->HUD_brightness; }, 128, 128 / 2.55, 40.0, 102, 0, {}},
      {"R715_HUD_BRIGHTNESS", [](CockpitVarsTest& t) { return &t.efis->HUD_brightness; }, 128, 128 / 2.55, -3.0, 0, 0, {}},
      {"R715_HUD_BRIGHTNESS", [](CockpitVarsTest& t) { return &t.efis->HUD_brightness; }, 0, 0.0, 140.0, 255, 0, {}},
  });
}

TEST_F(CockpitVarsHudTest, BrightnessEchoesSettle) {
  struct Row {
    uint8_t block;
    double first_shown;
    uint8_t settled;
  } rows[] = {{128, 128 / 2.55, 128}, {255, 100.0, 254}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int{r.block});
    ResetCockpitVarsToLoadState();
    efis->HUD_brightness = r.block;
    RegisterAll();
    SyncHudVars();
    EXPECT_DOUBLE_EQ(HostValue("R715_HUD_BRIGHTNESS"), r.first_shown);
    for (int i = 0; i < 4; ++i) SyncHudVars();
    EXPECT_EQ(+efis->HUD_brightness, r.settled);
    EXPECT_DOUBLE_EQ(HostValue("R715_HUD_BRIGHTNESS"), r.settled / 2.55);
  }
}

TEST_F(CockpitVarsHudTest, HostKeyIsTenthsRoundedHalfUp) {
  efis->HUD_brightness = 102;  // shown as 40.0
  Settle();
  struct Row {
    double host;
    bool seen;
  } rows[] = {{40.04, false}, {40.05, true}, {40.0, true}, {39.951, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.host);
    SetHost("R715_HUD_BRIGHTNESS", r.host);
    const int gets = host_.gets;
    SyncHudVars();
    // A seen host change is read a second time to be taken into the block.
    EXPECT_EQ(host_.gets - gets, r.seen ? 3 : 2);
  }
}

}  // namespace
