/*
 * Keeps the host's autopilot switches and values as token variables and answers key events by
 * setting them. Two tables hold the mapping, one from switch name to token and one from event to
 * token and kind of answer. ModuleModeState looks the other way: it reads the module's own mode
 * variables and does not touch the tokens.
 */
#include "simhost/HostAutopilot.h"

#include "simhost/HostPanelServices.h"

namespace simhost {

namespace {

constexpr int32_t kMasterToken = 103;

const AutopilotSwitch kSwitches[] = {
    {"master", kMasterToken}, {"nav", 105}, {"hdg", 106}, {"alt", 108},
    {"appr", 112},            {"bc", 113},  {"yd", 114},  {"vs", 119},
};

enum class Answer { kOn, kOff, kToggle, kValue };
struct EventAnswer {
  uint32_t event_id;
  int32_t token;
  Answer answer;
};
// Tokens here must match those in kSwitches, or an event would work a different switch from the
// one a scenario names.
constexpr EventAnswer kAnswers[] = {
    {0x10100, kMasterToken, Answer::kOn},  // autopilot on
    {0x100FF, kMasterToken, Answer::kOff},  // autopilot off
    {0x1011B, 105, Answer::kToggle},        // NAV
    {0x10117, 106, Answer::kToggle},        // heading
    {0x10118, 108, Answer::kToggle},        // altitude
    {0x10116, 112, Answer::kToggle},        // approach
    {0x1011A, 113, Answer::kToggle},        // back course
    {0x10235, 119, Answer::kToggle},        // vertical speed
    {0x10216, 114, Answer::kToggle},        // yaw damper
    {0x101F4, 120, Answer::kValue},         // vertical speed, ft/min
    {0x1024C, 109, Answer::kValue},         // altitude, ft
    {0x101F5, 116, Answer::kValue},         // airspeed, kt
};

}  // namespace

// The result points into a static table, so it stays valid; null means no such switch, and case
// matters.
const AutopilotSwitch* FindAutopilotSwitch(const std::string& name) {
  for (const AutopilotSwitch& s : kSwitches)
    if (name == s.name) return &s;
  return nullptr;
}

std::string AutopilotSwitchNames() {
  std::string names;
  for (const AutopilotSwitch& s : kSwitches) names += std::string(names.empty() ? "" : ", ") + s.name;
  return names;
}

int ModuleModeState(const std::string& switch_name, const std::function<bool(const std::string&, double*)>& read) {
  // The first flight guidance module's modes: lateral 4 heading select, 5
  // NAV (sub-mode 0 NAV, 1 approach, 2 back course), 6 LNAV; a NAV sub-mode
  // armed counts as on, as its button's lamp shows it; vertical 2 altitude
  // hold, 3 vertical speed.
  double lat = 0, sub = 0, armed = 0, armed_sub = 0, vert = 0, yd = 0;
  // Stops at the first failed read; all five values are needed before any mode is judged.
  const bool fgm = read("AFCS_->FGM[0].current_lat_mode", &lat) && read("AFCS_->FGM[0].lat_submode", &sub) &&
                   read("AFCS_->FGM[0].lat_armed", &armed) && read("AFCS_->FGM[0].lat_armed_submode", &armed_sub) &&
                   read("AFCS_->FGM[0].current_vert_mode", &vert);
  // With lat 5 and sub 1 the approach is on; an armed sub-mode 2 turns on back course whatever lat
  // is.
  auto nav = [&](double s) { return (lat == 5 && sub == s) || (armed == 1 && armed_sub == s); };
  // Answered before the fgm test, so the yaw damper does not depend on those reads succeeding.
  if (switch_name == "yd") return read("AFCS_->outputs.YD_engaged", &yd) ? yd != 0 : -1;
  if (!fgm) return -1;
  if (switch_name == "hdg") return lat == 4;
  if (switch_name == "nav") return nav(0) || lat == 6;
  if (switch_name == "appr") return nav(1);
  if (switch_name == "bc") return nav(2);
  if (switch_name == "alt") return vert == 2;
  if (switch_name == "vs") return vert == 3;
  // The master and unknown names end here.
  return -1;
}

bool ApplyAutopilotKeyEvent(HostPanelServices& panel, uint32_t event_id, int32_t parameter) {
  for (const EventAnswer& a : kAnswers) {
    if (a.event_id != event_id) continue;
    switch (a.answer) {
      case Answer::kOn: panel.SetToken(a.token, 1.0); break;
      case Answer::kOff: panel.SetToken(a.token, 0.0); break;
      // Any value but 0 counts as on, so the first toggle of an unset token gives 1.
      case Answer::kToggle: panel.SetToken(a.token, panel.Token(a.token) != 0.0 ? 0.0 : 1.0); break;
      case Answer::kValue: panel.SetToken(a.token, parameter); break;
    }
    return true;
  }
  return false;
}

}  // namespace simhost
