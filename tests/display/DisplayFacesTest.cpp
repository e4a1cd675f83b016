#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "display/FontsSubsystem.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/Text.h"
#include "resources/EmbeddedFontFiles.h"
#include "resources/ModuleResources.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/Picture.h"
#include "tests/support/TextTestSurface.h"

namespace {

using resources::FontFile;

// One of the module's faces opened with FreeType, measured in em.
class Face {
 public:
  explicit Face(FontFile file) {
    FT_Init_FreeType(&library_);
    const resources::FontFileBytes bytes = resources::EmbeddedFontFile(file);
    if (FT_New_Memory_Face(library_, bytes.bytes, static_cast<FT_Long>(bytes.size), 0, &face_) != 0) face_ = nullptr;
  }
  ~Face() {
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  bool is_open() const { return face_ != nullptr; }
  std::string family() const { return face_->family_name; }
  double em() const { return face_->units_per_EM; }
  const TT_OS2& os2() const { return *static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2)); }
  // The cell above the baseline, as the platform's text layout takes it.
  double ascent_em() const { return os2().usWinAscent / em(); }
  double average_width_em() const { return os2().xAvgCharWidth / em(); }
  double cell_em() const { return (os2().usWinAscent + os2().usWinDescent) / em(); }

  bool HasGlyph(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }
  double AdvanceEm(char32_t c) const {
    if (!Load(c)) return -1;
    return static_cast<double>(face_->glyph->metrics.horiAdvance) / em();
  }
  double TopEm(char32_t c) const {
    if (!Load(c)) return -1;
    return static_cast<double>(face_->glyph->metrics.horiBearingY) / em();
  }
  double BottomEm(char32_t c) const {
    if (!Load(c)) return -1;
    return static_cast<double>(face_->glyph->metrics.horiBearingY - face_->glyph->metrics.height) / em();
  }
  double WidestEm(const std::string& characters) const {
    double widest = 0;
    for (char c : characters) widest = std::max(widest, AdvanceEm(static_cast<unsigned char>(c)));
    return widest;
  }
  // The mean advance of every glyph that has one.
  double MeanAdvanceEm() const {
    double sum = 0;
    int count = 0;
    for (FT_Long index = 0; index < face_->num_glyphs; ++index) {
      if (FT_Load_Glyph(face_, static_cast<FT_UInt>(index), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      if (face_->glyph->metrics.horiAdvance <= 0) continue;
      sum += static_cast<double>(face_->glyph->metrics.horiAdvance);
      ++count;
    }
    return count > 0 ? sum / count / em() : 0;
  }

 private:
  bool Load(char32_t c) const {
    const FT_UInt index = FT_Get_Char_Index(face_, c);
    return index != 0 && FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0;
  }
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

const std::string kDigits = "0123456789";
const std::string kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct FaceRow {
  FontFile file;
  const char* family;
};

const FaceRow kFaces[] = {
    {FontFile::kEfisTo26, "KVZEFISfont_to26"},   {FontFile::kEfis28, "KVZEFISfont_28"},
    {FontFile::kEfis30To32, "KVZEFISfont_30_32"}, {FontFile::kEfis40, "KVZEFISfont_40"},
    {FontFile::kEfis, "KVZEFISfont"},             {FontFile::kArcdu, "KVZARCDUFont"},
    {FontFile::kFmsThin, "KVZFMSfont_thin"},      {FontFile::kFms, "KVZFMSfont"},
    {FontFile::kHudNormal, "KVZHUDFont_normal"},  {FontFile::kHudLarge, "KVZHUDFont_large"},
    {FontFile::kHudPanel, "KVZHUDpanel_font"},
};

TEST(DisplayFaces, EachFaceCarriesItsFaceNameAndEveryPrintableCharacter) {
  for (const FaceRow& row : kFaces) {
    const Face face(row.file);
    ASSERT_TRUE(face.is_open()) << row.family;
    EXPECT_EQ(face.family(), row.family);
    for (char32_t c = 0x21; c < 0x7F; ++c) EXPECT_TRUE(face.HasGlyph(c)) << row.family << " lacks " << char(c);
  }
}

TEST(DisplayFaces, DisplayCutsFitTheirDigitsAndCapitalsIntoTheScreensFixedPlaces) {
  // Given the five display cuts, whose readouts are laid out digit by digit
  for (FontFile file : {FontFile::kEfisTo26, FontFile::kEfis28, FontFile::kEfis30To32, FontFile::kEfis40,
                        FontFile::kEfis}) {
    const Face face(file);
    // Then no digit and no capital is wider than half an em (the navigation
    // display's light-wind "LGT/VAR" then clears the half range beside it)
    EXPECT_LE(face.WidestEm(kDigits), 0.50) << face.family();
    EXPECT_LE(face.WidestEm(kCapitals), 0.50) << face.family();
    // and a label over a unit a line below keeps its Q's tail near the baseline
    EXPECT_LE(-face.BottomEm('Q'), 0.03) << face.family();
    // and in a text asked for by its cell's height (the cabin screen's 9
    // units), a label's capitals stand more than a quarter unit clear of a
    // digit centred 10 units below the label's top.
    const double em = 9 / face.cell_em();
    const double label_foot = face.ascent_em() * em;
    const double digit_top = 10 - 4.5 + (face.ascent_em() - face.TopEm('2')) * em;
    EXPECT_GE(digit_top - label_foot, 0.25) << face.family();
  }
}

TEST(DisplayFaces, RadioUnitLabelsStackTwelveUnitsApartAndTheStandbyControlLineClearsTheChannelBelowIt) {
  const Face face(FontFile::kArcdu);
  const double cap_height_em = face.TopEm('H');
  // The labels "V", "H", "F" stand 12 units apart at 16.875 units: a capital fits in 0.70 em.
  EXPECT_LE(cap_height_em, 0.70);
  // "SBY CTL" at 20.25 units sits on its baseline; "CH1" at 16.875 units,
  // 13 units lower, has its capitals' tops at its cell's ascent less the
  // cap height. The first line's baseline stays above the second's tops.
  const double sby_baseline = face.ascent_em() * 20.25;
  const double channel_top = 13 + (face.ascent_em() - cap_height_em) * 16.875;
  EXPECT_LE(sby_baseline, channel_top);
  // Its frequencies, seven characters right-aligned in a 68-unit box at 19.125 units.
  EXPECT_LE(6 * face.WidestEm(kDigits) + face.AdvanceEm('.'), 68.0 / 19.125 - 1.0 / 3);
}

TEST(DisplayFaces, CduFacesAreMonospacedWithinTheTenUnitPitch) {
  for (FontFile file : {FontFile::kFmsThin, FontFile::kFms}) {
    const Face face(file);
    const double advance = face.AdvanceEm('0');
    EXPECT_LE(advance, 0.83) << face.family();
    for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_DOUBLE_EQ(face.AdvanceEm(c), advance) << face.family() << char(c);
    for (char32_t c : {U'\u00B0', U'q', U'w', U'm', U'a', U'y'}) EXPECT_DOUBLE_EQ(face.AdvanceEm(c), advance);
  }
}

TEST(DisplayFaces, HeadUpFacesKeepCapitalsWithinTheAverageWidthTheCanvasScalesBy) {
  for (FontFile file : {FontFile::kHudNormal, FontFile::kHudLarge, FontFile::kHudPanel}) {
    const Face face(file);
    // The canvas scales a text so that the face's average character width is
    // the width it asks for: that width is the mean advance, as the platform
    // defines it, and a capital is at most 1.22 of it.
    EXPECT_NEAR(face.average_width_em(), face.MeanAdvanceEm(), 1 / face.em()) << face.family();
    EXPECT_LE(face.WidestEm(kCapitals), 1.22 * face.average_width_em()) << face.family();
  }
}

// The special glyphs, each between two digits so that its cell shows, drawn
// large in green on black: the golden picture shows its shape. The picture
// is the ink's box, so that where the text layout starts a line (its
// padding) does not move it.
struct GlyphRow {
  const char* golden;
  const char* face;
  char16_t code;
};

const GlyphRow kGlyphs[] = {
    {"glyph_cdu_left_arrow", "KVZFMSfont", u'q'},
    {"glyph_cdu_right_arrow", "KVZFMSfont", u'w'},
    {"glyph_cdu_boxed_m", "KVZFMSfont", u'm'},
    {"glyph_cdu_at_or_above", "KVZFMSfont", u'a'},
    {"glyph_cdu_at_or_below", "KVZFMSfont", u'y'},
    {"glyph_cdu_degree", "KVZFMSfont_thin", u'\u00B0'},
    {"glyph_efis_hatched_blank", "KVZEFISfont", u'\u00A7'},
    {"glyph_efis_right_arrow", "KVZEFISfont_30_32", u'\u00E8'},
    {"glyph_efis_left_arrow", "KVZEFISfont_30_32", u'\u00E9'},
    {"glyph_hud_drum_blank", "KVZHUDFont_large", u'@'},
    {"glyph_hgs_panel_numeral_one", "KVZHUDpanel_font", u'q'},
    {"glyph_hgs_panel_edit_mark", "KVZHUDpanel_font", u'r'},
    {"glyph_hgs_panel_degree", "KVZHUDpanel_font", u's'},
    {"glyph_radio_change_mark", "Quartz", u'\u2206'},
};

void PrintTo(const GlyphRow& row, std::ostream* out) { *out << row.golden; }

class SpecialGlyph : public ::testing::TestWithParam<GlyphRow> {};

TEST_P(SpecialGlyph, DrawsItsShapeInADigitsCell) {
  // Given the module's faces registered, as at module load
  FontsSubsystem table;
  table.stringFormat = new gdiplus::StringFormat(0, 0);
  table.instance = resources::ModuleInstance();
  LoadEmbeddedFonts(table);
  const GlyphRow& row = GetParam();
  const std::u16string family_name(row.face, row.face + std::char_traits<char>::length(row.face));
  const gdiplus::FontFamily family(family_name.c_str());
  ASSERT_EQ(family.GetLastStatus(), gdiplus::Ok) << row.face;
  // An em of 42 pixels: a whole number of pixels in a sixth of it, so a
  // line's padding moves the glyphs by whole pixels.
  const gdiplus::Font font(&family, 42);

  // When the code is drawn between two digits
  TextTestSurface surface(160, 80);
  const char16_t text[] = {u'8', row.code, u'8', 0};
  gdiplus::DrawString(surface.dc(), {}, text, 3, font, 4, 4, nullptr, 0xFF00FF00);

  // Then the picture of the ink shows the special shape in the middle cell
  const RgbPicture drawn = PictureFromRgb555(surface.width(), surface.height(), surface.stride(), surface.bytes());
  int32_t left = drawn.width, top = drawn.height;
  for (int32_t y = 0; y < drawn.height; ++y)
    for (int32_t x = 0; x < drawn.width; ++x)
      if (drawn.At(x, y)[1] != 0) left = std::min(left, x), top = std::min(top, y);
  ASSERT_LT(left, drawn.width) << "nothing drawn";
  RgbPicture ink{100, 60, std::vector<uint8_t>(100 * 60 * 3, 0)};
  for (int32_t y = 0; y < ink.height; ++y)
    for (int32_t x = 0; x < ink.width; ++x) {
      const int32_t from_x = left + x - 2, from_y = top + y - 2;
      if (from_x >= 0 && from_y >= 0 && from_x < drawn.width && from_y < drawn.height)
        std::copy_n(drawn.At(from_x, from_y), 3, ink.At(x, y));
    }
  EXPECT_TRUE(MatchesGolden(row.golden, ink));
}

INSTANTIATE_TEST_SUITE_P(DisplayFaces, SpecialGlyph, ::testing::ValuesIn(kGlyphs),
                         [](const ::testing::TestParamInfo<GlyphRow>& info) {
                           return std::string(info.param.golden).substr(6);
                         });

}  // namespace
