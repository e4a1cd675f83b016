/*
 * Builds the hydraulic block: three fluid networks filled from constant node tables, plus
 * controls, indications and failure bytes that start at zero. GetHydraulicalSystemData allocates
 * the block, copies the tables in through FillNetwork, enters the fields in an exchange table,
 * registers where the doubles of a network record lie, and only then publishes the block in the
 * registry. Later calls return the same block untouched. The node tables and the component structs
 * in the header depend on each other by position, so a node has to be added, moved or removed in
 * both.
 */
#include "blocks/HydraulicalSystemData.h"

#include <cstring>

#include "framework/CProp.h"

namespace {

// What the builder sets per node; drive, drain conductance, pressure,
// temperature and flow start at 0 in every node.
struct NodeTemplate {
  // Goes into the fixed 64-byte Name of the node, which leaves room for 63 characters and a
  // terminator.
  const char* name;
  uint8_t type;  // 1 reservoir, 2 passive element, 3 pump
  // Non-zero only in the pump rows. It is the pressure at full drive, and drive starts at 0, so no
  // pump delivers until its DrivePercent is raised above 3.
  double head_psi;
  double capacity;
  double conductance_next;
  // Zero in all but four rows: SPU_CHK_VLV in N1, and ISOL_VLV and the two elevator actuators in
  // N3.
  double conductance_return;
  // Starting fill in litres. The reservoirs hold nearly all of it; PARK_BRAKES_ACT in N2 and
  // ISOL_VLV in N3 are the only other nodes that start with fluid.
  double quantity;
};

// Row order must follow the members of HydraulicalSystemN1Components, because rows are matched to
// nodes by index and not by name. All 7.5708 l of this system start in the reservoir. The
// reservoir and LEAKAGE have a capacity of 1000 l, far above the 0.5 l or less of the other nodes.
constexpr NodeTemplate kSystemN1Nodes[] = {
    {"Reservoir", 1, 0, 1000, 0.02, 0, 7.5708},
    {"EDP", 3, 5500, 0.5, 0.02, 0, 0},
    {"SPU", 3, 4000, 0.33, 0.015, 0, 0},
    {"FSOV", 2, 0, 0.25, 0.02, 0, 0},
    {"EDP_CHK_VLV", 2, 0, 0.25, 0.02, 0, 0},
    {"SPU_CHK_VLV", 2, 0, 0.25, 0.01, 0.001, 0},
    {"PRESS_RELIEF_VLV", 2, 0, 0.25, 0.01, 0, 0},
    {"PRIO_VLV", 2, 0, 0.25, 0.01, 0, 0},
    {"ISOL_VLV", 2, 0, 0.25, 0.01, 0, 0},
    {"PTU_MOTOR", 2, 0, 0.25, 0.01, 0, 0},
    {"INBD_ROLL_SPOILERS_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"NORM_BRAKES_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"LH_ELEVATOR_OUTBD_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"RH_ELEVATOR_OUTBD_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"RUDDER_LOWER_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"FLAPS_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"LEAKAGE", 2, 0, 1000, 0.01, 0, 0},
};

// Same order as HydraulicalSystemN2Components. PARK_BRAKES_ACT starts with 0.2 l in a 0.25 l node,
// so it is 80 % full while the other actuators are empty. Together with the reservoir the system
// starts with 11.3562 + 0.2 = 11.5562 l.
constexpr NodeTemplate kSystemN2Nodes[] = {
    {"Reservoir", 1, 0, 1000, 0.02, 0, 11.3562},
    {"EDP", 3, 5500, 0.5, 0.02, 0, 0},
    {"PTU_PUMP", 3, 4500, 0.2, 0.015, 0, 0},
    {"FSOV", 2, 0, 0.25, 0.02, 0, 0},
    {"EDP_CHK_VLV", 2, 0, 0.25, 0.02, 0, 0},
    {"PRESS_RELIEF_VLV", 2, 0, 0.25, 0.01, 0, 0},
    {"PTU_PUMP_CHK_VLV", 2, 0, 0.25, 0.01, 0, 0},
    {"ISOL_VLV", 2, 0, 0.25, 0.01, 0, 0},
    {"ALT_LDG_SHUTOFF_VLV", 2, 0, 0.25, 0.01, 0, 0},
    {"PBK_CHK_VLV", 2, 0, 0.25, 0.01, 0, 0},
    {"ELEV_DRAIN_COMPENSATOR", 2, 0, 0.25, 0.01, 0, 0},
    {"OUTBD_ROLL_SPOILERS_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"PARK_BRAKES_ACT", 2, 0, 0.25, 0.01, 0, 0.2},
    {"LH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"RH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"RUDDER_UPPER_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"NOSE_STEERING_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"LDG_GEAR_ACT", 2, 0, 0.25, 0.01, 0, 0},
    {"LEAKAGE", 2, 0, 1000, 0.01, 0, 0},
};

// Same order as HydraulicalSystemN3Components. ISOL_VLV starts half full, 0.25 l of 0.5 l, which
// brings the total to 1.987335 + 0.25 = 2.237335 l. The return conductances differ by a factor of
// 100: 2.5e-07 at the valve and 2.5e-05 at each elevator actuator.
constexpr NodeTemplate kSystemN3Nodes[] = {
    {"Reservoir", 1, 0, 1000, 0.01, 0, 1.987335},
    {"DCMP", 3, 4000, 0.5, 0.01, 0, 0},
    {"DCMP_CHK_VLV", 2, 0, 0.15, 0.01, 0, 0},
    {"ISOL_VLV", 2, 0, 0.5, 0.01, 2.5e-07, 0.25},
    {"LH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 2.5e-05, 0},
    {"RH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 2.5e-05, 0},
    {"LEAKAGE", 2, 0, 1000, 0.01, 0, 0},
};

// A network record is its nodes back to back, so it is filled as one array
// and copied in whole, as the system restores it from a situation.
template <class Network, size_t N>
void FillNetwork(Network& network, const NodeTemplate (&rows)[N]) {
  // N comes from the table, so a missing or surplus row stops the build: 17 rows of 145 bytes must
  // equal the 2465 bytes of the N1 record. Two swapped rows have the same size and still compile,
  // which leaves the order to the maintainer.
  static_assert(sizeof(Network) == N * sizeof(FluidNode));
  // Zeroing the array supplies the node fields that no template column sets, such as DrivePercent,
  // LeakSizeSqInch, Pressure and Flow.
  FluidNode nodes[N] = {};
  for (size_t i = 0; i < N; ++i) {
    // The limit of 63 keeps the last byte of Name at the zero set above, so the name is terminated
    // at any length. For shorter names strncpy fills the rest with zeros, as the record format
    // expects.
    std::strncpy(nodes[i].Name, rows[i].name, FluidNode::kNameChars - 1);
    nodes[i].Type = rows[i].type;
    nodes[i].HeadPsi = rows[i].head_psi;
    nodes[i].Capacity = rows[i].capacity;
    nodes[i].ConductanceNext = rows[i].conductance_next;
    nodes[i].ConductanceReturn = rows[i].conductance_return;
    nodes[i].Quantity = rows[i].quantity;
  }
  // Both sides have the same size by the assertion above, and the packed nodes have no gaps, so
  // node i lands exactly on the i-th member of the network.
  std::memcpy(static_cast<void*>(&network), nodes, sizeof network);
}

}  // namespace

HydraulicalSystemData* GetHydraulicalSystemData(CProp* registry) {
  // The networks are filled only for a new block. Returning here keeps the current fluid
  // quantities and pressures instead of putting the starting values back.
  if (auto* existing = registry->get<HydraulicalSystemData>(kHydraulicalBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<HydraulicalSystemData>(kHydraulicalBlockKey);
  // No table or registry name exists for the block at this point, so there is nothing to undo.
  if (!d) return nullptr;

  // The fill comes before registration, so nobody who looks the block up sees a network of
  // nameless nodes with type 0.
  FillNetwork(d->systemN1, kSystemN1Nodes);
  FillNetwork(d->systemN2, kSystemN2Nodes);
  FillNetwork(d->systemN3, kSystemN3Nodes);

  // The entries below give each field's path and C type as text. The type text has to change with
  // the declaration in the header: int32_t is written as int, uint16_t as unsigned short and
  // uint8_t as unsigned char.
  IcpTableBuilder b;
  ICP_ADD(b, d->outs_.N1_HYD_ISO_VLV_OPEN, 8, 0x0000, "Hydraulical_->outs_.N1_HYD_ISO_VLV_OPEN",
          "unsigned char");
  ICP_ADD(b, d->outs_.N1_HYD_PRIORITY_VLV_OPEN, 8, 0x0000, "Hydraulical_->outs_.N1_HYD_PRIORITY_VLV_OPEN",
          "unsigned char");
  ICP_ADD(b, d->outs_.N2_HYD_ISO_VLV_OPEN, 8, 0x0001, "Hydraulical_->outs_.N2_HYD_ISO_VLV_OPEN",
          "unsigned char");
  ICP_ADD(b, d->outs_.Hyd_FSOV_1_open_light, 8, 0x0012, "Hydraulical_->outs_.Hyd_FSOV_1_open_light",
          "unsigned char");
  ICP_ADD(b, d->outs_.Hyd_FSOV_1_closed_light, 32, 0x0013, "Hydraulical_->outs_.Hyd_FSOV_1_closed_light",
          "unsigned char");
  ICP_ADD(b, d->outs_.Hyd_FSOV_2_open_light, 32, 0x0010, "Hydraulical_->outs_.Hyd_FSOV_2_open_light",
          "unsigned char");
  ICP_ADD(b, d->outs_.Hyd_FSOV_2_closed_light, 32, 0x0011, "Hydraulical_->outs_.Hyd_FSOV_2_closed_light",
          "unsigned char");
  ICP_ADD(b, d->outs_.N3_FSW_CLOSED_SIGNAL, 16, 0x0012, "Hydraulical_->outs_.N3_FSW_CLOSED_SIGNAL",
          "unsigned char");
  ICP_ADD(b, d->outs_.stby_hydr_ON_indicator, 16, 0x0013, "Hydraulical_->outs_.stby_hydr_ON_indicator",
          "unsigned char");
  ICP_ADD(b, d->outs_.PTU_Operating, 16, 0x0010, "Hydraulical_->outs_.PTU_Operating", "unsigned char");
  ICP_ADD(b, d->outs_.PKBRK_ACC_PRESS_PSI, 16, 0x0001, "Hydraulical_->outs_.PKBRK_ACC_PRESS_PSI", "int");
  ICP_ADD(b, d->controls_.stby_hyd_switch, 32, 0x0008, "Hydraulical_->controls_.stby_hyd_switch",
          "unsigned char");
  ICP_ADD(b, d->controls_.ptu_switch, 32, 0x0009, "Hydraulical_->controls_.ptu_switch", "unsigned char");
  ICP_ADD(b, d->controls_.n3_isol_vlv_open_switch, 32, 0x000A,
          "Hydraulical_->controls_.n3_isol_vlv_open_switch", "unsigned char");
  ICP_ADD(b, d->controls_.alt_ldg_selector_door, 64, 0x000B, "Hydraulical_->controls_.alt_ldg_selector_door",
          "unsigned char");
  ICP_ADD(b, d->outs_.N3_FSW_LIGHT, 8, 0x0010, "Hydraulical_->outs_.N3_FSW_LIGHT", "unsigned char");
  ICP_ADD(b, d->outs_.PTU_Operating_light, 8, 0x0011, "Hydraulical_->outs_.PTU_Operating_light",
          "unsigned char");
  ICP_ADD(b, d->outs_.N1_MAIN_HYD_PRESS_PSI, 16, 0x0000, "Hydraulical_->outs_.N1_MAIN_HYD_PRESS_PSI", "int");
  ICP_ADD(b, d->outs_.N1_STBY_HYD_PRESS_PSI, 16, 0x0001, "Hydraulical_->outs_.N1_STBY_HYD_PRESS_PSI", "int");
  ICP_ADD(b, d->outs_.N1_EDP_PRESS_PSI, 16, 0x0002, "Hydraulical_->outs_.N1_EDP_PRESS_PSI", "int");
  ICP_ADD(b, d->outs_.N1_HYD_QTY_PROC, 16, 0x0003, "Hydraulical_->outs_.N1_HYD_QTY_PROC", "unsigned char");
  ICP_ADD(b, d->outs_.N2_MAIN_HYD_PRESS_PSI, 16, 0x0000, "Hydraulical_->outs_.N2_MAIN_HYD_PRESS_PSI", "int");
  ICP_ADD(b, d->outs_.N2_EDP_PRESS_PSI, 16, 0x0001, "Hydraulical_->outs_.N2_EDP_PRESS_PSI", "int");
  ICP_ADD(b, d->outs_.N2_HYD_QTY_PROC, 16, 0x0002, "Hydraulical_->outs_.N2_HYD_QTY_PROC", "unsigned char");
  // The N2 isolation valve byte has a second entry here, with other numbers than the one near the
  // top of the list, so a change to the field concerns both.
  ICP_ADD(b, d->outs_.N2_HYD_ISO_VLV_OPEN, 16, 0x0003, "Hydraulical_->outs_.N2_HYD_ISO_VLV_OPEN",
          "unsigned char");
  ICP_ADD(b, d->outs_.N3_MAIN_HYD_PRESS_PSI, 16, 0x0000, "Hydraulical_->outs_.N3_MAIN_HYD_PRESS_PSI", "int");
  ICP_ADD(b, d->outs_.N3_ACC_PRESS_PSI, 16, 0x0001, "Hydraulical_->outs_.N3_ACC_PRESS_PSI", "int");
  ICP_ADD(b, d->outs_.N3_HYD_QTY_PROC, 16, 0x0002, "Hydraulical_->outs_.N3_HYD_QTY_PROC", "unsigned char");
  ICP_ADD(b, d->outs_.N3_DCMP_TIMER_SEC, 16, 0x0003, "Hydraulical_->outs_.N3_DCMP_TIMER_SEC",
          "unsigned short");
  ICP_ADD(b, d->outs_.N1_FSW_CLOSED_SIGNAL, 16, 0x0001, "Hydraulical_->outs_.N1_FSW_CLOSED_SIGNAL",
          "unsigned char");
  ICP_ADD(b, d->outs_.N2_FSW_CLOSED_SIGNAL, 16, 0x0002, "Hydraulical_->outs_.N2_FSW_CLOSED_SIGNAL",
          "unsigned char");
  ICP_ADD(b, d->outs_.N1_reservoir_temp_C, 16, 0x0003, "Hydraulical_->outs_.N1_reservoir_temp_C", "int");
  ICP_ADD(b, d->outs_.N2_reservoir_temp_C, 16, 0x0000, "Hydraulical_->outs_.N2_reservoir_temp_C", "int");
  ICP_ADD(b, d->outs_.N3_DCMP_OPERATES, 16, 0x0001, "Hydraulical_->outs_.N3_DCMP_OPERATES", "unsigned char");
  // From here the five large parts of the block are entered as whole records. They overlap the
  // single-field entries, so one byte can be covered by both kinds.
  ICP_ADD(b, d->controls_, 64, 0x0101, "Hydraulical_->controls_", "struct HydraulicalSystemControls");
  ICP_ADD(b, d->outs_, 64, 0x0101, "Hydraulical_->outs_", "struct HydraulicalSystemOuts");
  ICP_ADD(b, d->systemN1, 64, 0x0101, "Hydraulical_->systemN1", "struct HydraulicalSystemN1Components");
  ICP_ADD(b, d->systemN2, 64, 0x0101, "Hydraulical_->systemN2", "struct HydraulicalSystemN2Components");
  ICP_ADD(b, d->systemN3, 64, 0x0101, "Hydraulical_->systemN3", "struct HydraulicalSystemN3Components");
  ICP_ADD(b, d->outs_.N1_MAIN_HYD_PRESS_avail, 16, 0x0000, "Hydraulical_->outs_.N1_MAIN_HYD_PRESS_avail",
          "unsigned char");
  ICP_ADD(b, d->outs_.N1_STBY_HYD_PRESS_avail, 16, 0x0001, "Hydraulical_->outs_.N1_STBY_HYD_PRESS_avail",
          "unsigned char");
  ICP_ADD(b, d->outs_.N1_HYD_QTY_avail, 16, 0x0002, "Hydraulical_->outs_.N1_HYD_QTY_avail", "unsigned char");
  ICP_ADD(b, d->outs_.N2_MAIN_HYD_PRESS_avail, 16, 0x0003, "Hydraulical_->outs_.N2_MAIN_HYD_PRESS_avail",
          "unsigned char");
  ICP_ADD(b, d->outs_.N2_HYD_QTY_avail, 16, 0x0000, "Hydraulical_->outs_.N2_HYD_QTY_avail", "unsigned char");
  ICP_ADD(b, d->outs_.N3_MAIN_HYD_PRESS_avail, 16, 0x0001, "Hydraulical_->outs_.N3_MAIN_HYD_PRESS_avail",
          "unsigned char");
  // The reservoir leak sizes get entries of their own although they already lie inside the whole
  // network records.
  ICP_ADD(b, d->systemN1.Reservoir.LeakSizeSqInch, 64, 0x8580,
          "Hydraulical_->systemN1.Reservoir.LeakSizeSqInch", "double");
  ICP_ADD(b, d->systemN2.Reservoir.LeakSizeSqInch, 64, 0x8581,
          "Hydraulical_->systemN2.Reservoir.LeakSizeSqInch", "double");
  ICP_ADD(b, d->systemN3.Reservoir.LeakSizeSqInch, 64, 0x8582,
          "Hydraulical_->systemN3.Reservoir.LeakSizeSqInch", "double");
  // Thirteen failure bytes follow, one entry each; the filler unused_6314 has none. The first
  // entry carries 0x1400 and the other twelve 0x1401.
  ICP_ADD(b, d->failures.N1ReservoirLeak, 64, 0x1400, "Hydraulical_->failures.N1ReservoirLeak",
          "unsigned char");
  ICP_ADD(b, d->failures.N1EDPFail, 64, 0x1401, "Hydraulical_->failures.N1EDPFail", "unsigned char");
  ICP_ADD(b, d->failures.N1SPUFail, 64, 0x1401, "Hydraulical_->failures.N1SPUFail", "unsigned char");
  ICP_ADD(b, d->failures.N1ISOValveFail, 64, 0x1401, "Hydraulical_->failures.N1ISOValveFail",
          "unsigned char");
  ICP_ADD(b, d->failures.N1PRIOValveFail, 64, 0x1401, "Hydraulical_->failures.N1PRIOValveFail",
          "unsigned char");
  ICP_ADD(b, d->failures.N2ReservoirLeak, 64, 0x1401, "Hydraulical_->failures.N2ReservoirLeak",
          "unsigned char");
  ICP_ADD(b, d->failures.N2EDPFail, 64, 0x1401, "Hydraulical_->failures.N2EDPFail", "unsigned char");
  ICP_ADD(b, d->failures.N2ISOValveFail, 64, 0x1401, "Hydraulical_->failures.N2ISOValveFail",
          "unsigned char");
  ICP_ADD(b, d->failures.N3ReservoirLeak, 64, 0x1401, "Hydraulical_->failures.N3ReservoirLeak",
          "unsigned char");
  ICP_ADD(b, d->failures.N3DCMPFail, 64, 0x1401, "Hydraulical_->failures.N3DCMPFail", "unsigned char");
  ICP_ADD(b, d->failures.PTUFail, 64, 0x1401, "Hydraulical_->failures.PTUFail", "unsigned char");
  ICP_ADD(b, d->failures.handPumpFail, 64, 0x1401, "Hydraulical_->failures.handPumpFail", "unsigned char");
  ICP_ADD(b, d->failures.resetHydQuantity, 64, 0x1401, "Hydraulical_->failures.resetHydQuantity",
          "unsigned char");
  // The table is complete here; an ICP_ADD placed after this call would come too late for it.
  b.Install(d->header, 0x7800);
  // The networks are nodes back to back.
  const auto nodes = [](const char* type, size_t size) {
    // The node count follows from the size, for example 2465 / 145 = 17. Within a node the ten
    // doubles start at byte 65, behind the name and the type byte, so the first double of the
    // second node lies at 145 + 65 = 210.
    IcpRecordFloatsBuilder().Records(0, FluidNodeFloats(), sizeof(FluidNode), size / sizeof(FluidNode)).Register(type, size);
  };
  // These type strings repeat the ones in the table entries for systemN1, systemN2 and systemN3.
  // Renaming a struct means changing both places, or the two descriptions no longer carry the same
  // name.
  nodes("struct HydraulicalSystemN1Components", sizeof(HydraulicalSystemN1Components));
  nodes("struct HydraulicalSystemN2Components", sizeof(HydraulicalSystemN2Components));
  nodes("struct HydraulicalSystemN3Components", sizeof(HydraulicalSystemN3Components));

  // Registration is the last step, when networks, table and float layout are all ready.
  RegisterBlock(registry, kHydraulicalBlockKey, d, kHydraulicalIcpKey, &d->header);
  return d;
}

// Finds the block by the same key the builder uses and passes its table header along, since the
// table has to go together with the block it describes.
void ReleaseHydraulicalSystemData(CProp* registry) {
  auto* d = registry->get<HydraulicalSystemData>(kHydraulicalBlockKey);
  // A call without a block, or a second call, ends here.
  if (!d) return;
  ReleaseBlock(registry, kHydraulicalBlockKey, d, kHydraulicalIcpKey, &d->header);
}
