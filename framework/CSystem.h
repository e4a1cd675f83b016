#pragma once
#include <cstdint>

// Base of every aircraft system, the exchange system and the host connectors.
// The scheduler calls Run once per slot visit; Run decides from the rate
// divider, the phase and the pass counter whether Update runs this time, so
// systems of equal rate can be spread over different ticks by their phase.
class CSystem {
 public:
  CSystem() = default;
  virtual ~CSystem() = default;
  CSystem(const CSystem&) = delete;
  CSystem& operator=(const CSystem&) = delete;

  virtual void Update() = 0;

  // phase 0..3. R = 0 runs Update on every call; R > 0 when
  // (pass counter + phase * R / 4) mod R is 0. The counter advances on every
  // call, so it is the system's own time base and wraps at 2^32.
  void Run(uint8_t phase);

  uint8_t RateDivider() const { return rate_divider; }
  bool IsConstructed() const { return constructed != 0; }
  uint32_t PassCounter() const { return pass_counter; }

 protected:
  uint8_t rate_divider = 0;  // set by the derived constructor
  uint8_t constructed = 0;   // set to 1 when the derived constructor completes
  uint32_t pass_counter = 0;
};
