#pragma once
#include <cstdint>
#include <initializer_list>

#include "systems/NetworkNode.h"

// The directed graph of the electrical network, wired once at start. A link
// always has an upstream end (the node listing it as a successor) and a
// downstream end. One element may own several nodes; its NodeIndex names the
// last one added, and every look-up of an element's node goes through it.
struct NetworkGraph {
  static constexpr int kMaxNodes = 150;

  NetworkNode nodes[kMaxNodes];
  int32_t count;

  void Clear();
  // Adds the next node for element with the given successors, enables it,
  // clears the element's failure bits and points its NodeIndex at the node.
  // A node past the last slot is ignored; a node with more successors than a
  // node holds is refused (and asserts in debug builds).
  void AddNode(ElectricalElement* element, std::initializer_list<ElectricalElement*> successors);
  // Fills every node's predecessor list, in node order and successor order.
  // Called once, after the last AddNode.
  void BuildPredecessors();
  // a is in the predecessor list of b's node.
  bool IsPredecessor(const ElectricalElement* a, const ElectricalElement* b) const;

  // The node b's NodeIndex names, or null when the index names no node (the
  // element table can come back from a situation file with any value there).
  const NetworkNode* NodeOf(const ElectricalElement* element) const;
  NetworkNode* NodeOf(const ElectricalElement* element);
};
