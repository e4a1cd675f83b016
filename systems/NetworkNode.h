#pragma once
#include <cstdint>

#include "blocks/ElectricalSystemData.h"

// One node of the electrical network graph: an element with the elements it
// links to and the elements that link to it. Nodes live in the electrical
// system object, not in a block, so they hold native element pointers and keep
// no packed layout.
struct NetworkNode {
  static constexpr int kMaxLinks = 50;

  ElectricalElement* successors[kMaxLinks];
  int32_t successor_count;  // 0..kMaxLinks
  ElectricalElement* predecessors[kMaxLinks];
  int32_t predecessor_count;  // 0..kMaxLinks
  ElectricalElement* element;
  uint8_t enabled;  // 0 isolates the node: its links stop and its element reads 0 V
  // Copies of the element's SourceWeight and LinkGain taken at the start of a
  // solve, with the element's failure bits applied.
  double working_weight;
  double working_gain;
};
