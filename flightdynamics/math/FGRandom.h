#pragma once
#include <cstdint>

namespace flightdynamics {

// The library's seedable pseudo-random generator, of the same form as the
// module's: results 0..32767 from bits 16..30 of a 32-bit linear
// congruential step, so that sensor noise is reproducible from a seed. The
// executive owns one and lets the host put its own source in its place
// (FGFDMExec::SetRandomSource); the library itself depends on nothing outside.
class FGRandom {
 public:
  static constexpr int32_t kMax = 32767;

  explicit FGRandom(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  int32_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

}  // namespace flightdynamics
