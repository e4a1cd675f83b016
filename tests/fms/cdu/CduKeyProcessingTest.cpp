#include <gtest/gtest.h>

#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_key;

class CduKeyProcessingTest : public CduTestBed {};

TEST_F(CduKeyProcessingTest, KeysAreDroppedOnThePassThatSeesANewPageAndTheEightAfterIt) {
  Operate();
  Tap(kList);
  RunPasses(12);  // the LIST page's own hold-off is over
  Events().page_call_request = 6;  // as a page handler asks
  RunPasses(1);
  ASSERT_EQ(+Events().page_id, 6);
  // NAV pressed before every pass from now on.
  int dropped = 0;
  for (; dropped < 20 && Events().page_id == 6; ++dropped) {
    Write(kNav);
    RunPasses(1);
  }
  EXPECT_EQ(dropped, 1 + 8 + 1) << "the first-seeing pass and 8 more drop; the next pass takes the key";
  EXPECT_EQ(+Events().page_id, 18);
}

TEST_F(CduKeyProcessingTest, AKeyCodeIsReleasedAfterSixPassesAndARepeatWithinThemGivesNoEdge) {
  Operate();
  Events().sub_page_count = 3;
  Write(kNext);
  for (int pass = 1; pass <= 6; ++pass) {
    RunPasses(1);
    EXPECT_EQ(KeyInput(), pass < 6 ? kNext : 0) << "after pass " << pass;
    if (pass == 3) Write(kNext);  // pressed again while held: the same code, no edge
  }
  EXPECT_EQ(+Events().sub_page, 2);

  // Once the release has been seen the same key counts again, and a
  // different key replaces a held one at once.
  RunPasses(1);
  Write(kNext);
  RunPasses(1);
  EXPECT_EQ(+Events().sub_page, 3);
  Write(kPrev);
  RunPasses(1);
  EXPECT_EQ(+Events().sub_page, 2);
}

TEST_F(CduKeyProcessingTest, NextAndPrevWrapAroundTheSubPagesOnlyOnceInitIsAccepted) {
  SwitchOnToInit();
  Events().sub_page_count = 3;
  Tap(kPrev);
  EXPECT_EQ(+Events().sub_page, 1) << "before INIT is accepted";
  Tap(kL5);
  Events().sub_page_count = 3;
  Tap(kPrev);
  EXPECT_EQ(+Events().sub_page, 3);
  Tap(kNext);
  EXPECT_EQ(+Events().sub_page, 1);
}

TEST_F(CduKeyProcessingTest, TheBreakerGatesThePowerAndCarriesEachUnitsOwnLoad) {
  SetBreaker(1, false);
  RunPasses(10);
  Tap(kOnOff, 1);
  EXPECT_EQ(Events(1).POWER_avail, 0) << "no power on the breaker";
  EXPECT_EQ(+Events(1).page_id, 2);
  EXPECT_EQ(Breaker(1).load, 0);

  Tap(kOnOff, 0);
  EXPECT_EQ(Events(0).POWER_avail, 1);
  EXPECT_EQ(Breaker(0).load, 31);
  EXPECT_EQ(Breaker(1).load, 0) << "the other unit's cell is its own";

  // Pulling the breaker switches off; the self-test runs again next time.
  Events(0).selftest_countdown = 0;
  Events(0).init_accepted = 1;
  SetBreaker(0, false);
  RunPasses(1);
  EXPECT_EQ(Events(0).POWER_avail, 0);
  EXPECT_EQ(Breaker(0).load, 0);
  EXPECT_EQ(+Events(0).page_id, 2);
  EXPECT_EQ(Events(0).selftest_countdown, 232);
  EXPECT_EQ(Events(0).init_accepted, 0);
}

TEST_F(CduKeyProcessingTest, TheStartActivatorSwitchesBothUnitsOn) {
  system_->block()->start_activator = 0;
  RunPasses(201);
  EXPECT_EQ(Events(0).POWER_avail, 1);
  EXPECT_EQ(Events(1).POWER_avail, 1);
}

