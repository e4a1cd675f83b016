/*
 * Holds the redraw flag shared by two panels, lowered at start.
 */
#include "panels/2d/CntFwdRedrawFlag.h"

uint8_t CntFwdRedrawFlag = 0;
