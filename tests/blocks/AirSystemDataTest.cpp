/*
 * Checks the air block that GetAirSystemData creates in a CProp registry: its descriptor table,
 * the starting values of the duct network and the zeros around them. Expected values are spelled
 * out in two tables, one row per descriptor and one per node, and node rows are matched to the
 * block by array position. A second test changes a node and calls the getter again, to show that
 * an existing block is returned and not rebuilt. Each test uses its own registry and releases the
 * block at the end.
 */
#include "blocks/AirSystemData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Columns are id, name, type, size, rate, flags, alt_size and byte offset. Rows follow the ids,
// not the offsets, so 0x580E at offset 15 comes after 0x580D at offset 89. The last four rows
// describe whole members, and their sizes chain: controls covers 0 to 19, logic ends at 20 + 151 =
// 171, and airSystem ends at 171 + 3842 = 4013, where airFailures begins.
const std::vector<ExpectedIcp> kAirDescriptors = {
    {0x5800, "Air_->controls.recirc_sw", "unsigned char", 1, 64, 0x0008, 0, 0},
    {0x5801, "Air_->controls.bleed1_sw", "unsigned char", 1, 64, 0x0009, 0, 1},
    {0x5802, "Air_->controls.bleed2_sw", "unsigned char", 1, 64, 0x000A, 0, 2},
    {0x5803, "Air_->controls.bleed_mode_sw", "unsigned char", 1, 64, 0x000B, 0, 3},
    {0x5804, "Air_->controls.cabin_duct_gauge_sw", "unsigned char", 1, 64, 0x0008, 0, 4},
    {0x5805, "Air_->controls.AC_pack_1_sw", "unsigned char", 1, 64, 0x0009, 0, 5},
    {0x5806, "Air_->controls.AC_pack_2_sw", "unsigned char", 1, 64, 0x000A, 0, 6},
    {0x5807, "Air_->controls.cabin_temp_regulator", "unsigned short", 2, 64, 0x000B, 0, 7},
    {0x5808, "Air_->controls.fltcomp_temp_regulator", "unsigned short", 2, 64, 0x0008, 0, 9},
    {0x5809, "Air_->controls.manual_pressure_inc_pressed", "unsigned char", 1, 64, 0x0008, 0, 13},
    {0x580A, "Air_->controls.manual_pressure_dec_pressed", "unsigned char", 1, 64, 0x0008, 0, 14},
    {0x580B, "Air_->controls.fwd_valve_pos_input", "unsigned short", 2, 64, 0x0008, 0, 16},
    {0x580C, "Air_->logic.pressurepanel_FAULT_light", "unsigned char", 1, 16, 0x0012, 0, 42},
    {0x580D, "Air_->logic.temperatureGaugeOutput", "unsigned char", 1, 16, 0x0013, 0, 89},
    {0x580E, "Air_->controls.pressureMode_Switch", "unsigned char", 1, 64, 0x0009, 0, 15},
    {0x580F, "Air_->controls.landing_altitude_input", "unsigned short", 2, 64, 0x0008, 0, 11},
    {0x5810, "Air_->controls.emer_outflow_vlv_selector", "unsigned char", 1, 64, 0x0008, 0, 18},
    {0x5811, "Air_->logic.ECUs", "struct AirECUType [2]", 22, 16, 0x0001, 0, 20},
    {0x5812, "Air_->logic.selectedLandingAltitude", "int", 4, 16, 0x0003, 0, 44},
    {0x5813, "Air_->logic.cabinPressureDiffIndication", "double", 8, 16, 0x0002, 0, 65},
    {0x5814, "Air_->logic.cabinRateIndication", "double", 8, 16, 0x0001, 0, 73},
    {0x5815, "Air_->logic.cabinAltitudeIndication", "double", 8, 16, 0x0000, 0, 81},
    {0x5816, "Air_->logic.toEFISreducebrightness", "unsigned char", 1, 8, 0x0003, 0, 122},
    {0x5817, "Air_->controls", "struct AirControlsType", 20, 64, 0x0100, 0, 0},
    {0x5818, "Air_->logic", "struct AirLogicType", 151, 64, 0x0100, 0, 20},
    {0x5819, "Air_->airSystem", "struct AirSystemComponents", 3842, 64, 0x0100, 0, 171},
    {0x581A, "Air_->airFailures", "struct AirFailureType", 3, 64, 0x1000, 0, 4013},
};

