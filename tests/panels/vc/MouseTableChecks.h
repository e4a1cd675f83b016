#pragma once
// Chosen controls of a sheet's mouse-area table, checked by their first row:
// the parent's rectangle, the tooltip row, the end of the parent and, for a
// control with a click area, its event mask.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>

#include "panels/vc/ClickHandlers.h"
#include "platform/gauge/Gauge.h"

namespace panel_test {

// What rows [first, end) of a table hold. Every click area shows the hand
// and, after a tooltip area, lies on that area's rectangle.
struct MouseTableAccount {
  int parents = 0, tooltips = 0, live_tooltips = 0, clicks = 0;
  std::set<gauge::MouseCallback> handlers;
};

inline MouseTableAccount CountMouseRows(const gauge::MouseRect* rows, size_t first, size_t end) {
  MouseTableAccount a;
  for (size_t i = first; i < end; ++i) {
    const gauge::MouseRect& r = rows[i];
    if (r.type == gauge::MouseRectType::Parent) ++a.parents;
    if (r.type == gauge::MouseRectType::Tooltip) {
      ++a.tooltips;
      a.live_tooltips += r.tooltip == TooltipBuffer;
    }
    if (r.type != gauge::MouseRectType::Child) continue;
    ++a.clicks;
    a.handlers.insert(r.callback);
    EXPECT_EQ(r.cursor, 5) << i;
    if (i >= 3 && rows[i - 1].type == gauge::MouseRectType::EndParent) {
      EXPECT_EQ(r.x, rows[i - 3].x) << i;
      EXPECT_EQ(r.y, rows[i - 3].y) << i;
      EXPECT_EQ(r.width, rows[i - 3].width) << i;
      EXPECT_EQ(r.height, rows[i - 3].height) << i;
    }
  }
  return a;
}

struct MouseRowCheck {
  size_t first;
  int32_t x, y, w, h;
  uint32_t mask;        // 0: a tooltip-only area (or the click row is not checked)
  const char* tooltip;  // null: TooltipBuffer
};

inline void ExpectMouseRows(const gauge::MouseRect* rows, std::span<const MouseRowCheck> checks) {
  for (const MouseRowCheck& k : checks) {
    SCOPED_TRACE(k.first);
    const gauge::MouseRect& parent = rows[k.first];
    EXPECT_EQ(parent.type, gauge::MouseRectType::Parent);
    EXPECT_EQ(parent.x, k.x);
    EXPECT_EQ(parent.y, k.y);
    EXPECT_EQ(parent.width, k.w);
    EXPECT_EQ(parent.height, k.h);
    if (k.tooltip)
      EXPECT_STREQ(rows[k.first + 1].tooltip, k.tooltip);
    else
      EXPECT_EQ(rows[k.first + 1].tooltip, TooltipBuffer);
    EXPECT_EQ(rows[k.first + 2].type, gauge::MouseRectType::EndParent);
    if (k.mask) {
      EXPECT_EQ(rows[k.first + 3].type, gauge::MouseRectType::Child);
      EXPECT_EQ(rows[k.first + 3].event_flags, k.mask);
    }
  }
}

}  // namespace panel_test
