#include "resources/ModuleResources.h"

#include <array>

#include "platform/win32/Resources.h"
#include "resources/EmbeddedFontFiles.h"

namespace resources {
namespace {

// The product faces are the project's own files, made at build time
// (tools/make_fonts.py) with these names in their name tables.
struct FontResource {
  uint16_t id;
  FontFile file;
  const char* face_name;
};

constexpr std::array<FontResource, 11> kFontResources{{
    {8960, FontFile::kEfisTo26, "KVZEFISfont_to26"},
    {8961, FontFile::kEfis28, "KVZEFISfont_28"},
    {8962, FontFile::kEfis30To32, "KVZEFISfont_30_32"},
    {8963, FontFile::kEfis40, "KVZEFISfont_40"},
    {8964, FontFile::kEfis, "KVZEFISfont"},
    {8965, FontFile::kArcdu, "KVZARCDUFont"},
    {8966, FontFile::kFmsThin, "KVZFMSfont_thin"},
    {8967, FontFile::kFms, "KVZFMSfont"},
    {8968, FontFile::kHudNormal, "KVZHUDFont_normal"},
    {8969, FontFile::kHudLarge, "KVZHUDFont_large"},
    {8970, FontFile::kHudPanel, "KVZHUDpanel_font"},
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
