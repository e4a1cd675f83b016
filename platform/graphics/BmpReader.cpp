#include "platform/graphics/BmpReader.h"

#include <cstring>

#include "platform/win32/RegularFile.h"

namespace gdi {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;  // the smallest header with the fields read here
constexpr uint32_t kUncompressed = 0;
// The largest file a picture of the largest side can need, with headers.
constexpr size_t kMaxFileBytes = static_cast<size_t>(kMaxBitmapSide) * kMaxBitmapSide * 3 + (1 << 20);

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

bool Refuse(std::string* reason, const std::string& why) {
  if (reason) *reason = why;
  return false;
}

}  // namespace

bool DecodeBmp(const uint8_t* bytes, size_t length, Bitmap24& out, std::string* reason) {
  out = {};
  if (length < kFileHeaderBytes + kInfoHeaderBytes) return Refuse(reason, "shorter than a bitmap header");
  if (bytes[0] != 'B' || bytes[1] != 'M') return Refuse(reason, "not a bitmap file");
  const uint32_t pixel_offset = U32(bytes + 10);
  const uint8_t* info = bytes + kFileHeaderBytes;
  const uint32_t info_bytes = U32(info);
  if (info_bytes < kInfoHeaderBytes || info_bytes > length - kFileHeaderBytes)
    return Refuse(reason, "header size " + std::to_string(info_bytes) + " does not fit the file");
  const int32_t width = I32(info + 4);
  const int32_t stored_height = I32(info + 8);
  const uint16_t planes = U16(info + 12);
  const uint16_t bits = U16(info + 14);
  const uint32_t compression = U32(info + 16);
  const uint32_t colours_used = U32(info + 32);
  if (compression != kUncompressed) return Refuse(reason, "compressed");
  if (bits != 24 && bits != 8) return Refuse(reason, std::to_string(bits) + " bits per pixel");
  if (planes != 1) return Refuse(reason, std::to_string(planes) + " planes");
  // A negative height is a top-down picture; INT32_MIN has no positive twin.
  if (width <= 0 || stored_height == 0 || stored_height == INT32_MIN || width > kMaxBitmapSide ||
      stored_height > kMaxBitmapSide || stored_height < -kMaxBitmapSide)
    return Refuse(reason, "size " + std::to_string(width) + " x " + std::to_string(stored_height));
  const bool is_top_down = stored_height < 0;
  const int32_t height = is_top_down ? -stored_height : stored_height;

  const size_t table_start = kFileHeaderBytes + info_bytes;
  size_t table_entries = 0;
  if (bits == 8) {
    if (colours_used > 256) return Refuse(reason, std::to_string(colours_used) + " colours for 8 bits per pixel");
    table_entries = colours_used ? colours_used : 256;
    if (table_start + table_entries * 4 > pixel_offset) return Refuse(reason, "colour table overlaps the pixels");
  }
  const size_t stored_row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  if (pixel_offset < table_start || pixel_offset > length || stored_row * height > length - pixel_offset)
    return Refuse(reason, "shorter than its header says");

  out.width = width;
  out.height = height;
  out.row_bytes = Bitmap24RowBytes(width);
  out.rows.assign(static_cast<size_t>(out.row_bytes) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    const int32_t stored_y = is_top_down ? y : height - 1 - y;
    const uint8_t* in = bytes + pixel_offset + stored_row * stored_y;
    uint8_t* row = out.rows.data() + static_cast<size_t>(out.row_bytes) * y;
    if (bits == 24) {
      std::memcpy(row, in, static_cast<size_t>(width) * 3);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      // An index past a short colour table reads as black.
      if (in[x] >= table_entries) continue;
      const uint8_t* entry = bytes + table_start + static_cast<size_t>(in[x]) * 4;
      std::memcpy(row + x * 3, entry, 3);
    }
  }
  return true;
}

BmpRead ReadBmpFile(const std::string& path, Bitmap24& out, std::string* reason) {
  out = {};
  std::string bytes;
  switch (win32::ReadRegularFile(path, kMaxFileBytes, &bytes)) {
    case win32::RegularFileRead::kOk: break;
    case win32::RegularFileRead::kMissing: return BmpRead::kMissing;
    case win32::RegularFileRead::kTooLarge:
      if (reason) *reason = "larger than any bitmap read here";
      return BmpRead::kRefused;
  }
  return DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, reason) ? BmpRead::kOk
                                                                                                : BmpRead::kRefused;
}

}  // namespace gdi
