#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/FontsSubsystem.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/FontFaces.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/Text.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Resources.h"
#include "resources/EmbeddedFontFiles.h"
#include "resources/ModuleResources.h"

namespace {

// The font table as the base object builds it, for a module of the given
// instance handle.
std::unique_ptr<FontsSubsystem> BuildTable(void* instance) {
  auto table = std::make_unique<FontsSubsystem>();
  table->stringFormat = new gdiplus::StringFormat(0, 0);
  table->instance = instance;
  LoadEmbeddedFonts(*table);
  return table;
}

TEST(FontsSubsystem, GdiPlusCellsHoldTheFacesSizesAndStylesOfTheTable) {
  win32::ClearRecordedMessageBoxes();
  const auto table = BuildTable(resources::ModuleInstance());
  struct Row {
    int cell;
    const char* family;
    double em_size;
    int style;
  };
  // Pairs: the size-tuned cut first, the generic cut second. 16/17 are size
  // 28 and 18/19 size 26: the pairs do not ascend there.
  const Row kRows[] = {
      {12, "KVZEFISfont_to26", 22 * 1.65, gdiplus::FontStyleRegular},
      {13, "KVZEFISfont", 22 * 1.65, gdiplus::FontStyleRegular},
      {14, "KVZEFISfont_to26", 24 * 1.65, gdiplus::FontStyleRegular},
      {15, "KVZEFISfont", 24 * 1.65, gdiplus::FontStyleRegular},
      {16, "KVZEFISfont_28", 28 * 1.65, gdiplus::FontStyleRegular},
      {17, "KVZEFISfont", 28 * 1.65, gdiplus::FontStyleRegular},
      {18, "KVZEFISfont_to26", 26 * 1.65, gdiplus::FontStyleRegular},
      {19, "KVZEFISfont", 26 * 1.65, gdiplus::FontStyleRegular},
      {20, "KVZEFISfont_30_32", 30 * 1.65, gdiplus::FontStyleRegular},
      {21, "KVZEFISfont", 30 * 1.65, gdiplus::FontStyleRegular},
      {22, "KVZEFISfont_30_32", 32 * 1.65, gdiplus::FontStyleRegular},
      {23, "KVZEFISfont", 32 * 1.65, gdiplus::FontStyleRegular},
      {24, "KVZEFISfont_40", 40 * 1.65, gdiplus::FontStyleRegular},
      {25, "KVZEFISfont", 40 * 1.65, gdiplus::FontStyleRegular},
      {26, "KVZARCDUFont", 16.875, gdiplus::FontStyleRegular},
      {27, "KVZARCDUFont", 19.125, gdiplus::FontStyleRegular},
      {28, "KVZARCDUFont", 20.25, gdiplus::FontStyleRegular},
      {29, "Arial", 15, gdiplus::FontStyleBold},
      {30, "Arial", 17, gdiplus::FontStyleBold},
      {31, "KVZEFISfont", 20, gdiplus::FontStyleRegular},
      {32, "KVZHUDpanel_font", 16.884, gdiplus::FontStyleRegular},
  };
  for (const Row& row : kRows) {
    const gdiplus::Font* font = table->Font(row.cell);
    ASSERT_NE(font, nullptr) << "cell " << row.cell;
    EXPECT_EQ(font->GetLastStatus(), gdiplus::Ok) << "cell " << row.cell;
    EXPECT_EQ(font->FamilyName(), row.family) << "cell " << row.cell;
    EXPECT_FLOAT_EQ(font->GetSize(), static_cast<float>(row.em_size)) << "cell " << row.cell;
    EXPECT_EQ(font->GetStyle(), row.style) << "cell " << row.cell;
    EXPECT_EQ(font->GetUnit(), gdiplus::UnitWorld) << "cell " << row.cell;
  }
  EXPECT_EQ(table->Font(11), nullptr);
  EXPECT_EQ(table->Font(33), nullptr);
  EXPECT_TRUE(win32::RecordedMessageBoxes().empty());
}

TEST(FontsSubsystem, GdiCellsAreCreatedAsTheTableGivesThem) {
  const auto table = BuildTable(resources::ModuleInstance());
  struct Row {
    int cell;
    const char* face;
    int32_t height;
    uint8_t out_precision;
  };
  const Row kRows[] = {
      {0, "KVZEFISfont_40", 60, 0},    {1, "KVZEFISfont_30_32", 48, 0}, {2, "KVZEFISfont_30_32", 48, 0},
      {3, "KVZEFISfont_30_32", 45, 0}, {4, "KVZEFISfont_28", 42, 0},    {5, "KVZEFISfont_to26", 39, 0},
      {6, "KVZEFISfont_to26", 36, 0},  {7, "KVZFMSfont_thin", 12, 7},   {8, "KVZFMSfont", 14, 7},
      {9, "KVZHUDFont_normal", 20, 7}, {10, "KVZHUDFont_large", 22, 7}, {11, "KVZHUDpanel_font", 21, 7},
  };
  for (const Row& row : kRows) {
    gdi::LOGFONTA font{};
    ASSERT_TRUE(gdi::GetObjectA(table->GdiFont(row.cell), &font)) << "cell " << row.cell;
    EXPECT_STREQ(font.lfFaceName, row.face) << "cell " << row.cell;
    EXPECT_EQ(font.lfHeight, row.height) << "cell " << row.cell;
    EXPECT_EQ(font.lfWidth, 0) << "cell " << row.cell;
    EXPECT_EQ(font.lfWeight, 400) << "cell " << row.cell;
    EXPECT_EQ(font.lfOutPrecision, row.out_precision) << "cell " << row.cell;
    EXPECT_EQ(font.lfQuality, gdi::ANTIALIASED_QUALITY) << "cell " << row.cell;
    EXPECT_EQ(font.lfCharSet, gdi::DEFAULT_CHARSET) << "cell " << row.cell;
    EXPECT_EQ(font.lfPitchAndFamily, 0) << "cell " << row.cell;
  }
}

TEST(FontsSubsystem, FacesRegisteredOnlyInMemoryAreFoundByNameWhateverTheCase) {
  const auto table = BuildTable(resources::ModuleInstance());
  const gdi::fonts::FaceRegistry& registry = gdi::fonts::FaceRegistry::Process();
  // The vector canvas asks for the head-up faces by name; no GDI+ cell of
  // them is drawn with, the GDI registration alone makes them known.
  for (const char* name : {"KVZHUDpanel_font", "kvzhudpanel_FONT", "KVZHUDfont_normal", "KVZHUDFont_large",
                           "KVZFMSfont", "KVZFMSfont_thin", "KVZEFISfont_to26"}) {
    const auto found = registry.Find(name);
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_FALSE(found->is_fallback) << name;
  }
  // The radio control unit face is only in its private collection.
  EXPECT_FALSE(registry.Find("KVZARCDUFont").has_value());
  EXPECT_EQ(registry.Find("KVZFMSfont")->regular->family_name(), "KVZFMSfont");
}

TEST(FontsSubsystem, LoadingTheTableAgainDoesNotGrowTheRegistry) {
  auto first = BuildTable(resources::ModuleInstance());
  const size_t names = gdi::fonts::FaceRegistry::Process().Count();
  first.reset();
  const auto second = BuildTable(resources::ModuleInstance());
  EXPECT_EQ(gdi::fonts::FaceRegistry::Process().Count(), names);
  EXPECT_EQ(second->Font(18)->GetLastStatus(), gdiplus::Ok);
}

TEST(FontsSubsystem, WithoutArialTheStandbyCellsAreTheSansSerifFamilyInBold) {
  gdi::fonts::FaceRegistry::Process().Forget("Arial");
  const auto table = BuildTable(resources::ModuleInstance());
  gdi::fonts::FaceRegistry::Process().SeedInstalledFaces();
  for (const auto& [cell, size] : {std::pair{29, 15.0f}, std::pair{30, 17.0f}}) {
    const gdiplus::Font* font = table->Font(cell);
    EXPECT_EQ(font->GetLastStatus(), gdiplus::Ok);
    EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
    EXPECT_EQ(font->GetStyle(), gdiplus::FontStyleBold);
    EXPECT_EQ(font->GetSize(), size);
  }
}

TEST(FontsSubsystem, BrokenFontResourcesShowTheMessageAndTheStartUpGoesOn) {
  const resources::FontFileBytes good = resources::EmbeddedFontFile(resources::FontFile::kDejaVuSans);
  std::vector<unsigned char> truncated(good.bytes, good.bytes + 3000);
  std::vector<unsigned char> garbage(2000, 0xA5);
  // 8960 cut short, 8964 not a font, 8961 sound; the others missing.
  const win32::ResourceRecord records[] = {
      {8960, "BINARY", truncated.data(), static_cast<uint32_t>(truncated.size()), "Broken_to26"},
      {8961, "BINARY", good.bytes, static_cast<uint32_t>(good.size), "Sound_28"},
      {8964, "BINARY", garbage.data(), static_cast<uint32_t>(garbage.size()), "Broken_generic"},
  };
  char module = 0;
  win32::SetModuleResources(&module, records, std::size(records));
  win32::ClearRecordedMessageBoxes();
  {
    const auto table = BuildTable(&module);
    const auto boxes = win32::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
      EXPECT_EQ(box.text, "Gdiplus::Font add fails");
      EXPECT_EQ(box.caption, "Error");
      EXPECT_EQ(box.type, win32::MB_OK);
    }
    EXPECT_NE(table->Collection(35)->GetLastStatus(), gdiplus::Ok);
    EXPECT_EQ(table->Collection(36)->GetLastStatus(), gdiplus::Ok);
    EXPECT_EQ(table->Collection(36)->GetFamilyCount(), 1);
    // Fonts of a family that was not obtained exist and draw nothing.
    for (int cell : {12, 13, 26, 31, 32}) {
      ASSERT_NE(table->Font(cell), nullptr) << cell;
      EXPECT_NE(table->Font(cell)->GetLastStatus(), gdiplus::Ok) << cell;
    }
    EXPECT_EQ(table->Font(16)->GetLastStatus(), gdiplus::Ok);
    EXPECT_EQ(table->Font(29)->GetLastStatus(), gdiplus::Ok);
    EXPECT_FALSE(gdi::fonts::FaceRegistry::Process().Find("Broken_to26").has_value());
    EXPECT_TRUE(gdi::fonts::FaceRegistry::Process().Find("Sound_28").has_value());
  }
  win32::SetModuleResources(&module, nullptr, 0);
  win32::ClearRecordedMessageBoxes();
}

TEST(FontsSubsystem, ReleaseEmptiesEveryFontCell) {
  const size_t objects_before = gdi::LiveObjectCount();
  auto table = BuildTable(resources::ModuleInstance());
  EXPECT_EQ(gdi::LiveObjectCount(), objects_before + FontsSubsystem::kGdiCellCount);
  table->ReleaseFonts();
  EXPECT_EQ(gdi::LiveObjectCount(), objects_before);
  for (int cell = 0; cell <= FontsSubsystem::kLastGdiPlusCell; ++cell) {
    EXPECT_FALSE(table->GdiFont(cell)) << cell;
    EXPECT_EQ(table->Font(cell), nullptr) << cell;
  }
  EXPECT_NE(table->Collection(41), nullptr);
  table->ReleaseFonts();  // a second release finds nothing to free
}

}  // namespace
