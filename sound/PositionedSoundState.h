#pragma once
#include <cstdint>

#include "platform/audio/Positioner.h"

// State of the 3-D step: the listener it moves (the switch-click step uses
// it as well) and the inputs of its last run, so that it recomputes the
// groups' matrices only when something changed.
struct PositionedSoundState {
  audio::Cone listener_cone;
  audio::Listener listener;
  double last_x = 0;
  double last_y = 0;
  double last_z = 0;
  double last_pitch = 0;
  double last_yaw = 0;
  double last_roll = 0;
  uint16_t last_speed_half = 0;
  float last_outside_distance = 0;
  uint8_t last_view_type = 255;  // 255: the first step counts as a view change
};
