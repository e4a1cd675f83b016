/*
 * Checks the CDU's page return stack, its FMS message list and the annunciator bits of each unit.
 * The stack and list tests work on bare structs, while the annunciator tests run whole FMS passes
 * through CduTestBed on planted navigation values, which stay put because the test class's
 * navigation step does nothing. The two containers overflow in opposite ways: a full stack ignores
 * the new page, a full list drops its oldest entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "blocks/NavSystemData.h"
#include "fms/cdu/CduPageStack.h"
#include "fms/cdu/FmsMessageList.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

TEST(CduPageStackTest, ThirtyThreeCallsKeepTheBottomThirtyTwo) {
  FMCEventStateType e{};
  for (uint16_t page = 1; page <= 33; ++page) {
    e.page_id = page;
    // The push records sub-page 1 whatever the caller was showing, so this 3 must not turn up in
    // return_sub_pages.
    e.sub_page = 3;
    PushPage(e);
  }
  ASSERT_EQ(e.return_depth, 32);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(+e.return_pages[i], i + 1);
    EXPECT_EQ(+e.return_sub_pages[i], 1);
  }
  for (int i = 32; i >= 1; --i) {
    PopPage(e);
    EXPECT_EQ(+e.page_id, i);
  }
  // Empty: nothing changes.
  e.sub_page = 2;
  PopPage(e);
  EXPECT_EQ(+e.page_id, 1);
  EXPECT_EQ(+e.sub_page, 2);
  EXPECT_EQ(e.return_depth, 0);
}

TEST(CduPageStackTest, ADepthBeyondTheStackReadsAsFull) {
  FMCEventStateType e{};
  e.return_depth = 200;  // from a saved situation
  e.return_pages[31] = 7;
  e.page_id = 9;
  PushPage(e);
  EXPECT_EQ(e.return_depth, 200) << "full: the push is ignored";
  // A depth of 200 counts as 32, so the pop reads index 31, finds page 7 and leaves a depth of 31.
  PopPage(e);
  EXPECT_EQ(e.return_depth, 31);
  EXPECT_EQ(+e.page_id, 7);
}

std::string Entry(const FmsMessageList& l, int i) { return l.entries[i]; }

TEST(FmsMessageListTest, NewestFirstWithoutDuplicatesAndShortTexts) {
  FmsMessageList l;
  l.Post("NO INTERCEPT");
  l.Post("GPS NO RAIM");
  // A repeated text keeps its old place instead of moving to the front, so GPS NO RAIM stays at
  // index 0. AB is too short to be listed and a null pointer is ignored.
  l.Post("NO INTERCEPT");
  l.Post("AB");
  l.Post(nullptr);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(Entry(l, 0), "GPS NO RAIM");
  EXPECT_EQ(Entry(l, 1), "NO INTERCEPT");

  const std::string long_text = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
  l.Post(long_text.c_str());
  EXPECT_EQ(Entry(l, 0), long_text.substr(0, 24));
  // The duplicate check has to use the text as cut to 24 characters; at its full 25 it would match
  // no entry and be listed twice.
  l.Post(long_text.c_str());
  EXPECT_EQ(l.Count(), 3) << "its first 24 characters are listed";
}

TEST(FmsMessageListTest, AFullListDropsItsOldestEntry) {
  FmsMessageList l;
  for (int i = 0; i < 31; ++i) l.Post(("MESSAGE " + std::to_string(i)).c_str());
  l.Post("MESSAGE 31");
  ASSERT_EQ(l.Count(), 32);
  EXPECT_EQ(Entry(l, 31), "MESSAGE 0") << "all 31 kept";
  l.Post("MESSAGE 32");
  EXPECT_EQ(l.Count(), 32);
  EXPECT_EQ(Entry(l, 0), "MESSAGE 32");
  EXPECT_EQ(Entry(l, 31), "MESSAGE 1");
}

TEST(FmsMessageListTest, ClearRemovesOnlyExactMatches) {
  FmsMessageList l;
  l.Post("VNAV DISCONNECT");
  l.Post("POSITION UNCERTAIN");
  l.Post("ADC INPUT FAIL");
  l.Clear("POSITION");
  l.Clear("NOT LISTED");
  EXPECT_EQ(l.Count(), 3);
  l.Clear("POSITION UNCERTAIN");
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(Entry(l, 0), "ADC INPUT FAIL");
  EXPECT_EQ(Entry(l, 1), "VNAV DISCONNECT");
}

class CduAnnunciatorTest : public CduTestBed {
 protected:
  RadioAltimeterType& Radalt(int n) { return GetNavSystemData(&registry_)->RadioAltimeters[n]; }
};

TEST_F(CduAnnunciatorTest, MessagePendingIsShownOutsideTheStartPages) {
  system_->PostFmsMessage(Unit(), "GPS NO RAIM");
  Tap(cdu_key::kOnOff);
  ASSERT_EQ(+Events().page_id, 2);
  EXPECT_EQ(Unit().interfce.message_pending, 0);
  // Zeroing the countdown ends the self-test on the next pass, which moves the unit from page 2 to
  // page 1.
  Events().selftest_countdown = 0;
  RunPasses(1);
  ASSERT_EQ(+Events().page_id, 1);
  EXPECT_EQ(Unit().interfce.message_pending, 0);
  Tap(cdu_key::kL5);
  Tap(cdu_key::kNav);
  EXPECT_EQ(Unit().interfce.message_pending, 1);
  system_->ClearFmsMessage(Unit(), "GPS NO RAIM");
  RunPasses(1);
  EXPECT_EQ(Unit().interfce.message_pending, 0);
}

TEST_F(CduAnnunciatorTest, BitsAreSetEveryFifteenthPassAndAlertsHeldBackNearTheGround) {
  Operate();
  Tap(cdu_key::kNav);
  system_->PostFmsMessage(Unit(), "NO INTERCEPT");
  Cdu().waypoint_alert = 1;
  system_->vnavVerticalAlert[0] = 1;
  Unit().nav.navPhase = 2;
  Unit().nav.sxtk = 1.5;
  // Fifteen passes hold one refresh wherever the taps left the counter. Of the five bits, 0x01,
  // 0x02 and 0x04 vanish at 500 ft and return at 501; phase 2 gives 0x08 and phase 3 gives 0x10.
  RunPasses(15);
  EXPECT_EQ(Unit().interfce.annunciators, 0x01 | 0x02 | 0x04 | 0x08 | 0x20);

  // A powered radio altimeter at 500 ft or less closes the alert gate.
  Radalt(0).valid = 1;
  Radalt(0).altitude = 500.0;
  Unit().nav.navPhase = 3;
  RunPasses(15);
  EXPECT_EQ(Unit().interfce.annunciators, 0x10 | 0x20);
  Radalt(0).altitude = 501.0;
  RunPasses(15);
  EXPECT_EQ(Unit().interfce.annunciators, 0x01 | 0x02 | 0x04 | 0x10 | 0x20);
}

TEST_F(CduAnnunciatorTest, TheTwoUnitsRefreshOnDifferentPasses) {
  Unit(0).nav.navPhase = 2;
  Unit(1).nav.navPhase = 2;
  // Unit 0 counts from 0, unit 1 from 8: unit 1 refreshes after 7 passes.
  RunPasses(7);
  EXPECT_EQ(Unit(0).interfce.annunciators, 0);
  EXPECT_EQ(Unit(1).interfce.annunciators, 0x08);
  // 7 + 8 = 15 passes bring unit 0 to its first refresh.
  RunPasses(8);
  EXPECT_EQ(Unit(0).interfce.annunciators, 0x08);
}

}  // namespace
