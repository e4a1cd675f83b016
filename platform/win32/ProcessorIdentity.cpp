#include "platform/win32/ProcessorIdentity.h"

#include <cpuid.h>
#include <sched.h>

#include <atomic>

namespace win32 {

namespace {
std::atomic<int32_t> g_simulated_apic_id{-1};
}  // namespace

uint32_t CpuidInitialApicId() {
  const int32_t simulated = g_simulated_apic_id.load();
  if (simulated >= 0) return static_cast<uint32_t>(simulated);
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  return (ebx >> 24) & 0xFF;
}

uint32_t GetCurrentProcessorNumber() {
  const int cpu = sched_getcpu();
  return cpu < 0 ? 0 : static_cast<uint32_t>(cpu);
}

void SimulateInitialApicId(int32_t apic_id) { g_simulated_apic_id.store(apic_id); }

}  // namespace win32
