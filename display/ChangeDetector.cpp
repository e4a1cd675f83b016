/*
 * Reports which watched values changed since the previous pass and enlarges knob steps on quick
 * clicks. Each Changed call takes the next slot, so a pass must make the same calls in the same
 * order after StartPass; a skipped call shifts the later comparisons.
 */
#include "display/ChangeDetector.h"

#include "framework/ModuleContext.h"

namespace {

uint32_t (*g_clock)() = nullptr;
uint32_t g_last_knob_tick = 0;

// Tenths of a double, truncated; out of the 32-bit range (and NaN) the
// processor's truncating conversion gives INT32_MIN, and so does this.
int32_t Tenths(double value) {
  const double tenths = value * 10.0;
  if (!(tenths > -2147483649.0 && tenths < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(tenths);
}

}  // namespace

ChangeDetectorSlots<64> Sheet1ChangeDetector;
ChangeDetectorSlots<256> Sheet2ChangeDetector;
ChangeDetectorSlots<32> Sheet3ChangeDetector;

bool ChangeDetector::Changed(uint16_t value) {
  const uint16_t key = static_cast<uint16_t>(value + 0x1234u);
  if (position_ >= count_) position_ = static_cast<uint16_t>(count_ - 1);
  const bool changed = slots_[position_] != key;
  slots_[position_] = key;
  ++position_;
  return changed;
}

void ChangeDetector::Clear() {
  for (uint16_t i = 0; i < count_; ++i) slots_[i] = 0;
}

bool ChangeDetector::OnDouble(double value) {
  // Only the low 16 bits of the tenths are compared, so values exactly 6553.6 apart look equal.
  return Changed(static_cast<uint16_t>(static_cast<uint32_t>(Tenths(value))));
}

uint32_t PanelTickCount() { return g_clock ? g_clock() : ModuleTickCount(); }

void SetPanelClock(uint32_t (*clock)()) { g_clock = clock; }

int32_t AccelerateKnobStep(int32_t step) {
  int32_t result = step > 0 ? 1 : step < 0 ? -1 : 0;
  const uint32_t now = PanelTickCount();
  const int32_t d = PanelTickDifference(now, g_last_knob_tick);
  // A step of 5 stays 5 at 3 ticks after the last click, and becomes 1 at 10.
  if (d > -5 && d < 5) result = step;
  g_last_knob_tick = now;
  return result;
}

void ResetKnobAcceleration() { g_last_knob_tick = 0; }
