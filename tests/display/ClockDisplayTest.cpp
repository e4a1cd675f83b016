/*
 * Checks the two windows of a clock face from the output bytes in the clocks block to the texts
 * and pixels drawn. Set writes one clock's outputs, Render runs the drawing entry once with a
 * recorder on each window, and Texts or Ink then reads back what arrived. Whether the entry draws
 * at all depends on checksums kept outside the fixture, so a second Render with the same inputs
 * returns false and leaves the recorders empty.
 */
#include "display/ClockDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/ClocksSystemData.h"
#include "display/DisplayEntries.h"
#include "platform/graphics/CallRecorder.h"
#include "tests/display/DisplayPictureTest.h"
#include "tests/display/TextOverlap.h"
#include "tests/support/GoldenPicture.h"

namespace {

struct DrawnText {
  std::string text;
  double x;
  uint32_t colour;
  bool operator==(const DrawnText&) const = default;
};

// gtest prints a mismatch with this. The colour is left out, so two texts that differ only in
// colour look the same in a failure message.
std::ostream& operator<<(std::ostream& out, const DrawnText& t) { return out << '"' << t.text << "\"@" << t.x; }

// One clock's two windows, each a surface twice its 49 x 13 window, and the
// clocks block the faces read. The checksum slots are module-wide, so every
// test starts them at 0.
class ClockDisplayTest : public DisplayPictureTest {
 protected:
  static constexpr int32_t kWidth = 98;
  static constexpr int32_t kHeight = 26;

  // The base class supplies the upper window's element image. The lower one is built here with the
  // same size and stride over its own pixel buffer.
  ClockDisplayTest() : DisplayPictureTest(kWidth, kHeight), clocks_(std::make_unique<ClocksSystemData>()) {
    lower_pixels_.assign(element_pixels_.size(), 0);
    lower_element_.image = {kWidth, kHeight, element_.image.stride_bytes, lower_pixels_.data()};
  }
  void SetUp() override {
    std::memset(ClockPictureChecksum, 0, sizeof ClockPictureChecksum);
    AttachDrawing();
    DisplayBlocks().Clocks_ = clocks_.get();
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 49, 13));
    ASSERT_TRUE(CreateDisplaySurface(&lower_, &lower_element_, 49, 13));
    Set(0, 12, 34, 255, 255, 1, 0, 1, 0);
  }
  // Both surfaces must be freed before the count of live drawing objects is compared with the one
  // taken at the start. The block pointers are cleared because clocks_ dies with the fixture.
  void TearDown() override {
    FreeDisplaySurface(&surface_);
    FreeDisplaySurface(&lower_);
    DisplayBlocks() = {};
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  // The d1 pair, the dot and sc_upper show in the upper window, the d2 pair and sc_lower in the
  // lower one. A value of 255 leaves its half of the window blank.
  void Set(uint8_t clock, uint8_t d1_left, uint8_t d1_right, uint8_t d2_left, uint8_t d2_right, uint8_t dot,
           uint8_t arrow, uint8_t sc_upper, uint8_t sc_lower) {
    clocks_->clock[clock].outputs_ = {d1_left, d1_right, d2_left, d2_right, dot, arrow, sc_upper, sc_lower};
  }
  // One call of the entry with the texts each window received.
  bool Render(uint8_t clock = 0, LightingColour lighting = {255, 255, 255}, uint8_t plain = 1) {
    // Emptied before each call, so the records left afterwards belong to this call alone, and a
    // call that draws nothing leaves them empty.
    upper_recorder_.records.clear();
    lower_recorder_.records.clear();
    surface_.graphics->AttachRecorder(&upper_recorder_);
    lower_.graphics->AttachRecorder(&lower_recorder_);
    const bool drawn = RenderClock(surface_.memory_dc, lower_.memory_dc, surface_.graphics, lower_.graphics, clock,
                                   lighting, plain);
    surface_.graphics->AttachRecorder(nullptr);
    lower_.graphics->AttachRecorder(nullptr);
    return drawn;
  }
  // Keeps the records that carry text, in drawing order. The mask drops the alpha byte, so colours
  // compare as plain RRGGBB.
  static std::vector<DrawnText> Texts(const gdi::CallRecorder& recorder) {
    std::vector<DrawnText> texts;
    for (const gdi::CallRecord& r : recorder.records)
      if (r.has_text) texts.push_back({r.text.text, r.text.x, r.brush_colour & 0xFFFFFF});
    return texts;
  }
  // Counts lit pixels in the columns from_x up to but not including to_x. The stride is in bytes
  // and a pixel takes two, hence the / 2; 0x7FFF ignores the top bit, which 5-5-5 colour does not
  // use.
  static int Ink(const DisplaySurface& s, int32_t from_x = 0, int32_t to_x = kWidth) {
    int count = 0;
    for (int32_t y = 0; y < s.pixel_height; ++y)
      for (int32_t x = from_x; x < to_x; ++x)
        count += (s.pixels[static_cast<size_t>(y) * s.row_stride_bytes / 2 + x] & 0x7FFF) != 0;
    return count;
  }

  std::unique_ptr<ClocksSystemData> clocks_;
  std::vector<uint16_t> lower_pixels_;
  gauge::ElementHeader lower_element_{};
  DisplaySurface lower_{};
  gdi::CallRecorder upper_recorder_, lower_recorder_;
};

