/*
 * Provides the shared state of the air-conditioning and pressurisation system, including a network
 * of 34 air nodes. A constant row table is expanded once into full node records, which are copied
 * into each new block as the network's start state and stay readable as nominal values. Creating
 * the block also builds its descriptor table and registers which parts of a node record are
 * floating-point, all before the block is published. Later requests return the running block
 * unchanged; after a release, the next request starts again from the defaults.
 */
#include "blocks/AirSystemData.h"

#include <cstddef>
#include <cstring>

#include "framework/CProp.h"
#include "framework/IcpRecordFloats.h"

namespace {

// Holds the start values that are chosen per node; MakeAirNodeDefaults sets the other AirNode
// fields alike for all. source_pressure is in tenths of a psi, so 350 is a head of 35 psi, and it
// is non-zero only in type 3 rows.
struct AirNodeRow {
  const char* name;
  uint8_t type;
  float source_pressure;
  float volume;
  float opening;
  float leak;
  double mass;
};

// Masses are the air a node holds at 14.7 psi (volume / 6.8), with the start
// values the network has always had: engine 2's LP compressor and HP valve
// begin overfilled at 6.8 and discharge during the first steps, the packflow
// valve and the reheater hold 1 / 6.8 in a volume of 2, the turbine shutoff
// valves 1.5 / 6.8 in a volume of 1.
constexpr AirNodeRow kAirNodeRows[AirSystemComponents::kNodeCount] = {
    {"Atmosphere", 1, 0, 1e7f, 1, 0, 1e7 / 6.8},
    {"engine1_HP_compressor", 3, 350, 10, 0.5f, 0, 10 / 6.8},
    {"engine1_LP_compressor", 3, 250, 5, 0.5f, 0, 5 / 6.8},
    {"engine1_HP_valve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"engine1_deice_boot", 2, 0, 0.2f, 0, 0.4f, 0.2 / 6.8},
    {"engine1_nacelle_flowcntrl_valve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"engine1_wing_isolation_checkvalve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"engine2_HP_compressor", 3, 350, 10, 0.5f, 0, 10 / 6.8},
    {"engine2_LP_compressor", 3, 250, 5, 0.5f, 0, 6.8},
    {"engine2_HP_valve", 2, 0, 1, 1, 0, 6.8},
    {"engine2_deice_boot", 2, 0, 0.2f, 0, 0.4f, 0.2 / 6.8},
    {"engine2_nacelle_flowcntrl_valve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"engine2_wing_isolation_checkvalve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"APU_bleed_compressor", 3, 150, 5, 1, 0, 5 / 6.8},
    {"APU_isolation_valve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"packflow_cntrl_shutoff_valve", 2, 0, 2, 0.3f, 0, 1 / 6.8},
    {"reheater", 2, 0, 2, 1, 0, 1 / 6.8},
    {"left_pack_bypass_valve", 2, 0, 1, 0.5f, 0, 1 / 6.8},
    {"left_air_cycle_machine", 2, 0, 10, 1, 0, 10 / 6.8},
    {"left_turbine_shutoff_valve", 2, 0, 1, 1, 0, 1.5 / 6.8},
    {"left_mixer", 2, 0, 1, 1, 0, 1 / 6.8},
    {"left_recycle_check_valve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"left_RAM_air_port", 3, 15, 5, 1, 0, 5 / 6.8},
    {"left_RAM_check_valve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"flight_deck", 1, 0, 2500, 1, 0, 2500 / 6.8},
    {"right_pack_bypass_valve", 2, 0, 1, 0.5f, 0, 1 / 6.8},
    {"right_air_cycle_machine", 2, 0, 10, 1, 0, 10 / 6.8},
    {"right_turbine_shutoff_valve", 2, 0, 1, 1, 0, 1.5 / 6.8},
    {"right_mixer", 2, 0, 1, 1, 0, 1 / 6.8},
    {"right_recycle_check_valve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"right_RAM_air_port", 3, 15, 5, 1, 0, 5 / 6.8},
    {"right_RAM_check_valve", 2, 0, 1, 1, 0, 1 / 6.8},
    {"cabin", 1, 0, 10000, 1, 0, 10000 / 6.8},
    {"recirculation_fan", 3, 7, 2, 1, 0, 2 / 6.8},
};

// A row's position becomes its node's index, so reordering rows renumbers the network. Every node
// needs a row: with too few the array would still compile, but leave a null name for strncpy to
// read.
AirSystemComponents MakeAirNodeDefaults() {
  AirSystemComponents table;
  // Leaves drive, pressure, temperature and flow at 0, since no row supplies them.
  std::memset(&table, 0, sizeof table);
  for (int i = 0; i < AirSystemComponents::kNodeCount; ++i) {
    const AirNodeRow& row = kAirNodeRows[i];
    AirNode& node = table.nodes[i];
    // Copies at most 63 characters, so the last byte keeps the zero from memset and the name stays
    // terminated.
    std::strncpy(node.name, row.name, AirNode::kNameChars - 1);
    node.type = row.type;
    node.sourcePressure = row.source_pressure;
    node.volume = row.volume;
    node.opening = row.opening;
    node.leak = row.leak;
    node.auxConductance = 1e-6f;
    // A volume of 10 normally gets 10 / 6.8 = 1.47. The packflow valve's 0.147 in a volume of 2 is
    // half the usual filling, and engine 2's HP valve at 6.8 holds about 46 times its usual 0.147.
    node.mass = row.mass;
  }
  return table;
}

}  // namespace

const AirSystemComponents& AirNodeDefaults() {
  static const AirSystemComponents table = MakeAirNodeDefaults();
  return table;
}

AirSystemData* GetAirSystemData(CProp* registry) {
  if (auto* existing = registry->get<AirSystemData>(kAirBlockKey)) return existing;
  // Zero does not mean off throughout: it puts both pack switches and the pressure mode in manual,
  // and the landing-altitude knob just under 14000 ft.
  auto* d = AllocateZeroedBlock<AirSystemData>(kAirBlockKey);
  if (!d) return nullptr;

  // The network starts from the built-in table only when the block is new, so
  // a later caller never resets a running network.
  std::memcpy(&d->airSystem, &AirNodeDefaults(), sizeof d->airSystem);

  AirControlsType& c = d->controls;
  AirLogicType& l = d->logic;
  IcpTableBuilder b;
  ICP_ADD(b, c.recirc_sw, 64, 0x0008, "Air_->controls.recirc_sw", "unsigned char");
  ICP_ADD(b, c.bleed1_sw, 64, 0x0009, "Air_->controls.bleed1_sw", "unsigned char");
  ICP_ADD(b, c.bleed2_sw, 64, 0x000A, "Air_->controls.bleed2_sw", "unsigned char");
  ICP_ADD(b, c.bleed_mode_sw, 64, 0x000B, "Air_->controls.bleed_mode_sw", "unsigned char");
  ICP_ADD(b, c.cabin_duct_gauge_sw, 64, 0x0008, "Air_->controls.cabin_duct_gauge_sw", "unsigned char");
  ICP_ADD(b, c.AC_pack_1_sw, 64, 0x0009, "Air_->controls.AC_pack_1_sw", "unsigned char");
  ICP_ADD(b, c.AC_pack_2_sw, 64, 0x000A, "Air_->controls.AC_pack_2_sw", "unsigned char");
  ICP_ADD(b, c.cabin_temp_regulator, 64, 0x000B, "Air_->controls.cabin_temp_regulator", "unsigned short");
  ICP_ADD(b, c.fltcomp_temp_regulator, 64, 0x0008, "Air_->controls.fltcomp_temp_regulator", "unsigned short");
  ICP_ADD(b, c.manual_pressure_inc_pressed, 64, 0x0008, "Air_->controls.manual_pressure_inc_pressed",
          "unsigned char");
  ICP_ADD(b, c.manual_pressure_dec_pressed, 64, 0x0008, "Air_->controls.manual_pressure_dec_pressed",
          "unsigned char");
  ICP_ADD(b, c.fwd_valve_pos_input, 64, 0x0008, "Air_->controls.fwd_valve_pos_input", "unsigned short");
  ICP_ADD(b, l.pressurepanel_FAULT_light, 16, 0x0012, "Air_->logic.pressurepanel_FAULT_light", "unsigned char");
  // Holds a signed temperature in an unsigned byte: -40 degC is stored as 216, which the entry's
  // type does not show.
  ICP_ADD(b, l.temperatureGaugeOutput, 16, 0x0013, "Air_->logic.temperatureGaugeOutput", "unsigned char");
  ICP_ADD(b, c.pressureMode_Switch, 64, 0x0009, "Air_->controls.pressureMode_Switch", "unsigned char");
  ICP_ADD(b, c.landing_altitude_input, 64, 0x0008, "Air_->controls.landing_altitude_input", "unsigned short");
  ICP_ADD(b, c.emer_outflow_vlv_selector, 64, 0x0008, "Air_->controls.emer_outflow_vlv_selector",
          "unsigned char");
  ICP_ADD(b, l.ECUs, 16, 0x0001, "Air_->logic.ECUs", "struct AirECUType [2]");
  ICP_ADD(b, l.selectedLandingAltitude, 16, 0x0003, "Air_->logic.selectedLandingAltitude", "int");
  ICP_ADD(b, l.cabinPressureDiffIndication, 16, 0x0002, "Air_->logic.cabinPressureDiffIndication", "double");
  ICP_ADD(b, l.cabinRateIndication, 16, 0x0001, "Air_->logic.cabinRateIndication", "double");
  ICP_ADD(b, l.cabinAltitudeIndication, 16, 0x0000, "Air_->logic.cabinAltitudeIndication", "double");
  ICP_ADD(b, l.toEFISreducebrightness, 8, 0x0003, "Air_->logic.toEFISreducebrightness", "unsigned char");
  ICP_ADD(b, d->controls, 64, 0x0100, "Air_->controls", "struct AirControlsType");
  ICP_ADD(b, d->logic, 64, 0x0100, "Air_->logic", "struct AirLogicType");
  ICP_ADD(b, d->airSystem, 64, 0x0100, "Air_->airSystem", "struct AirSystemComponents");
  ICP_ADD(b, d->airFailures, 64, 0x1000, "Air_->airFailures", "struct AirFailureType");
  b.Install(d->header, 0x5800);
  // Six floats from byte 65 end at 89, where mass begins; two doubles end at 105 and two floats at
  // 113, the record size. The name and type bytes before them are not floating-point and are left
  // out. A change to AirNode's fields has to be followed here.
  const IcpRecordFloatsBuilder node = IcpRecordFloatsBuilder()
                                          .Floats(offsetof(AirNode, sourcePressure), 6)
                                          .Doubles(offsetof(AirNode, mass), 2)
                                          .Floats(offsetof(AirNode, temperature), 2);
  // Repeats that layout 34 times at a stride of 113 bytes, 3842 in all, so node 1's sourcePressure
  // is at 113 + 65 = 178. The type text is the same as in the airSystem entry above; change both
  // together.
  IcpRecordFloatsBuilder()
      .Records(offsetof(AirSystemComponents, nodes), node, sizeof(AirNode), AirSystemComponents::kNodeCount)
      .Register("struct AirSystemComponents", sizeof(AirSystemComponents));

  RegisterBlock(registry, kAirBlockKey, d, kAirIcpKey, &d->header);
  return d;
}

void ReleaseAirSystemData(CProp* registry) {
  auto* d = registry->get<AirSystemData>(kAirBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kAirBlockKey, d, kAirIcpKey, &d->header);
}
