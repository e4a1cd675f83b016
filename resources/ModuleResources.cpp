#include "resources/ModuleResources.h"

#include <array>

#include "platform/win32/Resources.h"
#include "resources/EmbeddedFontFiles.h"

namespace resources {
namespace {

// What stands in for each product face: the display and head-up cuts are one
// sans face, the CDU and radio control unit faces a monospaced one, since the
// CDU draws a fixed character grid.
struct FontResource {
  uint16_t id;
  FontFile file;
  const char* face_name;
};

constexpr std::array<FontResource, 11> kFontResources{{
    {8960, FontFile::kDejaVuSans, "KVZEFISfont_to26"},
    {8961, FontFile::kDejaVuSans, "KVZEFISfont_28"},
    {8962, FontFile::kDejaVuSans, "KVZEFISfont_30_32"},
    {8963, FontFile::kDejaVuSans, "KVZEFISfont_40"},
    {8964, FontFile::kDejaVuSans, "KVZEFISfont"},
    {8965, FontFile::kDejaVuSansMono, "KVZARCDUFont"},
    {8966, FontFile::kDejaVuSansMono, "KVZFMSfont_thin"},
    {8967, FontFile::kDejaVuSansMono, "KVZFMSfont"},
    {8968, FontFile::kDejaVuSans, "KVZHUDFont_normal"},
    {8969, FontFile::kDejaVuSans, "KVZHUDFont_large"},
    {8970, FontFile::kDejaVuSans, "KVZHUDpanel_font"},
}};

struct ResourceTable {
  std::array<win32::ResourceRecord, kFontResources.size()> records{};
  ResourceTable() {
    for (size_t i = 0; i < kFontResources.size(); ++i) {
      const FontFileBytes file = EmbeddedFontFile(kFontResources[i].file);
      records[i] = {kFontResources[i].id, kFontResourceType, file.bytes, static_cast<uint32_t>(file.size),
                    kFontResources[i].face_name};
    }
  }
};

char g_module_anchor;

}  // namespace

void* ModuleInstance() {
  static const bool is_listed = [] {
    static const ResourceTable table;
    win32::SetModuleResources(&g_module_anchor, table.records.data(), table.records.size());
    return true;
  }();
  (void)is_listed;
  return &g_module_anchor;
}

}  // namespace resources
