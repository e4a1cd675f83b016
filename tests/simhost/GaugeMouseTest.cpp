#include "simhost/GaugeMouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gauge::MouseRect;
using gauge::MouseRectType;
using gauge::PixelPoint;

struct Call {
  int handler;
  PixelPoint relative;
  uint32_t flags;
};
std::vector<Call> g_calls;

template <int N>
bool Record(PixelPoint* p, uint32_t flags) {
  g_calls.push_back({N, *p, flags});
  return false;
}

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE;
constexpr uint32_t kKey = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;
constexpr uint32_t kKnob = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_WHEEL_UP |
                           gauge::MOUSE_WHEEL_DOWN;

// A table shaped like the popups': an outer parent at the gauge origin, a
// knob ring with its push drawn over it, a key, an inner parent that moves
// its child, a tooltip-only parent, and an area without a handler.
MouseRect g_table[] = {
    {MouseRectType::Parent, 0, 0, 0, 0, 0, nullptr, 0, nullptr},
    {MouseRectType::Child, 10, 10, 32, 32, 5, nullptr, kKnob, Record<1>},   // ring
    {MouseRectType::Child, 20, 20, 13, 11, 5, nullptr, kKnob, Record<2>},   // push inside the ring
    {MouseRectType::Child, 100, 10, 30, 20, 5, nullptr, kKey, Record<3>},   // key
    {MouseRectType::Parent, 200, 100, 50, 50, 0, nullptr, 0, nullptr},
    {MouseRectType::Child, 5, 5, 10, 10, 5, nullptr, kLeft, Record<4>},     // at (205, 105)
    {MouseRectType::EndParent, 0, 0, 0, 0, 0, nullptr, 0, nullptr},
    {MouseRectType::Parent, 60, 60, 20, 20, 0, nullptr, 0, nullptr},
    {MouseRectType::Tooltip, 0, 0, 0, 0, 0, "CLICK TO CLOSE", 0, nullptr},
    {MouseRectType::EndParent, 0, 0, 0, 0, 0, nullptr, 0, nullptr},
    {MouseRectType::Child, 60, 60, 20, 20, 5, nullptr, kLeft, Record<5>},   // after the inner parent
    {MouseRectType::Child, 300, 0, 10, 10, 5, nullptr, kLeft, nullptr},     // no handler
    {MouseRectType::Child, 405, 5, 6, 6, 5, nullptr, kKnob, Record<6>},    // spot listed before its knob
    {MouseRectType::Child, 400, 0, 20, 20, 5, nullptr, kKnob, Record<7>},  // knob around the spot
    {MouseRectType::Child, 500, 0, 10, 10, 5, nullptr, kLeft, Record<8>},  // two equal areas
    {MouseRectType::Child, 500, 0, 10, 10, 5, nullptr, kLeft, Record<9>},
    {MouseRectType::EndParent, 0, 0, 0, 0, 0, nullptr, 0, nullptr},
    {MouseRectType::End, 0, 0, 0, 0, 0, nullptr, 0, nullptr},
};

gauge::GaugeHeader MakeGauge(const char* name) {
  gauge::GaugeHeader g{};
  g.gauge_name = name;
  g.mouse_rect = g_table;
  return g;
}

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
    const int handler = hit.area ? static_cast<int>(hit.area - g_table) : 0;
    const int expected_row[] = {0, 1, 2, 3, 5, 10, 12, 13, 14, 15};
    EXPECT_EQ(handler, r.handler ? expected_row[r.handler] : 0) << r.note;
    if (r.handler && hit.area) {
      EXPECT_EQ(hit.relative.x, r.relative.x) << r.note;
      EXPECT_EQ(hit.relative.y, r.relative.y) << r.note;
    }
  }
  EXPECT_EQ(simhost::FindMouseArea(nullptr, {0, 0}, kLeft).area, nullptr);
}

TEST_F(GaugeMouseTest, ClickPressesAndReleasesOnTheSameArea) {
  gauge::GaugeHeader key_gauge = MakeGauge("KEYS");
  gauge::GaugeHeader other = MakeGauge("OTHER");
  std::vector<gauge::GaugeHeader*> gauges{&other, &key_gauge};
  simhost::GaugeMouse mouse;
  simhost::MouseAction click;
  click.gauge_name = "KEYS";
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
  click.point = {12, 12};
  EXPECT_EQ(mouse.Apply(gauges, click), 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].handler, 1);

  click.gauge_name = "NOSUCH";
  EXPECT_EQ(mouse.Apply(gauges, click), 0);
}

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
  EXPECT_EQ(g_calls[1].relative.x, -88);

  // The press is used up: a second release goes to whatever lies under it.
  g_calls.clear();
  a.point = {110, 15};
  EXPECT_EQ(mouse.Apply(gauges, a), 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].flags, gauge::MOUSE_LEFTRELEASE);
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
  EXPECT_EQ(mouse.Apply(gauges, middle), 0);
}

TEST(GaugeMouseParse, ReadsGaugePointActionAndTime) {
  struct Row {
    const char* text;
    bool ok;
    const char* gauge;
    int x, y;
    simhost::MouseActionKind kind;
    uint32_t raw;
    double t;
  };
  using K = simhost::MouseActionKind;
  const Row rows[] = {
      {"FMSPOPUP_gauge:20,60@1.5", true, "FMSPOPUP_gauge", 20, 60, K::kClick, 0, 1.5},
      {"ARCDUPOPUP_gauge:30,300:wheelup@2", true, "ARCDUPOPUP_gauge", 30, 300, K::kWheelUp, 0, 2},
      {"G:1,2:press@0", true, "G", 1, 2, K::kPress, 0, 0},
      {"G:1,2:release@0", true, "G", 1, 2, K::kRelease, 0, 0},
      {"G:1,2:right@0", true, "G", 1, 2, K::kRightClick, 0, 0},
      {"G:1,2:wheeldown@3", true, "G", 1, 2, K::kWheelDown, 0, 3},
      {"G:1,2:0x20000800@3", true, "G", 1, 2, K::kRaw, 0x20000800, 3},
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
