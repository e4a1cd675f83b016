/*
 * Parses pointer actions from text and delivers them to the mouse areas in a gauge's table. Apply
 * looks up the gauge by name and sends the event either straight to the area under the point or
 * through Press and Release, which share the remembered pressed area. A drag outlasts the call:
 * Apply makes its press, and each later Frame sends one more event until the release. Pointers to
 * the gauge and its area are kept between calls, so both must stay valid while a button is held or
 * a drag runs.
 */
#include "simhost/GaugeMouse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "simhost/HostNumbers.h"

namespace simhost {

namespace {

// Deeper nesting than any module table uses; rows beyond it are ignored
// rather than overrun the origin stack.
constexpr int kMaxParentDepth = 16;

// The right and bottom edges are outside: an area at x 5 with width 10 takes 5 to 14, so
// neighbours that touch never share a pixel. A width or height of 0 contains nothing.
bool Contains(gauge::PixelPoint origin, const gauge::MouseRect& r, gauge::PixelPoint p) {
  return p.x >= origin.x && p.y >= origin.y && p.x < origin.x + r.width && p.y < origin.y + r.height;
}

// Returns false so that the parser can give the reason and leave in one statement. The caller may
// pass no error string.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Negative numbers are allowed, as a point may lie off the gauge. On failure value keeps what it
// had.
bool ParseInt(const std::string& text, int32_t& value) {
  long v = 0;
  if (!WholeNumberWithin(text, -1000000, 1000000, &v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

MouseAreaHit FindMouseArea(const gauge::MouseRect* table, gauge::PixelPoint point, uint32_t flags) {
  MouseAreaHit hit;
  if (!table || flags == 0) return hit;
  // One slot more than the depth limit, because slot 0 is the gauge's own corner at 0,0.
  gauge::PixelPoint origins[kMaxParentDepth + 1] = {};
  int depth = 0;  // origins[depth] is the origin of the children being read
  int64_t best_size = 0;
  // The table carries no length, so the walk depends on its End row.
  for (const gauge::MouseRect* r = table; r->type != gauge::MouseRectType::End; ++r) {
    const gauge::PixelPoint base = origins[depth];
    switch (r->type) {
      case gauge::MouseRectType::Parent:
        if (depth < kMaxParentDepth) origins[++depth] = {base.x + r->x, base.y + r->y};
        break;
      case gauge::MouseRectType::EndParent:
        // A surplus end marker is ignored; going below 0 would read in front of the array.
        if (depth > 0) --depth;
        break;
      case gauge::MouseRectType::Child: {
        // A child at 10,5 in a parent at 100,50 has its corner at 110,55, so the point 115,60
        // reaches its handler as 5,5.
        const gauge::PixelPoint origin{base.x + r->x, base.y + r->y};
        // Widened to 64 bits before multiplying, so a large area cannot overflow and pass for a
        // small one.
        const int64_t size = int64_t{r->width} * r->height;
        if (r->callback && (r->event_flags & flags) && Contains(origin, *r, point) &&
            (!hit.area || size <= best_size)) {
          // Kept together with the hit, because best_size means nothing until an area is found. A
          // 10 by 10 area (100) replaces a 20 by 20 one (400), and the larger cannot take it back.
          best_size = size;
          hit.area = r;
          hit.origin = origin;
          hit.relative = {point.x - origin.x, point.y - origin.y};
        }
        break;
      }
      default:
        break;
    }
  }
  return hit;
}

bool DispatchMouseEvent(const gauge::GaugeHeader& gauge, gauge::PixelPoint point, uint32_t flags) {
  MouseAreaHit hit = FindMouseArea(gauge.mouse_rect, point, flags);
  if (!hit.area) return false;
  // The handler gets the address of a local, so the point is valid only during the call.
  hit.area->callback(&hit.relative, flags);
  return true;
}

bool ParseMouseAction(const std::string& text, MouseAction& action, std::string* error) {
  const size_t at = text.rfind('@');
  if (at == std::string::npos) return Fail(error, "missing @TIME");
  const std::string time_text = text.substr(at + 1);
  char* end = nullptr;
  const double t = std::strtod(time_text.c_str(), &end);
  // Written as !(t >= 0) so that a NaN is refused too. The empty text needs its own test, because
  // strtod stops at its end just as after a full number.
  if (time_text.empty() || *end || !(t >= 0)) return Fail(error, "bad time '" + time_text + "'");

  const std::string head = text.substr(0, at);
  const size_t colon = head.find(':');
  if (colon == std::string::npos || colon == 0) return Fail(error, "missing GAUGE:");
  // Filled on the side and copied out at the end, so a malformed text leaves the caller's action
  // unchanged.
  MouseAction a;
  a.gauge_name = head.substr(0, colon);
  a.time_s = t;
  std::string rest = head.substr(colon + 1);
  std::string kind_text;
  const size_t colon2 = rest.find(':');
  if (colon2 != std::string::npos) {
    kind_text = rest.substr(colon2 + 1);
    rest = rest.substr(0, colon2);
  }
  const size_t comma = rest.find(',');
  if (comma == std::string::npos || !ParseInt(rest.substr(0, comma), a.point.x) ||
      !ParseInt(rest.substr(comma + 1), a.point.y))
    return Fail(error, "bad point '" + rest + "'");

  struct Word {
    const char* text;
    MouseActionKind kind;
  };
  static constexpr Word kWords[] = {
      {"click", MouseActionKind::kClick},       {"press", MouseActionKind::kPress},
      {"release", MouseActionKind::kRelease},   {"right", MouseActionKind::kRightClick},
      {"rightclick", MouseActionKind::kRightClickPressRelease},
      {"rightpress", MouseActionKind::kRightPress}, {"rightrelease", MouseActionKind::kRightRelease},
      {"move", MouseActionKind::kMove},
      {"middle", MouseActionKind::kMiddleClick}, {"wheelup", MouseActionKind::kWheelUp},
      {"wheeldown", MouseActionKind::kWheelDown},
  };
  const bool is_right_drag = kind_text.rfind("rightdrag=", 0) == 0;
  if (is_right_drag || kind_text.rfind("drag=", 0) == 0) {
    const std::string to = kind_text.substr(kind_text.find('=') + 1);
    const size_t to_comma = to.find(',');
    if (to_comma == std::string::npos || !ParseInt(to.substr(0, to_comma), a.to.x) ||
        !ParseInt(to.substr(to_comma + 1), a.to.y))
      return Fail(error, "bad drag end '" + to + "'");
    a.kind = is_right_drag ? MouseActionKind::kRightDrag : MouseActionKind::kDrag;
  } else if (kind_text.empty()) {
    // Also reached by a colon with nothing after it, as in "10,20:".
    a.kind = MouseActionKind::kClick;
  } else {
    bool known = false;
    for (const Word& w : kWords) {
      if (kind_text == w.text) {
        a.kind = w.kind;
        known = true;
      }
    }
    if (!known) {
      end = nullptr;
      // Base 0 takes hexadecimal with 0x, octal with a leading 0, and decimal otherwise. A
      // misspelt word stops at its first letter, so *end is not 0 and it is refused below.
      const unsigned long flags = std::strtoul(kind_text.c_str(), &end, 0);
      // unsigned long can be 64 bits wide, so the limit keeps the cast from dropping high bits.
      if (*end || flags == 0 || flags > 0xFFFFFFFFul) return Fail(error, "bad action '" + kind_text + "'");
      a.kind = MouseActionKind::kRaw;
      a.raw_flags = static_cast<uint32_t>(flags);
    }
  }
  action = a;
  return true;
}

int GaugeMouse::Apply(const std::vector<gauge::GaugeHeader*>& gauges, const MouseAction& action) {
  // Runs even if the gauge named below is not found. The handler calls it makes are not part of
  // the returned count.
  FinishDrag();
  const gauge::GaugeHeader* g = nullptr;
  // The loop does not stop at a match, so of several gauges with this name the last one gets the
  // action.
  for (const gauge::GaugeHeader* candidate : gauges)
    if (candidate && candidate->gauge_name && action.gauge_name == candidate->gauge_name) g = candidate;
  if (!g) return 0;
  const gauge::PixelPoint p = action.point;
  switch (action.kind) {
    case MouseActionKind::kClick:
      return Press(*g, p, gauge::MOUSE_LEFTSINGLE, gauge::MOUSE_LEFTRELEASE) + Release(*g, p, gauge::MOUSE_LEFTRELEASE);
    case MouseActionKind::kPress:
      return Press(*g, p, gauge::MOUSE_LEFTSINGLE, gauge::MOUSE_LEFTRELEASE);
    case MouseActionKind::kRelease:
      return Release(*g, p, gauge::MOUSE_LEFTRELEASE);
    case MouseActionKind::kRightClickPressRelease:
      return Press(*g, p, gauge::MOUSE_RIGHTSINGLE, gauge::MOUSE_RIGHTRELEASE) +
             Release(*g, p, gauge::MOUSE_RIGHTRELEASE);
    case MouseActionKind::kRightPress:
      return Press(*g, p, gauge::MOUSE_RIGHTSINGLE, gauge::MOUSE_RIGHTRELEASE);
    case MouseActionKind::kRightRelease:
      return Release(*g, p, gauge::MOUSE_RIGHTRELEASE);
    case MouseActionKind::kRightClick:
      // This and the other single events leave the remembered press alone, so a left button held
      // down stays held.
      return DispatchMouseEvent(*g, p, gauge::MOUSE_RIGHTSINGLE) ? 1 : 0;
    case MouseActionKind::kMove:
      return DispatchMouseEvent(*g, p, gauge::MOUSE_MOVE) ? 1 : 0;
    case MouseActionKind::kMiddleClick:
      return DispatchMouseEvent(*g, p, gauge::MOUSE_MIDDLESINGLE) ? 1 : 0;
    case MouseActionKind::kWheelUp:
      return DispatchMouseEvent(*g, p, gauge::MOUSE_WHEEL_UP) ? 1 : 0;
    case MouseActionKind::kWheelDown:
      return DispatchMouseEvent(*g, p, gauge::MOUSE_WHEEL_DOWN) ? 1 : 0;
    case MouseActionKind::kRaw:
      return DispatchMouseEvent(*g, p, action.raw_flags) ? 1 : 0;
    case MouseActionKind::kDrag:
    case MouseActionKind::kRightDrag:
      return Drag(*g, p, action.to, action.kind == MouseActionKind::kRightDrag);
  }
  return 0;
}

// The press now; then, one per host frame (Frame()), a drag event to the
// pressed area every few pixels along the line, the button held wherever the
// pointer is; the frame after the last one the release at the end. A press
// that grabs no area, or one that takes no drag events, is released at once.
int GaugeMouse::Drag(const gauge::GaugeHeader& gauge, gauge::PixelPoint from, gauge::PixelPoint to, bool is_right) {
  constexpr uint32_t kLeftDrag = 0x00800000, kRightDrag = 0x02000000;
  constexpr int kStep_px = 4;
  const uint32_t press = is_right ? gauge::MOUSE_RIGHTSINGLE : gauge::MOUSE_LEFTSINGLE;
  const uint32_t release = is_right ? gauge::MOUSE_RIGHTRELEASE : gauge::MOUSE_LEFTRELEASE;
  const uint32_t drag = is_right ? kRightDrag : kLeftDrag;
  const int calls = Press(gauge, from, press, release);
  // Either way the release goes to the end point within this call, and drag_ stays empty, so Frame
  // has nothing left to send.
  if (!pressed_area_ || !(pressed_area_->event_flags & drag)) return calls + Release(gauge, to, release);
  const int dx = to.x - from.x, dy = to.y - from.y;
  drag_.gauge = &gauge;
  drag_.from = from;
  drag_.to = to;
  // Rounded up, so no step is longer than 4 pixels: a move of 10 across and 3 down takes (10 + 3)
  // / 4 = 3 steps. A drag that goes nowhere still gets one, which also keeps Frame from dividing
  // by 0.
  drag_.steps = std::max(1, (std::max(std::abs(dx), std::abs(dy)) + kStep_px - 1) / kStep_px);
  drag_.next = 1;
  drag_.drag = drag;
  drag_.release = release;
  return calls;
}

int GaugeMouse::Frame() {
  if (!drag_.gauge) return 0;
  if (drag_.next > drag_.steps) {
    // Copied and cleared before the release, so the drag already counts as over when the handler
    // runs.
    const DragInProgress done = drag_;
    drag_ = {};
    return Release(*done.gauge, done.to, done.release);
  }
  // The press is still held: every other action finishes the drag first.
  const int i = drag_.next++;
  const int dx = drag_.to.x - drag_.from.x, dy = drag_.to.y - drag_.from.y;
  // Each point is worked out from the start of the line, so rounding does not add up and the last
  // step lands on the end: from 10 to 20 in 3 steps gives 13, 16 and 20. Outside the area the
  // result may be negative or beyond its size.
  gauge::PixelPoint relative{drag_.from.x + dx * i / drag_.steps - pressed_origin_.x,
                             drag_.from.y + dy * i / drag_.steps - pressed_origin_.y};
  pressed_area_->callback(&relative, drag_.drag);
  return 1;
}

// Sends what is left without waiting for frames: after the first of 3 steps, two drag events and
// the release. It ends because each Frame either advances the step or clears the drag.
int GaugeMouse::FinishDrag() {
  int calls = 0;
  while (Busy()) calls += Frame();
  return calls;
}

int GaugeMouse::Press(const gauge::GaugeHeader& gauge, gauge::PixelPoint point, uint32_t press, uint32_t release) {
  // Only one press is remembered. A new one replaces it whichever button it came from, even when
  // it finds no area itself.
  const MouseAreaHit hit = FindMouseArea(gauge.mouse_rect, point, press);
  // A press on an area that does not take it still grabs nothing: the
  // release then goes wherever the pointer is.
  pressed_gauge_ = hit.area ? &gauge : nullptr;
  pressed_area_ = hit.area;
  pressed_origin_ = hit.origin;
  pressed_release_ = release;
  if (!hit.area) return 0;
  gauge::PixelPoint relative = hit.relative;
  hit.area->callback(&relative, press);
  return 1;
}

int GaugeMouse::Release(const gauge::GaugeHeader& gauge, gauge::PixelPoint point, uint32_t release) {
  // With another gauge, no held area or the other button, this is an ordinary event for whatever
  // lies under the point, and a press still held is kept.
  if (pressed_gauge_ != &gauge || !pressed_area_ || pressed_release_ != release)
    return DispatchMouseEvent(gauge, point, release) ? 1 : 0;
  // The press is copied out and forgotten before the handler is called, so it is over by then even
  // if the area gets no event.
  const gauge::MouseRect* area = pressed_area_;
  const gauge::PixelPoint origin = pressed_origin_;
  pressed_gauge_ = nullptr;
  pressed_area_ = nullptr;
  // Off the pressed area the button comes up elsewhere: the area only learns
  // that the pointer left it, as a held key must be let go.
  const uint32_t flags = Contains(origin, *area, point) ? release : gauge::MOUSE_LEAVE;
  // The area must take the event that was chosen. One of width 20 at x 110 gets the release at 129
  // but the leave event at 130, and no call if its flags lack that one.
  if (!(area->event_flags & flags)) return 0;
  gauge::PixelPoint relative{point.x - origin.x, point.y - origin.y};
  area->callback(&relative, flags);
  return 1;
}

}  // namespace simhost
