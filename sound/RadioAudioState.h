#pragma once
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "sound/RadioSynthesis.h"
#include "sound/SoundVoice.h"

// What the radio idents and marker tones keep inside the sound system: nine
// looping procedural voices (VOR/ILS 1 and 2, VHF 1 and 2, ADF 1 and 2,
// DME 1 and 2, markers), the send targets of each, the synthesis tables and
// the signatures that tell when routing or content changed.
struct RadioAudioState {
  static constexpr int kVoiceCount = 9;
  static constexpr int kSendCount = 5;  // left and right headset, left and right speaker, observer

  SoundVoice voices[kVoiceCount];
  audio::Voice* sends[kVoiceCount][kSendCount] = {};  // null where the group could not be made
  RadioTables tables;
  double routing_signature[kVoiceCount] = {};
  double content_signature[kVoiceCount] = {};
  uint8_t content_phase = 0;  // 0 VOR/ILS, 1 VHF, 2 ADF, 3 DME, 4 markers
  uint8_t last_view_type = 0;
  bool created = false;
};
