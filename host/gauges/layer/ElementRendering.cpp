#include "host/gauges/layer/ElementRendering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ErrorLog.h"
#include "platform/gauge/Gauge.h"

namespace {

// Which maps light the picture: one table row, chosen once per rendering.
enum class Lighting { kAmbient, kLightMap, kLevelMap, kLightAndLevelMap, kSecondLightMap, kBothLightMaps };

const uint8_t kBlack[3] = {0, 0, 0};

// A map read at an offset from the element's pixels, black outside the map.
struct MapView {
  const uint8_t* data = nullptr;
  int32_t width = 0, height = 0, row_bytes = 0;
  int32_t dx = 0, dy = 0;
};

// One row of a map as the element's row y sees it: the element's columns
// [lo, hi) fall inside the map, the others read black. Worked out once per
// row, so the per-pixel read is a compare and an add.
struct MapRow {
  const uint8_t* row = nullptr;  // the map pixel under the element's column 0
  int64_t lo = 0, hi = 0;

  MapRow(const MapView& view, int32_t y) {
    const int64_t my = static_cast<int64_t>(y) + view.dy;
    if (!view.data || my < 0 || my >= view.height) return;
    lo = std::max<int64_t>(0, -static_cast<int64_t>(view.dx));
    hi = static_cast<int64_t>(view.width) - view.dx;
    row = view.data + my * view.row_bytes + static_cast<int64_t>(view.dx) * 3;
  }
  const uint8_t* At(int32_t x) const { return x >= lo && x < hi ? row + static_cast<int64_t>(x) * 3 : kBlack; }
};

// The ordered dither of one channel to 5 bits (DitherChannel).
constexpr uint16_t Dither(uint32_t value, int32_t row_parity, int32_t column_parity) {
  constexpr uint32_t kThreshold[2][2] = {{0, 2}, {3, 1}};
  const uint32_t q = (value >> 1) & 3;
  const uint32_t v = (value >> 3) + (q > kThreshold[row_parity & 1][column_parity & 1] ? 1 : 0);
  return static_cast<uint16_t>(std::min<uint32_t>(v, 31));
}

// The same for every channel value a lighting rule can give (at most
// 255 x 255 >> 8), by row and column parity, for the pixel loop.
struct DitherTable {
  uint16_t v[2][2][256];
};
constexpr DitherTable MakeDitherTable() {
  DitherTable t{};
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c)
      for (uint32_t value = 0; value < 256; ++value) t.v[r][c][value] = Dither(value, r, c);
  return t;
}
constexpr DitherTable kDither = MakeDitherTable();

bool IsBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// A negative x offset reads the map from its top-left corner.
MapView ViewOf(const PanelElementRecord* map, int32_t x, int32_t y) {
  MapView view;
  if (!map || !map->mirrorBuffer.data) return view;
  view.data = map->mirrorBuffer.data.get();
  view.width = map->mirrorBuffer.width;
  view.height = map->mirrorBuffer.height;
  view.row_bytes = PanelRowBytes24(view.width);
  if (x >= 0) {
    view.dx = x;
    view.dy = y;
  }
  return view;
}

int32_t Parity(int32_t v) { return ((v % 2) + 2) % 2; }

// What one rendering lights the day picture with.
struct LightInputs {
  uint8_t* out;
  int32_t out_row;
  AmbientLevels ambient;
  MapView m, m2, v;  // light map, second light map, level map
  uint32_t l2, level;
  bool is_level_map_source;
  int32_t phase_x, phase_y;
};

