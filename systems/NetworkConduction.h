#pragma once
#include <cstdint>

struct ElectricalElement;
struct NetworkGraph;

// What a link does for the switch states and node enables of the moment,
// before any voltage is looked at.
struct LinkRule {
  enum Conduction : uint8_t {
    kOpen,
    kClosed,
    kUpAtLeastDown,  // one-way relay downstream: while up's voltage >= down's
    kDownAboveUp,    // one-way relay upstream: while down's voltage > up's
  };
  Conduction conduction;
  // A disabled end stops the link and is pulled to 0 V on the spot.
  bool zeroes_up;
  bool zeroes_down;
};
LinkRule RuleOfLink(const NetworkGraph& graph, const ElectricalElement& up, const ElectricalElement& down);

// Whether the link from up (the end listing it as a successor) to down
// conducts now. A contactor joins everything upstream of it with the one
// successor its State picks (0 opens it); a one-way relay passes current in
// one direction only. A dead element (failure bit 1) conducts through none of
// its links. A disabled node stops every link of its element and pulls the
// element to 0 V on the spot.
bool Conducts(NetworkGraph& graph, ElectricalElement& up, ElectricalElement& down);
