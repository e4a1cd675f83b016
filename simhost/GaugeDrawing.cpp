#include "simhost/GaugeDrawing.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace simhost {

namespace {

// The module's render threads clear the flag as well, so it is touched
// atomically.
void MarkPixelsCurrent(const std::vector<gauge::GaugeHeader*>& gauges) {
  for (gauge::GaugeHeader* g : gauges)
    for (gauge::ElementHeader* e = g && g->elements_list ? *g->elements_list : nullptr; e; e = e->next)
      std::atomic_ref<uint32_t>(e->image_flags).fetch_or(gauge::IMAGE_PIXELS_CURRENT);
}

bool AnyPixelsCopied(const std::vector<gauge::GaugeHeader*>& gauges) {
  for (gauge::GaugeHeader* g : gauges)
    for (gauge::ElementHeader* e = g && g->elements_list ? *g->elements_list : nullptr; e; e = e->next)
      if (!(std::atomic_ref<uint32_t>(e->image_flags).load() & gauge::IMAGE_PIXELS_CURRENT)) return true;
  return false;
}

}  // namespace

GaugeDrawing::GaugeDrawing(double draw_rate_hz, double frame_rate_hz, std::function<void()> draw,
                           std::function<void()> settle)
    : every_frame_(!(draw_rate_hz > 0) || draw_rate_hz >= frame_rate_hz),
      frames_per_draw_(every_frame_ ? 1.0 : frame_rate_hz / draw_rate_hz),
      draw_(std::move(draw)),
      settle_(std::move(settle)) {}

bool GaugeDrawing::IsVisualFrame(long frame) const {
  if (every_frame_) return true;
  // A visual frame falls in the simulation frame that reaches its time.
  return std::floor(frame / frames_per_draw_ + 1e-9) > std::floor((frame - 1) / frames_per_draw_ + 1e-9);
}

void GaugeDrawing::Draw() {
  ++draws_;
  if (draw_) draw_();
}

void GaugeDrawing::Settle(const std::vector<gauge::GaugeHeader*>& gauges) {
  if (!every_frame_) {
    // The simulation stands still meanwhile, so a render pass begun after
    // the first copied frame shows the present state.
    constexpr int kFramesToCopy = 2;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int copied = 0;
    MarkPixelsCurrent(gauges);
    for (;;) {
      Draw();
      if (AnyPixelsCopied(gauges)) {
        if (++copied == kFramesToCopy) break;
        MarkPixelsCurrent(gauges);
      }
      if (std::chrono::steady_clock::now() >= give_up) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (settle_) settle_();
}

}  // namespace simhost
