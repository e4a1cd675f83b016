#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The weather-station file the radar reads ("wxmapping.bin"): back-to-back
// records with no header, all numbers little-endian: 4 ident characters,
// latitude, longitude and elevation (IEEE single: degrees north, degrees
// east, feet), a byte n and n extra bytes.
struct WxStation {
  std::string ident;  // the first 4 characters are written, padded with blanks
  float lat_deg = 0.0f;
  float lon_deg = 0.0f;
  float elevation_ft = 0.0f;
  std::vector<uint8_t> extra;  // at most 255 bytes are written
};

std::vector<uint8_t> WxMappingImage(const std::vector<WxStation>& stations);

// Writes the image as a whole file (temporary file, then rename); false with a
// text naming the file and the error.
bool WriteWxMappingFile(const std::string& path, const std::vector<WxStation>& stations, std::string* error);
