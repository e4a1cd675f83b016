/*
 * Tests the overhead panel on blocks the fixture owns, first through its row handlers and then
 * through the whole gauge. OhdPanelTest sends events to a row by number, with the row's mask
 * applied, and compares block fields, control state and the posted sound. OhdPanelIndicationsTest
 * adds a clock and an installed gauge: a test changes a block or clicks a row, calls Update, and
 * reads which pictures are shown and how far they are turned. Guards, selector indexes and hold
 * counters live outside the fixtures, so they are reset before and after each test. Blocks must be
 * in place before the install call and stay until the kill call.
 */
#include "panels/2d/OhdPanel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <cmath>
#include <set>

#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "panels/2d/OhdPanelIndications.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "framework/ModuleContext.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE;
constexpr uint32_t kRelease = gauge::MOUSE_LEFTRELEASE, kRRelease = gauge::MOUSE_RIGHTRELEASE;
constexpr uint32_t kWheelUp = gauge::MOUSE_WHEEL_UP, kWheelDown = gauge::MOUSE_WHEEL_DOWN;
constexpr uint32_t kLeave = gauge::MOUSE_LEAVE, kHeld = gauge::MOUSE_DOWN_REPEAT;

// Lets a test table name a block without holding a pointer; Base turns the name into an address. A
// new value needs its own case there, or Base returns null.
enum class B { kElec, kAntiice, kFire, kFadec, kStall, kAir, kFdr, kEfis, kAudio };

class OhdPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    // Fuel_ and Hydraulical_ are not set here; OhdPanelIndicationsTest adds them for the gauge.
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = elec_.get();
    ModuleBlocks().Antiice_ = antiice_.get();
    ModuleBlocks().Fire_ = fire_.get();
    ModuleBlocks().FADEC_ = fadec_.get();
    ModuleBlocks().Stall_ = stall_.get();
    ModuleBlocks().Air_ = air_.get();
    ModuleBlocks().FDR_ = fdr_.get();
    ModuleBlocks().EFISdata_ = efis_.get();
    ModuleBlocks().Audio_ = audio_.get();
    ModuleBlocks().Sound_ = sound_.get();
    ResetOhdPanelControls();
  }
  void TearDown() override {
    ResetOhdPanelControls();
    ModuleBlocks() = saved_;
  }
  // A byte pointer, so that an offsetof value can be added to it. It comes from the fixture's own
  // blocks and not from ModuleBlocks(), so it still works after a test has set a global pointer to
  // null.
  uint8_t* Base(B b) {
    switch (b) {
      case B::kElec: return reinterpret_cast<uint8_t*>(elec_.get());
      case B::kAntiice: return reinterpret_cast<uint8_t*>(antiice_.get());
      case B::kFire: return reinterpret_cast<uint8_t*>(fire_.get());
      case B::kFadec: return reinterpret_cast<uint8_t*>(fadec_.get());
      case B::kStall: return reinterpret_cast<uint8_t*>(stall_.get());
      case B::kAir: return reinterpret_cast<uint8_t*>(air_.get());
      case B::kFdr: return reinterpret_cast<uint8_t*>(fdr_.get());
      case B::kEfis: return reinterpret_cast<uint8_t*>(efis_.get());
      case B::kAudio: return reinterpret_cast<uint8_t*>(audio_.get());
    }
    return nullptr;
  }
  // memcpy reads the two bytes whatever the alignment of the field. The offset is not checked and
  // must leave two bytes inside the block.
  uint16_t Word(B b, size_t offset) {
    uint16_t v;
    std::memcpy(&v, Base(b) + offset, 2);
    return v;
  }
  // Goes straight to memory, past the row's handler, so no limit is applied and no sound is
  // posted.
  void SetWord(B b, size_t offset, uint16_t v) { std::memcpy(Base(b) + offset, &v, 2); }
  // Calls row's handler as the host does: only with events its mask passes.
  void Click(int row, uint32_t flags) {
    // A fatal failure here leaves only Click; the calling test carries on.
    ASSERT_NE(OhdPanelHandler(row), nullptr);
    // A masked event is silently dropped and is no failure. The wheel case on row 1 relies on
    // this: the battery byte stays 0 because the handler is not called.
    if ((flags & OhdPanelEventMask(row)) == 0) return;
    gauge::PixelPoint p{0, 0};
    // Every handler reached this way is expected to return false, whether or not it changed
    // anything.
    EXPECT_FALSE(OhdPanelHandler(row)(&p, flags));
  }
  // Emptying the field as it is read lets a test tell a new post from an old one.
  uint16_t TakeSound() {
    const uint16_t id = sound_->request_switch_sound;
    sound_->request_switch_sound = 0;
    return id;
  }

  ModuleBlockPointers saved_{};
  std::unique_ptr<ElectricalSystemData> elec_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<AntiiceSystemData> antiice_ = std::make_unique<AntiiceSystemData>();
  std::unique_ptr<FireSystemData> fire_ = std::make_unique<FireSystemData>();
  std::unique_ptr<FADECSystemData> fadec_ = std::make_unique<FADECSystemData>();
  std::unique_ptr<StallSystemData> stall_ = std::make_unique<StallSystemData>();
  std::unique_ptr<AirSystemData> air_ = std::make_unique<AirSystemData>();
  std::unique_ptr<FDRSystemData> fdr_ = std::make_unique<FDRSystemData>();
  std::unique_ptr<EFISSystemData> efis_ = std::make_unique<EFISSystemData>();
  std::unique_ptr<AudioSystemData> audio_ = std::make_unique<AudioSystemData>();
  std::unique_ptr<SoundSystemData> sound_ = std::make_unique<SoundSystemData>();
};

