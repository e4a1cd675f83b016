#pragma once
#include <cstdint>
#include <string_view>

class Random15;

inline constexpr int kPartNameChars = 64;  // 63 characters and the terminator

// One aircraft part of the part file, aged by one of the maintenance
// counters. Filled from a line of section "METAPARTSINFO" and the livery's
// part state.
struct PartRecord {
  char name[kPartNameChars];  // compared exactly, case-sensitively
  uint8_t kind;           // kPartKindReserve, kPartKindRandom, 0 neither
  uint8_t ageBasis;       // kAgeBasis..., 0 none
  uint32_t life;          // expected life in units of the age basis
  uint32_t peak;          // point of extra failure risk in those units; 0 none
  uint32_t replacement;   // counter value at the last replacement
  uint8_t failFlag;       // failed mark
  uint32_t lastTestPass;  // owner's pass count at the previous failure test
};

inline constexpr uint8_t kPartKindReserve = 1;  // wears out near the end of its life
inline constexpr uint8_t kPartKindRandom = 2;   // fails at a constant rate

inline constexpr uint8_t kAgeBasisFlightHours = 1;
inline constexpr uint8_t kAgeBasisEngine1Hours = 2;
inline constexpr uint8_t kAgeBasisEngine2Hours = 3;
inline constexpr uint8_t kAgeBasisBrake1Hours = 4;
inline constexpr uint8_t kAgeBasisBrake2Hours = 5;
inline constexpr uint8_t kAgeBasisLandings = 6;
inline constexpr uint8_t kAgeBasisOperatingHours = 7;

// Digits, ASCII letters and '_'; every other character separates tokens.
bool IsPartNameChar(char c);

// "STARTER_1=RANDOM,ENGINE1HOURS,3000,1500 ; comment" -> name, kind, basis,
// life, peak. Missing tokens leave their fields 0; an empty or comment line
// gives a record with an empty name. A name longer than 63 characters is cut
// to fit the record; numbers beyond 32 bits saturate at 4294967295.
PartRecord ParsePartLine(std::string_view line);

// Normalised age of a part whose counter reads counter: the hours (or
// landings) since its last replacement over its life, or the raw difference
// when the life is 0. Never negative.
double PartAgeNormalized(const PartRecord& part, double counter);

// The risk shape over u: K = 5 at u = 0 falling to 1 at u = 0.4, 1 up to
// u = 0.6, then falling to 1/K at u = 1 and further beyond.
double PartRiskShape(double u);

// The life divisor f of the failure rate 1 / (f x life) at normalised age:
// the smaller of the age factor (kind) and the peak-window factor.
double PartLifeDivisor(const PartRecord& part, double age);

// Probability that the part fails within exposure_h simulated (wear-scaled)
// hours at normalised age. Infinite for a part with life 0 and a positive
// exposure.
double PartFailureProbability(const PartRecord& part, double age, double exposure_h);

// A uniform number from 0 to a hair above 1 out of two 15-bit draws, the
// first times 32767 (not 32768).
double DrawPartUniform(Random15& random);
