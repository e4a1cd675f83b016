/*
 * Checks that GetAntiiceSystemData creates a zero-filled block with 66 descriptors, ids 0x4800 to
 * 0x4841, and returns that block again on a later call. The test goes through the block's life in
 * one registry: create, compare the descriptors, look up ids at the end of the table, scan the
 * bytes before the header, call again, release. The order matters, since the scan has to see the
 * block as the first call left it, and nothing may read through d after the release.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "blocks/AntiiceSystemData.h"
#include "framework/CProp.h"
#include "tests/support/IcpTableCheck.h"

TEST(AntiiceSystemData, IsCreatedOnceZeroFilledWithItsDescriptors) {
  CProp reg;
  AntiiceSystemData* d = GetAntiiceSystemData(&reg);
  // ASSERT_NE ends the test here on null, because the lines below read through d; the EXPECT
  // checks carry on after a failure.
  ASSERT_NE(d, nullptr);
  // One entry for the block and one for its header, each under its own name.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Antiice System data"), d);
  // The second entry points into the block and not to a separate object: the header is a member of
  // d, so it shares the block's storage and must not be freed by itself.
  EXPECT_EQ(reg.getObject("ICP Antiice System"), &d->header);
  // Each row gives id, name, type, size, rate, flags, alt_size and byte offset. Ids rise by one
  // while offsets do not: alt_Wiper_sw at offset 12 has id 0x4825, after deicepressure_R_psi at
  // offset 50. Fields are packed without padding, so mistLevelAmbient, 2 bytes at 243, is followed
  // by a double at 245, and the last row ends at 263 + 8 = 271. Changing a field's size in the
  // block moves the offsets behind it.
  ExpectIcpTable(
      d->header, d, sizeof *d,
      {
          {0x4800, "Antiice_->failures.in_ice_condition", "unsigned char", 1, 64, 0x1000, 0, 0},
          {0x4801, "Antiice_->controls.L_PitotHeat_SW", "unsigned char", 1, 64, 0x0008, 0, 1},
          {0x4802, "Antiice_->controls.R_PitotHeat_SW", "unsigned char", 1, 64, 0x0008, 0, 2},
          {0x4803, "Antiice_->controls.airframe_mode_select_sw", "unsigned char", 1, 64, 0x0008, 0, 3},
          {0x4804, "Antiice_->controls.airframe_manual_select_sw", "unsigned char", 1, 64, 0x0008, 0, 4},
          {0x4805, "Antiice_->controls.prop_timer_sw", "unsigned char", 1, 64, 0x0008, 0, 5},
          {0x4806, "Antiice_->controls.engine_intake_sw_1", "unsigned char", 1, 64, 0x0008, 0, 6},
          {0x4807, "Antiice_->controls.engine_intake_sw_2", "unsigned char", 1, 64, 0x0008, 0, 7},
          {0x4808, "Antiice_->controls.boot_air_sw", "unsigned char", 1, 64, 0x0009, 0, 8},
          {0x4809, "Antiice_->controls.stby_pitot_static_sw", "unsigned char", 1, 64, 0x0009, 0, 9},
          {0x480A, "Antiice_->controls.Windshield_heat_sw", "unsigned char", 1, 64, 0x0009, 0, 10},
          {0x480B, "Antiice_->controls.Wiper_sw", "unsigned char", 1, 64, 0x0009, 0, 11},
          {0x480C, "Antiice_->controls.plt_side_wdo_ht_sw", "unsigned char", 1, 64, 0x0009, 0, 13},
          {0x480D, "Antiice_->outputs.boot_inflation_L_lt[0]", "unsigned char", 1, 16, 0x0011, 0, 17},
          {0x480E, "Antiice_->outputs.boot_inflation_L_lt[1]", "unsigned char", 1, 16, 0x0012, 0, 18},
          {0x480F, "Antiice_->outputs.boot_inflation_L_lt[2]", "unsigned char", 1, 16, 0x0012, 0, 19},
          {0x4810, "Antiice_->outputs.boot_inflation_L_lt[3]", "unsigned char", 1, 16, 0x0012, 0, 20},
          {0x4811, "Antiice_->outputs.boot_inflation_L_lt[4]", "unsigned char", 1, 16, 0x0012, 0, 21},
          {0x4812, "Antiice_->outputs.boot_inflation_L_lt[5]", "unsigned char", 1, 16, 0x0012, 0, 22},
          {0x4813, "Antiice_->outputs.boot_inflation_L_lt[6]", "unsigned char", 1, 16, 0x0012, 0, 23},
          {0x4814, "Antiice_->outputs.boot_inflation_R_lt[0]", "unsigned char", 1, 16, 0x0012, 0, 24},
          {0x4815, "Antiice_->outputs.boot_inflation_R_lt[1]", "unsigned char", 1, 16, 0x0012, 0, 25},
          {0x4816, "Antiice_->outputs.boot_inflation_R_lt[2]", "unsigned char", 1, 16, 0x0012, 0, 26},
          {0x4817, "Antiice_->outputs.boot_inflation_R_lt[3]", "unsigned char", 1, 16, 0x0012, 0, 27},
          {0x4818, "Antiice_->outputs.boot_inflation_R_lt[4]", "unsigned char", 1, 16, 0x0013, 0, 28},
          {0x4819, "Antiice_->outputs.boot_inflation_R_lt[5]", "unsigned char", 1, 16, 0x0013, 0, 29},
          {0x481A, "Antiice_->outputs.boot_inflation_R_lt[6]", "unsigned char", 1, 16, 0x0013, 0, 30},
          {0x481B, "Antiice_->outputs.engine_intake_L_OPN_lt", "unsigned char", 1, 16, 0x0013, 0, 33},
          {0x481C, "Antiice_->outputs.engine_intake_L_HTR_lt", "unsigned char", 1, 16, 0x0013, 0, 34},
          {0x481D, "Antiice_->outputs.engine_intake_L_CLOSED_lt", "unsigned char", 1, 16, 0x0013, 0, 35},
          {0x481E, "Antiice_->outputs.engine_intake_R_OPN_lt", "unsigned char", 1, 16, 0x0013, 0, 36},
          {0x481F, "Antiice_->outputs.engine_intake_R_HTR_lt", "unsigned char", 1, 16, 0x0013, 0, 37},
          {0x4820, "Antiice_->outputs.engine_intake_R_CLOSED_lt", "unsigned char", 1, 16, 0x0013, 0, 38},
          {0x4821, "Antiice_->outputs.prop_advisory_L_lt", "unsigned char", 1, 16, 0x0010, 0, 31},
          {0x4822, "Antiice_->outputs.prop_advisory_R_lt", "unsigned char", 1, 16, 0x0010, 0, 32},
          {0x4823, "Antiice_->outputs.deicepressure_L_psi", "unsigned char", 1, 16, 0x0010, 0, 49},
          {0x4824, "Antiice_->outputs.deicepressure_R_psi", "unsigned char", 1, 16, 0x0010, 0, 50},
          {0x4825, "Antiice_->controls.alt_Wiper_sw", "unsigned char", 1, 64, 0x0008, 0, 12},
          {0x4826, "Antiice_->controls.plt_wdo_demist_lever", "unsigned char", 1, 64, 0x0008, 0, 16},
          {0x4827, "Antiice_->outputs.icingLevelAmbient", "double", 8, 64, 0x0080, 0, 75},
          {0x4828, "Antiice_->outputs.icingLevelWingL", "double", 8, 64, 0x0080, 0, 83},
          {0x4829, "Antiice_->outputs.icingLevelWingR", "double", 8, 64, 0x0080, 0, 91},
          {0x482A, "Antiice_->outputs.icingLevelEngineIntakeL", "double", 8, 64, 0x0080, 0, 99},
          {0x482B, "Antiice_->outputs.icingLevelEngineIntakeR", "double", 8, 64, 0x0080, 0, 107},
          {0x482C, "Antiice_->outputs.icingLevelPropL", "double", 8, 64, 0x0080, 0, 115},
          {0x482D, "Antiice_->outputs.icingLevelPropR", "double", 8, 64, 0x0081, 0, 123},
          {0x482E, "Antiice_->outputs.icingLevelElevL", "double", 8, 64, 0x0081, 0, 131},
          {0x482F, "Antiice_->outputs.icingLevelElevR", "double", 8, 64, 0x0081, 0, 139},
          {0x4830, "Antiice_->outputs.icingLevelWindshield", "double", 8, 64, 0x0081, 0, 147},
          {0x4831, "Antiice_->outputs.icingLevelPltSideWdo", "double", 8, 64, 0x0081, 0, 155},
          {0x4832, "Antiice_->outputs.icingLevelCpltSideWdo", "double", 8, 64, 0x0081, 0, 163},
          {0x4833, "Antiice_->outputs.enginePrecipitationAccumul_L", "double", 8, 64, 0x0082, 0, 171},
          {0x4834, "Antiice_->outputs.enginePrecipitationAccumul_R", "double", 8, 64, 0x0082, 0, 179},
          {0x4835, "Antiice_->outputs.icingLevelEngineDoorL", "double", 8, 64, 0x0082, 0, 187},
          {0x4836, "Antiice_->outputs.icingLevelEngineDoorR", "double", 8, 64, 0x0082, 0, 195},
          {0x4837, "Antiice_->outputs.icingLevelPitotTubeL", "double", 8, 64, 0x0082, 0, 203},
          {0x4838, "Antiice_->outputs.icingLevelPitotTubeR", "double", 8, 64, 0x0082, 0, 211},
          {0x4839, "Antiice_->outputs.icingLevelPitotTubeSby", "double", 8, 64, 0x0083, 0, 219},
          {0x483A, "Antiice_->outputs.icingLevelAlphaSensorL", "double", 8, 64, 0x0083, 0, 227},
          {0x483B, "Antiice_->outputs.icingLevelAlphaSensorR", "double", 8, 64, 0x0083, 0, 235},
          {0x483C, "Antiice_->outputs.mistLevelAmbient", "short", 2, 64, 0x0083, 0, 243},
          {0x483D, "Antiice_->outputs.mistLevelWindshield", "double", 8, 64, 0x0083, 0, 245},
          {0x483E, "Antiice_->outputs.WindshieldDemistOperating", "unsigned char", 1, 64, 0x0083, 0, 253},
          {0x483F, "Antiice_->outputs.mistLevelPilotWdo", "double", 8, 64, 0x0083, 0, 254},
          {0x4840, "Antiice_->outputs.PilotWdoDemistOperating", "unsigned char", 1, 64, 0x0083, 0, 262},
          {0x4841, "Antiice_->outputs.mistLevelCopilotWdo", "double", 8, 64, 0x0083, 0, 263},
      });
  // Looks up the last id and compares the result with the member's own address, which ties the row
  // to the real field and not just to the number 263.
  EXPECT_EQ(d->header.Find(0x4841)->address, &d->outputs.mistLevelCopilotWdo);
  // The first id past the table, 0x4800 + 66 = 0x4842, has to give null and not the nearest row.
  EXPECT_EQ(d->header.Find(0x4842), nullptr);

  const auto* bytes = reinterpret_cast<const unsigned char*>(d);
  // Covers bytes that no row describes, such as offsets 14 and 15, and stops at the header because
  // the builder fills that in. The index in the message tells which byte failed.
  for (size_t i = 0; i < offsetof(AntiiceSystemData, header); ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;

  // Kept as the 32-bit value the header holds. If the second call built the table again, a changed
  // value here could show it, while the block's address alone could stay the same.
  const uint32_t table = d->header.table;
  EXPECT_EQ(GetAntiiceSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(+d->header.table, table);

  // Release takes the registry, not d, and has to remove both entries: the count goes from 2 to 0.
  ReleaseAntiiceSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
