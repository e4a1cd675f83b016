#pragma once
#include <cstdint>

// A new plan-entry id: the product of two draws of a 15-bit generator, taken
// as unsigned 32-bit numbers so that no product overflows. An id that reads as
// -1 would mean "no entry", so such a product is drawn again.
template <class Draw>
int32_t NewPlanEntryId(Draw&& draw) {
  int32_t id;
  do {
    const uint32_t a = static_cast<uint32_t>(draw());
    const uint32_t b = static_cast<uint32_t>(draw());
    id = static_cast<int32_t>(a * b);
  } while (id == -1);
  return id;
}
