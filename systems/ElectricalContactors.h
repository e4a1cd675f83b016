#pragma once

struct ElectricalSystemData;
struct ElectricalMemory;
struct NetworkGraph;

// Contactor and relay states from the switches, the sources, the engine
// starters and the protection latches, in rule order (later rules overwrite
// earlier ones), with the nodes of the TRUs and AC generators enabled as their
// sources allow. apu_on_line is taken before the protection step runs.
void StepContactors(ElectricalSystemData& d, NetworkGraph& graph, double airspeed_kt, bool apu_on_line);

// Enables the relay nodes whose feeder breakers are pushed in (closed, not
// necessarily powered). Runs after StepContactors.
void StepNodeEnables(const ElectricalSystemData& d, NetworkGraph& graph);