TEST_F(ClockDisplayTest, UpperWindowShowsPairsColonAndDotAndABlankLowerWindowStaysBlack) {
  ASSERT_TRUE(Render());
  const std::vector<DrawnText> upper = Texts(upper_recorder_);
  ASSERT_EQ(upper.size(), 4u);
  EXPECT_EQ(upper[0].text, ":");
  EXPECT_EQ(upper[1].text, "12");
  EXPECT_LT(upper[1].x, 23) << "right aligned against 23";
  EXPECT_EQ(upper[2], (DrawnText{"34", 26, 0xC0C0C0}));
  EXPECT_EQ(upper[3].text, ".");
  EXPECT_GT(upper[3].x, 33) << "the dot at the right, centred on 37";
  EXPECT_TRUE(Texts(lower_recorder_).empty());
  // Columns are surface pixels, twice the window units: 46 is the right edge 23 of the left pair,
  // and 52 is the start 26 of the right pair. The colon between them is not counted.
  EXPECT_GT(Ink(surface_, 0, 46), 20) << "the left pair";
  EXPECT_GT(Ink(surface_, 52, kWidth), 20) << "the right pair";
  EXPECT_EQ(Ink(lower_), 0);
  // The entry has cleared the busy flag by the time it returns.
  EXPECT_EQ(+LoadDisplayDrawBusy(), 0);
}

TEST_F(ClockDisplayTest, PairsAreZeroPaddedAndBlankAt255) {
  Set(0, 7, 255, 255, 0, 2, 0, 0, 1);
  ASSERT_TRUE(Render());
  const std::vector<DrawnText> upper = Texts(upper_recorder_);
  ASSERT_EQ(upper.size(), 2u);
  EXPECT_EQ(upper[0].text, "07");
  EXPECT_EQ(upper[1].text, ".");
  EXPECT_LT(upper[1].x, 11) << "any other dot position: at the left";
  const std::vector<DrawnText> lower = Texts(lower_recorder_);
  ASSERT_EQ(lower.size(), 2u);
  EXPECT_EQ(lower[0].text, ":");
  EXPECT_EQ(lower[1], (DrawnText{"00", 26, 0xC0C0C0}));
  EXPECT_EQ(Ink(surface_, 52, kWidth), 0) << "the blank right pair";
}

TEST_F(ClockDisplayTest, DigitsFillTheirWindowsTopSegmentsIncluded) {
  Set(0, 20, 0, 2, 0, 1, 0, 1, 1);  // 20:00 with the dot, 02:00
  ASSERT_TRUE(Render());
  // The right pair "00" of each window: its digits reach from the window's
  // top to its foot, and their top segments show whole.
  for (const DisplaySurface* s : {&surface_, &lower_}) {
    // -1 stands for no inked row yet. Empty rows are skipped below, so top and bottom end as the
    // first and last rows with ink.
    int top = -1, bottom = -1, widest_top_row = 0;
    for (int32_t y = 0; y < s->pixel_height; ++y) {
      int ink = 0;
      for (int32_t x = 52; x < kWidth; ++x)
        ink += (s->pixels[static_cast<size_t>(y) * s->row_stride_bytes / 2 + x] & 0x7FFF) != 0;
      if (ink == 0) continue;
      if (top < 0) top = y;
      bottom = y;
      // Only the three rows from top on count. A whole top segment gives a wide row there, while a
      // digit cut off at the top would show just its narrow sides.
      if (y < top + 3) widest_top_row = std::max(widest_top_row, ink);
    }
    EXPECT_GE(top, 0) << "the right pair is drawn";
    EXPECT_GE(bottom, kHeight - 4) << "down to the window's foot";
    EXPECT_GE(widest_top_row, 20) << "the top segments of both digits, not the sides of cut-off digits";
    // The left pair, set right-aligned near the window's left edge, keeps
    // its first digit whole inside the window.
    int left_edge_ink = 0;
    for (int32_t y = 0; y < s->pixel_height; ++y)
      left_edge_ink += (s->pixels[static_cast<size_t>(y) * s->row_stride_bytes / 2] & 0x7FFF) != 0;
    EXPECT_EQ(left_edge_ink, 0) << "the hours' first digit is not cut at the window's edge";
  }
  RgbPicture both = PictureFromRgb555(kWidth, kHeight, surface_.row_stride_bytes, surface_.pixels);
  const RgbPicture lower = PictureFromRgb555(kWidth, kHeight, lower_.row_stride_bytes, lower_.pixels);
  // Stacks the lower window under the upper one as a single picture. Appending the bytes is enough
  // because both have the same width.
  both.height += lower.height;
  both.rgb.insert(both.rgb.end(), lower.rgb.begin(), lower.rgb.end());
  EXPECT_TRUE(MatchesGolden("clock_windows", both));
}

