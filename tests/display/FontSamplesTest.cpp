#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/FontsSubsystem.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/Rgb555.h"
#include "platform/graphics/Text.h"
#include "resources/ModuleResources.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TextTestSurface.h"

namespace {

// A sample line in every face of the font table, so that a person can judge
// the faces; the committed picture catches changes in the text path.
// KVZ_UPDATE_GOLDEN=1 writes a new picture into the source tree.
constexpr int32_t kPictureWidth = 560;
constexpr int32_t kPictureHeight = 480;
// Logical window the samples are laid out in; the mapping shrinks it, as the
// display surfaces map their windows onto smaller pictures (here 2 : 5).
constexpr int32_t kWindowWidth = 1400;
constexpr int32_t kWindowHeight = 1200;

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::vector<uint8_t> ToRgb(const TextTestSurface& surface) {
  std::vector<uint8_t> rgb;
  for (int32_t y = 0; y < surface.height(); ++y)
    for (int32_t x = 0; x < surface.width(); ++x) {
      const gdi::COLORREF c = gdi::FromRgb555(surface.Pixel(x, y));
      rgb.insert(rgb.end(), {gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)});
    }
  return rgb;
}

bool ReadRgb(const std::string& path, int32_t width, int32_t height, std::vector<uint8_t>* rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  if (static_cast<int32_t>(image.width) != width || static_cast<int32_t>(image.height) != height) {
    png_image_free(&image);
    return false;
  }
  rgb->resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

TEST(FontSamples, EveryFaceOfTheTableDrawsItsSampleLineAsTheGoldenPicture) {
  FontsSubsystem table;
  table.stringFormat = new gdiplus::StringFormat(0, 0);
  table.instance = resources::ModuleInstance();
  LoadEmbeddedFonts(table);

  TextTestSurface surface(kPictureWidth, kPictureHeight);
  gdi::SetMapMode(surface.dc(), gdi::MM_ANISOTROPIC);
  gdi::SetWindowExtEx(surface.dc(), kWindowWidth, kWindowHeight, nullptr);
  gdi::SetViewportExtEx(surface.dc(), kPictureWidth, kPictureHeight, nullptr);

  float y = 4;
  for (int cell = FontsSubsystem::kFirstGdiPlusCell; cell <= FontsSubsystem::kLastGdiPlusCell; ++cell) {
    const gdiplus::Font* font = table.Font(cell);
    const std::u16string line = Widen(std::to_string(cell) + " " + font->FamilyName() + " FL240 118.30 -5");
    gdiplus::DrawString(surface.dc(), {}, line.c_str(), static_cast<int32_t>(line.size()), *font, 8, y, nullptr,
                        0xFFF8F8F8);
    gdiplus::TextBox box{};
    gdiplus::MeasureString(line.c_str(), -1, *font, {0, 0, 1000, 100}, nullptr, &box);
    y += box.height;
  }
  // The CDU's GDI characters and the clocks' seven-segment face.
  gdi::SetTextColor(surface.dc(), gdi::RGB(0, 255, 0));
  const gdi::HGDIOBJ previous = gdi::SelectObject(surface.dc(), table.GdiFont(8));
  gdi::TextOutA(surface.dc(), 8, static_cast<int32_t>(y), "8 KVZFMSfont <INDEX  1/2 \xB0", 26);
  gdi::SelectObject(surface.dc(), table.GdiFont(7));
  gdi::TextOutA(surface.dc(), 500, static_cast<int32_t>(y) + 2, "7 KVZFMSfont_thin", 17);
  gdi::SelectObject(surface.dc(), previous);
  const gdiplus::FontFamily quartz(u"Quartz");
  const gdiplus::Font clock(&quartz, 34);
  gdiplus::DrawString(surface.dc(), {}, u"12:45 Quartz", -1, clock, 8, y + 20, nullptr, 0xFFFFD745);

  surface.WritePng("font_samples.png");
  const std::string golden = std::string(SourceDir()) + "/tests/fixtures/text/font_samples.png";
  if (std::getenv("KVZ_UPDATE_GOLDEN") != nullptr) {
    surface.WritePng(golden);
    GTEST_SKIP() << "golden picture written to " << golden;
  }
  std::vector<uint8_t> expected;
  ASSERT_TRUE(ReadRgb(golden, kPictureWidth, kPictureHeight, &expected)) << golden;
  const std::vector<uint8_t> actual = ToRgb(surface);
  ASSERT_EQ(actual.size(), expected.size());
  // Anti-aliased edges may shift with a FreeType or AGG update; a pixel
  // counts as changed only past a quarter of the range, and a few may.
  constexpr int kChannelTolerance = 64;
  constexpr double kChangedShare = 0.003;
  size_t changed = 0;
  for (size_t i = 0; i < actual.size(); i += 3) {
    bool differs = false;
    for (size_t c = 0; c < 3; ++c) differs |= std::abs(int{actual[i + c]} - int{expected[i + c]}) > kChannelTolerance;
    changed += differs;
  }
  EXPECT_LE(static_cast<double>(changed), kChangedShare * kPictureWidth * kPictureHeight)
      << changed << " pixels differ from " << golden << "; the new picture is font_samples.png in the test folder";
}

}  // namespace
