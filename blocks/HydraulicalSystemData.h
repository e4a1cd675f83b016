/*
 * Lays out the hydraulic block byte by byte: controls, indications, three networks of FluidNode
 * records, failure bytes and the exchange table header. The builder fills each network by position
 * and the records are exchanged and saved as raw bytes, so member order and size are part of the
 * format. Packing removes all padding, and the assertions at the end pin the resulting offsets.
 * Code gets the block through GetHydraulicalSystemData, which creates it on first use, and its
 * owner ends it with ReleaseHydraulicalSystemData.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/FluidNode.h"
#include "framework/IcpTable.h"

// A forward declaration is enough, because only pointers to the registry pass through this header.
class CProp;

#pragma pack(push, 1)
// Cockpit controls of the three hydraulic systems; click handlers write them.
struct HydraulicalSystemControls {
  uint8_t stby_hyd_switch;          // standby pump, non-zero = on
  uint8_t ptu_switch;               // power transfer unit
  uint8_t n3_isol_vlv_open_switch;  // N3 isolation valve open
  uint8_t alt_ldg_selector_door;    // alternate landing-gear selector door open
};

// Indications and lamps. Pressures in psi, quantities in percent of the
// reservoir, temperatures in degrees Celsius.
struct HydraulicalSystemOuts {
  // Packing puts the integers on unaligned addresses: this one is at block offset 4, its avail
  // byte at 8 and the next pressure at 9. Access them through the struct and not through a plain
  // int pointer.
  int32_t N1_MAIN_HYD_PRESS_PSI;
  uint8_t N1_MAIN_HYD_PRESS_avail;
  int32_t N1_STBY_HYD_PRESS_PSI;
  uint8_t N1_STBY_HYD_PRESS_avail;
  int32_t N1_EDP_PRESS_PSI;
  uint8_t N1_HYD_QTY_PROC;
  uint8_t N1_HYD_QTY_avail;
  uint8_t N1_HYD_ISO_VLV_OPEN;
  uint8_t N1_HYD_PRIORITY_VLV_OPEN;
  int32_t N2_MAIN_HYD_PRESS_PSI;
  uint8_t N2_MAIN_HYD_PRESS_avail;
  int32_t N2_EDP_PRESS_PSI;
  uint8_t N2_HYD_QTY_PROC;
  uint8_t N2_HYD_QTY_avail;
  uint8_t N2_HYD_ISO_VLV_OPEN;
  int32_t N3_MAIN_HYD_PRESS_PSI;
  uint8_t N3_MAIN_HYD_PRESS_avail;
  int32_t N3_ACC_PRESS_PSI;
  uint8_t N3_HYD_QTY_PROC;
  // Sixteen bits hold up to 65535 s, a little over 18 hours of running.
  uint16_t N3_DCMP_TIMER_SEC;  // seconds the DC motor pump has run since it started
  uint8_t N3_FSW_CLOSED_SIGNAL;
  uint8_t N3_FSW_LIGHT;
  uint8_t N3_DCMP_OPERATES;
  int32_t PKBRK_ACC_PRESS_PSI;
  // Filler at block offset 53, directly behind the four bytes of PKBRK_ACC_PRESS_PSI at 49.
  // Removing it would shift every later field by one.
  uint8_t unused_53;
  uint8_t stby_hydr_ON_indicator;
  uint8_t Hyd_FSOV_1_open_light;
  uint8_t Hyd_FSOV_1_closed_light;
  uint8_t Hyd_FSOV_2_open_light;
  uint8_t Hyd_FSOV_2_closed_light;
  uint8_t N1_FSW_CLOSED_SIGNAL;
  uint8_t N2_FSW_CLOSED_SIGNAL;
  int32_t N1_reservoir_temp_C;
  int32_t N2_reservoir_temp_C;
  uint8_t PTU_Operating;
  uint8_t PTU_Operating_light;
};

// The three networks, node by node in the order the builder fills them; the
// first node of each is its reservoir.
struct HydraulicalSystemN1Components {
  // The name inside each node comes from the builder's table, not from the member, so the two
  // agree only as long as both lists keep the same order.
  FluidNode Reservoir;
  FluidNode EDP;
  FluidNode SPU;
  FluidNode FSOV;
  FluidNode EDP_CHK_VLV;
  FluidNode SPU_CHK_VLV;
  FluidNode PRESS_RELIEF_VLV;
  FluidNode PRIO_VLV;
  FluidNode ISOL_VLV;
  // A passive element without head pressure; its counterpart PTU_PUMP is a pump node in the N2
  // network.
  FluidNode PTU_MOTOR;
  FluidNode INBD_ROLL_SPOILERS_ACT;
  FluidNode NORM_BRAKES_ACT;
  FluidNode LH_ELEVATOR_OUTBD_ACT;
  FluidNode RH_ELEVATOR_OUTBD_ACT;
  FluidNode RUDDER_LOWER_ACT;
  FluidNode FLAPS_ACT;
  FluidNode LEAKAGE;
};

// Nineteen nodes, the largest of the three networks with 19 * 145 = 2755 bytes.
struct HydraulicalSystemN2Components {
  FluidNode Reservoir;
  FluidNode EDP;
  FluidNode PTU_PUMP;
  FluidNode FSOV;
  FluidNode EDP_CHK_VLV;
  FluidNode PRESS_RELIEF_VLV;
  FluidNode PTU_PUMP_CHK_VLV;
  FluidNode ISOL_VLV;
  FluidNode ALT_LDG_SHUTOFF_VLV;
  FluidNode PBK_CHK_VLV;
  FluidNode ELEV_DRAIN_COMPENSATOR;  // connected to nothing
  FluidNode OUTBD_ROLL_SPOILERS_ACT;
  // The only actuator of this network that the builder fills in advance, with 0.2 l.
  FluidNode PARK_BRAKES_ACT;
  FluidNode LH_ELEVATOR_INBD_ACT;
  FluidNode RH_ELEVATOR_INBD_ACT;
  FluidNode RUDDER_UPPER_ACT;
  FluidNode NOSE_STEERING_ACT;
  FluidNode LDG_GEAR_ACT;
  FluidNode LEAKAGE;
};

// The two elevator nodes share their names with nodes in N2 but are separate records with their
// own quantity and pressure.
struct HydraulicalSystemN3Components {
  FluidNode Reservoir;
  FluidNode DCMP;
  FluidNode DCMP_CHK_VLV;
  FluidNode ISOL_VLV;
  FluidNode LH_ELEVATOR_INBD_ACT;
  FluidNode RH_ELEVATOR_INBD_ACT;
  FluidNode LEAKAGE;
};

// Failure bit sets written by the exchange and the scripts: 1 leak or stuck
// open, 2 failed, 4 overheats; 64 on N3DCMPFail runs the pump whenever powered.
struct HydraulicalSystemFailures {
  uint8_t N1ReservoirLeak;
  uint8_t N1EDPFail;
  uint8_t N1SPUFail;
  uint8_t N1ISOValveFail;
  uint8_t N1PRIOValveFail;
  uint8_t PTUFail;
  uint8_t N2ReservoirLeak;
  uint8_t N2EDPFail;
  // Filler named after its block offset: the failures start at 6306, and 6306 + 8 = 6314. It keeps
  // N2ISOValveFail at 6315.
  uint8_t unused_6314;
  uint8_t N2ISOValveFail;
  uint8_t N3ReservoirLeak;
  uint8_t N3DCMPFail;
  uint8_t handPumpFail;      // described for the exchange only
  uint8_t resetHydQuantity;  // request: refill the three reservoirs
};

// "Hydraulical System data": the three hydraulic systems as fluid networks.
struct HydraulicalSystemData {
  // Used by the size assertions below; a new node needs its count raised here, a member in the
  // struct and a row in the builder's table.
  static constexpr int kN1Nodes = 17;
  static constexpr int kN2Nodes = 19;
  static constexpr int kN3Nodes = 7;

  // Controls and indications come first, so a change in their size moves all three networks: 4 +
  // 67 = 71 is where systemN1 begins.
  HydraulicalSystemControls controls_;
  HydraulicalSystemOuts outs_;
  HydraulicalSystemN1Components systemN1;
  HydraulicalSystemN2Components systemN2;
  HydraulicalSystemN3Components systemN3;
  HydraulicalSystemFailures failures;
  // Filled in by the builder when it installs the table, and needed again at release.
  IcpTableHeader header;
};
#pragma pack(pop)

// The sizes are checked part by part first, so a failed build points to the struct that changed
// and not just to the total.
static_assert(sizeof(HydraulicalSystemControls) == 4);
static_assert(sizeof(HydraulicalSystemOuts) == 67);
static_assert(sizeof(HydraulicalSystemN1Components) == HydraulicalSystemData::kN1Nodes * sizeof(FluidNode));
static_assert(sizeof(HydraulicalSystemN2Components) == HydraulicalSystemData::kN2Nodes * sizeof(FluidNode));
static_assert(sizeof(HydraulicalSystemN3Components) == HydraulicalSystemData::kN3Nodes * sizeof(FluidNode));
static_assert(sizeof(HydraulicalSystemFailures) == 14);
static_assert(sizeof(HydraulicalSystemData) == 6330);
// The offsets below are counted from the start of the whole block, not from the start of controls_
// or outs_.
static_assert(offsetof(HydraulicalSystemData, controls_.alt_ldg_selector_door) == 3);
static_assert(offsetof(HydraulicalSystemData, outs_.N1_MAIN_HYD_PRESS_PSI) == 4);
static_assert(offsetof(HydraulicalSystemData, outs_.N1_MAIN_HYD_PRESS_avail) == 8);
static_assert(offsetof(HydraulicalSystemData, outs_.N1_STBY_HYD_PRESS_PSI) == 9);
static_assert(offsetof(HydraulicalSystemData, outs_.N1_STBY_HYD_PRESS_avail) == 13);
static_assert(offsetof(HydraulicalSystemData, outs_.N1_EDP_PRESS_PSI) == 14);
static_assert(offsetof(HydraulicalSystemData, outs_.N1_HYD_QTY_PROC) == 18);
static_assert(offsetof(HydraulicalSystemData, outs_.N1_HYD_PRIORITY_VLV_OPEN) == 21);
static_assert(offsetof(HydraulicalSystemData, outs_.N2_MAIN_HYD_PRESS_PSI) == 22);
static_assert(offsetof(HydraulicalSystemData, outs_.N2_MAIN_HYD_PRESS_avail) == 26);
static_assert(offsetof(HydraulicalSystemData, outs_.N2_EDP_PRESS_PSI) == 27);
static_assert(offsetof(HydraulicalSystemData, outs_.N2_HYD_ISO_VLV_OPEN) == 33);
static_assert(offsetof(HydraulicalSystemData, outs_.N3_MAIN_HYD_PRESS_PSI) == 34);
static_assert(offsetof(HydraulicalSystemData, outs_.N3_ACC_PRESS_PSI) == 39);
static_assert(offsetof(HydraulicalSystemData, outs_.N3_HYD_QTY_PROC) == 43);
static_assert(offsetof(HydraulicalSystemData, outs_.N3_DCMP_TIMER_SEC) == 44);
static_assert(offsetof(HydraulicalSystemData, outs_.N3_FSW_CLOSED_SIGNAL) == 46);
static_assert(offsetof(HydraulicalSystemData, outs_.N3_DCMP_OPERATES) == 48);
static_assert(offsetof(HydraulicalSystemData, outs_.PKBRK_ACC_PRESS_PSI) == 49);
static_assert(offsetof(HydraulicalSystemData, outs_.stby_hydr_ON_indicator) == 54);
static_assert(offsetof(HydraulicalSystemData, outs_.Hyd_FSOV_1_open_light) == 55);
static_assert(offsetof(HydraulicalSystemData, outs_.N2_FSW_CLOSED_SIGNAL) == 60);
static_assert(offsetof(HydraulicalSystemData, outs_.N1_reservoir_temp_C) == 61);
static_assert(offsetof(HydraulicalSystemData, outs_.N2_reservoir_temp_C) == 65);
static_assert(offsetof(HydraulicalSystemData, outs_.PTU_Operating) == 69);
static_assert(offsetof(HydraulicalSystemData, outs_.PTU_Operating_light) == 70);
// The network offsets follow from the node counts: 71 + 17 * 145 = 2536 for N2, 2536 + 19 * 145 =
// 5291 for N3, and 5291 + 7 * 145 = 6306 for the failures.
static_assert(offsetof(HydraulicalSystemData, systemN1) == 71);
static_assert(offsetof(HydraulicalSystemData, systemN2) == 2536);
static_assert(offsetof(HydraulicalSystemData, systemN3) == 5291);
static_assert(offsetof(HydraulicalSystemData, failures.N1ReservoirLeak) == 6306);
static_assert(offsetof(HydraulicalSystemData, failures.PTUFail) == 6311);
static_assert(offsetof(HydraulicalSystemData, failures.N2ISOValveFail) == 6315);
static_assert(offsetof(HydraulicalSystemData, failures.resetHydQuantity) == 6319);
// The 14 failure bytes end here, and the remaining 10 bytes up to 6330 are the header.
static_assert(offsetof(HydraulicalSystemData, header) == 6320);

// Builder and release must use the same two strings, or the release would not find what was
// registered.
inline constexpr const char* kHydraulicalBlockKey = "Hydraulical System data";
inline constexpr const char* kHydraulicalIcpKey = "ICP Hydraulical System";

// Returns null if the block cannot be allocated, so callers have to check. The block belongs to
// the registry's users in common; a caller must not delete it.
HydraulicalSystemData* GetHydraulicalSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseHydraulicalSystemData(CProp* registry);
