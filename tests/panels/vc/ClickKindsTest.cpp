// The kinds of control the cockpit sheets share, as tables of (state before,
// event, state after).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "display/ChangeDetector.h"
#include "panels/vc/ClickHandlers.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE,
                   kUp = gauge::MOUSE_WHEEL_UP, kDown = gauge::MOUSE_WHEEL_DOWN,
                   kMove = gauge::MOUSE_MOVE, kLeftUp = gauge::MOUSE_LEFTRELEASE,
                   kRightUp = gauge::MOUSE_RIGHTRELEASE, kLeave = gauge::MOUSE_LEAVE;

// A toggle sends any nonzero byte to 0, so 7 becomes 0 and not 6 or 8, and the right button is not
// among its flags. A press writes the given value, 3 here, and reports a change only if the byte
// was different: pressing again at 3 returns false.
TEST(ClickKinds, ToggleAndPressActOnlyOnTheirFlags) {
  struct Case {
    bool is_toggle;
    uint8_t before;
    uint32_t flags;
    uint8_t after;
    bool changed;
  };
  const Case cases[] = {
      {true, 0, kLeft, 1, true},   {true, 1, kDown, 0, true}, {true, 7, kUp, 0, true},
      {true, 1, kMove, 1, false},  {true, 0, kRight, 0, false},
      {false, 0, kLeft, 3, true},  {false, 3, kLeft, 3, false}, {false, 0, kMove, 0, false},
  };
  for (const Case& c : cases) {
    uint8_t b = c.before;
    const bool changed = c.is_toggle ? ToggleSwitch(b, c.flags, kClickFlags) : PressButton(b, c.flags, kLeft, 3);
    // The unary plus turns the bytes into ints, so a failure prints numbers and not characters.
    EXPECT_EQ(+b, +c.after) << (c.is_toggle ? "toggle " : "press ") << +c.before << " flags " << std::hex << c.flags;
    EXPECT_EQ(changed, c.changed) << +c.before << " flags " << std::hex << c.flags;
  }
}

// The first press turns the button on and starts a countdown of 32, which each visibility step
// lowers by one. A release while it is still running latches the button; a release at 0 lets go.
// So 31 steps leave 1 and the button stays on, while 32 leave 0 and it goes off. A press on a
// latched button starts no countdown, which is why the release after it unlatches.
TEST(ClickKinds, LatchWithHoldLatchesAQuickClickAndLetsGoOfAHeldOne) {
  constexpr uint8_t kHold = 32;
  constexpr uint32_t kRelease = kLeftUp | kRightUp;
  struct Step {
    uint32_t flags;
    int steps_after;  // visibility steps between this event and the next
    uint8_t button;
    // Expected after the steps have run, not straight after the event: a press followed by 3 steps
    // gives 32 - 3 = 29.
    uint8_t countdown;
  };
  struct Case {
    const char* what;
    bool wheel_toggles;
    Step steps[4];
  };
  const Case cases[] = {
      {"a quick click latches, the next unlatches",
       false,
       {{kLeft, 3, 1, 29}, {kLeftUp, 0, 1, 0}, {kRight, 0, 1, 0}, {kRightUp, 0, 0, 0}}},
      {"a first press held past the countdown lets go at the release",
       false,
       {{kLeft, 32, 1, 0}, {kLeftUp, 0, 0, 0}, {kMove, 0, 0, 0}, {kLeave, 0, 0, 0}}},
      {"held one step short of the countdown it stays on",
       false,
       {{kLeft, 31, 1, 1}, {kLeftUp, 0, 1, 0}, {kMove, 0, 1, 0}, {kLeave, 0, 1, 0}}},
      {"the wheel flips it and ends the hold",
       true,
       {{kLeft, 0, 1, 32}, {kUp, 0, 0, 0}, {kDown, 0, 1, 0}, {kLeftUp, 0, 0, 0}}},
      {"without the wheel kind a wheel does nothing",
       false,
       {{kUp, 0, 0, 0}, {kLeft, 0, 1, 32}, {kDown, 0, 1, 32}, {kLeftUp, 0, 1, 0}}},
  };
  for (const Case& c : cases) {
    // Button and countdown carry over from event to event within a case and start from 0 for the
    // next one.
    uint8_t button = 0;
    LatchHoldCountdown countdown = 0;
    int n = 0;
    for (const Step& s : c.steps) {
      LatchWithHold(button, countdown, s.flags, kHold, kRelease, c.wheel_toggles);
      for (int k = 0; k < s.steps_after; ++k) CountDownLatchHold(countdown);
      EXPECT_EQ(+button, +s.button) << c.what << ", event " << n;
      EXPECT_EQ(+countdown, +s.countdown) << c.what << ", event " << n;
      ++n;
    }
  }
}

