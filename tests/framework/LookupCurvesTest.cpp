#include "framework/LookupCurves.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LookupCurves, SharedCurvesGiveTheirTableValues) {
  struct Row {
    const LookupCurve* curve;
    double x;
    double expected;
    const char* note;
  };
  const Row rows[] = {
      {&UnitGainCurve, -3.0, -1000.0, "unit gain: below the range holds the first value"},
      {&UnitGainCurve, -1.0, -1000.0, "unit gain: first point"},
      {&UnitGainCurve, -0.25, -250.0, "unit gain: lower half"},
      {&UnitGainCurve, 0.0, 0.0, "unit gain: middle point"},
      {&UnitGainCurve, 0.5, 500.0, "unit gain: upper half"},
      {&UnitGainCurve, 1.0, 1000.0, "unit gain: end of the rise"},
      {&UnitGainCurve, 1.2, 1000.0, "unit gain: above the range holds the last value"},
      {&FillRatioCurve, -1.0, -3000.0, "fill ratio: below the range"},
      {&FillRatioCurve, -0.45, -1500.0, "fill ratio: between the first two points"},
      {&FillRatioCurve, 0.1, 0.0, "fill ratio: flat part"},
      {&FillRatioCurve, 0.3, 25.0, "fill ratio: breakpoint"},
      {&FillRatioCurve, 0.4, 62.5, "fill ratio: midpoint"},
      {&FillRatioCurve, 0.75, 2250.0, "fill ratio: steep part"},
      {&FillRatioCurve, 0.9, 6000.0, "fill ratio: last point"},
      {&FillRatioCurve, 0.95, 6000.0, "fill ratio: above the range"},
  };
  for (const Row& row : rows) EXPECT_NEAR(row.curve->Evaluate(row.x), row.expected, 1e-9) << row.note;
}

TEST(LookupCurves, RepeatedPointsAndNanStayFinite) {
  // A step made of two equal x values: either side of it interpolates normally.
  const LookupCurve step = {{0, 1, 1, 2, 2, 2, 2, 2}, {0, 10, 20, 30, 30, 30, 30, 30}};
  EXPECT_DOUBLE_EQ(step.Evaluate(0.5), 5.0);
  EXPECT_DOUBLE_EQ(step.Evaluate(1.0), 20.0);
  EXPECT_DOUBLE_EQ(step.Evaluate(1.5), 25.0);
  EXPECT_TRUE(std::isfinite(UnitGainCurve.Evaluate(std::nan(""))));
}
