/*
 * Checks which page and lower strip each multi-function display ends up with, how often the
 * displays ask to be redrawn, and what a pass leaves behind in the redraw table. The layout test
 * calls the two choosing functions on blocks it fills itself. The other tests render into the
 * fixture's surface while its clock stands still at 1000, so a recorded draw reads 1000 and no
 * time passes between two passes. The last argument of a render call picks the slot of the redraw
 * table that the test then reads.
 */
#include <gtest/gtest.h>

#include "display/DisplayEntries.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/Region.h"
#include "tests/display/EngineDisplayFixture.h"

namespace {

using EngineDisplayEntriesTest = EngineDisplayFixture;

// With the ED blank, page 1 (ENGINE) goes to MFD1 when MFD2 has page 5 selected, and to MFD2 when
// MFD1 is blank or has page 5 selected. The strip goes by the selection, not by the page that
// replaces it: MFD2 with page 4 selected shows page 1 but keeps kNone, while with page 6 selected
// it shows page 1 with kCombined.
TEST(MfdLayoutRule, TheEnginePageRevertsAndTheStripFollowsTheNeighbour) {
  constexpr uint8_t kFailed = 1;
  const struct {
    const char* name;
    uint8_t ed_blank, mfd1_page, mfd1_blank, mfd2_page, mfd2_blank;
    MfdLayout mfd1, mfd2;
  } kRows[] = {
      {"navigation beside navigation", 0, 6, 0, 6, 0, {6, LowerStrip::kOwn}, {6, LowerStrip::kOwn}},
      {"beside the PFD format", 0, 6, 0, 5, 0, {6, LowerStrip::kCombined}, {5, LowerStrip::kNone}},
      {"beside the engine primary page", 0, 0, 0, 4, 0, {0, LowerStrip::kCombined}, {4, LowerStrip::kNone}},
      {"beside a failed display", 0, 2, 0, 3, kFailed, {2, LowerStrip::kCombined}, {3, LowerStrip::kOwn}},
      {"ED failed, MFD2 on the PFD format: ENGINE on MFD1", kFailed, 6, 0, 5, 0,
       {1, LowerStrip::kCombined}, {5, LowerStrip::kNone}},
      {"ED failed, MFD1 failed: ENGINE on MFD2, strip by its own selection", kFailed, 6, kFailed, 4, 0,
       {6, LowerStrip::kCombined}, {1, LowerStrip::kNone}},
      {"ED failed, MFD1 failed, MFD2 on navigation", kFailed, 6, kFailed, 6, 0,
       {6, LowerStrip::kOwn}, {1, LowerStrip::kCombined}},
      {"ED failed, both on the PFD format: both revert", kFailed, 5, 0, 5, 0,
       {1, LowerStrip::kCombined}, {1, LowerStrip::kNone}},
      {"ED failed but neither condition: no reversion", kFailed, 6, 0, 0, 0,
       {6, LowerStrip::kOwn}, {0, LowerStrip::kOwn}},
      {"an unknown page still gets line and strip", 0, 7, 0, 6, 0, {7, LowerStrip::kOwn}, {6, LowerStrip::kOwn}},
  };
  for (const auto& row : kRows) {
    // A fresh block for each row, so that no blank flag of an earlier row can cause a reversion
    // here.
    EFISSystemData efis{};
    efis.ED_.blank = row.ed_blank;
    efis.MFD1_.system_page = row.mfd1_page;
    efis.MFD1_.blank = row.mfd1_blank;
    efis.MFD2_.system_page = row.mfd2_page;
    efis.MFD2_.blank = row.mfd2_blank;
    const MfdLayout mfd1 = ChooseMfd1Layout(efis);
    const MfdLayout mfd2 = ChooseMfd2Layout(efis);
    EXPECT_EQ(int{mfd1.page}, int{row.mfd1.page}) << row.name;
    EXPECT_EQ(mfd1.strip, row.mfd1.strip) << row.name;
    EXPECT_EQ(int{mfd2.page}, int{row.mfd2.page}) << row.name;
    EXPECT_EQ(mfd2.strip, row.mfd2.strip) << row.name;
  }
}

// Both displays get the row's page, and 7 is put in as the old interval. Page 5 tells the two
// apart: the ED keeps its 7, while MFD1 asks for 1.
TEST_F(EngineDisplayEntriesTest, EachPageAsksForItsOwnIntervalAndAPageWithoutRendererKeepsTheOld) {
  const struct {
    uint8_t page;
    uint32_t ed, mfd;  // 7: the interval before, kept
  } kRows[] = {
      {0, 4, 4}, {1, 2, 2}, {2, 1, 1}, {3, 8, 8}, {4, 2, 2}, {5, 7, 1}, {6, 2, 2}, {7, 7, 7}, {255, 7, 7},
  };
  for (const auto& row : kRows) {
    PowerAll(row.page, row.page, 6);
    // Emptying the table also drops the draw of the row before; with the clock still at 1000, that
    // draw could keep this row's pass from being due.
    Table() = {};
    Table().ED_interval[0] = 7;
    Table().MFD1_interval[0] = 7;
    EXPECT_TRUE(RenderEd(surface_.memory_dc, surface_.graphics, &surface_, 0));
    EXPECT_TRUE(RenderMfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));
    // The page is a uint8_t, which would be streamed as a character without the conversion.
    EXPECT_EQ(uint32_t{Table().ED_interval[0]}, row.ed) << "ED page " << int{row.page};
    EXPECT_EQ(uint32_t{Table().MFD1_interval[0]}, row.mfd) << "MFD page " << int{row.page};
    // Holds for the rows without a renderer too: the ED records its draw even when the interval
    // stays as it was.
    EXPECT_EQ(uint32_t{Table().ED_lastDraw[0]}, 1000u);
  }
}

