#pragma once
#include "blocks/FMCUnitType.h"

// The page-return stack behind RETURN: 32 entries, entry 0 the bottom. The
// depth comes with the block from saved situations, so a depth above 32 is
// read as a full stack.

// Pushes the shown page with sub-page 1; a full stack ignores the push.
void PushPage(FMCEventStateType& state);
// Makes the top entry the shown page and sub-page; an empty stack changes nothing.
void PopPage(FMCEventStateType& state);
