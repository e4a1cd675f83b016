/*
 * Filters sound in place through four peaking filters in a row, each boosting or cutting around
 * one centre frequency. New parameters are checked, held to range and stored, but the filter
 * coefficients are worked out only when the next block arrives, since they depend on that block's
 * sample rate. Each band keeps its own memory for each channel, so consecutive blocks join without
 * a break.
 */
#include "platform/audio/Equaliser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kMaxEqualisedChannels = 8;

// Four peaking biquads in series, per channel.
class Equaliser : public Effect {
 public:
  Result SetParameters(const void* parameters, uint32_t bytes) override {
    if (!parameters || bytes != sizeof(EqualiserParameters)) return kInvalidArg;
    EqualiserParameters p;
    std::memcpy(&p, parameters, sizeof(p));
    // Checked before anything is stored, so a refused call leaves the old setting in force.
    // Clamping would let a NaN through, and it would then stay in the filter memory.
    for (const EqualiserBand& band : p.bands)
      if (!std::isfinite(band.frequency_center) || !std::isfinite(band.gain) || !std::isfinite(band.bandwidth))
        return kInvalidArg;
    // Values outside the effect's ranges are held to them.
    for (EqualiserBand& band : p.bands) {
      band.frequency_center = std::clamp(band.frequency_center, 20.0f, 20000.0f);
      band.gain = std::clamp(band.gain, 0.126f, 7.94f);
      band.bandwidth = std::clamp(band.bandwidth, 0.1f, 2.0f);
    }
    parameters_ = p;
    rate_ = 0;  // coefficients are remade at the next block
    return kOk;
  }

  void Process(float* samples, uint32_t frames, uint32_t channels, uint32_t sample_rate) override {
    if (sample_rate != rate_) MakeCoefficients(sample_rate);
    for (int b = 0; b < 4; ++b) {
      const Coefficients& k = coefficients_[b];
      // Channels beyond the eighth have no state and pass through unchanged.
      for (uint32_t c = 0; c < channels && c < kMaxEqualisedChannels; ++c) {
        State& s = state_[b][c];
        for (uint32_t i = 0; i < frames; ++i) {
          float& x = samples[i * channels + c];
          const double y = k.b0 * x + s.z1;
          // z1 takes the old z2, so it must be updated first; x is overwritten last because both
          // updates need the input sample.
          s.z1 = k.b1 * x - k.a1 * y + s.z2;
          s.z2 = k.b2 * x - k.a2 * y;
          x = static_cast<float>(y);
        }
      }
    }
  }

 private:
  struct Coefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  };
  struct State {
    double z1 = 0, z2 = 0;
  };

  void MakeCoefficients(uint32_t sample_rate) {
    rate_ = sample_rate;
    for (int b = 0; b < 4; ++b) {
      const EqualiserBand& band = parameters_.bands[b];
      const double nyquist = sample_rate / 2.0;
      // Keeps sin(w) above zero, as it is divided by below: at 22050 Hz a 20000 Hz centre becomes
      // 10473.75 Hz.
      const double f = std::min<double>(band.frequency_center, nyquist * 0.95);
      const double w = 2 * kPi * f / sample_rate;
      // The root makes the gain at the centre a * a, the linear gain asked for. With gain 1 the b
      // and a coefficients match and the band changes nothing.
      const double a = std::sqrt(double(band.gain));
      const double alpha = std::sin(w) * std::sinh(std::log(2.0) / 2 * band.bandwidth * w / std::sin(w));
      const double a0 = 1 + alpha / a;
      Coefficients& k = coefficients_[b];
      k.b0 = (1 + alpha * a) / a0;
      k.b1 = -2 * std::cos(w) / a0;
      k.b2 = (1 - alpha * a) / a0;
      k.a1 = -2 * std::cos(w) / a0;
      k.a2 = (1 - alpha / a) / a0;
    }
  }

  EqualiserParameters parameters_;
  uint32_t rate_ = 0;
  Coefficients coefficients_[4];
  State state_[4][kMaxEqualisedChannels];
};

}  // namespace

Result CreateFX(std::unique_ptr<Effect>* effect) {
  if (!effect) return kInvalidArg;
  *effect = std::make_unique<Equaliser>();
  return kOk;
}

}  // namespace audio