TEST(ClickKinds, SelectorsStopAtTheirEndsWrapWhereTheyWrapAndSpringBack) {
  // The row lists byte values in the order the knob passes them, so a step moves along the row and
  // not by number: left from 2 gives 0, and wheel down from 0 gives 1. A byte that isn't in the
  // row has no neighbour and is left alone.
  constexpr uint8_t kOrder[] = {1, 0, 2};  // the decrement end first
  constexpr uint8_t kEight[] = {0, 1, 2, 3, 4, 5, 6, 7};
  constexpr uint8_t kWipers[] = {0, 1, 2, 3};
  struct Case {
    const char* what;
    SelectorPositions row;
    uint8_t before;
    uint32_t flags;
    uint8_t after;
    bool changed;
  };
  const Case cases[] = {
      {"decrement towards the front", {kOrder, false}, 2, kLeft, 0, true},
      {"wheel down as well", {kOrder, false}, 0, kDown, 1, true},
      {"the decrement end stays", {kOrder, false}, 1, kDown, 1, false},
      {"increment towards the back", {kOrder, false}, 1, kRight, 0, true},
      {"the increment end stays", {kOrder, false}, 2, kUp, 2, false},
      {"a byte off the row stays", {kOrder, false}, 5, kUp, 5, false},
      {"a move steps nothing", {kOrder, false}, 0, kMove, 0, false},
      {"wraps from the front", {kEight, true}, 0, kLeft, 7, true},
      {"wraps from the back", {kEight, true}, 7, kUp, 0, true},
      {"steps inside a wrapping row", {kEight, true}, 3, kRight, 4, true},
      {"the top of a row that does not wrap", {kWipers, false}, 3, kRight, 3, false},
  };
  for (const Case& c : cases) {
    uint8_t b = c.before;
    EXPECT_EQ(SelectorStep(b, c.flags, c.row), c.changed) << c.what;
    EXPECT_EQ(+b, +c.after) << c.what;
  }

  // The wipers' park position springs back to off on a release or a leave.
  constexpr uint32_t kRelease = kLeftUp | kRightUp | kLeave;
  uint8_t wipers = 0;
  EXPECT_FALSE(SpringReturn(wipers, kMove, kRelease, 0, 1));
  EXPECT_EQ(+wipers, 0);
  EXPECT_TRUE(SpringReturn(wipers, kLeave, kRelease, 0, 1));
  EXPECT_EQ(+wipers, 1);
  // The byte is already 1, not the spring position 0, so the release changes nothing and the call
  // returns false.
  EXPECT_FALSE(SpringReturn(wipers, kLeftUp, kRelease, 0, 1)) << "only the spring position returns";
  EXPECT_EQ(+wipers, 1);
}

uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

// Checks the knob helpers: how steps gather in a signed byte, how time between them decides their
// size, and how the turn counter moves. The clock and acceleration state are global, so both are
// reset at the end.
TEST(ClickKinds, KnobStepsAddUpWithinTheDeltaByteAndTurnTheCounter) {
  SetPanelClock(Tick);
  ResetKnobAcceleration();
  g_tick = 1000;

  int8_t delta = 125;
  AddKnobStep(delta, 1);
  AddKnobStep(delta, 1);
  AddKnobStep(delta, 1);
  EXPECT_EQ(delta, 127) << "a fast turn stops at the byte's end instead of wrapping round";
  delta = -127;
  // -127 - 5 would be -132, so the sum stops at -128.
  AddKnobStep(delta, -5);
  EXPECT_EQ(delta, -128);
  // The step is limited before it is added: 1000 becomes 127, and -128 + 127 = -1. Limiting only
  // the sum would give 127.
  AddKnobStep(delta, 1000);
  EXPECT_EQ(delta, -1) << "a step beyond the byte counts as the byte's end, 127";

  // Accelerated: slow steps by the sign, quick ones by the whole step.
  delta = 0;
  // The first step after a reset is slow and adds 1. The next comes 4 units later and adds the
  // whole 5; the third comes 5 units after that, is slow again and adds -1, which makes 5 in all.
  AddAcceleratedKnobStep(delta, 5);
  g_tick += 4;
  AddAcceleratedKnobStep(delta, 5);
  g_tick += 5;
  AddAcceleratedKnobStep(delta, -5);
  EXPECT_EQ(delta, 1 + 5 - 1);
  g_tick += 1;
  // One unit later is quick, so the full -10 is used, and it replaces the 5 already gathered.
  SetAcceleratedKnobStep(delta, -10);
  EXPECT_EQ(delta, -10) << "the set kind overwrites the steps not yet taken";

  KnobTurnCounter counter = 65533;
  // Each turn moves the counter by 5 whatever the size of the step: 65533 + 5 passes 65536 and
  // leaves 2, and a step of -3 takes the same 5 back. A step of 0 leaves it alone.
  TurnKnobCounter(counter, 1);
  EXPECT_EQ(counter, 2) << "wraps at 16 bits";
  TurnKnobCounter(counter, -3);
  EXPECT_EQ(counter, 65533);
  TurnKnobCounter(counter, 0);
  EXPECT_EQ(counter, 65533);
  SetPanelClock(nullptr);
  ResetKnobAcceleration();
}

// Truncation goes towards zero, so -1012.9 becomes -1012 and not -1013. A double outside the int
// range can't be converted directly in C++ without undefined behaviour, so 1e300 has to be held at
// 2147483647 and a NaN turned into 0.
TEST(ClickKinds, TooltipNumbersAreTruncatedAndCheckedOrGivenTwoDecimals) {
  // SetTooltip starts the text and the append calls add to the same global buffer, so their order
  // is the order in the string. The buffer is reset at the end so the text doesn't reach another
  // test.
  SetTooltip("A ");
  AppendTooltipTruncated(-1012.9);
  AppendTooltip(" ");
  AppendTooltipTruncated(1e300);
  AppendTooltip(" ");
  AppendTooltipTruncated(std::nan(""));
  AppendTooltip(" ");
  AppendTooltipTwoDecimals(29.9213);
  EXPECT_STREQ(TooltipBuffer, "A -1012 2147483647 0 29.92");
  ResetTooltipBuffer();
}

}  // namespace
