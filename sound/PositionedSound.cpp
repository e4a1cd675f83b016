#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/CSoundSystem.h"

namespace {

// The group's level byte for the view, in hundredths.
float GroupLevel(const SoundGroup& group, uint8_t view_type) {
  switch (view_type) {
    case 1: return group.levels[SoundGroup::kCockpitLevel] / 100.0f;
    case 4: return group.levels[SoundGroup::kInsideLevel] / 100.0f;
    case 2: return group.levels[SoundGroup::kOutsideLevel] / 100.0f;
    default: return 1.0f;
  }
}

const audio::Emitter& EmitterFor(const SoundGroup& group, uint8_t view_type) {
  switch (view_type) {
    case 2: return group.emitters[SoundGroup::kOutsideEmitter];
    case 4: return group.emitters[SoundGroup::kInsideEmitter];
    default: return group.emitters[SoundGroup::kCockpitEmitter];
  }
}

}  // namespace

void CSoundSystem::Update3D(float x, float y, float z, float pitch, float yaw, float roll, float outside_distance,
                            uint8_t view_type, float speed) {
  PositionedSoundState& p = positioned_;
  // The speed is compared by its half as a whole number, so a speed whose
  // half is not whole always counts as a change.
  const float speed_half = speed / 2.0f;
  const bool is_view_change = view_type != p.last_view_type;
  const bool is_changed = is_view_change || double{x} != p.last_x || double{y} != p.last_y || double{z} != p.last_z ||
                          double{pitch} != p.last_pitch || double{yaw} != p.last_yaw || double{roll} != p.last_roll ||
                          outside_distance != p.last_outside_distance ||
                          speed_half != static_cast<float>(p.last_speed_half);

  if (is_view_change) {
    for (int i = 0; i < voice_count(); ++i) {
      SoundVoice* voice = registered_voice(i);
      if (voice && !(voice->flags & kSoundKeepOnViewChange)) StopSound(voice);
    }
    for (int i = 0; i < group_count(); ++i) {
      SoundGroup* group = registered_group(i);
      if (group && group->voice) group->voice->SetVolume(GroupLevel(*group, view_type));
    }
  }

  if (is_changed) {
    ViewPitchFactor = 1.0f;
    audio::Listener& listener = p.listener;
    listener.position = {x, y, z};
    audio::Matrix4 rotation;
    audio::D3DXMatrixRotationYawPitchRoll(&rotation, yaw, pitch, roll);
    const audio::Vector3 front{0, 0, -1}, top{0, 1, 0};
    audio::D3DXVec3TransformNormal(&listener.front, &front, &rotation);
    audio::D3DXVec3TransformNormal(&listener.top, &top, &rotation);
    if (view_type == 2) {
      // Outside, the camera circles the aircraft at its distance.
      const audio::Vector3 behind{0, 0, outside_distance};
      audio::D3DXVec3TransformNormal(&listener.position, &behind, &rotation);
      listener.front.x = -listener.front.x;
    }
    listener.position.x = -listener.position.x;

    SoundOutput& output = main_output();
    float matrix[32];
    audio::DspSettings dsp;
    dsp.matrix_coefficients = matrix;
    dsp.src_channel_count = 1;
    dsp.dst_channel_count = output.channel_count;
    for (int i = 0; i < group_count(); ++i) {
      SoundGroup* group = registered_group(i);
      if (!group || !group->voice || group->output != &output || group->channel_map != -1 || !output.voice) continue;
      std::fill(std::begin(matrix), std::end(matrix), 0.0f);
      if (group->view_mask & view_type) {
        audio::X3DAudioCalculate(output.positioner, listener, EmitterFor(*group, view_type), audio::kCalculateMatrix,
                                 &dsp);
        if (view_type == 2 && speed > 15) {
          // Heard from outside, the aircraft's sound rises in pitch as it
          // comes toward the camera and falls as it goes away.
          const float s = std::clamp(1.5f * std::cos(yaw + std::numbers::pi_v<float>), -1.0f, 1.0f) *
                          std::min(std::fabs(speed) / 300.0f, 1.0f);
          ViewPitchFactor = 1.0f + std::clamp(s / 5.0f, -0.15f, 0.15f);
        } else {
          ViewPitchFactor = 1.0f;
        }
      }
      group->voice->SetOutputMatrix(output.voice, 1, output.channel_count, matrix);
    }
  }

  p.last_x = x;
  p.last_y = y;
  p.last_z = z;
  p.last_pitch = pitch;
  p.last_yaw = yaw;
  p.last_roll = roll;
  p.last_view_type = view_type;
  // A half outside the 16-bit range is stored as 0 rather than converted
  // out of range; the next step then counts as changed.
  p.last_speed_half = std::isfinite(speed_half) && speed_half >= 0 && speed_half < 65536.0f
                          ? static_cast<uint16_t>(speed_half)
                          : 0;
  p.last_outside_distance = outside_distance;
}
