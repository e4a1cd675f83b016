#pragma once

struct ElectricalSystemData;
struct ElectricalMemory;
struct NetworkGraph;

// The protection latches, at the start of the contactor step: bus and
// generator over-current and under-voltage, failed TRUs, the spreading of the
// outside AC failure words to all three phases, and the latches' ages.
void StepSourceFaults(ElectricalSystemData& d, const NetworkGraph& graph, ElectricalMemory& m);
