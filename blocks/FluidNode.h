#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpRecordFloats.h"

#pragma pack(push, 1)
// One node of a fluid network (the engine oil circuits and the hydraulic
// systems). Node tables are copied into the blocks as whole records and travel
// byte for byte through situation files, so the member order is fixed.
struct FluidNode {
  static constexpr int kNameChars = 64;

  char Name[kNameChars];     // zero-padded
  uint8_t Type;              // 1 reservoir, 2 passive element, 3 pump
  double HeadPsi;            // pressure a pump adds at 100 % drive [psi]
  double Capacity;           // volume of the node [l]
  double DrivePercent;       // pump drive 0..100; 3 or less delivers nothing
  double ConductanceNext;    // toward the node downstream
  double ConductanceReturn;  // toward the system's return node
  double LeakSizeSqInch;     // toward the drain node (a reservoir's leak)
  double Quantity;           // fluid held [l]; below zero under suction
  double Pressure;           // [psi]
  double TemperatureC;       // fluid temperature [degC]
  double Flow;               // moved into this node by its last transfer as receiver
};
#pragma pack(pop)

static_assert(sizeof(FluidNode) == 145);
static_assert(offsetof(FluidNode, Type) == 64);
static_assert(offsetof(FluidNode, HeadPsi) == 65);
static_assert(offsetof(FluidNode, Flow) == 137);

// The doubles of a node, HeadPsi to Flow, for checking a network record
// from outside (see IcpRecordFloats.h).
inline IcpRecordFloatsBuilder FluidNodeFloats() {
  return IcpRecordFloatsBuilder().Doubles(offsetof(FluidNode, HeadPsi), 10);
}
