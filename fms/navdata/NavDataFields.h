#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

// Helpers of the row readers for filling record fields.

// Copies a terminated text into a field of out_size bytes: at most max_chars
// characters (and never more than the field holds less its terminator), the
// rest of the field zeroed.
inline void CopyText(char* out, size_t out_size, const char* in, size_t max_chars = static_cast<size_t>(-1)) {
  std::memset(out, 0, out_size);
  for (size_t i = 0; i + 1 < out_size && i < max_chars && in[i] != '\0'; ++i) out[i] = in[i];
}

// Narrowing of a value read from a file: the float range is held, so a wild
// value becomes a huge number rather than undefined behaviour.
inline float ToFloat(double x) {
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(x, -kMax, kMax));
}