TEST_F(CduKeyProcessingTest, TheSelfTestShowsPageTwoFor928PassesThenInit) {
  RunPasses(10);
  Write(kOnOff);
  RunPasses(1);  // switched on; the first step of the countdown begins
  ASSERT_EQ(Events().POWER_avail, 1);
  EXPECT_EQ(Events().selftest_countdown, 232);
  Events().page_call_request = 53;  // a request made during the self-test waits
  RunPasses(927);
  EXPECT_EQ(Events().selftest_countdown, 0);
  EXPECT_EQ(+Events().page_id, 2);
  RunPasses(1);
  // The configuration page gives way to INIT, and the waiting call opens
  // DISPLAY over it.
  EXPECT_EQ(+Events().page_id, 53);
  EXPECT_EQ(Events().return_depth, 1);
  EXPECT_EQ(+Events().return_pages[0], 1);
}

TEST_F(CduKeyProcessingTest, OnOffOpensDisplayEvenBeforeInitAndReturnsFromIt) {
  SwitchOnToInit();
  Tap(kOnOff);
  EXPECT_EQ(+Events().page_id, 53);
  Tap(kOnOff);
  EXPECT_EQ(+Events().page_id, 1);
  EXPECT_EQ(Events().POWER_avail, 1);
}

TEST_F(CduKeyProcessingTest, ModeKeysOpenTheirPagesWithTheirReturnStacks) {
  struct Case {
    uint8_t key;
    uint16_t page;
    bool stack_emptied;
  };
  const Case cases[] = {
      {kFpl, 6, true},   {kNav, 18, true}, {kVnav, 27, true},  {kList, 20, false}, {kTune, 52, false}, {kDto, 22, true},
      {kFuel, 33, true}, {kPerf, 37, true}, {kData, 42, true}, {kMsg, 30, false},  {kOnOff, 53, false},
  };
  Operate();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << int(c.key));
    // On page 4, sub-page 3, with two pages below it on the stack.
    FMCEventStateType& e = Events();
    e.page_jump_request = 4;
    RunPasses(1);
    e.return_pages[0] = 1;
    e.return_pages[1] = 6;
    e.return_depth = 2;
    e.sub_page_count = 3;
    e.sub_page = 3;
    RunPasses(12);  // the hold-off of page 4 is over
    Write(c.key);
    RunPasses(1);
    EXPECT_EQ(+e.page_id, c.page);
    EXPECT_EQ(+e.sub_page, 1);
    ASSERT_EQ(e.return_depth, c.stack_emptied ? 1 : 3);
    EXPECT_EQ(+e.return_pages[e.return_depth - 1], 4);
    EXPECT_EQ(+e.return_sub_pages[e.return_depth - 1], 1) << "a return lands on the first sub-page";
    RunPasses(6);
  }
}

TEST_F(CduKeyProcessingTest, FuelKeyTellsTheFuelPageWhetherFuelOnBoardIsConfirmed) {
  // The FUEL page takes the request on its drawing: weights until the fuel
  // on board is confirmed, then flows and times.
  Operate();
  Tap(kFuel);
  EXPECT_EQ(+Events().page_id, 33);
  EXPECT_EQ(+Events().sub_page, 1);
  Unit().fuel.fuel_onboard_confirmed = 1;
  Tap(kNav);
  Tap(kFuel);
  EXPECT_EQ(+Events().page_id, 33);
  EXPECT_EQ(+Events().sub_page, 2);
  EXPECT_EQ(Cdu().fuel_page_mode, 0) << "taken";
}

TEST_F(CduKeyProcessingTest, AModeKeyToThePageShownStillGivesAFirstDrawing) {
  Operate();
  Tap(kNav);
  Unit().coursors.fields[1].kind = 3;  // a field the NAV page declared
  Tap(kNav);
  EXPECT_EQ(+Events().page_id, 18);
  EXPECT_EQ(Unit().coursors.fields[1].kind, 0) << "the page was drawn as on arriving";
}

