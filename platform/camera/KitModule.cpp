/*
 * Keeps one kit offer in process-wide state and answers lookups against it, with a single mutex
 * over both sides. A host takes the port table from the exported function and calls its offer;
 * from then on a load by the offered name gives a handle, and the find functions turn that handle
 * into entry points. The handle is the address of the one static record.
 */
#include "platform/camera/KitModule.h"

#include <mutex>
#include <string>
#include <strings.h>

namespace camera {

struct KitModule {
  std::string name;
  std::string entry_name;
  KitEntry by_name = nullptr;
  KitEntry by_ordinal2 = nullptr;
};

namespace {

std::mutex g_mutex;
KitModule g_module;
bool g_offered = false;

}  // namespace

const KitModule* LoadKitModule(const char* name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_offered || name == nullptr || strcasecmp(name, g_module.name.c_str()) != 0) return nullptr;
  return &g_module;
}

KitEntry FindKitExport(const KitModule* module, const char* name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (module == nullptr || name == nullptr || module->entry_name != name) return nullptr;
  return module->by_name;
}

KitEntry FindKitOrdinal(const KitModule* module, uint32_t ordinal) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return module != nullptr && ordinal == 2 ? module->by_ordinal2 : nullptr;
}

void OfferKitModule(const char* name, const char* entry_name, KitEntry by_name, KitEntry by_ordinal2) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_module.name = name ? name : "";
  g_module.entry_name = entry_name ? entry_name : "";
  g_module.by_name = by_name;
  g_module.by_ordinal2 = by_ordinal2;
  g_offered = true;
}

void WithdrawKitModule() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Handles given out earlier still point at this record; with the entries cleared, both find
  // functions give null for them.
  g_module = KitModule{};
  g_offered = false;
}

namespace {
const CameraPort kPort = {kCameraPortVersion, OfferKitModule, WithdrawKitModule};
}  // namespace

}  // namespace camera

extern "C" __attribute__((visibility("default"))) const camera::CameraPort* kvz27_CameraPort() {
  return &camera::kPort;
}
