/*
 * Points the module's global block table at blocks the test owns, drives gauges through their
 * callback and mouse table, and puts the saved table back afterwards. SetUp must come before
 * Install, because it supplies the blocks, tick and service table for a gauge to use. Install
 * remembers the gauge, so that TearDown can send its kill call while all of these are still in
 * place. Run and Click feed a gauge; Shown, RecordOf, TakeSound and g_key_events give the outcome.
 * The tick and the event list are program-wide, so SetUp starts both afresh.
 */
#pragma once
// One test bed for the two main panels and the side panels: zero-filled
// blocks, an injected tick, stand-in screen and clock renderers, a host
// service table recording key events, and clicks through the gauges' own
// mouse tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/MainPanelShared.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"

namespace main_panels_test {

inline constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE,
                          kRelease = gauge::MOUSE_LEFTRELEASE, kRightRelease = gauge::MOUSE_RIGHTRELEASE,
                          kLeave = gauge::MOUSE_LEAVE, kUp = gauge::MOUSE_WHEEL_UP, kDown = gauge::MOUSE_WHEEL_DOWN,
                          kMiddle = gauge::MOUSE_MIDDLESINGLE, kHeld = gauge::MOUSE_DOWN_REPEAT;

// One variable for the whole test program, even when several test files include this header.
inline uint32_t g_now = 0;
inline uint32_t TestClock() { return g_now; }
inline std::vector<uint32_t> g_key_events;
// A parameter other than 1 fails the test, but the event is still recorded, since EXPECT_EQ does
// not leave the function. The table stores the address as void*, so the compiler cannot check this
// signature against the one a caller uses.
inline bool RecordKeyEvent(uint32_t event, int32_t parameter) {
  EXPECT_EQ(parameter, 1);
  g_key_events.push_back(event);
  return true;
}

class PanelTestBed : public testing::Test {
 protected:
  void SetUp() override {
    // Must be copied before the clearing below. The blocks die with the fixture, so pointers to
    // them must not stay in the global table.
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    auto& b = ModuleBlocks();
    b.electricsData_ = electrics_.get();
    b.airData_ = air_.get();
    b.EFISdata_ = efis_.get();
    b.PSEU_ = pseu_.get();
    b.Hydraulical_ = hyd_.get();
    b.CautionWarning_ = cw_.get();
    b.PCU_ = pcu_.get();
    b.FlightControls_ = fc_.get();
    b.AFCS_ = afcs_.get();
    b.Fire_ = fire_.get();
    b.Clocks_ = clocks_.get();
    b.Stall_ = stall_.get();
    b.EGPWS_ = gpws_.get();
    b.Audio_ = audio_.get();
    b.Sound_ = sound_.get();
    b.HGS_ = hgs_.get();
    SetPanelClock(TestClock);
    g_now = 1000;
    g_key_events.clear();
    table_.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&RecordKeyEvent);
    SetPanelServiceTableOverride(&table_);
    ResetKnobAcceleration();
    ResetPanelWindowValues();
    ResetMainPanelKnobs();
    PanelBrightnessLevel = 240;
  }
  void TearDown() override {
    // Kill calls go first, in install order, while blocks, clock and service table are still set.
    for (gauge::GaugeHeader* g : installed_) g->gauge_callback(g, gauge::PANEL_SERVICE_PRE_KILL, 0);
    ForgetCurrentElementTable();
    SetPanelServiceTableOverride(nullptr);
    SetPanelClock(nullptr);
    ResetKnobAcceleration();
    ResetPanelWindowValues();
    ResetMainPanelKnobs();
    PanelBrightnessLevel = 255;
    ModuleBlocks() = saved_;
  }
  // A gauge installed by calling its callback directly would get no kill call from TearDown.
  void Install(gauge::GaugeHeader& g) {
    g.gauge_callback(&g, gauge::PANEL_SERVICE_POST_INSTALL, 0);
    installed_.push_back(&g);
  }
  // Updates, each 4 ticks after the one before (the layer's pace).
  static void Run(gauge::GaugeHeader& g, int updates = 1) {
    for (int i = 0; i < updates; ++i) {
      // Advancing first puts the first update at 1004, also 4 past an install made at 1000.
      g_now += 4;
      g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
    }
  }
  // An element that is not found counts as not shown, so a false result does not prove that the
  // number exists.
  static bool Shown(gauge::GaugeHeader& g, int n) {
    const gauge::ElementHeader* e = PanelGaugeElement(*g.elements_list, n);
    return e && !(e->image_flags & gauge::IMAGE_HIDDEN);
  }
  // The mouse event at (x, y) goes to the first area holding the point; it
  // acts when the area passes the event. False when no area passes it.
  static bool Click(gauge::GaugeHeader& g, int32_t x, int32_t y, uint32_t flags) {
    for (const gauge::MouseRect* r = g.mouse_rect + 1; r->type != gauge::MouseRectType::End; ++r) {
      if (r->type != gauge::MouseRectType::Child) continue;
      // The far edges are outside: an area at x 10 with width 5 takes 10 to 14, so touching areas
      // never share a point.
      if (x < r->x || y < r->y || x >= r->x + r->width || y >= r->y + r->height) continue;
      // A refused event ends the search; it does not fall through to a later area under the same
      // point.
      if (!(r->event_flags & flags)) return false;
      // Handlers get the point relative to their area: (13, 27) in an area at (10, 20) becomes (3,
      // 7).
      gauge::PixelPoint p{x - r->x, y - r->y};
      r->callback(&p, flags);
      return true;
    }
    return false;
  }
  // The click areas, all of them or those with the given cursor.
  static int CountAreas(const gauge::GaugeHeader& g, int32_t cursor = -2) {
    int n = 0;
    // Cursor -2 means any cursor. The type test leaves out the parent rows.
    for (const gauge::MouseRect* r = g.mouse_rect; r->type != gauge::MouseRectType::End; ++r)
      n += r->type == gauge::MouseRectType::Child && (cursor == -2 || r->cursor == cursor);
    return n;
  }
  static constexpr int32_t kHandCursor = 5;
  // The record of host element n in the current table (-1 none).
  static int32_t RecordOf(gauge::GaugeHeader& g, int n) {
    const gauge::ElementHeader* e = PanelGaugeElement(*g.elements_list, n);
    // Stops at the first null record. Elements are matched by address.
    for (int32_t i = 0; PanelElementRecord* r = PanelElementAt(i); ++i)
      if (e && r->element == e) return i;
    return -1;
  }
  // Reading clears the request, so a second call gives 0 unless another sound was posted in
  // between.
  uint16_t TakeSound() {
    const uint16_t id = sound_->request_switch_sound;
    sound_->request_switch_sound = 0;
    return id;
  }

