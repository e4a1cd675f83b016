// Radio idents and marker tones: nine looping procedural voices whose
// buffers are rewritten only when what they should sound like changed, and
// whose sends follow the listening levels of the audio control panels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/Random.h"
#include "sound/CSoundSystem.h"

namespace {

// The values index the tables below and the arrays of RadioAudioState, so their order matters:
// kVhf2 has to follow kVhf1 because the VHF code works with kVhf1 + n, and kMarkers has to stay
// last because a view change resets the signatures in front of it.
enum RadioVoice : int { kNav1, kNav2, kVhf1, kVhf2, kAdf1, kAdf2, kDme1, kDme2, kMarkers };

// Listening columns of each voice; the VHF voices listen on two.
constexpr int kColumn[RadioAudioState::kVoiceCount] = {11, 12, 7, 9, 15, 16, 13, 14, 17};
// -1 marks a voice with a single column; it is tested before the value is used as an index.
constexpr int kSecondColumn[RadioAudioState::kVoiceCount] = {-1, -1, 8, 10, -1, -1, -1, -1, -1};
// Navigation source records of the ident voices.
constexpr int kNavSlot[RadioAudioState::kVoiceCount] = {
    NavSystem_NAVSOURCE_NAV1, NavSystem_NAVSOURCE_NAV2, -1, -1, NavSystem_NAVSOURCE_ADF1, NavSystem_NAVSOURCE_ADF2,
    NavSystem_NAVSOURCE_DME1, NavSystem_NAVSOURCE_DME2, -1};
// Rows of the listening matrix feeding the five sends.
constexpr int kSendRow[RadioAudioState::kSendCount] = {0, 1, 2, 3, 8};
// The groups handled per content phase, receiver 1 first.
constexpr int kPhaseVoices[5][2] = {{kNav1, kNav2}, {kVhf1, kVhf2}, {kAdf1, kAdf2}, {kDme1, kDme2}, {kMarkers, -1}};

constexpr uint16_t kEmergencyFrequency = 21500;  // 121.500 MHz
constexpr uint8_t kTuningToneLevel = 50;
constexpr uint8_t kFullLevel = 255;
constexpr uint32_t kNoiseSeed = 0x2F6B1u;

// The received strength in steps of 5 %: a value that is no number counts
// as no signal, and a wild one is held before it becomes an integer.
double StrengthSteps(double s) {
  // The clamp precedes the cast because converting a double that does not fit int64_t is
  // undefined. A strength of 0.63 gives 63 / 5 = 12 by integer division, and 0.60 gives 12 as
  // well, so a small flutter does not cause a rewrite.
  if (!std::isfinite(s)) return 0.0;
  return static_cast<double>(static_cast<int64_t>(std::trunc(100.0 * std::clamp(s, -1.0e6, 1.0e6))) / 5);
}

}  // namespace

// The routing groups have to exist by now, because their submix voices become the sends. A group
// without a voice is left out of the send list but keeps its null slot in radio_.sends, so slot k
// still belongs to kSendRow[k].
void CSoundSystem::CreateProceduralVoices() {
  constexpr uint16_t kFlags = kSoundProcedural | kSoundLooped | kSoundFixedPitch | kSoundNoRateConversion;
  for (int v = 0; v < RadioAudioState::kVoiceCount; ++v) {
    std::vector<audio::Voice*> sends;
    for (int k = 0; k < RadioAudioState::kSendCount; ++k) {
      radio_.sends[v][k] = group(kLeftPilotHeadsetGroup + k).voice;
      if (radio_.sends[v][k]) sends.push_back(radio_.sends[v][k]);
    }
    CreateVoice(radio_.voices[v], kRadioBufferBytes, sends.empty() ? nullptr : &sends, kFlags,
                static_cast<uint16_t>(kRadioSampleRate));
  }
  SynthesizeBuffers();
  std::fill(std::begin(radio_.routing_signature), std::end(radio_.routing_signature), 0.0);
  std::fill(std::begin(radio_.content_signature), std::end(radio_.content_signature), 0.0);
  radio_.content_phase = 0;
  radio_.last_view_type = 0;
  radio_.created = true;
}

