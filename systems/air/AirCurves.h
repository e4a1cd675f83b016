#pragma once
#include "framework/LookupCurves.h"

// Standard ambient pressure [psi] by altitude [ft], flat below -1000 ft and
// above 25000 ft.
inline constexpr LookupCurve AmbientPressureCurve = {
    {-1000.0, 1000.0, 2000.0, 4000.0, 8000.0, 15000.0, 20000.0, 25000.0},
    {14.16, 14.096, 13.66, 12.69, 10.91, 8.29, 6.76, 5.46},
};

// The inverse of the ambient curve: cabin altitude [ft] by cabin pressure [psi].
inline constexpr LookupCurve CabinAltitudeCurve = {
    {5.46, 6.76, 8.29, 10.91, 12.69, 13.66, 14.096, 14.16},
    {25000.0, 20000.0, 15000.0, 8000.0, 4000.0, 2000.0, 1000.0, -1000.0},
};

// A node's pressure [0.1 psi] from its density (mass / volume): 1000 x density,
// held to -1000..1000. The framework's unit gain curve has exactly these
// points, so the network uses that one definition.
inline constexpr const LookupCurve& DensityPressureCurve = UnitGainCurve;

// Conductance gain by the absolute pressure difference of a transfer
// [0.1 psi]: larger differences push air harder than linearly.
inline constexpr LookupCurve FlowGainCurve = {
    {0.0, 2.0, 4.0, 8.0, 16.0, 200.0, 500.0, 1000.0},
    {1.25, 1.4, 1.5, 1.6, 1.7, 1.8, 2.0, 3.0},
};
