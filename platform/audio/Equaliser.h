#pragma once
#include <memory>

#include "platform/audio/AudioEngine.h"

// Stand-in for the four-band equaliser effect the engine sounds attach to
// their idle voices: four peaking bands in series.
namespace audio {

struct EqualiserBand {
  float frequency_center = 1000;  // [Hz] 20..20000
  float gain = 1;                 // linear, 0.126..7.94
  float bandwidth = 1;            // [octaves] 0.1..2
};

// The effect's own parameter layout: 12 floats, band 0 first.
struct EqualiserParameters {
  EqualiserBand bands[4] = {{100, 1, 1}, {800, 1, 1}, {2000, 1, 1}, {10000, 1, 1}};
};
static_assert(sizeof(EqualiserParameters) == 48);

// Creates one equaliser with the parameters above (every band at unity).
Result CreateFX(std::unique_ptr<Effect>* effect);

}  // namespace audio
