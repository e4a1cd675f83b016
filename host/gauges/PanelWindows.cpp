#include "host/gauges/PanelWindows.h"

int32_t PendingPanelWindow = 0;
uint8_t WindowVisibleFlags[4] = {};

void ResetPanelWindowValues() {
  PendingPanelWindow = 0;
  for (uint8_t& flag : WindowVisibleFlags) flag = 0;
  AmbientLightColour = 0x7FFF;
  AmbientLightRefresh = 0;
}
