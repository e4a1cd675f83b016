/*
 * Plays the cabin chimes and streams announcements and music from disc, in one step per 32 passes.
 * LoadChimesAndStreams has to run after the routing groups exist, because it sends its voices to
 * their group voices. Each channel step turns a change of its request byte into channel state,
 * opens a DiscStream while its voice is idle, and lets StreamWave refill the ring of sample slots
 * behind the voice. StreamWave reports the end of a file by clearing the voice's playing field,
 * which the channels test afterwards. The channel states live in cabin_audio_; requests and
 * playing flags are exchanged through the Sound_ block.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ErrorLog.h"
#include "framework/InstallPath.h"
#include "framework/PathIgnoringCase.h"
#include "framework/Random.h"
#include "platform/win32/RegularFile.h"
#include "sound/CSoundSystem.h"

DiscStream::DiscStream(const std::string& path) {
  if (path.empty()) return;
  // Script lines are upper-cased whole: the file is found in any letter case.
  file_ = OpenRegularFile(path);
  // errno still belongs to the failed open here; another library call in between could overwrite
  // it.
  is_no_file_ = !file_ && (errno == EISDIR || errno == EINVAL);
}

DiscStream::~DiscStream() {
  if (file_) std::fclose(file_);
}

size_t DiscStream::Read(void* buffer, size_t bytes) { return file_ ? std::fread(buffer, 1, bytes, file_) : 0; }

// A read error, or a name that holds no file (a folder of the music list, a
// FIFO), ends the stream as its end would, so the next track follows.
bool DiscStream::AtEnd() const {
  return is_no_file_ || (file_ && (std::feof(file_) != 0 || std::ferror(file_) != 0));
}

namespace {

constexpr const char* kDefaultMusicFolder = "/sound/music/default/";
// The stream voices load no file: they are created with a byte count, which the procedural flag
// calls for, and StreamWave fills that memory. The chimes are whole files, so their flags leave it
// out.
constexpr uint16_t kStreamFlags = kSoundProcedural | kSoundFixedPitch | kSoundNoRateConversion | kSoundKeepOnViewChange;
constexpr uint16_t kChimeFlags = kSoundFixedPitch | kSoundNoRateConversion;
constexpr float kAnnouncementVolume = 2.5f;
constexpr float kMusicVolume = 1.0f;

enum : uint8_t { kPlay = 1, kPause = 2, kStop = 3 };

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  // Each byte is widened to 32 bits before its shift, so a top byte of 0x80 or more cannot run
  // into the sign bit of an int. The bytes 22 56 00 00 (hex) give 0x5622, which is 22050.
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

std::string WithSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

constexpr const char* kStreamNotFound = "CSoundSystem: File for disc stream not found ";

// Opens an announcement below the aircraft folder. A name that leads out of
// the folder, or a file that cannot be opened, is said once and gives no
// stream: the channel then ends as if the announcement had played, so that
// a script waiting for it goes on.
std::unique_ptr<DiscStream> OpenAnnouncement(const std::string& folder, const std::string& name) {
  const std::optional<std::string> path = InstallPathInside(folder, name);
  if (!path) {
    LogBaseError(("CSoundSystem: announcement file outside the aircraft folder: " + name).c_str());
    return nullptr;
  }
  auto stream = std::make_unique<DiscStream>(*path);
  if (!stream->IsOpen()) {
    LogBaseError((kStreamNotFound + *path).c_str());
    return nullptr;
  }
  return stream;
}

// The text of a fixed field, up to its first zero.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void SetStreamVolume(SoundVoice& voice, float volume) {
  if (voice.voice) voice.voice->SetVolume(volume);
}

// Counts a request down so that it is cleared at the end of the third step
// that sees it.
void CountDownRequest(uint8_t& operation, uint8_t& countdown) {
  // An idle step sets 4 and at once counts down to 3, so the counter rests at 3. A request then
  // takes it to 2, 1 and 0, and the byte is cleared on reaching 0. The next idle step arms it
  // again.
  if (AtomicLoad(operation) == 0) countdown = 4;
  if (countdown != 0 && --countdown == 0) AtomicStore(operation, 0);
}

}  // namespace

void CSoundSystem::LoadChimesAndStreams() {
  if (Sound_) {
    // Out-of-range settings saturate instead of wrapping into the byte (256
    // would otherwise read as disabled).
    auto enable = [this](const char* key) { return static_cast<uint8_t>(std::clamp(SoundSetting(key), 0, 255)); };
    Sound_->cabinAnnouncementsEnabled = enable("entertainment_FA_announcements_enabled");
    Sound_->cockpitAnnouncementsEnabled = enable("entertainment_FC_announcements_enabled");
    Sound_->musicEnabled = enable("entertainment_music_enabled");
  }
  CabinAudioState& c = cabin_audio_;
  std::vector<audio::Voice*> cabin{group(kCabinGroup).voice};
  std::vector<audio::Voice*> headset{group(kLeftPilotHeadsetGroup).voice, group(kRightPilotHeadsetGroup).voice,
                                     group(kLeftPilotSpeakerGroup).voice, group(kRightPilotSpeakerGroup).voice,
                                     group(kCabinGroup).voice};
  // A group whose voice could not be made is no send target.
  std::erase(cabin, nullptr);
  std::erase(headset, nullptr);
  // A null list sends the voice to the mastering voice, so the sounds stay audible when no group
  // voice could be made.
  const auto* cabin_sends = cabin.empty() ? nullptr : &cabin;
  const auto* headset_sends = headset.empty() ? nullptr : &headset;
  CreateVoice(c.chimes[kHighChime], "computers\\H_chime.wav", cabin_sends, kChimeFlags, 22050);
  CreateVoice(c.chimes[kLowChime], "computers\\L_chime.wav", cabin_sends, kChimeFlags, 22050);
  CreateVoice(c.chimes[kHighLowChime], "computers\\HL_chime.wav", cabin_sends, kChimeFlags, 22050);
  CreateVoice(c.chimes[kHeadsetHighLowChime], "computers\\HL_chime.wav", headset_sends, kChimeFlags, 22050);
  for (int i = 0; i < kStreamCount; ++i) {
    // One block of memory holds all the slots of the ring. StreamWave checks voice.size against
    // this same product before it writes, so the two must change together.
    CreateVoice(c.streams[i], CabinAudioState::kSlots * CabinAudioState::kSlotBytes, cabin_sends, kStreamFlags,
                CabinAudioState::kStreamRate_hz);
    SetStreamVolume(c.streams[i], i == kMusicStream ? kMusicVolume : kAnnouncementVolume);
  }
  c.cockpit = AnnouncementChannelState{};
  c.cockpitOps = AnnouncementChannelState{};
  c.cabin = AnnouncementChannelState{};
  // The list and the open streams go before the scan below, so with music disabled the list stays
  // empty and UpdateMusic has nothing to play.
  FreeMusicList();
  c.music.index = 0;
  c.music.playing = c.music.paused = 0;
  c.music.gap = 0;
  c.music.lastOperation = c.music.lastMute = 0;
  // This is the resting value of CountDownRequest, so a request already waiting at the first step
  // is also cleared on its third step.
  c.music.requestCountdown = 3;
  if (Sound_ && AtomicLoad(Sound_->musicEnabled) != 0) ScanMusicFolder(nullptr);
}

void CSoundSystem::FreeMusicList() {
  MusicChannelState& m = cabin_audio_.music;
  // Swapping with an empty string gives up the path's memory, whereas clear() could keep the
  // capacity.
  for (std::string& file : m.files) std::string().swap(file);
  m.fileCount = 0;
  m.stream.reset();
  m.byteCount = 0;
  for (AnnouncementChannelState* a : {&cabin_audio_.cockpit, &cabin_audio_.cockpitOps, &cabin_audio_.cabin}) {
    a->stream.reset();
    a->byteCount = 0;
  }
}

void CSoundSystem::UpdateCabinAudio() {
  // At one pass per 8 ms tick a step comes every 256 ms. The delays and gaps below are counted in
  // these steps, so another divisor would stretch or shorten them all.
  if (!Sound_ || PassCounter() % 32 != 0) return;
  // The mask 5 lets view types 1 and 4 through but not the outside view 2. Requests are cleared
  // inside PlayChimes, so a chime asked for in an outside view waits until the view changes back.
  if (AtomicLoad(Sound_->viewType) & 5) PlayChimes();
  UpdateCockpitAnnouncement();
  UpdateCockpitOpsAnnouncement();
  UpdateCabinAnnouncement();
  UpdateMusic();
}

void CSoundSystem::PlayChimes() {
  if (!Audio_) return;
  AudioPASystemType& pa = Audio_->audioPASystem;
  // The entries must stand in the order of the chime indices, since i picks both the request byte
  // and the voice.
  uint8_t* requests[kChimeCount] = {&pa.tosoundsystem_H_sound_requested, &pa.tosoundsystem_L_sound_requested,
                                    &pa.tosoundsystem_HL_sound_requested, &pa.tosoundsystem_PA_sound_HPN_requested};
  for (int i = 0; i < kChimeCount; ++i) {
    if (AtomicLoad(*requests[i]) == 0) continue;
    // A one-shot voice: every play starts it from its beginning.
    PlaySound(&cabin_audio_.chimes[i], i == kHeadsetHighLowChime ? 0.9f : 0.5f, 1.0f);
  }
  for (uint8_t* request : requests) AtomicStore(*request, 0);
}

void CSoundSystem::StreamWave(SoundVoice* voice, std::unique_ptr<DiscStream>& stream, uint32_t& byte_count) {
  if (!stream || !voice) return;
  // The voice was stopped elsewhere, so the stream is dropped and the count zeroed; the channel
  // can then open its next file from the header on.
  if (!voice->playing) {
    byte_count = 0;
    stream.reset();
    return;
  }
  if (stream->AtEnd()) {
    audio::VoiceState state;
    if (voice->voice) voice->voice->GetState(&state);
    // The end of the file is reached before the end of the sound: chunks already queued still have
    // to play, so the voice is stopped only once its queue is empty.
    if (voice->voice && state.buffers_queued != 0) return;
    StopSound(voice);
    voice->playing = 0;
    byte_count = 0;
    stream.reset();
    return;
  }
  if (!voice->voice || !voice->samples || voice->size < CabinAudioState::kSlots * CabinAudioState::kSlotBytes) return;
  // A zero count stands for a header not yet read. A file shorter than 44 bytes hits its end in
  // this read, so the next step closes it through the branch above.
  if (byte_count == 0) {
    uint8_t header[44];
    if (stream->Read(header, sizeof header) < sizeof header) {
      LogBaseError(kStreamNotFound);
      return;
    }
    // Only uncompressed PCM (format tag 1) at the stream rate with 2 bytes per sample frame, such
    // as 16-bit mono, is accepted. The fields are taken at fixed offsets and everything after byte
    // 44 is played as samples, so the file needs the plain 44-byte header with no further chunks
    // before the data.
    if (Le16(header + 20) != 1 || Le32(header + 24) != CabinAudioState::kStreamRate_hz || Le16(header + 32) != 2) {
      StopSound(voice);
      voice->playing = 0;
      byte_count = 0;
      stream.reset();
      return;
    }
    voice->voice->FlushSourceBuffers();
  }
  audio::VoiceState state;
  voice->voice->GetState(&state);
  // The queue is topped up to kMaxQueued. With one chunk queued and a limit of three, two more are
  // read. The buffers point straight into the ring, so kSlots must not be below kMaxQueued, or a
  // slot still being played would be overwritten.
  for (uint32_t queued = state.buffers_queued; queued < CabinAudioState::kMaxQueued; ++queued) {
    const uint8_t slot = voice->ring_slot % CabinAudioState::kSlots;
    uint8_t* data = voice->samples + size_t{slot} * CabinAudioState::kSlotBytes;
    const size_t n = stream->Read(data, CabinAudioState::kSlotBytes);
    // Nothing left to read: the end-of-file state is now set, and later steps wait for the queue
    // to drain. A shorter last chunk is still submitted, with its real length.
    if (n == 0) break;
    audio::Buffer buffer;
    buffer.flags = 0;
    buffer.audio_bytes = static_cast<uint32_t>(n);
    buffer.audio_data = data;
    buffer.loop_count = 0;
    const audio::Result result = voice->voice->SubmitSourceBuffer(buffer);
    if (result != audio::kOk) {
      LogBaseError("CSoundSystem:pSourceVoice->SubmitSourceBuffer runtime fail: ", result);
      break;
    }
    byte_count += static_cast<uint32_t>(n);
    voice->ring_slot = static_cast<uint8_t>((slot + 1) % CabinAudioState::kSlots);
  }
}

namespace {

enum class Channel { kCockpit, kCockpitOps, kCabin };

}  // namespace

// One step of an announcement channel; the three differ in their gate,
// their passenger-address side effects and the views they are heard in.
static void AnnouncementStep(CSoundSystem& s, Channel which) {
  SoundSystemData& block = *s.Sound_;
  soundInputsType& in = block.inputs;
  CabinAudioState& c = s.cabin_audio_;
  AnnouncementChannelState* ch = nullptr;
  SoundVoice* voice = nullptr;
  uint8_t* operation = nullptr;
  const char* file_field = nullptr;
  uint8_t* playing_flag = nullptr;
  uint8_t view_bits = 5;
  switch (which) {
    case Channel::kCockpit:
      // While this gate is shut the whole step is skipped: no chunk is queued, and a request stays
      // uncounted and pending. The cockpitOps channel has no such gate.
      if (AtomicLoad(block.cockpitAnnouncementsEnabled) == 0 || !s.EFISdata_ ||
          AtomicLoad(s.EFISdata_->ARCDUs[0].mode) == 0)
        return;
      ch = &c.cockpit;
      voice = &c.streams[kCockpitStream];
      operation = &in.cockpit_announcement_request_operation;
      file_field = in.cockpit_request_fileName;
      playing_flag = &in.cockpit_announcement_playing;
      break;
    case Channel::kCockpitOps:
      ch = &c.cockpitOps;
      voice = &c.streams[kCockpitOpsStream];
      operation = &in.cockpitops_announcement_request_operation;
      file_field = in.cockpitops_announcement_request_fileName;
      playing_flag = &in.cockpitops_announcement_playing;
      view_bits = 1;
      break;
    case Channel::kCabin:
      if (AtomicLoad(block.cabinAnnouncementsEnabled) == 0 || !s.EFISdata_ ||
          AtomicLoad(s.EFISdata_->ARCDUs[0].mode) == 0)
        return;
      ch = &c.cabin;
      voice = &c.streams[kCabinStream];
      operation = &in.cabin_announcement_request_operation;
      file_field = in.cabin_request_fileName;
      playing_flag = &in.cabin_announcement_playing;
      break;
  }

  const uint8_t op = AtomicLoad(*operation);
  // Only a change of the byte acts. The clearing to 0 by CountDownRequest is also a change; it
  // matches no case but resets lastOperation, so the same operation can be requested again.
  if (op != ch->lastOperation) {
    if (op == kPlay) {
      ch->active = 1;
      ch->paused = 0;
      // The file is opened in this step, but StreamWave is held back while the delay runs 4, 3, 2,
      // 1. The first samples are read on the fifth step, about one second later, after the
      // passenger-address changes below have been made.
      ch->startDelay = 4;
    } else if (op == kPause) {
      ch->paused = 1;
    } else if (op == kStop) {
      s.StopSound(voice);
      ch->stream.reset();
      ch->active = ch->paused = 0;
      ch->byteCount = 0;
    }
    if (!ch->active && voice->playing) s.StopSound(voice);
    ch->lastOperation = op;
  }

  // A play after a pause finds the voice still playing and skips this, so the open stream goes on
  // from where it was read to.
  if (!voice->playing && ch->active && !ch->paused && ch->byteCount == 0) {
    const std::string name = FieldText(file_field, soundInputsType::kFileNameChars);
    ch->stream = OpenAnnouncement(WithSlashes(s.aircraft_folder()), name);
    if (ch->stream) {
      if (voice->voice) {
        voice->voice->FlushSourceBuffers();
        voice->voice->Start(0);
      }
      voice->playing = 1;
    }
  }

  if (!ch->paused && ch->startDelay == 0) s.StreamWave(voice, ch->stream, ch->byteCount);
  if (ch->startDelay > 0) --ch->startDelay;

  // This catches both a finished file and one that could not be opened; in either case the playing
  // flag drops in this same step.
  if (!voice->playing) ch->active = 0;
  AtomicStore(*playing_flag, ch->active);

  // Passenger-address side effects of a change of the active state. The
  // first step only records the state: a channel that never played has no
  // selector to give back and no mode to hand over.
  if (which != Channel::kCockpitOps && ch->active != ch->lastActive) {
    if (s.Audio_ && ch->lastActive != 255) {
      AudioPASystemType& pa = s.Audio_->audioPASystem;
      const uint8_t mode = AtomicLoad(pa.PA_mode);
      if (which == Channel::kCockpit) {
        if (ch->active) {
          // In mode 3 nothing is pressed or saved. Otherwise the microphone selector is remembered
          // before 7 is written over it, so that it can be put back at the end.
          if (mode != 3) {
            AtomicStore(pa.inputs_LEFT_PA_MODE_SELECTOR_pressed, 1);
            AtomicStore(pa.PA_selected_by_site, 0);
            if (s.EFISdata_) {
              ch->savedMicSelector = AtomicLoad(s.EFISdata_->ARCDUs[0].arcdu_MIC_selector_cntr);
              AtomicStore(s.EFISdata_->ARCDUs[0].arcdu_MIC_selector_cntr, 7);
            }
          }
        } else if (mode == 1 && AtomicLoad(pa.PA_selected_by_site) == 0) {
          // The selector is given back only if the mode is still 1 and the site still 0, so a mode
          // chosen by someone else meanwhile is left alone. A saved value of 0 means there is
          // nothing to restore.
          AtomicStore(pa.inputs_LEFT_PA_MODE_SELECTOR_pressed, 1);
          if (s.EFISdata_ && ch->savedMicSelector != 0)
            AtomicStore(s.EFISdata_->ARCDUs[0].arcdu_MIC_selector_cntr, ch->savedMicSelector);
        }
      } else {
        // The same press enters and leaves: starting in mode 0 presses it, ending in mode 1
        // presses it again, and ending in mode 3 leaves it untouched.
        if (ch->active ? mode != 1 : mode == 1) AtomicStore(pa.inputs_FA_PA_MODE_SELECTOR_pressed, 1);
      }
    }
    ch->lastActive = ch->active;
  }

  float volume = 0.0f;
  // Outside the permitted views the stream runs on at zero volume, so the announcement keeps its
  // timing and still ends for a script that waits for it.
  if (AtomicLoad(block.viewType) & view_bits) volume = ch->paused ? 0.0f : kAnnouncementVolume;
  SetStreamVolume(*voice, volume);

  CountDownRequest(*operation, ch->requestCountdown);
}

void CSoundSystem::UpdateCockpitAnnouncement() {
  if (Sound_) AnnouncementStep(*this, Channel::kCockpit);
}
void CSoundSystem::UpdateCockpitOpsAnnouncement() {
  if (Sound_) AnnouncementStep(*this, Channel::kCockpitOps);
}
void CSoundSystem::UpdateCabinAnnouncement() {
  if (Sound_) AnnouncementStep(*this, Channel::kCabin);
}

void CSoundSystem::UpdateMusic() {
  if (!Sound_ || AtomicLoad(Sound_->musicEnabled) == 0) return;
  MusicChannelState& m = cabin_audio_.music;
  SoundVoice& voice = cabin_audio_.streams[kMusicStream];
  soundInputsType& in = Sound_->inputs;

  bool muted = false;
  if (Audio_) {
    const uint8_t mode = AtomicLoad(Audio_->audioPASystem.PA_mode);
    muted = mode == 1 || mode == 3;
  }
  if (electricsData_ && AtomicLoad(electricsData_->CBs.LeftDC[1][1].powered) == 0) muted = true;
  m.lastMute = muted ? 1 : 0;

  const uint8_t op = AtomicLoad(in.music_request_operation);
  if (op != m.lastOperation) {
    if (op == kPlay) {
      // A play after a pause is a resume and keeps the list and the position. Otherwise the scan
      // comes first, because it resets the index and sets the count that the random draw needs.
      if (!m.paused) {
        const std::string folder = FieldText(in.music_request_folder, soundInputsType::kFolderChars);
        if (!folder.empty()) ScanMusicFolder(folder.c_str());
        m.index = m.fileCount != 0 ? static_cast<uint32_t>(ModuleRandom().Next() % m.fileCount) : 0;
      }
      m.playing = 1;
      m.paused = 0;
    } else if (op == kPause) {
      m.paused = 1;
    } else if (op == kStop) {
      StopSound(&voice);
      m.stream.reset();
      m.index = 0;
      m.playing = m.paused = 0;
      m.byteCount = 0;
    }
    if (!m.playing && voice.playing) StopSound(&voice);
    m.lastOperation = op;
  }

  // With at least one file in the list, wrapping the index to 0 further down always gives a valid
  // entry.
  if (m.fileCount == 0) return;

  // Counts the silent steps, up to 100. After a track ends, the ninth step brings the gap to 9 and
  // starts the next one, about 2.3 seconds later. After a long stop the gap is already past 8, so
  // a play request starts at once.
  if ((!voice.playing || !m.playing) && m.gap < 100) ++m.gap;

  if (!voice.playing && m.gap > 8 && m.playing && !m.paused && !muted) {
    if (m.index >= m.fileCount) m.index = 0;
    if (m.byteCount == 0) {
      m.stream = std::make_unique<DiscStream>(m.files[m.index]);
      if (voice.voice) {
        voice.voice->FlushSourceBuffers();
        voice.voice->Start(0);
      }
      voice.playing = 1;
      m.gap = 0;
      // The index moves on when a track starts and is wrapped at the next start: with three files,
      // track 2 leaves it at 3, which then becomes 0.
      ++m.index;
    }
  }

  // Muting withholds new chunks but keeps the stream open, so the track carries on from its read
  // position once the mute ends.
  if (!m.paused && !muted) StreamWave(&voice, m.stream, m.byteCount);

  float volume = 0.0f;
  if ((AtomicLoad(Sound_->viewType) & 5) && !m.paused && !muted) volume = kMusicVolume;
  SetStreamVolume(voice, volume);

  AtomicStore(in.music_playing, m.playing);
  CountDownRequest(in.music_request_operation, m.requestCountdown);
}

void CSoundSystem::ScanMusicFolder(const char* folder) {
  if (!Sound_ || AtomicLoad(Sound_->musicEnabled) == 0) return;
  MusicChannelState& m = cabin_audio_.music;
  const std::string base = WithSlashes(aircraft_folder());
  const std::string relative = folder && *folder ? WithSlashes(folder) : std::string(kDefaultMusicFolder);
  m.index = 0;

  // The path of one folder below the aircraft folder and its entries' names
  // in name order; false when it cannot be listed or leads out of the
  // aircraft folder (said once: it lists nothing).
  std::string listed;
  auto list = [&](const std::string& rel, std::vector<std::string>& names) {
    names.clear();
    const std::optional<std::string> path = InstallPathInside(base, rel);
    if (!path) {
      LogBaseError(("CSoundSystem: music folder outside the aircraft folder: " + rel).c_str());
      return false;
    }
    std::error_code error;
    std::filesystem::directory_iterator it(*path, error), end;
    if (error) return false;
    for (; !error && it != end; it.increment(error)) names.push_back(it->path().filename().string());
    // Directory iteration has no defined order; sorting makes an index stand for the same file on
    // each scan of an unchanged folder.
    std::sort(names.begin(), names.end());
    listed = *path;
    return true;
  };
  std::vector<std::string> names;
  // The default folder steps in when the requested one cannot be listed, not when it is merely
  // empty. If both fail, names is empty and so is the list.
  if (!list(relative, names)) list(kDefaultMusicFolder, names);
  m.fileCount = 0;
  for (const std::string& name : names) {
    if (m.fileCount >= MusicChannelState::kMaxFiles) break;
    if (name.empty() || name[0] == '.') continue;
    // The path is built from the folder that was actually listed, which may be the default one. A
    // track already playing is not disturbed, since its stream holds its own open file.
    m.files[m.fileCount++] = WithSlashes(listed + "/" + name);
  }
}
