#pragma once
class CProp;

// Frees every block a test created through the get-or-create functions, with
// their descriptor tables, and empties the registry. Blocks are plain zeroed
// allocations, so one routine serves them all.
void ReleaseAllBlocks(CProp& registry);
