/*
 * Exercises font lookup and text drawing in the GDI and GDI+ layers, which share one process-wide
 * registry of faces. Drawing tests paint on a 16-bit surface and judge the result by the box
 * around the inked pixels, by their number or by single pixels, mostly with a tolerance because
 * edges are antialiased. Where the chosen font matters, an observer collects a record of each
 * drawn line. The registry outlives each test and nothing here removes a face, so tests compare
 * its count before and after instead of expecting a fixed number.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "platform/graphics/FontFace.h"
#include "platform/graphics/FontFaces.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextRecords.h"
#include "platform/graphics/TextRender.h"
#include "resources/EmbeddedFontFiles.h"
#include "resources/ModuleResources.h"
#include "platform/win32/Resources.h"
#include "tests/support/TextTestSurface.h"

namespace {

using gdi::fonts::FaceRegistry;

constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);

// Records every line the text path draws while it lives.
class TextLog {
 public:
  TextLog() {
    // The callback holds this object's address, so the log must stay in place while it is
    // listening.
    gdi::fonts::SetTextObserver([this](const gdi::fonts::TextRecord& r) { records.push_back(r); });
  }
  // An empty observer takes over, so that text drawn later does not reach the destroyed log.
  ~TextLog() { gdi::fonts::SetTextObserver({}); }
  std::vector<gdi::fonts::TextRecord> records;
};

// A GDI font of the given cell height on a face name, selected into the
// surface while it lives.
class SelectedFont {
 public:
  // The surface that owns dc must outlive this object, because the destructor still uses dc; the
  // tests declare the surface first for that reason.
  SelectedFont(gdi::HDC dc, const char* face, int32_t height, int32_t weight = gdi::FW_NORMAL) : dc_(dc) {
    font_ = gdi::CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, gdi::DEFAULT_CHARSET, gdi::OUT_TT_ONLY_PRECIS,
                             gdi::CLIP_DEFAULT_PRECIS, gdi::ANTIALIASED_QUALITY, 0, face);
    previous_ = gdi::SelectObject(dc, font_);
  }
  ~SelectedFont() {
    // The earlier font goes back first, since in GDI an object must not be deleted while a device
    // context has it selected.
    gdi::SelectObject(dc_, previous_);
    EXPECT_TRUE(gdi::DeleteObject(font_));
  }
  // A copy would restore the selection and delete the same font a second time.
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  gdi::HDC dc_;
  gdi::HFONT font_;
  gdi::HGDIOBJ previous_;
};

resources::FontFileBytes DejaVuSans() { return resources::EmbeddedFontFile(resources::FontFile::kDejaVuSans); }

TEST(FaceRegistry, InstalledFacesAreTheEmbeddedDebianFiles) {
  // The rows cover a name that stands for another family, names in a different case, and a face
  // without a bold file, for which bold is null.
  const struct {
    const char* name;
    const char* family;
    bool has_bold_file;
  } kRows[] = {
      {"Arial", "Liberation Sans", true},
      {"arial", "Liberation Sans", true},
      {"Quartz", "KVZSevenSegment", false},
      {"DejaVu Sans", "DejaVu Sans", true},
      {"DEJAVU SANS MONO", "DejaVu Sans Mono", true},
  };
  for (const auto& row : kRows) {
    const auto found = FaceRegistry::Process().Find(row.name);
    ASSERT_TRUE(found.has_value()) << row.name;
    EXPECT_EQ(found->regular->family_name(), row.family) << row.name;
    EXPECT_EQ(found->bold != nullptr, row.has_bold_file) << row.name;
  }
}

TEST(FaceRegistry, UnknownNamesResolveToTheFallbackFace) {
  // Find() reports an unknown name as empty, while Resolve() still yields a usable face and marks
  // it as the fallback.
  EXPECT_FALSE(FaceRegistry::Process().Find("No Such Face").has_value());
  const gdi::fonts::ResolvedFace resolved = FaceRegistry::Process().Resolve("No Such Face");
  EXPECT_TRUE(resolved.is_fallback);
  EXPECT_EQ(resolved.regular->family_name(), "DejaVu Sans");
  EXPECT_NE(resolved.bold, nullptr);
}

TEST(FaceRegistry, MemoryFontIsFoundByItsResourceNameWhateverTheCaseAndOnlyOnce) {
  void* module = resources::ModuleInstance();
  win32::HRSRC found = win32::FindResourceA(module, 8968, "BINARY");
  ASSERT_NE(found, nullptr);
  const void* bytes = win32::LockResource(win32::LoadResource(module, found));
  uint32_t count = 0;
  ASSERT_NE(gdi::AddFontMemResourceEx(bytes, win32::SizeofResource(module, found), nullptr, &count), nullptr);
  EXPECT_EQ(count, 1u);
  // Taken after the first add, so the second add of the same bytes must leave it unchanged.
  const size_t names = FaceRegistry::Process().Count();
  for (const char* name : {"KVZHUDFont_normal", "KVZHUDfont_normal", "kvzhudfont_normal"})
    EXPECT_TRUE(FaceRegistry::Process().Find(name).has_value()) << name;

  // The module loaded again registers the same bytes under the same names.
  win32::LockResource(win32::LoadResource(module, found));
  // Adding known bytes again still returns a handle, although the registry gains no name.
  ASSERT_NE(gdi::AddFontMemResourceEx(bytes, win32::SizeofResource(module, found), nullptr, &count), nullptr);
  EXPECT_EQ(FaceRegistry::Process().Count(), names);
  // A resource is found by number and type together: the right number under another type is not
  // found, nor is another number under the right type.
  EXPECT_EQ(win32::FindResourceA(module, 8968, "TEXT"), nullptr);
  EXPECT_EQ(win32::FindResourceA(module, 8971, "BINARY"), nullptr);
}

TEST(FaceRegistry, FontsFreeTypeRefusesAreFailedAdds) {
  const resources::FontFileBytes file = DejaVuSans();
  // Starts like a real font but stops after a third of the file, whereas the second buffer is no
  // font from its first byte. Its pattern is computed, so each run sees the same bytes.
  std::vector<unsigned char> truncated(file.bytes, file.bytes + file.size / 3);
  std::vector<unsigned char> garbage(4096);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 37 + 11);
  const size_t names = FaceRegistry::Process().Count();
  for (const auto* bytes : {&truncated, &garbage}) {
    // Starts at 7 so that the 0 expected below can only come from the call itself.
    uint32_t count = 7;
    EXPECT_EQ(gdi::AddFontMemResourceEx(bytes->data(), static_cast<uint32_t>(bytes->size()), nullptr, &count), nullptr);
    EXPECT_EQ(count, 0u);
    gdiplus::PrivateFontCollection collection;
    EXPECT_NE(collection.AddMemoryFont(bytes->data(), static_cast<int32_t>(bytes->size())), gdiplus::Ok);
    EXPECT_EQ(collection.GetFamilyCount(), 0);
  }
  // A valid start cut to four bytes must fail too, here with no count pointer to write to.
  EXPECT_EQ(gdi::AddFontMemResourceEx(file.bytes, 4, nullptr, nullptr), nullptr);
  EXPECT_EQ(FaceRegistry::Process().Count(), names);
}

TEST(Windows1252, HighBytesAreReadAsTheCodePage) {
  // In this code page 0x80 is the euro sign U+20AC, 0x93 an opening quotation mark U+201C and 0x9F
  // is U+0178, while 0xE9 keeps its number. Reading the bytes as Latin-1 would get three of the
  // five wrong.
  const std::u32string decoded = gdi::fonts::DecodeWindows1252("A\x80\x93\xE9\x9F", 5);
  EXPECT_EQ(decoded, (std::u32string{U'A', 0x20AC, 0x201C, 0xE9, 0x178}));
}

TEST(GdiText, TextOutDrawsInTheTextColourInsideItsLineBox) {
  TextTestSurface surface(120, 40);
  SelectedFont font(surface.dc(), "DejaVu Sans", 20);
  gdi::SetTextColor(surface.dc(), kWhite);
  gdi::SIZE extent{};
  ASSERT_TRUE(gdi::GetTextExtentPoint32A(surface.dc(), "HH", 2, &extent));
  // A positive height asks for the cell height, not the em size, so the line is exactly 20 high.
  EXPECT_EQ(extent.cy, 20);
  ASSERT_TRUE(gdi::TextOutA(surface.dc(), 10, 5, "HH", 2));
  const auto box = surface.InkBox();
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_GE(box.left, 10);
  EXPECT_LE(box.right, 10 + extent.cx);
  EXPECT_GE(box.top, 5);
  EXPECT_LE(box.bottom, 5 + 20);
  // White is 0x7FFF with five bits per channel. The column after the leftmost is read because the
  // edge itself may be only partly covered.
  EXPECT_EQ(surface.Pixel(box.left + 1, (box.top + box.bottom) / 2), 0x7FFF);  // the stem is fully covered
}

TEST(GdiText, OpaqueModePaintsTheBackgroundBoxAndTransparentDoesNot) {
  TextTestSurface surface(80, 30);
  SelectedFont font(surface.dc(), "DejaVu Sans", 16);
  gdi::SetBkColor(surface.dc(), gdi::RGB(0, 0, 255));
  gdi::TextOutA(surface.dc(), 4, 4, "i", 1);
  // No mode has been set yet, so this also checks that a new surface starts out transparent.
  EXPECT_EQ(surface.Pixel(4, 4), 0);
  gdi::SetBkMode(surface.dc(), gdi::OPAQUE);
  gdi::TextOutA(surface.dc(), 4, 4, "i", 1);
  // Pure blue is 0x001F in five bits per channel. The box is one 16-pixel cell high from row 4, so
  // row 19 is the last painted and row 20 stays black.
  EXPECT_EQ(surface.Pixel(4, 4), 0x001F);
  EXPECT_EQ(surface.Pixel(4, 4 + 15), 0x001F);
  EXPECT_EQ(surface.Pixel(4, 4 + 16), 0);
}

TEST(GdiText, AlignmentPlacesTheMeasuredWidth) {
  TextTestSurface surface(200, 30);
  // The face does not exist, so alignment is checked with the fallback font.
  SelectedFont font(surface.dc(), "KVZ no such face", 18);
  gdi::SetTextColor(surface.dc(), kWhite);
  gdi::SIZE extent{};
  gdi::GetTextExtentPoint32A(surface.dc(), "WIND", 4, &extent);
  struct {
    uint32_t align;
    // With x = 100, left-aligned text is centred half its width to the right of 100, right-aligned
    // text half its width to the left. The tolerance allows for ink that does not fill the
    // measured width evenly.
    double expected_centre;
  } const kRows[] = {
      {gdi::TA_LEFT, 100 + extent.cx / 2.0},
      {gdi::TA_CENTER, 100},
      {gdi::TA_RIGHT, 100 - extent.cx / 2.0},
  };
  for (const auto& row : kRows) {
    surface.Clear();
    gdi::SetTextAlign(surface.dc(), row.align);
    gdi::TextOutA(surface.dc(), 100, 4, "WIND", 4);
    EXPECT_NEAR(surface.InkBox().CentreX(), row.expected_centre, 2.0) << "align " << row.align;
  }
}

TEST(GdiText, DrawTextCentresAndWrapsWordsInItsRectangle) {
  TextTestSurface surface(140, 80);
  SelectedFont font(surface.dc(), "DejaVu Sans", 14);
  gdi::SetTextColor(surface.dc(), kWhite);
  const char* text = "CABIN DOOR OPEN";
  gdi::RECT rect{10, 10, 110, 70};
  // DT_CALCRECT writes the measured size into the rectangle, so a copy is passed and rect stays
  // whole for the real drawing. It must also leave no ink.
  gdi::RECT measured = rect;
  EXPECT_EQ(gdi::DrawTextA(surface.dc(), text, -1, &measured, gdi::DT_CENTER | gdi::DT_WORDBREAK | gdi::DT_CALCRECT),
            28);
  EXPECT_LE(measured.right, 110);
  EXPECT_EQ(surface.InkCount(), 0);

  EXPECT_EQ(gdi::DrawTextA(surface.dc(), text, -1, &rect, gdi::DT_CENTER | gdi::DT_WORDBREAK), 28);
  // Lines are 14 high from y = 10, so the first takes rows 10 to 23 and the second 24 to 37. The
  // rectangle runs from 10 to 110, which puts both centres at 60.
  const auto first = surface.InkBox(10, 24);
  const auto second = surface.InkBox(24, 38);
  ASSERT_FALSE(first.IsEmpty());
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_NEAR(first.CentreX(), 60, 2.0);
  EXPECT_NEAR(second.CentreX(), 60, 2.0);
  EXPECT_LT(second.right - second.left, first.right - first.left);  // "OPEN" alone on the second line
  EXPECT_TRUE(surface.InkBox(38, 80).IsEmpty());
  surface.WritePng("drawtext_wrapped.png");
}

TEST(GdiText, DrawTextClipsToItsRectangleUnlessAskedNotTo) {
  TextTestSurface surface(120, 30);
  SelectedFont font(surface.dc(), "DejaVu Sans", 16);
  gdi::SetTextColor(surface.dc(), kWhite);
  gdi::RECT rect{10, 5, 30, 25};
  gdi::DrawTextA(surface.dc(), "WWWWWW", 6, &rect, gdi::DT_SINGLELINE);
  // The right side of a RECT is exclusive, so with right = 30 the last column that may hold ink is
  // 29.
  EXPECT_LE(surface.InkBox().right, 29);
  surface.Clear();
  gdi::DrawTextA(surface.dc(), "WWWWWW", 6, &rect, gdi::DT_SINGLELINE | gdi::DT_NOCLIP);
  EXPECT_GT(surface.InkBox().right, 60);
}

TEST(GdiText, AFontWidthScalesTheAdvances) {
  TextTestSurface surface(20, 20);
  gdi::SIZE extents[2] = {};
  for (int i = 0; i < 2; ++i) {
    // Widths 5 and 10 at one height: the advances must double, give or take a pixel of rounding,
    // while the line height stays.
    const gdi::HFONT font = gdi::CreateFontA(16, 5 * (i + 1), 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::DEFAULT_CHARSET, 0,
                                             0, 0, 0, "DejaVu Sans");
    const gdi::HGDIOBJ previous = gdi::SelectObject(surface.dc(), font);
    gdi::GetTextExtentPoint32A(surface.dc(), "ALT 2500", 8, &extents[i]);
    gdi::SelectObject(surface.dc(), previous);
    gdi::DeleteObject(font);
  }
  EXPECT_NEAR(extents[1].cx, 2 * extents[0].cx, 1);
  EXPECT_EQ(extents[0].cy, extents[1].cy);
}

TEST(GdiText, ExtremeFontSizesDrawWithoutTrouble) {
  TextTestSurface surface(40, 20);
  gdi::SetTextColor(surface.dc(), kWhite);
  // INT32_MIN has no positive counterpart in 32 bits and INT32_MAX overflows when scaled up, so
  // these sizes probe the arithmetic. Only the success of the call is checked, not the picture.
  for (const auto& [height, width] : {std::pair{INT32_MIN, INT32_MIN}, std::pair{INT32_MAX, 0}, std::pair{1, INT32_MAX}}) {
    const gdi::HFONT font = gdi::CreateFontA(height, width, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    const gdi::HGDIOBJ previous = gdi::SelectObject(surface.dc(), font);
    EXPECT_TRUE(gdi::TextOutA(surface.dc(), 0, 0, "W", 1));
    gdi::SelectObject(surface.dc(), previous);
    gdi::DeleteObject(font);
  }
}

TEST(GdiText, TheMappingScalesTextLikeEverythingElse) {
  TextTestSurface surface(100, 60);
  // The mode comes first because GDI ignores window and viewport extents in the fixed mapping
  // modes. 50 by 30 units on 100 by 60 pixels then doubles everything, so y = 2 lands on row 4.
  gdi::SetMapMode(surface.dc(), gdi::MM_ANISOTROPIC);
  gdi::SetWindowExtEx(surface.dc(), 50, 30, nullptr);
  gdi::SetViewportExtEx(surface.dc(), 100, 60, nullptr);
  SelectedFont font(surface.dc(), "DejaVu Sans", 20);
  gdi::SetTextColor(surface.dc(), kWhite);
  gdi::TextOutA(surface.dc(), 5, 2, "H", 1);
  const auto box = surface.InkBox();
  EXPECT_GE(box.top, 4);
  EXPECT_GT(box.bottom - box.top, 20);  // cap height of a 20-unit cell at twice the size
}

TEST(GdiPlusText, MeasureGivesTheAdvancePaddedBySixthsOfTheEmAndTheLineHeight) {
  const gdiplus::FontFamily family(u"DejaVu Sans");
  ASSERT_EQ(family.GetLastStatus(), gdiplus::Ok);
  const gdiplus::Font font(&family, 40, gdiplus::FontStyleRegular, gdiplus::UnitWorld);
  const gdiplus::StringFormat format(0, 0);
  gdiplus::TextBox one{}, two{}, none{};
  // If a is the advance of one P, one.width is a + 40/3 and two.width is 2a + 40/3. Twice the
  // first less the second leaves 40/3, about 13.33, whatever the advance.
  ASSERT_EQ(gdiplus::MeasureString(u"P", 1, font, {0, 0, 1000, 100}, &format, &one), gdiplus::Ok);
  // A length of -1 means the string runs to its terminator.
  gdiplus::MeasureString(u"PP", -1, font, {0, 0, 1000, 100}, &format, &two);
  gdiplus::MeasureString(u"", 0, font, {0, 0, 1000, 100}, &format, &none);
  // Each line carries a sixth of the em at each end once, however long.
  EXPECT_NEAR(2 * one.width - two.width, 40.0 / 3, 1e-3);
  const auto& face = *FaceRegistry::Process().Find("DejaVu Sans")->regular;
  // Font units become pixels by the factor 40 / units_per_em, as a GDI+ size is the em and not the
  // cell height. Empty text gets no padding at all, hence width 0.
  EXPECT_NEAR(one.width, 40 * face.Glyph(U'P', false)->advance / face.units_per_em() + 40.0 / 3, 1e-3);
  EXPECT_EQ(none.width, 0);
  EXPECT_NEAR(one.height, 40 * (face.ascent() + face.descent()) / face.units_per_em(), 1e-3);
  EXPECT_EQ(one.x, 0);
  EXPECT_EQ(one.y, 0);
}

TEST(GdiPlusText, DrawStringPutsTheGlyphsAPaddingInAndTheBaselineOneAscentBelowThePoint) {
  TextTestSurface surface(100, 60);
  const gdiplus::FontFamily family(u"DejaVu Sans");
  const gdiplus::Font font(&family, 30);
  ASSERT_EQ(gdiplus::DrawString(surface.dc(), {}, u"H", 1, font, 10, 8, nullptr, 0xFFFFFFFF), gdiplus::Ok);
  const auto& face = *FaceRegistry::Process().Find("DejaVu Sans")->regular;
  // The H stands on the baseline, so its lowest inked row is the one just above it; that is why 1
  // is added to box.bottom below.
  const double baseline = 8 + 30 * face.ascent() / face.units_per_em();
  const auto box = surface.InkBox();
  EXPECT_NEAR(box.bottom + 1, baseline, 1.0);
  // The stem of the H starts its side bearing after the padding of 5.
  const double bearing = 30 * face.Glyph(U'H', false)->bounds.x1 / face.units_per_em();
  EXPECT_NEAR(box.left, 10 + 5 + bearing, 1.0);

  // A world transform moves it as it moves every other drawing.
  surface.Clear();
  // The last two of the six numbers are the offset, so this moves the text 40 to the right and
  // nothing else.
  gdiplus::DrawString(surface.dc(), {1, 0, 0, 1, 40, 0}, u"H", 1, font, 10, 8, nullptr, 0xFFFFFFFF);
  EXPECT_NEAR(surface.InkBox().left, box.left + 40, 1);
}

TEST(GdiPlusText, AlphaZeroAndFamiliesNotFoundDrawNothing) {
  TextTestSurface surface(60, 40);
  const gdiplus::FontFamily family(u"DejaVu Sans");
  const gdiplus::Font font(&family, 20);
  // The top byte of the colour is alpha. Fully transparent text counts as drawn and returns Ok,
  // unlike the missing family below.
  EXPECT_EQ(gdiplus::DrawString(surface.dc(), {}, u"H", 1, font, 5, 5, nullptr, 0x00FFFFFF), gdiplus::Ok);
  EXPECT_EQ(surface.InkCount(), 0);

  const gdiplus::FontFamily missing(u"No Such Family");
  EXPECT_EQ(missing.GetLastStatus(), gdiplus::FontFamilyNotFound);
  // The font takes over the status of its family, and drawing with it then fails instead of
  // falling back to another face, as GDI text does above.
  const gdiplus::Font unusable(&missing, 20);
  EXPECT_EQ(unusable.GetLastStatus(), gdiplus::FontFamilyNotFound);
  EXPECT_NE(gdiplus::DrawString(surface.dc(), {}, u"H", 1, unusable, 5, 5, nullptr, 0xFFFFFFFF), gdiplus::Ok);
  EXPECT_EQ(surface.InkCount(), 0);
}

TEST(GdiPlusText, GlyphsMissingFromTheSevenSegmentFaceComeFromTheFallback) {
  TextTestSurface surface(200, 40);
  TextLog log;
  const gdiplus::FontFamily quartz(u"Quartz");
  const gdiplus::Font font(&quartz, 20);
  // Guards the premise: if the face had an '@', no fallback would be needed and the rest would
  // prove nothing.
  ASSERT_FALSE(FaceRegistry::Process().Find("Quartz")->regular->HasGlyph(U'@'));
  gdiplus::DrawString(surface.dc(), {}, u"12@", -1, font, 2, 2, nullptr, 0xFFFFFFFF);
  // One record stands for the whole string although two faces drew it; the families are listed in
  // the order they were needed.
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(log.records[0].requested_face, "Quartz");
  EXPECT_EQ(log.records[0].text, "12@");
  EXPECT_EQ(log.records[0].used_families, (std::vector<std::string>{"KVZSevenSegment", "DejaVu Sans"}));
  // The '@' has ink of its own beyond the digits.
  gdiplus::TextBox digits{};
  gdiplus::MeasureString(u"12", 2, font, {0, 0, 1000, 100}, nullptr, &digits);
  // Text starts at x = 2 and the measured width already includes the padding at both ends, so ink
  // further right can only belong to the '@'.
  EXPECT_GT(surface.InkBox().right, 2 + digits.width + 2);
}

TEST(GdiPlusText, BoldUsesTheBoldFileOrAnEmboldenedOutline) {
  TextLog log;
  for (const char16_t* name : {u"DejaVu Sans", u"Quartz"}) {
    const gdiplus::FontFamily family(name);
    // Indexed by style: FontStyleRegular is 0 and FontStyleBold is 1.
    int ink[2] = {};
    for (int style : {gdiplus::FontStyleRegular, gdiplus::FontStyleBold}) {
      // A fresh surface per style keeps the ink of one from being counted with the other.
      TextTestSurface surface(200, 40);
      const gdiplus::Font font(&family, 24, style);
      gdiplus::DrawString(surface.dc(), {}, u"1234", 4, font, 2, 2, nullptr, 0xFFFFFFFF);
      ink[style] = surface.InkCount();
    }
    // Bold must have over a tenth more ink, be it from a bold file (DejaVu Sans) or a thickened
    // outline (Quartz, which has none).
    EXPECT_GT(ink[1], ink[0] * 11 / 10) << family.Name();
  }
  // Two families in two styles give four records, so index 1 is DejaVu Sans in bold.
  ASSERT_EQ(log.records.size(), 4u);
  EXPECT_TRUE(log.records[1].is_bold);
  EXPECT_EQ(log.records[1].used_families, std::vector<std::string>{"DejaVu Sans"});
}

}  // namespace
