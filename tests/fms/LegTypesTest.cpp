/*
 * Checks the two lookups that turn a leg code string into a path kind and a termination kind, both
 * giving 0 for a code they do not recognise.
 */
#include <gtest/gtest.h>

#include "fms/LegTypes.h"

namespace {

TEST(LegTypesTest, CodesClassifyByTheirFirstTwoCharactersCaseSensitively) {
  struct Case {
    const char* code;
    uint8_t path, termination;
  };
  // TFX must give the same pair as TF, while lower-case, one-letter, empty and null codes must all
  // give 0 from both lookups.
  const Case cases[] = {
      {"TF", kPathTrackToFix, kEndFix}, {"TFX", kPathTrackToFix, kEndFix}, {"tf", 0, 0},
      {"T", 0, 0},                      {"", 0, 0},                        {nullptr, 0, 0},
      {"GP", 0, 0},                     {"XX", 0, 0},                      {"RF", kPathArc, kEndFix},
      {"AF", kPathArc, kEndRadial},     {"FC", kPathFromFix, kEndDistanceFromFix},
      {"HM", kPathHold, kEndManual},    {"VA", kPathHeading, kEndAltitude},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code ? c.code : "null");
    EXPECT_EQ(GetLegPathKind(c.code), c.path);
    EXPECT_EQ(GetLegTerminationKind(c.code), c.termination);
  }
}

}  // namespace
