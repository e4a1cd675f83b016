#include "systems/air/AirCurves.h"

#include <gtest/gtest.h>

TEST(AirCurves, GiveTheirTableValuesBetweenAndPastTheirPoints) {
  struct Row {
    const LookupCurve* curve;
    double x;
    double expected;
    const char* note;
  };
  const Row rows[] = {
      {&AmbientPressureCurve, -3000, 14.16, "ambient: below -1000 ft holds"},
      {&AmbientPressureCurve, 0, 14.128, "ambient: sea level, midway between -1000 and 1000 ft"},
      {&AmbientPressureCurve, 8000, 10.91, "ambient: breakpoint"},
      {&AmbientPressureCurve, 11500, 9.6, "ambient: midway between 8000 and 15000 ft"},
      {&AmbientPressureCurve, 25000, 5.46, "ambient: last point"},
      {&AmbientPressureCurve, 41000, 5.46, "ambient: above 25000 ft holds"},
      {&CabinAltitudeCurve, 14.7, -1000, "cabin altitude: above 14.16 psi holds"},
      {&CabinAltitudeCurve, 14.128, 0, "cabin altitude: sea-level pressure"},
      {&CabinAltitudeCurve, 11.8, 6000, "cabin altitude: midway between 10.91 and 12.69 psi"},
      {&CabinAltitudeCurve, 5.46, 25000, "cabin altitude: first point"},
      {&CabinAltitudeCurve, 3.0, 25000, "cabin altitude: below 5.46 psi holds"},
      {&FlowGainCurve, 0, 1.25, "flow gain: no difference"},
      {&FlowGainCurve, 1, 1.325, "flow gain: midway to the second point"},
      {&FlowGainCurve, 350, 1.9, "flow gain: midway between 200 and 500"},
      {&FlowGainCurve, 1000, 3.0, "flow gain: last point"},
      {&FlowGainCurve, 5000, 3.0, "flow gain: beyond holds"},
      {&DensityPressureCurve, -3, -1000, "density: negative beyond -1 holds"},
      {&DensityPressureCurve, -0.2, -200, "density: negative density, negative pressure"},
      {&DensityPressureCurve, 0.1412, 141.2, "density: 1000 x density"},
      {&DensityPressureCurve, 1.29, 1000, "density: above 1 holds at 100 psi"},
  };
  for (const Row& row : rows) EXPECT_NEAR(row.curve->Evaluate(row.x), row.expected, 1e-9) << row.note;
}

TEST(AirCurves, CabinAltitudeIsTheInverseOfTheAmbientPressure) {
  for (double altitude_ft : {-1000.0, 0.0, 1500.0, 3000.0, 6000.0, 12000.0, 17500.0, 22000.0, 25000.0})
    EXPECT_NEAR(CabinAltitudeCurve.Evaluate(AmbientPressureCurve.Evaluate(altitude_ft)), altitude_ft, 1e-6)
        << altitude_ft << " ft";
}
