// The standby VHF head and the weather radar panel of the third cockpit
// sheet: the transfer key's hold bands, the tune knobs with the 3-D knob
// counters, the radar keys, gain and tilt knobs and the stabiliser spot; and
// their rows in the sheet's table.
#include "panels/vc/Sheet3RadioWxr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "blocks/AudioSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/WXRSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet3MouseAreas.h"
#include "tests/panels/vc/ClickSoundProbe.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE,
                   kUp = gauge::MOUSE_WHEEL_UP, kDown = gauge::MOUSE_WHEEL_DOWN, kMove = gauge::MOUSE_MOVE,
                   kRelease = gauge::MOUSE_LEFTRELEASE, kLeave = gauge::MOUSE_LEAVE;
constexpr int kTransfer = 0, kWholePart = 1, kSmallPart = 2;
// Entries 1 and 2 are the other two mode keys, reached as kWx + key.
constexpr int kWx = 0, kGain = 3, kStabiliser = 4, kTilt = 5;
constexpr int kSoundRow = 10;

// The panel clock is replaced by a plain function, so the time it reports has to live in a global.
// Tests move time on by adding ticks to it.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Swaps in its own blocks, a test clock and a copy of the knob counters, and puts the earlier
// blocks and counters back afterwards. The counters are a global array that the tune knobs change
// even when no audio block is present.
class Sheet3RadioWxrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    std::memcpy(saved_counters_, PedestalKnobCounters, sizeof saved_counters_);
    ModuleBlocks() = {};
    ModuleBlocks().Audio_ = audio.get();
    ModuleBlocks().WXR_ = wxr.get();
    ModuleBlocks().Sound_ = sound.get();
    SetPanelClock(TestClock);
    g_now = 1000;
    // The recorded press lives outside the blocks, so new blocks alone would not remove it. Call()
    // also takes the click this leave posts, which would otherwise show up in the test's first
    // check.
    Vhf(kTransfer, kLeave);  // forget a press of an earlier test
    ResetTooltipBuffer();
  }
  void TearDown() override {
    SetPanelClock(nullptr);
    std::memcpy(PedestalKnobCounters, saved_counters_, sizeof saved_counters_);
    ModuleBlocks() = saved_;
  }

  // The click asked for: its id, 0 for none; posted at row 10.
  uint16_t Vhf(int control, uint32_t flags) { return Call(StandbyVhfAreas()[control], flags); }
  uint16_t Radar(int control, uint32_t flags) { return Call(WeatherRadarAreas()[control], flags); }
  uint16_t Call(const MouseAreaEntry& e, uint32_t flags) {
    gauge::PixelPoint p{1, 1};
    EXPECT_FALSE(e.handler(&p, flags));
    const auto [id, row] = panel_test::TakeClickSound(*sound);
    if (id) {
      EXPECT_EQ(row, kSoundRow);
    }
    return id;
  }
  uint8_t Request() const { return audio->controls.SBYVHF_cntrl_xchg; }

  std::unique_ptr<AudioSystemData> audio = std::make_unique<AudioSystemData>();
  std::unique_ptr<WXRSystemData> wxr = std::make_unique<WXRSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();

 private:
  ModuleBlockPointers saved_{};
  uint16_t saved_counters_[6] = {};
};

