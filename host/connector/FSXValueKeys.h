#pragma once
// Conversions of host and block values into change keys and block bytes that
// are defined for every double: huge, negative and NaN values included.
#include <cmath>
#include <cstdint>

#include "framework/SaturatingCast.h"

// trunc(v) modulo 65536; 0 for a value that is not a number.
inline uint16_t KeyOf(double v) {
  if (!std::isfinite(v)) return 0;
  double k = std::fmod(std::trunc(v), 65536.0);
  if (k < 0.0) k += 65536.0;
  return static_cast<uint16_t>(k);
}

// A host value taken into a byte field: truncated toward zero, held in 0..255.
inline uint8_t ByteOf(double v) { return SaturatingCast<uint8_t>(v); }

// trunc(v) as a 32-bit integer, held in its range; 0 for a value that is not a number.
inline int32_t Int32Of(double v) { return SaturatingCast<int32_t>(v); }
