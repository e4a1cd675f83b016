#pragma once
#include <cstdint>

class CProp;

// State callback registered under a name beginning "SAVESTATE" or "LOADSTATE".
// Save: fills buffer and returns the bytes written. Load: called with null it
// returns the bytes it wants (0: it is only told a situation was loaded);
// called with a buffer it takes those bytes.
using SaveStateCallback = uint16_t (*)(void* buffer, uint32_t capacity, CProp* registry);

inline constexpr uint32_t kSaveStateCapacity = 65535;
inline constexpr uint16_t kSituationTag = 0x84FD;