// Expands to two items, block and offset, so it fills two members of a table row or two arguments
// of SetWord. The electrical block names its member control, the other three controls.
#define ELEC(m) B::kElec, offsetof(ElectricalSystemData, control.m)
#define ANTIICE(m) B::kAntiice, offsetof(AntiiceSystemData, controls.m)
#define FIRE(m) B::kFire, offsetof(FireSystemData, controls.m)
#define AIR(m) B::kAir, offsetof(AirSystemData, controls.m)

// Entry 0 is the parent, 1 to 78 are the click rows, 79 ends the parent and 80 ends the table.
TEST_F(OhdPanelTest, TheMouseTableHasEightyOneRowsWithTheRowMasks) {
  const gauge::MouseRect* t = OhdPanelMouseTable();
  EXPECT_EQ(t[0].type, gauge::MouseRectType::Parent);
  EXPECT_EQ(t[79].type, gauge::MouseRectType::EndParent);
  EXPECT_EQ(t[80].type, gauge::MouseRectType::End);
  // A set drops duplicates, so a size of 78 shows that no two rows share a handler.
  std::set<gauge::MouseCallback> handlers;
  // One count for each known mask. The expected counts, 43 + 18 + 11 + 4 + 2, add up to the 78
  // rows.
  int by_mask[5] = {};
  for (int row = 1; row <= kOhdPanelClickAreas; ++row) {
    EXPECT_EQ(t[row].type, gauge::MouseRectType::Child);
    EXPECT_EQ(t[row].cursor, 5);
    EXPECT_EQ(t[row].callback, OhdPanelHandler(row));
    handlers.insert(t[row].callback);
    switch (t[row].event_flags) {
      case 0xA0000000: ++by_mask[0]; break;
      case 0xA00A0000: ++by_mask[1]; break;
      case 0xA0206000: ++by_mask[2]; break;
      case 0xA0006000: ++by_mask[3]; break;
      case 0xA00A6800: ++by_mask[4]; break;
      // std::hex comes after the row number, so the row prints in decimal and the mask in hex.
      default: ADD_FAILURE() << "row " << row << " mask " << std::hex << t[row].event_flags;
    }
    // Each pair is compared once. Two areas are apart when one ends at or before the start of the
    // other on either axis, so touching edges are allowed.
    for (int other = 1; other < row; ++other) {
      const bool apart = t[row].x >= t[other].x + t[other].width || t[other].x >= t[row].x + t[row].width ||
                         t[row].y >= t[other].y + t[other].height || t[other].y >= t[row].y + t[row].height;
      EXPECT_TRUE(apart) << "rows " << other << " and " << row << " overlap";
    }
  }
  EXPECT_EQ(handlers.size(), 78u) << "one handler per row";
  EXPECT_EQ(by_mask[0], 43);
  EXPECT_EQ(by_mask[1], 18);
  EXPECT_EQ(by_mask[2], 11);
  EXPECT_EQ(by_mask[3], 4);
  EXPECT_EQ(by_mask[4], 2);
  // Exact places for six rows spread over the table, to catch a row that has been moved or
  // swapped.
  struct Telling {
    int row, x, y, w, h;
  };
  for (const Telling& r : {Telling{1, 141, 235, 62, 68}, Telling{10, 146, 470, 139, 149},
                           Telling{12, 123, 643, 107, 116}, Telling{40, 888, 312, 81, 83},
                           Telling{53, 1127, 680, 75, 101}, Telling{78, 1277, 922, 68, 76}}) {
    EXPECT_EQ(t[r.row].x, r.x) << r.row;
    EXPECT_EQ(t[r.row].y, r.y) << r.row;
    EXPECT_EQ(t[r.row].width, r.w) << r.row;
    EXPECT_EQ(t[r.row].height, r.h) << r.row;
  }
}

// One event on one row: the byte before, the byte after and the sound.
struct ByteCase {
  int row;
  B block;
  // Counted from the start of the block, to a field one byte wide.
  size_t offset;
  uint8_t before;
  uint32_t flags;
  uint8_t after;
  // 0 means that no sound is requested.
  uint16_t sound;
  const char* note;
};

