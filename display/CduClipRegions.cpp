/*
 * Keeps a pair of GDI regions in each of six slots and remakes a pair only when the viewport it
 * was scaled for changes. PrepareCduClipSlot drives the rest: it stores the context's viewport,
 * has the pair built, and frees the old handles before a rebuild.
 */
#include "display/CduClipRegions.h"

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/Region.h"

namespace {

constexpr int32_t kWindowWidth = 251;
constexpr int32_t kWindowHeight = 160;

CduClipSlot g_slots[kCduClipSlotCount] = {};

// (left, top, right, bottom) of the window scaled to w x h, integer division.
gdi::HRGN ScaledRegion(int32_t w, int32_t h, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Multiplies before dividing to keep the fraction: at w = 502, left 63 gives 502 * 63 / 251 =
  // 126.
  return gdi::CreateRectRgn(w * left / kWindowWidth, h * top / kWindowHeight, w * right / kWindowWidth,
                            h * bottom / kWindowHeight);
}

}  // namespace

CduClipSlot* CduClipSlotAt(int slot) {
  if (slot < 0 || slot >= kCduClipSlotCount) return nullptr;
  return &g_slots[slot];
}

void PrepareCduClipSlot(int slot, gdi::HDC dc) {
  CduClipSlot* s = CduClipSlotAt(slot);
  if (!s) return;
  gdi::SIZE viewport{};
  if (gdi::GetViewportExtEx(dc, &viewport)) s->viewport = viewport;
  if (!s->built) {
    BuildCduClipRegions(slot, dc);
    s->built = true;
  }
  if (!(s->viewport == s->builtFor)) {
    FreeCduClipRegions(slot);
    BuildCduClipRegions(slot, dc);
    s->built = true;
  }
}

void BuildCduClipRegions(int slot, gdi::HDC) {
  CduClipSlot* s = CduClipSlotAt(slot);
  if (!s) return;
  const int32_t w = s->viewport.cx, h = s->viewport.cy;
  // Overwrites the handles without deleting them, so a built slot must pass through
  // FreeCduClipRegions first.
  s->regions[0] = ScaledRegion(w, h, 63, 87, 83, 119);
  s->regions[1] = ScaledRegion(w, h, 168, 87, 208, 119);
  s->builtFor = s->viewport;
}

void FreeCduClipRegions(int slot) {
  CduClipSlot* s = CduClipSlotAt(slot);
  if (!s || !s->built) return;
  for (gdi::HRGN& region : s->regions) {
    if (region) gdi::DeleteObject(region);
    region = {};
  }
  s->built = false;
}
