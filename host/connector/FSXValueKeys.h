#pragma once
// Conversions of host and block values into change keys and block bytes that
// are defined for every double: huge, negative and NaN values included.
#include <cmath>
#include <cstdint>

// A host value replaces the held one only when it is finite: one NaN or
// infinity from the host would otherwise stay in every filter and integer
// field it reaches. False (and held unchanged) for a value not taken.
template <class T>
inline bool TakeFinite(T& held, T value) {
  if (!std::isfinite(value)) return false;
  held = value;
  return true;
}

// trunc(v) modulo 65536; 0 for a value that is not a number.
inline uint16_t KeyOf(double v) {
  if (!std::isfinite(v)) return 0;
  double k = std::fmod(std::trunc(v), 65536.0);
  if (k < 0.0) k += 65536.0;
  return static_cast<uint16_t>(k);
}

// A host value taken into a byte field: truncated toward zero, held in 0..255.
inline uint8_t ByteOf(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}

// trunc(v) as a 32-bit integer, held in its range; 0 for a value that is not a number.
inline int32_t Int32Of(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
