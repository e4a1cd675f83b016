#include "blocks/OilSystemData.h"

#include <cstddef>
#include <cstring>

#include "framework/CProp.h"

namespace {

struct OilNodeRow {
  const char* name;
  uint8_t type;
  double head_psi;
  double capacity;
  double conductance_next;
  double conductance_return;
  double quantity;
};

// Drive, leak, pressure, temperature and flow start at 0 in every node; the
// oil system's constructor sets its own starting quantities afterwards.
//
// The lubrication line runs tank, pump, pressure-regulating valve, sensor,
// turbine and back to the tank. The sensor's link to the turbine (0.05) is the
// bearings' oil jets, the restriction that holds the pressure the gauge reads;
// the turbine's return (1.0) is the scavenge back to the tank, which keeps the
// bearing sumps near tank pressure. With a narrow scavenge the turbine's 10 l
// became a pressurised store that took half a minute to fill at light-off and
// minutes to empty after a stop, and the sensor waited on it both ways; now
// the pressure follows the pump within a second or two, at about the same
// idle value.
constexpr OilNodeRow kOilNodeRows[OilSystemComponents::kNodeCount] = {
    {"Main Oil Tank", 1, 0, 22.2, 0.15, 0, 18.2},
    {"EDP", 3, 200, 1, 0.15, 0, 0.7},
    {"Press Reg Valve", 2, 0, 0.25, 0.15, 0, 0.15},
    {"Sensor", 2, 0, 0.25, 0.05, 0, 0.15},
    {"Turbine", 2, 0, 10, 0.05, 1.0, 6},
    {"RGB Oil Tank", 3, 0, 5, 0.1, 0, 3},
    {"Aux feath. Pump", 3, 100, 0.5, 0.1, 0, 0.35},
    {"PCU Pump", 3, 3300, 0.25, 0.01, 0, 0.15},
    {"PCU Valve c", 2, 0, 0.25, 0.01, 0, 0.15},
    {"PCU Valve f", 2, 0, 0.25, 0.01, 0, 0.15},
    {"OSG Valve", 2, 0, 0.25, 0.01, 0, 0.15},
    {"Prop Pitch Act Fine", 2, 0, 0.25, 0.01, 0.005, 0.15},
    {"Prop Pitch Act Coarse", 2, 0, 0.25, 0.01, 0.005, 0.15},
    {"AC GEN Pump", 3, 100, 0.5, 0.05, 0, 0.3},
    {"AC GEN Mech", 2, 0, 0.5, 0.05, 0.0005, 0.3},
    {"Leakage", 2, 0, 10000, 0.05, 0, 0},
};

OilSystemComponents MakeOilNetworkTemplate() {
  OilSystemComponents network;
  std::memset(&network, 0, sizeof network);
  for (int i = 0; i < OilSystemComponents::kNodeCount; ++i) {
    const OilNodeRow& row = kOilNodeRows[i];
    FluidNode& node = network.nodes[i];
    std::strncpy(node.Name, row.name, FluidNode::kNameChars - 1);
    node.Type = row.type;
    node.HeadPsi = row.head_psi;
    node.Capacity = row.capacity;
    node.ConductanceNext = row.conductance_next;
    node.ConductanceReturn = row.conductance_return;
    node.Quantity = row.quantity;
  }
  return network;
}

}  // namespace

const OilSystemComponents& OilNetworkTemplate() {
  static const OilSystemComponents network = MakeOilNetworkTemplate();
  return network;
}

OilSystemData* GetOilSystemData(CProp* registry) {
  if (auto* existing = registry->get<OilSystemData>(kOilBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<OilSystemData>(kOilBlockKey);
  if (!d) return nullptr;

  for (int engine = 0; engine < 2; ++engine) {
    std::memcpy(&d->OilSystems[engine], &OilNetworkTemplate(), sizeof(OilSystemComponents));
    d->OilSystems[engine].systemIndex = static_cast<uint8_t>(engine);
  }

  OilSystemFailures& f = d->failures_;
  IcpTableBuilder b;
  ICP_ADD(b, d->outs_, 32, 0x0001, "Oil_->outs_", "struct OilSystemOuts");
  ICP_ADD(b, f.OSG_failed[0], 64, 0x1000, "Oil_->failures_.OSG_failed[0]", "unsigned char");
  ICP_ADD(b, f.OSG_failed[1], 64, 0x1002, "Oil_->failures_.OSG_failed[1]", "unsigned char");
  ICP_ADD(b, f.PCUVALVE_fine_failed[0], 64, 0x1000, "Oil_->failures_.PCUVALVE_fine_failed[0]", "unsigned char");
  ICP_ADD(b, f.PCUVALVE_fine_failed[1], 64, 0x1002, "Oil_->failures_.PCUVALVE_fine_failed[1]", "unsigned char");
  ICP_ADD(b, f.PCUVALVE_coarse_failed[0], 64, 0x1000, "Oil_->failures_.PCUVALVE_coarse_failed[0]",
          "unsigned char");
  ICP_ADD(b, f.PCUVALVE_coarse_failed[1], 64, 0x1002, "Oil_->failures_.PCUVALVE_coarse_failed[1]",
          "unsigned char");
  // The whole networks are never sent; they exist for the situation files.
  ICP_ADD(b, d->OilSystems[0], 64, 0x0100, "Oil_->OilSystems [0]", "struct OilSystemComponents");
  ICP_ADD(b, d->OilSystems[1], 64, 0x0101, "Oil_->OilSystems [1]", "struct OilSystemComponents");
  b.Install(d->header, 0x7000);
  IcpRecordFloatsBuilder()
      .Records(offsetof(OilSystemComponents, nodes), FluidNodeFloats(), sizeof(FluidNode), OilSystemComponents::kNodeCount)
      .Register("struct OilSystemComponents", sizeof(OilSystemComponents));
  IcpRecordFloatsBuilder().Doubles(0, sizeof(OilSystemOuts) / sizeof(double)).Register("struct OilSystemOuts", sizeof(OilSystemOuts));

  RegisterBlock(registry, kOilBlockKey, d, kOilIcpKey, &d->header);
  return d;
}

void ReleaseOilSystemData(CProp* registry) {
  auto* d = registry->get<OilSystemData>(kOilBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kOilBlockKey, d, kOilIcpKey, &d->header);
}
