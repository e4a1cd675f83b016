#pragma once
// The shared-cockpit control panel: four push buttons that set this seat's
// flight-control and engine roles (master 'M' or slave 'S') and the
// connection request in the shared-cockpit block, and lamps that show the
// roles, the connection and the link quality. The lamps follow the block on
// every pre-update; the panel keeps no lamp state of its own. While the
// connection request is set, the panel keeps its host window open.
#include <cstdint>

namespace gauge {
struct GaugeHeader;
struct PixelPoint;
}  // namespace gauge
struct PanelElementTable;

extern gauge::GaugeHeader SCPanel_gauge;

inline constexpr int32_t kSharedCockpitPanelWindow = 195;

void SCPanelGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);
void SCPanelBuildElements(gauge::GaugeHeader* gauge_header);
void SCPanelUpdate(gauge::GaugeHeader* gauge_header);

// Module-wide state of the panel (load values in brackets).
struct SCPanelState {
  uint8_t both_roles_toggle;  // [0]
  uint8_t window_countdown;   // [10] pre-updates until the next window check
  int32_t LightMapIndex;      // [-1]
  PanelElementTable* layer;
  uint16_t layer_count;
  uint32_t last_update_tick;
};
SCPanelState& SCPanelStatics();
void ResetSCPanel();  // back to the load values (tests)
