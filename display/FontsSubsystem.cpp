#include "display/FontsSubsystem.h"

#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/Text.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Resources.h"

namespace {

constexpr const char* kFontResourceType = "BINARY";

// Resources of the size-tuned display cuts, the generic cut and the HGS panel
// face, in the order of their collections (cells 35..40).
constexpr std::array<uint16_t, 6> kCollectionResources{8960, 8961, 8962, 8963, 8964, 8970};
constexpr uint16_t kArcduResource = 8965;
constexpr std::array<uint16_t, 10> kGdiResources{8960, 8961, 8962, 8963, 8964, 8967, 8966, 8968, 8969, 8970};

struct GdiCell {
  const char* face;
  int32_t height;  // logical units
  uint32_t out_precision;
};

// Heights of the display cuts are their nominal size x 1.5, truncated.
constexpr std::array<GdiCell, FontsSubsystem::kGdiCellCount> kGdiCells{{
    {"KVZEFISfont_40", 60, gdi::OUT_DEFAULT_PRECIS},
    {"KVZEFISfont_30_32", 48, gdi::OUT_DEFAULT_PRECIS},
    {"KVZEFISfont_30_32", 48, gdi::OUT_DEFAULT_PRECIS},
    {"KVZEFISfont_30_32", 45, gdi::OUT_DEFAULT_PRECIS},
    {"KVZEFISfont_28", 42, gdi::OUT_DEFAULT_PRECIS},
    {"KVZEFISfont_to26", 39, gdi::OUT_DEFAULT_PRECIS},
    {"KVZEFISfont_to26", 36, gdi::OUT_DEFAULT_PRECIS},
    {"KVZFMSfont_thin", 12, gdi::OUT_TT_ONLY_PRECIS},
    {"KVZFMSfont", 14, gdi::OUT_TT_ONLY_PRECIS},
    {"KVZHUDFont_normal", 20, gdi::OUT_TT_ONLY_PRECIS},
    {"KVZHUDFont_large", 22, gdi::OUT_TT_ONLY_PRECIS},
    {"KVZHUDpanel_font", 21, gdi::OUT_TT_ONLY_PRECIS},
}};

// The display pairs: first cell, base size, and the entry of the family list
// (the collection's place in kCollectionResources) of the size-tuned cut.
// Cells 16/17 are size 28 and 18/19 size 26: renderers use these numbers.
struct DisplayPair {
  int first_cell;
  double base_size;
  int tuned_family;
};
constexpr int kGenericFamily = 4;  // "KVZEFISfont"
constexpr int kHudPanelFamily = 5;
// In the order the cells are created: 24, 22, 20, 16, 18, 14, 12.
constexpr std::array<DisplayPair, 7> kDisplayPairs{{
    {24, 40, 3},
    {22, 32, 2},
    {20, 30, 2},
    {16, 28, 1},
    {18, 26, 0},
    {14, 24, 0},
    {12, 22, 0},
}};
// A pair's em size is its base size x 1.65.
constexpr double kPairEmFactor = 1.65;
// The radio control unit sizes are x 1.125.
constexpr std::array<double, 3> kArcduEmSizes{15 * 1.125, 17 * 1.125, 18 * 1.125};

int Slot(int cell) { return cell - FontsSubsystem::kFirstGdiPlusCell; }

void SetFont(FontsSubsystem& table, int cell, const gdiplus::FontFamily* family, double em_size, int32_t style) {
  table.fonts[static_cast<size_t>(Slot(cell))] =
      new gdiplus::Font(family, static_cast<float>(em_size), style, gdiplus::UnitWorld);
}

struct LockedResource {
  const void* bytes = nullptr;
  uint32_t size = 0;
};

// Finds and locks a font resource of the table's module; empty when missing.
LockedResource LockFontResource(const FontsSubsystem& table, uint16_t resource_id) {
  win32::HRSRC found = win32::FindResourceA(table.instance, resource_id, kFontResourceType);
  if (found == nullptr) return {};
  win32::HGLOBAL loaded = win32::LoadResource(table.instance, found);
  return {win32::LockResource(loaded), win32::SizeofResource(table.instance, found)};
}

}  // namespace

FontsSubsystem::~FontsSubsystem() {
  ReleaseFonts();
  for (gdiplus::PrivateFontCollection*& collection : collections) {
    delete collection;
    collection = nullptr;
  }
  delete stringFormat;
  stringFormat = nullptr;
}

gdi::HFONT FontsSubsystem::GdiFont(int cell) const {
  if (cell < 0 || cell >= kGdiCellCount) return {};
  return gdiFonts[static_cast<size_t>(cell)];
}

gdiplus::Font* FontsSubsystem::Font(int cell) const {
  if (cell < kFirstGdiPlusCell || cell > kLastGdiPlusCell) return nullptr;
  return fonts[static_cast<size_t>(Slot(cell))];
}

