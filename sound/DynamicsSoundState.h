#pragma once
#include <cstdint>

#include "blocks/NavDataSystemData.h"
#include "sound/SoundVoice.h"

// The airframe sounds, in the order the bank creates their voices.
enum DynamicsSound : int {
  kGearExtendSound,
  kGearRetractSound,
  kNoseTouchdownInsideSound,
  kNoseTouchdownOutsideSound,
  kRollingSound,
  kRunwayLightThumpSound,
  kNoseStrutSound,
  kNoseWheelRollingSound,
  kLeftTouchdownInsideSound,
  kRightTouchdownInsideSound,
  kLeftTouchdownOutsideSound,
  kRightTouchdownOutsideSound,
  kChainsSound,
  kGearWindSound,
  kLeftAirframeWindSound,
  kRightAirframeWindSound,
  kRollingCrashSound,
  kWingCrashSound,
  kDynamicsSoundCount,
};

struct DynamicsSoundBankEntry {
  const char* file;  // below the aircraft's sound folder
  uint16_t flags;
  int group;  // CSoundSystem::GroupIndex
};

extern const DynamicsSoundBankEntry DynamicsSoundBank[kDynamicsSoundCount];

// The scheduler's rate rule: due when the divider is 0 or
// ((phase * divider) / 4 + counter) is a multiple of the divider.
bool IsPassDue(uint32_t counter, uint32_t divider, uint32_t phase);

// The voices and what the airframe steps keep between runs; the start
// values are those after the bank load.
struct DynamicsSoundState {
  static constexpr int kMaxRunways = 32;

  SoundVoice voices[kDynamicsSoundCount];
  NavDataRunwayType runways[kMaxRunways] = {};  // of the listed airport
  uint8_t runwayCount = 0;
  uint16_t listedAirport = 0xFFFF;
  uint32_t lastThumpPass = 0;
  uint8_t noseLifted = 0;
  uint16_t strutCountdown = 0;  // [eight-pass steps]
  double chainShake = 0.0;
  uint8_t chainsOnGround = 1;
  uint8_t gearMoving = 0;
  uint8_t touchdownHoldOff[3] = {};  // nose, left, right [eight-pass steps]
  uint8_t previousContact[3] = {};

  void ResetSteps();
};