// The release turns the time since the press into a request: below 250 ticks gives 1, from 250 to
// 874 gives 2, and 875 or more gives 3. The cases at 249, 250, 874 and 875 pin both edges.
TEST_F(Sheet3RadioWxrTest, TheTransferKeyAsksByItsHoldTimeAtTheRelease) {
  struct Case {
    uint32_t held_ticks;
    uint8_t request;
  };
  const Case cases[] = {{0, 1}, {187, 1}, {249, 1}, {250, 2}, {625, 2}, {874, 2}, {875, 3}, {1000, 3}};
  for (const Case& c : cases) {
    // Seeds a pending request, so the check after the press shows a real withdrawal and not a byte
    // that was 0 anyway.
    audio->controls.SBYVHF_cntrl_xchg = 2;
    EXPECT_EQ(Vhf(kTransfer, kLeft), 4);
    EXPECT_EQ(Request(), 0) << "the press withdraws a request not yet taken";
    EXPECT_EQ(ActivateFrequencyPressTick, g_now);
    g_now += c.held_ticks;
    EXPECT_EQ(Vhf(kTransfer, kMove), 0);
    EXPECT_EQ(Vhf(kTransfer, kRelease), 4);
    EXPECT_EQ(Request(), c.request) << c.held_ticks << " ticks";
    EXPECT_EQ(Vhf(kTransfer, kMove), 0);
    EXPECT_EQ(Request(), c.request) << "a move keeps the request";
    EXPECT_EQ(Vhf(kTransfer, kLeave), 4);
    EXPECT_EQ(Request(), 0) << "the leave after the release withdraws it";
  }
  // Held across the wrap of the tick count.
  g_now = 0xFFFFFF00u;
  Vhf(kTransfer, kLeft);
  // Unsigned subtraction carries the hold time across the wrap: 0x10 - 0xFFFFFF00 is 0x110, or 272
  // ticks, which falls in the middle band. A signed or widened difference would break this.
  g_now = 0x10;
  Vhf(kTransfer, kRelease);
  EXPECT_EQ(Request(), 2) << "272 ticks";
}

// A release needs a recorded press, and both a release and a leave use that record up. Elapsed
// time alone must not produce a request.
TEST_F(Sheet3RadioWxrTest, AReleaseWithoutAPressOnTheKeyAsksForNothing) {
  g_now = 5000;  // long after any stamp
  EXPECT_EQ(Vhf(kTransfer, kRelease), 4);
  EXPECT_EQ(Request(), 0) << "no press was recorded";
  // Pressed, the pointer taken off the key, the button let go elsewhere: the
  // next release over the key is not the end of that press.
  Vhf(kTransfer, kLeft);
  Vhf(kTransfer, kLeave);
  // Long enough for request 3 if the abandoned press still counted.
  g_now += 2000;
  Vhf(kTransfer, kRelease);
  EXPECT_EQ(Request(), 0);
  // And a press-release pair still works after that.
  Vhf(kTransfer, kLeft);
  g_now += 10;
  Vhf(kTransfer, kRelease);
  EXPECT_EQ(Request(), 1);
  // The unmatched release does more than ignore the key: it overwrites the pending 1 with 0.
  Vhf(kTransfer, kRelease);
  EXPECT_EQ(Request(), 0) << "a second release: the press was used up";
}

// A step changes two things with different limits. The signed byte for the radio stops at -128 and
// 127, while the 16-bit knob counter wraps. At -128 a left click therefore leaves the byte alone
// but still moves the counter by -1, so the drawn knob keeps turning.
TEST_F(Sheet3RadioWxrTest, TuneKnobsStepTheirBytesAndTheirKnobCountersAndClick) {
  struct Case {
    int knob;
    uint32_t flags;
    int8_t before, after;
    int counter_step;
    uint16_t sound;
  };
  const Case cases[] = {
      {kWholePart, kRight, 0, 1, 1, 5},      {kWholePart, kDown, 1, 0, -1, 5},
      {kWholePart, kLeft, -128, -128, -1, 5},  // the byte saturates, the counter turns on
      {kSmallPart, kUp, 127, 127, 1, 5},     {kSmallPart, kLeft, 3, 2, -1, 5},
      {kSmallPart, kLeft | kRight, 3, 3, 0, 5},  // both bits: no net step
      {kSmallPart, kMove, 3, 3, 0, 0},
  };
  for (const Case& c : cases) {
    int8_t& step = c.knob == kWholePart ? audio->controls.SBYVHF_tune_large : audio->controls.SBYVHF_tune_small;
    uint16_t& counter = PedestalKnobCounters[c.knob == kWholePart ? kStbyLowKnob : kStbyHighKnob];
    // Remembered so that the check at the end of the loop can show that the other knob's counter
    // did not move.
    const uint16_t other = PedestalKnobCounters[c.knob == kWholePart ? kStbyHighKnob : kStbyLowKnob];
    step = c.before;
    const uint16_t counter_before = counter;
    EXPECT_EQ(Vhf(c.knob, c.flags), c.sound) << c.knob << " " << std::hex << c.flags;
    EXPECT_EQ(step, c.after) << c.knob << " " << std::hex << c.flags;
    // The cast is needed because the sum is computed as int: from a counter of 0, a step of -1
    // gives -1, which must become 65535 to match.
    EXPECT_EQ(counter, static_cast<uint16_t>(counter_before + c.counter_step)) << c.knob << " " << std::hex << c.flags;
    EXPECT_EQ(PedestalKnobCounters[c.knob == kWholePart ? kStbyHighKnob : kStbyLowKnob], other);
  }
  PedestalKnobCounters[kStbyHighKnob] = 65535;
  Vhf(kSmallPart, kUp);
  EXPECT_EQ(PedestalKnobCounters[kStbyHighKnob], 0) << "the 16-bit counter wraps";
  Vhf(kSmallPart, kDown);
  EXPECT_EQ(PedestalKnobCounters[kStbyHighKnob], 65535);
}

