#pragma once
#include <cstddef>

// The font files built into the module (resources/EmbeddedFonts.cmake).
namespace resources {

enum class FontFile {
  kDejaVuSans,
  kDejaVuSansBold,
  kDejaVuSansMono,
  kDejaVuSansMonoBold,
  kLiberationSans,
  kLiberationSansBold,
  // The seven-segment face the installed clock face stands in with.
  kSevenSegment,
  // The module's own display faces, in the order of their resource ids.
  kEfisTo26,
  kEfis28,
  kEfis30To32,
  kEfis40,
  kEfis,
  kArcdu,
  kFmsThin,
  kFms,
  kHudNormal,
  kHudLarge,
  kHudPanel,
};

struct FontFileBytes {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
};

FontFileBytes EmbeddedFontFile(FontFile file);

}  // namespace resources