TEST_F(CduKeyProcessingTest, MsgOnTheMessagePageReturnsAndEmptiesTheList) {
  Operate();
  Tap(kNav);
  system_->PostFmsMessage(Unit(), "GPS NO RAIM");
  Tap(kMsg);
  EXPECT_EQ(+Events().page_id, 30);
  Tap(kMsg);
  EXPECT_EQ(+Events().page_id, 18);
  EXPECT_EQ(Cdu().messages.Count(), 0);
}

TEST_F(CduKeyProcessingTest, ReturnFromAPageOpenedByACallLandsOnTheFirstSubPage) {
  Operate();
  Tap(kNav);
  Events().sub_page_count = 3;
  Events().sub_page = 3;
  Events().page_call_request = 43;  // as a page handler asks
  RunPasses(1);
  ASSERT_EQ(+Events().page_id, 43);
  Tap(kR5);
  EXPECT_EQ(+Events().page_id, 18);
  EXPECT_EQ(+Events().sub_page, 1);
  EXPECT_EQ(Events().return_depth, 1) << "NAV left INIT below it";
}

TEST_F(CduKeyProcessingTest, InitKeysAcceptThePositionAndOpenCrossFill) {
  SwitchOnToInit();
  ASSERT_EQ(+Events().page_id, 1);
  Tap(kFpl);
  EXPECT_EQ(+Events().page_id, 1) << "mode keys wait for the accepted position";
  Tap(kR3);
  EXPECT_EQ(+Events().page_id, 49);
  Tap(kR5);  // XFILL has no handler yet; back to INIT by hand
  Events().page_jump_request = 1;
  RunPasses(1);
  Tap(kL5);
  EXPECT_EQ(Events().init_accepted, 1);
}

TEST_F(CduKeyProcessingTest, ALandingOpensTheLandingPageOverAModeKeyButNotBeforeInit) {
  SwitchOnToInit();
  Unit().landingPageData.landed = 1;
  RunPasses(1);
  EXPECT_EQ(+Events().page_id, 1);
  EXPECT_EQ(Unit().landingPageData.landed, 0) << "dropped before INIT is accepted";

  Tap(kL5);
  RunPasses(10);
  Unit().landingPageData.landed = 1;
  Write(kFpl);
  RunPasses(1);
  EXPECT_EQ(+Events().page_id, 51);
  EXPECT_EQ(Unit().landingPageData.landed, 0);
}

TEST_F(CduKeyProcessingTest, AKeyIsHandledBeforeTheScreenOfTheSamePassIsBuilt) {
  Operate();
  RunPasses(10);
  Write(kNav);
  RunPasses(1);
  EXPECT_EQ(+Events().page_id, 18);
  EXPECT_EQ(Cdu().last_drawn_page, 18) << "drawn in the pass that took the key";
  EXPECT_EQ(Unit().interfce.redraw, 0);
}

TEST_F(CduKeyProcessingTest, LineSelectEntriesReachTheUnitRecordThroughThePass) {
  Operate();
  Tap(kNav);
  // As the NAV page's builder would declare it: a whole number at R1.
  SetLineSelectField(Unit().coursors, 6, cdu_field::kWhole, 20, 2, 3, 10001, -1);
  Tap(kR1);
  EXPECT_EQ(Unit().coursors.active_field, 6);
  Tap(kDigit0 + 2);
  Tap(kDigit0 + 7);
  Write(kEnter);
  RunPasses(1);
  EXPECT_EQ(Events().entry_status, cdu_entry::kCompleted);
  EXPECT_EQ(+Unit().coursors.entry_id, 10001);
  EXPECT_DOUBLE_EQ(+Unit().coursors.entry_value, 27.0);
  EXPECT_STREQ(Unit().coursors.edit_text, " 27");
}

}  // namespace
