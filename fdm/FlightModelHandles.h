#pragma once
#include "framework/HandleTable.h"

namespace flightdynamics {
class FGFDMExec;
}

// The block's `flightModel` is a 32-bit handle of the bridge's executive; the
// host connector and the state callbacks resolve it here. One bridge exists
// per module, so a few slots cover tests that build several side by side.
using FlightModelHandles = HandleTable<flightdynamics::FGFDMExec, 16>;
