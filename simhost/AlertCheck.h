#pragma once
// The scenario's whole-cockpit alert check ("alerts on [ITEM...]"): from the
// step on, every frame, any alert the scenario did not name as expected fails
// the run. It watches each caution and warning panel light, both master
// lights, the overspeed warning, the stick shakers, the EGPWS alerts (its
// height call-outs are no alerts) and the TCAS voice.
#include <bitset>
#include <string>
#include <vector>

namespace simhost {

class ScenarioHost;
struct VariableRef;

// Alert ids: the panel lights by their number (row x 14 + column), then the rest.
enum AlertId : int {
  kAlertLightCount = 98,
  kAlertMasterCaution = kAlertLightCount,
  kAlertMasterWarning,
  kAlertOverspeed,
  kAlertStall,
  kAlertEgpws,
  kAlertTcas,
  kAlertCount
};
using AlertSet = std::bitset<kAlertCount>;

// One item of "alerts on": a light number N (0..97), a range N-M, or
// master-caution, master-warning, overspeed, stall, egpws, tcas. False on
// anything else.
bool ParseAlertItem(const std::string& word, AlertSet& expected);
// "light 16 PITOT HEAT 1", "master caution", ...
std::string AlertName(int id);
// Every variable the check reads, for the run's name check.
std::vector<VariableRef> AlertReferences();

class AlertCheck {
 public:
  // Checking starts (or goes on with a new list); the TCAS voice counts
  // from the message played last before this.
  void Start(const AlertSet& expected, ScenarioHost& host);
  void Stop() { active_ = false; }
  // One frame: a message for each alert present now that is not expected
  // and not reported before ("light 16 PITOT HEAT 1 lit (255)").
  std::vector<std::string> Check(ScenarioHost& host);

 private:
  bool active_ = false;
  AlertSet expected_;
  AlertSet reported_;
  double last_tcas_voice_ = 0;
};

}  // namespace simhost
