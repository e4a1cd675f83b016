#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "blocks/SoundSystemData.h"
#include "framework/BlockSystem.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Positioner.h"
#include "sound/CabinAudioState.h"
#include "sound/DynamicsSoundState.h"
#include "sound/EngineSoundState.h"
#include "sound/EventSoundState.h"
#include "sound/PositionedSoundState.h"
#include "sound/RadioAudioState.h"
#include "sound/SoundVoice.h"

struct AFCSSystemData;
struct AirSystemData;
struct AirdataSystemData;
struct AntiiceSystemData;
struct AudioSystemData;
struct CabinSystemData;
struct CautionWarningSystemData;
struct CockpitInterfaceSystemData;
struct EFISSystemData;
struct EGPWSSystemData;
struct ElectricalSystemData;
struct FADECSystemData;
struct FDESystemData;
struct FDRSystemData;
struct FireSystemData;
struct FlightControlsSystemData;
struct HydraulicalSystemData;
struct NavDataSystemData;
struct NavSystemData;
struct PCUSystemData;
struct PSEUSystemData;
struct SettingsTable;
struct SharedCockpitSystemData;
struct StallSystemData;
struct StatesSystemData;
struct TCASSystemData;

// The cockpit and cabin sound system. It runs once per tick on the low
// thread, first initialises its audio on the eighth update (so that the
// other systems have run a few passes and the host has reported a view),
// then runs the 3-D step and the sound groups, each on its own cadence of
// the pass counter. It also owns the cockpit-hardware interface block.
//
// Every sound group keeps its voices and state inside this object; the
// groups' steps are defined in one source file each (EventSounds.cpp,
// PositionedSound.cpp, ...).
class CSoundSystem : public BlockSystem<SoundSystemData, GetSoundSystemData, ReleaseSoundSystemData> {
 public:
  static constexpr int kMaxVoices = 256;     // slots; at most 255 are registered
  static constexpr int kMaxGroups = 64;
  static constexpr int kGroupCount = 19;
  static constexpr int32_t kStartupUpdates = 8;

  // The routing groups, in creation order.
  enum GroupIndex : int {
    kLeftEngineGroup,
    kRightEngineGroup,
    kLeftPilotHeadsetGroup,
    kRightPilotHeadsetGroup,
    kLeftPilotSpeakerGroup,
    kRightPilotSpeakerGroup,
    kObserverGroup,
    kAvionicsFanGroup,
    kCabinGroup,
    kSwitchClicksGroup,
    kNoseGearGroup,
    kLeftMainGearGroup,
    kRightMainGearGroup,
    kLeftAmbientWindGroup,
    kRightAmbientWindGroup,
    kCombinedWindGroup,
    kGroundRollGroup,
    kApuGroup,
    kGpuGroup,
  };

  explicit CSoundSystem(CProp* registry);
  ~CSoundSystem() override;
  void Update() override;

  // --- voice layer ---
  void SelectDevice();
  void CreateMasteringVoice(SoundOutput& output, uint8_t device_index, uint32_t sample_rate);
  void LoadRouting();
  void CreateGroupVoice(SoundOutput& output, SoundGroup& group, int16_t channel_map, uint16_t view_mask,
                        uint32_t sample_rate);
  void SetGroupEmitter(SoundGroup* group, int emitter_index, float x, float y, float z, float inner_radius);
  // The levels of SOUND/key for view types 1, 4 and 2, in hundredths.
  void ParseLevelTriple(const char* key, uint8_t levels[3]) const;
  void LoadBank();
  // file_name is below the aircraft's "\sound\" folder; a procedural voice
  // (flag 0x100) takes byte_count instead. sends null: the mastering voice.
  void CreateVoice(SoundVoice& voice, const char* file_name, const std::vector<audio::Voice*>* sends,
                   uint16_t flags, uint16_t sample_rate);
  void CreateVoice(SoundVoice& voice, uint32_t byte_count, const std::vector<audio::Voice*>* sends, uint16_t flags,
                   uint16_t sample_rate);
  void CreateRoutedVoice(SoundVoice& voice, const char* file_name, audio::Voice* target, uint16_t flags,
                         uint16_t sample_rate);
  void CreateRoutedVoice(SoundVoice& voice, uint32_t byte_count, audio::Voice* target, uint16_t flags,
                         uint16_t sample_rate);
  // Reads a whole WAVE file below the sound folder into voice.samples and
  // voice.size (logging a failure); false leaves the voice without samples.
  bool ReadWaveSamples(SoundVoice& voice, const char* file_name, audio::WaveFormat* format);
  void PlaySound(SoundVoice* voice, float level, float ratio);
  void StopSound(SoundVoice* voice);
  // mode 0 from the start; 1 from the play cursor (the buffer rotated so
  // the sound goes on where it was); 2 from offset samples.
  void SubmitSoundBuffer(SoundVoice* voice, int mode, uint32_t offset);
  void SetOutputMuted(SoundOutput& output, bool mute);
  void ReleaseVoices();

