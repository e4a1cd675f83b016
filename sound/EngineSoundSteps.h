#pragma once
#include <cstdint>

#include "platform/audio/Equaliser.h"
#include "sound/EngineSoundBank.h"

// What the power-plant steps do to their voices (indices into the engine
// bank, EngineSoundIndex). The sound system implements it over its voice
// layer; tests record the calls.
class EngineVoicePort {
 public:
  virtual ~EngineVoicePort() = default;
  // A looped voice below the silence level stops, a stopped one starts; a
  // one-shot restarts from its beginning on every call.
  virtual void Play(int sound, float level, float ratio) = 0;
  // Sets the whole parameter record of the voice's equaliser at once.
  virtual void SetEqualiser(int sound, const audio::EqualiserParameters& parameters) = 0;
};

// The values the steps read from the FADEC, PCU, flight-model and sound
// blocks, engine 1 at index 0. A non-finite value read from a block is not
// taken: the previous one stays (GatherEngineSoundInputs).
struct EngineSoundInputs {
  double nh_pct[kEngineCount] = {};
  int16_t prop_rpm[kEngineCount] = {};
  double prop_torque_pct[kEngineCount] = {};
  double blade_angle_rad[kEngineCount] = {};
  double excess_torque_ftlb[kEngineCount] = {};
  double cas_kt = 0;  // at most 400
  double ax_fps2 = 0;  // body x acceleration, forward positive
  uint8_t view_type = 0;
  uint8_t camera_class = 0;
  double listener_heading_rad = 0;
};

// What the steps keep per engine; everything is zero after the bank load
// except the equaliser record.
struct EngineChannelState {
  int32_t prop_rpm_filtered = 0;   // R [rpm], includes the acceleration term
  double blade_angle_filtered = 0;  // B [rad]
  double blade_airspeed = 0;        // F, 0..1 (negative with reverse blade angle in forward motion)
  float excess_torque_filtered = 0;  // T [ft lbf]
  float n1_level = 0;                // L
  float n1_ratio = 0;                // Q
  int32_t stop_hold_off = 0;         // H [eight-pass steps]
  audio::EqualiserParameters equaliser = kIdleEqualiserAtLoad;

  // b: the filtered blade angle at 57 "degrees" to the radian, as the sound
  // design's curves were drawn.
  double BladeDegrees() const { return blade_angle_filtered * 57.0; }
};

struct EngineStepState {
  EngineChannelState engines[kEngineCount];
};

// The engine-core and propeller sounds of both engines. Every step runs on
// the passes whose counter is a multiple of 8 (64 ms at one pass per tick).
class EngineSoundSteps {
 public:
  static constexpr uint32_t kStepPasses = 8;
  static constexpr int32_t kStopHoldOffSteps = 256;  // about 16.4 s

  EngineSoundSteps(const EngineSoundInputs& inputs, EngineStepState& state, EngineVoicePort& voices)
      : in_(inputs), state_(state), voices_(voices) {}

  // p is the view pitch factor of the 3-D step.
  void Update(uint32_t pass, float p);
  void FilterInputs();
  void UpdateN1Sounds(float p);
  void UpdateEngineSounds(float p);

 private:
  const EngineSoundInputs& in_;
  EngineStepState& state_;
  EngineVoicePort& voices_;
};
