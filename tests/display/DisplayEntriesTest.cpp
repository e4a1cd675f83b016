/*
 * Exercises the entries that draw the cockpit screens, mostly through PFD1: when a redraw is due,
 * what an entry does with power, blanking and brightness, and which test pattern the flag byte
 * selects. An entry first checks the time since its last draw against the interval the page asked
 * for, kept per screen and per place in the EFIS block's redraw table. If it is due and no other
 * entry is drawing, it draws or clears the surface and stores the tick. The tests set g_now by
 * hand, so a second draw at the same tick needs a cleared table.
 */
#include "display/DisplayEntries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "blocks/EFISSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayTestPattern.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/SurfaceHandOver.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/TextRecords.h"
#include "resources/ModuleResources.h"
#include "tests/display/DisplayPictureTest.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/TextTestSurface.h"

namespace {

// A plain function serves as the tick source, so the tick it returns lives outside the fixture.
// Time stands still until a test assigns g_now.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// The popup's picture: an element image of the popup window's size, a
// surface over it mapping the 1002 x 1336 window, the EFIS block, the
// drawing object and the font table, all fetched as the module fetches them.
class DisplayEntriesTest : public DisplayPictureTest {
 protected:
  static constexpr int32_t kWidth = 245;
  static constexpr int32_t kHeight = 309;

  DisplayEntriesTest() : DisplayPictureTest(kWidth, kHeight), efis_(std::make_unique<EFISSystemData>()) {}
  // The tick source, the busy flag, the font selector and the block pointers live outside the
  // fixture. They get known values here, so that no test depends on what ran before it.
  void SetUp() override {
    AttachDrawing();
    DisplayBlocks().EFISdata_ = efis_.get();
    g_now = 1000;
    SetDisplayTickSource(TestClock);
    StoreDisplayDrawBusy(0);
    FontFaceSelector = 1;  // as a popup page leaves it
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 1002, 1336));
  }
  void TearDown() override {
    FreeDisplaySurface(&surface_);
    // The clip regions are not owned by the surface, so they are freed separately and before the
    // object count below.
    FreeDisplayClipRegions();  // as the gauges do when they free their surfaces
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    FontFaceSelector = 0;
    BasePenWidth = 2;
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  // Flag bit 0x01 selects the normal page; without it the other bits choose a test pattern. Each
  // call also lifts blanking.
  void PowerPfd1(uint8_t flags, uint8_t brightness = 255) {
    efis_->PFD1_.powered = 1;
    efis_->PFD1_.brightness = brightness;
    efis_->PFD1_.blank = 0;
    efis_->PFD1_.formatFlags = flags;
  }
  void Paint(uint16_t colour) { ClearDisplaySurface(&surface_, colour); }
  // Pixels of the surface that are not black.
  int Ink() const {
    int count = 0;
    for (int32_t y = 0; y < surface_.pixel_height; ++y)
      for (int32_t x = 0; x < surface_.pixel_width; ++x)
        count += surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] != 0;
    return count;
  }
  // The pixel at column 122, row 154. The stride is in bytes and a pixel takes two.
  uint16_t Centre() const {
    return surface_.pixels[static_cast<size_t>(kHeight / 2) * surface_.row_stride_bytes / 2 + kWidth / 2];
  }
  // Reaches the table through efis_ and not through DisplayBlocks(), so it still works in a test
  // that has set the block pointer to null.
  DisplayRedrawTableType& Table() { return efis_->DisplayRedrawTable; }

  // The popup's way: draw when shown and not ready, then the host copies
  // the picture into the element image.
  RgbPicture DrawThroughThePopup() {
    // The surface is marked as shown first, because the popup draws only while it is. The copy
    // then moves the finished picture into the element image that ElementPicture reads.
    AtomicStore(surface_.shown, 1);
    EXPECT_TRUE(RenderDisplaySurface(&surface_, RenderPfd1, kDisplayVariantPopupWindow));
    EXPECT_TRUE(CopyDisplaySurface(&surface_, &element_));
    return ElementPicture();
  }

  std::unique_ptr<EFISSystemData> efis_;
};

TEST_F(DisplayEntriesTest, EveryScreenIsDueOnTheFirstPassInEveryPlace) {
  for (uint8_t variant = 0; variant < 3; ++variant) {
    // The table's intervals are still 0 here, and no elapsed time is shorter than that.
    EXPECT_TRUE(IsPfd1RedrawDue(variant));
    EXPECT_TRUE(IsPfd2RedrawDue(variant));
    EXPECT_TRUE(IsEdRedrawDue(variant));
    EXPECT_TRUE(IsMfd1RedrawDue(variant));
    EXPECT_TRUE(IsMfd2RedrawDue(variant));
  }
  EXPECT_FALSE(IsPfd1RedrawDue(3)) << "no such place";
  EXPECT_FALSE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 3));
}

TEST(DisplayRedrawRule, TheIntervalIsShiftedByTheVectorRateWithoutWrapping) {
  GraphicalSubsystem drawing;
  const struct {
    uint32_t interval;
    uint8_t rate;
    uint32_t last, now;
    bool is_due;
  } kRows[] = {
      {0, 0, 500, 500, true},          // the start value: every pass
      {1, 0, 500, 500, false},         {1, 0, 500, 501, true},
      {2, 3, 100, 115, false},         {2, 3, 100, 116, true},  // every 16 ticks
      {2, 0, 0xFFFFFFF0, 0x10, true},  // across the counter's wrap
      {0x80000000, 1, 0, 5, false},    // shifted past 32 bits: held, not wrapped to 0
      {0x80000000, 1, 0, 0xFFFFFFFF, true},
      {1, 32, 0, 0xFFFFFFFE, false},   // a shift of the whole word or more: the longest interval
      {3, 200, 0, 0xFFFFFFFF, true},
  };
  for (const auto& row : kRows) {
    drawing.VECTOR_RATE = row.rate;
    // Due means that now - last, taken in unsigned 32 bits, has reached interval << rate. For
    // example 2 << 3 = 16: tick 115 is 15 after 100 and too early, tick 116 is on time.
    EXPECT_EQ(IsRedrawDue(drawing, row.interval, row.last, row.now), row.is_due)
        << row.interval << " << " << int{row.rate} << " at " << row.now - row.last;
  }
  // An interval of 0 would be due at any tick, so the false below comes from the busy flag alone.
  // The flag is shared by the whole module and has to go back to 0 for later tests.
  StoreDisplayDrawBusy(1);
  drawing.VECTOR_RATE = 0;
  EXPECT_FALSE(IsRedrawDue(drawing, 0, 0, 10)) << "another entry is drawing";
  StoreDisplayDrawBusy(0);
}

TEST_F(DisplayEntriesTest, APageAsksForItsIntervalAndTheVectorRateStretchesIt) {
  PowerPfd1(0x01);
  drawing_.VECTOR_RATE = 3;
  EXPECT_TRUE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));
  EXPECT_EQ(uint32_t{Table().PFD1_interval[0]}, 1u) << "the PFD format redraws every tick";
  EXPECT_EQ(uint32_t{Table().PFD1_lastDraw[0]}, 1000u);
  EXPECT_EQ(uint32_t{Table().PFD1_lastDraw[2]}, 0u) << "each place keeps its own cells";
  // 1 << 3 = 8 ticks are needed, so 7 ticks after the draw at 1000 is too early and 8 is enough.
  g_now = 1007;
  EXPECT_FALSE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));
  g_now = 1008;
  EXPECT_TRUE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));

  // The test pattern asks for 2 ticks: 16 with the shift.
  efis_->PFD1_.formatFlags = kTestPatternWhite;
  // The draw at 1008 still left interval 1, so 8 ticks later is due. The pattern's interval of 2
  // is stored by this draw and counts only from the next one on: 1016 + 16 = 1032.
  g_now = 1016;
  EXPECT_TRUE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));
  EXPECT_EQ(uint32_t{Table().PFD1_interval[0]}, 2u);
  g_now = 1031;
  EXPECT_FALSE(IsPfd1RedrawDue(0));
  g_now = 1032;
  EXPECT_TRUE(IsPfd1RedrawDue(0));
}

TEST_F(DisplayEntriesTest, WhileAnEntryIsDrawingASecondReportsNotDueAndTouchesNothing) {
  PowerPfd1(kTestPatternWhite);
  // A colour that no entry draws here, so finding it again at the centre shows the surface was
  // left alone.
  Paint(0x1234);
  StoreDisplayDrawBusy(1);
  EXPECT_FALSE(RenderPfd2(surface_.memory_dc, surface_.graphics, &surface_, 2));
  EXPECT_FALSE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 2));
  EXPECT_EQ(Centre(), 0x1234);
  EXPECT_EQ(uint32_t{Table().PFD1_lastDraw[2]}, 0u);
  // A gauge installation clears it; an entry clears it when it is done.
  ResetDisplayRenderState();
  EXPECT_EQ(LoadDisplayDrawBusy(), 0);
  EXPECT_TRUE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 2));
  EXPECT_EQ(LoadDisplayDrawBusy(), 0);
}

TEST_F(DisplayEntriesTest, PanelsAndPopupsDrawBrighterAndThePenFollowsThePlace) {
  const struct {
    uint8_t variant, brightness;
    int32_t drawn;
    float pen_width;
  } kRows[] = {
      {2, 200, 229, 1},  // 200 x 1.15 lies just below 230
      {2, 221, 254, 1}, {2, 222, 255, 1}, {1, 255, 255, 1}, {1, 100, 114, 1},
      {0, 200, 200, 2}, {0, 255, 255, 2}, {2, 0, 0, 1},
  };
  for (const auto& row : kRows) {
    PowerPfd1(0x00, row.brightness);  // the empty pattern draws nothing: the entry's settings stay to be seen
    // The clock stays at 1000 and the pattern asks for 2 ticks, so without an empty table a second
    // row for the same place would not be due.
    Table() = {};
    EXPECT_TRUE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, row.variant));
    // Places 1 and 2 scale by 1.15, truncate and stop at 255: 221 gives 254.15 and so 254, while
    // 255 would give 293 and is held. Place 0 takes the setting as it is.
    EXPECT_EQ(drawing_.brightness, row.drawn) << "variant " << int{row.variant} << ", " << int{row.brightness};
    EXPECT_EQ(BasePenWidth, row.pen_width);
    EXPECT_EQ(drawing_.pen->GetWidth(), row.pen_width);
    EXPECT_EQ(drawing_.alphaMask, 0xFF000000u);
  }
}

TEST_F(DisplayEntriesTest, UnpoweredAndBlankScreensAreClearedAndKeepTheirInterval) {
  const struct {
    const char* name;
    uint8_t powered, blank, flags;
    uint32_t interval;  // kept from the last real draw (7) unless a page or pattern drew
    uint32_t alpha_mask;
    bool is_white;
  } kRows[] = {
      {"unpowered", 0, 0, kTestPatternWhite, 7, 0, false},
      {"blank", 1, 1, kTestPatternWhite, 7, 0xFF000000, false},
      {"test pattern whatever the page", 1, 0, kTestPatternWhite, 2, 0xFF000000, true},
      {"normal page", 1, 0, 0x01 | kTestPatternWhite, 1, 0xFF000000, false},
  };
  for (const auto& row : kRows) {
    efis_->PFD1_.powered = row.powered;
    efis_->PFD1_.brightness = 255;
    efis_->PFD1_.blank = row.blank;
    efis_->PFD1_.formatFlags = row.flags;
    // Starts at 0 to show whether the entry set it: an unpowered screen leaves it alone, a blank
    // one does not.
    drawing_.alphaMask = 0;
    Table() = {};
    Table().PFD1_interval[1] = 7;
    // 990 is 10 ticks back, past the interval of 7, so the entry is due. It stores the new tick
    // even when it only clears the screen.
    Table().PFD1_lastDraw[1] = 990;
    Paint(0x1234);
    EXPECT_TRUE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 1)) << row.name;
    EXPECT_EQ(uint32_t{Table().PFD1_interval[1]}, row.interval) << row.name;
    EXPECT_EQ(uint32_t{Table().PFD1_lastDraw[1]}, 1000u) << row.name;
    EXPECT_EQ(drawing_.alphaMask, row.alpha_mask) << row.name;
    if (row.is_white)
      EXPECT_EQ(Centre(), 0x7FFF) << row.name << ": white held to five bits";
    else if (row.flags & 0x01)
      EXPECT_NE(Centre(), 0x7FFF) << row.name << ": the page, not the pattern";
    else
      EXPECT_EQ(Ink(), 0) << row.name << ": black";
  }
}

TEST_F(DisplayEntriesTest, WithoutASurfaceTheContextIsClearedToBlack) {
  TextTestSurface picture(40, 30);
  // White beforehand, so that the black found afterwards is the entry's own work.
  gdi::ClearBitmap(picture.dc(), gdi::RGB(255, 255, 255));
  PowerPfd1(0x01);
  EXPECT_TRUE(RenderPfd1(picture.dc(), nullptr, nullptr, 0));
  EXPECT_EQ(picture.InkCount(), 0);
}

TEST_F(DisplayEntriesTest, WithoutTheDrawingObjectOrTheBlockTheEntriesDrawNothing) {
  PowerPfd1(kTestPatternWhite);
  Paint(0x1234);
  // Each pointer is taken away in turn while the other stays in place, so either one alone is
  // enough to stop the entries.
  DisplayBlocks().graphics = nullptr;
  EXPECT_FALSE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));
  EXPECT_FALSE(IsPfd1RedrawDue(0));
  DisplayBlocks().graphics = &drawing_;
  DisplayBlocks().EFISdata_ = nullptr;
  EXPECT_FALSE(RenderPfd2(surface_.memory_dc, surface_.graphics, &surface_, 0));
  EXPECT_EQ(Centre(), 0x1234);
  EXPECT_EQ(uint32_t{Table().PFD1_lastDraw[0]}, 0u);
}