  // --- frame ---
  void InitAudio(uint8_t win7_compatibility);

  // --- positioned sound (PositionedSound.cpp) ---
  void Update3D(float x, float y, float z, float pitch, float yaw, float roll, float outside_distance,
                uint8_t view_type, float speed);

  // --- event sounds and switch clicks (EventSounds.cpp) ---
  void LoadEventBank();
  void UpdateEventSounds();
  void UpdateWarningChime();
  void UpdateFanAndBleedSounds();
  void UpdateTrimAndShakerSounds();
  void UpdateEgpwsVoice();
  void UpdateTcasVoice();
  void UpdateAutopilotDisconnect();
  void UpdateFireBell();
  void UpdateGearWarningHorn();
  void UpdateOverspeedWarning();
  void UpdateAltitudeAlert();
  void UpdateReverseHorn();
  void UpdateComExchangeClick();
  void UpdateSwitchClicks();
  void PostLeverClicks();
  void UpdateWiperSounds();
  void UpdateApuAndGpuSounds();
  bool IsVoiceSounding(SoundVoice* voice);
  void LoadVoiceFile(SoundVoice* voice, const char* file_name, float level, float ratio);

  // --- radio idents and marker tones (RadioAudio.cpp) ---
  void CreateProceduralVoices();
  void SynthesizeBuffers();
  void UpdateRadioAudio();
  void UpdateRadioRouting();
  void SetRadioSendLevels(int voice, int column);
  void UpdateRadioBuffers();
  void ClearProceduralBuffer(SoundVoice& voice);

  // --- engine and propeller sounds (EngineSounds.cpp) ---
  void LoadEngineSounds();
  void UpdatePowerPlantSounds();
  // Makes count (at most 4) equalisers the voice's effect chain.
  EffectChainDescription CreateEqualizerChain(SoundVoice& voice, uint32_t count);
  void FilterPowerPlantInputs();
  void UpdateN1Sounds(float p);
  void UpdateEngineSounds(float p);

  // --- chimes, announcements and music (CabinAudio.cpp) ---
  void LoadChimesAndStreams();
  void UpdateCabinAudio();
  void PlayChimes();
  void UpdateCockpitAnnouncement();
  void UpdateCockpitOpsAnnouncement();
  void UpdateCabinAnnouncement();
  void UpdateMusic();
  // Keeps up to three one-second chunks of the stream queued on the voice;
  // byte_count is 0 until the header has been read.
  void StreamWave(SoundVoice* voice, std::unique_ptr<DiscStream>& stream, uint32_t& byte_count);
  // folder null or empty: the default music folder.
  void ScanMusicFolder(const char* folder);
  // Frees the music list and closes every open stream.
  void FreeMusicList();

  // --- airframe and environment sounds (DynamicsSounds.cpp) ---
  void LoadDynamicsSounds();
  void UpdateDynamicsSounds();
  void UpdateRollingSounds();
  void UpdateRunwayLightThumps();
  void UpdateNoseStrutSound();
  void UpdateChainsSound();
  void UpdateGearWindSound(float p);
  void UpdateGearTravelSounds();
  void UpdateAirframeWindSounds(float p);
  void UpdateTouchdownSounds();
  void UpdateWingCrashSound();

