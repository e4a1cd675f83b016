/*
 * Checks the assembled mouse table of the third cockpit sheet as a whole instead of one control at
 * a time. The test finds the sheet's gauge among the linked gauge headers, confirms that it points
 * at the shared table, and then counts the rows by kind. After that it spot-checks chosen controls
 * by row number. The row numbers are absolute, so adding or removing a control shifts the
 * expectations for the rows behind it as well as the totals.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "module/GaugeList.h"
#include "panels/vc/Sheet3MouseAreas.h"
#include "tests/panels/vc/MouseTableChecks.h"

namespace {

using Type = gauge::MouseRectType;

// Walks the pointer list up to its null terminator and returns the first header whose name matches
// exactly. An unknown name gives nullptr, so the caller has to check before it dereferences.
gauge::GaugeHeader* LinkedGauge(const char* name) {
  for (gauge::GaugeHeader** g = LinkedGaugeHeaders(); *g; ++g)
    if (std::strcmp((*g)->gauge_name, name) == 0) return *g;
  return nullptr;
}

TEST(Sheet3MouseAreas, TheSheetGaugeCarriesTheWholeTable) {
  gauge::GaugeHeader* sheet = LinkedGauge("VC_sheet3_gauges");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->mouse_rect, Sheet3MouseAreaTable);
  const size_t rows = Sheet3MouseAreaRows();
  // This has to be a hard stop: the fixed indices below, up to 931, would read past a shorter
  // table.
  ASSERT_EQ(rows, 932u);
  const gauge::MouseRect* t = Sheet3MouseAreaTable;
  EXPECT_EQ(t[0].type, Type::Parent);
  EXPECT_EQ(t[930].type, Type::EndParent);
  EXPECT_EQ(t[931].type, Type::End);
  const panel_test::MouseTableAccount account = panel_test::CountMouseRows(t, 0, rows);
  const panel_test::MouseTableAccount first_half = panel_test::CountMouseRows(t, 0, 453);
  // The totals fit together: one outer parent, three rows for each of 214 controls, 287 click rows
  // and the two closing rows give 1 + 642 + 287 + 2 = 932. The outer parent has no tooltip, hence
  // 215 against 214.
  EXPECT_EQ(account.parents, 215);
  EXPECT_EQ(account.tooltips, 214);
  EXPECT_EQ(account.live_tooltips, 55);
  EXPECT_EQ(first_half.live_tooltips, 42);
  EXPECT_EQ(account.clicks, 287);
  EXPECT_EQ(account.handlers.size(), 287u) << "each area has its own handler";

  // Chosen controls by their first row: rectangle, mask (0: tooltip only)
  // and tooltip (null: the live text).
  const panel_test::MouseRowCheck checks[] = {
      {1, 686, 136, 36, 26, 0x20420800, "SLEW GYRO <--"},
      {25, 760, 186, 36, 26, 0xA0406000, nullptr},
      {29, 851, 157, 36, 26, 0xA0406000, "INITIATE AHRS ALIGN"},
      {33, 660, 230, 28, 29, 0xA04A6000, nullptr},
      {49, 597, 230, 29, 28, 0xA04A6000, "REQUEST MAX CLIMB ENGINE RATING"},
      {61, 881, 197, 11, 11, 0xA0406000, "CANCEL REDUCED TAKEOFF POWER ENGINE MODE"},
      {73, 756, 231, 28, 28, 0xA04A6000, nullptr},
      {77, 588, 11, 30, 22, 0x20420800, "LEFT SIDE TCAS ON/OFF"},
      {153, 370, 435, 30, 21, 0x20420800, "CYCLE ALL SYSTEM PAGES ON MFD"},
      {157, 507, 412, 19, 13, 0, "ARCDU SIDEKEY L1"},
      {305, 613, 412, 19, 13, 0, "ARCDU SIDEKEY L1"},
      {723, 978, 263, 16, 12, 0xA04A0800, nullptr},
      {727, 978, 277, 16, 12, 0xA04A0800, nullptr},
      {731, 955, 248, 14, 12, 0xA0606000, nullptr},
      {739, 889, 123, 22, 22, 0x20420800, "ACTIVATE FREQUENCY"},
      {747, 918, 197, 11, 11, 0xA0606000, "SMALL PART TUNE"},
      {755, 872, 265, 27, 18, 0x20400000, "WXR: WX ALERT MODE"},
      {767, 914, 226, 8, 6, 0xA0606000, nullptr},
      {771, 910, 222, 14, 11, 0xA0606000, nullptr},
      {775, 42, 718, 25, 25, 0x20400000, "PFD1 POPUP"},
      {811, 244, 718, 26, 26, 0x20400000, "ARCDU2 POPUP"},
      {815, 954, 209, 11, 11, 0xA04A0000, nullptr},
      {835, 966, 197, 11, 11, 0xA04A0000, nullptr},
      {915, 803, 128, 25, 11, 0, "AHRS DIRECTIONAL GYRO SLAVED MODE"},
      {924, 841, 202, 25, 11, 0, "AHRS PITCH BASIC MODE (NO TAS CORRECTION)"},
      {927, 3, 580, 25, 162, 0, "ELEVATOR TRIM INDICATOR"},
  };
  panel_test::ExpectMouseRows(t, checks);

  // CDU 1's keyboard opens the second half.
  EXPECT_STREQ(t[454].tooltip, "LINE SELECT KEY 1L");
  // Row 456 is three rows after the control's parent at 453, the place where a click area sits.
  EXPECT_EQ(t[456].x, 535);
}

}  // namespace
