#pragma once
// The host's own lights that the module's light rows keep in step with its
// switches: each light's key event toggles it, and its token variable reads
// its state, so the module sees a toggle it sent on its next pass and sends
// one event for each change.
#include <cstdint>

namespace simhost {

class HostPanelServices;

// Toggles the light of one key event on the panel's token variables; false
// when the event is none of the lights' (nothing changes then).
bool ApplyLightKeyEvent(HostPanelServices& panel, uint32_t event_id);

}  // namespace simhost
