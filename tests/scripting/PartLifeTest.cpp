/*
 * Checks how part life lines are read and how age, life and peak turn into a failure probability,
 * using records in memory only. The parser tests hand text to ParsePartLine and compare the filled
 * fields. The others build records with Part and follow the chain from normalised age to a life
 * divisor and then to a probability. Table rows carry a note that is printed on failure, so a
 * broken row can be told from its neighbours.
 */
#include "scripting/PartLife.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LineCase {
  const char* line;
  const char* name;
  uint8_t kind, basis;
  uint32_t life, peak;
  const char* note;
};

TEST(PartLife, PartLinesFillNameKindBasisLifeAndPeakInTokenOrder) {
  // Position alone decides the field. In "X=RESERVE LANDINGS 12.5" the space and the point both
  // end a token, so 12 lands in life and 5 in peak. A misspelt kind or basis leaves 0 but still
  // uses up its place, so the life after it reads correctly.
  const LineCase cases[] = {
      {"FAN=RANDOM,FLIGHTHOURS,1000,500", "FAN", 2, 1, 1000, 500, "plain line"},
      {"FAN=RANDOM,FLIGHTHOURS,1000,500 ; spare FAN=RESERVE", "FAN", 2, 1, 1000, 500, "comment after ';'"},
      {"FAN=RANDOM,FLIGHTHOURS,1000,500;", "FAN", 2, 1, 1000, 500, "token up to ';' counts"},
      {"X=RESERVE LANDINGS 12.5", "X", 1, 6, 12, 5, "decimal point separates"},
      {"STARTER_1=RANDOM,ENGINE1HOURS,3000,1500,77", "STARTER_1", 2, 2, 3000, 1500, "sixth token ignored"},
      {"B=RESERVE,BRAKE2HOURS,-40", "B", 1, 5, 40, 0, "sign separates, missing peak 0"},
      {"P=Random,OPERATING_HOURS,10", "P", 0, 0, 10, 0, "misspelt words leave 0"},
      {"Q=RESERVE,OPERATINGHOURS,99999999999,4294967295", "Q", 1, 7, 4294967295u, 4294967295u,
       "numbers beyond 32 bits saturate"},
      {"R=RANDOM,LANDINGS,12abc", "R", 2, 6, 12, 0, "leading digits of a token"},
      {"; only a comment", "", 0, 0, 0, 0, "comment line"},
      {"", "", 0, 0, 0, 0, "empty line"},
  };
  for (const LineCase& c : cases) {
    const PartRecord p = ParsePartLine(c.line);
    EXPECT_STREQ(p.name, c.name) << c.note;
    EXPECT_EQ(p.kind, c.kind) << c.note;
    EXPECT_EQ(p.ageBasis, c.basis) << c.note;
    EXPECT_EQ(p.life, c.life) << c.note;
    EXPECT_EQ(p.peak, c.peak) << c.note;
    EXPECT_EQ(p.replacement, 0u) << c.note;
    EXPECT_EQ(p.failFlag, 0) << c.note;
  }
}

TEST(PartLife, ANameLongerThanTheRecordIsCutAndTheRestOfTheLineStillReads) {
  const std::string line = std::string(80, 'N') + "=RANDOM,LANDINGS,7";
  const PartRecord p = ParsePartLine(line);
  // Of 80 letters 63 stay, followed by the terminator. The parser still has to skip the whole
  // name, or the other 17 letters would be taken for the kind.
  EXPECT_EQ(std::string(p.name), std::string(63, 'N'));
  EXPECT_EQ(p.kind, kPartKindRandom);
  EXPECT_EQ(p.life, 7u);
}

// The empty braces zero every field not set here, so replacement is 0 and the fail flag is clear.
PartRecord Part(uint8_t kind, uint32_t life, uint32_t peak) {
  PartRecord p{};
  p.kind = kind;
  p.life = life;
  p.peak = peak;
  return p;
}

struct DivisorCase {
  PartRecord part;
  double age;
  double expected;
  const char* note;
};

