/*
 * Checks the rating lookup and the two step functions as plain calls, with no system or pass
 * around them. The lookup tests hand a mode and a set of conditions to RatingPercent and compare
 * the percent that comes back, row by row, at points on, between and beyond the table's
 * breakpoints. The last two tests feed each result back in as the next input, so there the order
 * of the values is part of the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "systems/FADECRatings.h"
#include "systems/FADECLimits.h"

namespace {

using fadec::RatingConditions;
using fadec::RatingPercent;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The note is printed when a row fails, so it names the table row or the sum that the expected
// figure comes from.
struct PercentRow {
  double sat_degc, altitude_ft;
  int expected;
  const char* note;
};

// Weight is fixed at 0 here, so the cruise rating, which depends on weight, has its own loop
// further down. The reduction step counts in whole percent.
void ExpectPercents(uint8_t mode, const PercentRow* rows, size_t n, bool is_deice_on = false, uint8_t step = 0) {
  for (size_t i = 0; i < n; ++i) {
    const PercentRow& r = rows[i];
    const auto percent = RatingPercent(mode, RatingConditions{r.sat_degc, r.altitude_ft, 0.0, is_deice_on}, step);
    // Guards the dereference below. A failed ASSERT leaves only this helper: the remaining rows
    // are skipped, but the calling test goes on with its next table.
    ASSERT_TRUE(percent.has_value()) << r.note;
    // The conversion to int makes a failure print a number; an 8-bit value would print as a
    // character.
    EXPECT_EQ(int{*percent}, r.expected) << r.note;
  }
}

// The figures fit one rounding: 0.49 is added and the sum goes to the nearest whole number, so
// 91.5 becomes 91.99 and reads 92, while 87 becomes 87.49 and stays 87. Above the corner
// temperature the value is scaled by the fall of the normal take-off rows: at 3000 ft these go
// from 79 at 40 degrees to 74 at 45, and 87 x 74 / 79 is 81.49, which reads 82.
TEST(FADECRatingTables, MaximumTakeOffFollowsTemperatureAltitudeAndFallsAboveItsTemperatureLimit) {
  const PercentRow rows[] = {
      {-60, 0, 100, "colder than the first row: row 0, capped at 100"},
      {-40, 5000, 100, "row 0"},
      {5, 10000, 92, "between rows 4 and 5: 91.5 + 0.49"},
      {30, 5000, 90, "row 7 between 4000 and 6000 ft"},
      {35, 3000, 93, "between rows 7 and 8: 92.5 + 0.49"},
      {40, 3000, 87, "row 8: 87 + 0.49"},
      {45, 3000, 82, "above the 40 degree corner at 3000 ft: 87 lowered as the take-off rows fall, 87 x 74 / 79"},
      {50, 0, 87, "the hottest row, at its limit"},
      {60, 0, 87, "hotter than the last row: the last row's lapse, none"},
      {40, 1645, 93, "the field at its corner"},
      {41.7, 1645, 92, "just over its corner: lower"},
      {46.7, 1645, 88, "ISA + 35 at the field: lower again"},
      {30, 12000, 73, "above the last altitude: the row's last value"},
      {20, -500, 100, "below sea level: the row's first value"},
  };
  ExpectPercents(fadec::kRatingMTOP, rows, std::size(rows));
}

TEST(FADECRatingTables, NormalTakeOffAddsDeIceAndFallsAboveItsTemperatureLimit) {
  const PercentRow rows[] = {
      {-60, 0, 90, "colder than the first row, capped at 90"},
      {40, 3000, 79, "row 8"},
      {45, 0, 85, "between rows 8 and 9: 84.5 + 0.49"},
      {50, 0, 79, "the hottest row"},
      {45, 3000, 74, "above the limit: the rows go on falling (74 + 0.49)"},
      {60, 0, 79, "hotter than the last row: row 9"},
      {40, 1645, 85, "the field at its corner: 84.4 + 0.49"},
      {41.7, 1645, 84, "just over its corner"},
      {46.7, 1645, 80, "ISA + 35 at the field"},
      {30, 12000, 66, "above the last altitude"},
  };
  ExpectPercents(fadec::kRatingNTOP, rows, std::size(rows));
  // De-ice adds its percent before the cap and before the temperature limit, so it shows only
  // where there is room: 79 becomes 80 at 40 degrees, but 90 and 74 stay as they were.
  const PercentRow deiced[] = {
      {0, 0, 90, "90 + 0.49 + 1 is capped at 90"},
      {40, 3000, 80, "one percent more"},
      {45, 3000, 74, "above the limit nothing is left for de-ice"},
  };
  ExpectPercents(fadec::kRatingNTOP, deiced, std::size(deiced), true);
}

TEST(FADECRatingTables, ReducedTakeOffTakesItsStepsOffWithoutDeIceOrLimit) {
  const PercentRow rows[] = {
      {45, 3000, 74, "between rows 8 and 9, no temperature limit"},
      {60, 0, 79, "hotter than the last row: row 9, no limit"},
  };
  // De-ice is on in this call, yet 45 degrees at 3000 ft still gives 74; an added percent would
  // make it 75.
  ExpectPercents(fadec::kRatingRDCTOP, rows, std::size(rows), true);
  const PercentRow reduced[] = {{40, 3000, 72, "79 less 7"}, {60, 10000, 43, "50 less 7"}};
  ExpectPercents(fadec::kRatingRDCTOP, reduced, std::size(reduced), false, 7);
  // 50 less 100 would be -50. Holding it at 0 also keeps it apart from -1, which means no rating.
  const PercentRow all_off[] = {{60, 10000, 0, "never below 0"}};
  ExpectPercents(fadec::kRatingRDCTOP, all_off, std::size(all_off), false, 100);
}

// The rows lie at -50, -5 and 40 degrees, so -27.5 and 17.5 are the midpoints between them.
TEST(FADECRatingTables, MaximumContinuousCapsItsTableAt100) {
  const PercentRow rows[] = {
      {-60, 12000, 100, "colder than the first row: row 0, 111.75 capped"},
      {-50, 16000, 94, "row 0"},
      {-27.5, 8000, 100, "between rows 0 and 1: the 138 cell is capped"},
      {-5, 16000, 69, "row 1"},
      {17.5, 20000, 48, "between rows 1 and 2: 47.75 + 0.49"},
      {40, 16000, 48, "row 2: 47.5 + 0.49"},
      {60, 30000, 29, "past both ends: 28.8 + 0.49"},
  };
  ExpectPercents(fadec::kRatingMCP, rows, std::size(rows));
}

// The row is picked by the distance from standard temperature, not by the temperature itself: -41
// degrees at 18000 ft is -41 - (-21) = -20 and falls on row 0.
TEST(FADECRatingTables, MaximumClimbFollowsTheIsaDeviation) {
  // ISA is 15 degrees at sea level, -9 at 12000 ft, -21 at 18000 ft and -35
  // at 25000 ft and above.
  const PercentRow rows[] = {
      {15, 0, 91, "ISA: 90.9 + 0.49 capped at 90.7"},
      {-41, 18000, 87, "ISA - 20: row 0"},
      {-21, 18000, 78, "ISA: row 1"},
      {-11, 18000, 71, "ISA + 10: between rows 1 and 2"},
      {-1, 18000, 64, "ISA + 20: row 2"},
      {-70, 18000, 87, "colder than ISA - 20: row 0"},
      {40, 18000, 64, "hotter than ISA + 20: row 2"},
      {-9, 12000, 91, "between altitudes, capped"},
      {-35, 30000, 60, "above the last altitude"},
  };
  ExpectPercents(fadec::kRatingMCL, rows, std::size(rows));
}

TEST(FADECRatingTables, MaximumCruiseBlendsWeightBandsThenIsaRows) {
  struct Row {
    double sat_degc, altitude_ft, weight_lbs;
    int expected;
    const char* note;
  };
  const Row rows[] = {
      {-35, 25000, 40000, 65, "ISA, light: band 0 only"},
      {-35, 25000, 44100, 65, "the first band's weight"},
      {-35, 25000, 50710, 65, "halfway to band 1: 64.5 + 0.49"},
      {-35, 25000, 57320, 64, "exactly band 1 (weight 1)"},
      {-35, 25000, 60625, 64, "halfway to band 2: 63.5 + 0.49"},
      {-35, 25000, 63930, 63, "band 2"},
      {-35, 25000, 70000, 63, "heavier than the last band"},
      {-55, 25000, 40000, 73, "ISA - 20"},
      {-15, 25000, 40000, 55, "ISA + 20"},
      {-15, 25000, 70000, 54, "ISA + 20, heavy"},
      {-25, 25000, 40000, 60, "ISA + 10: 65.49 and 55.49 blended"},
      {-80, 25000, 40000, 73, "colder than ISA - 20"},
      {-37, 16000, 40000, 90, "the 95 cell is held to 90"},
      {15, 0, 40000, 90, "below the first altitude"},
  };
  for (const Row& r : rows) {
    const auto percent = RatingPercent(fadec::kRatingMCR, RatingConditions{r.sat_degc, r.altitude_ft, r.weight_lbs, false});
    ASSERT_TRUE(percent.has_value()) << r.note;
    EXPECT_EQ(int{*percent}, r.expected) << r.note;
  }
}

TEST(FADECRatingTables, NoRatingReadsMinusOneAndUnknownModesOrInputsLeaveThePercent) {
  // The mode is looked at before the inputs: without a rating the answer is -1 even for a
  // temperature that is not a number. The cases below return no value at all, which is different
  // from -1.
  EXPECT_EQ(RatingPercent(fadec::kRatingNone, RatingConditions{kNaN, 0, 0, false}), int8_t{-1});
  EXPECT_FALSE(RatingPercent(7, RatingConditions{0, 0, 0, false}).has_value());
  EXPECT_FALSE(RatingPercent(fadec::kRatingMTOP, RatingConditions{kNaN, 0, 0, false}).has_value());
  EXPECT_FALSE(RatingPercent(fadec::kRatingMCL, RatingConditions{0, INFINITY, 0, false}).has_value());
  EXPECT_FALSE(RatingPercent(fadec::kRatingMCR, RatingConditions{0, 0, kNaN, false}).has_value());
}

// The first step is 1, the later ones add 2, and 13 stays 13 however often it is asked again.
TEST(FADECRatingTables, ReductionStepsRunThroughTheOddNumbersToThirteen) {
  uint8_t step = 0;
  for (int expected : {1, 3, 5, 7, 9, 11, 13, 13}) {
    step = fadec::NextReductionStep(step);
    EXPECT_EQ(+step, expected);
  }
}

// In these rows a temperature moves the band by one per call at most, so 103 degrees needs three
// calls to get from 0 to 3. Between its thresholds a band holds: 94 degrees leaves band 3 alone
// and 92 drops it to 2. A reading that is not a number keeps the band, while 171 kt takes it from
// 2 straight to 0.
TEST(FADECTemperatureBand, StepsWithHysteresisAndDropsAboveItsSpeed) {
  struct Row {
    double t_degc, ias_kt;
    int expected;
  };
  // One sequence: each row starts from the band the row before left.
  const Row rows[] = {{96, 0, 1}, {99, 0, 2}, {88, 0, 1}, {84, 0, 0}, {103, 0, 1}, {103, 0, 2},
                      {103, 0, 3}, {94, 0, 3}, {92, 0, 2}, {kNaN, 0, 2}, {103, 171, 0}};
  uint8_t band = 0;
  for (const Row& r : rows) {
    band = fadec::NextTemperatureBand(band, r.t_degc, r.ias_kt);
    EXPECT_EQ(+band, r.expected) << r.t_degc << " " << r.ias_kt;
  }
}

}  // namespace
