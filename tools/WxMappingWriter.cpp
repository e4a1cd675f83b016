/*
 * Packs weather stations into back-to-back binary records in list order and stores them through
 * the terrain file's writer, which takes any bytes.
 */
#include "tools/WxMappingWriter.h"

#include <algorithm>
#include <bit>

#include "tools/TerrainFileWriter.h"

namespace {

void PutFloat(std::vector<uint8_t>& out, float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

}  // namespace

std::vector<uint8_t> WxMappingImage(const std::vector<WxStation>& stations) {
  std::vector<uint8_t> out;
  for (const WxStation& s : stations) {
    for (size_t k = 0; k < 4; ++k) out.push_back(k < s.ident.size() ? static_cast<uint8_t>(s.ident[k]) : ' ');
    PutFloat(out, s.lat_deg);
    PutFloat(out, s.lon_deg);
    PutFloat(out, s.elevation_ft);
    // The count has one byte, so longer data is cut to match it; a reader finds the next record 17
    // + n bytes on.
    const size_t n = std::min<size_t>(s.extra.size(), 255);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), s.extra.begin(), s.extra.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

bool WriteWxMappingFile(const std::string& path, const std::vector<WxStation>& stations, std::string* error) {
  return WriteTerrainFile(path, WxMappingImage(stations), error);
}
