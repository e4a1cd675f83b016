/*
 * Appends rows to a caller-owned array of host mouse rectangles, which the builder neither
 * allocates nor frees. Each entry first asks Fits for all its rows at once, so it is written whole
 * or left out with has_overflowed_ set. Finish comes last and only once: it uses up the two
 * reserved rows, and an entry added after it would land behind the End row.
 */
#include "host/gauges/layer/MouseAreaTable.h"

namespace {
constexpr MouseAreaRect kNoRect{0, 0, 0, 0};
constexpr size_t kClosingRows = 2;
}  // namespace

MouseAreaTableBuilder::MouseAreaTableBuilder(gauge::MouseRect* rows, size_t capacity)
    : rows_(rows), capacity_(capacity) {
  if (!Fits(1)) {
    has_overflowed_ = true;
    return;
  }
  Row(gauge::MouseRectType::Parent, kNoRect, kCursorNone, nullptr, 0, nullptr);
}

// With capacity 7 and the outer parent written, a control gives 1 + 4 + 2 = 7 and fits; a click
// area after it gives 5 + 1 + 2 = 8 and is left out.
bool MouseAreaTableBuilder::Fits(size_t rows) const { return count_ + rows + kClosingRows <= capacity_; }

void MouseAreaTableBuilder::Row(gauge::MouseRectType type, MouseAreaRect r, int32_t cursor, const char* tooltip,
                                uint32_t mask, gauge::MouseCallback handler) {
  rows_[count_++] = {type, r.x, r.y, r.width, r.height, cursor, 0, mask, 0, tooltip, handler, 0};
}

void MouseAreaTableBuilder::Control(MouseAreaRect r, const char* tooltip, uint32_t event_mask,
                                    gauge::MouseCallback handler) {
  if (!Fits(4)) {
    has_overflowed_ = true;
    return;
  }
  Row(gauge::MouseRectType::Parent, r, kCursorNone, nullptr, 0, nullptr);
  Row(gauge::MouseRectType::Tooltip, kNoRect, kCursorNone, tooltip, 0, nullptr);
  Row(gauge::MouseRectType::EndParent, kNoRect, kCursorNone, nullptr, 0, nullptr);
  Row(gauge::MouseRectType::Child, r, kCursorHand, nullptr, event_mask, handler);
}

void MouseAreaTableBuilder::Controls(std::span<const MouseAreaEntry> entries) {
  for (const MouseAreaEntry& e : entries) {
    if (e.tooltip)
      Control(e.area, e.tooltip, e.event_mask, e.handler);
    else
      ClickArea(e.area, e.event_mask, e.handler);
  }
}

void MouseAreaTableBuilder::TooltipOnly(MouseAreaRect r, const char* tooltip) {
  if (!Fits(3)) {
    has_overflowed_ = true;
    return;
  }
  Row(gauge::MouseRectType::Parent, r, kCursorNone, nullptr, 0, nullptr);
  Row(gauge::MouseRectType::Tooltip, kNoRect, kCursorNone, tooltip, 0, nullptr);
  Row(gauge::MouseRectType::EndParent, kNoRect, kCursorNone, nullptr, 0, nullptr);
}

void MouseAreaTableBuilder::ClickArea(MouseAreaRect r, uint32_t event_mask, gauge::MouseCallback handler,
                                      int32_t cursor) {
  if (!Fits(1)) {
    has_overflowed_ = true;
    return;
  }
  Row(gauge::MouseRectType::Child, r, cursor, nullptr, event_mask, handler);
}

// With capacity 2 the constructor could not write the outer parent, so only the End row is written
// and the result is 1. Below 2 nothing is written and the result is 0.
size_t MouseAreaTableBuilder::Finish() {
  if (capacity_ < kClosingRows) return 0;
  // The constructor and every entry kept the closing rows free.
  if (count_ > 0) Row(gauge::MouseRectType::EndParent, kNoRect, kCursorNone, nullptr, 0, nullptr);
  Row(gauge::MouseRectType::End, kNoRect, kCursorNone, nullptr, 0, nullptr);
  return count_;
}
