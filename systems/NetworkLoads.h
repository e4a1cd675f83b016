#pragma once
#include <cstdint>

struct NetworkNode;

// Scales a weighted voltage difference into the current-like load.
inline constexpr double kNetworkLoadScale = 10.0;
// How strongly a temperature is pulled toward the ambient, beside its heat.
inline constexpr double kNetworkAmbientCoupling = 0.1;

// Load, temperature and the dead-element rule of each of the count nodes'
// elements from nodes on, after the sweeps. final_step is the solver's last
// relaxation step; its inverse sets the thermal time constant. Loads are
// signed: with a negative LoadDivisor (generators, external power, TRUs) Load
// is positive while the element delivers; with a positive one (batteries)
// negative while it discharges.
void FinishElements(const NetworkNode* nodes, int32_t count, double ambient_degc, double final_step);