TEST_F(Sheet3RadioWxrTest, RadarModeKeysSelectOnALeftPressOnlyAndNeverClick) {
  for (int key = 0; key < 3; ++key) {
    wxr->controls.map_mode_cntrl = 0;
    EXPECT_EQ(Radar(kWx + key, kMove), 0);
    EXPECT_EQ(+wxr->controls.map_mode_cntrl, 0);
    EXPECT_EQ(Radar(kWx + key, kLeft), 0);
    // The stored mode is the key's position plus one, giving 1, 2 and 3. The 0 seeded above is
    // none of these, so a key that did nothing would be noticed.
    EXPECT_EQ(+wxr->controls.map_mode_cntrl, key + 1);
  }
  EXPECT_STREQ(WeatherRadarAreas()[2].tooltip, "WXR: GMAP MODE");
}

// Both settings are 16-bit values clamped at 0 and 65535 instead of wrapping: 2047 - 2048 gives 0,
// and 63487 + 2048 lands exactly on 65535. The gain text follows the value after the step, so
// 30000 becomes 32048, and 32048 * 200 / 65535 = 97.8 is shown as 97.
TEST_F(Sheet3RadioWxrTest, GainAndTiltStepBy2048AndStopAtTheirEnds) {
  struct Case {
    int knob;
    uint32_t flags;
    uint16_t before, after;
    const char* tooltip;
  };
  // The tilt text reads this antenna angle and not the knob setting, so it stays at 4 while
  // tilt_cntrl moves through the cases below.
  wxr->ant_tilt_dgr = 4.9;
  const Case cases[] = {
      {kGain, kMove, 32768, 32768, "WXR Gain : 100%%"},  {kGain, kMove, 65535, 65535, "WXR Gain : 200%%"},
      {kGain, kMove, 0, 0, "WXR Gain : 0%%"},            {kGain, kLeft, 2047, 0, "WXR Gain : 0%%"},
      {kGain, kDown, 2048, 0, "WXR Gain : 0%%"},         {kGain, kRight, 63487, 65535, "WXR Gain : 200%%"},
      {kGain, kUp, 65535, 65535, "WXR Gain : 200%%"},    {kGain, kUp, 30000, 32048, "WXR Gain : 97%%"},
      {kTilt, kLeft, 2047, 0, "WXR Tilt : 4\xB0"},       {kTilt, kRight, 65535, 65535, "WXR Tilt : 4\xB0"},
      {kTilt, kUp, 63486, 65534, "WXR Tilt : 4\xB0"},    {kTilt, kDown, 32768, 30720, "WXR Tilt : 4\xB0"},
      {kTilt, kLeft | kRight, 32768, 30720, "WXR Tilt : 4\xB0"},  // down is tested first
  };
  for (const Case& c : cases) {
    if (c.knob == kGain)
      wxr->controls.gain_cntrl = c.before;
    else
      wxr->controls.tilt_cntrl = c.before;
    EXPECT_EQ(Radar(c.knob, c.flags), 0) << "radar knobs never click";
    const uint16_t after = c.knob == kGain ? wxr->controls.gain_cntrl : wxr->controls.tilt_cntrl;
    EXPECT_EQ(after, c.after) << c.knob << " " << std::hex << c.flags << " " << std::dec << c.before;
    // No formatting happens in this comparison, so the doubled percent sign in the expected gain
    // texts means the buffer really holds two of them.
    EXPECT_STREQ(TooltipBuffer, c.tooltip) << c.knob << " " << c.before;
  }
}

