/*
 * Checks how mouse events reach the callbacks of a gauge's mouse table: which row a point hits,
 * what a click, wheel turn or drag delivers, and how an action is read from text. The tests hang
 * recording callbacks on hand-made tables, send actions through a GaugeMouse and compare the log
 * in g_calls, which all of them share, so it has to be empty before a counted action. Apply
 * delivers an action's first calls; a drag then needs one Frame call for each further event until
 * Busy turns false. One test runs the point search on the real lever quadrant table instead.
 */
#include "simhost/GaugeMouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "panels/2d/CntMidPanel.h"

namespace {

using gauge::MouseRect;
using gauge::MouseRectType;
using gauge::PixelPoint;

// One callback invocation as the handler saw it. The point is stored by value, so an entry keeps
// its numbers after the event is over.
struct Call {
  int handler;
  PixelPoint relative;
  uint32_t flags;
};
// The log is global because a table row holds a plain function as its callback, which has no place
// for a pointer to a test's own list. Entries stand in delivery order, and the tests index them by
// that order.
std::vector<Call> g_calls;

// Each N makes a separate function, so the number in the log tells which table row was reached
// even when rows share position, size and flags, as the two equal areas do.
template <int N>
bool Record(PixelPoint* p, uint32_t flags) {
  g_calls.push_back({N, *p, flags});
  return false;
}

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE;
// The key takes press, release and leave but neither the right button nor the wheel, so a click on
// it makes two calls and a release elsewhere still reaches it as a leave.
constexpr uint32_t kKey = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;
// The knobs take presses of both buttons and the wheel but no release, so a click on one makes a
// single call.
constexpr uint32_t kKnob = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_WHEEL_UP |
                           gauge::MOUSE_WHEEL_DOWN;

// A table shaped like the popups': an outer parent at the gauge origin, a
// knob ring with its push drawn over it, a key, an inner parent that moves
// its child, a tooltip-only parent, and an area without a handler.
MouseRect g_table[] = {
    {MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {MouseRectType::Child, 10, 10, 32, 32, 5, 0, kKnob, 0, nullptr, Record<1>, 0},  // ring
    {MouseRectType::Child, 20, 20, 13, 11, 5, 0, kKnob, 0, nullptr, Record<2>, 0},  // push inside the ring
    {MouseRectType::Child, 100, 10, 30, 20, 5, 0, kKey, 0, nullptr, Record<3>, 0},  // key
    {MouseRectType::Parent, 200, 100, 50, 50, 0, 0, 0, 0, nullptr, nullptr, 0},
    {MouseRectType::Child, 5, 5, 10, 10, 5, 0, kLeft, 0, nullptr, Record<4>, 0},  // at (205, 105)
    {MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {MouseRectType::Parent, 60, 60, 20, 20, 0, 0, 0, 0, nullptr, nullptr, 0},
    {MouseRectType::Tooltip, 0, 0, 0, 0, 0, 0, 0, 0, "CLICK TO CLOSE", nullptr, 0},
    {MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {MouseRectType::Child, 60, 60, 20, 20, 5, 0, kLeft, 0, nullptr, Record<5>, 0},  // after the inner parent
    {MouseRectType::Child, 300, 0, 10, 10, 5, 0, kLeft, 0, nullptr, nullptr, 0},    // no handler
    {MouseRectType::Child, 405, 5, 6, 6, 5, 0, kKnob, 0, nullptr, Record<6>, 0},    // spot listed before its knob
    {MouseRectType::Child, 400, 0, 20, 20, 5, 0, kKnob, 0, nullptr, Record<7>, 0},  // knob around the spot
    {MouseRectType::Child, 500, 0, 10, 10, 5, 0, kLeft, 0, nullptr, Record<8>, 0},  // two equal areas
    {MouseRectType::Child, 500, 0, 10, 10, 5, 0, kLeft, 0, nullptr, Record<9>, 0},
    {MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
};

// The rows that open the outer parent, close it and end a table.
constexpr MouseRect kOuterParent = {MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
constexpr MouseRect kEndParent = {MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
constexpr MouseRect kEnd = {MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};

// The gauge keeps the pointers it is given and copies neither name nor table, so both must outlive
// it. Without a second argument it shares g_table with the other gauges of the test.
gauge::GaugeHeader MakeGauge(const char* name, MouseRect* table = g_table) {
  gauge::GaugeHeader g{};
  g.gauge_name = name;
  g.mouse_rect = table;
  return g;
}

// For texts that are expected to be valid. A refused text fails the test but does not stop it, and
// the action is returned all the same.
simhost::MouseAction Parsed(const char* text) {
  simhost::MouseAction a;
  EXPECT_TRUE(simhost::ParseMouseAction(text, a, nullptr)) << text;
  return a;
}

// A drag delivered to its end, frame by frame; the calls of all its frames.
int DragToTheEnd(simhost::GaugeMouse& mouse, const std::vector<gauge::GaugeHeader*>& gauges,
                 const simhost::MouseAction& a) {
  // Apply sends the press and each Frame one later event, so the sum covers the whole drag. The
  // limit of 1000 frames turns a drag that never ends into a wrong count instead of a hang.
  int calls = mouse.Apply(gauges, a);
  for (int frame = 0; mouse.Busy() && frame < 1000; ++frame) calls += mouse.Frame();
  return calls;
}

// Empties the shared log before each test. Tests that do not use this fixture, and those that send
// several actions, clear g_calls themselves.
class GaugeMouseTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
};

TEST_F(GaugeMouseTest, FindsTheAreaThatTakesTheEventAtAPoint) {
  struct Row {
    PixelPoint point;
    uint32_t flags;
    int handler;  // 0: no area
    PixelPoint relative;
    const char* note;
  };
  // Left and top edges belong to an area, right and bottom ones do not: the ring starts at 10 and
  // is 32 wide, so 41 is its last column and 42 is outside. The push covers columns 20 to 32,
  // hence 33 falls back to the ring. Where areas overlap the smaller one wins, and between equal
  // sizes the later row.
  const Row rows[] = {
      {{10, 10}, kLeft, 1, {0, 0}, "ring's top left corner is inside"},
      {{41, 41}, kLeft, 1, {31, 31}, "ring's last pixel"},
      {{42, 20}, kLeft, 0, {}, "right edge is outside"},
      {{20, 20}, kLeft, 2, {0, 0}, "push listed after the ring wins inside it"},
      {{32, 30}, gauge::MOUSE_WHEEL_UP, 2, {12, 10}, "push takes the wheel too"},
      {{33, 20}, kLeft, 1, {23, 10}, "just right of the push: the ring again"},
      {{110, 15}, gauge::MOUSE_RIGHTSINGLE, 0, {}, "key takes no right button"},
      {{110, 15}, gauge::MOUSE_LEFTRELEASE, 3, {10, 5}, "key takes the release"},
      {{205, 105}, kLeft, 4, {0, 0}, "child placed relative to its parent"},
      {{5, 5}, kLeft, 0, {}, "child's own offset is not a gauge position"},
      {{70, 70}, kLeft, 5, {10, 10}, "area after a closed parent is back at the gauge origin"},
      {{305, 5}, kLeft, 0, {}, "area without handler takes nothing"},
      {{406, 6}, gauge::MOUSE_WHEEL_DOWN, 6, {1, 1}, "smaller spot wins though listed first"},
      {{401, 1}, gauge::MOUSE_WHEEL_DOWN, 7, {1, 1}, "the knob outside the spot"},
      {{501, 1}, kLeft, 9, {1, 1}, "of two equal areas the later row"},
      {{20, 20}, 0, 0, {}, "no flags, no event"},
  };
  for (const Row& r : rows) {
    const simhost::MouseAreaHit hit = simhost::FindMouseArea(g_table, r.point, r.flags);
    // The row's index in g_table stands for the area. Index 0 is the outer parent, which is never
    // a hit, so 0 can also mean that no area was found.
    const int handler = hit.area ? static_cast<int>(hit.area - g_table) : 0;
    // Turns a handler number into its row in g_table. They part after handler 3, because parent,
    // tooltip and closing rows lie between: handler 4 is row 5 and handler 5 is row 10. Inserting
    // or moving a row in the table means changing these numbers too.
    const int expected_row[] = {0, 1, 2, 3, 5, 10, 12, 13, 14, 15};
    EXPECT_EQ(handler, r.handler ? expected_row[r.handler] : 0) << r.note;
    if (r.handler && hit.area) {
      EXPECT_EQ(hit.relative.x, r.relative.x) << r.note;
      EXPECT_EQ(hit.relative.y, r.relative.y) << r.note;
    }
  }
  // A gauge without a mouse table is allowed: the search finds nothing in a null table.
  EXPECT_EQ(simhost::FindMouseArea(nullptr, {0, 0}, kLeft).area, nullptr);
}

// A drag: the press, a drag event every 4 pixels to the pressed area (also
// off it, the button being held), then the release where the pointer ends.
TEST(GaugeMouseDrag, PressDragsAlongTheLineThenRelease) {
  constexpr uint32_t kLeftDrag = 0x00800000, kRightDrag = 0x02000000;
  // Takes the release and the leave of both buttons' drags, so that every event of a drag shows up
  // in the log and the counts below include its end.
  constexpr uint32_t kLever = kLeft | gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE |
                              gauge::MOUSE_LEAVE | kLeftDrag | kRightDrag;
  static MouseRect table[] = {
      kOuterParent,
      {MouseRectType::Child, 10, 10, 20, 40, 0, 0, kLever, 0, nullptr, Record<1>, 0},
      kEndParent,
      kEnd,
  };
  gauge::GaugeHeader g = MakeGauge("Q", table);
  std::vector<gauge::GaugeHeader*> gauges = {&g};
  simhost::GaugeMouse mouse;
  // From y 40 up to y 20 is 20 pixels, so 5 steps of 4; with the press and the release that makes
  // 7 calls.
  simhost::MouseAction a = Parsed("Q:15,40:drag=15,20@0");
  g_calls.clear();
  EXPECT_EQ(DragToTheEnd(mouse, gauges, a), 7);
  ASSERT_EQ(g_calls.size(), 7u);
  EXPECT_EQ(g_calls[0].flags, kLeft);
  // Step i has the pointer at y 40 - 4i, and the area's top is at 10, so the handler sees 30 - 4i:
  // 26 after the first step and 10 after the fifth.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(g_calls[i].flags, kLeftDrag);
    EXPECT_EQ(g_calls[i].relative.y, 30 - 4 * i) << i;
  }
  EXPECT_EQ(g_calls[6].flags, gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(g_calls[6].relative.y, 10);
  // A right drag out of the area: drags still reach it, the release tells it the pointer left.
  a = Parsed("Q:15,40:rightdrag=15,60@0");
  g_calls.clear();
  EXPECT_EQ(DragToTheEnd(mouse, gauges, a), 7);
  EXPECT_EQ(g_calls[5].flags, kRightDrag);
  // The pointer ends at y 60, which is 50 below the area's top, while the area is only 40 high.
  // The relative point is not clamped to the area.
  EXPECT_EQ(g_calls[5].relative.y, 50);
  EXPECT_EQ(g_calls[6].flags, gauge::MOUSE_LEAVE);
  // A drag that presses no area sends nothing.
  a = Parsed("Q:100,100:drag=100,120@0");
  g_calls.clear();
  // The whole drag is dropped at once when its press finds no area: no steps stay pending, so Busy
  // is false without any call to Frame.
  EXPECT_EQ(mouse.Apply(gauges, a), 0);
  EXPECT_FALSE(mouse.Busy());
  EXPECT_TRUE(g_calls.empty());
}

// The lever quadrant's table: each lever area takes a drag at its middle and
// gets the point relative to its corner; the tooltip area takes nothing.
TEST(GaugeMouseLeverQuadrant, EachLeverAreaReachesItsHandler) {
  const gauge::MouseRect* t = CntMidPanelMouseTable();
  struct Lever {
    gauge::PixelPoint point;
    gauge::MouseCallback handler;
    gauge::PixelPoint relative;
  };
  // The relative points fix each area's corner in the panel: 370 - 53 puts the first lever's left
  // edge at 317, and 300 - 296 puts the top of all five at 4. Moving an area in the panel's table
  // changes these numbers.
  const Lever levers[] = {{{370, 300}, CntMidPowerLever1, {53, 296}},   {{500, 300}, CntMidPowerLever2, {49, 296}},
                          {{660, 300}, CntMidConditionLever1, {35, 296}}, {{730, 300}, CntMidConditionLever2, {39, 296}},
                          {{850, 300}, CntMidFlapLever, {44, 296}}};
  for (const Lever& l : levers) {
    // The search is made with the left drag flag instead of a press, since an area is found only
    // for events its own flags include.
    const simhost::MouseAreaHit hit = simhost::FindMouseArea(t, l.point, 0x00800000);
    ASSERT_NE(hit.area, nullptr) << l.point.x;
    EXPECT_EQ(hit.area->callback, l.handler) << l.point.x;
    EXPECT_EQ(hit.relative.x, l.relative.x) << l.point.x;
    EXPECT_EQ(hit.relative.y, l.relative.y) << l.point.x;
  }
  EXPECT_EQ(simhost::FindMouseArea(t, {40, 420}, gauge::MOUSE_MOVE).area, nullptr) << "tooltip only";
  EXPECT_EQ(simhost::FindMouseArea(t, {40, 420}, gauge::MOUSE_LEFTSINGLE).area, nullptr);
}

TEST_F(GaugeMouseTest, ClickPressesAndReleasesOnTheSameArea) {
  gauge::GaugeHeader key_gauge = MakeGauge("KEYS");
  gauge::GaugeHeader other = MakeGauge("OTHER");
  // Both gauges use g_table, so a click that went to each of them would log 4 calls. The 2
  // expected below show that the name picks a single gauge.
  std::vector<gauge::GaugeHeader*> gauges{&other, &key_gauge};
  simhost::GaugeMouse mouse;
  simhost::MouseAction click;
  click.gauge_name = "KEYS";
  // The key's corner is at (100, 10), so its handler gets (1, 2). The kind is left at its default,
  // which acts as a click: press and release at one point.
  click.point = {101, 12};
  EXPECT_EQ(mouse.Apply(gauges, click), 2);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].handler, 3);
  EXPECT_EQ(g_calls[0].flags, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(g_calls[0].relative.x, 1);
  EXPECT_EQ(g_calls[0].relative.y, 2);
  EXPECT_EQ(g_calls[1].flags, gauge::MOUSE_LEFTRELEASE);

  // A click on the knob: it takes no release, so only the press arrives.
  g_calls.clear();
  // Inside the ring, which starts at (10, 10), but short of the push, which starts at (20, 20).
  click.point = {12, 12};
  EXPECT_EQ(mouse.Apply(gauges, click), 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].handler, 1);

  // An unknown gauge name is no error here; the action just reaches nothing and counts 0 calls.
  click.gauge_name = "NOSUCH";
  EXPECT_EQ(mouse.Apply(gauges, click), 0);
}

// GaugeMouse remembers the pressed area between two Apply calls, so press and release can be
// separate actions at different points. A release off that area is turned into a leave for it and
// is not offered to the area under the pointer.
TEST_F(GaugeMouseTest, ReleaseOffThePressedAreaTellsItThePointerLeft) {
  gauge::GaugeHeader g = MakeGauge("KEYS");
  std::vector<gauge::GaugeHeader*> gauges{&g};
  simhost::GaugeMouse mouse;
  simhost::MouseAction a;
  a.gauge_name = "KEYS";
  a.kind = simhost::MouseActionKind::kPress;
  a.point = {110, 15};
  EXPECT_EQ(mouse.Apply(gauges, a), 1);
  a.kind = simhost::MouseActionKind::kRelease;
  a.point = {12, 12};  // over the ring, which takes no release
  EXPECT_EQ(mouse.Apply(gauges, a), 1);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].handler, 3);
  EXPECT_EQ(g_calls[1].flags, gauge::MOUSE_LEAVE);
  // The leave carries the pointer's place relative to the pressed key: 12 - 100 = -88. Handlers
  // can therefore get negative coordinates.
  EXPECT_EQ(g_calls[1].relative.x, -88);

  // The press is used up: a second release goes to whatever lies under it.
  g_calls.clear();
  a.point = {110, 15};
  EXPECT_EQ(mouse.Apply(gauges, a), 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].flags, gauge::MOUSE_LEFTRELEASE);
}

TEST_F(GaugeMouseTest, ADragGoesToThePressedAreaInStepsAndEndsWithTheRelease) {
  // Has no leave flag and no right release flag, so both drags below end without a call for their
  // end.
  constexpr uint32_t kLever = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_RIGHTSINGLE | 0x00800000 | 0x02000000 |
                              gauge::MOUSE_LEFTRELEASE;
  MouseRect table[] = {
      {MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
      {MouseRectType::Child, 10, 10, 20, 20, 5, 0, kLever, 0, nullptr, Record<1>, 0},
      {MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
      {MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
  };
  gauge::GaugeHeader g = MakeGauge("LEVERS", table);
  std::vector<gauge::GaugeHeader*> gauges{&g};
  simhost::GaugeMouse mouse;
  simhost::MouseAction a;
  a.gauge_name = "LEVERS";
  a.kind = simhost::MouseActionKind::kDrag;
  a.point = {15, 25};
  // The 9 pixels from y 25 to 34 are split into 3 equal steps of 3, not into 4, 4 and 1. The
  // pointer stops at 28, 31 and 34, which is 18, 21 and 24 below the area's top.
  a.to = {15, 34};  // off the area's bottom: every event still goes to it
  EXPECT_EQ(DragToTheEnd(mouse, gauges, a), 4);
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].flags, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(g_calls[1].flags, 0x00800000u);
  EXPECT_EQ(g_calls[1].relative.y, 18);
  EXPECT_EQ(g_calls[3].relative.y, 24);
  EXPECT_EQ(g_calls[3].flags, 0x00800000u) << "off the area the release is a leave, which it does not take";

  g_calls.clear();
  a.kind = simhost::MouseActionKind::kRightDrag;
  // The start is still (15, 25), so the pointer moves 4 pixels across and 2 up. That is a single
  // step, and it lands at once on the end point, (9, 13) from the area's corner.
  a.to = {19, 23};
  EXPECT_EQ(DragToTheEnd(mouse, gauges, a), 2) << "the press and one step; the area takes no right release";
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].flags, gauge::MOUSE_RIGHTSINGLE);
  EXPECT_EQ(g_calls[1].flags, 0x02000000u);
  EXPECT_EQ(g_calls[1].relative.x, 9);
  EXPECT_EQ(g_calls[1].relative.y, 13);

  g_calls.clear();
  a.point = {100, 100};
  EXPECT_EQ(DragToTheEnd(mouse, gauges, a), 0) << "nothing under the press";
  EXPECT_TRUE(g_calls.empty());
}

// A lever that, like the cockpit's, moves the host's lever by each drag step
// from where the host last reported it; the host reports once per frame.
int g_host_lever = 0;      // what the handler sets
int g_reported_lever = 0;  // what the host reported at the end of the last frame
// Pointer height at the last press or drag step, from which the next step's movement is measured.
// It is relative to the area's top, like the points the handler gets.
int g_lever_anchor = 0;
// Moving the pointer up raises the lever, as y grows downwards. The new position builds on the
// reported one, not on g_host_lever, so two steps within one frame would lose the first: from a
// report of 0, two steps of 4 would end at 4 instead of 8.
bool RelativeLever(PixelPoint* p, uint32_t flags) {
  if (flags & gauge::MOUSE_LEFTSINGLE) g_lever_anchor = p->y;
  if (flags & 0x00800000) {
    g_host_lever = g_reported_lever + (g_lever_anchor - p->y);
    g_lever_anchor = p->y;
  }
  g_calls.push_back({0, *p, flags});
  return false;
}

// The press in the action's frame, one drag event each following frame, the
// release in the frame after the last: each step sees the one before it.
TEST_F(GaugeMouseTest, ADragGoesOneStepPerFrameSoARelativeLeverTakesEveryStep) {
  static MouseRect table[] = {
      kOuterParent,
      {MouseRectType::Child, 10, 10, 20, 40, 0, 0, kKey | 0x00800000, 0, nullptr, RelativeLever, 0},
      {MouseRectType::Child, 100, 10, 30, 20, 5, 0, kKey, 0, nullptr, Record<3>, 0},
      kEndParent,
      kEnd,
  };
  gauge::GaugeHeader g = MakeGauge("Q", table);
  std::vector<gauge::GaugeHeader*> gauges = {&g};
  simhost::GaugeMouse mouse;
  simhost::MouseAction a = Parsed("Q:15,40:drag=15,20@0");  // 5 steps of 4 pixels
  g_host_lever = g_reported_lever = 0;
  EXPECT_EQ(mouse.Apply(gauges, a), 1) << "the press alone";
  EXPECT_TRUE(mouse.Busy());
  // Plays the host's report at the end of a frame. Without it in the loop below too, the lever
  // would stay at 4, because every step would start again from 0.
  g_reported_lever = g_host_lever;
  for (int frame = 1; frame <= 5; ++frame) {
    EXPECT_EQ(mouse.Frame(), 1) << frame;
    EXPECT_EQ(g_host_lever, 4 * frame) << frame;
    g_reported_lever = g_host_lever;
  }
  EXPECT_TRUE(mouse.Busy()) << "the release comes the frame after the last step";
  EXPECT_EQ(mouse.Frame(), 1);
  EXPECT_FALSE(mouse.Busy());
  // Calling Frame with no drag under way is allowed and delivers nothing.
  EXPECT_EQ(mouse.Frame(), 0);
  ASSERT_EQ(g_calls.size(), 7u);
  EXPECT_EQ(g_calls.back().flags, gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(g_host_lever, 20) << "5 steps of 4 pixels";

  // A new action in the middle of a drag: the drag's rest and its release
  // (off the area, a leave) come first, and only the new action's calls count.
  g_calls.clear();
  a = Parsed("Q:15,40:drag=15,60@0");
  EXPECT_EQ(mouse.Apply(gauges, a), 1);
  EXPECT_EQ(mouse.Frame(), 1);
  simhost::MouseAction click;
  click.gauge_name = "Q";
  click.point = {101, 12};
  // The click first flushes the old drag. Press and one step are already logged; the 4 remaining
  // steps and the leave follow, then the click's press and release, 9 calls in all. The return
  // value counts just the last two.
  EXPECT_EQ(mouse.Apply(gauges, click), 2);
  EXPECT_FALSE(mouse.Busy());
  ASSERT_EQ(g_calls.size(), 9u);
  EXPECT_EQ(g_calls[5].flags, 0x00800000u);
  EXPECT_EQ(g_calls[5].relative.y, 50);
  EXPECT_EQ(g_calls[6].flags, gauge::MOUSE_LEAVE);
  EXPECT_EQ(g_calls[7].handler, 3);
  EXPECT_EQ(g_calls[7].flags, gauge::MOUSE_LEFTSINGLE);
}

TEST_F(GaugeMouseTest, WheelAndButtonsReachTheKnobWithTheirOwnFlags) {
  gauge::GaugeHeader g = MakeGauge("KNOBS");
  std::vector<gauge::GaugeHeader*> gauges{&g};
  simhost::GaugeMouse mouse;
  const struct {
    simhost::MouseActionKind kind;
    uint32_t flags;
  } rows[] = {
      {simhost::MouseActionKind::kWheelUp, gauge::MOUSE_WHEEL_UP},
      {simhost::MouseActionKind::kWheelDown, gauge::MOUSE_WHEEL_DOWN},
      {simhost::MouseActionKind::kRightClick, gauge::MOUSE_RIGHTSINGLE},
  };
  for (const auto& r : rows) {
    g_calls.clear();
    simhost::MouseAction a;
    a.gauge_name = "KNOBS";
    // Inside both ring and push, so the smaller push, handler 2, gets the event.
    a.point = {25, 25};
    a.kind = r.kind;
    EXPECT_EQ(mouse.Apply(gauges, a), 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].handler, 2);
    EXPECT_EQ(g_calls[0].flags, r.flags);
  }
  simhost::MouseAction middle;
  middle.gauge_name = "KNOBS";
  middle.point = {25, 25};
  middle.kind = simhost::MouseActionKind::kMiddleClick;
  // The knob's flags include no middle button, so the area is passed over even though the pointer
  // is on it.
  EXPECT_EQ(mouse.Apply(gauges, middle), 0);
}

TEST(GaugeMouseParse, ReadsGaugePointActionAndTime) {
  struct Row {
    const char* text;
    // When false, parsing must fail and leave an error text; the fields after it are then not
    // compared.
    bool ok;
    const char* gauge;
    int x, y;
    simhost::MouseActionKind kind;
    uint32_t raw;
    double t;
  };
  using K = simhost::MouseActionKind;
  // The action word may be left out, which means a click, but the time may not, and it must not be
  // negative. A number in place of the word gives raw flags, where 0 is refused as it would stand
  // for no event. A drag needs both coordinates of its end point, and these may be negative.
  const Row rows[] = {
      {"FMSPOPUP_gauge:20,60@1.5", true, "FMSPOPUP_gauge", 20, 60, K::kClick, 0, 1.5},
      {"ARCDUPOPUP_gauge:30,300:wheelup@2", true, "ARCDUPOPUP_gauge", 30, 300, K::kWheelUp, 0, 2},
      {"G:1,2:press@0", true, "G", 1, 2, K::kPress, 0, 0},
      {"G:1,2:release@0", true, "G", 1, 2, K::kRelease, 0, 0},
      {"G:1,2:right@0", true, "G", 1, 2, K::kRightClick, 0, 0},
      {"G:1,2:rightclick@0", true, "G", 1, 2, K::kRightClickPressRelease, 0, 0},
      {"G:1,2:rightpress@0", true, "G", 1, 2, K::kRightPress, 0, 0},
      {"G:1,2:rightrelease@0", true, "G", 1, 2, K::kRightRelease, 0, 0},
      {"G:1,2:move@0", true, "G", 1, 2, K::kMove, 0, 0},
      {"70/CBAvionicsPanel_gauge:3,4:move@0", true, "70/CBAvionicsPanel_gauge", 3, 4, K::kMove, 0, 0},
      {"G:1,2:wheeldown@3", true, "G", 1, 2, K::kWheelDown, 0, 3},
      {"G:1,2:0x20000800@3", true, "G", 1, 2, K::kRaw, 0x20000800, 3},
      {"G:1,2:drag=5,30@1", true, "G", 1, 2, K::kDrag, 0, 1},
      {"G:1,2:rightdrag=5,-3@0", true, "G", 1, 2, K::kRightDrag, 0, 0},
      {"G:1,2:drag=5@0", false, "", 0, 0, K::kClick, 0, 0},
      {"G:1,2:rightdrag=@0", false, "", 0, 0, K::kClick, 0, 0},
      {"G:1,2", false, "", 0, 0, K::kClick, 0, 0},
      {"G:1@2", false, "", 0, 0, K::kClick, 0, 0},
      {":1,2@2", false, "", 0, 0, K::kClick, 0, 0},
      {"G:a,2@2", false, "", 0, 0, K::kClick, 0, 0},
      {"G:1,2:jump@2", false, "", 0, 0, K::kClick, 0, 0},
      {"G:1,2:0@2", false, "", 0, 0, K::kClick, 0, 0},
      {"G:1,2@-1", false, "", 0, 0, K::kClick, 0, 0},
      {"G:1,2@", false, "", 0, 0, K::kClick, 0, 0},
  };
  for (const Row& r : rows) {
    simhost::MouseAction a;
    std::string error;
    const bool ok = simhost::ParseMouseAction(r.text, a, &error);
    EXPECT_EQ(ok, r.ok) << r.text;
    if (!ok) {
      EXPECT_FALSE(error.empty()) << r.text;
      continue;
    }
    EXPECT_EQ(a.gauge_name, r.gauge) << r.text;
    EXPECT_EQ(a.point.x, r.x) << r.text;
    EXPECT_EQ(a.point.y, r.y) << r.text;
    EXPECT_EQ(a.kind, r.kind) << r.text;
    EXPECT_EQ(a.raw_flags, r.raw) << r.text;
    EXPECT_DOUBLE_EQ(a.time_s, r.t) << r.text;
  }
}

}  // namespace