// Each case writes its own starting byte, so the result of one case does not feed the next.
TEST_F(OhdPanelTest, ByteControlsTakeValueAndEventToValueAndSound) {
  // Position numbers need not follow the order of travel. On the mode selector of row 10 the ends
  // are 3 and 2: a left press at 3 and a right press at 2 change nothing, while 0 goes to 3 on a
  // wheel down and 1 to 2 on a right press. That row sounds only when the value changes, but row
  // 11 also sounds when it leaves the value 9 alone.
  const ByteCase cases[] = {
      {1, ELEC(stbyBat), 0, kLeft, 1, 0, "battery toggles on a press"},
      {1, ELEC(stbyBat), 1, kRight, 0, 0, "and back"},
      {1, ELEC(stbyBat), 0, kWheelUp, 0, 0, "the battery mask passes no wheel"},
      {50, B::kFadec, offsetof(FADECSystemData, controls.ignition1), 0, kWheelDown, 1, 0, "a wheel toggles ignition"},
      {51, B::kFadec, offsetof(FADECSystemData, controls.ignition2), 1, kWheelUp, 0, 0, "ignition 2 too"},
      {23, FIRE(handle1_pulled), 2, kLeft, 0, 0, "a toggle takes any nonzero to 0"},
      {36, B::kEfis, offsetof(EFISSystemData, PFD_Units_SW), 0, kLeft, 1, 0, "PFD units"},
      {8, ELEC(busFaultReset), 0, kLeft, 1, 0, "momentary press"},
      {8, ELEC(busFaultReset), 1, kRelease, 0, 0, "momentary release, silent"},
      {26, FIRE(APU_FIRE_TEST_SW), 0, kRight, 1, 4, "APU fire test sounds"},
      {26, FIRE(APU_FIRE_TEST_SW), 1, kRRelease, 0, 4, "on every call"},
      {10, ANTIICE(airframe_mode_select_sw), 3, kLeft, 3, 0, "mode selector at its end: silent"},
      {10, ANTIICE(airframe_mode_select_sw), 2, kRight, 2, 0, "and at the other end"},
      {10, ANTIICE(airframe_mode_select_sw), 0, kWheelDown, 3, 6, "0 -> 3 on a wheel down"},
      {10, ANTIICE(airframe_mode_select_sw), 1, kRight, 2, 6, "1 -> 2"},
      {10, ANTIICE(airframe_mode_select_sw), 1, kHeld, 1, 0, "held is neither direction"},
      {11, ANTIICE(airframe_manual_select_sw), 1, kLeft, 0, 6, "manual selector one down"},
      {11, ANTIICE(airframe_manual_select_sw), 0, kLeft, 7, 6, "wraps to 7"},
      {11, ANTIICE(airframe_manual_select_sw), 7, kRight, 0, 6, "wraps to 0"},
      {11, ANTIICE(airframe_manual_select_sw), 9, kLeft, 9, 6, "a value the list lacks stays, the sound still posts"},
      {12, ANTIICE(prop_timer_sw), 0, kLeft, 2, 6, "prop timer to its spring position"},
      {12, ANTIICE(prop_timer_sw), 2, kRelease, 0, 6, "back to 0 on release, with a sound"},
      {12, ANTIICE(prop_timer_sw), 2, kLeave, 0, 0, "back to 0 on a leave, silent"},
      {12, ANTIICE(prop_timer_sw), 1, kRelease, 1, 0, "1 stays on a release"},
      {20, ANTIICE(Windshield_heat_sw), 0, kLeft, 0, 0, "windshield heat at its end"},
      {20, ANTIICE(Windshield_heat_sw), 1, kRight, 2, 6, "up"},
      {21, ANTIICE(Wiper_sw), 1, kLeft, 0, 6, "wiper to its spring position"},
      {21, ANTIICE(Wiper_sw), 0, kRelease, 1, 6, "springs back on the release"},
      {21, ANTIICE(Wiper_sw), 0, kLeave, 1, 6, "and on a leave, with its sound"},
      {21, ANTIICE(Wiper_sw), 3, kRight, 3, 0, "not above 3"},
      {27, FIRE(ENGINE_1_EXTG_SW), 2, kLeft, 1, 0, "extinguisher 1 from any value"},
      {28, FIRE(ENGINE_2_EXTG_SW), 0, kRight, 2, 0, "extinguisher 2"},
      {29, FIRE(ENGINE_TEST_DETECTION_SW), 0, kRight, 2, 1, "detection test"},
      {29, FIRE(ENGINE_TEST_DETECTION_SW), 2, kRelease, 0, 1, "released, sound always"},
      {34, B::kFdr, offsetof(FDRSystemData, ELT_switch), 0, kRight, 1, 0, "ELT to its spring position"},
      {34, B::kFdr, offsetof(FDRSystemData, ELT_switch), 1, kRelease, 0, 0, "and back"},
      {34, B::kFdr, offsetof(FDRSystemData, ELT_switch), 0, kLeft, 2, 0, "ELT on"},
      {45, ELEC(stormlight_sw), 2, kLeft, 0, 0, "storm light"},
      {45, ELEC(stormlight_sw), 0, kRight, 2, 0, "storm light the other way"},
      {68, AIR(bleed_mode_sw), 0, kWheelUp, 2, 6, "bleed mode"},
      {68, AIR(bleed_mode_sw), 1, kLeft, 1, 0, "1 stays on a left press"},
      {69, AIR(cabin_duct_gauge_sw), 2, kWheelUp, 1, 6, "duct selector"},
      {69, AIR(cabin_duct_gauge_sw), 0, kLeft, 0, 0, "at its end"},
      {70, AIR(AC_pack_1_sw), 0, kRight, 1, 0, "pack 1"},
      {71, AIR(AC_pack_2_sw), 0, kLeft, 2, 0, "pack 2"},
      {76, ELEC(lightstest_sw), 0, kLeft, 2, 0, "lights test"},
      {76, ELEC(lightstest_sw), 2, kRelease, 0, 0, "back to 0"},
      {78, ELEC(emerg_lights_sw), 0, kRight, 1, 0, "emergency lights"},
      {78, ELEC(emerg_lights_sw), 0, kLeft, 2, 0, "the other way"},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.note);
    uint8_t* field = Base(c.block) + c.offset;
    *field = c.before;
    // Starts the case with no sound pending, so the check below sees only what this click posts.
    TakeSound();
    Click(c.row, c.flags);
    EXPECT_EQ(*field, c.after) << "row " << c.row;
    EXPECT_EQ(TakeSound(), c.sound) << "row " << c.row;
  }
}

