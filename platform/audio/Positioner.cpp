#include "platform/audio/Positioner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace audio {

namespace {

constexpr float kPiF = 3.14159265358979f;

struct HandleData {
  uint32_t channel_mask;
  float speed_of_sound;
};
static_assert(sizeof(HandleData) <= sizeof(PositionerHandle));

// Marks a channel that takes no positioned sound (the LFE, or a channel
// beyond the layout).
constexpr float kNoSpeaker = 100.0f;

// Azimuth of each speaker bit [rad], clockwise from straight ahead.
constexpr float kSpeakerAzimuth[11] = {
    -kPiF / 6,     kPiF / 6,      0,        kNoSpeaker,  // front left, right, centre, LFE
    -3 * kPiF / 4, 3 * kPiF / 4,              // back left, right
    -kPiF / 12,    kPiF / 12,                 // front left and right of centre
    kPiF,                                    // back centre
    -kPiF / 2,     kPiF / 2};                 // side left, right

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

float CurveValue(const DistanceCurve& curve, float distance) {
  if (!curve.points || curve.point_count == 0) return 1.0f;
  if (distance <= curve.points[0].distance) return curve.points[0].dsp_setting;
  for (uint32_t i = 1; i < curve.point_count; ++i) {
    const DistanceCurvePoint& a = curve.points[i - 1];
    const DistanceCurvePoint& b = curve.points[i];
    if (distance <= b.distance) {
      const float span = b.distance - a.distance;
      return span > 0 ? a.dsp_setting + (b.dsp_setting - a.dsp_setting) * (distance - a.distance) / span
                      : b.dsp_setting;
    }
  }
  return curve.points[curve.point_count - 1].dsp_setting;
}

// Cone gain by the angle between the cone's axis and the direction.
float ConeVolume(const Cone& cone, float angle) {
  const float inner = cone.inner_angle / 2;
  const float outer = cone.outer_angle / 2;
  if (angle <= inner) return cone.inner_volume;
  if (angle >= outer) return cone.outer_volume;
  const float t = (angle - inner) / (outer - inner);
  return cone.inner_volume + (cone.outer_volume - cone.inner_volume) * t;
}

}  // namespace

Matrix4* D3DXMatrixRotationYawPitchRoll(Matrix4* out, float yaw, float pitch, float roll) {
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  // Row vectors: M = Rz(roll) * Rx(pitch) * Ry(yaw).
  Matrix4 m;
  m.m[0][0] = cr * cy + sr * sp * sy;
  m.m[0][1] = sr * cp;
  m.m[0][2] = -cr * sy + sr * sp * cy;
  m.m[1][0] = -sr * cy + cr * sp * sy;
  m.m[1][1] = cr * cp;
  m.m[1][2] = sr * sy + cr * sp * cy;
  m.m[2][0] = cp * sy;
  m.m[2][1] = -sp;
  m.m[2][2] = cp * cy;
  m.m[3][3] = 1;
  *out = m;
  return out;
}

Vector3* D3DXVec3TransformNormal(Vector3* out, const Vector3* v, const Matrix4* m) {
  const Vector3 in = *v;
  out->x = in.x * m->m[0][0] + in.y * m->m[1][0] + in.z * m->m[2][0];
  out->y = in.x * m->m[0][1] + in.y * m->m[1][1] + in.z * m->m[2][1];
  out->z = in.x * m->m[0][2] + in.y * m->m[1][2] + in.z * m->m[2][2];
  return out;
}

Result X3DAudioInitialize(uint32_t channel_mask, float speed_of_sound, PositionerHandle* handle) {
  if (!handle || !(speed_of_sound > 0)) return kInvalidArg;
  *handle = PositionerHandle{};
  const HandleData data{channel_mask, speed_of_sound};
  std::memcpy(handle->bytes, &data, sizeof(data));
  return kOk;
}

