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
  kDseg7Classic,
};

struct FontFileBytes {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
};

FontFileBytes EmbeddedFontFile(FontFile file);

}  // namespace resources
