// Module start and stop on the host's thread.
#include <atomic>

#include "host/ModuleEntry.h"

namespace {
std::atomic<bool> g_started{false};
}

bool IsModuleStarted() { return g_started.load(); }

void GaugeModuleStart() {
  if (g_started) return;
  g_started = true;
}

void GaugeModuleStop() {
  if (!g_started) return;
  g_started = false;
}
