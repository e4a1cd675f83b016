#pragma once
#include "framework/LookupCurves.h"

// Pressure of a fluid node [psi] from its fill ratio (quantity over capacity):
// suction below empty, nothing until a fifth full, then rising steeply as the
// node fills. The framework keeps the one definition; oil and hydraulics name
// it here.
inline constexpr const LookupCurve& FluidPressureCurve = FillRatioCurve;
