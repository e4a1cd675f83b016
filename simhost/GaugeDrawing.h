#pragma once
// The host's visual frames. The simulation runs at the host's frame rate;
// the gauges' drawing services (their pre-draw) may run at a lower visual
// rate, as in a simulator whose pictures come slower than its steps. A
// picture written between two visual frames is drawn fresh first.
#include <functional>
#include <vector>

#include "platform/gauge/Gauge.h"

namespace simhost {

class GaugeDrawing {
 public:
  // draw calls the drawing services of every installed gauge and shown
  // window; settle is the module's own settling of a half-drawn frame (may
  // be empty). A rate of 0, or at least the frame rate, draws every frame.
  GaugeDrawing(double draw_rate_hz, double frame_rate_hz, std::function<void()> draw, std::function<void()> settle);

  bool DrawsEveryFrame() const { return every_frame_; }
  // Whether simulation frame n (from 1) holds a visual frame.
  bool IsVisualFrame(long frame) const;
  // Before a picture is written. Drawing every frame: the module's settle,
  // as always. At a lower rate the pictures may be a visual frame old, so
  // the gauges are drawn (each draw copies what the render threads have
  // finished and wakes them) until a second copy has landed, which the
  // threads began after the first, at most about a second; then settled.
  // A copy shows as an element's pixels-current flag, which the host sets,
  // cleared.
  void Settle(const std::vector<gauge::GaugeHeader*>& gauges);
  // Draws made by Settle.
  long DrawCount() const { return draws_; }

 private:
  void Draw();

  bool every_frame_;
  double frames_per_draw_;
  std::function<void()> draw_;
  std::function<void()> settle_;
  long draws_ = 0;
};

}  // namespace simhost
