#pragma once
#include <cstdint>

// State of the event sounds and switch clicks, kept inside the sound system.
struct EventSoundState {
  uint8_t reserved = 0;
};