// Truncation is toward zero: -3.7 shows -3, and -0.4 shows 0 without a minus sign. Converting NaN
// or infinity to an integer is undefined in C++, so for those the text stops before the number and
// the degree sign.
TEST_F(Sheet3RadioWxrTest, TheTiltTooltipShowsTheAntennasTiltTruncatedAndNoNumberForANonFiniteOne) {
  struct Case {
    double tilt_dgr;
    const char* tooltip;
  };
  const Case cases[] = {
      {-3.7, "WXR Tilt : -3\xB0"},
      {-0.4, "WXR Tilt : 0\xB0"},
      {15.0, "WXR Tilt : 15\xB0"},
      {-15.9, "WXR Tilt : -15\xB0"},
      {std::numeric_limits<double>::quiet_NaN(), "WXR Tilt : "},
      {std::numeric_limits<double>::infinity(), "WXR Tilt : "},
      {-std::numeric_limits<double>::infinity(), "WXR Tilt : "},
  };
  for (const Case& c : cases) {
    wxr->ant_tilt_dgr = c.tilt_dgr;
    Radar(kTilt, kMove);
    EXPECT_STREQ(TooltipBuffer, c.tooltip) << c.tilt_dgr;
  }
}

TEST_F(Sheet3RadioWxrTest, TheStabiliserSwitchesOnAPressAndHandsEveryOtherEventToTheTilt) {
  wxr->ant_tilt_dgr = -3.7;
  wxr->controls.tilt_cntrl = 32768;
  struct Step {
    uint32_t flags;
    uint8_t stab_after;
    uint16_t tilt_after;
    const char* tooltip;
  };
  // The steps run on from one another: the wheel takes the tilt from 32768 to 34816 and back. The
  // byte means stabiliser off, so 1 goes with the OFF text. Wheel and move events show the tilt
  // text and leave that byte alone.
  const Step steps[] = {
      {kLeft, 1, 32768, "WXR Stabilizer OFF"}, {kRight, 0, 32768, "WXR Stabilizer ON"},
      {kUp, 0, 34816, "WXR Tilt : -3\xB0"},    {kDown, 0, 32768, "WXR Tilt : -3\xB0"},
      {kMove, 0, 32768, "WXR Tilt : -3\xB0"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Radar(kStabiliser, s.flags), 0);
    EXPECT_EQ(+wxr->controls.stab_off_cntr, s.stab_after) << std::hex << s.flags;
    const uint16_t tilt = wxr->controls.tilt_cntrl;
    EXPECT_EQ(tilt, s.tilt_after) << std::hex << s.flags;
    EXPECT_STREQ(TooltipBuffer, s.tooltip) << std::hex << s.flags;
  }
}

// The transfer key and the tune knob still click without the audio block. With the radar block
// gone, its handlers leave even the tooltip untouched, unlike the pedestal buttons, which fall
// back to OFF.
TEST_F(Sheet3RadioWxrTest, WithoutTheirBlocksTheControlsWriteNothingAndTheKnobsStillClick) {
  ModuleBlocks().Audio_ = nullptr;
  ModuleBlocks().WXR_ = nullptr;
  EXPECT_EQ(Vhf(kTransfer, kLeft), 4);
  EXPECT_EQ(Vhf(kTransfer, kRelease), 4);
  const uint16_t before = PedestalKnobCounters[kStbyLowKnob];
  EXPECT_EQ(Vhf(kWholePart, kUp), 5);
  EXPECT_EQ(PedestalKnobCounters[kStbyLowKnob], static_cast<uint16_t>(before + 1)) << "the 3-D knob still turns";
  Radar(kWx, kLeft);
  Radar(kGain, kUp);
  Radar(kStabiliser, kLeft);
  EXPECT_STREQ(TooltipBuffer, "KVZ27");
}

