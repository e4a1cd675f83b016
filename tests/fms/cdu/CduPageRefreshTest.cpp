#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;

std::string Row(const FMCInterfaceType& s, int row) { return std::string(s.screen_text[row], FMCInterfaceType::kColumns); }

void Fill(FMCInterfaceType& s, char c) {
  memset(s.screen_text, c, sizeof s.screen_text);
  memset(s.screen_attr, 0x25, sizeof s.screen_attr);
}

TEST(CduScreenTest, WriteCduTextStaysInsideItsRow) {
  struct Case {
    const char* note;
    uint8_t column, row;
    std::string row_after;  // "" when nothing may change
  };
  const std::string blank(24, ' ');
  const Case cases[] = {
      {"row 12 writes nothing", 0, 12, ""},
      {"row 11 is written though never shown", 0, 11, "ABCDEFGH" + blank.substr(8)},
      {"column 20 keeps four characters", 20, 3, blank.substr(4) + "ABCD"},
      {"column 24 writes nothing", 24, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    FMCInterfaceType s{};
    Fill(s, ' ');
    const FMCInterfaceType before = s;
    WriteCduText(s, "ABCDEFGH", c.column, c.row, kGreen, kLarge, 0);
    if (c.row_after.empty()) {
      EXPECT_EQ(memcmp(&s, &before, sizeof s), 0);
    } else {
      EXPECT_EQ(Row(s, c.row), c.row_after);
    }
  }
}

class CduPageRefreshTest : public CduTestBed {
 protected:
  FMCInterfaceType& Screen(int n = 0) { return Unit(n).interfce; }
  // Passes run and the number of them that built the screen.
  int CountBuilds(int passes) {
    int builds = 0;
    for (int i = 0; i < passes; ++i) {
      Screen().frame_ready = 0;
      RunPasses(1);
      builds += Screen().frame_ready;
    }
    return builds;
  }
};

TEST_F(CduPageRefreshTest, TheSharedBlinkFlagMarksCellsUntilTheScreenIsCleared) {
  system_->cduWriteBlink = 1;
  system_->WriteCduText(Unit(), "AB", 0, 1, kAmber, kSmall);
  EXPECT_EQ(Screen().screen_attr[1][0], kAmber | kBlink);
  memcpy(Screen().screen_text[11], "ROW ELEVEN", 10);
  system_->ClearCduScreen(Unit());
  EXPECT_EQ(system_->cduWriteBlink, 0);
  EXPECT_EQ(Row(Screen(), 1), std::string(24, ' '));
  EXPECT_EQ(Screen().screen_attr[1][0], 0);
  EXPECT_EQ(std::string(Screen().screen_text[11], 10), "ROW ELEVEN");
  system_->WriteCduText(Unit(), "AB", 0, 1, kAmber, kSmall);
  EXPECT_EQ(Screen().screen_attr[1][0], kAmber);
}

TEST_F(CduPageRefreshTest, ThePageIsRebuiltOnAChangeAndEveryThirtyTwoPasses) {
  Operate();
  Tap(cdu_key::kNav);
  RunPasses(40);
  EXPECT_EQ(CountBuilds(64), 2);
  Events().page_call_request = 6;
  EXPECT_EQ(CountBuilds(1), 1) << "the page change";
  EXPECT_EQ(Cdu().last_drawn_page, 6);
  EXPECT_EQ(Screen().page_changed, 0);
}

TEST_F(CduPageRefreshTest, TheWriterWaitsWhileTheRendererDraws) {
  Operate();
  RunPasses(40);
  Screen().vector_in_redraw = 1;  // the renderer is drawing
  Events().page_call_request = 18;
  EXPECT_EQ(CountBuilds(3), 0);
  EXPECT_EQ(+Events().page_id, 18);
  EXPECT_EQ(Screen().redraw, 1) << "still wanted";
  EXPECT_EQ(Screen().writer_busy, 0) << "the writer stepped back";
  Screen().vector_in_redraw = 0;
  EXPECT_EQ(CountBuilds(1), 1);
  EXPECT_EQ(Cdu().last_drawn_page, 18);
  EXPECT_EQ(Screen().redraw, 0);
}

// Under the hand-driven clock the pass waits for the renderer's picture to
// end, so the page is built on the pass that wanted it.
TEST_F(CduPageRefreshTest, AWaitingWriterBuildsOnceTheRendererHasDrawn) {
  system_->WaitForCduRenderer(true);
  Operate();
  RunPasses(40);
  Screen().vector_in_redraw = 1;
  std::thread renderer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::atomic_ref<uint8_t>(Screen().vector_in_redraw).store(0);
  });
  Events().page_call_request = 18;
  const int builds = CountBuilds(1);
  renderer.join();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(Cdu().last_drawn_page, 18);
  EXPECT_EQ(Screen().writer_busy, 0);
}

