#pragma once

struct electricsCBsType;
struct electricTypeOutputs;
struct ElectricalSystemData;

// Each bus sum: rating x load x load_scale over the bus's powered cells.
void SumBreakerLoads(electricsCBsType& cb);
// Marks each cell powered while the bus behind it (and its feeder breakers)
// is live and the cell's own breaker is in. Cells no bus feeds stay unpowered.
void UpdateBreakerPower(electricsCBsType& cb, const electricTypeOutputs& out);
// One checksum per grid set over every closed and powered byte, weighted by
// position, so that any change of either byte changes the grid's signature.
void ComputeBreakerSignatures(electricsCBsType& cb);
// Bus source weights from the last load sums, and the TRUs' draw on their AC
// buses with the TRU feed breakers' load bytes.
void UpdateBusWeights(ElectricalSystemData& d);
