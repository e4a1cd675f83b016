#include "host/gauges/layer/PanelFolder.h"

#include <mutex>

#include "host/gauges/layer/PanelElementLayer.h"

namespace {
std::mutex g_mutex;
std::string g_folder;
}  // namespace

void SetPanelFolder(const char* folder) {
  ForgetCurrentElementTable();
  if (!folder) return;
  std::lock_guard lock(g_mutex);
  g_folder = folder;
}

// The folder text stays: only the table of a gauge that may be freed goes.
void ClearPanelFolder() { SetPanelFolder(nullptr); }

std::string PanelFolder() {
  std::lock_guard lock(g_mutex);
  return g_folder;
}
