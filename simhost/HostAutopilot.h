#pragma once
// The host's own autopilot, as far as the module's link to it reaches: the
// switches and values it keeps in token variables, and its answers to the
// key events the module sends. The master events switch the master on or
// off, each mode event toggles its switch (as the host's panel buttons do),
// and the value events set the value. A token nobody set reads 0.
#include <cstdint>
#include <functional>
#include <string>

namespace simhost {

class HostPanelServices;

// A switch of the host's autopilot panel that a scenario works.
struct AutopilotSwitch {
  const char* name;  // as a scenario writes it
  int32_t token;
};
const AutopilotSwitch* FindAutopilotSwitch(const std::string& name);
// "master, nav, ..." for messages.
std::string AutopilotSwitchNames();

// Whether the module's mode a switch works is on (1) or off (0), read through
// read (a described variable of the module by name); -1 for the master, whose
// token the module follows as a level, and when the module does not say. A
// mode switch is a button to the module: every press toggles its mode, so
// "on" and "off" press it only when the mode is not so already.
int ModuleModeState(const std::string& switch_name, const std::function<bool(const std::string&, double*)>& read);

// Answers one key event on the panel's token variables; false when the event
// is none of the autopilot's (nothing changes then).
bool ApplyAutopilotKeyEvent(HostPanelServices& panel, uint32_t event_id, int32_t parameter);

}  // namespace simhost
