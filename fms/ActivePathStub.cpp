#include "fms/CFMSSystem.h"

// Stand-ins for the map route step until it is merged: the navigation step
// calls them after the waypoint predictions.
void CFMSSystem::UpdateMapAndVnavData(FMCUnitType&) {}
void CFMSSystem::CheckNextLeg(FMCUnitType&) {}
