#pragma once
#include <cstdint>

#include "sound/EngineSoundBank.h"
#include "sound/EngineSoundSteps.h"
#include "sound/SoundVoice.h"

// What the power-plant sounds keep inside the sound system: the bank's
// twelve voices, the last good inputs and the steps' state.
struct EngineSoundState {
  SoundVoice bank[kEngineSoundCount];
  EngineSoundInputs inputs;
  EngineStepState steps;
};

// The effect chain an equaliser chain was given: how many effects it holds.
// The chain owns its effects, so no reference to them is handed out.
struct EffectChainDescription {
  uint32_t effect_count = 0;
};
