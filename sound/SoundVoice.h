#pragma once
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Positioner.h"

// The records of the voice layer: one output over the mastering voice, one
// routing group (a submix voice placed by the 3-D step), and one sound.

// One output. The headphone output is a copy of the main one: both refer to
// the same mastering voice.
struct SoundOutput {
  audio::MasteringVoice* voice = nullptr;
  uint8_t channel_count = 0;  // the mastering voice's input channels
  audio::PositionerHandle positioner;
  float volume = 1.0f;  // stored output volume, given back when unmuted
};

// One of the nineteen routing groups.
struct SoundGroup {
  // Emitter index per view: cockpit (view type 1), outside (2), other inside (4).
  static constexpr int kCockpitEmitter = 0;
  static constexpr int kOutsideEmitter = 1;
  static constexpr int kInsideEmitter = 2;
  // Level index per view: view type 1, view type 4, view type 2.
  static constexpr int kCockpitLevel = 0;
  static constexpr int kInsideLevel = 1;
  static constexpr int kOutsideLevel = 2;

  audio::SubmixVoice* voice = nullptr;  // null when creation failed: never used then
  int16_t channel_map = -1;             // -1: positioned by the 3-D step (every group)
  audio::Emitter emitters[3];
  SoundOutput* output = nullptr;
  uint16_t view_mask = 0;          // view types 1, 2, 4 in which the group is heard
  uint8_t levels[3] = {100, 100, 100};  // [1/100]
};

// Flag bits of a SoundVoice, fixed at creation.
inline constexpr uint16_t kSoundViewCockpit = 0x01;   // recorded only
inline constexpr uint16_t kSoundViewOutside = 0x02;   // recorded only
inline constexpr uint16_t kSoundViewInside = 0x04;    // recorded only
inline constexpr uint16_t kSoundUseFilter = 0x08;
inline constexpr uint16_t kSoundFixedPitch = 0x10;    // the frequency ratio is never set
inline constexpr uint16_t kSoundNoRateConversion = 0x20;
inline constexpr uint16_t kSoundLooped = 0x40;
inline constexpr uint16_t kSoundBelowThreshold = 0x80;  // plays even below the silence threshold
inline constexpr uint16_t kSoundProcedural = 0x100;     // empty 16-bit mono buffer for a synthesiser
inline constexpr uint16_t kSoundKeepOnViewChange = 0x400;

// One sound: its source voice and its sample buffer.
struct SoundVoice {
  audio::SourceVoice* voice = nullptr;  // null when creation failed: the sound is silent
  uint8_t* samples = nullptr;           // owned (malloc), freed at teardown
  uint32_t size = 0;                    // [bytes]
  uint16_t flags = 0;
  uint8_t playing = 0;         // 1 while a looped voice plays; one-shots hold 0 between calls
  uint32_t samples_played = 0;  // low 32 bits of the played count, taken at stop or by a progress test
  float last_level = 1.0f;
  float last_ratio = 0.0f;
  uint8_t ring_slot = 0;  // streamed voices: the one-second slot of the buffer filled next (0..3)
};
