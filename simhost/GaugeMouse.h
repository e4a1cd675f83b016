#pragma once
// Mouse input on the module's gauges, as the host gives it: a pointer event at
// a point of a gauge goes to the mouse area under it whose flags take the
// event, with the point relative to that area.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gauge/Gauge.h"

namespace simhost {

struct MouseAreaHit {
  const gauge::MouseRect* area = nullptr;  // null: no area takes the event
  gauge::PixelPoint origin{0, 0};          // the area's top left corner in gauge pixels
  gauge::PixelPoint relative{0, 0};        // the point relative to that corner
};

// Walks the table (parents nest, children are placed relative to their
// parent) and returns the area that takes an event with these flags at point
// (gauge pixels). Among the areas containing the point whose flags share a
// bit with the event, the smallest wins, so a spot drawn over a knob keeps
// its events wherever the table lists it; of two equal ones the later row
// wins. Areas without a callback take nothing.
MouseAreaHit FindMouseArea(const gauge::MouseRect* table, gauge::PixelPoint point, uint32_t flags);

// Calls the handler of the area found for the event, with the event's own
// flags; false when no area takes it.
bool DispatchMouseEvent(const gauge::GaugeHeader& gauge, gauge::PixelPoint point, uint32_t flags);

// One pointer action of a scenario or the command line.
enum class MouseActionKind {
  kClick,      // left press, then left release at the same point
  kPress,      // left press; the pressed area is remembered for the release
  kRelease,    // left release: to the pressed area, or "leaving" when off it
  kRightClick,   // a right press alone (the word "right")
  kRightPress,   // right press; the pressed area is remembered for the release
  kRightRelease, // right release: to the pressed area, or "leaving" when off it
  kRightClickPressRelease,  // right press, then right release at the same point ("rightclick")
  kMove,         // the pointer moved over the point
  kMiddleClick,
  kWheelUp,
  kWheelDown,
  kRaw,        // the given flags as one event
  kDrag,       // left press, drag events along the line to `to`, left release there ("drag=X2,Y2", or a scenario's "drag"), over frames
  kRightDrag,  // the same with the right button ("rightdrag=X2,Y2")
};

struct MouseAction {
  std::string gauge_name;
  gauge::PixelPoint point{0, 0};
  MouseActionKind kind = MouseActionKind::kClick;
  uint32_t raw_flags = 0;  // kRaw only
  gauge::PixelPoint to{0, 0};  // kDrag and kRightDrag: where the pointer ends
  double time_s = 0;       // delivered in the first host frame at or after this time
};

// Parses "GAUGE:X,Y[:ACTION]@T"; ACTION is click (default), press, release,
// right, rightclick, rightpress, rightrelease, move, middle, wheelup,
// wheeldown, drag=X2,Y2, rightdrag=X2,Y2 or a flag word (0x20000000). GAUGE may be WINDOW/GAUGE for a
// gauge the panel configuration places more than once. False, with a
// reason in *error, on a malformed text.
bool ParseMouseAction(const std::string& text, MouseAction& action, std::string* error);

// The host's pointer: delivers actions to gauges and keeps the area a press
// went to, so that the release of that button reaches that area (or tells it
// that the pointer left it) wherever the button comes up.
//
// A drag goes as a hand moves: Apply delivers its press, then each host
// frame's Frame() one drag event, and the frame after the last one the
// release. Handlers that move a host control from where the host last
// reported it thus see each step's result before the next step.
class GaugeMouse {
 public:
  // Returns the number of handler calls the action made. A drag still in
  // progress is finished at once first, so that no action comes between its
  // events.
  int Apply(const std::vector<gauge::GaugeHeader*>& gauges, const MouseAction& action);
  // Once per host frame, before the frame's new actions: the next event of a
  // drag in progress. Returns the number of handler calls made.
  int Frame();
  // A drag is in progress: its release has not been delivered yet.
  bool Busy() const { return drag_.gauge != nullptr; }

 private:
  int Press(const gauge::GaugeHeader& gauge, gauge::PixelPoint point, uint32_t press, uint32_t release);
  int Release(const gauge::GaugeHeader& gauge, gauge::PixelPoint point, uint32_t release);
  int Drag(const gauge::GaugeHeader& gauge, gauge::PixelPoint from, gauge::PixelPoint to, bool is_right);
  int FinishDrag();

  // The drag in progress (gauge null when none): the line, its steps, the
  // next step to deliver, the drag and release flags of its button.
  struct DragInProgress {
    const gauge::GaugeHeader* gauge = nullptr;
    gauge::PixelPoint from{0, 0}, to{0, 0};
    int steps = 0, next = 1;
    uint32_t drag = 0, release = 0;
  };
  DragInProgress drag_;

  const gauge::GaugeHeader* pressed_gauge_ = nullptr;
  const gauge::MouseRect* pressed_area_ = nullptr;
  gauge::PixelPoint pressed_origin_{0, 0};  // the pressed area's corner in gauge pixels
  uint32_t pressed_release_ = 0;            // the release flag of the button held
};

}  // namespace simhost
