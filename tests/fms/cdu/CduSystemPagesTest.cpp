/*
 * Checks the TCAS filter, XFILL and DISPLAY pages: the rows and reversed cells they draw, and what
 * their keys change in the FMS, TCAS and EFIS blocks. Some tests call a page's drawing routine or
 * key handler alone, with the state it needs planted by hand; others open the page and tap keys
 * through whole FMS passes, so that the entry editor and the page stack take part. Both units work
 * on one set of callsign filters, while each has its own screen brightness, fuel record and flight
 * plan.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blocks/EFISSystemData.h"
#include "blocks/TCASSystemData.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_key;
using namespace cdu_screen;
constexpr uint16_t kPageFpl = 6;
constexpr uint16_t kPageTcasFilter = 48;
constexpr uint16_t kPageXfill = 49;
constexpr uint16_t kPageDisplay = 53;

class CduSystemPagesTest : public CduTestBed {
 protected:
  FMCSystemData& Fmc() { return *system_->block(); }
  EFISSystemData& Efis() { return *GetEFISSystemData(&registry_); }
  TCASSystemData& Tcas() { return *GetTCASSystemData(&registry_); }
  // Returned by reference, so a test can plant a starting value as well as read the result; any n
  // other than 0 means the second CDU.
  uint8_t& Brightness(int n = 0) { return n == 0 ? Efis().CDU1_.brightness : Efis().CDU2_.brightness; }

  // One key handed to a page's handler alone.
  void Press(void (CduUnderTest::*handler)(FMCUnitType&), uint8_t key, int n = 0) {
    Events(n).key_edge = key;
    (system_.get()->*handler)(Unit(n));
    // No pass runs here to end the key press, so the edge is taken back by hand before anything
    // else can act on it.
    Events(n).key_edge = 0;
  }
  // Unit 0 switched on and a page opened over the FPL page, as its menu does.
  void Open(uint16_t page) {
    // The order matters: mode keys act only once Operate has had the initial position accepted,
    // and FPL must be showing before the call so that it becomes the page to return to.
    Operate();
    Tap(kFpl);
    Events().page_call_request = page;
    RunPasses(2);
    ASSERT_EQ(+Events().page_id, page);
  }
  // Takes capitals and digits only, since any other character would be turned into an unrelated
  // key code by the offset from A.
  void TypeLetters(const char* text) {
    for (const char* t = text; *t; ++t) {
      Tap(*t >= '0' && *t <= '9' ? static_cast<uint8_t>(kDigit0 + (*t - '0')) : static_cast<uint8_t>(kLetterA + (*t - 'A')));
    }
  }
  // True only if the whole run is reversed. One plain cell makes it false, so the tests that
  // expect a plain prompt ask for a length of 1, which pins down its first cell.
  bool Reversed(int column, int row, int length) {
    for (int i = column; i < column + length; ++i)
      if (!(Attr(i, row) & kReverse)) return false;
    return true;
  }
};

TEST_F(CduSystemPagesTest, TcasFilterDeclaresThreeElevenCharacterTextFields) {
  std::strcpy(Fmc().tcas_callsign_filter[1], "TFC4711");
  system_->DrawTcasFilterPage(Unit(), true);
  EXPECT_EQ(Row(0), "       TCAS FILTER      ");
  EXPECT_EQ(Row(3), "CALLSIGN 1              ");
  EXPECT_EQ(Row(6), "TFC4711                 ");
  EXPECT_EQ(Row(7), "CALLSIGN 3              ");
  EXPECT_EQ(Row(10), "                 RETURNw");
  EXPECT_EQ(+Events().sub_page_count, 1);
  for (int i = 0; i < 3; ++i) {
    // Key, row, id and filter run in step: for i = 1 the field of L3 lies on row 4 + 2 * 1 = 6,
    // has id 10002 and edits tcas_callsign_filter[1].
    const FMCLineSelectField f = Unit().coursors.fields[kL2 + i];
    EXPECT_EQ(+f.kind, cdu_field::kText) << i;
    EXPECT_EQ(+f.row, 4 + 2 * i) << i;
    EXPECT_EQ(+f.length, 11) << i;
    EXPECT_EQ(+f.field_id, 10001 + i) << i;
  }

  // Later drawings rewrite only the filters, over eleven blanks; a filter
  // without its terminator shows eleven characters.
  std::memset(Fmc().tcas_callsign_filter[1], 'X', 12);
  system_->DrawTcasFilterPage(Unit(), false);
  EXPECT_EQ(Row(6), "XXXXXXXXXXX             ");
  EXPECT_EQ(Row(0), "       TCAS FILTER      ");
}

TEST_F(CduSystemPagesTest, TypedFiltersAreKeptAndEveryEntryEmptiesTheTraffic) {
  Open(kPageTcasFilter);
  Tcas().tcasTrafficCount = 5;
  Tap(kL3);
  TypeLetters("ABCDEFGHIJKL");  // one more than the field takes
  Tap(kEnter);
  EXPECT_STREQ(Fmc().tcas_callsign_filter[1], "ABCDEFGHIJK");
  EXPECT_EQ(+Tcas().tcasTrafficCount, 0);
  EXPECT_EQ(Row(6), "ABCDEFGHIJK             ");

  // The other unit edits the same set.
  Tcas().tcasTrafficCount = 3;
  // Plants a finished entry as the editor would leave it; id 10003 leads to filter index 2. The
  // status is cleared afterwards because the later taps run whole passes, in which unit 1 would
  // still show a completed entry.
  std::strcpy(Unit(1).coursors.edit_text, "N123");
  Unit(1).coursors.entry_id = 10003;
  Events(1).entry_status = cdu_entry::kCompleted;
  system_->HandleTcasFilterKeys(Unit(1));
  Events(1).entry_status = 0;
  EXPECT_STREQ(Fmc().tcas_callsign_filter[2], "N123");
  EXPECT_EQ(+Tcas().tcasTrafficCount, 0);

  // An emptied field clears its filter.
  Tcas().tcasTrafficCount = 4;
  Tap(kL3);
  // One Back is enough for an empty entry although the filter held eleven characters, and storing
  // the empty text also resets the traffic count.
  Tap(kBack);
  Tap(kEnter);
  EXPECT_EQ(Fmc().tcas_callsign_filter[1][0], '\0');
  EXPECT_EQ(+Tcas().tcasTrafficCount, 0);
  EXPECT_EQ(Row(6), std::string(24, ' '));

  Tap(kR5);
  EXPECT_EQ(+Events().page_id, kPageFpl);
}

TEST_F(CduSystemPagesTest, XfillPromptsAreReversedForTwoDrawingsAfterTheirKeys) {
  // The page is drawn without having been opened, so the sub-page number for its title has to be
  // set here.
  Events().sub_page = 1;
  system_->DrawXfillPage(Unit(), true);
  EXPECT_EQ(Row(0), "        XFILL 1/ 1      ");
  EXPECT_EQ(Row(2), "      XFILL FLIGHT PLANw");
  EXPECT_EQ(Row(6), "             XFILL FUELw");
  EXPECT_EQ(Row(10), "                 RETURNw");
  EXPECT_FALSE(Reversed(6, 2, 1));

  // Cleared first, so that the 1 checked below can only come from the key handler asking for a
  // redraw.
  Unit().interfce.page_changed = 0;
  Press(&CduUnderTest::HandleXfillKeys, kR3);
  EXPECT_EQ(+Unit().interfce.page_changed, 1);
  for (int drawing = 1; drawing <= 2; ++drawing) {
    system_->DrawXfillPage(Unit(), false);
    // XFILL FUEL and its arrow fill columns 13 to 23, 11 cells; the flight plan prompt further
    // down starts at column 6 and takes 18.
    EXPECT_TRUE(Reversed(13, 6, 11)) << drawing;
    EXPECT_FALSE(Reversed(6, 2, 1)) << drawing;
  }
  system_->DrawXfillPage(Unit(), false);
  EXPECT_FALSE(Reversed(13, 6, 1));

  Press(&CduUnderTest::HandleXfillKeys, kR1);
  system_->DrawXfillPage(Unit(), false);
  system_->DrawXfillPage(Unit(), false);
  EXPECT_TRUE(Reversed(6, 2, 18));
  system_->DrawXfillPage(Unit(), false);
  EXPECT_FALSE(Reversed(6, 2, 1));
}

TEST_F(CduSystemPagesTest, XfillCopiesThePlanUnderItsConditionsAndTheFuelAlways) {
  // The other unit is off and was never initialised: the fuel comes anyway.
  Unit(1).fuel.initial_fuel = 5400.0;
  Unit(1).fuel.total_fuel_flow = 1234;
  Unit(1).mainFlightPlan.count = 4;
  // The copy runs from the other unit to the one whose key is pressed. With only unit 0
  // initialised, R3 still brings the fuel record over whole, while R1 leaves the plan count at 0
  // until unit 1 is accepted too.
  Events(0).init_accepted = 1;
  Press(&CduUnderTest::HandleXfillKeys, kR3);
  EXPECT_EQ(std::memcmp(&Unit(0).fuel, &Unit(1).fuel, sizeof(FMC_fuel_type)), 0);
  Press(&CduUnderTest::HandleXfillKeys, kR1);
  EXPECT_EQ(+Unit(0).mainFlightPlan.count, 0) << "the plan needs both units initialised";

  Events(1).init_accepted = 1;
  Press(&CduUnderTest::HandleXfillKeys, kR1);
  EXPECT_EQ(+Unit(0).mainFlightPlan.count, 4);
}

TEST_F(CduSystemPagesTest, BrightAndDimStepTheBrightnessAndStopAtTheirEnds) {
  // Each key steps by 16 and stops at 0 or 255. The sums must not be kept in eight bits, where 240
  // + 16 would wrap to 0 and 10 - 16 to 250.
  const struct {
    uint8_t key, from, to;
  } rows[] = {
      {kR1, 100, 116}, {kR1, 240, 255}, {kR1, 250, 255}, {kR1, 255, 255},
      {kR2, 100, 84},  {kR2, 16, 0},    {kR2, 10, 0},    {kR2, 0, 0},
  };
  for (const auto& r : rows) {
    Brightness() = r.from;
    Press(&CduUnderTest::HandleDisplayKeys, r.key);
    // The unary plus promotes uint8_t to int, so a failure prints numbers instead of characters.
    EXPECT_EQ(+Brightness(), +r.to) << "key " << +r.key << " from " << +r.from;
  }
  Brightness(1) = 50;
  Press(&CduUnderTest::HandleDisplayKeys, kR1, 1);
  EXPECT_EQ(+Brightness(1), 66) << "unit 2 steps its own screen";
}

TEST_F(CduSystemPagesTest, DisplayIsDrawnOverTheRightPartOfThePageBelow) {
  Brightness() = 0;
  ClearCduScreen(Unit().interfce);
  // Fills row 4 to show how far the page reaches: columns 0 to 13 keep their A, while column 14
  // onwards, where the vertical line stands, is blanked for DIM.
  std::memset(Unit().interfce.screen_text[4], 'A', 24);
  Cdu().display_confirm_off = 1;
  system_->DrawDisplayPage(Unit(), true);
  EXPECT_EQ(+Brightness(), 255) << "a dark screen is lit on opening";
  EXPECT_EQ(Cdu().display_confirm_off, 0) << "each visit opens in the normal state";
  EXPECT_EQ(Row(2), "                 BRIGHTw");
  EXPECT_EQ(Row(4), "AAAAAAAAAAAAAA      DIMw");
  EXPECT_EQ(Row(6), "                 CANCELw");
  EXPECT_EQ(Row(8), "                DISPLAY ");
  EXPECT_EQ(Row(10), "               OFF/STBYw");
  EXPECT_TRUE(Reversed(15, 10, 9));
  EXPECT_FALSE(Reversed(17, 2, 1));
  ASSERT_EQ(+Unit().interfce.line_count, 1);
  const FMCCduLineItem line = Unit().interfce.lines[0];
  EXPECT_EQ(+line.x1, 14);
  EXPECT_EQ(+line.y2, 11);

  // Only the opening drawing resets this flag; a redraw keeps it and shows the confirm prompts
  // instead.
  Cdu().display_confirm_off = 1;
  system_->DrawDisplayPage(Unit(), false);
  EXPECT_EQ(Row(2), "                CONFIRMw");
  EXPECT_EQ(Row(3), "                    OFF ");
  EXPECT_EQ(Row(6), "                 CANCELw");
  EXPECT_EQ(Row(10), std::string(24, ' '));
  EXPECT_TRUE(Reversed(16, 2, 8));
  EXPECT_FALSE(Reversed(17, 6, 1));
  EXPECT_EQ(+Unit().interfce.line_count, 1) << "the line list is built again, not added to";
}

TEST_F(CduSystemPagesTest, OffStbyAsksForConfirmAndCancelLeavesEachState) {
  Open(kPageDisplay);
  Brightness() = 100;
  Tap(kR5);
  EXPECT_EQ(Cdu().display_confirm_off, 1);
  EXPECT_EQ(Row(2, 0).substr(16), "CONFIRMw");
  Tap(kR2);
  EXPECT_EQ(+Brightness(), 100) << "DIM does nothing while CONFIRM is shown";
  Tap(kR3);
  EXPECT_EQ(Cdu().display_confirm_off, 0);
  EXPECT_EQ(+Events().page_id, kPageDisplay) << "CANCEL in the confirm state stays";
  Tap(kR3);
  EXPECT_EQ(+Events().page_id, kPageFpl) << "CANCEL in the normal state returns";

  // The unit is already on, so the page is called directly; Open would tap the on/off key a second
  // time.
  Events().page_call_request = kPageDisplay;
  RunPasses(2);
  Tap(kR5);
  Tap(kR1);
  EXPECT_EQ(+Events().POWER_avail, 0) << "CONFIRM switches the unit off";
  // R1 is BRIGHT in the normal state, so an unchanged 100 shows that it was taken as CONFIRM
  // alone. It also shows that opening the page lights only a dark screen.
  EXPECT_EQ(+Brightness(), 100);
}

}  // namespace