template <Lighting kRule>
void LightPixels(const PanelElementRecord& r, const LightInputs& in) {
  [[maybe_unused]] const auto& [out, out_row, ambient, m, m2, v, l2, level, is_level_map_source, phase_x, phase_y] = in;
  const PanelImageDesc& day = r.mirrorBuffer;
  const int32_t day_row = PanelRowBytes24(day.width);
  const uint32_t a[3] = {ambient.blue, ambient.green, ambient.red};
  for (int32_t y = 0; y < day.height; ++y) {
    const uint8_t* d_row = day.data.get() + static_cast<size_t>(day_row) * y;
    auto* o = reinterpret_cast<uint16_t*>(out + static_cast<size_t>(out_row) * y);
    const int32_t row_parity = Parity(y + phase_y);
    [[maybe_unused]] const MapRow m_row(m, y), m2_row(m2, y), v_row(v, y);
    for (int32_t x = 0; x < day.width; ++x) {
      const uint8_t* d = d_row + static_cast<size_t>(x) * 3;
      uint32_t c[3];
      if constexpr (kRule == Lighting::kLevelMap || kRule == Lighting::kLightAndLevelMap) {
        const uint8_t* vp = v_row.At(x);
        if (IsBlack(vp) || (IsBlack(d) && !is_level_map_source)) {
          o[x] = 0;
          continue;
        }
        const uint8_t* mp = kRule == Lighting::kLightAndLevelMap ? m_row.At(x) : kBlack;
        for (int k = 0; k < 3; ++k) {
          const uint32_t light = kRule == Lighting::kLightAndLevelMap ? std::max<uint32_t>(a[k], mp[k]) : a[k];
          c[k] = std::max(vp[k] * light, d[k] * level) >> 8;
        }
      } else {
        if (IsBlack(d)) {
          o[x] = 0;
          continue;
        }
        [[maybe_unused]] const uint8_t* mp =
            (kRule == Lighting::kLightMap || kRule == Lighting::kBothLightMaps) ? m_row.At(x) : kBlack;
        [[maybe_unused]] const uint8_t* m2p =
            (kRule == Lighting::kSecondLightMap || kRule == Lighting::kBothLightMaps) ? m2_row.At(x) : kBlack;
        for (int k = 0; k < 3; ++k) {
          uint32_t light = a[k];
          if constexpr (kRule == Lighting::kLightMap) light = std::max<uint32_t>(a[k], mp[k]);
          if constexpr (kRule == Lighting::kSecondLightMap) light = std::max<uint32_t>(a[k], (m2p[k] * l2) >> 8);
          if constexpr (kRule == Lighting::kBothLightMaps)
            light = std::max<uint32_t>(a[k], std::min<uint32_t>(255, mp[k] + ((m2p[k] * l2) >> 8)));
          c[k] = (d[k] * light) >> 8;
        }
      }
      const uint16_t* dither = kDither.v[row_parity][(x + phase_x) & 1];  // x and the phase are not negative
      o[x] = static_cast<uint16_t>(0x8000 | dither[c[2]] << 10 | dither[c[1]] << 5 | dither[c[0]]);
    }
  }
}

}  // namespace

uint16_t DitherChannel(uint32_t value, int32_t row_parity, int32_t column_parity) {
  return Dither(value, row_parity, column_parity);
}

