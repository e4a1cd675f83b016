#pragma once
// The module-wide light values the panel images are lit with. The main gauge
// and the cockpit variables write them on the host's thread; the element
// layer and the night re-tint read them there.
#include <cstdint>

// RGB555 colour of the outside light that tints the panel images: bits 0-4
// blue, 5-9 green, 10-14 red, bit 15 set once computed (0x7FFF at load).
extern uint16_t AmbientLightColour;
// 0 or 1; the element layer adds it to the colour when it decides whether an
// image must be re-tinted, so a 1 forces a re-tint.
extern uint16_t AmbientLightRefresh;
// Light level of the backlit virtual-cockpit elements, 180 or 255 (255 at load).
extern uint8_t PanelBrightnessLevel;
