#pragma once
#include <cstdint>

#pragma pack(push, 1)
// An 8-point piecewise-linear curve, x not decreasing. Blocks hold curves of
// their own (128 bytes, x[8] then y[8]); shorter curves repeat their last point.
struct LookupCurve {
  double x[8];
  double y[8];

  // y[0] at or below x[0], y[7] at or above x[7], else linear between the
  // first pair of points that brackets the value. Inline: the networks
  // evaluate their fixed curves hundreds of times a pass, and a known curve
  // lets the compiler drop the divisions by unit spans. The search is
  // unrolled so that a known curve's points become constants as well (the
  // same comparisons and arithmetic, without the loop).
  double Evaluate(double value) const {
    if (value <= x[0]) return y[0];
    if (value >= x[7]) return y[7];
#pragma GCC unroll 7
    for (int i = 0; i < 7; ++i) {
      if (value < x[i + 1]) {
        // Equal neighbours cannot bracket a value; the guard only keeps the
        // division away from zero.
        if (x[i + 1] == x[i]) return y[i];
        return y[i] + (y[i + 1] - y[i]) * (value - x[i]) / (x[i + 1] - x[i]);
      }
    }
    // Only a NaN gets here: every comparison above was false.
    return y[7];
  }
};
#pragma pack(pop)
static_assert(sizeof(LookupCurve) == 128);

// Maps -1..1 linearly onto -1000..1000 and holds the end values outside.
// Evaluated by the air-conditioning network step.
inline constexpr LookupCurve UnitGainCurve = {
    {-1.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
    {-1000.0, 0.0, 1000.0, 1000.0, 1000.0, 1000.0, 1000.0, 1000.0},
};

// Evaluated by the hydraulic fluid network on a node's content over its
// capacity: flat up to a fifth full, then rising steeply towards full.
inline constexpr LookupCurve FillRatioCurve = {
    {-0.9, 0.0, 0.2, 0.3, 0.5, 0.7, 0.8, 0.9},
    {-3000.0, 0.0, 0.0, 25.0, 100.0, 1000.0, 3500.0, 6000.0},
};

// The overhead panel's cabin altitude needle: deflection (degrees) by cabin
// altitude (feet).
inline constexpr LookupCurve CabinAltitudeNeedleCurve = {
    {-2000.0, 0.0, 10000.0, 14000.0, 20000.0, 27000.0, 27000.0, 27000.0},
    {-23.0, 0.0, 150.0, 210.0, 252.0, 299.0, 299.0, 299.0},
};
// The selected landing-altitude needle's deflection (degrees) by altitude (feet).
inline constexpr LookupCurve SelectedLandingAltitudeNeedleCurve = {
    {-2000.0, 0.0, 10000.0, 12000.0, 14000.0, 14000.0, 14000.0, 14000.0},
    {-45.0, 0.0, 225.0, 247.5, 270.0, 270.0, 270.0, 270.0},
};