// A button row with its field and hold counter.
struct HoldRow {
  int row;
  B block;
  size_t offset;
  // Index into OhdPanelControls().hold.
  int counter;
};

// A press on a button that is off switches it on and sets its counter to 255. The release then
// decides: with the counter above 0 the button stays on, with 0 it goes off. A press on a button
// already on sets no counter, so its release switches off.
TEST_F(OhdPanelTest, PushOnPushOffButtonsAndTheirHoldCounters) {
  using Row = HoldRow;
  for (const Row& r : {Row{13, ANTIICE(engine_intake_sw_1), kOhdHoldIntake1},
                       Row{14, ANTIICE(engine_intake_sw_2), kOhdHoldIntake2},
                       Row{46, ELEC(APU_PWR_SW), kOhdHoldApuPower}, Row{48, ELEC(APU_GEN_SW), kOhdHoldApuGenerator},
                       Row{49, ELEC(APU_BLAIR_SW), kOhdHoldApuBleedAir}}) {
    SCOPED_TRACE(r.row);
    uint8_t* field = Base(r.block) + r.offset;
    // A reference, so each check below reads the counter as the handlers left it.
    uint8_t& hold = OhdPanelControls().hold[r.counter];
    Click(r.row, kLeft);
    EXPECT_EQ(*field, 1);
    EXPECT_EQ(hold, 255);
    LowerOhdPanelHoldCounters();
    EXPECT_EQ(hold, 254);
    Click(r.row, kRelease);
    EXPECT_EQ(*field, 1) << "a switch-on press stays on";
    EXPECT_EQ(hold, 0);
    Click(r.row, kRight);
    EXPECT_EQ(hold, 0) << "a press on a button already on sets no counter";
    Click(r.row, kRRelease);
    EXPECT_EQ(*field, 0) << "switched off at the release";
    Click(r.row, kLeft);
    // Takes the counter from 255 to exactly 0, so the release acts as it does for a button that
    // was already on.
    for (int i = 0; i < 255; ++i) LowerOhdPanelHoldCounters();
    Click(r.row, kRelease);
    EXPECT_EQ(*field, 0) << "a switch-on press held 255 updates switches off again";
    // Nothing has taken a sound since this row began, so 0 covers all the clicks above.
    EXPECT_EQ(TakeSound(), 0);
  }
}

// Unlike the push-on push-off buttons, the release here clears only the counter; the field keeps
// its 1.
TEST_F(OhdPanelTest, HeldRequestButtonsWriteOnlyOne) {
  using Row = HoldRow;
  for (const Row& r : {Row{47, ELEC(APU_STARTER_SW), kOhdHoldApuStarter},
                       Row{52, B::kFadec, offsetof(FADECSystemData, controls.start_button_trigger),
                           kOhdHoldStartButton}}) {
    uint8_t* field = Base(r.block) + r.offset;
    Click(r.row, kLeft);
    EXPECT_EQ(*field, 1);
    // The start button's counter also picks its pressed picture, as
    // LampsFollowTheirControlsAndGuardsRepointLamps shows.
    EXPECT_EQ(OhdPanelControls().hold[r.counter], 255);
    Click(r.row, kRelease);
    EXPECT_EQ(*field, 1) << "the owning system clears it";
    EXPECT_EQ(OhdPanelControls().hold[r.counter], 0);
  }
}

// A right click toggles a guard, and a left click works the APU button only while its guard is
// open. Guard states carry over from step to step, so the order of the clicks matters.
TEST_F(OhdPanelTest, GuardedButtonsAndTheAftBaggageTest) {
  OhdPanelControlState& s = OhdPanelControls();
  Click(25, kLeft);
  EXPECT_EQ(fire_->controls.APU_EXTG_SW, 0) << "closed guard";
  Click(25, kRight);
  EXPECT_EQ(s.apu_extinguisher_guard, 1);
  Click(25, kLeft);
  EXPECT_EQ(fire_->controls.APU_EXTG_SW, 1);
  EXPECT_EQ(s.apu_extinguisher_guard, 0) << "using it closes the guard";
  Click(25, kRight);
  Click(25, kRight);
  EXPECT_EQ(s.apu_extinguisher_guard, 0) << "right twice: closed";
  // Cleared by hand, because a 1 left from the earlier press would hide whether the closed guard
  // stops the next one.
  fire_->controls.APU_EXTG_SW = 0;
  Click(25, kLeft);
  EXPECT_EQ(fire_->controls.APU_EXTG_SW, 0);

  // Opens the aft guard with row 30 and the forward one with row 31, so that the test rows can be
  // seen to treat them differently.
  Click(30, kRight);
  Click(31, kRight);
  EXPECT_EQ(s.aft_baggage_guard, 1);
  Click(33, kRelease);
  EXPECT_EQ(s.aft_baggage_guard, 0) << "any aft test event, a release too, closes the aft guard";
  EXPECT_EQ(s.fwd_baggage_guard, 1) << "the forward guard is left alone";
  Click(32, kLeft);
  Click(32, kRelease);
  EXPECT_EQ(s.fwd_baggage_guard, 1) << "also by the forward test";
  Click(31, kLeft);
  EXPECT_EQ(fire_->controls.BAGGAGE_FWD_EXTG_SW, 1);
  Click(31, kLeft);
  EXPECT_EQ(fire_->controls.BAGGAGE_FWD_EXTG_SW, 1) << "the panel never writes 0";
  // No sound was taken earlier in this test, so an id posted further up is still waiting here.
  EXPECT_EQ(TakeSound(), 4) << "only the forward test sounds";
}