  ModuleBlockPointers saved_{};
  // Its address is handed to the panel code, so TearDown withdraws the override before this member
  // dies.
  gauge::PanelServiceTable table_{};
  // Not owned: an installed gauge must live until TearDown has run.
  std::vector<gauge::GaugeHeader*> installed_;
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<AirdataSystemData> air_ = std::make_unique<AirdataSystemData>();
  std::unique_ptr<EFISSystemData> efis_ = std::make_unique<EFISSystemData>();
  std::unique_ptr<PSEUSystemData> pseu_ = std::make_unique<PSEUSystemData>();
  std::unique_ptr<HydraulicalSystemData> hyd_ = std::make_unique<HydraulicalSystemData>();
  std::unique_ptr<CautionWarningSystemData> cw_ = std::make_unique<CautionWarningSystemData>();
  std::unique_ptr<PCUSystemData> pcu_ = std::make_unique<PCUSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc_ = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<AFCSSystemData> afcs_ = std::make_unique<AFCSSystemData>();
  std::unique_ptr<FireSystemData> fire_ = std::make_unique<FireSystemData>();
  std::unique_ptr<ClocksSystemData> clocks_ = std::make_unique<ClocksSystemData>();
  std::unique_ptr<StallSystemData> stall_ = std::make_unique<StallSystemData>();
  std::unique_ptr<EGPWSSystemData> gpws_ = std::make_unique<EGPWSSystemData>();
  std::unique_ptr<AudioSystemData> audio_ = std::make_unique<AudioSystemData>();
  std::unique_ptr<SoundSystemData> sound_ = std::make_unique<SoundSystemData>();
  std::unique_ptr<HGSSystemData> hgs_ = std::make_unique<HGSSystemData>();
};

}  // namespace main_panels_test
