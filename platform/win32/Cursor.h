#pragma once
// Stand-in for the system's pointer shapes: a handler that asks for a shape
// over one of its controls loads it by its system id and sets it. Nothing is
// drawn; the last shape set is kept so that tests (and the stand-in host)
// can see it. Host thread only.
#include <cstdint>

namespace win32 {

using HCURSOR = uintptr_t;  // the system id of the shape; 0 none

inline constexpr int32_t IDC_ARROW = 32512;
inline constexpr int32_t IDC_HAND = 32649;

// The shape of a system id (the instance is null for the system's own
// shapes); 0 for an id that is no shape here.
HCURSOR LoadCursorA(void* instance, int32_t cursor_id);
// Shows the shape and returns the one shown before; 0 shows none.
HCURSOR SetCursor(HCURSOR cursor);

// The id of the shape set last, 0 before any (tests).
int32_t LastCursorId();
void ResetCursor();

}  // namespace win32
