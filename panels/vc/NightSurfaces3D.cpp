#include "panels/vc/NightSurfaces3D.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_entry_count{0};
}

void NightSurfaces3DReset() { g_entry_count = 0; }
void NightSurfaces3DShutdown() { g_entry_count = 0; }
int32_t NightSurfaces3DCount() { return g_entry_count; }
