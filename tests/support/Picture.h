#pragma once
// 8-bit RGB pictures for tests: reading and writing PNG files, and turning a
// 16-bit surface into a picture that can be compared and looked at.
#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;  // rows top first, 3 bytes per pixel, no padding

  const uint8_t* At(int32_t x, int32_t y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  uint8_t* At(int32_t x, int32_t y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Reads any PNG file as 8-bit RGB. stored_format, when given, receives the
// libpng format the file holds (to check what a writer wrote). False when the
// file is missing or not a PNG.
bool ReadPng(const std::string& path, RgbPicture* out, uint32_t* stored_format = nullptr);

// Writes through a temporary file in the same folder, renamed over path only
// when the whole file was written. False (and no file) on failure.
bool WritePng(const std::string& path, const RgbPicture& picture);

// A 16-bit RGB555 surface (rows top first, stride in bytes) as 8-bit RGB.
RgbPicture PictureFromRgb555(int32_t width, int32_t height, int32_t stride_bytes, const void* pixels);
