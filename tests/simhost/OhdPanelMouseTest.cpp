#include "panels/2d/OhdPanelLayout.h"

#include <gtest/gtest.h>

#include "panels/2d/OhdPanel.h"
#include "simhost/GaugeMouse.h"

namespace {

gauge::PixelPoint CentreOf(int32_t element) {
  const PanelHostElement& e = ohd_layout::kLayout.elements[element];
  return {e.x + e.width / 2, e.y + e.height / 2};
}

}  // namespace

// A click on any picture of an overhead control reaches that control's row
// through the host's hit test, with the panel art's rectangles kept.
TEST(OhdPanelMouseAreas, EveryControlsPicturesReachItsRow) {
  const gauge::MouseRect* t = OhdPanelMouseTable();
  for (int row = 1; row <= kOhdPanelClickAreas; ++row) {
    const ohd_layout::Place& place = ohd_layout::kPlaces[row - 1];
    ASSERT_EQ(OhdPanelRowPicture(row), place.elements[0]);
    for (int k = 0; k < ohd_layout::Count(place); ++k) {
      const gauge::PixelPoint p = CentreOf(place.elements[k]);
      for (const uint32_t press : {gauge::MOUSE_LEFTSINGLE, gauge::MOUSE_RIGHTSINGLE}) {
        const simhost::MouseAreaHit hit = simhost::FindMouseArea(t, p, press);
        EXPECT_EQ(hit.area, &t[row]) << "row " << row << " element " << place.elements[k];
      }
    }
  }
  struct Given {
    int row, x, y, w, h;
  };
  for (const Given& g : {Given{1, 141, 235, 62, 68}, Given{10, 146, 470, 139, 149}, Given{12, 123, 643, 107, 116},
                         Given{40, 888, 312, 81, 83}, Given{53, 1127, 680, 75, 101}, Given{78, 1277, 922, 68, 76}}) {
    EXPECT_EQ(t[g.row].x, g.x) << g.row;
    EXPECT_EQ(t[g.row].y, g.y) << g.row;
    EXPECT_EQ(t[g.row].width, g.w) << g.row;
    EXPECT_EQ(t[g.row].height, g.h) << g.row;
  }
  // A lamp of no control (the boot inflation lamps) takes no click.
  EXPECT_EQ(simhost::FindMouseArea(t, CentreOf(97), gauge::MOUSE_LEFTSINGLE).area, nullptr);
}
