#pragma once
#include <cstdint>

// Which processor the calling thread runs on, as CPUID and the scheduler tell
// it. Tests can fix the APIC id, since a thread may run on any processor.
namespace win32 {

// Initial local APIC id from CPUID leaf 1 (bits 24..31 of EBX); 0 when the
// processor has no such leaf.
uint32_t CpuidInitialApicId();
// The processor number the scheduler has the calling thread on (0 when unknown).
uint32_t GetCurrentProcessorNumber();

// A negative id ends the simulation.
void SimulateInitialApicId(int32_t apic_id);

}  // namespace win32
