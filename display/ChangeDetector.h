#pragma once
// Change detectors and knob acceleration, shared by the panels' per-frame
// passes and their click handlers (host thread only).
#include <cstdint>

// A positional change test: each call of a pass owns one slot, so a watched
// value is compared with what the same call saw on the previous pass. The
// owner starts each pass with StartPass and clears the slots when its gauge
// is installed, so that the first pass reports every value as changed (a
// stored key is value + 0x1234, never 0 but for 0xEDCC).
class ChangeDetector {
 public:
  ChangeDetector(uint16_t* slots, uint16_t slot_count) : slots_(slots), count_(slot_count) {}
  ChangeDetector(const ChangeDetector&) = delete;
  ChangeDetector& operator=(const ChangeDetector&) = delete;

  // Back to the first call position.
  void StartPass() { position_ = 0; }
  // Every slot 0; the position stays where it is.
  void Clear();
  uint16_t position() const { return position_; }

  // True when value differs from the one this call position had last pass.
  // Calls beyond the last slot all share that slot.
  bool Changed(uint16_t value);
  bool operator()(uint16_t value) { return Changed(value); }
  // The thin forms: a double by tenths (truncated), a byte, a 16-bit word.
  bool OnDouble(double value);
  bool OnByte(uint8_t value) { return Changed(value); }
  bool OnWord(uint16_t value) { return Changed(value); }

 private:
  uint16_t* slots_;
  uint16_t count_;
  uint16_t position_ = 0;
};

template <uint16_t N>
class ChangeDetectorSlots : public ChangeDetector {
 public:
  static_assert(N > 0);
  ChangeDetectorSlots() : ChangeDetector(storage_, N) {}

 private:
  uint16_t storage_[N] = {};
};

// The visibility passes of the three virtual-cockpit sheets.
extern ChangeDetectorSlots<64> Sheet1ChangeDetector;
extern ChangeDetectorSlots<256> Sheet2ChangeDetector;
extern ChangeDetectorSlots<32> Sheet3ChangeDetector;

// The 8 ms tick count the panels pace themselves by: the element layer's
// updates and the knob acceleration. Tests set their own clock (null: the
// base object's tick count, 0 without one).
uint32_t PanelTickCount();
void SetPanelClock(uint32_t (*clock)());
// later - earlier of two tick counts as a signed 32-bit value, so that a
// difference keeps its meaning when the 32-bit count wraps (modular in C++20).
inline int32_t PanelTickDifference(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

// A knob click's step: the full step when the previous click of any knob came
// less than 5 ticks (40 ms) before, else only its sign (-1, 0 or 1).
int32_t AccelerateKnobStep(int32_t step);
// Forgets the previous click (tests; the module starts with tick 0).
void ResetKnobAcceleration();
