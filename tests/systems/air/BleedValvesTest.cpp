#include "systems/air/BleedValves.h"

#include <gtest/gtest.h>

TEST(BleedValves, TheHpValveOpensAndClosesWithHysteresisAndItsProtections) {
  HpValveInputs in;
  in.is_bleed_on = true;
  float opening = 1;
  // Rising from 60 to 75 %: open up to 73.34, closed above.
  for (float drive = 60; drive <= 75; drive += 0.5f) {
    in.compressor_drive_pct = drive;
    opening = HpValveOpening(opening, 1, in);
    EXPECT_EQ(opening, drive > 73.34f ? 0 : 1) << drive;
  }
  // Falling back: closed down to 69.6, open below.
  for (float drive = 75; drive >= 60; drive -= 0.5f) {
    in.compressor_drive_pct = drive;
    opening = HpValveOpening(opening, 1, in);
    EXPECT_EQ(opening, drive < 69.6f ? 1 : 0) << drive;
  }

  struct Row {
    HpValveInputs inputs;
    float expected;
    const char* note;
  };
  const Row rows[] = {
      {{65, 350, true, false, 0, 0}, 0, "nacelle air above 349 degC"},
      {{65, 100, false, false, 0, 0}, 0, "bleed switched off"},
      {{65, 100, true, false, 0, 821}, 0, "over-pressure"},
      {{65, 100, true, true, 0, 821}, 1, "over-pressure while a boot step runs"},
      {{65, 100, true, false, -450, 821}, 1, "over-pressure descending at 450 ft/min"},
      {{65, 100, true, false, -449, 821}, 0, "over-pressure descending slower"},
  };
  for (const Row& row : rows) EXPECT_EQ(HpValveOpening(1, 1, row.inputs), +row.expected) << row.note;
}

TEST(BleedValves, BleedDemandCountsEachRunningCompressor) {
  EXPECT_DOUBLE_EQ(EngineBleedDemand(80, 60), 0.03);
  EXPECT_DOUBLE_EQ(EngineBleedDemand(10, 60), 0.01) << "exactly 10 adds nothing";
  EXPECT_DOUBLE_EQ(EngineBleedDemand(0, 0), 0);
}

TEST(BleedValves, TheNacelleValveIntegratesTowardTheDemand) {
  EXPECT_FLOAT_EQ(NacelleValveOpening(0.5f, 1, 20.0f / 750, 30), 0.505f);
  EXPECT_FLOAT_EQ(NacelleValveOpening(0.5f, 1, 40.0f / 750, 30), 0.495f);
  EXPECT_FLOAT_EQ(NacelleValveOpening(1, 1, 0, 30), 1) << "held to its full opening";
  EXPECT_FLOAT_EQ(NacelleValveOpening(0, 1, 1, 0), 0) << "held to 0";
}

TEST(BleedValves, TheBypassValveTrimsTheCompartmentTemperature) {
  struct Row {
    BypassValveInputs inputs;
    float start;
    float expected;
    const char* note;
  };
  const Row rows[] = {
      {{1, 22, 19, 0.005, 20, 0}, 0.2f, 0.2005f, "3 degrees cold, warming slowly: opens"},
      {{1, 22, 19, 0.01, 20, 0}, 0.2f, 0.1995f, "warming faster than 0.008 per call: closes"},
      {{1, 22, 19, 0.005, 60, 0}, 0.2f, 0.1995f, "a mixer at its limit closes it by a step"},
      {{1, 22, 19, 0.005, 70, 0}, 0.2f, 0.1970f, "10 degrees over: by six steps"},
      {{1, 22, 19, 0.005, 160, 0}, 0.2f, 0.1745f, "100 degrees over: by 51 steps"},
      {{2, 22, 19, 0, 20, 65535}, 0.2f, 65535 / 65536.0f * 0.5f * 0.2f, "manual: from the knob"},
      {{0, 22, 19, 0, 20, 0}, 0.2f, 0, "off: shut"},
      {{1, 22, 30, -1, 20, 0}, 0.5f, 0.5f, "held to its full opening"},
  };
  for (const Row& row : rows) EXPECT_FLOAT_EQ(BypassValveOpening(row.start, 0.5f, row.inputs), row.expected) << row.note;
}

TEST(BleedValves, DoorsAndTheForwardOutflowValveGiveTheirOpenings) {
  EXPECT_EQ(FlightDeckDoorOpening(0), 0.25);
  EXPECT_EQ(FlightDeckDoorOpening(100), 1);
  EXPECT_EQ(FlightDeckDoorOpening(200), 1);
  const uint8_t two_doors[6] = {30, 0, 30, 0, 0, 0};
  EXPECT_DOUBLE_EQ(CabinDoorLeakage(two_doors), 0.6);
  const uint8_t many[6] = {255, 255, 0, 0, 0, 0};
  EXPECT_EQ(CabinDoorLeakage(many), 1);
  EXPECT_DOUBLE_EQ(ForwardOutflowValveOpening(1.0, 0), 0.75);
  EXPECT_DOUBLE_EQ(ForwardOutflowValveOpening(0, 63), 0.5) << "relieves above 5.8 psi";
  EXPECT_DOUBLE_EQ(ForwardOutflowValveOpening(0, 80), 1);
  EXPECT_DOUBLE_EQ(ForwardOutflowValveOpening(0, -63), 0) << "a cabin below ambient is not relieved";
}
