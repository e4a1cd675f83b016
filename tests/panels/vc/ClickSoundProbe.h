#pragma once
// The click a panel handler asked the sound block for since the last look:
// its id and the row of ClickSoundPositions it was posted at (-1 when the
// position is none of them, and for no click); the request is cleared.
#include <cstdint>
#include <utility>

#include "blocks/SoundSystemData.h"
#include "panels/vc/ClickHandlers.h"

namespace panel_test {

inline std::pair<uint16_t, int> TakeClickSound(SoundSystemData& sound) {
  const uint16_t id = sound.request_switch_sound;
  const sound3DPosType q = sound.request_switch_pos;
  int row = -1;
  for (int r = 0; r < kClickSoundPositionRows && id; ++r) {
    const sound3DPosType& p = ClickSoundPositions[r];
    if (p.x == q.x && p.y == q.y && p.z == q.z && (p.x || p.y || p.z)) row = r;
  }
  sound.request_switch_sound = 0;
  sound.request_switch_pos = {};
  return {id, row};
}

}  // namespace panel_test