TEST_F(Sheet3RadioWxrTest, TheRowsFollowTheLightingKnobsWithTheStabiliserBeforeTheTiltKnob) {
  // Rows 739 to 774 of the whole sheet: after the two lighting knobs, before
  // the popup buttons.
  const gauge::MouseRect* t = Sheet3MouseAreaTable;
  size_t first = 0;
  // Finds the transfer key by its tooltip text. The parent comes one row before the tooltip, hence
  // i - 1, and starting at 1 keeps that from going below zero.
  for (size_t i = 1; i < Sheet3MouseAreaRows(); ++i)
    if (t[i].type == gauge::MouseRectType::Tooltip && t[i].tooltip &&
        std::strcmp(t[i].tooltip, "ACTIVATE FREQUENCY") == 0)
      first = i - 1;
  // Zero means not found, as row 0 is the table's outer parent. Going on would make first - 8 wrap
  // round to a huge index.
  ASSERT_NE(first, 0u);
  EXPECT_EQ(t[first - 8].x, 955) << "the captain's lighting knob";
  EXPECT_EQ(t[first - 4].x, 968) << "the first officer's lighting knob";
  // Nine controls of four rows end at offset 35, so the next parent is at 36 and its tooltip at
  // 37.
  EXPECT_STREQ(t[first + 37].tooltip, "PFD1 POPUP");
  struct Row {
    size_t offset;  // from the transfer key's first row
    const MouseAreaEntry& entry;
    MouseAreaRect rect;
    uint32_t mask;
  };
  // The stabiliser spot, x 914 to 921 and y 226 to 231, lies wholly inside the tilt knob's
  // rectangle of x 910 to 923 and y 222 to 232. Passing the wheel on to the tilt keeps the knob
  // working there.
  const Row rows[] = {
      {0, StandbyVhfAreas()[kTransfer], {889, 123, 22, 22}, 0x20420800},
      {4, StandbyVhfAreas()[kWholePart], {906, 197, 11, 11}, 0xA0606000},
      {8, StandbyVhfAreas()[kSmallPart], {918, 197, 11, 11}, 0xA0606000},
      {12, WeatherRadarAreas()[0], {837, 265, 27, 18}, 0x20400000},
      {16, WeatherRadarAreas()[1], {872, 265, 27, 18}, 0x20400000},
      {20, WeatherRadarAreas()[2], {907, 265, 27, 18}, 0x20400000},
      {24, WeatherRadarAreas()[kGain], {895, 222, 14, 11}, 0xA0606000},
      {28, WeatherRadarAreas()[kStabiliser], {914, 226, 8, 6}, 0xA0606000},
      {32, WeatherRadarAreas()[kTilt], {910, 222, 14, 11}, 0xA0606000},
  };
  for (const Row& r : rows) {
    const size_t row = first + r.offset;
    EXPECT_EQ(t[row].type, gauge::MouseRectType::Parent) << row;
    EXPECT_EQ(t[row].x, r.rect.x) << row;
    EXPECT_EQ(t[row].y, r.rect.y) << row;
    EXPECT_EQ(t[row].width, r.rect.width) << row;
    EXPECT_EQ(t[row].height, r.rect.height) << row;
    // Compared by address, so rows with live text must point at the shared buffer.
    EXPECT_EQ(t[row + 1].tooltip, r.entry.tooltip) << row;
    EXPECT_EQ(t[row + 3].callback, r.entry.handler) << row;
    EXPECT_EQ(t[row + 3].event_flags, r.mask) << row;
  }
  EXPECT_EQ(WeatherRadarAreas()[kTilt].tooltip, TooltipBuffer);
  EXPECT_STREQ(StandbyVhfAreas()[kSmallPart].tooltip, "SMALL PART TUNE");
}

}  // namespace
