#pragma once

struct ElectricalElement;
struct NetworkGraph;

// Whether the link from up (the end listing it as a successor) to down
// conducts now. A contactor joins everything upstream of it with the one
// successor its State picks (0 opens it); a one-way relay passes current in
// one direction only. A disabled node stops every link of its element and
// pulls the element to 0 V on the spot.
bool Conducts(NetworkGraph& graph, ElectricalElement& up, ElectricalElement& down);
