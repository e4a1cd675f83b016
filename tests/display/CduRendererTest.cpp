/*
 * Draws a CDU unit's character page, vectors, holding picture and cursor field into a memory
 * surface, and checks when a draw happens and what it leaves behind. Tests fill the unit's
 * interface record through Write and AddVector, then call Draw, which obeys the redraw schedule,
 * or DrawNow, which marks a frame as ready so that the draw is due. A text observer collects each
 * drawn text with its face and position, while At, Ink and the golden pictures look at the pixels.
 * Clock, busy byte, block pointers and clip regions are shared outside the fixture, so SetUp and
 * TearDown put them into a known state.
 */
#include "display/CduRenderer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/EFISSystemData.h"
#include "blocks/FMCSystemData.h"
#include "display/CduClipRegions.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "fms/cdu/CduScreen.h"
#include "host/gauges/SurfaceHandOver.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/TextRecords.h"
#include "resources/ModuleResources.h"
#include "tests/display/DisplayPictureTest.h"
#include "tests/display/TextOverlap.h"
#include "tests/support/GoldenPicture.h"

namespace {

namespace cs = cdu_screen;

// The tests set this clock by hand, since both the redraw schedule and the flashing MSG depend on
// the tick count.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// One text as the observer saw it, with the face that was asked for and its position in window
// units, not in surface pixels.
struct DrawnText {
  std::string face;
  std::string text;
  double x, y;
};

// A unit's screen drawn the popup's way (variant 2) into a surface twice the
// 251 x 160 window, so that the goldens are legible; the EFIS and FMC blocks,
// the drawing object and the font table fetched as the module fetches them.
class CduRendererTest : public DisplayPictureTest {
 protected:
  static constexpr int32_t kWidth = 502;
  static constexpr int32_t kHeight = 320;

