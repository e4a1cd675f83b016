/*
 * Tests CntFwdPanel_gauge by clicking rows of its mouse table and sending it service calls,
 * against fresh data blocks and a clock moved by hand. A click goes straight to a block field or
 * to the panel's own controls; the updates that follow turn those into pictures and knob angles,
 * count timed buttons and step the two handles. Time enters in two ways, as ticks of g_now and as
 * the number of updates, so a test must move the right one. Panel state is global, hence the
 * resets around each test.
 */
#include "panels/2d/CntFwdPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PCUSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/PanelWindows.h"
#include "panels/2d/CduKeypads.h"
#include "panels/2d/CntFwdRedrawFlag.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PopupSides.h"
#include "platform/gauge/Gauge.h"

namespace {

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Rows of the control table, 1-based as the panel lists them.
enum Row {
  // Unscoped, so the names pass straight to Click as indices into mouse_rect.
  kAuxPump1 = 1, kFuelTransfer = 3, kRatingCode1 = 4, kAltFeather1 = 19, kBearing1 = 24, kBearing2 = 25,
  kRange = 26, kPfdBrightness = 27, kVhfExchange = 44, kVhfControl = 45, kElevatorHandle = 174, kAileronHandle = 175
};

// Saves the module's block pointers and puts them back in TearDown, before the unique_ptr members
// free the blocks. Only first_ is installed by SetUp, and second_ is killed at the end whether or
// not a test installed it.
class CntFwdPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics_.get();
    ModuleBlocks().Fuel_ = fuel_.get();
    ModuleBlocks().PCU_ = pcu_.get();
    ModuleBlocks().FADEC_ = fadec_.get();
    ModuleBlocks().EFISdata_ = efis_.get();
    ModuleBlocks().Audio_ = audio_.get();
    ModuleBlocks().FlightControls_ = fc_.get();
    ModuleBlocks().FMC_ = fmc_.get();
    ModuleBlocks().Sound_ = sound_.get();
    SetPanelClock(TestClock);
    g_now = 1000;
    ResetCntFwdPanel();
    second_.parameters = "p1";
    Call(first_, gauge::PANEL_SERVICE_POST_INSTALL);
  }
  void TearDown() override {
    Call(first_, gauge::PANEL_SERVICE_PRE_KILL);
    Call(second_, gauge::PANEL_SERVICE_PRE_KILL);
    ResetCntFwdPanel();
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    ModuleBlocks() = saved_;
  }
  static void Call(gauge::GaugeHeader& g, int32_t service) { g.gauge_callback(&g, service, 0); }
  // Moves the clock 4 ticks before each call, so 10 updates make 40 ticks. It drives first_ only;
  // second_ has to be called by hand.
  void Update(int times = 1) {
    for (int i = 0; i < times; ++i) {
      g_now += 4;
      Call(first_, gauge::PANEL_SERVICE_PRE_UPDATE);
    }
  }
  static void Click(int row, uint32_t flags) {
    gauge::PixelPoint p{};
    const gauge::MouseRect& r = CntFwdPanel_gauge.mouse_rect[row];
    ASSERT_NE(r.callback, nullptr) << row;
    r.callback(&p, flags);
  }
  // Press and release with no update between them, so the hold counters of the timed buttons see
  // no time pass.
  static void LeftClick(int row) {
    Click(row, gauge::MOUSE_LEFTSINGLE);
    Click(row, gauge::MOUSE_LEFTRELEASE);
  }
  static bool Shown(gauge::GaugeHeader& g, int n) {
    return !(PanelGaugeElement(*g.elements_list, n)->image_flags & gauge::IMAGE_HIDDEN);
  }

  ModuleBlockPointers saved_{};
  gauge::GaugeHeader first_ = CntFwdPanel_gauge;
  gauge::GaugeHeader second_ = CntFwdPanel_gauge;
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FuelSystemData> fuel_ = std::make_unique<FuelSystemData>();
  std::unique_ptr<PCUSystemData> pcu_ = std::make_unique<PCUSystemData>();
  std::unique_ptr<FADECSystemData> fadec_ = std::make_unique<FADECSystemData>();
  std::unique_ptr<EFISSystemData> efis_ = std::make_unique<EFISSystemData>();
  std::unique_ptr<AudioSystemData> audio_ = std::make_unique<AudioSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc_ = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<FMCSystemData> fmc_ = std::make_unique<FMCSystemData>();
  std::unique_ptr<SoundSystemData> sound_ = std::make_unique<SoundSystemData>();
};

