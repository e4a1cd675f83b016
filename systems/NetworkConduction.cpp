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

// A dead element (failure bit 1) has failed open: it conducts nothing, so
// the rest of the network carries on without it. A shorted one (bit 2) still
// conducts and pulls its neighbours down, which the protection detects.
constexpr uint16_t kFailedOpen = 1;
bool IsDead(const ElectricalElement& e) { return (e.extFailure & kFailedOpen) != 0; }

bool IsDisabled(const NetworkGraph& graph, const ElectricalElement& e) {
  const NetworkNode* node = graph.NodeOf(&e);
  return node && node->enabled == 0;
}

}  // namespace

LinkRule RuleOfLink(const NetworkGraph& graph, const ElectricalElement& up, const ElectricalElement& down) {
  LinkRule rule{LinkRule::kClosed, false, false};
  if (up.Kind == ElectricalElement::kContactor) {
    rule.conduction = ContactorJoins(graph, up, down) ? LinkRule::kClosed : LinkRule::kOpen;
  } else if (up.Kind == ElectricalElement::kOneWayRelay) {
    if (up.State == 0) rule.conduction = LinkRule::kUpAtLeastDown;
    else if (up.State == 1) rule.conduction = LinkRule::kDownAboveUp;
  }
  if (down.Kind == ElectricalElement::kContactor && !ContactorJoins(graph, down, up)) rule.conduction = LinkRule::kOpen;
  if (IsDead(up) || IsDead(down)) rule.conduction = LinkRule::kOpen;
  rule.zeroes_down = IsDisabled(graph, down);
  rule.zeroes_up = IsDisabled(graph, up);
  return rule;
}

bool Conducts(NetworkGraph& graph, ElectricalElement& up, ElectricalElement& down) {
  const LinkRule rule = RuleOfLink(graph, up, down);
  bool c = rule.conduction == LinkRule::kClosed ||
           (rule.conduction == LinkRule::kUpAtLeastDown && up.Voltage >= down.Voltage) ||
           (rule.conduction == LinkRule::kDownAboveUp && down.Voltage > up.Voltage);
  if (rule.zeroes_down) {
    c = false;
    down.Voltage = 0.0;
  }
  if (rule.zeroes_up) {
    c = false;
    up.Voltage = 0.0;
  }
  return c;
}
