// The ARCDU controls of the third cockpit sheet: side keys with R4 held,
// pushbuttons, tuning knobs with ARCDU 1's turn counters, volume knobs and
// IDENT, on both units.
#include "panels/vc/Sheet3Arcdu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "blocks/EFISSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"

namespace {

// Sends mouse events straight to the handlers in the tables returned by ArcduControlAreas and
// checks what they write to the EFIS, radio and sound blocks. The fixture builds fresh blocks for
// each test and publishes them through the global ModuleBlocks, which is how the handlers reach
// them. Most tests walk a table of cases: preset a field, send one event through Call, then
// compare the field and the requested sound. One test reads the table entries themselves, and the
// last takes two of the blocks away.
constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE,
                   kMiddle = gauge::MOUSE_MIDDLESINGLE, kUp = gauge::MOUSE_WHEEL_UP,
                   kDown = gauge::MOUSE_WHEEL_DOWN, kMove = gauge::MOUSE_MOVE, kRelease = gauge::MOUSE_LEFTRELEASE,
                   kLeave = gauge::MOUSE_LEAVE;
// These are indexes into a unit's area table, so they depend on its order: side keys 0 to 7, IDENT
// 8, twelve pushbuttons 9 to 20, the two tuning knobs, then volume knobs 23 to 36. Inserting an
// area in the table shifts every index after it.
constexpr int kSideKeyR4 = 7, kIdent = 8, kFirstPushbutton = 9, kOuterKnob = 21, kInnerKnob = 22, kVhf1Knob = 23,
              kAdf2Knob = 36;

class Sheet3ArcduTest : public ::testing::Test {
 protected:
  // The block pointers and the knob counters are globals that outlive a test, so both are saved
  // before anything changes. Clearing ModuleBlocks first leaves every pointer null except the
  // three set here.
  void SetUp() override {
    saved_ = ModuleBlocks();
    saved_counters_[0] = PedestalKnobCounters[kRadio1HighKnob];
    saved_counters_[1] = PedestalKnobCounters[kRadio1LowKnob];
    ModuleBlocks() = {};
    ModuleBlocks().EFISdata_ = efis.get();
    ModuleBlocks().Nav_ = nav.get();
    ModuleBlocks().Sound_ = sound.get();
    ResetTooltipBuffer();
  }
  // Runs before the fixture's unique_ptr members are destroyed, so the globals no longer point at
  // this test's blocks once those are freed.
  void TearDown() override {
    PedestalKnobCounters[kRadio1HighKnob] = saved_counters_[0];
    PedestalKnobCounters[kRadio1LowKnob] = saved_counters_[1];
    ModuleBlocks() = saved_;
  }

  // Clears the last sound request first, so a nonzero SoundId afterwards must come from this
  // event. The default point (1, 1) lies off a volume knob's centre, where a left or right press
  // turns instead of pushing. Every handler is expected to return false, whatever the event.
  void Call(int unit, int control, uint32_t flags, int16_t x = 1, int16_t y = 1) {
    sound->request_switch_sound = 0;
    gauge::PixelPoint p{x, y};
    EXPECT_FALSE(ArcduControlAreas(unit)[control].handler(&p, flags));
  }
  ARCDU_type& Unit(int unit) { return efis->ARCDUs[unit]; }
  // Registers are 16 bits wide, so register reg starts 2 * reg bytes into cntrl_sound_volume.
  // Copying the bytes with memcpy works whatever the field's alignment, which a cast to a uint16_t
  // pointer would not guarantee.
  uint16_t Volume(int unit, int reg) {
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<uint8_t*>(&Unit(unit)) + offsetof(ARCDU_type, cntrl_sound_volume) + 2 * reg, 2);
    return v;
  }
  void SetVolume(int unit, int reg, uint16_t v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&Unit(unit)) + offsetof(ARCDU_type, cntrl_sound_volume) + 2 * reg, &v, 2);
  }
  uint16_t SoundId() const { return sound->request_switch_sound; }

  std::unique_ptr<EFISSystemData> efis = std::make_unique<EFISSystemData>();
  std::unique_ptr<NavSystemData> nav = std::make_unique<NavSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();

 private:
  ModuleBlockPointers saved_{};
  uint16_t saved_counters_[2] = {};
};

