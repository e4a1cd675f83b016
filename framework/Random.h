#pragma once
#include <atomic>
#include <cstdint>

// The project's pseudo-random generator: results 0..32767, the range every
// system's arithmetic on random numbers assumes. A 32-bit linear congruential
// step whose bits 16..30 are returned, so the low bits' short periods never
// show. Systems that draw random numbers take a Random15& (the module's own by
// default); tests pass one with a fixed seed.
class Random15 {
 public:
  static constexpr int32_t kMax = 32767;

  explicit Random15(uint32_t seed = 1) : state_(seed) {}
  Random15(const Random15&) = delete;
  Random15& operator=(const Random15&) = delete;

  void Seed(uint32_t seed) { state_.store(seed, std::memory_order_relaxed); }
  // Safe to call from several threads: each call takes its own step.
  int32_t Next();

 private:
  std::atomic<uint32_t> state_;
};

// The module's generator, seeded by the states system at start-up.
Random15& ModuleRandom();
