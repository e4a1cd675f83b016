#pragma once
// Reading the host's weather observations: texts in the host's extended METAR
// format, of which the connector uses the station, the surface wind layer's
// turbulence and depth, and the cloud layers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "blocks/WXRSystemData.h"

// A station ident: four characters, held without a terminator in the records.
inline constexpr size_t kStationChars = 4;

// Turbulence codes of a layer: none, light, moderate, heavy, severe.
inline constexpr uint8_t kTurbulenceLight = 0x20;
inline constexpr uint8_t kTurbulenceModerate = 0x40;
inline constexpr uint8_t kTurbulenceHeavy = 0x9F;
inline constexpr uint8_t kTurbulenceSevere = 0xFF;

struct MetarObservation {
  static constexpr int kMaxLayers = 8;
  char station[5] = {};  // first four characters, terminated
  WeatherCloudLayer layers[kMaxLayers] = {};
  uint16_t layerCount = 0;
  uint8_t surfaceTurbulence = 0;    // layer turbulence code
  uint16_t surfaceLayerDepth_ft = 0;
};

// Code of a two-letter cloud type: 1 "CI" .. 10 "CB"; 255 for any other pair.
uint8_t CloudTypeFromLetters(char first, char second);

// Reads one observation into obs: the station and the cloud layers are
// replaced; the surface layer's depth and turbulence change only where the
// text has a surface wind word with a depth and turbulence part.
void ParseMetarText(std::string_view text, MetarObservation& obs);
