/*
 * Checks the panel gauge list against a table of expected names and default widths. The size is
 * compared first and a lookup by name follows for every row, so an extra panel fails the test as
 * surely as a lost one.
 */
#include "module/PanelGaugeList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module/GaugeList.h"
#include "platform/gauge/Gauge.h"

namespace {

TEST(PanelGaugeList, HoldsTheSixteenPanelsWithTheirDefaultWidthsAndNoneOfTheLinkedGauges) {
  struct Row {
    const char* name;
    int32_t width;
    // One flag covers both the callback and the mouse rectangles: a row marked false would expect
    // both pointers to be null.
    bool is_built;
  };
  const Row rows[] = {
      {"CptPanel_gauge", 1680, true},        {"FoPanel_gauge", 1680, true},
      {"OhdPanel_gauge", 1680, true},        {"CntFwdPanel_gauge", 938, true},
      {"CntAftPanel_gauge", 869, true},      {"CntAft2Panel_gauge", 869, true},
      {"CntMidPanel_gauge", 938, true},      {"CptSidePanel_gauge", 324, true},
      {"FoSidePanel_gauge", 324, true},      {"CBAvionicsPanel_gauge", 601, true},
      {"CBACPanel_gauge", 372, true},         {"CBLeftDCPanel_gauge", 703, true},
      {"CBRightDCPanel_gauge", 706, true},    {"FloorAltGearPanel_gauge", 217, true},
      {"TopAltGearPanel_gauge", 217, true},   {"CLPanel_gauge", 1300, true},
  };
  ASSERT_EQ(PanelGaugeHeaders().size(), std::size(rows));
  for (const Row& r : rows) {
    const gauge::GaugeHeader* g = FindPanelGauge(r.name);
    ASSERT_NE(g, nullptr) << r.name;
    EXPECT_EQ(g->default_width, r.width) << r.name;
    EXPECT_EQ(g->gauge_callback != nullptr, r.is_built) << r.name;
    EXPECT_EQ(g->mouse_rect != nullptr, r.is_built) << r.name;
    for (gauge::GaugeHeader** linked = LinkedGaugeHeaders(); *linked; ++linked)
      EXPECT_NE(*linked, g) << r.name << " is not in the linkage record";
  }
  // MainGauge is one of the linked gauges, so the lookup has no panel to return; a null name also
  // yields null.
  EXPECT_EQ(FindPanelGauge("MainGauge"), nullptr);
  EXPECT_EQ(FindPanelGauge(nullptr), nullptr);
}

}  // namespace
