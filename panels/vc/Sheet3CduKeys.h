#pragma once
// The keyboards of both FMS control-display units on the third cockpit
// sheet: 63 keys each, whose handlers hand the key's code to the unit's key
// processor through its key byte in the FMC block and play the key click.
//
// Three forms: CDU 1's line-select keys are held (the code while pressed, 0
// at the release or when the pointer leaves); CDU 1's ONOFF writes its code
// silently on the press and clicks on its other events; every other key of
// both units writes its code on a click and leaves it for the key processor
// to clear. A code the processor has not yet taken is overwritten by the
// next key.
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

inline constexpr int kSheet3CduKeyCount = 63;  // per unit, in CduKeyNames' order

// The keys of unit 0 (CDU 1) or 1 (CDU 2) in table order; keys without a
// tooltip are bare click areas. Any other unit gives no areas.
std::span<const MouseAreaEntry> CduKeyAreas(int unit);
