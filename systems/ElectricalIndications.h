#pragma once

struct ElectricalSystemData;
struct ElectricalMemory;

// Cockpit and exterior lights from their switches and breakers (with the
// breaker loads they draw), the anti-collision flash cycles, the caution lamp
// brightness and the lamp test; once per full pass.
void StepIndications(ElectricalSystemData& d, ElectricalMemory& m);