void CSoundSystem::SynthesizeBuffers() {
  // The noise is built once per start; its own generator leaves the
  // module's draws to the other systems.
  Random15 random(kNoiseSeed);
  BuildRadioTables(radio_.tables, random);
}

void CSoundSystem::UpdateRadioAudio() {
  if (!radio_.created || !Nav_ || !Audio_ || !FDR_ || !Sound_) return;
  // One run in eight passes, and one content phase per run, make a full round of the five phases
  // last 40 passes; routing is compared in each run.
  if (PassCounter() % 8 != 0) return;
  UpdateRadioRouting();
  UpdateRadioBuffers();
}

void CSoundSystem::UpdateRadioRouting() {
  const ListeningRow* matrix = Audio_->mix;
  for (int v = 0; v < RadioAudioState::kVoiceCount; ++v) {
    // Level 100 in row 0 alone gives 300 for a one-column voice. The same level in both columns of
    // a VHF voice gives 0.5 * 300 + 0.75 * 300 = 375; the unequal factors make a level that moves
    // from one column to the other show up.
    const double signature =
        kSecondColumn[v] < 0
            ? ListenSignature(matrix, kColumn[v], 0)
            : 0.5 * ListenSignature(matrix, kColumn[v], 0) + 0.75 * ListenSignature(matrix, kSecondColumn[v], 0);
    // A VHF voice takes its levels from its first column only.
    if (signature != radio_.routing_signature[v]) SetRadioSendLevels(v, kColumn[v]);
    radio_.routing_signature[v] = signature;
  }
}

void CSoundSystem::SetRadioSendLevels(int voice, int column) {
  if (voice < 0 || voice >= RadioAudioState::kVoiceCount || column < 0 || column >= kListeningColumns) return;
  audio::SourceVoice* source = radio_.voices[voice].voice;
  if (!source) return;
  for (int k = 0; k < RadioAudioState::kSendCount; ++k) {
    if (!radio_.sends[voice][k]) continue;
    // Dividing by 256 keeps the gain just below one: 255 gives about 0.996. The matrix is 1 by 1
    // because the source and the group's submix voice are both mono.
    const float level = Audio_->mix[kSendRow[k]][column] / 256.0f;
    source->SetOutputMatrix(radio_.sends[voice][k], 1, 1, &level);
  }
}

void CSoundSystem::ClearProceduralBuffer(SoundVoice& voice) {
  // Clear writes kRadioBufferBytes whatever the voice holds, so a smaller buffer must not reach
  // it.
  if (voice.samples && voice.size >= kRadioBufferBytes) RadioBuffer(voice.samples).Clear();
}

