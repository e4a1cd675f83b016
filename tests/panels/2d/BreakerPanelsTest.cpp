/*
 * Drives the circuit breaker panels through their gauge callbacks and mouse rectangles and checks
 * what comes out: the breaker cells of the electrical block, the sound request, the cursor and the
 * pixels of the composed picture. The fixture puts its own blocks, a hand-moved clock and an
 * emptied picture folder behind the global pointers before a test and takes them away afterwards.
 * A painting test keeps one order: install loads the pictures, a click or a new signature asks for
 * a repaint, and the next pre-update paints it. The function that turns a position into a cell is
 * tested by itself, without the fixture.
 */
#include "panels/2d/BreakerPanels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "blocks/ElectricalSystemData.h"
#include "blocks/SoundSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelFolder.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/PanelFrame.h"
#include "platform/gauge/Gauge.h"
#include "platform/win32/Cursor.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE, kMove = gauge::MOUSE_MOVE;

// Time moves only when a test moves it: the panels read this variable through TestClock, so
// time-dependent steps come out the same on each run.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// The avionics rows spell out the arithmetic: the column is trunc((x - 45) / 30) + 1 and the row
// is 11 - q, with q = trunc((y - 48) / 50). So x = 494 gives 449 / 30, cut to 14, hence column 15,
// while 495 gives column 16, which the grid lacks. A distance of exactly 0 from either origin
// already counts as outside.
TEST(BreakerCellAt, FindsTheCellOfADesignPosition) {
  struct Row {
    BreakerGrid grid;
    int32_t x, y;
    int32_t row, column;
    const char* note;
  };
  // The DC rows probe the places where a tall box overrules the plain division: on the left DC
  // grid y = 120 is row 10 at x = 100 but row 9 at x = 205. The AC columns are 52.5 wide, so x =
  // 300 gives 272 / 52.5 = 5.18 and column 6, and its rows count down from 7.
  const Row rows[] = {
      {kBreakerGridAvionics, 45, 98, 0, 0, "d = 0 before the first column: no cell"},
      {kBreakerGridAvionics, 75, 98, 10, 2, "trunc(30 / 30) + 1; q = 1 is row 10"},
      {kBreakerGridAvionics, 46, 548, 1, 1, "q = 10 is row 1"},
      {kBreakerGridAvionics, 46, 598, 0, 0, "q = 11: no row"},
      {kBreakerGridAvionics, 46, 48, 0, 0, "on the row origin: no row"},
      {kBreakerGridAvionics, 494, 60, 11, 15, "the last column"},
      {kBreakerGridAvionics, 495, 60, 0, 0, "past it"},
      {kBreakerGridLeftDc, 100, 120, 10, 2, "inside the tall box: row 10, not 9"},
      {kBreakerGridLeftDc, 100, 140, 8, 2, "below the box: q = 2"},
      {kBreakerGridLeftDc, 205, 120, 9, 4, "right of the box"},
      {kBreakerGridRightDc, 440, 100, 10, 12, "first tall box"},
      {kBreakerGridRightDc, 470, 100, 9, 13, "between the boxes"},
      {kBreakerGridRightDc, 640, 110, 10, 17, "second box, its lower edge"},
      {kBreakerGridRightDc, 651, 110, 0, 0, "in the box but past the last column: no cell"},
      {kBreakerGridAc, 300, 60, 7, 6, "trunc(272 / 52.5) + 1"},
      {kBreakerGridAc, 345, 60, 0, 0, "a seventh column is not used"},
      {kBreakerGridAc, 30, 400, 1, 1, "q = 6 is row 1"},
  };
  for (const Row& r : rows) {
    const BreakerCell c = BreakerCellAt(r.grid, r.x, r.y);
    EXPECT_EQ(c.row, r.row) << r.note;
    EXPECT_EQ(c.column, r.column) << r.note;
  }
}

