#include "simhost/HostLights.h"

#include "simhost/HostPanelServices.h"

namespace simhost {

namespace {

struct LightToggle {
  uint32_t event_id;
  int32_t token;
};
// Each with the module light it follows.
constexpr LightToggle kLights[] = {
    {0x1034A, 621},  // CB_FO_light
    {0x10018, 11},   // CB_CPT_light
    {0x102BF, 368},  // the pilot-left light
    {0x10349, 622},  // the pilot-right light
    {0x10348, 620},  // LOGO_light
    {0x100D7, 14},   // APPROACH_light or FLARE_light
    {0x1034B, 619},  // POSN_light or the anti-collision lights
    {0x100D6, 10},   // the panel lights
};

}  // namespace

bool ApplyLightKeyEvent(HostPanelServices& panel, uint32_t event_id) {
  for (const LightToggle& l : kLights) {
    if (l.event_id != event_id) continue;
    panel.SetToken(l.token, panel.Token(l.token) != 0.0 ? 0.0 : 1.0);
    return true;
  }
  return false;
}

}  // namespace simhost