// Works out the signatures of the nine voices first, then rewrites the voices whose phase is due
// and whose signature differs from the stored one.
void CSoundSystem::UpdateRadioBuffers() {
  RadioAudioState& r = radio_;
  const ListeningRow* matrix = Audio_->mix;
  bool forced = false;
  const uint8_t view_type = AtomicLoad(Sound_->viewType);
  if (view_type != r.last_view_type) {
    forced = true;
    // A signature of 0 differs from that of a voice that is being listened to, so the selected
    // voices before the markers are written again after a view change.
    std::fill(r.content_signature, r.content_signature + kMarkers, 0.0);  // the markers keep theirs
    r.last_view_type = view_type;
  }

  const VHFReceiverType* vhf = Audio_->VHFReceiver;
  // Each flag is read once, so the signature and the choice of pattern further down agree even if
  // the flag changes during the run.
  const uint8_t exchanged[2] = {AtomicLoad(vhf[0].freq_changed), AtomicLoad(vhf[1].freq_changed)};
  if (exchanged[0] || exchanged[1]) forced = true;

  // Mode 1 counts the rows that listen and not their levels, so turning a volume up or down
  // changes the routing only. With rows 0 and 1 listening the term is 1.7765 * (3 + 4) = 12.4355.
  const auto presence = [matrix](int column) { return 1.7765 * ListenSignature(matrix, column, 1); };
  double signature[RadioAudioState::kVoiceCount] = {};
  for (int v : {kNav1, kNav2, kDme1, kDme2, kAdf1, kAdf2}) {
    const NavSourceType& source = Nav_->NavSources[kNavSlot[v]];
    signature[v] = source.freq + StrengthSteps(source.signal) + 1.75 * source.found + presence(kColumn[v]);
    if (v == kAdf1 || v == kAdf2) signature[v] += 2.61 * source.adf_mode;
  }
  for (int n = 0; n < 2; ++n) {
    const int v = kVhf1 + n;
    signature[v] = 1.373 * vhf[n].rx_flag + 1.373 * vhf[n].tx_flag + presence(kColumn[v]) +
                   presence(kSecondColumn[v]) + 1.091 * exchanged[n];
  }
  const MarkerBeaconSourceType& markers = Nav_->MarkerBeaconSource;
  signature[kMarkers] = 32.75 * markers.OM_receiving + 234.132 * markers.MM_receiving +
                        19.85 * markers.IM_receiving + presence(kColumn[kMarkers]);

  for (int phase = 0; phase < 5; ++phase) {
    // A forced run handles phases 0 to 3 together; the markers wait for phase 4 even then.
    if (phase != r.content_phase && !(forced && phase < 4)) continue;
    for (int v : kPhaseVoices[phase]) {
      if (v < 0) continue;
      const bool selected = IsSourceSelected(matrix, kColumn[v]) ||
                            (kSecondColumn[v] >= 0 && IsSourceSelected(matrix, kSecondColumn[v]));
      // An unselected voice is skipped without storing its signature, so a change that arrives
      // meanwhile is still found once somebody listens again.
      if (!selected || signature[v] == r.content_signature[v]) continue;
      SoundVoice& voice = r.voices[v];
      bool written = false;
      if (voice.voice && voice.samples && voice.size >= kRadioBufferBytes) {
        // The writers add to what the buffer holds, so the old content has to go first.
        ClearProceduralBuffer(voice);
        const RadioBuffer buffer(voice.samples);
        if (kNavSlot[v] >= 0) {
          const NavSourceType& source = Nav_->NavSources[kNavSlot[v]];
          // The extra zero byte ends the string even when the ident fills its whole field.
          char ident[sizeof source.ident + 1] = {};
          std::copy(std::begin(source.ident), std::end(source.ident), ident);
          written = WriteRadioMorseIdent(r.tables, buffer, ident, source.signal, source.found, kFullLevel);
        } else if (v == kMarkers) {
          written = WriteRadioMarkerTones(r.tables, buffer, markers.OM_receiving, markers.MM_receiving,
                                          markers.IM_receiving, kFullLevel);
        } else {
          const int n = v - kVhf1;
          const VHFReceiverType& rx = vhf[n];
          const bool receiving = rx.rx_flag != 0 && rx.tx_flag == 0;
          const RadioPattern* pattern = nullptr;
          uint8_t level = kFullLevel;
          // The order sets the priority: the tuning tone wins over the sweep, and the sweep over
          // the noise. With none of them the buffer stays cleared and is not submitted.
          if (exchanged[n]) {
            pattern = &r.tables.tuning_tone;
            level = kTuningToneLevel;
          } else if (receiving && FDR_->ELT_transmitting != 0 && rx.freq == kEmergencyFrequency) {
            pattern = &r.tables.sweep;
          } else if (receiving && rx.control_squash != 0) {
            pattern = &r.tables.noise;
          }
          if (pattern) {
            MixRadioPattern(r.tables, buffer, 0, kRadioBufferSamples, *pattern, level);
            written = true;
          }
        }
      }
      if (written) {
        // Mode 1 turns the new samples so that a playing loop goes on from its play position;
        // PlaySound then starts a voice that was not playing. The level is 1 because the send
        // matrices carry the volume.
        SubmitSoundBuffer(&voice, 1, 0);
        PlaySound(&voice, 1.0f, 1.0f);
      }
      // Stored even when nothing was written, so a silent result is not worked out again until an
      // input changes.
      r.content_signature[v] = signature[v];
    }
  }
  r.content_phase = static_cast<uint8_t>(r.content_phase >= 4 ? 0 : r.content_phase + 1);
}
