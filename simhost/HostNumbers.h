#pragma once
// The numbers the host reads from its command line, scenarios, window
// configurations and click texts: the whole word must be the number, so a
// stray unit or a typo refuses the line instead of reading a part of it.
#include <string>

namespace simhost {

// A whole word as a finite number (no "nan", no "inf").
bool FiniteNumber(const std::string& word, double* value);

// A whole word as a decimal integer from low to high.
bool WholeNumberWithin(const std::string& word, long low, long high, long* value);

}  // namespace simhost