// What a duct node must hold on creation. Mass has its own column because it cannot be computed
// from volume for each node: packflow_cntrl_shutoff_valve has volume 2 but mass 1 / 6.8, and the
// turbine shutoff valves have volume 1 but mass 1.5 / 6.8.
struct ExpectedAirNode {
  const char* name;
  int type;
  float source_pressure;
  float volume;
  float opening;
  float leak;
  double mass;
};

// The built-in duct network. Note nodes 8 and 9, which start with mass 6.8
// rather than volume / 6.8 like their engine-1 twins.
const ExpectedAirNode kAirNodes[] = {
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
// The array takes its length from its rows, and the test indexes it up to kNodeCount, so a missing
// row would be read past the end; this stops the build instead.
static_assert(std::size(kAirNodes) == AirSystemComponents::kNodeCount);

}  // namespace

TEST(AirSystemData, IsCreatedOnceWithItsDescriptorsAndTheDuctNetwork) {
  CProp reg;
  AirSystemData* d = GetAirSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetAirSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Air System data"), d);
  EXPECT_EQ(reg.getObject("ICP Air System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kAirDescriptors);

  for (int i = 0; i < AirSystemComponents::kNodeCount; ++i) {
    const ExpectedAirNode& want = kAirNodes[i];
    const AirNode& node = d->airSystem.nodes[i];
    SCOPED_TRACE(testing::Message() << "node " << i << " " << want.name);
    EXPECT_STREQ(node.name, want.name);
    EXPECT_EQ(node.type, want.type);
    // The unary plus hands EXPECT_EQ a value instead of a reference to the field, which need not
    // be aligned: airSystem starts at offset 171.
    EXPECT_EQ(+node.sourcePressure, want.source_pressure);
    EXPECT_EQ(+node.volume, want.volume);
    EXPECT_EQ(+node.drive, 0.0f);
    EXPECT_EQ(+node.opening, want.opening);
    EXPECT_EQ(+node.leak, want.leak);
    // The same for each node, like the zero drive, so neither has a column in the table.
    EXPECT_EQ(+node.auxConductance, 1e-6f);
    // Mass is a computed double, so a few units in the last place are allowed; the float fields
    // come straight from literals and must match exactly.
    EXPECT_DOUBLE_EQ(+node.mass, want.mass);
    EXPECT_EQ(node.pressure + node.temperature + node.flow, 0.0);
  }
  // The run-time nominal table is the one the block started from.
  EXPECT_EQ(std::memcmp(&AirNodeDefaults(), &d->airSystem, sizeof d->airSystem), 0);
  // Constructor defaults (pack switches, pressure mode, oxygen) are not the
  // builder's: everything but the network and the header starts at zero.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->airSystem), RANGE_OF(d->header)});

  ReleaseAirSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

TEST(AirSystemData, ASecondCallLeavesTheRunningNetworkAlone) {
  CProp reg;
  AirSystemData* d = GetAirSystemData(&reg);
  ASSERT_NE(d, nullptr);
  const uint32_t table = d->header.table;
  // Node 32 is the cabin, created with mass 10000 / 6.8, about 1470.6, and temperature 0; a
  // rebuild would bring those back in place of these.
  d->airSystem.nodes[32].mass = 123.0;
  d->airSystem.nodes[32].temperature = 21.5f;

  EXPECT_EQ(GetAirSystemData(&reg), d);
  EXPECT_EQ(+d->airSystem.nodes[32].mass, 123.0);
  EXPECT_EQ(+d->airSystem.nodes[32].temperature, 21.5f);
  EXPECT_EQ(+d->header.table, table);
  EXPECT_EQ(reg.count(), 2);
  ReleaseAirSystemData(&reg);
}