TEST_F(ClockDisplayTest, NoTwoTextsOverlapInEitherWindow) {
  Set(0, 20, 0, 2, 0, 1, 0, 1, 1);  // 20:00 with the dot, 02:00
  const std::vector<std::string> overlaps = OverlappingTexts("clock", TextsOf([&] { ASSERT_TRUE(Render()); }));
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(ClockDisplayTest, RedrawsOnlyWhenTheOutputsOrTheColourChangeEachPictureOnItsOwn) {
  EXPECT_TRUE(Render(0, {255, 255, 255}, 1));
  EXPECT_FALSE(Render(0, {255, 255, 255}, 1)) << "nothing changed";
  EXPECT_TRUE(upper_recorder_.records.empty());
  // The checksum covers output bytes that have no place in the picture, so a change in one of them
  // costs a full redraw.
  clocks_->clock[0].outputs_.arrow_output_sec = 17;  // not drawn, but summed
  EXPECT_TRUE(Render(0, {255, 255, 255}, 1));
  EXPECT_EQ(Texts(upper_recorder_).size(), 4u) << "the same texts again";
  // The virtual-cockpit picture of the same clock keeps its own slot.
  EXPECT_TRUE(Render(0, {200, 180, 150}, 0));
  EXPECT_FALSE(Render(0, {200, 180, 150}, 0));
  EXPECT_TRUE(Render(0, {201, 180, 150}, 0)) << "a new lighting colour";
  EXPECT_FALSE(Render(0, {255, 255, 255}, 1)) << "the panel's picture is still current";
  // The other clock has its own slots; out-of-range calls draw nothing.
  EXPECT_TRUE(Render(1, {255, 255, 255}, 1));
  // Clock 2 and flag 4 are refused before anything is drawn; the second call's empty record list
  // confirms it.
  EXPECT_FALSE(Render(2));
  EXPECT_FALSE(Render(0, {255, 255, 255}, 4));
  EXPECT_TRUE(upper_recorder_.records.empty());
}

TEST_F(ClockDisplayTest, DigitColourFollowsTheLightingOnlyInTheVirtualCockpit) {
  struct Case {
    LightingColour lighting;
    uint8_t plain;
    uint32_t drawn;
  };
  const Case cases[] = {
      // The drawing object scales by 255 / 256 before its mask.
      {{128, 128, 128}, 0, 0x606060},  // 0x64 per channel
      {{128, 128, 128}, 1, 0xC0C0C0},  // 0xC8 unchanged by the lighting
      {{255, 0, 64}, 0, 0xC00030},     // 0xC7, 0x00, 0x32
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that every row draws whatever sum the row before it left.
    std::memset(ClockPictureChecksum, 0, sizeof ClockPictureChecksum);
    ASSERT_TRUE(Render(0, c.lighting, c.plain));
    const std::vector<DrawnText> upper = Texts(upper_recorder_);
    ASSERT_FALSE(upper.empty());
    // Index 1 is the left pair, since the colon is drawn first.
    EXPECT_EQ(upper[1].colour, c.drawn) << int{c.lighting.red} << " flag " << int{c.plain};
  }
  // Each channel is multiplied by the light and divided by 256: 200 x 128 / 256 = 100, or 0x64,
  // and 255 x 255 / 256 gives 254, or 0xFE.
  EXPECT_EQ(MultiplyColour(0xC8C8C8, {128, 128, 128}), 0x646464u);
  EXPECT_EQ(MultiplyColour(0xFFFFFF, {255, 255, 255}), 0xFEFEFEu) << "truncated, never rounded up";
  EXPECT_EQ(MultiplyColour(0x123456, {0, 0, 0}), 0u);
}

}  // namespace
