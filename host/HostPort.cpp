// The module's side of the stand-in host's port.
#include "platform/gauge/HostPort.h"

#include <cstdio>

namespace {

bool g_manual_ticks = false;

void SetManualTicks(bool manual) { g_manual_ticks = manual; }
int32_t RunTicks(int32_t) { return 0; }
bool ReadVariable(const char*, double*) { return false; }
int32_t Describe(char* text, int32_t capacity) {
  if (!text || capacity <= 0) return 0;
  const int n = std::snprintf(text, static_cast<size_t>(capacity), "kvz27: no systems built yet\n");
  // snprintf returns the length the whole text needs, so a cut text reports what was stored
  // instead: capacity 10 gives 9 characters and a terminator.
  return n < capacity ? n : capacity - 1;
}

const gauge::HostPort kPort = {gauge::kHostPortVersion, SetManualTicks, RunTicks, ReadVariable, Describe};

}  // namespace

// C linkage keeps the exported name unmangled, and the static table stays valid while the module
// is loaded.
extern "C" __attribute__((visibility("default"))) const gauge::HostPort* kvz27_HostPort() { return &kPort; }