TEST_F(CduPageRefreshTest, APendingPageCallHoldsTheBuild) {
  Tap(cdu_key::kOnOff);
  Events().page_call_request = 53;  // waits for the self-test to end
  Screen().redraw = 1;
  EXPECT_EQ(CountBuilds(40), 0);
  EXPECT_EQ(Screen().redraw, 1);
}

TEST_F(CduPageRefreshTest, UnpoweredTheBlankScreenIsBuiltOnce) {
  Operate();
  Unit().coursors.fields[3].kind = 4;
  Unit().coursors.fields[12].kind = 4;  // a handler's own field
  Unit().coursors.active_field = 3;
  Fill(Screen(), 'X');
  SetBreaker(0, false);
  EXPECT_EQ(CountBuilds(1), 1);
  EXPECT_EQ(Row(Screen(), 0), std::string(24, ' '));
  EXPECT_EQ(Unit().coursors.fields[3].kind, 0);
  EXPECT_EQ(Unit().coursors.fields[12].kind, 4);
  EXPECT_EQ(Unit().coursors.active_field, 0);
  // Later passes hand over a frame whenever a rebuild is due, without
  // writing the screen again.
  memcpy(Screen().screen_text[0], "XX", 2);
  EXPECT_EQ(CountBuilds(5), 5);
  EXPECT_EQ(std::string(Screen().screen_text[0], 2), "XX");
  // Power back: the page is built again.
  SetBreaker(0, true);
  Tap(cdu_key::kOnOff);
  EXPECT_EQ(Row(Screen(), 0), std::string(24, ' '));
  EXPECT_EQ(+Events().page_id, 2);
}

TEST_F(CduPageRefreshTest, LeavingTheListPageForgetsItsKind) {
  Operate();
  Tap(cdu_key::kList);
  Cdu().list_kind = 4;
  Events().sub_page_count = 2;
  Tap(cdu_key::kNext);
  EXPECT_EQ(Cdu().list_kind, 4) << "a sub-page change stays on the page";
  Tap(cdu_key::kNav);
  EXPECT_EQ(Cdu().list_kind, 0);
}

TEST_F(CduPageRefreshTest, EveryPageIdHasARowAndPagesWithoutABuilderShowABlankScreen) {
  EXPECT_EQ(system_->FindCduPage(0), nullptr);
  EXPECT_EQ(system_->FindCduPage(54), nullptr);
  Operate();
  for (uint16_t id = 1; id <= CduUnderTest::kCduPageCount; ++id) {
    SCOPED_TRACE(id);
    const CduUnderTest::CduPage* page = system_->FindCduPage(id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->id, id);
    Fill(Screen(), 'X');
    Events().page_jump_request = id;
    RunPasses(1);
    ASSERT_EQ(+Events().page_id, id);
    if (id <= 2) continue;  // INIT and the self-test have their builders
    if (id >= 3 && id <= 13) continue;  // so have the waypoint pages, FPL, its views and its menu
    if (id == 18 || id == 19) continue;  // NAV and NAV LEG
    if ((id >= 27 && id <= 30) || id == 32) continue;  // the VNAV pages and MESSAGE
    if (id >= 33 && id <= 36) continue;  // and FUEL with its small pages
    if ((id >= 42 && id <= 45) || id == 52) continue;  // DATA, DATA/PLT, PLT WPTS, MODIFY and TUNE
    if (id == 16 || id == 17) continue;  // the pilot route pages
    if (id == 14 || id == 15) continue;  // DEPARTURE and ARRIVAL
    if ((id >= 46 && id <= 51) || id == 53) continue;  // and the cabin, system, approach and landing pages
    if (id >= 37 && id <= 41) continue;  // and PERF, ETP/PNR with theirs
    if (id >= 20 && id <= 26) continue;  // LIST, AIRWAYS, direct-to, HOLD FIX, HOLDING, PVOR and MANEUVER
    EXPECT_EQ(Row(Screen(), 0), id == 31 ? "      DATALINK          " : std::string(24, ' '));
    EXPECT_EQ(Row(Screen(), 10), std::string(24, ' '));
  }
  // An unknown page from a saved record builds and handles nothing.
  Fill(Screen(), 'X');
  Events().page_id = 300;
  RunPasses(1);
  EXPECT_EQ(Row(Screen(), 0), std::string(24, 'X'));
}

TEST(CduScreenHandshakeTest, WriterAndRendererNeverHoldTheScreenTogether) {
  FMCInterfaceType s{};
  ASSERT_TRUE(TryBeginCduBuild(s));
  EXPECT_FALSE(TryBeginCduDraw(s));
  EXPECT_EQ(s.vector_in_redraw, 0) << "the renderer stepped back";
  EndCduBuild(s);
  ASSERT_TRUE(TryBeginCduDraw(s));
  EXPECT_FALSE(TryBeginCduBuild(s));
  EXPECT_EQ(s.writer_busy, 0) << "the writer stepped back";
  EndCduDraw(s);
  EXPECT_TRUE(TryBeginCduBuild(s));
}

}  // namespace