void X3DAudioCalculate(const PositionerHandle& handle, const Listener& listener, const Emitter& emitter,
                       uint32_t flags, DspSettings* dsp) {
  if (!dsp || !dsp->matrix_coefficients || !(flags & kCalculateMatrix)) return;
  HandleData data;
  std::memcpy(&data, handle.bytes, sizeof(data));
  const uint32_t dst = dsp->dst_channel_count;
  std::fill(dsp->matrix_coefficients, dsp->matrix_coefficients + dst * dsp->src_channel_count, 0.0f);

  // Speakers of the handle's layout, in output channel order.
  std::vector<float> azimuths;
  for (uint32_t bit = 0; bit < 11 && azimuths.size() < dst; ++bit)
    if (data.channel_mask & (1u << bit)) azimuths.push_back(kSpeakerAzimuth[bit]);
  while (azimuths.size() < dst) azimuths.push_back(kNoSpeaker);

  const Vector3 to_emitter = Sub(emitter.position, listener.position);
  const float distance = Length(to_emitter);
  dsp->emitter_to_listener_distance = distance;

  // Distance gain: the emitter's curve over the distance in scaler units,
  // or the inverse-distance law.
  const float scaler = emitter.curve_distance_scaler > 0 ? emitter.curve_distance_scaler : 1.0f;
  const float normalised = distance / scaler;
  float gain = emitter.volume_curve ? CurveValue(*emitter.volume_curve, normalised)
                                    : (normalised <= 1.0f ? 1.0f : 1.0f / normalised);

  // Direction in the listener's frame: right = top x front (left-handed).
  const float front_len = Length(listener.front);
  const float top_len = Length(listener.top);
  float azimuth = 0;
  float angle_from_front = 0;
  if (distance > 1e-6f && front_len > 1e-6f && top_len > 1e-6f) {
    const Vector3 front{listener.front.x / front_len, listener.front.y / front_len, listener.front.z / front_len};
    const Vector3 top{listener.top.x / top_len, listener.top.y / top_len, listener.top.z / top_len};
    const Vector3 right = Cross(top, front);
    const float ahead = Dot(to_emitter, front);
    const float side = Dot(to_emitter, right);
    azimuth = std::atan2(side, ahead);
    angle_from_front = std::acos(std::clamp(ahead / distance, -1.0f, 1.0f));
  }
  dsp->emitter_to_listener_angle = angle_from_front;
  if (listener.cone) gain *= ConeVolume(*listener.cone, angle_from_front);

  // Inside the inner radius the sound comes from all around.
  const float spread = emitter.inner_radius > 0 ? std::clamp(1.0f - distance / emitter.inner_radius, 0.0f, 1.0f) : 0;

  // Constant-power pan between the two adjacent speakers around the
  // direction. A layout with no speaker behind the listener folds a sound
  // from behind to the front and holds it to the outermost speakers, so a
  // sound to the right is heard from the right speaker alone.
  std::vector<float> pan(dst, 0.0f);
  std::vector<std::pair<float, uint32_t>> ring;
  for (uint32_t c = 0; c < dst; ++c)
    if (azimuths[c] != kNoSpeaker) ring.emplace_back(azimuths[c], c);
  std::sort(ring.begin(), ring.end());
  if (ring.size() == 1) {
    pan[ring[0].second] = 1.0f;
  } else if (ring.size() > 1) {
    const bool front_only = ring.front().first >= -kPiF / 2 && ring.back().first <= kPiF / 2;
    float az = azimuth;
    if (front_only) {
      if (az > kPiF / 2) az = kPiF - az;
      if (az < -kPiF / 2) az = -kPiF - az;
      az = std::clamp(az, ring.front().first, ring.back().first);
    }
    // The pair [k, k+1] holding az; the last pair wraps round the back.
    size_t k = ring.size() - 1;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
      if (az >= ring[i].first && az <= ring[i + 1].first) k = i;
    const size_t next = (k + 1) % ring.size();
    float lo = ring[k].first;
    float hi = ring[next].first;
    if (next == 0) hi += 2 * kPiF;
    if (k == ring.size() - 1 && az < lo) az += 2 * kPiF;
    const float t = hi > lo ? std::clamp((az - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
    pan[ring[k].second] = std::cos(t * kPiF / 2);
    pan[ring[next].second] += std::sin(t * kPiF / 2);
  }
  uint32_t speakers = 0;
  for (uint32_t c = 0; c < dst; ++c)
    if (azimuths[c] != kNoSpeaker) ++speakers;
  const float even = speakers ? 1.0f / std::sqrt(float(speakers)) : 0.0f;
  for (uint32_t c = 0; c < dst; ++c) {
    const bool is_speaker = azimuths[c] != kNoSpeaker;
    const float g = is_speaker ? (1 - spread) * pan[c] + spread * even : 0.0f;
    for (uint32_t s = 0; s < dsp->src_channel_count; ++s) dsp->matrix_coefficients[c * dsp->src_channel_count + s] = g * gain;
  }
  dsp->doppler_factor = 1.0f;
}

}  // namespace audio
