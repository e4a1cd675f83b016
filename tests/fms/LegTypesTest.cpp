#include "fms/LegTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(LegTypes, ClassifiesEveryCodeIntoPathAndTermination) {
  struct Row {
    const char* code;
    uint8_t path;
    uint8_t termination;
  };
  const Row rows[] = {
      {"VA", 4, 2}, {"VD", 4, 5}, {"VI", 4, 8}, {"VM", 4, 6}, {"VR", 4, 4},  {"CF", 3, 3},
      {"CA", 3, 2}, {"CD", 3, 5}, {"CI", 3, 8}, {"CR", 3, 4}, {"FA", 11, 2}, {"FC", 11, 7},
      {"FD", 11, 5}, {"FM", 11, 6}, {"IF", 1, 3}, {"PI", 7, 3}, {"AF", 2, 4},  {"DF", 10, 3},
      {"TF", 8, 3}, {"HA", 6, 2}, {"HF", 6, 3}, {"HM", 6, 6}, {"RF", 2, 3},
      // Codes that classify as unknown.
      {"GP", 0, 0},  // the glide-path marker row is never matched
      {"XX", 0, 0},  // discontinuity
      {"tf", 0, 0},  // the comparison is case-sensitive
      {"T", 0, 0},   // too short
      {"", 0, 0},
      {"TFX", 8, 3},  // characters after the second are ignored
      {"PIZ", 7, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(GetLegPathKind(r.code), r.path);
    EXPECT_EQ(GetLegTerminationKind(r.code), r.termination);
  }
  EXPECT_EQ(GetLegPathKind(nullptr), 0);
  EXPECT_EQ(GetLegTerminationKind(nullptr), 0);
}

}  // namespace
