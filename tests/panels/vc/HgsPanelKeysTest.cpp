// The HGS panel key rule both the cockpit sheet and the console panel use.
#include "panels/vc/HgsPanelKeys.h"

#include <gtest/gtest.h>

#include <memory>

#include "blocks/HGSSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/ModuleContext.h"
#include "tests/panels/vc/ClickSoundProbe.h"

namespace {

TEST(HgsPanelKeysTest, PressesAndWheelsWriteTheCodeOthersDoNothing) {
  const ModuleBlockPointers saved = ModuleBlocks();
  auto hgs = std::make_unique<HGSSystemData>();
  auto sound = std::make_unique<SoundSystemData>();
  ModuleBlocks() = {};
  ModuleBlocks().HGS_ = hgs.get();
  ModuleBlocks().Sound_ = sound.get();
  struct Case {
    uint32_t flags;
    uint8_t code_after;
    uint16_t sound;
  } const cases[] = {
      {gauge::MOUSE_LEFTSINGLE, kHgsKeyMode, kMicroSingleClickSound},
      {gauge::MOUSE_WHEEL_UP, kHgsKeyMode, kMicroSingleClickSound},
      {gauge::MOUSE_WHEEL_DOWN, kHgsKeyMode, kMicroSingleClickSound},
      {gauge::MOUSE_RIGHTSINGLE, 0, 0},
      {gauge::MOUSE_MOVE, 0, 0},
      {gauge::MOUSE_LEFTRELEASE, 0, 0},
  };
  for (const Case& c : cases) {
    hgs->HUDControls.keyCode = 0;
    PressHGSPanelKey(c.flags, kHgsKeyMode);
    EXPECT_EQ(hgs->HUDControls.keyCode, c.code_after) << c.flags;
    const auto [id, row] = panel_test::TakeClickSound(*sound);
    EXPECT_EQ(id, c.sound) << c.flags;
    if (c.sound) {
      EXPECT_EQ(row, 12);
    }
  }
  // A second key before the computer took the first: the later code wins.
  PressHGSPanelKey(gauge::MOUSE_LEFTSINGLE, kHgsKeyDigit0 + 3);
  PressHGSPanelKey(gauge::MOUSE_LEFTSINGLE, kHgsKeyEnter);
  EXPECT_EQ(hgs->HUDControls.keyCode, kHgsKeyEnter);
  // Without the HGS block nothing happens, not even the click.
  ModuleBlocks().HGS_ = nullptr;
  panel_test::TakeClickSound(*sound);
  PressHGSPanelKey(gauge::MOUSE_LEFTSINGLE, kHgsKeyTest);
  EXPECT_EQ(panel_test::TakeClickSound(*sound).first, 0);
  ModuleBlocks() = saved;
}

}  // namespace
