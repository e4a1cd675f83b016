#pragma once
#include <cstdint>

#include "sound/EventSoundBank.h"
#include "sound/EventSoundSteps.h"
#include "sound/SoundVoice.h"

// What the event sounds keep inside the sound system: the bank's voices,
// the clicks' routing and the steps' state.
struct EventSoundState {
  SoundVoice bank[kEventSoundCount];
  // SOUND/"switch_clicks_map": 0 clicks off, -1 positioned, else a mask of
  // output channels 0..15.
  int32_t click_channel_map = 0;
  EventStepState steps;
};
