#include "fms/CNavDataSystem.h"

// The in-range scan and the search state are built on top of the loaded
// tables; until then a pass has nothing more to do.
void CNavDataSystem::ScanInRangeFacilities() {}

void CNavDataSystem::ResetSearchState() {}
