#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The MD5 message digest (RFC 1321) of a short message held in memory.
std::array<uint8_t, 16> Md5Digest(const void* data, size_t size);
