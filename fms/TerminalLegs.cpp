#include <cstring>

#include "fms/CNavDataSystem.h"

void CNavDataSystem::ReadTerminalLegRow(tFMS_waypoint& row) { std::memset(&row, 0, sizeof row); }
