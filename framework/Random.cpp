#include "framework/Random.h"

int32_t Random15::Next() {
  uint32_t state = state_.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = state * 214013u + 2531011u;
  } while (!state_.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return static_cast<int32_t>((next >> 16) & 0x7FFF);
}

Random15& ModuleRandom() {
  static Random15 generator;
  return generator;
}
