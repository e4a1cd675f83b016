#include "systems/NetworkGraph.h"

#include <cassert>

void NetworkGraph::Clear() {
  count = 0;
  for (NetworkNode& node : nodes) node.successor_count = node.predecessor_count = 0;
}

void NetworkGraph::AddNode(ElectricalElement* element, std::initializer_list<ElectricalElement*> successors) {
  if (count < 0 || count >= kMaxNodes) return;
  assert(successors.size() <= NetworkNode::kMaxLinks && "more successors than a node holds");
  if (successors.size() > NetworkNode::kMaxLinks) return;

  NetworkNode& node = nodes[count];
  node.element = element;
  node.successor_count = 0;
  node.predecessor_count = 0;
  node.enabled = 1;
  node.working_weight = node.working_gain = 0.0;
  element->extFailure = 0;
  element->NodeIndex = count;
  for (ElectricalElement* s : successors) node.successors[node.successor_count++] = s;
  ++count;
}

void NetworkGraph::BuildPredecessors() {
  for (int32_t i = 0; i < count; ++i) {
    NetworkNode& node = nodes[i];
    node.predecessor_count = 0;
    for (int32_t j = 0; j < count; ++j) {
      const NetworkNode& from = nodes[j];
      bool links_here = false;
      for (int32_t k = 0; k < from.successor_count; ++k) links_here = links_here || from.successors[k] == node.element;
      // A full list drops the rest rather than writing past it; the wiring
      // never comes near the limit.
      if (links_here && node.predecessor_count < NetworkNode::kMaxLinks)
        node.predecessors[node.predecessor_count++] = from.element;
    }
  }
}

const NetworkNode* NetworkGraph::NodeOf(const ElectricalElement* element) const {
  const int32_t index = element->NodeIndex;
  return (index >= 0 && index < count) ? &nodes[index] : nullptr;
}

NetworkNode* NetworkGraph::NodeOf(const ElectricalElement* element) {
  const int32_t index = element->NodeIndex;
  return (index >= 0 && index < count) ? &nodes[index] : nullptr;
}

bool NetworkGraph::IsPredecessor(const ElectricalElement* a, const ElectricalElement* b) const {
  const NetworkNode* node = NodeOf(b);
  if (!node) return false;
  for (int32_t i = 0; i < node->predecessor_count; ++i)
    if (node->predecessors[i] == a) return true;
  return false;
}
