#include "platform/win32/ProcessAffinity.h"

#include <sched.h>
#include <unistd.h>

#include <mutex>

namespace win32 {

struct ProcessObject {};

namespace {

ProcessObject g_current_process;
std::mutex g_affinity_mutex;
bool g_is_simulated = false;
bool g_refuses = false;
uint64_t g_simulated_mask = 0;
std::vector<uint64_t> g_requests;

uint64_t MaskFromSet(const cpu_set_t& set) {
  uint64_t mask = 0;
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
  return mask;
}

uint64_t OnlineProcessorsMask() {
  const long n = sysconf(_SC_NPROCESSORS_CONF);
  if (n <= 0) return 1;
  return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

}  // namespace

ProcessHandle GetCurrentProcess() { return &g_current_process; }

bool GetProcessAffinityMask(ProcessHandle process, uint64_t* process_mask, uint64_t* system_mask) {
  if (process != &g_current_process || !process_mask || !system_mask) return false;
  std::lock_guard lock(g_affinity_mutex);
  if (g_is_simulated) {
    *process_mask = g_simulated_mask;
    *system_mask = g_simulated_mask | OnlineProcessorsMask();
    return true;
  }
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
  *process_mask = MaskFromSet(set);
  *system_mask = OnlineProcessorsMask() | *process_mask;
  return true;
}

bool SetProcessAffinityMask(ProcessHandle process, uint64_t mask) {
  if (process != &g_current_process) return false;
  std::lock_guard lock(g_affinity_mutex);
  g_requests.push_back(mask);
  if (mask == 0) return false;
  if (g_is_simulated) {
    if (g_refuses) return false;
    g_simulated_mask = mask;
    return true;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if (mask & (uint64_t{1} << cpu)) CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

void SimulateProcessAffinity(uint64_t mask, bool refuses_requests) {
  std::lock_guard lock(g_affinity_mutex);
  g_is_simulated = true;
  g_refuses = refuses_requests;
  g_simulated_mask = mask;
}

void EndProcessAffinitySimulation() {
  std::lock_guard lock(g_affinity_mutex);
  g_is_simulated = false;
  g_refuses = false;
}

std::vector<uint64_t> RecordedProcessAffinityRequests() {
  std::lock_guard lock(g_affinity_mutex);
  return g_requests;
}

void ClearRecordedProcessAffinityRequests() {
  std::lock_guard lock(g_affinity_mutex);
  g_requests.clear();
}

}  // namespace win32