// Results are held within the range of the word. From 63488 a light would step to 65536, which a
// uint16_t stores as 0, so it must stop at 65535. The outflow valve has a lower limit, 63488,
// which is 31 steps of 2048.
TEST_F(OhdPanelTest, SteppedWordsKeepTheirLimits) {
  struct WordCase {
    int row;
    B block;
    size_t offset;
    uint16_t before;
    uint32_t flags;
    uint16_t after;
    const char* note;
  };
  // Wheel direction differs by row: a wheel down lowers the light on row 41 but raises the landing
  // altitude on row 54. That altitude moves by 512, from 1000 to 1512 or 488.
  const WordCase cases[] = {
      {40, ELEC(instlight_ovhd), 2048, kLeft, 0, "rheostat one down to 0"},
      {41, ELEC(instlight_glareshield), 1000, kWheelDown, 0, "not below 0"},
      {42, ELEC(instlight_center_fwd), 63488, kRight, 65535, "one up gives 65535"},
      {43, ELEC(instlight_center_aft), 65535, kHeld, 65535, "held steps up and stays"},
      {54, AIR(landing_altitude_input), 1000, kWheelDown, 1512, "landing altitude up on a wheel down"},
      {54, AIR(landing_altitude_input), 1000, kWheelUp, 488, "and down on a wheel up"},
      {54, AIR(landing_altitude_input), 65300, kRight, 65535, "up to 65535"},
      {54, AIR(landing_altitude_input), 300, kLeft, 0, "down to 0"},
      {57, AIR(fwd_valve_pos_input), 61440, kRight, 63488, "outflow valve up to its limit"},
      {57, AIR(fwd_valve_pos_input), 63488, kWheelUp, 63488, "and stays"},
      {57, AIR(fwd_valve_pos_input), 2048, kLeft, 0, "down to 0"},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.note);
    SetWord(c.block, c.offset, c.before);
    Click(c.row, c.flags);
    EXPECT_EQ(Word(c.block, c.offset), c.after);
  }
  // The sound field keeps an id until it is taken, so one read after the loop covers every case.
  EXPECT_EQ(TakeSound(), 0);
}

// The index runs from 0 to 14 with its centre at 7. The word is index x 4681 and the angle is -20
// degrees for each step above the centre: index 8 gives 37448 and -20 degrees, index 14 gives
// 65534 and -140.
TEST_F(OhdPanelTest, TemperatureSelectorsStepIndexAngleAndWord) {
  OhdPanelControlState& s = OhdPanelControls();
  const size_t cabin = offsetof(AirSystemData, controls.cabin_temp_regulator);
  const size_t fltcomp = offsetof(AirSystemData, controls.fltcomp_temp_regulator);
  EXPECT_EQ(s.cabin_index, 7);
  EXPECT_EQ(s.cabin_angle_rad, 0.0f);
  Click(72, kRight);
  EXPECT_EQ(s.cabin_index, 8);
  EXPECT_EQ(Word(B::kAir, cabin), 8 * 4681);
  EXPECT_FLOAT_EQ(s.cabin_angle_rad, static_cast<float>(-20 * 0.017453292519943295));
  Click(72, kLeft);
  EXPECT_EQ(s.cabin_index, 7);
  EXPECT_EQ(Word(B::kAir, cabin), 32767) << "the handler writes 7 x 4681";
  // 7 x 4681 is 32767, one short of the middle value 32768, which this call puts in. No gauge is
  // installed in this fixture, so the test makes the call that otherwise comes with an update.
  HoldOhdPanelTemperatureCentres();
  EXPECT_EQ(Word(B::kAir, cabin), 32768) << "the next update writes 0x8000";
  // Nine steps up from 7 would reach 16; the index stops at 14 and the last two steps do nothing.
  for (int i = 0; i < 9; ++i) Click(73, kWheelUp);
  EXPECT_EQ(s.fltcomp_index, 14);
  EXPECT_EQ(Word(B::kAir, fltcomp), 65534);
  EXPECT_FLOAT_EQ(s.fltcomp_angle_rad, static_cast<float>(-140 * 0.017453292519943295));
  HoldOhdPanelTemperatureCentres();
  EXPECT_EQ(Word(B::kAir, fltcomp), 65534) << "only the centre index is held";
  // More steps than the 14 needed, to show that the index stops at 0.
  for (int i = 0; i < 20; ++i) Click(73, kLeft);
  EXPECT_EQ(s.fltcomp_index, 0);
  EXPECT_EQ(Word(B::kAir, fltcomp), 0);
  EXPECT_EQ(TakeSound(), 0);
}

