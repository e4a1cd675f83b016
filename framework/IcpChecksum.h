#pragma once
#include <cstddef>
#include <cstdint>

// 16-bit change signature of a variable's bytes: a wrapping sum from the last
// byte to the first, the k-th byte from the end rotated left within 8 bits by
// 0, 0, 5, 2, 4, 6, 1, 7, 5, 3 (repeating). The index runs as a signed 16-bit
// number, so an empty range and one longer than 32,768 bytes give 0.
uint16_t IcpChecksum(const void* bytes, size_t size);
