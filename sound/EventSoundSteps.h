#pragma once
#include <cstdint>

#include "sound/EventSoundBank.h"

struct AFCSSystemData;
struct AirSystemData;
struct AirdataSystemData;
struct AntiiceSystemData;
struct AudioSystemData;
struct CabinSystemData;
struct CautionWarningSystemData;
struct EFISSystemData;
struct EGPWSSystemData;
struct ElectricalSystemData;
struct FADECSystemData;
struct FDESystemData;
struct FireSystemData;
struct FlightControlsSystemData;
struct PSEUSystemData;
struct SharedCockpitSystemData;
struct SoundSystemData;
struct StallSystemData;
struct TCASSystemData;
struct sound3DPosType;

// What the event steps do to their voices. The sound system implements it
// over its voice layer; tests record the calls.
class EventVoicePort {
 public:
  virtual ~EventVoicePort() = default;
  // A one-shot voice restarts from its beginning on every call; a looped one
  // keeps running and only takes a changed level and ratio.
  virtual void Play(int sound, float level, float ratio) = 0;
  virtual void Stop(int sound) = 0;
  // True when the voice advanced since the previous test.
  virtual bool IsSounding(int sound) = 0;
  // Replaces the voice's samples with the file's (below the sound folder)
  // and plays it.
  virtual void LoadAndPlay(int sound, const char* file, float level, float ratio) = 0;
  // Queues the voice's samples again from their start.
  virtual void Rewind(int sound) = 0;
  // Marks a one-shot voice as playing, so that a stop reaches it.
  virtual void MarkPlaying(int sound) = 0;
  // Sends the click voice to the output: positioned at `where` for the
  // listener of the sound block when the map is -1, else on every output
  // channel whose bit is set.
  virtual void RouteClick(int sound, int32_t channel_map, const sound3DPosType& where) = 0;
};

// The blocks the event steps read; they write only request and acknowledge
// fields of these blocks that the protocol gives them.
struct EventSoundBlocks {
  SoundSystemData* Sound_ = nullptr;
  AirdataSystemData* airData_ = nullptr;
  FDESystemData* fdeData_ = nullptr;
  ElectricalSystemData* electricsData_ = nullptr;
  FADECSystemData* FADEC_ = nullptr;
  FlightControlsSystemData* FlightControls_ = nullptr;
  CautionWarningSystemData* CautionWarning_ = nullptr;
  EGPWSSystemData* EGPWS_ = nullptr;
  TCASSystemData* TCAS_ = nullptr;
  StallSystemData* Stall_ = nullptr;
  AFCSSystemData* AFCS_ = nullptr;
  FireSystemData* Fire_ = nullptr;
  PSEUSystemData* PSEU_ = nullptr;
  AudioSystemData* Audio_ = nullptr;
  CabinSystemData* Cabin_ = nullptr;
  EFISSystemData* EFISdata_ = nullptr;
  AirSystemData* Air_ = nullptr;
  AntiiceSystemData* Antiice_ = nullptr;
  SharedCockpitSystemData* SharedCockpit_ = nullptr;

  bool IsComplete() const;
};

enum class GpuSoundState : uint8_t { kOff = 0, kStarting = 1, kStopping = 2, kRunning = 3 };

// Everything the steps keep between runs; the start values are those after
// the bank is loaded.
struct EventStepState {
  int32_t chimeCount = 0;
  int32_t egpwsCode = 0;  // the code whose sequence plays, 0 none
  int32_t egpwsPhraseIndex = 0;
  int32_t egpwsHoldOff = 0;        // [eight-pass steps]
  int32_t egpwsHoldOffLength = 0;  // [eight-pass steps]
  int32_t egpwsGap = 0;
  int32_t egpwsHeldCode = 0;  // the code whose hold-off runs
  int32_t egpwsQueuedCallout = 0;  // a height call-out asked for while the voice was busy, 0 none
  int32_t egpwsQueuedRepeat = 0;
  uint16_t tcasHoldOff = 0;  // [eight-pass steps]
  uint8_t tcasVoiceCode = 0;  // the TCAS request last played, for the host's trace
  uint8_t apEngagedLastSeen = 0;
  uint8_t overspeedClackerOn = 0;  // the clacker asked to play, for the host's trace
  int32_t bleedPitch = 0;  // P, 22000 = the recorded pitch
  int32_t bleedLevel = 0;  // Q
  double bleedFlow = 0.0;  // F
  double forwardValve = 0.0;  // V
  float wiperLastSeen = 0.0f;
  float gpuDoorLevel = 0.0f;  // L, 0..100
  GpuSoundState gpuState = GpuSoundState::kOff;
  uint8_t reverseHornCount = 0;
  uint8_t parkBrakeLastSeen = 1;
  uint8_t gearHandleLastSeen = 1;
  uint8_t flapsSelectorLastSeen = 0;
  double powerLeverLastSeen[2] = {0.0, 0.0};
  uint8_t betaFlag[2] = {0, 0};
  uint8_t detentFlag[2] = {0, 0};
  uint8_t betaAnnounced[2] = {0, 0};
  uint8_t detentAnnounced[2] = {0, 0};
  uint8_t conditionLeverLastSeen[2] = {0, 0};
  uint16_t lastClickId = 0;
  uint16_t clickRepeatGuard = 0;
  uint8_t clickVoiceSelector = 0;
};

// The event-sound group: warnings, chimes, call-outs and clicks that follow
// other systems' blocks. One `Update` per pass of the sound system; the
// object is a view over the blocks, the state and the voices, cheap to make
// for each pass.
class EventSoundSteps {
 public:
  // `identity` tells this seat's clicks from the other seat's in a shared
  // cockpit; `click_channel_map` is the clicks' routing (0 off, -1
  // positioned, else a mask of output channels).
  EventSoundSteps(const EventSoundBlocks& blocks, EventStepState& state, EventVoicePort& voices, uint16_t identity,
                  int32_t click_channel_map);

  // `pass` is the sound system's pass counter for this update.
  void Update(uint32_t pass);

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


 private:
  uint8_t ViewType() const;
  void PlayWhile(int sound, bool condition);

  const EventSoundBlocks& b_;
  EventStepState& state_;
  EventVoicePort& voices_;
  uint16_t identity_;
  int32_t clickChannelMap_;
};
