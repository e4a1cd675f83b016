#pragma once
// Golden pictures: a drawn picture is compared with a PNG file kept in
// tests/fixtures/graphics/.
//
// On a mismatch the actual picture and a diff picture (the differing pixels
// in magenta over a dimmed copy of the golden) are written into the test's
// working folder as <name>.actual.png and <name>.diff.png, and the message
// names both. With KVZ_UPDATE_GOLDENS=1 in the environment the golden is
// rewritten from the actual picture instead: look at it before committing it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Picture.h"

struct GoldenTolerance {
  int channel = 24;             // largest difference of one channel that still counts as equal
  double differing_share = 0.01;  // share of pixels allowed beyond it (anti-aliased edges)
};

inline constexpr const char* kUpdateGoldensVariable = "KVZ_UPDATE_GOLDENS";

// The golden file of a name: <fixtures>/graphics/<name>.png.
std::string GoldenPath(const std::string& name);

// Compares against the golden file of the name; golden_folder overrides the
// fixtures folder (tests of the comparison itself use it).
::testing::AssertionResult MatchesGolden(const std::string& name, const RgbPicture& actual,
                                         GoldenTolerance tolerance = {}, const std::string& golden_folder = {});