// Owns the electrical and sound blocks the panels work on. The framework builds a new fixture
// object for each test, so breakers, lights and signatures start from zero and no test sees
// another's clicks.
class BreakerPanelsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The copy has to come first, because the next line wipes the pointers that TearDown puts
    // back.
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics_.get();
    ModuleBlocks().Sound_ = sound_.get();
    SetPanelClock(TestClock);
    g_now = 1000;
    AmbientLightColour = 0x7FFF;
    // Panel state is static and outlives a test, so the signature, countdown and redraw bytes are
    // cleared here as well as in TearDown.
    ResetBreakerPanels();
    win32::ResetCursor();
    folder_ = std::filesystem::current_path() / "breaker_panels";
    // Bitmaps written by an earlier test or run would otherwise be picked up by the next install,
    // and a test that writes none would no longer get the default pictures.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "panel/CBPanels");
    SetPanelFolder(folder_.c_str());
    // A fitted breaker at avionics row 11 column 1 and at row 10 column 2;
    // an empty cell at row 10 column 1; one AC breaker in all three phases.
    auto& cbs = electrics_->CBs;
    // The second value is the closed state, so these breakers start pushed in. The cells not set
    // here stay zero and count as empty.
    cbs.Avionics[11][1] = {5, 1, 0, 0};
    cbs.Avionics[10][2] = {5, 1, 0, 0};
    // One cell is set alike in the three phase tables, since the AC panel shows and moves them as
    // one breaker.
    for (auto* phase : {&cbs.ACVAR_a, &cbs.ACVAR_b, &cbs.ACVAR_c}) (*phase)[7][1] = {3, 1, 0, 0};
  }
  // Both panels get the pre-kill whether or not the test installed them, so the callback has to
  // accept it without a preceding install. It runs while the fixture's blocks are still in place;
  // the saved pointers go back last.
  void TearDown() override {
    for (gauge::GaugeHeader* g : {&CBAvionicsPanel_gauge, &CBACPanel_gauge})
      g->gauge_callback(g, gauge::PANEL_SERVICE_PRE_KILL, 0);
    ForgetCurrentElementTable();
    ClearPanelFolder();
    SetPanelClock(nullptr);
    ResetBreakerPanels();
    ModuleBlocks() = saved_;
  }
  // The clock moves on by 4 before the callback, so no two services run at the same time value.
  static void Call(gauge::GaugeHeader& g, int32_t service) {
    g_now += 4;
    g.gauge_callback(&g, service, 0);
  }
  // A click at a design position through the panel's first click area.
  static void Click(gauge::GaugeHeader& g, int area, int32_t x, int32_t y, uint32_t flags) {
    // Entry 0 of the table is the parent, so click area n is entry n + 1.
    const gauge::MouseRect& r = g.mouse_rect[1 + area];
    // The callback gets a point relative to its own rectangle, while tests speak in design
    // positions. For an area starting at x = 32, design x = 50 is passed as 18.
    gauge::PixelPoint p{x - r.x, y - r.y};
    EXPECT_FALSE(r.callback(&p, flags));
  }
  // Reading also clears the request, so a later check for 0 proves that the click in between asked
  // for no sound.
  uint16_t TakeSound() {
    const uint16_t id = sound_->request_switch_sound;
    sound_->request_switch_sound = 0;
    return id;
  }
  // Record 2 holds the composed picture that the panel repaints. The row offset uses
  // PanelRowBytes24 instead of width * 3, because a stored row can be longer than its pixels.
  static const uint8_t* MainPixel(BreakerGrid grid, int32_t x, int32_t y) {
    const PanelImageDesc& m = BreakerPanelRecord(grid, 2)->mirrorBuffer;
    return m.data.get() + static_cast<size_t>(y) * PanelRowBytes24(m.width) + static_cast<size_t>(x) * 3;
  }
  // Record 3 is the picture with the breakers pulled and record 4 the one with them pushed in;
  // comparing a main pixel with both tells which one it was painted from.
  static const uint8_t* SourcePixel(BreakerGrid grid, int32_t record, int32_t x, int32_t y) {
    const PanelImageDesc& m = BreakerPanelRecord(grid, record)->mirrorBuffer;
    return m.data.get() + static_cast<size_t>(y) * PanelRowBytes24(m.width) + static_cast<size_t>(x) * 3;
  }
  static bool SamePixel(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

  ModuleBlockPointers saved_{};
  // The global pointers only borrow these blocks. As members they live until TearDown has
  // finished, so the pre-kill there still finds them.
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<SoundSystemData> sound_ = std::make_unique<SoundSystemData>();
  std::filesystem::path folder_;
};

