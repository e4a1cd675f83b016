#pragma once
// Shared bed of the popup gauge tests: the blocks the popups read and write,
// put where the module keeps them, a host service table that records the
// window calls, and helpers to reach a mouse area by its position.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/ModuleContext.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"
#include "platform/graphics/GdiObjects.h"

extern "C" gauge::ImportEntry ImportTable[2];

namespace popup_test {

struct WindowCalls {
  std::vector<uint32_t> toggled, shown, asked;
  bool is_visible = false;
};
inline WindowCalls g_windows;
inline bool Toggle(uint32_t ident) {
  g_windows.toggled.push_back(ident);
  return true;
}
inline bool Show(uint32_t ident) {
  g_windows.shown.push_back(ident);
  return true;
}
inline bool IsVisible(uint32_t ident) {
  g_windows.asked.push_back(ident);
  return g_windows.is_visible;
}

// The child area whose top left corner is (x, y); fails the test when the
// table has none.
inline const gauge::MouseRect* AreaAt(const gauge::MouseRect* table, int32_t x, int32_t y) {
  for (const gauge::MouseRect* r = table; r->type != gauge::MouseRectType::End; ++r)
    if (r->type == gauge::MouseRectType::Child && r->x == x && r->y == y) return r;
  ADD_FAILURE() << "no area at (" << x << ", " << y << ")";
  static const gauge::MouseRect kNone{gauge::MouseRectType::Child,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      nullptr,
                                      [](gauge::PixelPoint*, uint32_t) { return false; },
                                      0};
  return &kNone;
}
inline void Press(const gauge::MouseRect* area, uint32_t flags) {
  gauge::PixelPoint p{1, 1};
  EXPECT_FALSE(area->callback(&p, flags));
}

class PopupTestBed : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics.get();
    ModuleBlocks().FMC_ = fmc.get();
    ModuleBlocks().Sound_ = sound.get();
    ModuleBlocks().EFISdata_ = efis.get();
    ModuleBlocks().Nav_ = nav.get();
    ModuleBlocks().Audio_ = audio.get();
    ModuleBlocks().SharedCockpit_ = shared.get();
    table_.slots[gauge::kTogglePanelWindow] = reinterpret_cast<void*>(&Toggle);
    table_.slots[gauge::kShowPanelWindow] = reinterpret_cast<void*>(&Show);
    table_.slots[gauge::kIsPanelWindowVisible] = reinterpret_cast<void*>(&IsVisible);
    ImportTable[0].table = &table_;
    g_windows = {};
    objects_before_ = gdi::LiveObjectCount();
  }
  void TearDown() override {
    ImportTable[0].table = nullptr;
    ModuleBlocks() = saved_;
  }
  void ExpectNoObjectsLeft() { EXPECT_EQ(gdi::LiveObjectCount(), objects_before_); }
  uint16_t SoundId() const { return +sound->request_switch_sound; }

  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FMCSystemData> fmc = std::make_unique<FMCSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();
  std::unique_ptr<EFISSystemData> efis = std::make_unique<EFISSystemData>();
  std::unique_ptr<NavSystemData> nav = std::make_unique<NavSystemData>();
  std::unique_ptr<AudioSystemData> audio = std::make_unique<AudioSystemData>();
  std::unique_ptr<SharedCockpitSystemData> shared = std::make_unique<SharedCockpitSystemData>();

 private:
  ModuleBlockPointers saved_{};
  gauge::PanelServiceTable table_{};
  size_t objects_before_ = 0;
};

}  // namespace popup_test
