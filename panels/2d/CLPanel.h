#pragma once
// The caution and warning lamp panel: 98 lamps, 7 rows of 14, showing the
// light outputs of the caution and warning system. No click areas. A lamp is
// re-applied only when its output byte changed, and all of them once more
// after the panel backlight level changed. Host thread only.
#include <cstdint>

namespace gauge {
struct GaugeHeader;
}

extern gauge::GaugeHeader CLPanel_gauge;

inline constexpr int kCLPanelRows = 7, kCLPanelColumns = 14;
inline constexpr int kCLPanelLamps = kCLPanelRows * kCLPanelColumns;

// Lamp (row r from the top, column c from the left): its host element, its
// place on the base picture, its light output byte and its bitmap resource.
struct CLPanelLamp {
  int32_t element;
  int32_t x, y;
  int32_t output;
  int32_t resource;
};
constexpr CLPanelLamp CLPanelLampAt(int row, int column) {
  constexpr int32_t kFirstLampElement = 2, kFirstLampResource = 17360;
  const int32_t output = kCLPanelColumns * row + column;
  const int32_t element = kFirstLampElement + kCLPanelLamps - 1 - output;
  // Lamp k (element 2 + k) has the k-th resource of the range, 16 apart.
  const int32_t k = element - kFirstLampElement;
  return {element, static_cast<int32_t>(column * 86.185 + 59.4), static_cast<int32_t>(row * 27.5 + 42), output,
          kFirstLampResource - 16 * k};
}

// Back to the load state (tests): the level seen 128, every lamp to apply.
void ResetCLPanel();
