#include "panels/vc/PanelFolder.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::string g_folder;
}  // namespace

void SetPanelFolder(const char* folder) {
  if (!folder) return;
  std::lock_guard lock(g_mutex);
  g_folder = folder;
}

void ClearPanelFolder() {}

std::string PanelFolder() {
  std::lock_guard lock(g_mutex);
  return g_folder;
}
