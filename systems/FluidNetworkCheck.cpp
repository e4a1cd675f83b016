#include <algorithm>
#include <cmath>

#include "systems/FluidNetwork.h"

double FluidNetworkQuantity(const FluidNode* nodes, int count) {
  double total = 0.0;
  for (int i = 0; i < count; ++i) total += nodes[i].Quantity;
  return total;
}

bool FluidNetworkIsSound(const FluidNode* nodes, int count, double quantity_before) {
  double magnitude = 1.0;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(nodes[i].Quantity) || !std::isfinite(nodes[i].Pressure)) return false;
    magnitude += std::fabs(nodes[i].Quantity);
  }
  // Each transfer rounds twice; a few dozen per pass stay far below this.
  const double tolerance = 1e-9 * magnitude;
  return std::fabs(FluidNetworkQuantity(nodes, count) - quantity_before) <= tolerance;
}
