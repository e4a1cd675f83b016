#pragma once
#include "blocks/FMSFlightPlan.h"

// Removes the entry at index; the later entries move up by one. An index
// outside the entries in use changes nothing.
void RemovePlanEntry(int index, tFMS_flight_plan& plan);