  CduRendererTest()
      : DisplayPictureTest(kWidth, kHeight),
        efis_(std::make_unique<EFISSystemData>()),
        fmc_(std::make_unique<FMCSystemData>()) {}
  void SetUp() override {
    AttachDrawing();
    DisplayBlocks().EFISdata_ = efis_.get();
    DisplayBlocks().FMC_ = fmc_.get();
    g_now = 1000;
    SetDisplayTickSource(TestClock);
    // The busy byte and the force marks outlive a test. A busy byte left at 1 would hold back the
    // scheduled draws of the next test.
    StoreDisplayDrawBusy(0);
    std::memset(CduForceRedraw, 0, sizeof CduForceRedraw);
    efis_->CDU1_.brightness = 255;
    efis_->CDU2_.brightness = 255;
    for (FMCUnitType& unit : fmc_->FMC) {
      unit.eventState.POWER_avail = 1;
      ClearCduScreen(unit.interfce);
    }
    // The observer captures this fixture, so TearDown removes it first; a text drawn later would
    // otherwise reach a destroyed object.
    gdi::fonts::SetTextObserver([this](const gdi::fonts::TextRecord& r) {
      texts_.push_back({r.requested_face, r.text, r.x, r.y});
    });
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 251, 160));
  }
  void TearDown() override {
    gdi::fonts::SetTextObserver({});
    // Clip regions and surface both hold GDI objects and have to go before the live objects are
    // counted below.
    FreeDisplayClipRegions();
    FreeDisplaySurface(&surface_);
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    BasePenWidth = 2;
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  FMCUnitType& Unit(int n = 0) { return fmc_->FMC[n]; }
  FMCInterfaceType& Screen(int n = 0) { return fmc_->FMC[n].interfce; }
  // Writes to the first unit's screen only. The last argument carries the reverse and blink bits
  // and is 0 for plain text.
  void Write(const char* text, uint8_t column, uint8_t row, uint8_t colour, uint8_t size, uint8_t extra = 0) {
    WriteCduText(Screen(), text, column, row, colour, size, extra);
  }
  void AddVector(uint8_t attribute, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    FMCInterfaceType& s = Screen();
    // Appends without a bounds check. The record has room for 32 entries, so a test with more
    // vectors has to reset line_count first.
    s.lines[s.line_count++] = {attribute, x1, y1, x2, y2};
  }
  bool Draw(uint8_t unit = 0, uint8_t instance = 0, uint8_t variant = kDisplayVariantPopupWindow) {
    // The list is emptied first, so that Find sees the texts of the latest draw only, and a
    // refused draw leaves it empty.
    texts_.clear();
    return (unit == 0 ? RenderCdu1 : RenderCdu2)(surface_.memory_dc, surface_.graphics, &surface_, instance, variant);
  }
  // Draws at once, whatever the schedule says.
  RgbPicture DrawNow() {
    // A ready frame makes the call due whatever the clock says. It is set on the first unit, the
    // one Draw uses by default, and a refused draw fails the test.
    Screen().frame_ready = 1;
    EXPECT_TRUE(Draw());
    return PictureFromRgb555(kWidth, kHeight, surface_.row_stride_bytes, surface_.pixels);
  }
  // The pixel at a window point, as 0xRRGGBB with the low three bits clear.
  uint32_t At(int32_t x, int32_t y) const {
    // The surface has two pixels to a window unit, so the window point (3, 128) is read at pixel
    // (6, 256). Each 5-bit channel moves to the top of its byte, and white 0x7FFF becomes
    // 0xF8F8F8.
    const uint16_t p = surface_.pixels[static_cast<size_t>(2 * y) * surface_.row_stride_bytes / 2 + 2 * x];
    return ((p >> 10 & 0x1F) << 19) | ((p >> 5 & 0x1F) << 11) | ((p & 0x1F) << 3);
  }
  int Ink() const {
    int count = 0;
    for (int32_t y = 0; y < surface_.pixel_height; ++y)
      for (int32_t x = 0; x < surface_.pixel_width; ++x)
        count += (surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] & 0x7FFF) != 0;
    return count;
  }
  // Returns the first match in drawing order, or null. The pointer leads into texts_ and is no
  // longer valid after the next Draw, which empties that list.
  const DrawnText* Find(const std::string& text) const {
    for (const DrawnText& t : texts_)
      if (t.text == text) return &t;
    return nullptr;
  }
  // A cell of a CDU row of the packed table, by the row's offset.
  uint32_t Cell(size_t row_offset, int variant, int instance) const {
    uint32_t value;
    // Copied bytewise because the packed table need not align its cells. Each variant has two
    // 4-byte cells, one per instance, so variant 2, instance 0 lies 16 bytes into the row.
    std::memcpy(&value,
                reinterpret_cast<const unsigned char*>(&efis_->DisplayRedrawTable) + row_offset +
                    4 * (2 * variant + instance),
                4);
    return value;
  }

  // Every colour in both sizes, reverse video in both, the arrows and the
  // moved 'i'.
  void WriteColoursSizesAndReverse() {
    Write("COLOURS SMALL / LARGE", 0, 0, cs::kWhite, cs::kLarge);
    const char* names[8] = {"0 TEAL", "1 GREEN", "2 AMBER", "3 YELLOW", "4 GREY", "5 WHITE", "6 MAGENTA", "7 TEAL"};
    // Colour code n goes to row n + 1, small from column 0 and large from column 12, so both sizes
    // of one colour stand side by side.
    for (uint8_t code = 0; code < 8; ++code) {
      Write(names[code], 0, static_cast<uint8_t>(code + 1), code, cs::kSmall);
      Write(names[code], 12, static_cast<uint8_t>(code + 1), code, cs::kLarge);
    }
    Write("REV", 0, 9, cs::kGreen, cs::kLarge, cs::kReverse);
    Write("REV", 4, 9, cs::kAmber, cs::kSmall, cs::kReverse);
    Write("REV", 8, 9, cs::kMagenta, cs::kLarge, cs::kReverse);
    Write("qTIMEw iIi", 12, 9, cs::kWhite, cs::kLarge);
    Write("<INDEX", 0, 10, cs::kWhite, cs::kLarge);
  }

  std::unique_ptr<EFISSystemData> efis_;
  std::unique_ptr<FMCSystemData> fmc_;
  std::vector<DrawnText> texts_;
};

