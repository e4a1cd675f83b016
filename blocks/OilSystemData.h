#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/FluidNode.h"
#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
struct OilSystemOuts {
  double oil_pressure_psi[2];     // engines 1 and 2, above the tank pressure
  double oil_temperature_degc[2]; // engines 1 and 2
};

// One engine's oil network.
struct OilSystemComponents {
  static constexpr int kNodeCount = 16;

  uint8_t systemIndex;  // engine index 0 or 1
  FluidNode nodes[kNodeCount];
};

// Valve failures per engine, set from outside: bit 0 holds the valve open,
// bit 1 holds it shut; bit 0 wins.
struct OilSystemFailures {
  uint8_t OSG_failed[2];
  uint8_t PCUVALVE_fine_failed[2];
  uint8_t PCUVALVE_coarse_failed[2];
};

// "Oil System data".
struct OilSystemData {
  OilSystemOuts outs_;
  OilSystemComponents OilSystems[2];
  OilSystemFailures failures_;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(OilSystemOuts) == 32);
static_assert(sizeof(OilSystemComponents) == 2321);
static_assert(offsetof(OilSystemComponents, nodes) == 1);
static_assert(sizeof(OilSystemFailures) == 6);
static_assert(offsetof(OilSystemData, OilSystems) == 32);
static_assert(offsetof(OilSystemData, OilSystems) + sizeof(OilSystemComponents) == 2353);
static_assert(offsetof(OilSystemData, failures_) == 4674);
static_assert(offsetof(OilSystemData, header) == 4680);
static_assert(sizeof(OilSystemData) == 4690);

inline constexpr const char* kOilBlockKey = "Oil System data";
inline constexpr const char* kOilIcpKey = "ICP Oil System";

// The network both engines start from (systemIndex 0).
const OilSystemComponents& OilNetworkTemplate();

OilSystemData* GetOilSystemData(CProp* registry);
void ReleaseOilSystemData(CProp* registry);