TEST(PartLife, LifeDivisorFollowsKindWearOutAndPeakWindow) {
  const PartRecord reserve = Part(kPartKindReserve, 1000, 0);
  const PartRecord random = Part(kPartKindRandom, 1000, 0);
  const PartRecord peaked = Part(kPartKindReserve, 1000, 500);  // window 0.35 .. 0.65
  const PartRecord unknown = Part(0, 1000, 0);
  // The values follow one curve over a position x: 5 * (1 - 2x) early on and 1 / (5 * (2x - 1))
  // late. Wear-out takes x = (age - 0.8) / 0.4, so age 0.9 gives x 0.25 and 2.5, and age 1.1 gives
  // x 0.75 and 0.4.
  const DivisorCase cases[] = {
      {reserve, 0.0, 5.0, "reserve, new"},
      {reserve, 0.8, 5.0, "reserve at wear-out start"},
      {reserve, 0.9, 2.5, "reserve wearing out"},
      {reserve, 1.0, 1.0, "reserve at its life"},
      {reserve, 1.1, 0.4, "reserve past its life"},
      {reserve, 1.2, 0.2, "reserve at wear-out end"},
      {reserve, 1.6, 1.0 / 15.0, "reserve far beyond"},
      {random, 0.5, 1.0, "random, any age"},
      {random, 3.0, 1.0, "random, old"},
      {unknown, 1.1, 5.0, "neither kind keeps K"},
      {peaked, 0.34, 5.0, "below the window"},
      {peaked, 0.351, (1.0 - 2.0 / 300.0) * 5.0, "window start"},
      {peaked, 0.5, 1.0, "peak"},
      {peaked, 0.6, 0.3, "upper part of the window"},
      {peaked, 0.649, 1.0 / ((1.0 - 2.0 / 300.0) * 5.0), "window end"},
      {peaked, 0.66, 5.0, "above the window"},
      {Part(kPartKindRandom, 0, 0), 0.0, 1.0, "life 0 with no peak"},
  };
  for (const DivisorCase& c : cases)
    EXPECT_NEAR(PartLifeDivisor(c.part, c.age), c.expected, 1e-6 * c.expected) << c.note;
}

TEST(PartLife, RiskShapeEndsAndProbabilityScalesWithExposure) {
  EXPECT_DOUBLE_EQ(PartRiskShape(0.0), 5.0);
  EXPECT_DOUBLE_EQ(PartRiskShape(0.4), 1.0);
  EXPECT_DOUBLE_EQ(PartRiskShape(1.0), 0.2);

  const PartRecord random = Part(kPartKindRandom, 1000, 0);
  EXPECT_DOUBLE_EQ(PartFailureProbability(random, 0.5, 1.0), 0.001);
  EXPECT_DOUBLE_EQ(PartFailureProbability(random, 0.5, 4.0), 0.004);
  // Life 0 fails on any exposure; no exposure never fails.
  EXPECT_TRUE(PartFailureProbability(Part(kPartKindRandom, 0, 0), 0.0, 1e-8) > 1.0);
  // The negated comparison accepts 0 as well as NaN, which a plain 0 / 0 would give.
  EXPECT_FALSE(PartFailureProbability(Part(kPartKindRandom, 0, 0), 0.0, 0.0) > 0.0);
}

TEST(PartLife, NormalisedAgeCountsFromTheReplacementAndNeverGoesNegative) {
  PartRecord p = Part(kPartKindRandom, 1000, 0);
  p.replacement = 200;
  EXPECT_DOUBLE_EQ(PartAgeNormalized(p, 1200.0), 1.0);
  EXPECT_DOUBLE_EQ(PartAgeNormalized(p, 100.0), 0.0);
  p.life = 0;
  // With life 0 there is nothing to divide by, so the plain difference 350 - 200 comes back.
  EXPECT_DOUBLE_EQ(PartAgeNormalized(p, 350.0), 150.0);
}

}  // namespace