// A key's code is its index plus one: index 6 writes 7 and R4, index 7, writes 8. Releasing R4
// writes 0, while releasing index 6 leaves the 7 in place, yet both releases click.
TEST_F(Sheet3ArcduTest, SideKeysWriteTheirCodeOnALeftPressAndOnlyR4IsHeld) {
  struct Case {
    int unit, key;
    uint32_t flags;
    uint8_t before, after;
    bool sounds;
  };
  const Case cases[] = {
      {0, 0, kLeft, 0, 1, true},           {1, 6, kLeft, 0, 7, true},
      {0, 6, kRelease, 7, 7, true},        // L1 to R3 are cleared by the radio logic
      {0, kSideKeyR4, kLeft, 0, 8, true},  {0, kSideKeyR4, kRelease, 8, 0, true},
      {1, kSideKeyR4, kLeft, 0, 8, true},  {1, kSideKeyR4, kRelease, 8, 0, true},
      {1, kSideKeyR4, kUp, 0, 0, true},    // the mask delivers no wheel: nothing is pressed
      {0, kSideKeyR4, kLeave, 8, 8, false}, {1, 3, kMove, 0, 0, false},
  };
  for (const Case& c : cases) {
    Unit(c.unit).cntrl_sidekey_input = c.before;
    Call(c.unit, c.key, c.flags);
    EXPECT_EQ(Unit(c.unit).cntrl_sidekey_input, c.after) << c.unit << " key " << c.key << " " << std::hex << c.flags;
    EXPECT_EQ(SoundId(), c.sounds ? kMicroSingleClickSound : 0) << c.unit << " key " << c.key;
  }
  // The last two cases request no sound and Call resets only the sound id, so this position is
  // left over from the last case that clicked.
  const sound3DPosType where = sound->request_switch_pos;  // packed: read by value
  EXPECT_EQ(where.y, -2.3);
  EXPECT_EQ(where.z, -0.4);
}

TEST_F(Sheet3ArcduTest, PushbuttonsWriteTheirCodeOnAClickAndARightPressOnlyClicks) {
  for (int unit = 0; unit < 2; ++unit) {
    for (int k = 0; k < 12; ++k) {
      Unit(unit).cntrl_key_pressed = 0;
      // Odd buttons get a wheel-down and even ones a left press, so the loop covers both events.
      // Codes run from 1 to 12.
      Call(unit, kFirstPushbutton + k, k % 2 ? kDown : kLeft);
      EXPECT_EQ(Unit(unit).cntrl_key_pressed, k + 1) << unit << " " << k;
      EXPECT_EQ(SoundId(), kMicroSingleClickSound);
    }
    // The loop leaves code 12 behind, so the field is cleared to show that the right press writes
    // nothing.
    Unit(unit).cntrl_key_pressed = 0;
    Call(unit, kFirstPushbutton + 4, kRight);
    EXPECT_EQ(Unit(unit).cntrl_key_pressed, 0);
    EXPECT_EQ(SoundId(), kMicroSingleClickSound) << "a right press clicks without a code";
    Call(unit, kFirstPushbutton, kLeave);
    EXPECT_EQ(SoundId(), 0);
  }
}

TEST_F(Sheet3ArcduTest, TuningKnobsStepTheirBytesAndOnlyArcdu1TurnsItsCounters) {
  PedestalKnobCounters[kRadio1HighKnob] = 32723;
  PedestalKnobCounters[kRadio1LowKnob] = 65535;
  struct Case {
    int unit, knob;
    uint32_t flags;
    int8_t before, after;
    int counter_step;
    bool sounds;
  };
  // Right press and wheel up add one, left press and wheel down subtract one. The byte stops at
  // -128 and 127, but the counter still moves there: 127 with a wheel up stays 127 while the
  // counter gains one. A middle press clicks without changing either.
  const Case cases[] = {
      {0, kOuterKnob, kRight, 0, 1, 1, true},      {0, kOuterKnob, kDown, 1, 0, -1, true},
      {0, kInnerKnob, kUp, 5, 6, 1, true},         {0, kInnerKnob, kLeft, -128, -128, -1, true},
      {0, kInnerKnob, kUp, 127, 127, 1, true},     {0, kOuterKnob, kMiddle, 0, 0, 0, true},
      {0, kOuterKnob, kMove, 3, 3, 0, false},      {1, kOuterKnob, kRight, 0, 1, 0, true},
      {1, kInnerKnob, kDown, 0, -1, 0, true},
  };
  for (const Case& c : cases) {
    int8_t& delta = c.knob == kOuterKnob ? Unit(c.unit).cntrl_tune_large : Unit(c.unit).cntrl_tune_small;
    delta = c.before;
    // Unit 1 cases also look at ARCDU 1's counter, with a step of 0, which proves that the second
    // unit leaves it alone.
    uint16_t& counter = PedestalKnobCounters[c.knob == kOuterKnob ? kRadio1HighKnob : kRadio1LowKnob];
    const uint16_t counter_before = counter;
    Call(c.unit, c.knob, c.flags);
    EXPECT_EQ(delta, c.after) << c.unit << " " << c.knob << " " << std::hex << c.flags;
    // The sum is computed as int, so the cast is needed to wrap it: 65535 + 1 becomes 0, as in the
    // stored counter.
    EXPECT_EQ(counter, static_cast<uint16_t>(counter_before + c.counter_step)) << c.unit << " " << c.knob;
    EXPECT_EQ(SoundId(), c.sounds ? kRotaryClickSound : 0);
  }
  // ARCDU 1's three inner knob cases take the counter from 65535 to 0, back to 65535, and to 0
  // again.
  EXPECT_EQ(PedestalKnobCounters[kRadio1LowKnob], 0) << "the 16-bit counter wraps";
}

