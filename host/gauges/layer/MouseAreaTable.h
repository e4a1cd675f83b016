#pragma once
// Fills a gauge's mouse-area table in the one layout every table of the
// module uses: an outer parent area (0, 0, 0, 0) around everything; inside it
// controls, each a parent area with its tooltip row, the end of that parent,
// then the click area with the same rectangle (so the click area is a
// sibling of the closed tooltip area, placed in gauge pixels); tooltip-only
// areas; bare click areas; and last the end of the outer parent and the end
// of the table.
//
// Tables are filled once while the module loads and never change; the host
// reads them from the gauge header at any time after that.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gauge/Gauge.h"

struct MouseAreaRect {
  int32_t x, y, width, height;  // gauge pixels
};

// One control of a table: its rectangle, its tooltip (a constant text or
// TooltipBuffer), the events it takes and its handler.
struct MouseAreaEntry {
  MouseAreaRect area;
  const char* tooltip;
  uint32_t event_mask;
  gauge::MouseCallback handler;
};

// Host cursor codes.
inline constexpr int32_t kCursorNone = -1;
inline constexpr int32_t kCursorNormal = 0;
inline constexpr int32_t kCursorHand = 5;

class MouseAreaTableBuilder {
 public:
  // Writes the outer parent into rows[0]. The table keeps room for its two
  // closing rows: entries that would not fit are left out and counted as
  // overflowed, and the table is always closed.
  MouseAreaTableBuilder(gauge::MouseRect* rows, size_t capacity);

  // A control with a tooltip (a constant text or TooltipBuffer): four rows.
  void Control(MouseAreaRect r, const char* tooltip, uint32_t event_mask, gauge::MouseCallback handler);
  // Entries without a tooltip become bare click areas.
  void Controls(std::span<const MouseAreaEntry> entries);
  // An area that only shows a text: three rows.
  void TooltipOnly(MouseAreaRect r, const char* tooltip);
  // A click area without tooltip: one row, with the host cursor shown over
  // it (the hand, or the normal arrow where the handler sets its own).
  void ClickArea(MouseAreaRect r, uint32_t event_mask, gauge::MouseCallback handler, int32_t cursor = kCursorHand);

  // Writes the two closing rows; returns the number of rows of the table.
  size_t Finish();
  bool HasOverflowed() const { return has_overflowed_; }

 private:
  bool Fits(size_t rows) const;
  void Row(gauge::MouseRectType type, MouseAreaRect r, int32_t cursor, const char* tooltip, uint32_t mask,
           gauge::MouseCallback handler);

  gauge::MouseRect* rows_;
  size_t capacity_;
  size_t count_ = 0;
  bool has_overflowed_ = false;
};