  // What tests and the group steps look at.
  audio::AudioEngine* audio_engine() const { return engine_.get(); }
  SoundGroup& group(int index) { return groups_[index]; }
  const SoundGroup& group(int index) const { return groups_[index]; }
  SoundOutput& main_output() { return main_output_; }
  SoundOutput& headphone_output() { return headphone_output_; }
  int voice_count() const { return voice_count_; }
  SoundVoice* registered_voice(int index) const { return voices_[index]; }
  int group_count() const { return group_count_; }
  SoundGroup* registered_group(int index) const { return group_table_[index]; }
  int32_t startup_countdown() const { return startup_countdown_; }
  bool is_muted() const { return muted_ != 0; }
  uint8_t hold_counter() const { return hold_counter_; }
  const std::string& aircraft_folder() const { return aircraft_folder_; }
  // The time the headless mixer advances per update: one 8 ms tick.
  static constexpr uint32_t kTickMilliseconds = 8;

  // Blocks read by the groups (members named as the blocks' variables are).
  StatesSystemData* StatesData_ = nullptr;
  AirdataSystemData* airData_ = nullptr;
  FDESystemData* fdeData_ = nullptr;
  ElectricalSystemData* electricsData_ = nullptr;
  FADECSystemData* FADEC_ = nullptr;
  FlightControlsSystemData* FlightControls_ = nullptr;
  PCUSystemData* PCU_ = nullptr;
  CautionWarningSystemData* CautionWarning_ = nullptr;
  EGPWSSystemData* EGPWS_ = nullptr;
  TCASSystemData* TCAS_ = nullptr;
  StallSystemData* Stall_ = nullptr;
  AFCSSystemData* AFCS_ = nullptr;
  FireSystemData* Fire_ = nullptr;
  PSEUSystemData* PSEU_ = nullptr;
  FDRSystemData* FDR_ = nullptr;
  NavSystemData* Nav_ = nullptr;
  NavDataSystemData* NavData_ = nullptr;
  AudioSystemData* Audio_ = nullptr;
  CabinSystemData* Cabin_ = nullptr;
  EFISSystemData* EFISdata_ = nullptr;
  AirSystemData* Air_ = nullptr;
  CockpitInterfaceSystemData* CockpitInterface_ = nullptr;
  AntiiceSystemData* Antiice_ = nullptr;
  HydraulicalSystemData* Hydraulical_ = nullptr;
  SharedCockpitSystemData* SharedCockpit_ = nullptr;
  SoundSystemData* Sound_ = nullptr;  // the own block (== block())

  // Frequency factor of outside views, written by the 3-D step.
  float ViewPitchFactor = 1.0f;
  // State of the 3-D step (listener, cone, last inputs) and of the event
  // sounds, defined with their steps.
  PositionedSoundState positioned_;
  EventSoundState event_sounds_;
  RadioAudioState radio_;
  CabinAudioState cabin_audio_;
  DynamicsSoundState dynamics_;
  EngineSoundState engine_sounds_;

 private:
  int32_t SoundSetting(const char* key) const;
  std::string SoundPath(const char* file_name) const;
  void RegisterVoice(SoundVoice& voice);

  const SettingsTable* settings_ = nullptr;
  std::string aircraft_folder_;
  uint8_t global_focus_ = 0;
  int32_t startup_countdown_ = kStartupUpdates;
  std::unique_ptr<audio::AudioEngine> engine_;
  SoundVoice* voices_[kMaxVoices] = {};
  int voice_count_ = 0;
  SoundGroup* group_table_[kMaxGroups] = {};
  int group_count_ = 0;
  SoundOutput main_output_;
  SoundOutput headphone_output_;
  SoundGroup groups_[kGroupCount];
  uint8_t pause_seen_ = 0;
  uint8_t muted_ = 0;
  uint8_t hold_counter_ = 0;
};