// A right press requests engine 2 only when start_selector is 0. With a selection standing, the
// same press takes it back, and a second press is needed for the request.
TEST_F(OhdPanelTest, StartSelectorRequestsOrReturns) {
  Click(53, kLeft);
  EXPECT_EQ(fadec_->controls.start_selector_trigger, 1);
  fadec_->start_selector = 1;  // the FADEC system took it
  // Nonzero, so that the 0 expected after the return shows that the handler wrote it.
  fadec_->spare_2034 = 9;
  // Click drops this event if the row's mask lacks it; the check below holds either way.
  Click(53, kRelease);
  EXPECT_EQ(fadec_->controls.start_selector_trigger, 1) << "releases change nothing";
  Click(53, kRight);
  EXPECT_EQ(fadec_->start_selector, 0) << "returned instead of requesting engine 2";
  EXPECT_EQ(fadec_->controls.start_selector_trigger, 0);
  EXPECT_EQ(fadec_->spare_2034, 0);
  Click(53, kRight);
  EXPECT_EQ(fadec_->controls.start_selector_trigger, 2);
}

TEST_F(OhdPanelTest, PressureButtonsAndBrightnessSwitch) {
  Click(55, kLeft);
  EXPECT_EQ(air_->controls.manual_pressure_inc_pressed, 1);
  EXPECT_EQ(air_->controls.manual_pressure_dec_pressed, 0);
  EXPECT_EQ(TakeSound(), 4);
  // No release comes between the two presses, so the right press itself must clear the increase
  // field; otherwise both directions would be set at once.
  Click(55, kRight);
  EXPECT_EQ(air_->controls.manual_pressure_inc_pressed, 0);
  EXPECT_EQ(air_->controls.manual_pressure_dec_pressed, 1);
  Click(55, kRRelease);
  EXPECT_EQ(air_->controls.manual_pressure_dec_pressed, 0);
  // The first id was taken after the left press, so this one was posted by a later click.
  EXPECT_EQ(TakeSound(), 4);

  // The switch is kept in two places: brightness_position is where the switch stands and springs
  // back to 0, while the block field keeps the last direction pressed.
  Click(77, kLeft);
  EXPECT_EQ(elec_->control.lightsbrightness_sw, 1);
  EXPECT_EQ(OhdPanelControls().brightness_position, 1);
  Click(77, kRelease);
  EXPECT_EQ(OhdPanelControls().brightness_position, 0) << "back to centre";
  EXPECT_EQ(elec_->control.lightsbrightness_sw, 1) << "the field stays";
  Click(77, kRight);
  EXPECT_EQ(elec_->control.lightsbrightness_sw, 2);
  EXPECT_EQ(OhdPanelControls().brightness_position, 2);
}

TEST_F(OhdPanelTest, NoBlockNoChangeAndNoSoundBlockStillChanges) {
  // Without the sound block only the sound is lost; the control must still change.
  ModuleBlocks().Sound_ = nullptr;
  Click(26, kLeft);
  EXPECT_EQ(fire_->controls.APU_FIRE_TEST_SW, 1);
  ModuleBlocks().FADEC_ = nullptr;
  Click(53, kLeft);  // must not crash
  Click(50, kLeft);
  // The fixture still owns the block that the panel can no longer reach, so its byte shows that
  // nothing was written.
  EXPECT_EQ(fadec_->controls.ignition1, 0);
}


class OhdPanelIndicationsTest : public OhdPanelTest {
 protected:
  void SetUp() override {
    // Must come first: the base SetUp clears every block pointer and would wipe the two set below.
    OhdPanelTest::SetUp();
    ModuleBlocks().Fuel_ = fuel_.get();
    ModuleBlocks().Hydraulical_ = hyd_.get();
    SetPanelClock(TestClock);
    g_now = 1000;
    // Comes last, when blocks and clock are ready for the gauge.
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
  }
  void TearDown() override {
    // The kill call goes before the clock is withdrawn and before the base class restores the
    // block pointers.
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    OhdPanelTest::TearDown();
  }
  // The tick moves for every service, not just for updates: the install runs at 1004 and the first
  // update at 1008.
  static void Call(int32_t service) {
    g_now += 4;
    OhdPanel_gauge.gauge_callback(&OhdPanel_gauge, service, 0);
  }
  static void Update() { Call(gauge::PANEL_SERVICE_PRE_UPDATE); }
  // The element is used without a null check, so n must be an element of this gauge.
  static bool Shown(int n) {
    return !(PanelGaugeElement(*OhdPanel_gauge.elements_list, n)->image_flags & gauge::IMAGE_HIDDEN);
  }
  // Radians to degrees: pi / 2 comes out as 90.
  static float DegreesOf(int element) { return OhdPanelRotation(element) / 0.017453292519943295f; }

  // Static because the clock is handed over as a plain function, which has no fixture object to
  // read from.
  static uint32_t g_now;
  static uint32_t TestClock() { return g_now; }
  std::unique_ptr<FuelSystemData> fuel_ = std::make_unique<FuelSystemData>();
  std::unique_ptr<HydraulicalSystemData> hyd_ = std::make_unique<HydraulicalSystemData>();
};
uint32_t OhdPanelIndicationsTest::g_now = 0;