// The order of the entries matters to whoever walks the table: the parent opens it, the five areas
// follow, then the end of the parent and the end of the list.
TEST_F(BreakerPanelsTest, TheTableHasTheAreasAtTheNormalCursor) {
  const gauge::MouseRect* t = CBAvionicsPanel_gauge.mouse_rect;
  EXPECT_EQ(t[0].type, gauge::MouseRectType::Parent);
  EXPECT_EQ(t[0].cursor, -1);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(t[i].type, gauge::MouseRectType::Child);
    EXPECT_EQ(t[i].cursor, 0);
    EXPECT_EQ(t[i].event_flags, 0xA0400800u);
  }
  EXPECT_EQ(t[4].x, 32);
  EXPECT_EQ(t[4].width, 411);
  EXPECT_EQ(t[6].type, gauge::MouseRectType::EndParent);
  EXPECT_EQ(t[7].type, gauge::MouseRectType::End);
  EXPECT_EQ(CBAvionicsPanel_gauge.default_width, 601);
}

// Position (50, 60) lies 5 right of and 12 below the avionics origin, which is column 1, row 11, a
// fitted breaker. Either button inverts the current state, so left then right gives 1, 0, 1;
// neither button stands for one direction.
TEST_F(BreakerPanelsTest, APressOfEitherButtonTogglesAFittedBreakerAndAMoveOnlyShowsTheHand) {
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL);
  auto& cell = electrics_->CBs.Avionics[11][1];
  Click(CBAvionicsPanel_gauge, 0, 50, 60, kMove);
  EXPECT_EQ(cell.closed, 1);
  EXPECT_EQ(TakeSound(), 0);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND);
  Click(CBAvionicsPanel_gauge, 0, 50, 60, kLeft);
  EXPECT_EQ(cell.closed, 0);
  EXPECT_EQ(TakeSound(), 4);
  const double y = sound_->request_switch_pos.y;  // a packed field, read by value
  EXPECT_EQ(y, -2.3);
  EXPECT_EQ(PanelBreakerRedraw(kBreakerGridAvionics), 1);
  EXPECT_EQ(SheetBreakerRedraw(kBreakerGridAvionics), 1) << "both pictures of the grid are redrawn";
  Click(CBAvionicsPanel_gauge, 0, 50, 60, kRight);
  EXPECT_EQ(cell.closed, 1) << "the right button pushes it back";
}

// The cursor check relies on the ResetCursor in SetUp: an id of 0 means nobody has set one since.
TEST_F(BreakerPanelsTest, AnEmptyCellTakesNoToggleNoSoundAndNoCursor) {
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL);
  Click(CBAvionicsPanel_gauge, 0, 50, 110, kLeft);  // row 10, column 1
  EXPECT_EQ(electrics_->CBs.Avionics[10][1].closed, 0);
  EXPECT_EQ(TakeSound(), 0);
  EXPECT_EQ(win32::LastCursorId(), 0);
  EXPECT_EQ(PanelBreakerRedraw(kBreakerGridAvionics), 0);
  // Only the global pointer is cleared; the fixture still owns the block. The click then lands on
  // the fitted breaker, so the toggle must not depend on the sound request.
  ModuleBlocks().Sound_ = nullptr;
  Click(CBAvionicsPanel_gauge, 0, 50, 60, kLeft);
  EXPECT_EQ(electrics_->CBs.Avionics[11][1].closed, 0) << "without the sound block it still toggles";
}

