#pragma once
#include "blocks/AirSystemData.h"

// Held for one call of the network step and used by every transfer.
struct AirTransferConditions {
  float outside_air_temperature_degc = 0.0f;
  // Scales every amount moved and the temperature exchanges; the network
  // always runs at 1.
  float step_factor = 1.0f;
};

// Moves air from the upstream node to the downstream node (or back, when the
// downstream pressure is the higher), driven by the pressure difference and
// limited by the conductance factor. Updates both nodes' masses, pressures
// and temperatures and the upstream node's flow, then pulls the downstream
// node's temperature slightly toward the outside air. The two nodes are
// distinct.
void TransferAir(AirNode& downstream, AirNode& upstream, float conductance,
                 const AirTransferConditions& conditions);
