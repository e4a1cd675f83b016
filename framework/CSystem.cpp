/*
 * Gates Update by pass count: divider 64 at phase 1 first runs it on pass 48.
 */
#include "framework/CSystem.h"

void CSystem::Run(uint8_t phase) {
  const uint32_t r = rate_divider;
  if (r == 0) {
    Update();
  } else {
    const uint32_t offset = (uint32_t{phase} * r) / 4;
    if ((pass_counter + offset) % r == 0) Update();
  }
  ++pass_counter;
}