// Record order is not element order: element 1 has record 0 and element 0 has record 1. Go through
// OhdPanelRecordOf, even though element 331 happens to have record 331.
TEST_F(OhdPanelIndicationsTest, TheBuildMakesARecordPerElementAndAPassCalls151Detectors) {
  EXPECT_EQ(OhdPanel_gauge.default_width, 1680);
  EXPECT_EQ(OhdPanelRecordOf(1), 0) << "the dome light map comes first";
  EXPECT_EQ(OhdPanelRecordOf(0), 1);
  EXPECT_EQ(OhdPanelRecordOf(50) + 1, OhdPanelRecordOf(49)) << "reversed pair: alternative first";
  EXPECT_EQ(OhdPanelRecordOf(31) + 1, OhdPanelRecordOf(32));
  EXPECT_EQ(OhdPanelRecordOf(331), 331);
  Update();
  // Counts the last pass only and is no running total: the needle test gets 151 again after three
  // updates.
  EXPECT_EQ(OhdPanelDetectorCalls(), 151);
  EXPECT_FALSE(Shown(32)) << "the first update sets every indication";
  EXPECT_TRUE(Shown(246)) << "ignition off shows the inverted picture";
  EXPECT_TRUE(Shown(199)) << "PFD units 0";
  EXPECT_FALSE(Shown(201));
  elec_->control.stbyBat = 1;
  efis_->PFD_Units_SW = 3;
  fadec_->controls.ignition1 = 1;
  antiice_->controls.airframe_mode_select_sw = 3;
  Update();
  EXPECT_TRUE(Shown(32));
  EXPECT_FALSE(Shown(246));
  EXPECT_TRUE(Shown(201));
  EXPECT_FALSE(Shown(199));
  EXPECT_TRUE(Shown(49));
  antiice_->controls.airframe_mode_select_sw = 2;
  Update();
  // Going from 3 to 2 must hide picture 49 with no other picture taking its place.
  EXPECT_FALSE(Shown(49) || Shown(51) || Shown(53)) << "mode 2 has no picture";
}

// With one switch on at a time, all six pictures are checked. A picture tied to a neighbour's
// switch would fail twice: lit for the wrong switch and dark for its own.
TEST_F(OhdPanelIndicationsTest, EachAntiIceSwitchPictureFollowsItsOwnSwitch) {
  auto& c = antiice_->controls;
  struct Row {
    uint8_t* sw;
    int picture;
  };
  const Row rows[] = {{&c.stby_pitot_static_sw, 78}, {&c.L_PitotHeat_SW, 80},     {&c.R_PitotHeat_SW, 82},
                      {&c.plt_side_wdo_ht_sw, 94},   {&c.engine_intake_sw_1, 95}, {&c.engine_intake_sw_2, 96}};
  Update();
  // The switch is set back to 0 without an update; the next round's update handles this off and
  // the next on in one pass.
  for (const Row& on : rows) {
    *on.sw = 1;
    Update();
    for (const Row& r : rows) EXPECT_EQ(Shown(r.picture), r.picture == on.picture) << on.picture << ": " << r.picture;
    *on.sw = 0;
  }
}

TEST_F(OhdPanelIndicationsTest, LampsFollowTheirControlsAndGuardsRepointLamps) {
  // The lamp is lit for 2 as well as for 1, so a change between the two must not hide it.
  fire_->outputs.handle1_light = 2;
  Update();
  EXPECT_TRUE(Shown(188));
  fire_->outputs.handle1_light = 1;
  Update();
  EXPECT_TRUE(Shown(188)) << "2 to 1: still lit";
  Click(23, kLeft);  // pull handle 1
  Update();
  EXPECT_TRUE(Shown(144));
  EXPECT_TRUE(Shown(187)) << "the lit lamp moves to the pulled picture in the same pass";
  EXPECT_FALSE(Shown(188));

  // The level map that lamp 153 returns to when the guard closes. It is looked up because element
  // 0 does not have record 0.
  const int32_t background = OhdPanelRecordOf(0);
  ASSERT_GE(background, 0);
  Click(25, kRight);
  Update();
  EXPECT_TRUE(Shown(126));
  // levelMap holds a record number, not an element number. Opening the guard moves the lamp to the
  // record of element 125.
  EXPECT_EQ(PanelElementAt(OhdPanelRecordOf(153))->levelMap, OhdPanelRecordOf(125));
  Click(25, kRight);
  Update();
  EXPECT_FALSE(Shown(126));
  EXPECT_EQ(PanelElementAt(OhdPanelRecordOf(153))->levelMap, background);

  Click(52, kLeft);  // the start button's counter lights the pressed picture
  fadec_->outputs.light_START = 1;
  Update();
  EXPECT_TRUE(Shown(253));
  EXPECT_TRUE(Shown(257));
  EXPECT_FALSE(Shown(255));
  // light_START stays 1, so the release alone swaps lamp picture 257 for 255.
  Click(52, kRelease);
  Update();
  EXPECT_TRUE(Shown(255));
  EXPECT_FALSE(Shown(257));
}

