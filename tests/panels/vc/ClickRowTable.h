#pragma once
// Tables of click-handler cases shared by the sheet tests: one event on one
// handler, the state it meets, what it must leave, the tooltip and the
// click. The fixture gives TakeSound() (panel_test::TakeClickSound on its
// sound block).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "panels/vc/ClickHandlers.h"
#include "platform/gauge/Gauge.h"

namespace panel_test {

template <class Fixture>
struct ClickRow {
  const char* what;
  gauge::MouseCallback handler;
  uint32_t flags;
  std::function<void(Fixture&)> before;
  std::function<void(Fixture&)> after;
  const char* tooltip;  // null: TooltipBuffer untouched
  uint16_t sound = 0;   // 0: no click
  int sound_row = 0;    // the click's row of ClickSoundPositions
};

template <class Fixture>
void RunClickRows(Fixture& t, const std::vector<ClickRow<Fixture>>& rows) {
  for (const ClickRow<Fixture>& r : rows) {
    SCOPED_TRACE(r.what);
    ResetTooltipBuffer();
    t.TakeSound();
    if (r.before) r.before(t);
    gauge::PixelPoint point{0, 0};
    EXPECT_FALSE(r.handler(&point, r.flags));
    if (r.after) r.after(t);
    EXPECT_STREQ(TooltipBuffer, r.tooltip ? r.tooltip : "KVZ27");
    const auto [id, row] = t.TakeSound();
    EXPECT_EQ(id, r.sound);
    if (r.sound) {
      EXPECT_EQ(row, r.sound_row);
    }
  }
}

}  // namespace panel_test
