/*
 * Holds the arithmetic of part ageing and keeps no state of its own. A part line becomes a record,
 * a counter reading becomes a normalised age, the age selects a life divisor, and the divisor with
 * an exposure gives a failure probability. The caller compares that probability with a uniform
 * draw, which advances the generator by two numbers.
 */
#include "scripting/PartLife.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/Random.h"

namespace {

constexpr double kSpread = 5.0;          // K: widest factor of the risk shape
constexpr double kPeakWindow = 0.3;      // W: width of the window around the peak, in normalised age
constexpr double kWearOutStart = 0.8;    // reserve parts wear out from here ...
constexpr double kWearOutEnd = 1.2;      // ... to here, in normalised age
constexpr double kNoPeakFactor = 9999999999.9;

uint8_t KindOf(std::string_view token) {
  if (token == "RESERVE") return kPartKindReserve;
  if (token == "RANDOM") return kPartKindRandom;
  return 0;
}

uint8_t AgeBasisOf(std::string_view token) {
  // The order must match the kAgeBasis constants, since the index plus one is the code: "LANDINGS"
  // at index 5 gives 6.
  static constexpr std::string_view kWords[] = {"FLIGHTHOURS", "ENGINE1HOURS", "ENGINE2HOURS", "BRAKE1HOURS",
                                                "BRAKE2HOURS", "LANDINGS",     "OPERATINGHOURS"};
  for (size_t i = 0; i < std::size(kWords); ++i)
    if (token == kWords[i]) return static_cast<uint8_t>(i + 1);
  return 0;
}

// The leading decimal digits of the token (a token such as "12abc" gives 12),
// saturated at the 32-bit maximum rather than wrapped.
uint32_t DecimalOf(std::string_view token) {
  uint64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

bool IsPartNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

PartRecord ParsePartLine(std::string_view line) {
  PartRecord part{};
  int taken = 0;
  size_t i = 0;
  // Only non-empty tokens are counted, so an omitted field shifts the later ones: "A=RANDOM,,3000"
  // offers 3000 as the age basis, which reads as 0, and leaves the life at 0.
  while (taken < 5 && i < line.size() && line[i] != ';') {
    if (!IsPartNameChar(line[i])) {
      ++i;
      continue;
    }
    const size_t begin = i;
    while (i < line.size() && IsPartNameChar(line[i])) ++i;
    const std::string_view token = line.substr(begin, i - begin);
    switch (taken++) {
      case 0: {
        const size_t n = std::min<size_t>(token.size(), kPartNameChars - 1);
        std::memcpy(part.name, token.data(), n);
        part.name[n] = '\0';
        break;
      }
      case 1: part.kind = KindOf(token); break;
      case 2: part.ageBasis = AgeBasisOf(token); break;
      case 3: part.life = DecimalOf(token); break;
      default: part.peak = DecimalOf(token); break;
    }
  }
  return part;
}

double PartAgeNormalized(const PartRecord& part, double counter) {
  double a = counter - static_cast<double>(part.replacement);
  if (!(a >= 0.0)) a = 0.0;  // also takes a non-finite counter as new
  // Counter 4500, replacement 3000 and life 3000 give an age of 0.5.
  return part.life != 0 ? a / part.life : a;
}

double PartRiskShape(double u) {
  double s = 1.0;
  if (u <= 0.5) {
    const double t = (1.0 - 2.0 * u) * kSpread;
    if (t > 1.0) s = t;
  } else {
    // At u = 0.9 t is 4 and the result 0.25; up to u = 0.6 t stays at or below 1 and the flat
    // value 1 remains.
    const double t = (2.0 * u - 1.0) * kSpread;
    if (t > 1.0) s = 1.0 / t;
  }
  return s > 0.0 ? s : 0.0;
}

double PartLifeDivisor(const PartRecord& part, double age) {
  double age_factor = kSpread;
  if (part.kind == kPartKindRandom) {
    age_factor = 1.0;
  } else if (part.kind == kPartKindReserve && age > kWearOutStart) {
    // Maps the wear-out span to u from 0 to 1: age 0.8 gives a factor of 5, age 1.0 gives 1 and
    // age 1.2 gives 0.2.
    age_factor = PartRiskShape((age - kWearOutStart) / (kWearOutEnd - kWearOutStart));
  }

  double peak_factor = kNoPeakFactor;
  if (part.peak != 0) {
    // Peak 1500 with life 3000 puts the centre at 0.5 and the window from 0.35 to 0.65. A life of
    // 0 divides by 1, matching the raw difference that serves as the age then.
    const double centre = static_cast<double>(part.peak) / std::max<uint32_t>(part.life, 1);
    if (age >= centre - kPeakWindow / 2 && age <= centre + kPeakWindow / 2) {
      const double y = std::max(0.0, (age - centre + kPeakWindow / 2) / kPeakWindow);
      peak_factor = PartRiskShape(y);
    }
  }
  return std::min(peak_factor, age_factor);
}

double PartFailureProbability(const PartRecord& part, double age, double exposure_h) {
  // The result is linear in the exposure and not capped at 1: 3 hours with life 3000 and divisor 1
  // give 0.001.
  return exposure_h / (static_cast<double>(part.life) * PartLifeDivisor(part, age));
}

double DrawPartUniform(Random15& random) {
  // Separate statements fix which draw is the high part, so a seeded generator repeats its
  // results.
  const int32_t high = random.Next();
  const int32_t low = random.Next();
  return (static_cast<double>(high) * 32767.0 + low) / 1073676289.0;
}