// Each flag byte through the popup's whole path: the entry, the drawing
// object, the surface, the element image the host shows, then a PNG.
TEST_F(DisplayEntriesTest, TheTestPatternOfEachFlagByteIsItsGoldenPicture) {
  const struct {
    uint8_t flags;
    const char* name;
  } kRows[] = {
      {0x00, "empty: black"},
      {0x02, "white"},
      {0x04, "dark grey"},
      {0x06, "white wins over grey"},
      {0x08, "cross"},
      {0x0A, "white with the cross"},
      {0x0C, "grey with the cross"},
      {0x10, "AVAIL"},
      {0x12, "white with AVAIL"},
      {0x14, "grey with AVAIL"},
      {0x18, "the cross wins over AVAIL"},
  };
  for (const auto& row : kRows) {
    PowerPfd1(row.flags, 40);  // the pattern is drawn at full brightness whatever the setting
    // Every row draws at the same tick, and the row before has just stored an interval of 2.
    Table() = {};
    char name[32];
    // The golden file is named after the flag byte, for instance test_pattern_0a; the row's own
    // text appears only in failure messages. Two hex digits at most keep the name well inside the
    // buffer.
    std::snprintf(name, sizeof name, "test_pattern_%02x", row.flags);
    EXPECT_TRUE(MatchesGolden(name, DrawThroughThePopup())) << row.name;
    EXPECT_EQ(uint32_t{Table().PFD1_interval[2]}, 2u) << row.name;
  }
}

TEST_F(DisplayEntriesTest, TheCrossIsDrawnWithFlatCapsAndItsOwnWidthsAndThePenKeepsItsWidth) {
  gdi::CallRecorder recorder;
  surface_.graphics->AttachRecorder(&recorder);
  // Set to round on purpose, so that the flat caps recorded below must come from the cross itself.
  drawing_.pen->SetStartCap(gdiplus::LineCapRound);
  // With both bits set the cross is drawn, so the two lines below belong to it.
  PowerPfd1(kTestPatternCross | kTestPatternAvail);
  EXPECT_TRUE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 2));
  surface_.graphics->AttachRecorder(nullptr);
  const auto lines = recorder.Of("DrawLine");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->arguments, (std::vector<double>{512, 420, 512, 916}));
  EXPECT_EQ(lines[1]->arguments, (std::vector<double>{319, 412, 701, 411}));
  EXPECT_FLOAT_EQ(lines[0]->pen.width, 42.0f);
  EXPECT_FLOAT_EQ(lines[1]->pen.width, 29.4f);
  for (const gdi::CallRecord* line : lines) {
    EXPECT_EQ(line->pen.start_cap, gdiplus::LineCapFlat);
    EXPECT_EQ(line->pen.end_cap, gdiplus::LineCapFlat);
    EXPECT_EQ(line->pen.dash_cap, gdiplus::DashCapFlat);
    EXPECT_EQ(line->pen.colour, 0xFF00F800u);
  }
  EXPECT_EQ(drawing_.pen->GetWidth(), 1.0f) << "the popup's base width is back";
  EXPECT_EQ(drawing_.pen->GetStartCap(), gdiplus::LineCapFlat) << "the caps stay flat for the next page";
}

TEST_F(DisplayEntriesTest, AvailTakesTheFontPairMemberTheLastPageLeft) {
  gdi::CallRecorder recorder;
  surface_.graphics->AttachRecorder(&recorder);
  PowerPfd1(kTestPatternAvail);
  for (uint8_t selector : {0, 1}) {
    // The pattern does not choose a font face itself but follows this selector, which pages set
    // and leave behind. 0 leads to font 24 and 1 to font 25.
    FontFaceSelector = selector;
    // Both draws fall on the same tick, so the second one is due only with an empty table.
    Table() = {};
    EXPECT_TRUE(RenderPfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));
  }
  surface_.graphics->AttachRecorder(nullptr);
  std::vector<gdi::fonts::TextRecord> texts;
  for (const gdi::CallRecord& r : recorder.records)
    if (r.has_text) texts.push_back(r.text);
  // One text per draw, in selector order, which lets the index i stand for the selector below.
  ASSERT_EQ(texts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(texts[i].text, "AVAIL");
    EXPECT_EQ(texts[i].requested_face, fonts_.Font(24 + static_cast<int>(i))->FamilyName()) << i;
  }
}

}  // namespace
