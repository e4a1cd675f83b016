#include <gtest/gtest.h>

#include <string>

#include "host/connector/Metar.h"

namespace {

TEST(MetarTest, SurfaceWindWordGivesDepthAndTurbulence) {
  struct Row {
    const char* text;
    uint16_t depth_ft;
    uint8_t turbulence;
  };
  const Row rows[] = {
      {"KLAX 271753Z 00000KT&D980NG 10SM", 3214, 0},  // 980 m digit by digit: 0, 262, 3214
      {"KLAX 00000KT&D980OG", 3214, kTurbulenceLight},
      {"KLAX 00000KT&D980LG", 3214, kTurbulenceLight},
      {"GLOB 00000KT&DMG", 3000, kTurbulenceModerate},  // no depth digits
      {"GLOB 27015KT&D1500SG", 4920, kTurbulenceSevere},
      {"GLOB 27015KT&D91500HG", 4920, kTurbulenceHeavy},  // four digits at most, from the units
      {"GLOB 27015KT&D0NG", 0, 0},
  };
  for (const Row& row : rows) {
    MetarObservation obs;
    ParseMetarText(row.text, obs);
    EXPECT_EQ(obs.surfaceLayerDepth_ft, row.depth_ft) << row.text;
    EXPECT_EQ(obs.surfaceTurbulence, row.turbulence) << row.text;
  }
}

TEST(MetarTest, WordsWithoutASurfacePartLeaveTheSurfaceLayer) {
  MetarObservation obs;
  obs.surfaceLayerDepth_ft = 1234;
  obs.surfaceTurbulence = kTurbulenceHeavy;
  // The marker too near the word's end for a depth and two letters.
  ParseMetarText("KSFO 00000KT&DG", obs);
  EXPECT_EQ(obs.surfaceLayerDepth_ft, 1234);
  EXPECT_EQ(obs.surfaceTurbulence, kTurbulenceHeavy);
  EXPECT_STREQ(obs.station, "KSFO");
  // Another letter in the turbulence place keeps the turbulence.
  ParseMetarText("KSFO 00000KT&D100XG", obs);
  EXPECT_EQ(obs.surfaceLayerDepth_ft, 328);
  EXPECT_EQ(obs.surfaceTurbulence, kTurbulenceHeavy);
}

TEST(MetarTest, CloudLayersAreReadWithTheirOptionalLetters) {
  MetarObservation obs;
  ParseMetarText("GLOB 3CU039&CU001FNMN000N 8ST010&ST050AMHR005T 5CB040&XX100FSDS020S 2CI300&CI310", obs);
  struct Expected {
    uint8_t type, coverage;
    int16_t base;
    uint8_t turbulence, rate, precip_type;
    int16_t precip_base;
    uint8_t icing;
  };
  const Expected expected[] = {
      {9, 3, 39, 0, 3, 0, 0, 0},
      {8, 8, 10, kTurbulenceModerate, 4, 1, 5, 1},
      {255, 5, 40, kTurbulenceSevere, 5, 4, 20, 4},  // unknown type after the '&'
      {1, 2, 300, 0, 0, 0, 0, 0},                   // nothing after the top
  };
  ASSERT_EQ(obs.layerCount, 4);
  for (int k = 0; k < 4; ++k) {
    const WeatherCloudLayer l = obs.layers[k];
    const Expected& e = expected[k];
    EXPECT_EQ(+l.cloudType, e.type) << k;
    EXPECT_EQ(+l.coverage, e.coverage) << k;
    EXPECT_EQ(+l.base, e.base) << k;
    EXPECT_EQ(+l.turbulence, e.turbulence) << k;
    EXPECT_EQ(+l.precipRate, e.rate) << k;
    EXPECT_EQ(+l.precipType, e.precip_type) << k;
    EXPECT_EQ(+l.precipBase, e.precip_base) << k;
    EXPECT_EQ(+l.icing, e.icing) << k;
  }
}

TEST(MetarTest, AtMostEightLayersAndNoneFromAShortText) {
  std::string text = "GLOB";
  for (int k = 0; k < 10; ++k) text += " 1AC0" + std::to_string(10 + k) + "&AC100";
  MetarObservation obs;
  ParseMetarText(text, obs);
  ASSERT_EQ(obs.layerCount, 8);
  EXPECT_EQ(+obs.layers[7].base, 17);

  ParseMetarText("1CU0", obs);  // shorter than a layer
  EXPECT_EQ(obs.layerCount, 0);
  EXPECT_STREQ(obs.station, "1CU0");
}

TEST(MetarTest, CloudTypeCodes) {
  const char* pairs[] = {"CI", "CS", "CC", "AS", "AC", "SC", "NS", "ST", "CU", "CB"};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(CloudTypeFromLetters(pairs[k][0], pairs[k][1]), k + 1) << pairs[k];
  EXPECT_EQ(CloudTypeFromLetters('c', 'u'), 255);
  EXPECT_EQ(CloudTypeFromLetters('X', 'X'), 255);
}

}  // namespace
