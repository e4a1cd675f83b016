/*
 * Remembers the last shape set in one unlocked global; a handle is the id itself, so LastCursorId
 * only has to cast it back.
 */
#include "platform/win32/Cursor.h"

namespace win32 {

namespace {
HCURSOR g_cursor = 0;
}

HCURSOR LoadCursorA(void*, int32_t cursor_id) {
  return cursor_id == IDC_ARROW || cursor_id == IDC_HAND ? static_cast<HCURSOR>(cursor_id) : 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_cursor;
  g_cursor = cursor;
  return previous;
}

int32_t LastCursorId() { return static_cast<int32_t>(g_cursor); }
void ResetCursor() { g_cursor = 0; }

}  // namespace win32