TEST_F(BreakerPanelsTest, TheAcPhasesMoveTogetherAndAnyOpenPhaseDrawsItPulled) {
  Call(CBACPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL);
  auto& cbs = electrics_->CBs;
  // A single open phase is enough to show the breaker pulled, although a and b are still closed.
  cbs.ACVAR_c[7][1].closed = 0;  // out of step: drawn pulled
  cbs.signature_AC = 3;
  Call(CBACPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  const uint8_t* cell = MainPixel(kBreakerGridAc, 40, 60);
  EXPECT_TRUE(SamePixel(cell, SourcePixel(kBreakerGridAc, 3, 40, 60))) << "pulled in one phase";
  // The phases get one common value. Inverting each by itself would turn 1, 1, 0 into 0, 0, 1 and
  // keep them out of step for good.
  Click(CBACPanel_gauge, 0, 40, 60, kLeft);
  EXPECT_EQ(cbs.ACVAR_a[7][1].closed, 0);
  EXPECT_EQ(cbs.ACVAR_b[7][1].closed, 0);
  EXPECT_EQ(cbs.ACVAR_c[7][1].closed, 0);
  Click(CBACPanel_gauge, 0, 40, 60, kRight);
  EXPECT_EQ(cbs.ACVAR_a[7][1].closed, 1);
  EXPECT_EQ(cbs.ACVAR_c[7][1].closed, 1);
  // The signature is still 3 here, so the repaint has to come from something else, such as the
  // redraw request left by the click.
  Call(CBACPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(SamePixel(MainPixel(kBreakerGridAc, 40, 60), SourcePixel(kBreakerGridAc, 4, 40, 60)));
}

// The four probes bracket the painted cell: its first and last pixel come from the pulled picture,
// while the pixel just right of it and the one just below stay pushed in. The paint includes the
// origin column x = 45, which a click does not reach.
TEST_F(BreakerPanelsTest, APulledBreakerIsPaintedFromThePulledPictureOverItsCell) {
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL);
  electrics_->CBs.Avionics[11][1].closed = 0;
  electrics_->CBs.signature_Avionics = 42;
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(BreakerPanelStateOf(kBreakerGridAvionics).last_signature, 42);
  // Cell (11, 1): x 45..74, y 48..97 of the design.
  EXPECT_TRUE(SamePixel(MainPixel(kBreakerGridAvionics, 45, 48), SourcePixel(kBreakerGridAvionics, 3, 45, 48)));
  EXPECT_TRUE(SamePixel(MainPixel(kBreakerGridAvionics, 74, 97), SourcePixel(kBreakerGridAvionics, 3, 74, 97)));
  EXPECT_TRUE(SamePixel(MainPixel(kBreakerGridAvionics, 75, 60), SourcePixel(kBreakerGridAvionics, 4, 75, 60)));
  EXPECT_TRUE(SamePixel(MainPixel(kBreakerGridAvionics, 50, 98), SourcePixel(kBreakerGridAvionics, 4, 50, 98)));
  // Guards the checks above: if both pictures had the same colour here, a wrong source could go
  // unnoticed.
  EXPECT_FALSE(SamePixel(SourcePixel(kBreakerGridAvionics, 3, 50, 60), SourcePixel(kBreakerGridAvionics, 4, 50, 60)))
      << "the stand-in pictures differ";
}

// A repaint has three causes: a signature other than the last one painted, a redraw request from a
// click, and the first step of the countdown that follows a relit main picture.
TEST_F(BreakerPanelsTest, RepaintsFollowTheSignatureTheRequestAndTheCountdown) {
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL);
  const auto repaints = [] { return BreakerPanelStateOf(kBreakerGridAvionics).repaints; };
  const auto countdown = [] { return BreakerPanelStateOf(kBreakerGridAvionics).countdown; };
  // The first update renders the main picture: a countdown starts.
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(repaints(), 0u) << "signature 0 as last repainted, nothing asked";
  EXPECT_EQ(countdown(), 4);
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(repaints(), 1u) << "4 -> 3 forces a repaint";
  // The countdown goes 3, 2, 1, 0 and then stays at 0, without a further repaint on the way.
  for (int i = 0; i < 4; ++i) Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(repaints(), 1u) << "its relighting came while the countdown ran: no new one";
  EXPECT_EQ(countdown(), 0);

  electrics_->CBs.signature_Avionics = 5;
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(repaints(), 2u) << "a new signature";
  // Six updates leave room for a countdown started by this repaint to run out. The count is then
  // read, not assumed, so the next check measures the clicks alone.
  for (int i = 0; i < 6; ++i) Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  const uint32_t settled = repaints();
  // Pulled and pushed back between two updates: the same closed value, still a repaint.
  Click(CBAvionicsPanel_gauge, 0, 50, 60, kLeft);
  // Comparing closed values would miss this pair, since 1, 0, 1 ends where it began. The redraw
  // byte remembers it, and two clicks still cost one repaint.
  Click(CBAvionicsPanel_gauge, 0, 50, 60, kLeft);
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(repaints(), settled + 1);
  EXPECT_EQ(PanelBreakerRedraw(kBreakerGridAvionics), 0) << "the panel took its own byte";
  EXPECT_EQ(SheetBreakerRedraw(kBreakerGridAvionics), 1) << "and left the sheet's";
}

// Map 1 belongs to the breaker light and map 0 to the dome light; -1 means no map. With both lit
// the result is 1, not a mix.
TEST_F(BreakerPanelsTest, TheBreakerLightWinsOverTheDomeLight) {
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL);
  auto& lights = electrics_->lights;
  struct Row {
    uint8_t breaker, dome;
    int32_t map;
  };
  for (const Row r : {Row{0, 0, -1}, Row{0, 1, 0}, Row{1, 0, 1}, Row{1, 1, 1}}) {
    lights.CB_CPT_light = r.breaker;
    lights.DOME_light = r.dome;
    Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(BreakerPanelStateOf(kBreakerGridAvionics).LightMapIndex, r.map);
  }
}

TEST_F(BreakerPanelsTest, ASmallerPulledBitmapIsResampledAndCorruptOnesFallBackToThePlaceholder) {
  // A 10 x 10 pure red "_pulled" picture; a "_pushed" file that is no picture.
  std::vector<uint8_t> red(10 * 10 * 3, 0);
  // Pixels are stored blue, green, red, so the red byte of each is at offset 2.
  for (size_t i = 2; i < red.size(); i += 3) red[i] = 0xF8;
  bmp_fixture::WriteFile((folder_ / "panel/CBPanels/CB_Avionics_pulled.bmp").string(),
                        bmp_fixture::MakeBmp(10, 10, red));
  // The stream is a temporary and closes at the end of this statement, so the short file is on
  // disk before the install reads it.
  std::ofstream(folder_ / "panel/CBPanels/CB_Avionics_pushed.bmp") << "BM short";
  // The capture has to exist before the install, because that is when the pictures are loaded and
  // the bad file is reported.
  LogCapture log;
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_FALSE(log.lines().empty()) << "the corrupt file is logged";
  electrics_->CBs.Avionics[11][1].closed = 0;
  electrics_->CBs.signature_Avionics = 1;
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(BreakerPanelStateOf(kBreakerGridAvionics).repaints, 1u);
  const uint8_t* cell = MainPixel(kBreakerGridAvionics, 50, 60);
  EXPECT_EQ(cell[2], 0xF8) << "the pulled cell comes from the resampled file";
  EXPECT_EQ(cell[0], 0);
  // This spot is in row 6, column 6, an empty cell, so it shows the pushed picture, which still
  // has pixels although its file could not be read.
  EXPECT_TRUE(SamePixel(MainPixel(kBreakerGridAvionics, 200, 300), SourcePixel(kBreakerGridAvionics, 4, 200, 300)));
}

TEST_F(BreakerPanelsTest, ThePointerScaleFollowsTheHostsElementSize) {
  Call(CBAvionicsPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL);
  BreakerPanelView v = BreakerPanelStateOf(kBreakerGridAvionics);
  EXPECT_DOUBLE_EQ(v.scale_x, 1.0) << "our elements are drawn at the design size";
  EXPECT_DOUBLE_EQ(v.scale_y, 1.0);
  // A host that draws the panel twice as wide, and one whose element 0 has
  // no pixels: the scale then stays 1 (nothing is divided by 0).
  std::vector<uint16_t> pixels(1100 * 639, 0);
  // The design size is 550 by 639, so an element 1100 wide gives a scale of 2 across and 1 down.
  // The stride of 2200 is 1100 pixels of two bytes.
  gauge::ElementHeader wide{gauge::ELEMENT_TYPE_STATIC_IMAGE, 30640, 0, 0, 0, {1100, 639, 2200, pixels.data()},
                            nullptr, {}};
  gauge::ElementHeader* first = &wide;
  // A copy of the header gets the other element list, so the shared gauge keeps its own.
  gauge::GaugeHeader host = CBAvionicsPanel_gauge;
  host.elements_list = &first;
  host.gauge_callback(&host, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  v = BreakerPanelStateOf(kBreakerGridAvionics);
  EXPECT_DOUBLE_EQ(v.scale_x, 2.0);
  EXPECT_DOUBLE_EQ(v.scale_y, 1.0);
  // The scale has to go back to 1 here; keeping the 2 of the previous install would misplace later
  // clicks.
  wide.image = {0, 0, 0, nullptr};
  host.gauge_callback(&host, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  v = BreakerPanelStateOf(kBreakerGridAvionics);
  EXPECT_DOUBLE_EQ(v.scale_x, 1.0);
  EXPECT_DOUBLE_EQ(v.scale_y, 1.0);
  // TearDown kills the shared gauges only, so this copy is ended here, while its local element and
  // list pointer still exist.
  host.gauge_callback(&host, gauge::PANEL_SERVICE_PRE_KILL, 0);
}

}  // namespace
