#include "host/gauges/PanelWindows.h"

int32_t PendingPanelWindow = 0;
// Visible until the main gauge first asks the host, 26 passes after load.
uint8_t WindowVisibleFlags[4] = {1, 1, 1, 1};

void ResetPanelWindowValues() {
  PendingPanelWindow = 0;
  for (uint8_t& flag : WindowVisibleFlags) flag = 1;
  AmbientLightColour = 0x7FFF;
  AmbientLightRefresh = 0;
}
