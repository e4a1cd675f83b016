#pragma once
// Conversions of doubles from the host, files and models into integer fields,
// defined for every double: a plain cast of NaN or of a value outside the
// target's range is undefined behaviour.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

// trunc(v) held in T's range; 0 for a value that is not a number.
template <std::integral T>
constexpr T SaturatingCast(double v) {
  if (v != v) return 0;
  constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
  if (v <= lowest) return std::numeric_limits<T>::min();
  if (v >= highest) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

// A value replaces the held one only when it is finite: one NaN or infinity
// would otherwise stay in every filter and integer field it reaches. False
// (and held unchanged) for a value not taken.
template <class T, class V>
inline bool TakeFinite(T& held, V value) {
  if (!std::isfinite(value)) return false;
  held = static_cast<T>(value);
  return true;
}

// The value when it is finite, else the fallback (the previous reading, or a
// neutral value).
inline double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }
