#pragma once
#include <cstdint>

#include "platform/audio/AudioEngine.h"

// Stand-in for the 3-D positioning library and the two matrix helpers the
// sound system places its groups with: from a listener and an emitter it
// works out the gains of one source channel into each output channel.
// Left-handed frame as the sound system uses it: x right, y up, z forward
// is front (0, 0, 1); the listener normally looks along its front vector.
namespace audio {

struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

// Row-major 4 x 4 matrix, row vectors (v' = v M).
struct Matrix4 {
  float m[4][4] = {};
};

// Rotation about z by roll, then x by pitch, then y by yaw.
Matrix4* D3DXMatrixRotationYawPitchRoll(Matrix4* out, float yaw, float pitch, float roll);
// v M without the translation row.
Vector3* D3DXVec3TransformNormal(Vector3* out, const Vector3* v, const Matrix4* m);

struct Cone {
  float inner_angle = 0;  // [rad] 0..2 pi
  float outer_angle = 0;
  float inner_volume = 1;
  float outer_volume = 1;
  float inner_lpf = 0;
  float outer_lpf = 0;
  float inner_reverb = 0;
  float outer_reverb = 0;
};

struct DistanceCurvePoint {
  float distance = 0;  // normalised, 0..1
  float dsp_setting = 0;
};
struct DistanceCurve {
  const DistanceCurvePoint* points = nullptr;
  uint32_t point_count = 0;
};

struct Listener {
  Vector3 front{0, 0, 1};
  Vector3 top{0, 1, 0};
  Vector3 position;
  Vector3 velocity;
  const Cone* cone = nullptr;  // null: omnidirectional
};

struct Emitter {
  const Cone* cone = nullptr;
  Vector3 front{0, 0, 1};
  Vector3 top{0, 1, 0};
  Vector3 position;
  Vector3 velocity;
  float inner_radius = 0;
  float inner_radius_angle = 0;
  uint32_t channel_count = 1;
  float channel_radius = 0;
  const float* channel_azimuths = nullptr;
  // Null curves: the default inverse-distance volume law (1 / d, d in units
  // of curve_distance_scaler, full volume up to 1).
  const DistanceCurve* volume_curve = nullptr;
  const DistanceCurve* lfe_curve = nullptr;
  const DistanceCurve* lpf_direct_curve = nullptr;
  const DistanceCurve* lpf_reverb_curve = nullptr;
  const DistanceCurve* reverb_curve = nullptr;
  float curve_distance_scaler = 1;
  float doppler_scaler = 0;
};

inline constexpr uint32_t kCalculateMatrix = 0x00000001;

struct DspSettings {
  float* matrix_coefficients = nullptr;  // [dst * src + s], dst_channel_count x src_channel_count
  float* delay_times = nullptr;
  uint32_t src_channel_count = 1;
  uint32_t dst_channel_count = 2;
  float lpf_direct_coefficient = 0;
  float lpf_reverb_coefficient = 0;
  float reverb_level = 0;
  float doppler_factor = 1;
  float emitter_to_listener_angle = 0;
  float emitter_to_listener_distance = 0;
  float emitter_velocity_component = 0;
  float listener_velocity_component = 0;
};

// The positioning instance: the speaker layout and the speed of sound.
struct PositionerHandle {
  uint8_t bytes[20] = {};
};

// Speaker masks: front left 0x1, front right 0x2, front centre 0x4, LFE
// 0x8, back left 0x10, back right 0x20, side left 0x200, side right 0x400.
Result X3DAudioInitialize(uint32_t channel_mask, float speed_of_sound, PositionerHandle* handle);
// Fills the matrix (the only result this stand-in computes) for an emitter
// of one channel: the distance gain of the volume curve, the listener cone's
// volume, and a constant-power pan across the speakers of the handle by the
// emitter's direction in the listener's frame. Within the inner radius the
// sound spreads to every speaker.
void X3DAudioCalculate(const PositionerHandle& handle, const Listener& listener, const Emitter& emitter,
                       uint32_t flags, DspSettings* dsp);

}  // namespace audio