TEST_F(CduRendererTest, ColoursSizesAndReverseVideoAreTheGoldenPicture) {
  WriteColoursSizesAndReverse();
  EXPECT_TRUE(MatchesGolden("cdu_colours_sizes_reverse", DrawNow()));

  // The boxes take the box colour, green text is a shade under its box.
  EXPECT_EQ(At(10 * 0 + 3, 14 * 9 + 2), 0x00F800u);
  // Cells are 10 units wide and 14 high. The point is 3 right and 2 down in the cell at column 4,
  // row 9, where the amber reverse text begins.
  EXPECT_EQ(At(10 * 4 + 3, 14 * 9 + 2), 0xF8D040u);
  // Both sizes have a "1" in row 2. Find returns the one drawn first, and the checks below expect
  // that to be the small one in column 0.
  const DrawnText* small = Find("1");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->face, "KVZFMSfont_thin");
  EXPECT_EQ(small->y, 14 * 2 + 3) << "small characters sit two units lower";
  const DrawnText* i = Find("i");
  ASSERT_NE(i, nullptr);
  // The text "qTIMEw iIi" starts in column 12, so its first 'i' is in column 19. A character
  // normally sits 6 units into its cell, here 8.
  EXPECT_EQ(i->x, 10 * 19 + 8) << "'i' moves right by two";
}

