#pragma once
#include <array>
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Font;
class PrivateFontCollection;
class StringFormat;
}  // namespace gdiplus

inline constexpr const char* kFontsSubsystemKey = "Fonts Subsystem";

// The module's font table: GDI and GDI+ fonts of the embedded font resources
// and of the installed "Arial", in fixed cells that the renderers address by
// number. Filled once at start-up (LoadEmbeddedFonts), only read afterwards.
//
//   cells  0..11  GDI fonts
//   cells 12..32  GDI+ fonts; 12..25 in pairs: the size-tuned cut for the
//                 virtual-cockpit texture, then the generic cut, so a renderer
//                 takes pair + FontFaceSelector
//   cells 33..34  the string format
//   cells 35..41  private font collections
//   cell  42      the module instance the resources are loaded from
class FontsSubsystem {
 public:
  static constexpr int kGdiCellCount = 12;
  static constexpr int kFirstGdiPlusCell = 12;
  static constexpr int kLastGdiPlusCell = 32;
  static constexpr int kStringFormatCell = 33;
  static constexpr int kFirstCollectionCell = 35;
  static constexpr int kArcduCollectionCell = 41;
  static constexpr int kInstanceCell = 42;
  static constexpr int kCellCount = 43;

  FontsSubsystem() = default;
  ~FontsSubsystem();
  FontsSubsystem(const FontsSubsystem&) = delete;
  FontsSubsystem& operator=(const FontsSubsystem&) = delete;

  // The font in a cell; null (or a null handle) for an empty cell or a cell
  // number outside the font cells.
  gdi::HFONT GdiFont(int cell) const;
  gdiplus::Font* Font(int cell) const;
  gdiplus::PrivateFontCollection* Collection(int cell) const;

  // Deletes the fonts of cells 0..32.
  void ReleaseFonts();

  std::array<gdi::HFONT, kGdiCellCount> gdiFonts{};
  std::array<gdiplus::Font*, kLastGdiPlusCell - kFirstGdiPlusCell + 1> fonts{};
  gdiplus::StringFormat* stringFormat = nullptr;
  std::array<gdiplus::PrivateFontCollection*, kInstanceCell - kFirstCollectionCell> collections{};
  void* instance = nullptr;
};

// Registers the embedded fonts and fills cells 0..32 and 35..41. Cells 33, 34
// and 42 are set before.
void LoadEmbeddedFonts(FontsSubsystem& table);
// Registers a font resource of the table's module with GDI for this process;
// null when there is no such resource or it is no usable font.
void* AddGdiFontResource(FontsSubsystem& table, uint16_t resource_id);
// Adds a font resource to the collection. A failed add keeps its status in the
// collection and shows the one message of the font table; a missing resource
// is skipped silently.
void AddPrivateFontResource(FontsSubsystem& table, uint16_t resource_id, gdiplus::PrivateFontCollection* collection);
