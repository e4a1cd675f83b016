#pragma once
// Which unit a popup shows and drives: 0 the captain's side, 1 the first
// officer's. The virtual-cockpit click handlers write them before they ask
// the host to open the window; the popups read them at every click and
// drawing, so a change takes effect at the next one.
#include <cstdint>

extern uint8_t PfdPopupSide;
extern uint8_t MfdPopupSide;
extern uint8_t CduPopupSide;
extern uint8_t ArcduPopupSide;