// Each cell's character is a text of its own: neighbours in a row and rows
// above each other stay apart, in both sizes.
TEST_F(CduRendererTest, NoTwoCharactersOverlap) {
  WriteColoursSizesAndReverse();
  const std::vector<std::string> overlaps = OverlappingTexts("CDU", TextsOf([&] { DrawNow(); }));
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(CduRendererTest, BlinkingCellsAreBlankWhileTheTriggerIsSetAndKeepThePageRewritten) {
  Write("BLINK", 0, 2, cs::kAmber, cs::kLarge, cs::kBlink);
  Write("BOX", 0, 4, cs::kGreen, cs::kLarge, cs::kBlink | cs::kReverse);
  Write("STEADY", 0, 6, cs::kWhite, cs::kLarge);
  for (uint8_t trigger : {0, 1}) {
    Unit().eventState.FMS_screen_blink_trigger = trigger;
    // Cleared before the draw, so that a 1 afterwards can only come from the renderer.
    Screen().redraw = 0;
    const RgbPicture picture = DrawNow();
    EXPECT_TRUE(MatchesGolden(trigger ? "cdu_blink_on" : "cdu_blink_off", picture));
    EXPECT_EQ(+Screen().redraw, 1) << "a blinking cell asks for the page again, shown or not";
    // BLINK and BOX both begin with B, so no B is found only when both blinking texts are blanked.
    EXPECT_EQ(Find("B") != nullptr, trigger == 0);
    EXPECT_NE(Find("S"), nullptr);
    EXPECT_EQ(At(10 * 0 + 3, 14 * 4 + 2), 0x00F800u) << "the reverse box stays while its character blinks";
  }
  ClearCduScreen(Screen());
  Screen().redraw = 0;
  DrawNow();
  EXPECT_EQ(+Screen().redraw, 0) << "no blinking cell, no request";
}

TEST_F(CduRendererTest, TheRendererStepsBackWhileTheWriterIsBusy) {
  Write("PAGE", 0, 0, cs::kWhite, cs::kLarge);
  // A pattern no draw would leave by chance, so an untouched surface can be told from one
  // repainted in black.
  ClearDisplaySurface(&surface_, 0x1234);
  // With a frame ready the draw is due, so the refusal below comes from the busy writer and not
  // from the schedule.
  Screen().frame_ready = 1;
  Screen().writer_busy = 1;
  EXPECT_FALSE(Draw());
  EXPECT_TRUE(texts_.empty());
  EXPECT_EQ(surface_.pixels[0], 0x1234) << "the picture keeps its last content";
  EXPECT_EQ(+Screen().vector_in_redraw, 0);
  EXPECT_EQ(LoadDisplayDrawBusy(), 0);
  // The refused call leaves no draw time in the table either, so it does not count as a draw.
  EXPECT_EQ(Cell(offsetof(DisplayRedrawTableType, CDU1_lastDraw), 2, 0), 0u);

  // The force mark the refused call took is set again by the frame still ready.
  Screen().writer_busy = 0;
  EXPECT_TRUE(Draw());
  EXPECT_NE(Find("P"), nullptr);
  EXPECT_EQ(+Screen().vector_in_redraw, 0) << "given back after the draw";
  EXPECT_EQ(LoadDisplayDrawBusy(), 0);

  // And the writer cannot start while the renderer holds the screen.
  ASSERT_TRUE(TryBeginCduDraw(Screen()));
  // Draw and build exclude each other: the build is refused until EndCduDraw gives the screen
  // back, and then succeeds.
  EXPECT_FALSE(TryBeginCduBuild(Screen()));
  EndCduDraw(Screen());
  EXPECT_TRUE(TryBeginCduBuild(Screen()));
  EndCduBuild(Screen());
}

TEST_F(CduRendererTest, AnUnpoweredOrDarkUnitIsBlack) {
  // Off: the countdown at its start and the screen the writer cleared.
  Unit().eventState.POWER_avail = 0;
  Unit().eventState.selftest_countdown = 232;
  // The surface starts white, so black afterwards shows that the renderer painted it and did not
  // simply return.
  ClearDisplaySurface(&surface_, 0x7FFF);
  DrawNow();
  EXPECT_EQ(Ink(), 0);
  EXPECT_TRUE(texts_.empty());

  // A screen never written (all zero bytes) draws nothing either.
  std::memset(&Screen(), 0, sizeof(FMCInterfaceType));
  DrawNow();
  EXPECT_EQ(Ink(), 0);
  EXPECT_TRUE(texts_.empty());

  // Brightness 0 turns every colour black.
  Write("DARK", 0, 0, cs::kWhite, cs::kLarge, cs::kReverse);
  efis_->CDU1_.brightness = 0;
  DrawNow();
  EXPECT_EQ(Ink(), 0);
}

TEST_F(CduRendererTest, BeforeTheFirstFrameEachPlaceIsDrawnEvery32TicksShiftedByTheVectorRate) {
  // The interval is shifted left by this rate: 32 becomes 64 ticks, while the table keeps the
  // unshifted 32.
  drawing_.VECTOR_RATE = 1;
  EXPECT_TRUE(Draw(0, 0, 2)) << "no interval yet: due at once";
  EXPECT_EQ(Cell(offsetof(DisplayRedrawTableType, CDU1_interval), 2, 0), 32u);
  EXPECT_EQ(Cell(offsetof(DisplayRedrawTableType, CDU1_lastDraw), 2, 0), 1000u);
  EXPECT_TRUE(Draw(0, 1, 2)) << "each instance has its own cell";
  EXPECT_TRUE(Draw(1, 0, 2)) << "and each unit";
  // The last draw was at 1000, so 1063 is one tick early and 1064 is the first tick at which a
  // draw is due.
  g_now = 1063;
  EXPECT_FALSE(Draw(0, 0, 2));
  g_now = 1064;
  // The time has come, but the busy byte still holds the draw back; once the byte is 0 again, the
  // same tick draws.
  StoreDisplayDrawBusy(1);
  EXPECT_FALSE(IsCdu1RedrawDue(0, 2)) << "another entry is drawing";
  StoreDisplayDrawBusy(0);
  EXPECT_TRUE(Draw(0, 0, 2));

  // Once the writer produced a frame every call draws, busy byte or not.
  Screen().frame_ready = 1;
  // A ready frame passes over both the interval and the busy byte.
  StoreDisplayDrawBusy(1);
  EXPECT_TRUE(IsCdu1RedrawDue(0, 2));
  StoreDisplayDrawBusy(0);
  EXPECT_TRUE(Draw(0, 0, 2));
  EXPECT_TRUE(Draw(0, 0, 2));

  EXPECT_TRUE(Draw(0, 0, 3)) << "the fourth place has cells too";
  EXPECT_FALSE(Draw(0, 2, 0)) << "no third instance";
  EXPECT_FALSE(Draw(0, 0, 4)) << "no fifth place";
  // Without the FMC block there is no page to read, so the call returns false.
  DisplayBlocks().FMC_ = nullptr;
  EXPECT_FALSE(Draw());
}

TEST_F(CduRendererTest, TheGreyBackdropShowsForTwoCountdownStepsAfterPowerUp) {
  // The rows stand on both sides of each edge: 230 is still black, 229 and 228 are grey, 227 is
  // black again.
  const struct {
    uint8_t countdown;
    bool is_grey;
  } kRows[] = {{232, false}, {230, false}, {229, true}, {228, true}, {227, false}, {0, false}};
  for (const auto& row : kRows) {
    Unit().eventState.selftest_countdown = row.countdown;
    DrawNow();
    EXPECT_EQ(At(125, 80), row.is_grey ? 0x282828u : 0u) << int{row.countdown};
  }
}

TEST_F(CduRendererTest, TheFirstCellsWithoutAttributeUseTheLargeFontLowered) {
  // Stored straight into the page, not through Write, so the cell gets no size and the renderer
  // has to choose the font itself.
  Screen().screen_text[3][0] = 'A';  // attribute 0, before any other
  Write("B", 5, 3, cs::kGreen, cs::kLarge);
  // This large cell has to come before C, whose size bits select no font: C takes over the font in
  // use at that point.
  Write("C", 6, 3, cs::kGreen, 0x10);  // keeps the large font, sits high
  DrawNow();
  const DrawnText* a = Find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->face, "KVZFMSfont");
  EXPECT_EQ(a->y, 14 * 3 + 3);
  EXPECT_EQ(a->x, 6);
  EXPECT_EQ(Find("B")->y, 14 * 3 + 1);
  EXPECT_EQ(Find("C")->face, "KVZFMSfont");
  EXPECT_EQ(Find("C")->y, 14 * 3 + 1);
}