TEST_F(Sheet3ArcduTest, VolumeKnobsStepStopAtTheEndsPushAtTheCentreAndShowTheValueBefore) {
  struct Case {
    uint32_t flags;
    int16_t x, y;
    uint16_t before, after;
    uint8_t push;
    const char* tooltip;
  };
  // One step is 4096 and the result is clamped: 3000 goes to 0 and 62000 to 65535. The percentage
  // is taken before the step and cut to a whole number, so 30000 of 65536, or 45.8, shows 45, and
  // even a full register shows 99. Left and right presses push at (8, 6) and (13, 8) but turn at
  // (14, 6), while a middle press pushes even at (0, 0). The buffer really holds two percent
  // signs, since the comparison is literal.
  const Case cases[] = {
      {kDown, 1, 1, 3000, 0, 0, "VOLUME: 4%%"},
      {kDown, 1, 1, 0, 0, 0, "VOLUME: 0%%"},
      {kUp, 1, 1, 62000, 65535, 0, "VOLUME: 94%%"},
      {kUp, 1, 1, 65535, 65535, 0, "VOLUME: 99%%"},
      {kUp, 8, 6, 1000, 5096, 0, "VOLUME: 1%%"},  // a wheel at the centre turns it
      {kLeft, 8, 6, 30000, 30000, 1, "VOLUME: 45%%"},
      {kRight, 13, 8, 30000, 30000, 1, "VOLUME: 45%%"},
      {kLeft, 14, 6, 30000, 25904, 0, "VOLUME: 45%%"},  // just off the centre
      {kLeft, 1, 1, 30000, 25904, 0, "VOLUME: 45%%"},
      {kRight, 1, 1, 30000, 34096, 0, "VOLUME: 45%%"},
      {kMiddle, 0, 0, 30000, 30000, 1, "VOLUME: 45%%"},
      {kMove, 1, 1, 30000, 30000, 0, "VOLUME: 45%%"},
  };
  for (int unit = 0; unit < 2; ++unit) {
    for (const Case& c : cases) {
      SetVolume(unit, ARCDU_SOUND_REG_ADF2, c.before);
      Unit(unit).cntrl_sound_volume_act[ARCDU_SOUND_REG_ADF2] = 0;
      Call(unit, kAdf2Knob, c.flags, c.x, c.y);
      EXPECT_EQ(Volume(unit, ARCDU_SOUND_REG_ADF2), c.after) << unit << " " << std::hex << c.flags << " " << c.before;
      EXPECT_EQ(Unit(unit).cntrl_sound_volume_act[ARCDU_SOUND_REG_ADF2], c.push) << unit << " " << c.before;
      EXPECT_STREQ(TooltipBuffer, c.tooltip) << unit << " " << c.before;
      EXPECT_EQ(SoundId(), 0) << "volume knobs do not click";
    }
  }
  // Each knob works its own register.
  Call(0, kVhf1Knob, kUp);
  // One wheel step from the zeroed block gives 4096, and the next checks show that neither another
  // register nor the other unit moved.
  EXPECT_EQ(Volume(0, ARCDU_SOUND_REG_VHF1), 4096);
  EXPECT_EQ(Volume(0, ARCDU_SOUND_REG_VORILS1), 0);
  EXPECT_EQ(Volume(1, ARCDU_SOUND_REG_VHF1), 0);
}