TEST_F(EngineDisplayEntriesTest, AnUnpoweredMfdIsClearedOnEveryPassWhileTheEdWaitsItsInterval) {
  PowerAll(4, 6, 6);
  efis_->ED_.powered = 0;
  efis_->MFD1_.powered = 0;
  Table().ED_interval[2] = 2;
  Table().MFD1_interval[2] = 2;
  // Any value other than the clock's 1000 will do; it shows whether the pass wrote the field.
  Table().MFD1_lastDraw[2] = 400;
  EXPECT_TRUE(RenderEd(surface_.memory_dc, surface_.graphics, &surface_, 2));
  EXPECT_TRUE(RenderMfd1(surface_.memory_dc, surface_.graphics, &surface_, 2));
  EXPECT_EQ(uint32_t{Table().ED_lastDraw[2]}, 1000u) << "the ED records its draw";
  EXPECT_EQ(uint32_t{Table().MFD1_lastDraw[2]}, 400u) << "an unpowered MFD does not";
  // The draw was recorded at 1000 and the clock has not moved, so the interval of 2 has not passed
  // yet.
  EXPECT_FALSE(IsEdRedrawDue(2));
  EXPECT_TRUE(RenderMfd1(surface_.memory_dc, surface_.graphics, &surface_, 2)) << "due again at once";
  EXPECT_EQ(Ink(), 0);

  // Powered again, it records its draws like every screen.
  efis_->MFD1_.powered = 1;
  // MFD2 is powered but blank, which counts as failed, not as unpowered.
  efis_->MFD2_.blank = 1;
  EXPECT_TRUE(RenderMfd1(surface_.memory_dc, surface_.graphics, &surface_, 2));
  EXPECT_TRUE(RenderMfd2(surface_.memory_dc, surface_.graphics, &surface_, 2));
  EXPECT_EQ(uint32_t{Table().MFD1_lastDraw[2]}, 1000u);
  EXPECT_EQ(uint32_t{Table().MFD2_lastDraw[2]}, 1000u) << "a failed MFD records its draw";
  EXPECT_FALSE(IsMfd1RedrawDue(2));
}

TEST_F(EngineDisplayEntriesTest, TheSeparatorLineAndTheClipFollowTheLayout) {
  gdi::CallRecorder recorder;
  surface_.graphics->AttachRecorder(&recorder);
  // Counts the separator by its exact end points, then empties the recorder, so that each call
  // sees only the lines drawn since the call before.
  const auto separators = [&] {
    int count = 0;
    for (const gdi::CallRecord* line : recorder.Of("DrawLine"))
      count += line->arguments == std::vector<double>{13, 969, 987, 969};
    recorder.records.clear();
    return count;
  };
  // Sets a small clip before a pass, to see whether the pass removes it. The region handle is
  // deleted here because TearDown compares the number of live graphics objects.
  const auto clip = [&] {
    gdi::HRGN region = gdi::CreateRectRgn(0, 0, 10, 10);
    surface_.graphics->SetClip(region);
    gdi::DeleteObject(region);
  };

  PowerAll(4, 7, 6);  // an unknown page on MFD1: cleared, but line and strip
  clip();
  EXPECT_TRUE(RenderMfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));
  EXPECT_EQ(separators(), 1);
  EXPECT_FALSE(surface_.graphics->IsClipped()) << "MFD1 gives its clip back";

  efis_->MFD2_.system_page = 4;  // the engine primary page leaves the clip alone
  clip();
  EXPECT_TRUE(RenderMfd2(surface_.memory_dc, surface_.graphics, &surface_, 0));
  EXPECT_EQ(separators(), 0) << "full-height page";
  EXPECT_TRUE(surface_.graphics->IsClipped()) << "MFD2 leaves the clip as it is";
  // MFD2 left the clip set, so it is removed by hand before the next pass.
  surface_.graphics->ResetClip();

  // The test pattern draws neither line nor strip.
  efis_->MFD1_.formatFlags = 0x02;
  // Without a recorded draw the pass is due again, although the clock has not moved since the
  // first one.
  Table() = {};
  EXPECT_TRUE(RenderMfd1(surface_.memory_dc, surface_.graphics, &surface_, 0));
  EXPECT_EQ(separators(), 0);
  // The recorder is a local object and the surface outlives it, so it has to be detached before
  // the test returns.
  surface_.graphics->AttachRecorder(nullptr);
}

}  // namespace
