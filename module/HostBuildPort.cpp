// The module's side of the host-build setting: both host connectors read the
// build through FSXConnector::HostBuildNumber.
#include "module/HostBuildPort.h"

#include <atomic>

#include "host/connector/FSXConnector.h"

namespace {

std::atomic<uint16_t> g_host_build{0};
uint16_t OfferedHostBuild() { return g_host_build.load(std::memory_order_relaxed); }

}  // namespace

extern "C" __attribute__((visibility("default"))) void kvz27_SetHostBuild(uint16_t build) {
  g_host_build.store(build, std::memory_order_relaxed);
  FSXConnector::SetHostBuildSource(&OfferedHostBuild);
}
