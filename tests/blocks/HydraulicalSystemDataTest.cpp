/*
 * Checks the hydraulic data block in two steps. The first test covers registration, the descriptor
 * table, reuse by a second call and release. The second covers the starting content: each of the
 * three networks is copied out as an array of FluidNode and compared node by node with a table of
 * expected values, then a few nodes are read by member name to tie names to positions. Byte loops
 * confirm that what lies before and after the networks starts at zero. Both tests share a fixture
 * that owns the registry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "blocks/HydraulicalSystemData.h"
#include "framework/CProp.h"
#include "tests/support/IcpTableCheck.h"

namespace {

class HydraulicalSystemDataTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test early, so the block is released before reg_ is
  // destroyed. The first test has already released it by then, so the release must also accept a
  // registry that no longer holds the block.
  void TearDown() override { ReleaseHydraulicalSystemData(&reg_); }
  CProp reg_;
};

// A network record as the node array it is laid out as.
template <class Network>
std::vector<FluidNode> Nodes(const Network& network) {
  // The record must consist of whole nodes and nothing else. With the sizes in the descriptor
  // table, 2465 / 17, 2755 / 19 and 1015 / 7 all give 145 bytes a node.
  std::vector<FluidNode> nodes(sizeof network / sizeof(FluidNode));
  // Copying bytes avoids forming typed pointers into the packed block. The result is a snapshot,
  // so later changes to the block do not show in it. The cast to void* marks the raw write over
  // FluidNode objects as intended.
  std::memcpy(static_cast<void*>(nodes.data()), &network, sizeof network);
  return nodes;
}

}  // namespace

TEST_F(HydraulicalSystemDataTest, IsCreatedOnceWithItsDescriptors) {
  HydraulicalSystemData* d = GetHydraulicalSystemData(&reg_);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(reg_.count(), 2);
  EXPECT_EQ(reg_.getObject("Hydraulical System data"), d);
  EXPECT_EQ(reg_.getObject("ICP Hydraulical System"), &d->header);
  // The offsets chain without gaps: controls_ takes 4 bytes, outs_ runs from 4 for 67 bytes,
  // systemN1 from 71 for 2465, systemN2 from 2536 for 2755, and systemN3 from 5291 for 1015, which
  // ends at 6306 where the failure flags begin. LeakSizeSqInch sits 105 bytes into each reservoir,
  // for example 71 + 105 = 176. A field may have more than one id: 0x7802 and 0x7818 both describe
  // the byte at 33. The flag byte at 6314 has no row.
  ExpectIcpTable(
      d->header, d, sizeof *d,
      {
          {0x7800, "Hydraulical_->outs_.N1_HYD_ISO_VLV_OPEN", "unsigned char", 1, 8, 0x0000, 0, 20},
          {0x7801, "Hydraulical_->outs_.N1_HYD_PRIORITY_VLV_OPEN", "unsigned char", 1, 8, 0x0000, 0, 21},
          {0x7802, "Hydraulical_->outs_.N2_HYD_ISO_VLV_OPEN", "unsigned char", 1, 8, 0x0001, 0, 33},
          {0x7803, "Hydraulical_->outs_.Hyd_FSOV_1_open_light", "unsigned char", 1, 8, 0x0012, 0, 55},
          {0x7804, "Hydraulical_->outs_.Hyd_FSOV_1_closed_light", "unsigned char", 1, 32, 0x0013, 0, 56},
          {0x7805, "Hydraulical_->outs_.Hyd_FSOV_2_open_light", "unsigned char", 1, 32, 0x0010, 0, 57},
          {0x7806, "Hydraulical_->outs_.Hyd_FSOV_2_closed_light", "unsigned char", 1, 32, 0x0011, 0, 58},
          {0x7807, "Hydraulical_->outs_.N3_FSW_CLOSED_SIGNAL", "unsigned char", 1, 16, 0x0012, 0, 46},
          {0x7808, "Hydraulical_->outs_.stby_hydr_ON_indicator", "unsigned char", 1, 16, 0x0013, 0, 54},
          {0x7809, "Hydraulical_->outs_.PTU_Operating", "unsigned char", 1, 16, 0x0010, 0, 69},
          {0x780A, "Hydraulical_->outs_.PKBRK_ACC_PRESS_PSI", "int", 4, 16, 0x0001, 0, 49},
          {0x780B, "Hydraulical_->controls_.stby_hyd_switch", "unsigned char", 1, 32, 0x0008, 0, 0},
          {0x780C, "Hydraulical_->controls_.ptu_switch", "unsigned char", 1, 32, 0x0009, 0, 1},
          {0x780D, "Hydraulical_->controls_.n3_isol_vlv_open_switch", "unsigned char", 1, 32, 0x000A, 0, 2},
          {0x780E, "Hydraulical_->controls_.alt_ldg_selector_door", "unsigned char", 1, 64, 0x000B, 0, 3},
          {0x780F, "Hydraulical_->outs_.N3_FSW_LIGHT", "unsigned char", 1, 8, 0x0010, 0, 47},
          {0x7810, "Hydraulical_->outs_.PTU_Operating_light", "unsigned char", 1, 8, 0x0011, 0, 70},
          {0x7811, "Hydraulical_->outs_.N1_MAIN_HYD_PRESS_PSI", "int", 4, 16, 0x0000, 0, 4},
          {0x7812, "Hydraulical_->outs_.N1_STBY_HYD_PRESS_PSI", "int", 4, 16, 0x0001, 0, 9},
          {0x7813, "Hydraulical_->outs_.N1_EDP_PRESS_PSI", "int", 4, 16, 0x0002, 0, 14},
          {0x7814, "Hydraulical_->outs_.N1_HYD_QTY_PROC", "unsigned char", 1, 16, 0x0003, 0, 18},
          {0x7815, "Hydraulical_->outs_.N2_MAIN_HYD_PRESS_PSI", "int", 4, 16, 0x0000, 0, 22},
          {0x7816, "Hydraulical_->outs_.N2_EDP_PRESS_PSI", "int", 4, 16, 0x0001, 0, 27},
          {0x7817, "Hydraulical_->outs_.N2_HYD_QTY_PROC", "unsigned char", 1, 16, 0x0002, 0, 31},
          {0x7818, "Hydraulical_->outs_.N2_HYD_ISO_VLV_OPEN", "unsigned char", 1, 16, 0x0003, 0, 33},
          {0x7819, "Hydraulical_->outs_.N3_MAIN_HYD_PRESS_PSI", "int", 4, 16, 0x0000, 0, 34},
          {0x781A, "Hydraulical_->outs_.N3_ACC_PRESS_PSI", "int", 4, 16, 0x0001, 0, 39},
          {0x781B, "Hydraulical_->outs_.N3_HYD_QTY_PROC", "unsigned char", 1, 16, 0x0002, 0, 43},
          {0x781C, "Hydraulical_->outs_.N3_DCMP_TIMER_SEC", "unsigned short", 2, 16, 0x0003, 0, 44},
          {0x781D, "Hydraulical_->outs_.N1_FSW_CLOSED_SIGNAL", "unsigned char", 1, 16, 0x0001, 0, 59},
          {0x781E, "Hydraulical_->outs_.N2_FSW_CLOSED_SIGNAL", "unsigned char", 1, 16, 0x0002, 0, 60},
          {0x781F, "Hydraulical_->outs_.N1_reservoir_temp_C", "int", 4, 16, 0x0003, 0, 61},
          {0x7820, "Hydraulical_->outs_.N2_reservoir_temp_C", "int", 4, 16, 0x0000, 0, 65},
          {0x7821, "Hydraulical_->outs_.N3_DCMP_OPERATES", "unsigned char", 1, 16, 0x0001, 0, 48},
          {0x7822, "Hydraulical_->controls_", "struct HydraulicalSystemControls", 4, 64, 0x0101, 0, 0},
          {0x7823, "Hydraulical_->outs_", "struct HydraulicalSystemOuts", 67, 64, 0x0101, 0, 4},
          {0x7824, "Hydraulical_->systemN1", "struct HydraulicalSystemN1Components", 2465, 64, 0x0101, 0, 71},
          {0x7825, "Hydraulical_->systemN2", "struct HydraulicalSystemN2Components", 2755, 64, 0x0101, 0,
           2536},
          {0x7826, "Hydraulical_->systemN3", "struct HydraulicalSystemN3Components", 1015, 64, 0x0101, 0,
           5291},
          {0x7827, "Hydraulical_->outs_.N1_MAIN_HYD_PRESS_avail", "unsigned char", 1, 16, 0x0000, 0, 8},
          {0x7828, "Hydraulical_->outs_.N1_STBY_HYD_PRESS_avail", "unsigned char", 1, 16, 0x0001, 0, 13},
          {0x7829, "Hydraulical_->outs_.N1_HYD_QTY_avail", "unsigned char", 1, 16, 0x0002, 0, 19},
          {0x782A, "Hydraulical_->outs_.N2_MAIN_HYD_PRESS_avail", "unsigned char", 1, 16, 0x0003, 0, 26},
          {0x782B, "Hydraulical_->outs_.N2_HYD_QTY_avail", "unsigned char", 1, 16, 0x0000, 0, 32},
          {0x782C, "Hydraulical_->outs_.N3_MAIN_HYD_PRESS_avail", "unsigned char", 1, 16, 0x0001, 0, 38},
          {0x782D, "Hydraulical_->systemN1.Reservoir.LeakSizeSqInch", "double", 8, 64, 0x8580, 0, 176},
          {0x782E, "Hydraulical_->systemN2.Reservoir.LeakSizeSqInch", "double", 8, 64, 0x8581, 0, 2641},
          {0x782F, "Hydraulical_->systemN3.Reservoir.LeakSizeSqInch", "double", 8, 64, 0x8582, 0, 5396},
          {0x7830, "Hydraulical_->failures.N1ReservoirLeak", "unsigned char", 1, 64, 0x1400, 0, 6306},
          {0x7831, "Hydraulical_->failures.N1EDPFail", "unsigned char", 1, 64, 0x1401, 0, 6307},
          {0x7832, "Hydraulical_->failures.N1SPUFail", "unsigned char", 1, 64, 0x1401, 0, 6308},
          {0x7833, "Hydraulical_->failures.N1ISOValveFail", "unsigned char", 1, 64, 0x1401, 0, 6309},
          {0x7834, "Hydraulical_->failures.N1PRIOValveFail", "unsigned char", 1, 64, 0x1401, 0, 6310},
          {0x7835, "Hydraulical_->failures.N2ReservoirLeak", "unsigned char", 1, 64, 0x1401, 0, 6312},
          {0x7836, "Hydraulical_->failures.N2EDPFail", "unsigned char", 1, 64, 0x1401, 0, 6313},
          {0x7837, "Hydraulical_->failures.N2ISOValveFail", "unsigned char", 1, 64, 0x1401, 0, 6315},
          {0x7838, "Hydraulical_->failures.N3ReservoirLeak", "unsigned char", 1, 64, 0x1401, 0, 6316},
          {0x7839, "Hydraulical_->failures.N3DCMPFail", "unsigned char", 1, 64, 0x1401, 0, 6317},
          {0x783A, "Hydraulical_->failures.PTUFail", "unsigned char", 1, 64, 0x1401, 0, 6311},
          {0x783B, "Hydraulical_->failures.handPumpFail", "unsigned char", 1, 64, 0x1401, 0, 6318},
          {0x783C, "Hydraulical_->failures.resetHydQuantity", "unsigned char", 1, 64, 0x1401, 0, 6319},
      });
  // The last id must lead to the live member inside this block, and the id after it must find
  // nothing, which marks the end of the table.
  EXPECT_EQ(d->header.Find(0x783C)->address, &d->failures.resetHydQuantity);
  EXPECT_EQ(d->header.Find(0x783D), nullptr);

  // A second call hands back the block as it is and builds nothing.
  const uint32_t table = d->header.table;
  // A marker that differs from the built-in 7.5708. If the second call filled the networks again,
  // the marker would be lost and the check below would fail.
  d->systemN1.Reservoir.Quantity = 1.0;
  EXPECT_EQ(GetHydraulicalSystemData(&reg_), d);
  EXPECT_EQ(reg_.count(), 2);
  EXPECT_EQ(+d->header.table, table);
  EXPECT_EQ(+d->systemN1.Reservoir.Quantity, 1.0);

  // Released here and not left to TearDown, so that the test can see both the count fall to zero
  // and the lookup by name come back null.
  ReleaseHydraulicalSystemData(&reg_);
  EXPECT_EQ(reg_.count(), 0);
  EXPECT_EQ(reg_.getObject("Hydraulical System data"), nullptr);
}

// Compares fields and not raw bytes, so a failure names the network, the node and the value that
// differs.
TEST_F(HydraulicalSystemDataTest, NetworksStartFromTheBuiltInNodeTables) {
  struct NodeRow {
    // Counts from 1, as in systemN1 to systemN3, while index counts nodes from 0.
    int network;
    int index;
    const char* name;
    uint8_t type;
    double head_psi, capacity, conductance_next, conductance_return, quantity;
  };
  // Rows follow the order of the nodes in memory, so moving a node in a network means renumbering
  // the rows after it. In this table type 1 marks the three reservoirs, type 3 the five nodes with
  // a non-zero head_psi, and type 2 the rest. Few nodes start with a quantity: the reservoirs,
  // PARK_BRAKES_ACT in network 2 and ISOL_VLV in network 3. Each network ends with its LEAKAGE
  // node.
  const NodeRow rows[] = {
      {1, 0, "Reservoir", 1, 0, 1000, 0.02, 0, 7.5708},
      {1, 1, "EDP", 3, 5500, 0.5, 0.02, 0, 0},
      {1, 2, "SPU", 3, 4000, 0.33, 0.015, 0, 0},
      {1, 3, "FSOV", 2, 0, 0.25, 0.02, 0, 0},
      {1, 4, "EDP_CHK_VLV", 2, 0, 0.25, 0.02, 0, 0},
      {1, 5, "SPU_CHK_VLV", 2, 0, 0.25, 0.01, 0.001, 0},
      {1, 6, "PRESS_RELIEF_VLV", 2, 0, 0.25, 0.01, 0, 0},
      {1, 7, "PRIO_VLV", 2, 0, 0.25, 0.01, 0, 0},
      {1, 8, "ISOL_VLV", 2, 0, 0.25, 0.01, 0, 0},
      {1, 9, "PTU_MOTOR", 2, 0, 0.25, 0.01, 0, 0},
      {1, 10, "INBD_ROLL_SPOILERS_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {1, 11, "NORM_BRAKES_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {1, 12, "LH_ELEVATOR_OUTBD_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {1, 13, "RH_ELEVATOR_OUTBD_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {1, 14, "RUDDER_LOWER_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {1, 15, "FLAPS_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {1, 16, "LEAKAGE", 2, 0, 1000, 0.01, 0, 0},
      {2, 0, "Reservoir", 1, 0, 1000, 0.02, 0, 11.3562},
      {2, 1, "EDP", 3, 5500, 0.5, 0.02, 0, 0},
      {2, 2, "PTU_PUMP", 3, 4500, 0.2, 0.015, 0, 0},
      {2, 3, "FSOV", 2, 0, 0.25, 0.02, 0, 0},
      {2, 4, "EDP_CHK_VLV", 2, 0, 0.25, 0.02, 0, 0},
      {2, 5, "PRESS_RELIEF_VLV", 2, 0, 0.25, 0.01, 0, 0},
      {2, 6, "PTU_PUMP_CHK_VLV", 2, 0, 0.25, 0.01, 0, 0},
      {2, 7, "ISOL_VLV", 2, 0, 0.25, 0.01, 0, 0},
      {2, 8, "ALT_LDG_SHUTOFF_VLV", 2, 0, 0.25, 0.01, 0, 0},
      {2, 9, "PBK_CHK_VLV", 2, 0, 0.25, 0.01, 0, 0},
      {2, 10, "ELEV_DRAIN_COMPENSATOR", 2, 0, 0.25, 0.01, 0, 0},
      {2, 11, "OUTBD_ROLL_SPOILERS_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {2, 12, "PARK_BRAKES_ACT", 2, 0, 0.25, 0.01, 0, 0.2},
      {2, 13, "LH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {2, 14, "RH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {2, 15, "RUDDER_UPPER_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {2, 16, "NOSE_STEERING_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {2, 17, "LDG_GEAR_ACT", 2, 0, 0.25, 0.01, 0, 0},
      {2, 18, "LEAKAGE", 2, 0, 1000, 0.01, 0, 0},
      {3, 0, "Reservoir", 1, 0, 1000, 0.01, 0, 1.987335},
      {3, 1, "DCMP", 3, 4000, 0.5, 0.01, 0, 0},
      {3, 2, "DCMP_CHK_VLV", 2, 0, 0.15, 0.01, 0, 0},
      {3, 3, "ISOL_VLV", 2, 0, 0.5, 0.01, 2.5e-07, 0.25},
      {3, 4, "LH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 2.5e-05, 0},
      {3, 5, "RH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 2.5e-05, 0},
      {3, 6, "LEAKAGE", 2, 0, 1000, 0.01, 0, 0},
  };
  const HydraulicalSystemData* d = GetHydraulicalSystemData(&reg_);
  ASSERT_NE(d, nullptr);
  // Kept in network order, because the loop below picks the array with row.network - 1.
  const std::vector<FluidNode> networks[] = {Nodes(d->systemN1), Nodes(d->systemN2), Nodes(d->systemN3)};
  // Fatal checks, since the loop makes no sense if a network has gained or lost nodes. A new node
  // changes the size here and needs a row in the table as well.
  ASSERT_EQ(networks[0].size(), 17u);
  ASSERT_EQ(networks[1].size(), 19u);
  ASSERT_EQ(networks[2].size(), 7u);
  // 43 rows in all. Without this, a node left out of the table would go unchecked while the test
  // still passed.
  ASSERT_EQ(std::size(rows), 17u + 19u + 7u);
  for (const NodeRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "N" << row.network << " node " << row.index << " " << row.name);
    // at() throws on an index past the end of the network, so a mistyped row fails and does not
    // read beyond the array.
    const FluidNode& node = networks[row.network - 1].at(row.index);
    // The name field is zero-padded to its end, not merely terminated.
    char expected_name[FluidNode::kNameChars] = {};
    // The name and its terminator must fit in kNameChars. The longest name in the table,
    // OUTBD_ROLL_SPOILERS_ACT, has 23 characters and so needs 24. The bytes after it keep the
    // zeros of the initializer.
    std::strcpy(expected_name, row.name);
    EXPECT_EQ(std::memcmp(node.Name, expected_name, sizeof expected_name), 0);
    // Unary plus copies a packed field out; gtest cannot bind a reference to it.
    EXPECT_EQ(+node.Type, +row.type);
    // The doubles are compared exactly, with no tolerance, so the table must give the very value
    // that the builder stores.
    EXPECT_EQ(+node.HeadPsi, row.head_psi);
    EXPECT_EQ(+node.Capacity, row.capacity);
    EXPECT_EQ(+node.ConductanceNext, row.conductance_next);
    EXPECT_EQ(+node.ConductanceReturn, row.conductance_return);
    EXPECT_EQ(+node.Quantity, row.quantity);
    // These five fields have no column in the table because they start at zero in every node.
    EXPECT_EQ(+node.DrivePercent, 0.0);
    EXPECT_EQ(+node.LeakSizeSqInch, 0.0);
    EXPECT_EQ(+node.Pressure, 0.0);
    EXPECT_EQ(+node.TemperatureC, 0.0);
    EXPECT_EQ(+node.Flow, 0.0);
  }
  // The systems reach nodes by member name: the members sit on their nodes.
  EXPECT_STREQ(d->systemN2.PARK_BRAKES_ACT.Name, "PARK_BRAKES_ACT");
  // 0.2 is unique to node 12 of network 2, so reading it through the member proves that the member
  // lies on that node. The check on ISOL_VLV does the same for node 3 of network 3 with 0.25.
  EXPECT_EQ(+d->systemN2.PARK_BRAKES_ACT.Quantity, 0.2);
  EXPECT_STREQ(d->systemN3.ISOL_VLV.Name, "ISOL_VLV");
  EXPECT_EQ(+d->systemN3.ISOL_VLV.Quantity, 0.25);
  EXPECT_STREQ(d->systemN1.LEAKAGE.Name, "LEAKAGE");
  EXPECT_STREQ(d->systemN2.LEAKAGE.Name, "LEAKAGE");
  EXPECT_STREQ(d->systemN3.LEAKAGE.Name, "LEAKAGE");
  // Everything outside the networks starts at zero.
  const auto* bytes = reinterpret_cast<const unsigned char*>(d);
  // Covers controls_ and outs_, bytes 0 to 70, which lie ahead of the first network.
  for (size_t i = 0; i < offsetof(HydraulicalSystemData, systemN1); ++i)
    EXPECT_EQ(bytes[i], 0) << "byte " << i;
  // Covers the failure flags, including the one without a descriptor, and stops at the header,
  // which the builder has filled.
  for (size_t i = offsetof(HydraulicalSystemData, failures); i < offsetof(HydraulicalSystemData, header); ++i)
    EXPECT_EQ(bytes[i], 0) << "byte " << i;
}