TEST_F(CduRendererTest, MsgFlashesInYellowWithAPendingMessageAndPower) {
  Screen().message_pending = 1;
  // The rows fit a flash on the clock bit worth 16: it is set at 16, 31 and 48 and clear at 32.
  // Without power nothing is shown, even at 48.
  const struct {
    uint32_t now;
    uint8_t power;
    bool is_shown;
  } kRows[] = {{16, 1, true}, {31, 1, true}, {32, 1, false}, {48, 1, true}, {48, 0, false}};
  for (const auto& row : kRows) {
    g_now = row.now;
    Unit().eventState.POWER_avail = row.power;
    DrawNow();
    EXPECT_EQ(Find("M") != nullptr && Find("S") != nullptr && Find("G") != nullptr, row.is_shown) << row.now;
    if (row.is_shown) {
      EXPECT_EQ(Find("M")->x, 10 * 21 + 6);
      EXPECT_EQ(Find("M")->face, "KVZFMSfont");
      // The low digit 3 is the yellow colour code, and the attribute stays in the page after the
      // draw.
      EXPECT_EQ(+Screen().screen_attr[0][21], 0x23);
    }
    // The renderer puts the letters into the page itself. If they stayed there, the next draw
    // would show MSG in its dark phase too.
    for (int c = 21; c < 24; ++c) EXPECT_EQ(Screen().screen_text[0][c], ' ') << "blanked after every draw";
  }
}

TEST_F(CduRendererTest, VectorsAndTheHoldingPicture) {
  DrawNow();
  EXPECT_EQ(Ink(), 0) << "no vectors, no ink";

  AddVector(0x10, 2, 2, 20, 2);  // code 0 first: black
  DrawNow();
  EXPECT_EQ(Ink(), 0);

  Screen().line_count = 0;
  // The low digit 5 is white and the 0x20 bit asks for the holding picture, with x1 choosing
  // which: 3 gives the racetrack alone, 2 and 1 the right and left hand forms.
  AddVector(0x25, 3, 0, 0, 0);
  DrawNow();
  const int racetrack = Ink();
  EXPECT_GT(racetrack, 0);
  Screen().lines[0].x1 = 2;
  DrawNow();
  const int right = Ink();
  // The right hand picture has more ink than the bare racetrack, so it adds something to the
  // shape.
  EXPECT_GT(right, racetrack);
  EXPECT_EQ(At(92, 101), 0xF8F8F8u);
  EXPECT_EQ(At(19, 7), 0u) << "the shape bit alone draws no line from (x1, y1)";
  Screen().lines[0].x1 = 1;
  EXPECT_TRUE(MatchesGolden("cdu_hold_left", DrawNow()));

  Screen().line_count = 0;
  AddVector(0x16, 0, 10, 23, 10);  // cyan, not magenta
  AddVector(0x10, 0, 9, 23, 9);    // code 0 keeps the colour before it
  DrawNow();
  // The line in row 10 is sampled at half the cell height, 14 * 10 + 7 = 147, and the one in row 9
  // at 133.
  EXPECT_EQ(At(125, 14 * 10 + 7), 0x88F8E8u);
  EXPECT_EQ(At(125, 14 * 9 + 7), 0x88F8E8u);

  Screen().line_count = 200;  // more than the record holds: the 32 entries there are
  DrawNow();
}