TEST_F(OhdPanelIndicationsTest, NeedlesAndPointersAtTheirEdgeValues) {
  struct NeedleCase {
    double diff, rate, altitude;
    float diff_deg, rate_deg, altitude_deg;
  };
  // Each angle falls as its value rises: a difference of -1 gives 90 degrees and 7 gives -203, a
  // rate of -4000 gives 315 and 0 gives 180, an altitude of 5000 gives 15 and 30000 gives -209.
  for (const NeedleCase& c : {NeedleCase{7, -4000, 5000, -203, 315, 15}, NeedleCase{-1, 0, 30000, 90, 180, -209}}) {
    air_->logic.cabinPressureDiffIndication = c.diff;
    air_->logic.cabinRateIndication = c.rate;
    air_->logic.cabinAltitudeIndication = c.altitude;
    Update();
    EXPECT_NEAR(DegreesOf(202), c.diff_deg, 1e-3);
    EXPECT_NEAR(DegreesOf(206), c.rate_deg, 1e-3);
    EXPECT_NEAR(DegreesOf(204), c.altitude_deg, 1e-3);
  }
  // NaN is unequal even to itself, so a bare comparison with the old value would report a change
  // on every pass. The expected -209 is the angle left by the last finite altitude, 30000.
  air_->logic.cabinAltitudeIndication = std::nan("");
  Update();
  EXPECT_NEAR(DegreesOf(204), -209, 1e-3) << "not finite: the needle stays";
  EXPECT_EQ(OhdPanelDetectorCalls(), 151);

  elec_->control.instlight_ovhd = 65535;
  elec_->control.instlight_center_aft = 0;
  air_->controls.cabin_duct_gauge_sw = 2;
  Update();
  EXPECT_FLOAT_EQ(OhdPanelRotation(215), 6.2831872f);
  // A light at 0 stands at one full turn, as element 215 does. The full value 65535 adds about
  // 4.712 radians, close to 270 degrees.
  EXPECT_NEAR(OhdPanelRotation(221), 6.2831872 + 65535 / 13907.17137119137, 1e-5);
  // 2.2340214 radians is 128 degrees for position 2, and 3.9793508 is 228 degrees for position 0.
  // With position 1 at 28 degrees in the next test, the positions lie 100 degrees apart in the
  // order 0, 2, 1.
  EXPECT_FLOAT_EQ(OhdPanelRotation(289), 2.2340214f);
  air_->controls.cabin_duct_gauge_sw = 0;
  Update();
  EXPECT_FLOAT_EQ(OhdPanelRotation(289), 3.9793508f);
}

// Each turning record follows its own value: the single pictures (landing
// knob 266, selector pointers 286 and 287) share it with no neighbour.
TEST_F(OhdPanelIndicationsTest, EachTurningRecordTurnsWithItsOwnValue) {
  Click(72, kRight);  // cabin selector: index 8, -20 degrees
  Click(73, kLeft);   // flight compartment: index 6, +20 degrees
  SetWord(AIR(fwd_valve_pos_input), 0);
  SetWord(AIR(landing_altitude_input), 0);
  air_->controls.cabin_duct_gauge_sw = 1;
  Update();
  // Follows the record's own rotation pointer, so it shows which value the picture is really tied
  // to. -999 marks a record or pointer that is null and lies far from any expected angle.
  const auto angle = [](int element) {
    const PanelElementRecord* r = PanelElementAt(OhdPanelRecordOf(element));
    return r && r->rotation ? *r->rotation / 0.017453292519943295f : -999.0f;
  };
  EXPECT_NEAR(angle(287), -20, 1e-4) << "cabin pointer";
  EXPECT_NEAR(angle(286), 20, 1e-4) << "flight-compartment pointer";
  EXPECT_NEAR(angle(266), -135, 1e-3) << "landing knob";
  // Both knob words are 0, yet the expected angles are 180 degrees apart, so a picture tied to the
  // other knob's value would be noticed.
  EXPECT_NEAR(angle(267), 45, 1e-3) << "outflow knob, its alternative";
  EXPECT_NEAR(angle(268), 45, 1e-3);
  EXPECT_NEAR(angle(288), 28, 1e-3) << "duct selector, its alternative";
  EXPECT_NEAR(angle(289), 28, 1e-3);
  // The turning point belongs to the picture too: 32.0 for 267 but 21.5 for 288.
  EXPECT_FLOAT_EQ(PanelElementAt(OhdPanelRecordOf(267))->rotationCentreX, 32.0f);
  EXPECT_FLOAT_EQ(PanelElementAt(OhdPanelRecordOf(288))->rotationCentreX, 21.5f);
}

TEST_F(OhdPanelIndicationsTest, TemperatureCentreAndHoldCountersOverUpdates) {
  Click(72, kRight);
  Click(72, kLeft);
  // The braces make a copy, because EXPECT_EQ takes its arguments by reference and would otherwise
  // bind to the field in the block.
  EXPECT_EQ(uint16_t{air_->controls.cabin_temp_regulator}, 32767);
  Update();
  EXPECT_EQ(uint16_t{air_->controls.cabin_temp_regulator}, 32768);
  EXPECT_TRUE(Shown(285)) << "index 7 is odd: shown";
  Click(72, kLeft);
  Update();
  EXPECT_FALSE(Shown(285));
  // Index 6 gives 28086, and the update leaves it as the handler wrote it.
  EXPECT_EQ(uint16_t{air_->controls.cabin_temp_regulator}, 6 * 4681) << "only the centre is held";
  Click(13, kLeft);
  Update();
  // One update lowers the counter by one, from 255 to 254, so a press has to last 255 updates to
  // run it out.
  EXPECT_EQ(OhdPanelControls().hold[kOhdHoldIntake1], 254);
}

#undef ELEC
#undef ANTIICE
#undef FIRE
#undef AIR

}  // namespace
