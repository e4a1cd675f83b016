#include "host/gauges/layer/PanelLighting.h"

uint16_t AmbientLightColour = 0x7FFF;
uint16_t AmbientLightRefresh = 0;
uint8_t PanelBrightnessLevel = 255;
