#include "systems/NetworkConduction.h"

#include "systems/NetworkGraph.h"

namespace {

// A closed contactor c conducts to other when other is the successor its State
// picks, or when other is upstream of it. A State past the successor list picks
// nothing: the table can come back from a situation file with any value.
bool ContactorJoins(const NetworkGraph& graph, const ElectricalElement& c, const ElectricalElement& other) {
  if (c.State < 1) return false;
  const NetworkNode* node = graph.NodeOf(&c);
  if (node && c.State <= node->successor_count && node->successors[c.State - 1] == &other) return true;
  return graph.IsPredecessor(&other, &c);
}

bool IsDisabled(const NetworkGraph& graph, const ElectricalElement& e) {
  const NetworkNode* node = graph.NodeOf(&e);
  return node && node->enabled == 0;
}

}  // namespace

bool Conducts(NetworkGraph& graph, ElectricalElement& up, ElectricalElement& down) {
  bool c = true;
  if (up.Kind == ElectricalElement::kContactor) {
    c = ContactorJoins(graph, up, down);
  } else if (up.Kind == ElectricalElement::kOneWayRelay) {
    if (up.State == 0) c = up.Voltage >= down.Voltage;
    else if (up.State == 1) c = down.Voltage > up.Voltage;
  }
  if (down.Kind == ElectricalElement::kContactor) c = c && ContactorJoins(graph, down, up);
  if (IsDisabled(graph, down)) {
    c = false;
    down.Voltage = 0.0;
  }
  if (IsDisabled(graph, up)) {
    c = false;
    up.Voltage = 0.0;
  }
  return c;
}
