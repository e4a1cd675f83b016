/*
 * Parses whole words with strtod and strtol, and writes *value only when the word passes.
 */
#include "simhost/HostNumbers.h"

#include <cmath>
#include <cstdlib>

namespace simhost {

bool FiniteNumber(const std::string& word, double* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (*end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool WholeNumberWithin(const std::string& word, long low, long high, long* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  // strtol clamps an overflowing number to the limits of long, which tighter bounds then refuse.
  if (*end || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace simhost