TEST_F(CduRendererTest, TheCursorFieldShowsTheScreenOrTheTypedTextInABox) {
  // The text starts in column 10 with two spaces, so "1234 qAw" fills columns 12 to 19, exactly
  // the field of 8 set below.
  Write("  1234 qAw", 10, 4, cs::kGreen, cs::kLarge);
  FMCLineSelectField& field = Unit().coursors.fields[7];
  field.column = 12;
  field.row = 4;
  field.length = 8;
  DrawNow();
  EXPECT_EQ(At(10 * 12 + 3, 14 * 4 + 1), 0u) << "active field 0: no box";

  // The number indexes the fields directly, while 0 means that no field is active.
  Unit().coursors.active_field = 7;
  EXPECT_TRUE(MatchesGolden("cdu_cursor_field", DrawNow()));
  EXPECT_EQ(At(10 * 12 + 3, 14 * 4 + 1), 0xF8F8F8u);
  // The grid draws the cells first, the box draws them again, black.
  int ones = 0;
  for (const DrawnText& t : texts_) ones += t.text == "1";
  EXPECT_EQ(ones, 2);
  // The grid draws q and w once each; a box drawing them as characters would make it four.
  int arrows = 0;
  for (const DrawnText& t : texts_) arrows += t.text == "q" || t.text == "w";
  EXPECT_EQ(arrows, 2) << "in the box the arrows are shapes, not characters";

  Unit().coursors.editing = 1;
  // Four bytes are copied so that the terminating zero goes along with N47.
  std::memcpy(Unit().coursors.edit_text, "N47", 4);
  DrawNow();
  EXPECT_NE(Find("N"), nullptr) << "typed text in place of the screen's";
  EXPECT_EQ(Find("N")->x, 10 * 12 + 6);
  EXPECT_EQ(Find("N")->y, 14 * 4 + 1);

  // A field reaching past the row and the typed text draws what exists.
  field.column = 20;
  // Column 20 plus 40 characters reaches 60, well past the last column 23, and also past the end
  // of the typed text.
  field.length = 40;
  DrawNow();
  Unit().coursors.editing = 0;
  // Editing is off now, so the box takes its characters from the page, with a row number that may
  // lie outside it.
  field.row = 11;
  DrawNow();
  field.row = 200;
  DrawNow();

  Unit().coursors.active_field = 21;  // beyond the records
  DrawNow();
  EXPECT_EQ(At(10 * 12 + 3, 14 * 4 + 1), 0u);
}

TEST_F(CduRendererTest, ClipRegionsFollowTheViewportOfEachSlot) {
  DrawNow();
  // Each variant has two slots, so the popup's first one is 0 + 2 * 2 = 4. The same pointer is
  // used to the end of the test, since a rebuild changes the slot in place.
  const CduClipSlot* slot = CduClipSlotAt(0 + 2 * 2);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->built);
  EXPECT_EQ(slot->builtFor.cx, kWidth);
  EXPECT_EQ(slot->builtFor.cy, kHeight);
  EXPECT_TRUE(slot->regions[0]);
  EXPECT_TRUE(slot->regions[1]);
  EXPECT_FALSE(CduClipSlotAt(0)->built) << "other places keep theirs";

  // Only the viewport changes, while the surface stays the same; the next draw has to notice this
  // and build the regions anew.
  gdi::SetViewportExtEx(surface_.memory_dc, 251, 160, nullptr);
  DrawNow();
  EXPECT_EQ(slot->builtFor.cx, 251) << "rebuilt for the new viewport";
  // Freeing also clears the built mark and the handles, so TearDown can free the regions a second
  // time.
  FreeDisplayClipRegions();
  EXPECT_FALSE(slot->built);
  EXPECT_FALSE(slot->regions[0]);
  FreeCduClipRegions(6);  // no such slot
}

}  // namespace
