#pragma once
#include <cstdint>

// The recorded cockpit sounds of the event group, in the order the bank
// creates their voices. The EGPWS phrases take one voice each, phrase n at
// kEgpwsPhrase0 + n.
enum EventSound : int {
  kAvionicsFanSound,
  kLeftBleedSound,
  kRightBleedSound,
  kForwardValveSound,
  kWiperUpSound,
  kWiperDownSound,
  kWarningChimeSound,
  kElevatorTrimSound,
  kStickShakerSound,
  kAutopilotDisconnectSound,
  kFireBellSound,
  kGearWarningHornSound,
  kOverspeedClackerSound,
  kRecorderTestToneSound,  // loaded; nothing plays it
  kAltitudeAlertSound,
  kReverseHornSound,
  kFrequencyExchangeSound,
  kEgpwsPhrase0,
  kTcasVoiceSound = kEgpwsPhrase0 + 23,
  kApuNoiseSound,
  kApuTurbineSound,
  kGpuStartSound,
  kGpuRunningSound,
  kGpuStopSound,
  kClickVoiceA,
  kClickVoiceB,
  kEventSoundCount,
};
static_assert(kEventSoundCount == 48);

// Where a bank voice sends its output.
enum class EventSoundRoute : uint8_t {
  kAvionicsFanGroup,
  kLeftAmbientWindGroup,
  kRightAmbientWindGroup,
  kCombinedWindGroup,  // both ambient-wind channel sets
  kCrewGroups,         // both headsets, both speakers and the observer: one send each
  kApuGroup,
  kGpuGroup,
  kMasteringVoice,     // the clicks: straight to the output, one send
};

// Voice flag bits the bank uses (the low three bits are recorded only).
inline constexpr uint16_t kEventVoiceFixedPitch = 0x10;
inline constexpr uint16_t kEventVoiceNoRateConversion = 0x20;
inline constexpr uint16_t kEventVoiceLooped = 0x40;

struct EventSoundBankEntry {
  const char* file;  // below the aircraft's sound folder
  uint16_t flags;
  EventSoundRoute route;
};

extern const EventSoundBankEntry EventSoundBank[kEventSoundCount];

inline constexpr int kEgpwsPhraseCount = 23;
inline constexpr int kEgpwsCodeCount = 26;     // codes 0..25; 0 plays nothing
inline constexpr int kEgpwsSequenceLength = 9;  // phrase indices per code, up to the first 0

// Phrase index -> file below the sound folder ("computers\EGPWS\...").
extern const char* const EgpwsPhraseTable[kEgpwsPhraseCount];
// Alert code -> its phrases, played in order up to the first 0.
extern const uint8_t EgpwsSequenceTable[kEgpwsCodeCount][kEgpwsSequenceLength];

inline constexpr int kTcasVoiceCodeCount = 16;  // request codes 1..16
// Request code -> file name in "computers\TCAS\"; entry 0 unused.
extern const char* const TcasVoiceFiles[kTcasVoiceCodeCount + 1];
inline constexpr const char* kTcasVoiceFolder = "computers\\TCAS\\";

inline constexpr int kClickSoundCount = 18;  // click ids 1..18
struct ClickSound {
  const char* file;
  float level;
};
// Click id -> file and level; entry 0 unused.
extern const ClickSound ClickSoundTable[kClickSoundCount + 1];
