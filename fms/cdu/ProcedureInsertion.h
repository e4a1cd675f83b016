#pragma once
#include <cstdint>

#include "blocks/FMSFlightPlan.h"

// Which termination kinds (GetLegTerminationKind) of a procedure leg (row)
// and of a plan entry (column) may end at the same point: 1 may.
extern const uint8_t TerminalCompatibility[9][9];

// True when the procedure leg and the plan entry end at the same point, so
// that one of them can be dropped: kinds that may agree, and then the same
// fix, else the same navaid. Two markers agree only as "*NO LINK*" both.
bool SameFix(const tFMS_waypoint& leg, const tFMS_waypoint& entry);

// Gives each leg with a fix but no course, after an "IF", the great-circle
// course from that IF's fix, magnetic at the leg's fix, in 0..360 degrees;
// one leg per IF.
void FillMissingCourses(tFMS_waypoint* legs, int count);
