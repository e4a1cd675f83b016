#include "fms/CFMSSystem.h"

// Stand-ins for the active path, predictions and map route steps until they
// are merged: the navigation step calls them after the path rebuild.
void CFMSSystem::BuildActivePath(FMCUnitType&) {}
void CFMSSystem::UpdateWaypointPredictions(FMCUnitType&) {}
void CFMSSystem::UpdateMapAndVnavData(FMCUnitType&) {}
void CFMSSystem::CheckNextLeg(FMCUnitType&) {}
