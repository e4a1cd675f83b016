/*
 * Reads a fixed set of host variables frame by frame and turns each alert the scenario did not
 * expect into one message. Start hands over the expected set and, when checking was off, the TCAS
 * code to count from; Check then holds the readings against the expected and the already reported
 * ids. Panel light ids double as array indexes, and the other alerts take the ids after them. A
 * variable that cannot be read counts as 0, so a wrong name raises no alert here.
 */
#include "simhost/AlertCheck.h"

#include <cstdio>

#include "blocks/CautionWarningSystemData.h"
#include "simhost/HostNumbers.h"
#include "simhost/Scenario.h"
#include "simhost/ScenarioRunner.h"

namespace simhost {
namespace {

// A light's id is also its index in light_outputs, so the build must stop if the panel and the
// enum disagree on the number of lights.
static_assert(kAlertLightCount == CautionWarningSystemData::kLightCount);

VariableRef Described(std::string name) {
  VariableRef ref;
  ref.name = std::move(name);
  return ref;
}

VariableRef LightRef(int light) {
  return Described("CautionWarning_->outs_.light_outputs[" + std::to_string(light) + "]");
}

// What the check reads besides the lights.
struct OtherRefs {
  VariableRef master_caution = Described("CautionWarning_->outs_.master_caution_light_blinking");
  VariableRef master_warning = Described("CautionWarning_->outs_.master_warning_light_blinking");
  VariableRef overspeed = Described("airData_->output_WarningTone");
  VariableRef shakers[2] = {Described("Stall_->SPM [0].stick_shaker_signal"),
                            Described("Stall_->SPM [1].stick_shaker_signal")};
  VariableRef egpws = Described("Sound_->EGPWS_sequence_code");
  VariableRef tcas = Described("Sound_->TCAS_voice_code");
};
// Built on the first call and kept until the program ends, so callers may hold the reference and
// no names are put together per frame.
const OtherRefs& Refs() {
  static const OtherRefs refs;
  return refs;
}

// The EGPWS's height call-outs (2,500, 1,000, 500 and 100 ft, fifty to ten,
// minimums and a hundred above) are part of every landing, not alerts.
bool IsHeightCallout(int code) { return code == 10 || (code >= 12 && code <= 20) || code == 22; }

struct NamedAlert {
  const char* word;
  AlertId id;
  const char* name;
};
constexpr NamedAlert kNamedAlerts[] = {
    {"master-caution", kAlertMasterCaution, "master caution"},
    {"master-warning", kAlertMasterWarning, "master warning"},
    {"overspeed", kAlertOverspeed, "overspeed warning"},
    {"stall", kAlertStall, "stall warning (stick shaker)"},
    {"egpws", kAlertEgpws, "EGPWS alert"},
    {"tcas", kAlertTcas, "TCAS voice"},
};

bool LightNumber(const std::string& word, int* light) {
  long number = 0;
  // The upper limit is 97: a 98 let through would set the bit of the master caution.
  if (!WholeNumberWithin(word, 0, kAlertLightCount - 1, &number)) return false;
  *light = static_cast<int>(number);
  return true;
}

double ReadOr0(ScenarioHost& host, const VariableRef& ref) {
  double value = 0;
  return host.Read(ref, &value) ? value : 0;
}

}  // namespace

bool ParseAlertItem(const std::string& word, AlertSet& expected) {
  // Names go first because "master-caution" holds a dash and would otherwise be taken for a range.
  for (const NamedAlert& a : kNamedAlerts) {
    if (word != a.word) continue;
    expected.set(a.id);
    return true;
  }
  int first = 0, last = 0;
  const size_t dash = word.find('-');
  if (dash == std::string::npos) {
    if (!LightNumber(word, &first)) return false;
    expected.set(static_cast<size_t>(first));
    return true;
  }
  // Both ends are parsed before a bit is set, so a refused range leaves the set untouched. "16-18"
  // sets 16, 17 and 18; "18-16" is refused.
  if (!LightNumber(word.substr(0, dash), &first) || !LightNumber(word.substr(dash + 1), &last) || last < first)
    return false;
  for (int light = first; light <= last; ++light) expected.set(static_cast<size_t>(light));
  return true;
}

std::string AlertName(int id) {
  if (id >= 0 && id < kAlertLightCount)
    return "light " + std::to_string(id) + " " + kCautionLightLegends[id];
  for (const NamedAlert& a : kNamedAlerts)
    if (a.id == id) return a.name;
  return "alert " + std::to_string(id);
}

std::vector<VariableRef> AlertReferences() {
  std::vector<VariableRef> refs;
  // The lights must stay first and in number order: Check indexes this list by light number.
  for (int light = 0; light < kAlertLightCount; ++light) refs.push_back(LightRef(light));
  const OtherRefs& r = Refs();
  for (const VariableRef* ref : {&r.master_caution, &r.master_warning, &r.overspeed, &r.shakers[0], &r.shakers[1],
                                 &r.egpws, &r.tcas})
    refs.push_back(*ref);
  return refs;
}

void AlertCheck::Start(const AlertSet& expected, ScenarioHost& host) {
  // A new list given while checking is on keeps the old TCAS code, so a voice that began since the
  // last frame still counts.
  if (!active_) last_tcas_voice_ = ReadOr0(host, Refs().tcas);
  active_ = true;
  expected_ = expected;
}

std::vector<std::string> AlertCheck::Check(ScenarioHost& host) {
  std::vector<std::string> found;
  if (!active_) return found;
  auto report = [&](int id, double value) {
    // An expected alert is not marked as reported, so it can still be reported if a later list
    // drops it.
    if (expected_.test(static_cast<size_t>(id)) || reported_.test(static_cast<size_t>(id))) return;
    reported_.set(static_cast<size_t>(id));
    char number[32];
    std::snprintf(number, sizeof number, "%g", value);
    found.push_back("unexpected " + AlertName(id) + ", value " + number);
  };
  static const std::vector<VariableRef> lights = AlertReferences();
  for (int light = 0; light < kAlertLightCount; ++light)
    if (const double v = ReadOr0(host, lights[static_cast<size_t>(light)]); v != 0) report(light, v);
  const OtherRefs& r = Refs();
  if (const double v = ReadOr0(host, r.master_caution); v != 0) report(kAlertMasterCaution, v);
  if (const double v = ReadOr0(host, r.master_warning); v != 0) report(kAlertMasterWarning, v);
  if (const double v = ReadOr0(host, r.overspeed); v != 0) report(kAlertOverspeed, v);
  // Both shakers share one id: when both shake, only the first one read gives a message.
  for (const VariableRef& shaker : r.shakers)
    if (const double v = ReadOr0(host, shaker); v != 0) report(kAlertStall, v);
  // Codes 12 to 20 stay silent, while 11 and 21 are reported.
  if (const double code = ReadOr0(host, r.egpws); code != 0 && !IsHeightCallout(static_cast<int>(code)))
    report(kAlertEgpws, code);
  const double tcas = ReadOr0(host, r.tcas);
  // The code counts only when it changes to something other than 0. With 5 at the start, 5 again
  // is silent and 7 is reported.
  if (tcas != 0 && tcas != last_tcas_voice_) report(kAlertTcas, tcas);
  last_tcas_voice_ = tcas;
  return found;
}

}  // namespace simhost