TEST(CntFwdInstanceTest, ParameterTextSelectsTheInstance) {
  // A null text and exactly "p2" give instance 0, and other texts give 1. The whole text is
  // compared, not its start: "p22" gives 1.
  EXPECT_EQ(CntFwdInstance(nullptr), 0);
  EXPECT_EQ(CntFwdInstance("p2"), 0);
  EXPECT_EQ(CntFwdInstance(""), 1);
  EXPECT_EQ(CntFwdInstance("p1"), 1);
  EXPECT_EQ(CntFwdInstance("p22"), 1);
}

TEST_F(CntFwdPanelTest, BothInstancesShowTheirOwnPictures) {
  Call(second_, gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_NE(second_.elements_list, first_.elements_list) << "each instance has its own elements";
  fuel_->systems[0].AuxFuelPumpButton = 1;
  Update();
  // Update has already run first_, so this call shows whether the second instance still notices
  // the change. If both shared one record of the last value, the first update would use the change
  // up and second_ would keep its old picture.
  g_now += 4;
  Call(second_, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Shown(first_, 15));
  EXPECT_TRUE(Shown(second_, 15));
  fuel_->systems[0].AuxFuelPumpButton = 0;
  Update();
  g_now += 4;
  Call(second_, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_FALSE(Shown(first_, 15));
  EXPECT_FALSE(Shown(second_, 15));
}

TEST_F(CntFwdPanelTest, AuxPumpTwoPictureByTheAileronHandleAndTheButton) {
  struct Case {
    int16_t aileron;
    uint8_t button;
    int shown;  // of 16, 17, 18; 0 none
  };
  // The handle counts as out at any of the non-zero positions tried, so 3 acts like 1. Button in
  // gives 16 with the handle home and 17 with it out; button out gives 18 with the handle out and
  // no picture with it home.
  const Case cases[] = {{0, 0, 0}, {0, 1, 16}, {1, 1, 17}, {1, 0, 18}, {3, 1, 17}, {0, 1, 16}};
  for (const Case& c : cases) {
    CntFwdControls().aileron.position = c.aileron;
    fuel_->systems[1].AuxFuelPumpButton = c.button;
    Update();
    for (const int n : {16, 17, 18})
      EXPECT_EQ(Shown(first_, n), n == c.shown) << "handle " << c.aileron << ", button " << +c.button << ": " << n;
  }
}

TEST_F(CntFwdPanelTest, AuxPumpPushesInReleasesAndReleasesAfterALongHold) {
  uint8_t& button = fuel_->systems[0].AuxFuelPumpButton;
  LeftClick(kAuxPump1);
  EXPECT_EQ(button, 1);
  Update();
  EXPECT_TRUE(Shown(first_, 15));
  LeftClick(kAuxPump1);
  EXPECT_EQ(button, 0);
  Click(kAuxPump1, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(button, 1);
  // The count has to start afresh at the press. One update already ran after the first click; if
  // it were included, 1 + 254 would reach 255 and the release would let the button out.
  Update(254);
  Click(kAuxPump1, gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(button, 1) << "254 updates: the latch still holds";
  LeftClick(kAuxPump1);
  EXPECT_EQ(button, 0);
  Click(kAuxPump1, gauge::MOUSE_LEFTSINGLE);
  Update(255);
  Click(kAuxPump1, gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(button, 0) << "held for 255 updates: released again";
}

TEST_F(CntFwdPanelTest, FeatherGuardKeepsTheButtonUntilARightClickOpensIt) {
  uint8_t& button = pcu_->PCUs[0].controls_.featherPumpButtonPressed;
  LeftClick(kAltFeather1);
  EXPECT_EQ(button, 0) << "guard closed";
  // A right click moves the guard and not the button. With the guard open, 41 is the picture for
  // the button out and 40 for the button in; with it closed neither is shown, and left clicks have
  // no effect.
  Click(kAltFeather1, gauge::MOUSE_RIGHTSINGLE);
  Update();
  EXPECT_TRUE(Shown(first_, 41));
  EXPECT_FALSE(Shown(first_, 40));
  LeftClick(kAltFeather1);
  EXPECT_EQ(button, 1);
  Update();
  EXPECT_TRUE(Shown(first_, 40));
  Click(kAltFeather1, gauge::MOUSE_RIGHTSINGLE);
  Update();
  EXPECT_FALSE(Shown(first_, 40));
  EXPECT_FALSE(Shown(first_, 41));
  EXPECT_EQ(button, 1) << "closing the guard leaves the button";
}

TEST_F(CntFwdPanelTest, SelectorsStepWithinTheirLimits) {
  struct Case {
    int row;
    uint8_t* byte;
    uint8_t from;
    uint32_t flags;
    uint8_t to;
  };
  EFCPControlsType& p1 = efis_->EFCP_controls1;
  // The transfer switch turns in the order 1, 0, 2: right clicks go 1 to 0 to 2 and hold there.
  // The other selectors run in numeric order and stop at their ends, 4 for the bearings, 5 for the
  // range and 2 for the VHF control.
  const Case cases[] = {
      {kFuelTransfer, &fuel_->fuelTransferSwitch, 1, gauge::MOUSE_RIGHTSINGLE, 0},
      {kFuelTransfer, &fuel_->fuelTransferSwitch, 0, gauge::MOUSE_RIGHTSINGLE, 2},
      {kFuelTransfer, &fuel_->fuelTransferSwitch, 2, gauge::MOUSE_RIGHTSINGLE, 2},
      {kFuelTransfer, &fuel_->fuelTransferSwitch, 2, gauge::MOUSE_LEFTSINGLE, 0},
      {kFuelTransfer, &fuel_->fuelTransferSwitch, 0, gauge::MOUSE_WHEEL_DOWN, 1},
      {kBearing1, &p1.brg1_selector, 4, gauge::MOUSE_LEFTSINGLE, 4},
      {kBearing1, &p1.brg1_selector, 0, gauge::MOUSE_RIGHTSINGLE, 0},
      {kBearing2, &p1.brg2_selector, 4, gauge::MOUSE_RIGHTSINGLE, 4},
      {kBearing2, &p1.brg2_selector, 3, gauge::MOUSE_LEFTSINGLE, 2},
      {kRange, &p1.range_selector, 5, gauge::MOUSE_RIGHTSINGLE, 5},
      {kRange, &p1.range_selector, 0, gauge::MOUSE_LEFTSINGLE, 0},
      {kVhfControl, &audio_->controls.SBYVHF_Control, 2, gauge::MOUSE_WHEEL_UP, 2},
      {kVhfControl, &audio_->controls.SBYVHF_Control, 0, gauge::MOUSE_LEFTSINGLE, 0},
      {kVhfControl, &audio_->controls.SBYVHF_Control, 1, gauge::MOUSE_RIGHTSINGLE, 2},
  };
  for (const Case& c : cases) {
    *c.byte = c.from;
    Click(c.row, c.flags);
    EXPECT_EQ(*c.byte, c.to) << "row " << c.row << " from " << int(c.from);
  }
  struct Level {
    uint16_t from;
    uint32_t flags;
    uint16_t to;
  };
  // Brightness moves by 4096 and is held within 16 bits: 61440 + 4096 is 65536, one too many, so
  // it becomes 65535 instead of wrapping to 0.
  for (const Level& l : {Level{4096, gauge::MOUSE_LEFTSINGLE, 0}, Level{4097, gauge::MOUSE_LEFTSINGLE, 1},
                         Level{61440, gauge::MOUSE_RIGHTSINGLE, 65535}, Level{65535, gauge::MOUSE_RIGHTSINGLE, 65535},
                         Level{0, gauge::MOUSE_WHEEL_UP, 4096}}) {
    efis_->EFCP_controls1.PFD_brightness = l.from;
    Click(kPfdBrightness, l.flags);
    EXPECT_EQ(uint16_t{efis_->EFCP_controls1.PFD_brightness}, l.to) << l.from;
  }
}

TEST_F(CntFwdPanelTest, KnobAnglesFollowTheirSelectors) {
  EXPECT_FLOAT_EQ(CntFwdBrightnessAngle(0), 147.0f);
  // These functions return degrees. Half of 65536 turns the knob 150 degrees down from 147, which
  // gives -3.
  EXPECT_FLOAT_EQ(CntFwdBrightnessAngle(32768), -3.0f);
  EXPECT_FLOAT_EQ(CntFwdBearing1Angle(4), 63.0f);
  EXPECT_FLOAT_EQ(CntFwdRangeAngle(5), -107.1f);
  efis_->EFCP_controls2.range_selector = 5;
  audio_->controls.SBYVHF_Control = 2;
  Update();
  // The stored angles are in radians, so the expected degrees are converted: -107.1 becomes about
  // -1.869.
  const auto& a = CntFwdControls().knob_angle;
  EXPECT_NEAR(a[8], -107.1 * 0.017453292519943295, 1e-5);
  EXPECT_NEAR(a[12], -60 * 0.017453292519943295, 1e-5);
  // Nothing in this test wrote that brightness, so its level is still 0. The angle must be 147
  // degrees all the same, because the first update may not skip inputs that have not changed.
  EXPECT_NEAR(a[3], 147 * 0.017453292519943295, 1e-5) << "the first update sets every angle";
}

TEST_F(CntFwdPanelTest, ExchangeWritesByHowLongThePressWasHeld) {
  uint8_t& xchg = audio_->controls.SBYVHF_cntrl_xchg;
  // The code depends on the ticks between press and release: 1 below 250, 2 from 250 to 874, and 3
  // from 875. No update runs here, so the time must come from the clock and not from a count of
  // updates.
  for (auto [held, code] : {std::pair{249u, 1}, {250u, 2}, {874u, 2}, {875u, 3}}) {
    Click(kVhfExchange, gauge::MOUSE_LEFTSINGLE);
    EXPECT_EQ(xchg, 0);
    g_now += held;
    Click(kVhfExchange, gauge::MOUSE_LEFTRELEASE);
    EXPECT_EQ(xchg, code) << held;
  }
  // The last round left 3 in the byte, so the 0 shows that a release with no open press writes
  // too.
  Click(kVhfExchange, gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(xchg, 0) << "a release without its press";
  Click(kVhfExchange, gauge::MOUSE_LEFTSINGLE);
  // Leaving the area closes the press. If it stayed open, the release 900 ticks later would write
  // 3.
  Click(kVhfExchange, gauge::MOUSE_LEAVE);
  g_now += 900;
  Click(kVhfExchange, gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(xchg, 0) << "the press ended by leaving the area";
}

TEST_F(CntFwdPanelTest, RatingPictureGoesAfter255UpdatesWhileTheCodeStays) {
  Click(kRatingCode1, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(fadec_->controls.global_engine_rating_mode_override_requested, 1);
  Update();
  EXPECT_TRUE(Shown(first_, 28));
  // With the update above this makes 255. The picture is still shown on the update that brings the
  // counter to 0 and goes on the next one, the 256th; the requested code is not tied to it and
  // stays.
  Update(254);
  EXPECT_TRUE(Shown(first_, 28)) << "255 updates counted the byte down to 0";
  Update();
  EXPECT_FALSE(Shown(first_, 28));
  EXPECT_EQ(fadec_->controls.global_engine_rating_mode_override_requested, 1);
}

TEST_F(CntFwdPanelTest, HandlesPullOutInStepsAndTheElevatorGoesFirst) {
  Click(kElevatorHandle, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(CntFwdControls().elevator.position, 1);
  Click(kElevatorHandle, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(CntFwdControls().elevator.position, 1) << "a press at 1 does nothing";
  Click(kElevatorHandle, gauge::MOUSE_LEFTRELEASE);
  Click(kAileronHandle, gauge::MOUSE_LEFTSINGLE);
  Click(kAileronHandle, gauge::MOUSE_LEFTRELEASE);
  // This update runs at 1004 and steps the elevator handle without waiting, as no step came before
  // it. The next is due 40 ticks later: nine more updates reach 1040, still too early, and the
  // tenth reaches 1044.
  Update();
  EXPECT_EQ(CntFwdControls().elevator.position, 2) << "no step for 40 ticks: at once";
  EXPECT_EQ(CntFwdControls().aileron.position, 1);
  EXPECT_TRUE(Shown(first_, 87));
  Update(9);  // 36 ticks
  EXPECT_EQ(CntFwdControls().elevator.position, 2);
  Update();
  EXPECT_EQ(CntFwdControls().elevator.position, 3);
  EXPECT_EQ(fc_->sensors.ElevatorDisconnect_switch, 1);
  EXPECT_EQ(CntFwdControls().aileron.position, 1) << "the aileron handle waits";
  // Both handles share one step timer and only one moves at a time. The aileron handle starts once
  // the elevator handle is fully out at 3, then also needs 40 ticks, or 10 updates, for each step.
  Update(10);
  EXPECT_EQ(CntFwdControls().aileron.position, 2);
  Update(10);
  EXPECT_EQ(CntFwdControls().aileron.position, 3);
  EXPECT_EQ(fc_->sensors.AileronDisconnect_switch, 1);
  Click(kElevatorHandle, gauge::MOUSE_LEFTSINGLE);
  // A press at 3 sends the handle home. Three steps of 40 ticks take 120, and 31 updates give 124.
  Update(31);
  EXPECT_EQ(CntFwdControls().elevator.position, 0);
  EXPECT_EQ(fc_->sensors.ElevatorDisconnect_switch, 0);
  EXPECT_FALSE(Shown(first_, 85));
}

TEST_F(CntFwdPanelTest, CduScreenShowsOnlyThroughTheMarkedWindow) {
  gauge::ElementHeader* cdu = PanelGaugeElement(*first_.elements_list, 82);
  gauge::ElementHeader* radio = PanelGaugeElement(*first_.elements_list, 83);
  DisplaySurface& s = *CntFwdScreenSurface(0, 0);
  DisplaySurface& r = *CntFwdScreenSurface(0, 2);
  ASSERT_EQ(AtomicLoad(s.valid), 1);
  ASSERT_EQ(AtomicLoad(r.valid), 1);
  const uint16_t drawn = 0x1234;
  for (DisplaySurface* d : {&s, &r}) {
    for (int32_t p = 0; p < d->image_bytes / 2; ++p) d->pixels[p] = drawn;
    // The pixels are filled before ready is set, so the draw finds a complete page; shown at 0
    // marks it as not yet taken.
    AtomicStore(d->ready, 1);
    AtomicStore(d->shown, 0);
  }
  Call(first_, gauge::PANEL_SERVICE_PRE_DRAW);
  const auto pixel = [](const gauge::ElementHeader* e, int x, int y) {
    // The stride is in bytes and a pixel has 16 bits, so half of it is the row step. It can exceed
    // the visible width, as the padding check at x 251 relies on.
    return e->image.pixels[y * (e->image.stride_bytes / 2) + x];
  };
  // The window is the whole screen: its corners and edges show the page.
  for (const auto& [x, y] : {std::pair{0, 0}, {250, 0}, {0, 159}, {250, 159}, {100, 80}})
    EXPECT_EQ(pixel(cdu, x, y), drawn | 0x8000) << x << "," << y;
  // The visible columns are 0 to 250. The next one must not get bit 0x8000, which is what makes a
  // pixel opaque.
  EXPECT_EQ(pixel(cdu, 251, 0), 0) << "the row's padding stays transparent";
  EXPECT_EQ(pixel(radio, 0, 0), drawn | 0x8000) << "the radio display is opaque everywhere";
  EXPECT_EQ(AtomicLoad(s.shown), 1);
}

// Rows 48 to 110 are CDU 1's keys, 111 to 173 CDU 2's, in the key table's order.
TEST_F(CntFwdPanelTest, CduKeysSitOnTheirKeypads) {
  struct Key {
    int row;
    int32_t x, y, width, height;
  };
  // A key of CDU 2 stands 63 rows after the same key of CDU 1, with equal y and size. The shift in
  // x is not constant: row 48 to 111 moves 654, row 58 to 121 moves 646 and row 110 to 173 moves
  // 645, so one offset cannot produce the second keypad.
  for (const Key& k : {Key{48, 4, 105, 34, 18}, Key{57, 254, 196, 35, 18}, Key{58, 13, 221, 28, 22},
                       Key{106, 223, 295, 26, 22}, Key{105, 193, 295, 27, 22}, Key{110, 194, 350, 50, 22}, Key{111, 658, 105, 34, 18},
                       Key{116, 908, 105, 35, 18}, Key{121, 659, 221, 28, 22}, Key{122, 688, 221, 28, 22},
                       Key{127, 659, 246, 28, 22}, Key{133, 658, 274, 22, 23}, Key{147, 683, 324, 22, 23},
                       Key{168, 839, 295, 27, 22}, Key{170, 897, 295, 27, 22}, Key{166, 868, 271, 26, 22}, Key{173, 839, 350, 50, 22},
                       Key{176, 49, 85, 194, 122}, Key{177, 694, 85, 194, 122}}) {
    const gauge::MouseRect& r = CntFwdPanel_gauge.mouse_rect[k.row];
    EXPECT_EQ(r.x, k.x) << k.row;
    EXPECT_EQ(r.y, k.y) << k.row;
    EXPECT_EQ(r.width, k.width) << k.row;
    EXPECT_EQ(r.height, k.height) << k.row;
  }
  EXPECT_EQ(CntFwdPanel_gauge.mouse_rect[178].type, gauge::MouseRectType::EndParent);
}

TEST_F(CntFwdPanelTest, ACduKeyWritesOnThePressAndSoundsOnEveryCall) {
  uint8_t& key2 = fmc_->FMC[1].eventState.key_press_input;
  // Reading clears the request, so each check sees only what was asked for since the one before.
  const auto sound = [this] {
    const uint16_t id = sound_->request_switch_sound;
    sound_->request_switch_sound = 0;
    return id;
  };
  Click(106, gauge::MOUSE_LEFTSINGLE);  // CDU 1 "0"
  EXPECT_EQ(fmc_->FMC[0].eventState.key_press_input, 200);
  EXPECT_EQ(sound(), 4);
  Click(106, gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(fmc_->FMC[0].eventState.key_press_input, 200);
  EXPECT_EQ(sound(), 4) << "the release sounds again";
  Click(111 + 22, gauge::MOUSE_LEFTSINGLE);  // CDU 2 "A"
  // The key byte holds a single key. While 101 is still in it, the second press is dropped and
  // does not overwrite the first.
  Click(111 + 23, gauge::MOUSE_LEFTSINGLE);  // "B" before the FMS took "A"
  EXPECT_EQ(key2, 101);
  // Plays the part of the reader that takes the key, so anything written by the next call would
  // show.
  key2 = 0;
  Click(111 + 60, gauge::MOUSE_LEAVE);  // ONOFF: leaving writes nothing
  EXPECT_EQ(key2, 0);
  EXPECT_EQ(sound(), 4);
}

TEST_F(CntFwdPanelTest, ScreenAreasOpenTheFmsPopupOnTheirUnit) {
  // Both variables are global and SetUp does not touch them, so the test sets its own start values
  // and clears the pending window again at the end. Row 177 selects side 1 and row 176 side 0.
  CduPopupSide = 0;
  PendingPanelWindow = 0;
  Click(177, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(CduPopupSide, 1);
  EXPECT_EQ(PendingPanelWindow, 186);
  Click(176, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(CduPopupSide, 0);
  PendingPanelWindow = 0;
}

}  // namespace
