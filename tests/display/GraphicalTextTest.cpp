#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextRecords.h"
#include "resources/ModuleResources.h"
#include "tests/support/TextTestSurface.h"

namespace {

class TextLogForSlot {
 public:
  TextLogForSlot() {
    gdi::fonts::SetTextObserver([this](const gdi::fonts::TextRecord& r) { records.push_back(r); });
  }
  ~TextLogForSlot() { gdi::fonts::SetTextObserver({}); }
  std::vector<gdi::fonts::TextRecord> records;
};

// The drawing object with the alpha mask a display entry sets, the font
// table, and a picture to draw into.
class GraphicalTextTest : public ::testing::Test {
 protected:
  GraphicalTextTest() : surface_(400, 60) {
    graphics_.alphaMask = 0xFF000000;
    table_.stringFormat = new gdiplus::StringFormat(0, 0);
    table_.instance = resources::ModuleInstance();
    LoadEmbeddedFonts(table_);
  }
  gdiplus::Graphics* Target() { return &target_; }

  GraphicalSubsystem graphics_;
  FontsSubsystem table_;
  TextTestSurface surface_;
  gdiplus::Graphics target_{surface_.dc()};
};

TEST(GraphicalSubsystemColour, ScaleColourKeepsFiveBitsPerChannelAndTheMask) {
  GraphicalSubsystem graphics;
  graphics.alphaMask = 0xFF000000;
  const struct {
    int32_t brightness;
    uint32_t colour;
    uint32_t expected;
  } kRows[] = {
      {255, 0xFFFFFF, 0xFFF8F8F8},
      {128, 0xFD334E, 0xFF781820},
      {0, 0x8BFDED, 0xFF000000},
  };
  for (const auto& row : kRows) {
    graphics.brightness = row.brightness;
    EXPECT_EQ(graphics.ScaleColour(row.colour), row.expected) << std::hex << row.colour;
    EXPECT_EQ(graphics.ScaleColourRgb(row.colour), row.expected & 0xFFFFFF) << std::hex << row.colour;
  }
}

TEST(GraphicalSubsystemFonts, TheElevenGdiFontSlotsAreMadeAtConstruction) {
  GraphicalSubsystem graphics;
  const struct {
    const char* face;
    int32_t height, width, weight;
    uint8_t pitch_and_family;
  } kSlots[] = {
      {"KVZEFISfont", 15, 7, 400, 0x30}, {"KVZEFISfont", 13, 7, 400, 0x30}, {"KVZEFISfont", 11, 5, 400, 0x30},
      {"KVZEFISfont", 10, 5, 400, 0x30}, {"KVZEFISfont", 8, 0, 400, 0x30},  {"KVZEFISfont", 12, 5, 400, 0x30},
      {"KVZEFISfont", 11, 5, 400, 0x30}, {"KVZEFISfont", 9, 4, 700, 0x30},  {"Arial", 16, 0, 400, 0x30},
      {"Arial", 13, 0, 400, 0x30},       {"Quartz", 17, 0, 400, 0},
  };
  for (size_t i = 0; i < std::size(kSlots); ++i) {
    gdi::LOGFONTA font{};
    ASSERT_TRUE(gdi::GetObjectA(graphics.fonts[i], &font)) << "slot " << i;
    EXPECT_STREQ(font.lfFaceName, kSlots[i].face) << "slot " << i;
    EXPECT_EQ(font.lfHeight, kSlots[i].height) << "slot " << i;
    EXPECT_EQ(font.lfWidth, kSlots[i].width) << "slot " << i;
    EXPECT_EQ(font.lfWeight, kSlots[i].weight) << "slot " << i;
    EXPECT_EQ(font.lfPitchAndFamily, kSlots[i].pitch_and_family) << "slot " << i;
    EXPECT_EQ(font.lfQuality, gdi::CLEARTYPE_NATURAL_QUALITY) << "slot " << i;
  }
}

TEST_F(GraphicalTextTest, AlignmentPutsTheTextStartEndOrCentreAtX) {
  const gdiplus::Font* font = table_.Font(18);
  gdiplus::TextBox box{};
  gdiplus::MeasureString(u"FL240", 5, *font, {0, 0, 1000, 100}, nullptr, &box);
  const struct {
    uint8_t alignment;
    double expected_centre;
  } kRows[] = {{0, 200 + box.width / 2}, {1, 200 - box.width / 2}, {2, 200}, {7, 200 + box.width / 2}};
  for (const auto& row : kRows) {
    surface_.Clear();
    graphics_.DrawText(Target(), font, u"FL240", 5, 200, 2, 0xFFFFFF, row.alignment, 0);
    EXPECT_NEAR(surface_.InkBox().CentreX(), row.expected_centre, 2.5) << "alignment " << int{row.alignment};
  }
}

TEST_F(GraphicalTextTest, NearlyBlackBackgroundDrawsABlackBoxOfTheMeasuredSize) {
  gdi::ClearBitmap(surface_.dc(), gdi::RGB(255, 255, 255));
  const gdiplus::Font* font = table_.Font(26);
  gdiplus::TextBox box{};
  gdiplus::MeasureString(u"123", 3, *font, {0, 0, 1000, 100}, nullptr, &box);
  graphics_.DrawText(Target(), font, u"123", 3, 10.7f, 5.2f, 0x00FF00, 0, 0x000001);
  EXPECT_EQ(surface_.Pixel(10, 5), 0);  // the box starts at the truncated point
  EXPECT_EQ(surface_.Pixel(9, 5), 0x7FFF);
  EXPECT_EQ(surface_.Pixel(10 + static_cast<int>(box.width) - 1, 5 + static_cast<int>(box.height) - 1), 0);
  EXPECT_EQ(surface_.Pixel(10 + static_cast<int>(box.width) + 1, 5), 0x7FFF);
}

TEST_F(GraphicalTextTest, TheBackgroundBoxMovesWithTheAlignedText) {
  const gdiplus::Font* font = table_.Font(26);
  gdiplus::TextBox box{};
  gdiplus::MeasureString(u"88", 2, *font, {0, 0, 1000, 100}, nullptr, &box);
  for (uint8_t alignment : {1, 2}) {
    surface_.Clear();
    graphics_.DrawText(Target(), font, u"88", 2, 200, 5, 0x00FF00, alignment, 0xFFFFFF);
    const float x = alignment == 1 ? 200 - box.width : 200 - box.width / 2;
    // The box's top row holds no glyph: it starts at the truncated aligned x
    // and is as wide as the truncated measure.
    const int32_t left = static_cast<int32_t>(x);
    const int32_t right = left + static_cast<int32_t>(box.width) - 1;
    EXPECT_EQ(surface_.InkBox().left, left) << "alignment " << int{alignment};
    EXPECT_EQ(surface_.Pixel(left, 5), 0x7FFF) << "white box, scaled to five bits";
    EXPECT_EQ(surface_.Pixel(right, 5), 0x7FFF) << "alignment " << int{alignment};
    EXPECT_EQ(surface_.Pixel(right + 1, 5), 0) << "alignment " << int{alignment};
  }
}

TEST_F(GraphicalTextTest, NothingIsDrawnBeforeTheAlphaMaskOrForNoCharacters) {
  graphics_.alphaMask = 0;
  graphics_.DrawText(Target(), table_.Font(19), u"TOD", 3, 10, 5, 0xFFFFFF, 0, 0xFFFFFF);
  EXPECT_EQ(surface_.InkCount(), 0);
  graphics_.alphaMask = 0xFF000000;
  graphics_.DrawTextN(Target(), table_.Font(19), "TOD", 0, 10, 5, 0xFFFFFF, 0, 0);
  EXPECT_EQ(surface_.InkCount(), 0);
  graphics_.DrawTextN(Target(), table_.Font(19), "TOD", 3, 10, 5, 0xFFFFFF, 0, 0);
  EXPECT_GT(surface_.InkCount(), 0);
}

TEST_F(GraphicalTextTest, LongerCountsAreCutTo255CharactersAndBadOnesDrawNothing) {
  const std::string text(300, 'A');
  gdi::CallRecorder recorder;
  target_.AttachRecorder(&recorder);
  graphics_.DrawTextN(Target(), table_.Font(19), text.c_str(), 300, 0, 5, 0xFFFFFF, 0, 0);
  graphics_.DrawTextN(Target(), table_.Font(19), text.c_str(), -5, 0, 5, 0xFFFFFF, 0, 0);
  graphics_.DrawTextN(Target(), table_.Font(19), nullptr, 3, 0, 5, 0xFFFFFF, 0, 0);
  target_.AttachRecorder(nullptr);
  std::vector<size_t> lengths;
  for (const gdi::CallRecord& r : recorder.records)
    if (r.has_text) lengths.push_back(r.text.text.size());
  ASSERT_FALSE(lengths.empty());
  EXPECT_EQ(lengths.front(), 255u);
  for (size_t i = 1; i < lengths.size(); ++i) EXPECT_EQ(lengths[i], 0u) << "call " << i;
}

TEST_F(GraphicalTextTest, GdiSlotsMadeBeforeTheFaceWasRegisteredDrawWithIt) {
  // The drawing object's fonts exist before the font table registers
  // "KVZEFISfont"; selecting one now draws with the embedded face.
  gdi::SetTextColor(surface_.dc(), gdi::RGB(255, 255, 255));
  const gdi::HGDIOBJ previous = gdi::SelectObject(surface_.dc(), graphics_.fonts[5]);
  gdi::SIZE extent{};
  gdi::GetTextExtentPoint32A(surface_.dc(), "PACK", 4, &extent);
  TextLogForSlot log;
  gdi::TextOutA(surface_.dc(), 5, 5, "PACK", 4);
  EXPECT_GT(surface_.InkCount(), 0);
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(log.records[0].resolved_face, "KVZEFISfont");
  EXPECT_EQ(extent.cy, 12);
  gdi::SelectObject(surface_.dc(), previous);
}

}  // namespace
