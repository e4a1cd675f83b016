#include "framework/LookupCurves.h"

double LookupCurve::Evaluate(double value) const {
  if (value <= x[0]) return y[0];
  if (value >= x[7]) return y[7];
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