void renderproc2(PanelElementRecord* record, std::span<PanelElementRecord> records, AmbientLevels ambient) {
  if (!record || !record->hostImage) return;
  PanelElementRecord& r = *record;
  const gauge::ImageBuffer& host = *r.hostImage;
  const int32_t host_bytes = host.height > 0 && host.stride_bytes > 0 ? host.stride_bytes * host.height : 0;
  if (!r.bmpData_16.data) {
    r.bmpData_16.width = r.mirrorBuffer.width;
    r.bmpData_16.height = r.mirrorBuffer.height;
    r.bmpData_16.size = host_bytes;
    r.bmpData_16.bitsPerPixel = 16;
    r.bmpData_16.data = AllocatePanelPixels(static_cast<size_t>(host_bytes));
    if (!r.bmpData_16.data) {
      LogBaseError("renderproc2: Not enough memory to create bmpData_16", host_bytes);
      // Nothing to show: the element becomes transparent.
      if (host.pixels) std::memset(host.pixels, 0, static_cast<size_t>(host_bytes));
      return;
    }
    std::memset(r.bmpData_16.data.get(), 0, static_cast<size_t>(host_bytes));
  }
  uint8_t* out = r.bmpData_16.data.get();
  const auto clear = [&] { std::memset(out, 0, static_cast<size_t>(r.bmpData_16.size)); };
  // A picture that could not be loaded renders transparent; so does a record
  // whose rows would not fit the host image it is copied into.
  if (!r.mirrorBuffer.data || !r.origData.data || r.mirrorBuffer.width * 2 > host.stride_bytes ||
      r.mirrorBuffer.height > host.height) {
    clear();
    return;
  }

  PanelElementRecord* level_map = r.level ? RecordAt(records, r.levelMap) : nullptr;
  if (level_map && *r.level == 0 && !level_map->isSource) {
    clear();  // the picture beneath shows through
    return;
  }

  PanelImageDesc& day = r.mirrorBuffer;
  const double scale_x = static_cast<double>(day.width) / std::max(r.origData.width, 1);
  const double scale_y = static_cast<double>(day.height) / std::max(r.origData.height, 1);
  if (r.rotation && *r.rotation != r.lastRotation) {
    const float angle = *r.rotation;
    PanelElementRecord* cut = RecordAt(records, r.cutSource);
    if (r.rotationFlags & kRotateOverCutSource) {
      if (cut) {
        const double cut_scale_x = static_cast<double>(cut->mirrorBuffer.width) / std::max(cut->origData.width, 1);
        const double cut_scale_y = static_cast<double>(cut->mirrorBuffer.height) / std::max(cut->origData.height, 1);
        RotateElementImageMasked(r.origData.data.get(), day.data.get(), cut->bmpData_16, day.width, day.height,
                                 r.origData.width, r.origData.height, cut_scale_x, cut_scale_y, r.rotationCentreX,
                                 r.rotationCentreY, r.cutOffsetX, r.cutOffsetY, angle);
      }
    } else {
      RotateElementImage(r.origData.data.get(), day.data.get(), day.width, day.height, r.origData.width,
                         r.origData.height, scale_x, scale_y, r.rotationCentreX, r.rotationCentreY, angle,
                         r.rotationFlags & kRotateMasked, r.rotationFlags & kRotateKeepEdges);
    }
    r.lastRotation = angle;
  }
  if (std::fabs(r.shiftX - r.lastShiftX) > 0.25f || std::fabs(r.shiftY - r.lastShiftY) > 0.25f) {
    std::memset(day.data.get(), 0, static_cast<size_t>(day.size));
    ShiftElementImage(r.origData.data.get(), day.data.get(), day.width, day.height, r.origData.width,
                      r.origData.height, scale_x, scale_y, r.shiftX, r.shiftY, r.shiftSourceX, r.shiftSourceY,
                      r.shiftWidth, r.shiftHeight);
    r.lastShiftX = r.shiftX;
    r.lastShiftY = r.shiftY;
  }

  PanelElementRecord* light_map = r.lightMap && *r.lightMap >= 0 ? RecordAt(records, *r.lightMap) : nullptr;
  PanelElementRecord* light_map2 = r.lightMap2 && *r.lightMap2 >= 0 ? RecordAt(records, *r.lightMap2) : nullptr;
  LightInputs in{out, host.stride_bytes, ambient, ViewOf(light_map, r.lightMapX, r.lightMapY),
                 ViewOf(light_map2, r.lightMap2X, r.lightMap2Y), ViewOf(level_map, r.levelMapX, r.levelMapY),
                 r.lightMap2Level ? *r.lightMap2Level : 0u, r.level ? *r.level : 0u,
                 level_map && level_map->isSource, 0, 0};
  // Elements cut from one picture continue its dither pattern.
  if (RecordAt(records, r.cutSource)) {
    in.phase_x = Parity(r.cutOffsetX);
    in.phase_y = Parity(r.cutOffsetY);
  }
  // No record combines the second light map with a level map; the level map
  // takes precedence if one ever did.
  if (level_map && light_map) LightPixels<Lighting::kLightAndLevelMap>(r, in);
  else if (level_map) LightPixels<Lighting::kLevelMap>(r, in);
  else if (light_map && light_map2) LightPixels<Lighting::kBothLightMaps>(r, in);
  else if (light_map) LightPixels<Lighting::kLightMap>(r, in);
  else if (light_map2) LightPixels<Lighting::kSecondLightMap>(r, in);
  else LightPixels<Lighting::kAmbient>(r, in);
}
