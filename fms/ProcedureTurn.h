#pragma once
#include <cstdint>

#include "blocks/FMCUnitType.h"

// The course reversal of a procedure-turn entry ("PI"), as four chunks: out
// from the fix, a 45-degree leg of one minute, a turn back ("PRTRN") onto
// the outbound line, and the leg back in. The entry's course is the course of
// the 45-degree leg, its leg distance the length of the outbound leg.

// Writes the four chunks from firstChunk on and returns 4; returns 0 and
// writes nothing for a null entry or a first index that leaves no room for
// four chunks. The calibrated airspeed (kt) sizes the 45-degree leg and the
// turn: one minute of flight, at least at 150 kt. Length and course of the
// chunks are left for the path builder.
uint16_t BuildProcedureTurn(FMCUnitType& unit, const tFMS_waypoint* entry, uint16_t firstChunk,
                            double calibrated_airspeed_kt);
