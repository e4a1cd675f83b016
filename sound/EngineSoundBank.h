#pragma once
#include <cstdint>

#include "framework/LookupCurves.h"
#include "platform/audio/Equaliser.h"

// The power-plant sounds of one engine, in the order the bank creates their
// voices: engine 1's six, then engine 2's six.
enum EngineSound : int {
  kN1Sound,
  kFeatherSound,
  kIdleInsideSound,   // heard in the cockpit and the other inside views
  kIdleOutsideSound,  // heard from outside
  kFlightSound,
  kPropStopSound,     // one-shot
  kEngineSoundsPerEngine,
};
inline constexpr int kEngineCount = 2;
inline constexpr int kEngineSoundCount = kEngineSoundsPerEngine * kEngineCount;

// The voice of one engine's sound in the bank.
constexpr int EngineSoundIndex(int engine, EngineSound sound) { return engine * kEngineSoundsPerEngine + sound; }

struct EngineSoundBankEntry {
  const char* file;  // below the aircraft's sound folder
  uint16_t flags;
};

// One engine's six sounds; both engines load the same files.
extern const EngineSoundBankEntry EngineSoundBank[kEngineSoundsPerEngine];

// The four peaking bands of an idle voice's equaliser as the bank sets them
// up; bands 0 and 1 then follow the propeller on every step.
extern const audio::EqualiserParameters kIdleEqualiserAtLoad;

// The sound design: levels and ratios over the engine and propeller state.
// b is the filtered blade angle in "degrees" of 57 to the radian, R the
// filtered propeller speed [rpm], F the blade-airspeed factor, T the
// filtered excess torque [ft lbf].
namespace engine_curves {
extern const LookupCurve kN1LevelInside;   // Nh -> N1 level, view types 1 and 4
extern const LookupCurve kN1LevelOutside;  // Nh -> N1 level, other views
extern const LookupCurve kN1LevelFactor;   // F
extern const LookupCurve kN1Ratio;         // Nh -> frequency ratio
extern const LookupCurve kFeatherLevel;    // R
extern const LookupCurve kFeatherRatio;    // R
extern const LookupCurve kFlightLevelByF;
extern const LookupCurve kFlightLevelByR;
extern const LookupCurve kFlightLevelByB;  // abscissae not increasing at the fifth point
extern const LookupCurve kFlightLevelByTorque;
extern const LookupCurve kIdleLevelByR;
extern const LookupCurve kIdleLevelByF;
extern const LookupCurve kIdleLevelByTorque;
extern const LookupCurve kIdleLevelByB;
extern const LookupCurve kIdleLevelByT;
extern const LookupCurve kBand0Centre;         // b -> centre / 22050
extern const LookupCurve kBand0GainInside;     // b, view types other than 2
extern const LookupCurve kBand0GainOutside;    // b, view type 2
extern const LookupCurve kBand1Gain;           // b
extern const LookupCurve kBand1GainFactor;     // F
extern const LookupCurve kBand1Centre;         // R -> centre / 22050
}  // namespace engine_curves
