#pragma once
#include <cstdint>
#include <vector>

// Stand-in for the process affinity calls. The masks are those of the
// processors the process may run on (bits 0..63).
//
// A request is recorded and applied, best effort, to the calling thread, so
// that threads it creates afterwards inherit it; Linux has no call that moves
// every thread of a process at once.
//
// Tests can put a simulated mask in place of the machine's: the calls then
// read and change it instead, and a request can be made to fail.
namespace win32 {

struct ProcessObject;
using ProcessHandle = ProcessObject*;

// Pseudo-handle of the calling process.
ProcessHandle GetCurrentProcess();
bool GetProcessAffinityMask(ProcessHandle process, uint64_t* process_mask, uint64_t* system_mask);
bool SetProcessAffinityMask(ProcessHandle process, uint64_t mask);

void SimulateProcessAffinity(uint64_t mask, bool refuses_requests = false);
void EndProcessAffinitySimulation();
std::vector<uint64_t> RecordedProcessAffinityRequests();
void ClearRecordedProcessAffinityRequests();

}  // namespace win32
