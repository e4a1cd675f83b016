/*
 * Tests that GetAHRSSystemData builds the AHRS block once per CProp registry, with the expected
 * descriptor table and defaults. AhrsCatalogue writes the expected rows in id order through
 * CatalogueRows, which numbers them itself, and the test hands them to ExpectIcpTable beside the
 * block's real header. The test then reads the defaults, demands zero in the remaining bytes and
 * releases the block, which must empty the registry.
 */
#include "blocks/AHRSSystemData.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"

namespace {

// Byte distance from AHRS[0] to AHRS[1]. Offsets below are given for unit 0 and shifted by it, so
// powerOnTestProgress at 236 is at 271 + 236 = 507 in unit 1.
constexpr int kUnitSize = 271;

CatalogueRows AhrsCatalogue() {
  CatalogueRows r("AHRS_->", 0xa000);
  for (int unit = 0; unit < 2; ++unit) {
    const std::string u = "AHRS[" + std::to_string(unit) + "].";
    const int base = unit * kUnitSize;
    // Row takes the next free id, so the six rows of unit 0 use 0xa000 to 0xa005 and unit 1 has to
    // start at 0xa006; At fails the test if a row was dropped or added before it.
    r.At(unit == 0 ? 0xa000 : 0xa006).Row(u + "controls.DGSlewLeft_Switch_pressed", "unsigned char", 1, 32, 0x8, base);
    r.Row(u + "controls.DGSlewRight_Switch_pressed", "unsigned char", 1, 32, 0x9, base + 1);
    r.Row(u + "controls.AlignSwitchPressed", "unsigned char", 1, 32, 0x9, base + 3);
    r.Row(u + "outputs.alignIndicator", "unsigned char", 1, 32, 0x13, base + 224);
    r.Row(u + "outputs.slaveIndicator", "unsigned char", 1, 32, 0x13, base + 225);
    r.Row(u + "outputs.basicIndicator", "unsigned char", 1, 32, 0x13, base + 226);
  }
  r.At(0xa00c).Row("AHRS_mag_input_from_FS_rad", "double", 8, 0, 0x0, 552);
  r.At(0xa00d).Row("AHRS[0].sensors.speed_Roll", "double", 8, 32, 0x2, 28);
  r.Row("AHRS[0].sensors.speed_Pitch", "double", 8, 32, 0x1, 36);
  r.Row("AHRS[0].sensors.speed_Yaw", "double", 8, 32, 0x3, 44);
  for (int unit = 0; unit < 2; ++unit) {
    const std::string u = "AHRS[" + std::to_string(unit) + "].";
    const int base = unit * kUnitSize;
    const char* doubles[] = {"Pitch_rad", "Bank_rad", "THDG_rad", "accel_Long", "accel_Lat", "accel_Vert", "vSpeed",
                             "MHDG_rad"};
    // Paired by index with the names above and not evenly spaced: vSpeed ends at 220, where the
    // three validity bytes start, and MHDG_rad follows the indicator byte at 226.
    const int offsets[] = {116, 124, 132, 188, 196, 204, 212, 227};
    r.At(unit == 0 ? 0xa010 : 0xa01c);
    for (int i = 0; i < 8; ++i) r.Row(u + "outputs." + doubles[i], "double", 8, 0, 0x0, base + offsets[i]);
    r.Row(u + "outputs.att_Valid", "unsigned char", 1, 32, 0x0, base + 220);
    r.Row(u + "outputs.hdg_Valid", "unsigned char", 1, 32, 0x0, base + 221);
    r.Row(u + "outputs.vSpeed_Valid", "unsigned char", 1, 32, 0x0, base + 222);
    r.Row(u + "sensors", "struct AHRSSensorsType", 112, 0, 0x0, base + 4);
  }
  for (int unit = 0; unit < 2; ++unit) {
    const std::string u = "AHRS[" + std::to_string(unit) + "].";
    r.At(unit == 0 ? 0xa028 : 0xa02a).Row(u + "ext_failed", "unsigned char", 1, 32, 0x1000, unit * kUnitSize + 252);
    r.Row(u + "ext_flux_valve_fail", "unsigned char", 1, 32, 0x1000, unit * kUnitSize + 253);
  }
  for (int unit = 0; unit < 2; ++unit) {
    const std::string u = "AHRS[" + std::to_string(unit) + "].";
    const int base = unit * kUnitSize;
    r.At(unit == 0 ? 0xa02c : 0xa032).Row(u + "powerOnTestProgress", "int", 4, 64, 0x100, base + 236);
    r.Row(u + "OperationalTestProgress", "int", 4, 64, 0x100, base + 240);
    r.Row(u + "alignmentMode", "int", 4, 64, 0x100, base + 244);
    r.Row(u + "DG_mode", "unsigned char", 1, 64, 0x100, base + 249);
    r.Row(u + "SLAVE_mode", "unsigned char", 1, 64, 0x100, base + 250);
    r.Row(u + "BASIC_mode", "unsigned char", 1, 64, 0x100, base + 251);
  }
  // No row follows; this checks that the last one got 0xa037, which makes 0x38 = 56 rows.
  r.At(0xa038);
  return r;
}

}  // namespace

TEST(AHRSSystemData, IsCreatedOnceWithTheCataloguedDescriptorsAndUnitDefaults) {
  CProp reg;
  AHRSSystemData* d = GetAHRSSystemData(&reg);
  ASSERT_NE(d, nullptr);
  const IcpDescriptor* table = d->header.Table();
  EXPECT_EQ(GetAHRSSystemData(&reg), d);
  EXPECT_EQ(d->header.Table(), table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("AHRS System data"), d);
  EXPECT_EQ(reg.getObject("ICP AHRS System"), &d->header);

  const CatalogueRows catalogue = AhrsCatalogue();
  ASSERT_EQ(catalogue.rows().size(), 56u);
  ExpectIcpTable(d->header, d, sizeof *d, catalogue.rows());

  EXPECT_EQ(int32_t{d->AHRS[0].powerOnTestProgress}, 575);
  EXPECT_EQ(int32_t{d->AHRS[1].powerOnTestProgress}, 575);
  EXPECT_EQ(d->AHRS[0].sideIndex, 0);
  EXPECT_EQ(d->AHRS[1].sideIndex, 1) << "the last byte of each unit holds its index";
  // Unit 0's index byte at 270 is exempt too, although it is zero; 542 is 2 * 271, where the
  // 10-byte header follows the two units.
  ExpectZeroExcept(d, sizeof *d, {{236, 4}, {271 + 236, 4}, {270, 1}, {271 + 270, 1}, {542, 10}});
  ReleaseAHRSSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