gdiplus::PrivateFontCollection* FontsSubsystem::Collection(int cell) const {
  if (cell < kFirstCollectionCell || cell > kArcduCollectionCell) return nullptr;
  return collections[static_cast<size_t>(cell - kFirstCollectionCell)];
}

void FontsSubsystem::ReleaseFonts() {
  for (gdi::HFONT& font : gdiFonts) {
    if (font) gdi::DeleteObject(font);
    font = {};
  }
  auto release = [this](int cell) {
    gdiplus::Font*& font = fonts[static_cast<size_t>(Slot(cell))];
    delete font;
    font = nullptr;
  };
  for (const DisplayPair& pair : kDisplayPairs) release(pair.first_cell);
  for (const DisplayPair& pair : kDisplayPairs) release(pair.first_cell + 1);
  for (int cell = 26; cell <= kLastGdiPlusCell; ++cell) release(cell);
}

void* AddGdiFontResource(FontsSubsystem& table, uint16_t resource_id) {
  const LockedResource resource = LockFontResource(table, resource_id);
  if (resource.bytes == nullptr) return nullptr;
  uint32_t font_count = 0;
  return gdi::AddFontMemResourceEx(resource.bytes, resource.size, nullptr, &font_count);
}

void AddPrivateFontResource(FontsSubsystem& table, uint16_t resource_id, gdiplus::PrivateFontCollection* collection) {
  const LockedResource resource = LockFontResource(table, resource_id);
  if (resource.bytes == nullptr || collection == nullptr) return;
  if (collection->AddMemoryFont(resource.bytes, static_cast<int32_t>(resource.size)) != gdiplus::Ok)
    win32::MessageBoxA(nullptr, "Gdiplus::Font add fails", "Error", win32::MB_OK);
}

void LoadEmbeddedFonts(FontsSubsystem& table) {
  for (uint16_t id : kGdiResources) AddGdiFontResource(table, id);

  for (size_t j = 0; j < kCollectionResources.size(); ++j) table.collections[j] = new gdiplus::PrivateFontCollection;
  for (size_t j = 0; j < kCollectionResources.size(); ++j)
    AddPrivateFontResource(table, kCollectionResources[j], table.collections[j]);

  // Each resource holds one family; a collection whose add failed leaves its
  // entry without a family, and the fonts made from it draw nothing.
  std::array<gdiplus::FontFamily, kCollectionResources.size()> families;
  for (size_t j = 0; j < families.size(); ++j) {
    int32_t found = 0;
    table.collections[j]->GetFamilies(1, &families[j], &found);
  }

  for (size_t cell = 0; cell < kGdiCells.size(); ++cell) {
    const GdiCell& c = kGdiCells[cell];
    table.gdiFonts[cell] = gdi::CreateFontA(c.height, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::DEFAULT_CHARSET,
                                            c.out_precision, gdi::CLIP_DEFAULT_PRECIS, gdi::ANTIALIASED_QUALITY,
                                            gdi::FF_DONTCARE, c.face);
  }

  for (const DisplayPair& pair : kDisplayPairs)
    SetFont(table, pair.first_cell, &families[static_cast<size_t>(pair.tuned_family)],
            pair.base_size * kPairEmFactor, gdiplus::FontStyleRegular);
  for (const DisplayPair& pair : kDisplayPairs)
    SetFont(table, pair.first_cell + 1, &families[kGenericFamily], pair.base_size * kPairEmFactor,
            gdiplus::FontStyleRegular);

  auto*& arcdu = table.collections[FontsSubsystem::kArcduCollectionCell - FontsSubsystem::kFirstCollectionCell];
  arcdu = new gdiplus::PrivateFontCollection;
  AddPrivateFontResource(table, kArcduResource, arcdu);
  gdiplus::FontFamily arcdu_family;
  int32_t found = 0;
  arcdu->GetFamilies(1, &arcdu_family, &found);
  for (size_t i = 0; i < kArcduEmSizes.size(); ++i)
    SetFont(table, 26 + static_cast<int>(i), &arcdu_family, kArcduEmSizes[i], gdiplus::FontStyleRegular);

  // The standby instrument's "Arial" is an installed family; without it the
  // generic sans-serif family stands in.
  const gdiplus::FontFamily arial(u"Arial");
  const gdiplus::FontFamily* standby_family =
      arial.GetLastStatus() == gdiplus::Ok ? &arial : gdiplus::FontFamily::GenericSansSerif();
  SetFont(table, 29, standby_family, 15, gdiplus::FontStyleBold);
  SetFont(table, 30, standby_family, 17, gdiplus::FontStyleBold);
  SetFont(table, 31, &families[kGenericFamily], 20, gdiplus::FontStyleRegular);
  SetFont(table, 32, &families[kHudPanelFamily], 16.884, gdiplus::FontStyleRegular);
  // The temporary families go out of scope here.
}
