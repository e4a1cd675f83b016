/*
 * Checks the text and colours that the CDU's INIT and self-test pages put on the 11-row, 24-column
 * screen. One fixture puts clock, position and database text into the shared blocks, switches the
 * unit on and lets the passes carry those values to the screen. The other sets the self-test
 * countdown by hand and calls the drawing method directly, so a chosen moment can be inspected
 * without running up to it. Later changes to the inputs need a rebuild before the rows are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

class CduInitPageTest : public CduTestBed {
 protected:
  CduInitPageTest() {
    // Angles go in as radians and come out as degrees and minutes: 51.5 reads N 51 30.0, and the
    // negative longitude -0.25 reads W 0 15.0.
    SetSensorInputs(cdu_format::kYear1To1970_s + 1765891530,  // 2025-12-16 13:25:30 UTC
                    51.5 * kDegToRad, -0.25 * kDegToRad);
    // The text is stored without separators; the page puts in the hyphens and shows 31-DEC-25.
    snprintf(nav_->block()->NavDB_text3, sizeof nav_->block()->NavDB_text3, "31DEC25");
    SwitchOnToInit();
    Rebuild();
  }
  // The sensor step takes the clock and the position from these blocks on
  // every pass.
  void SetSensorInputs(int64_t gmt_seconds, double latitude_rad, double longitude_rad) {
    GetStatesSystemData(&registry_)->time_GMT.time_sec = gmt_seconds;
    FDESystemData* fde = GetFDESystemData(&registry_);
    fde->position.latitude_rad = latitude_rad;
    fde->position.longitude_rad = longitude_rad;
  }
  void Rebuild() {
    // Asks for a drawing in the very next pass, so one pass is enough to bring changed inputs to
    // the screen.
    Unit().interfce.redraw = 1;
    RunPasses(1);
  }
};

TEST_F(CduInitPageTest, AnUninitialisedUnitShowsItsValuesInYellowWithTheAcceptPrompt) {
  ASSERT_EQ(+Events().page_id, 1);
  const char* expected[11] = {
      "        INIT 1/1   m    ",  //
      "                    DATE",  //
      "INITIAL POS    16-DEC-25",  //
      "ID -----             UTC",  //
      "N  51 30.0      13:25:30",  //
      "W   0 15.0              ",  //
      "STANDARD/EXTENDED XFILLw",  //
      "NAV DATABASE EXPIRES    ",  //
      "31-DEC-25               ",  //
      "        PERF DB   A12501",  //
      "qACCEPT FMS VER    802.0",  //
  };
  for (int r = 0; r < 11; ++r) EXPECT_EQ(Row(r), expected[r]) << "row " << r;

  struct Cell {
    int column, row;
    uint8_t attr;
  };
  // Each cell is the first character of a piece of text, which stands for the colour and size of
  // that piece.
  const Cell cells[] = {
      {8, 0, kGreen | kLarge},    {20, 1, kAmber | kSmall},   {15, 2, kYellow | kLarge}, {0, 3, kAmber | kLarge},
      {0, 4, kYellow | kLarge},   {16, 4, kYellow | kLarge},  {0, 5, kYellow | kLarge},  {18, 6, kWhite | kLarge},
      {0, 8, kYellow | kLarge},   {8, 9, kGreen | kSmall},    {0, 10, kWhite | kLarge},  {19, 10, kGreen | kSmall},
  };
  for (const Cell& c : cells) EXPECT_EQ(Attr(c.column, c.row), c.attr) << c.column << "," << c.row;
}

TEST_F(CduInitPageTest, AcceptingTurnsTheValuesGreenAndRemovesThePrompt) {
  Tap(cdu_key::kL5);
  ASSERT_EQ(Events().init_accepted, 1);
  EXPECT_EQ(Unit().coursors.active_field, 0) << "INIT declares no field: L5 is the page's own key";
  EXPECT_EQ(Row(10), "        FMS VER    802.0");
  // These are the five cells that were yellow before acceptance.
  for (auto [column, row] : {std::pair{15, 2}, {0, 4}, {16, 4}, {0, 5}, {0, 8}}) {
    EXPECT_EQ(Attr(column, row), kGreen | kLarge) << column << "," << row;
  }
}

TEST_F(CduInitPageTest, CrossFillKeyOpensTheXfillPage) {
  Tap(cdu_key::kR3);
  EXPECT_EQ(+Events().page_id, 49);
  EXPECT_EQ(Events().init_accepted, 0);
}

TEST_F(CduInitPageTest, UnsetTimePositionAndDatabaseTextLeaveTheirCellsBlankOrDashed) {
  SetSensorInputs(0, cdu_format::kUnsetCoordinate_rad, cdu_format::kUnsetCoordinate_rad);  // year 1: no calendar text
  // With no text left, row 8 keeps just the two hyphens that the page itself adds.
  nav_->block()->NavDB_text3[0] = '\0';
  Rebuild();
  EXPECT_EQ(Row(2), "INITIAL POS             ");
  EXPECT_EQ(Row(4), "N  -- --.-              ");
  EXPECT_EQ(Row(5), "W --- --.-              ");
  EXPECT_EQ(Row(8), "--                      ");
}

TEST_F(CduInitPageTest, ASubPageOtherThanTheFirstIsTitledPos) {
  Events().sub_page = 2;
  // Drawn directly, without a pass, so page handling cannot change the sub-page set above.
  system_->DrawInitPage(Unit(), false);
  EXPECT_EQ(Row(0), "POS                m    ");
}

class CduConfigPageTest : public CduTestBed {
 protected:
  // The page as drawn after `elapsed` self-test steps.
  void DrawAt(int elapsed) {
    // The countdown runs from 232 to 0, so 136 elapsed steps are a countdown of 96.
    Events().selftest_countdown = static_cast<uint8_t>(232 - elapsed);
    system_->DrawConfigPage(Unit(), false);
  }
};

TEST_F(CduConfigPageTest, TheSelfTestPictureGrowsWithTheElapsedSteps) {
  const std::string blank(24, ' ');
  struct Case {
    int elapsed;
    int row;
    std::string text;
  };
  // Many entries sit in pairs on both sides of a change, such as 24 and 25, to pin the exact step.
  // The percentage does not grow evenly: bank 1 starts at 124, reads 20 after 12 steps and 50
  // after 20.
  const Case cases[] = {
      {24, 0, blank},
      {25, 0, "         FMS 802        "},
      {88, 2, blank},
      {89, 2, " KELD 3 R715            "},
      {89, 4, "   CPU                  "},
      {89, 9, "   WAAS/ARINC           "},
      {113, 4, "   CPU             PASS "},
      {116, 5, "   RAM                  "},
      {117, 5, "   RAM             PASS "},
      {123, 6, "   DATABASE             "},
      {124, 6, "   DATABASE BANK 1   0% "},
      {136, 6, "   DATABASE BANK 1  20% "},
      {144, 6, "   DATABASE BANK 1  50% "},
      {158, 6, "   DATABASE BANK 1  80% "},
      {159, 6, "   DATABASE BANK 2   0% "},
      {194, 6, "   DATABASE BANK 2 100% "},
      {195, 6, "   DATABASE BANK 2 100% "},
      {196, 6, "   DATABASE             "},
      {203, 6, "   DATABASE             "},
      {204, 6, "   DATABASE        PASS "},
      {207, 7, "   CONFIG MODULE        "},
      {208, 7, "   CONFIG MODULE   PASS "},
      {216, 9, "   WAAS/ARINC      PASS "},
      {232, 0, blank},
      {232, 3, "     SELF TEST          "},
      {232, 4, blank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    DrawAt(c.elapsed);
    EXPECT_EQ(Row(c.row), c.text) << "row " << c.row;
  }
  // The last case left SELF TEST on row 3, so this also shows that a drawing clears what was there
  // before.
  DrawAt(0);
  for (int r = 0; r < 11; ++r) EXPECT_EQ(Row(r), blank) << "row " << r;
  DrawAt(136);
  EXPECT_EQ(Attr(20, 6), kGreen | kLarge);
  EXPECT_EQ(Attr(22, 6), kGreen | kLarge);
}

TEST_F(CduConfigPageTest, AfterSwitchOnTheScreenFollowsTheCountdown) {
  Tap(cdu_key::kOnOff);
  ASSERT_EQ(+Events().page_id, 2);
  // The limit of 2000 ends the loop if the countdown stalls. A step takes four passes, so 96 is
  // reached after about 544.
  for (int i = 0; i < 2000 && Events().selftest_countdown > 96; ++i) RunPasses(1);
  // These passes may move the countdown one step further, where the figure is still 20%.
  RunPasses(4);  // the page is rebuilt every fourth pass
  EXPECT_EQ(Row(6), "   DATABASE BANK 1  20% ");
}

}  // namespace
