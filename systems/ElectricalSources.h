#pragma once

struct ElectricalSystemData;
struct ElectricalInputs;
struct ElectricalMemory;

// The things that drive the network, once per full pass: engine copies,
// batteries and their charge indications, the DC starter-generators, element
// overheat, the propeller-driven AC generators and ground power.
void StepSources(ElectricalSystemData& d, const ElectricalInputs& in, ElectricalMemory& m);
