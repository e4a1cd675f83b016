/*
 * Storage for the redraw bytes, which start at 0, no request pending.
 */
#include "panels/vc/BreakerRedrawFlags.h"

uint8_t BreakerRedrawFlags[8] = {};
