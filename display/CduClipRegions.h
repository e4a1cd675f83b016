#pragma once
// The CDU screen's two clip regions per slot (unit + 2 x DisplayVariant),
// rectangles around the two middle areas of the 251 x 160 window scaled to
// the viewport of the place the screen was last drawn in. The screen drawing
// itself is not clipped by them. Touched by the render thread only, and by a
// display gauge's teardown after it waited for the render pass.
#include "platform/graphics/GdiTypes.h"

inline constexpr int kCduClipSlotCount = 6;

struct CduClipSlot {
  gdi::SIZE viewport;  // read at the last draw
  gdi::SIZE builtFor;  // the viewport the regions were made for
  gdi::HRGN regions[2];
  bool built;
};

// The slot's record; null outside 0..5.
CduClipSlot* CduClipSlotAt(int slot);

// Reads the context's viewport into the slot, builds its regions on the
// first draw and rebuilds them when the viewport changed since they were
// made. Nothing for a slot outside 0..5.
void PrepareCduClipSlot(int slot, gdi::HDC dc);
// Makes both regions from the slot's viewport and remembers it as built-for.
void BuildCduClipRegions(int slot, gdi::HDC dc);
// Deletes both regions of a built slot and marks it unbuilt; nothing for a
// slot that is not built or outside 0..5.
void FreeCduClipRegions(int slot);