TEST_F(Sheet3ArcduTest, IdentSetsTheSelectedTransponderOfItsOwnUnitAndIgnoresAnIndexAboveOne) {
  struct Case {
    int unit;
    uint8_t arcdu1_xpdr, arcdu2_xpdr;
    uint32_t flags;
    uint8_t ident0, ident1;
    bool sounds;
  };
  // The pressed unit's own selection picks the transponder: with 0 and 1 selected, unit 0 sets the
  // first and unit 1 the second. Index 2 sets neither but still clicks, whereas a release or a
  // right press does nothing at all.
  const Case cases[] = {
      {0, 0, 1, kLeft, 1, 0, true}, {1, 0, 1, kLeft, 0, 1, true}, {0, 1, 0, kLeft, 0, 1, true},
      {1, 0, 2, kLeft, 0, 0, true}, {0, 0, 0, kRelease, 0, 0, false}, {0, 0, 0, kRight, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Both flags are cleared for each case, or an ident set by an earlier one would still show.
    nav->atcTransponders[0].ident = 0;
    nav->atcTransponders[1].ident = 0;
    Unit(0).selectedTransponder = c.arcdu1_xpdr;
    Unit(1).selectedTransponder = c.arcdu2_xpdr;
    Call(c.unit, kIdent, c.flags);
    EXPECT_EQ(nav->atcTransponders[0].ident, c.ident0) << c.unit << " " << std::hex << c.flags;
    EXPECT_EQ(nav->atcTransponders[1].ident, c.ident1) << c.unit << " " << std::hex << c.flags;
    EXPECT_EQ(SoundId(), c.sounds ? kMicroSingleClickSound : 0);
  }
}

TEST_F(Sheet3ArcduTest, TheAreasLieAtTheirPlacesWithTheirTooltipsAndMasks) {
  struct Row {
    int unit, control;
    MouseAreaRect rect;
    const char* tooltip;
    uint32_t mask;
  };
  // A null tooltip marks a volume knob, whose entry must point at the shared TooltipBuffer itself
  // because its text changes with the volume. That is why those rows compare the pointer and the
  // others the text.
  const Row rows[] = {
      {0, 0, {507, 412, 19, 13}, "ARCDU SIDEKEY L1", 0x20420800},
      {1, kSideKeyR4, {696, 460, 19, 13}, "ARCDU SIDEKEY R4", 0x20420800},
      {0, kIdent, {273, 358, 20, 16}, "ATC ID PUSHBUTTON", 0x20420800},
      {1, kIdent, {300, 358, 20, 16}, "ATC ID PUSHBUTTON", 0x20420800},
      {0, kFirstPushbutton, {332, 322, 31, 21}, "PAGE1\\2 PUSHBUTTON", 0xA0406800},
      {1, kFirstPushbutton + 4, {561, 359, 31, 21}, "BRIGHTNESS\\RETURN PUSHBUTTON", 0xA0406800},
      {1, kFirstPushbutton + 11, {667, 388, 31, 21}, "EMERGENCY CALL PUSHBUTTON", 0xA0406800},
      {0, kOuterKnob, {836, 222, 13, 11}, "TUNE WHOLE PART", 0xE0606000},
      {1, kInnerKnob, {881, 222, 13, 11}, "TUNE FRACTION PART", 0xA0406000},
      {0, kVhf1Knob, {925, 222, 13, 11}, nullptr, 0xE0606000},
      {0, kVhf1Knob + 11, {893, 234, 15, 12}, nullptr, 0xE0606000},
      {1, kVhf1Knob + 5, {821, 247, 13, 11}, nullptr, 0xE0606000},
      {1, kAdf2Knob, {938, 247, 12, 12}, nullptr, 0xE0606000},
  };
  for (const Row& r : rows) {
    const MouseAreaEntry& e = ArcduControlAreas(r.unit)[r.control];
    EXPECT_EQ(e.area.x, r.rect.x) << r.unit << " " << r.control;
    EXPECT_EQ(e.area.y, r.rect.y) << r.unit << " " << r.control;
    EXPECT_EQ(e.area.width, r.rect.width) << r.unit << " " << r.control;
    EXPECT_EQ(e.area.height, r.rect.height) << r.unit << " " << r.control;
    if (r.tooltip)
      EXPECT_STREQ(e.tooltip, r.tooltip) << r.unit << " " << r.control;
    else
      EXPECT_EQ(e.tooltip, TooltipBuffer) << r.unit << " " << r.control;
    EXPECT_EQ(e.event_mask, r.mask) << r.unit << " " << r.control;
  }
  // The count matches the index constants, with kAdf2Knob at 36 as the last entry. A unit of -1
  // yields an empty table.
  EXPECT_EQ(ArcduControlAreas(0).size(), 37u);
  EXPECT_TRUE(ArcduControlAreas(-1).empty());
}

TEST_F(Sheet3ArcduTest, WithoutTheBlocksTheControlsWriteNothingAndStillClick) {
  // Only the sound block stays published, so clicks can still be observed. With no EFIS data the
  // volume knob reports 0%, and each handler must test its block pointer before using it.
  ModuleBlocks().EFISdata_ = nullptr;
  ModuleBlocks().Nav_ = nullptr;
  Call(0, kIdent, kLeft);
  EXPECT_EQ(SoundId(), kMicroSingleClickSound);
  Call(1, kAdf2Knob, kUp);
  EXPECT_STREQ(TooltipBuffer, "VOLUME: 0%%");
  Call(1, kOuterKnob, kUp);
  EXPECT_EQ(SoundId(), kRotaryClickSound);
}

}  // namespace
