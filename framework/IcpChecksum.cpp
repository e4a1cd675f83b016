/*
 * Adds up left-rotated bytes to spot a changed variable, so identical bytes at other distances
 * from the end can count differently.
 */
#include "framework/IcpChecksum.h"

uint16_t IcpChecksum(const void* bytes, size_t size) {
  if (bytes == nullptr || size == 0 || size > 32768) return 0;
  static constexpr uint8_t kRotation[10] = {0, 0, 5, 2, 4, 6, 1, 7, 5, 3};
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint16_t sum = 0;
  for (size_t k = 0; k < size; ++k) {
    const uint8_t b = p[size - 1 - k];
    const unsigned r = kRotation[k % 10];
    // For r = 0 the & 7 turns a shift of 8 into 0, leaving the byte unchanged; 0x81 with r = 1
    // gives 0x03.
    const uint8_t rotated = static_cast<uint8_t>((b << r) | (b >> ((8 - r) & 7)));
    sum = static_cast<uint16_t>(sum + rotated);
  }
  return sum;
}
