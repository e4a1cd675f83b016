/*
 * Checks the AFCS data block through a CProp registry: one block is created and then shared, its
 * descriptor table matches a hand-written catalogue, and its memory starts zeroed. The expected
 * rows are gathered in r in id order and compared with the block's header in one go. The zero
 * check needs a live block, so release comes last and must leave the registry empty.
 */
#include "blocks/AFCSSystemData.h"

#include <gtest/gtest.h>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"

TEST(AFCSSystemData, IsCreatedOnceZeroFilledWithTheCataloguedDescriptors) {
  CProp reg;
  AFCSSystemData* d = GetAFCSSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Saved before the second call, so a table rebuilt at another address shows up even if the block
  // pointer stays the same.
  const IcpDescriptor* table = d->header.Table();
  EXPECT_EQ(GetAFCSSystemData(&reg), d);
  EXPECT_EQ(d->header.Table(), table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("AFCS System data"), d);
  // The header is a member of the block, so this entry points inside the object registered above,
  // and releasing the block has to remove both.
  EXPECT_EQ(reg.getObject("ICP AFCS System"), &d->header);

  // Byte offsets of the two 114-byte FGM elements: 66 + 114 = 180, and the second ends at 294,
  // where autopitchDisconnect starts. A field in FGM[1] thus lies 114 bytes after its twin, as
  // ias_to_maintain does at 126 and 240.
  constexpr int kFgm1 = 66;
  constexpr int kFgm2 = 180;
  CatalogueRows r("AFCS_->", 0xb800);
  r.At(0xb800).Row("inputs.mode_button", "unsigned char", 1, 2, 0x88, 50);
  r.Row("inputs.GA_button", "unsigned char", 1, 2, 0x8b, 51);
  r.Row("inputs.AP_disengage", "unsigned char", 1, 2, 0xb, 52);
  r.At(0xb803).Row("inputs.TCS_button", "unsigned char", 1, 8, 0xa, 53);
  r.At(0xb804).Row("outputs.AP_engaged", "unsigned char", 1, 4, 0x92, 0);
  r.Row("outputs.YD_engaged", "unsigned char", 1, 4, 0x91, 1);
  r.At(0xb806).Row("outputs.HSISEL_side_indicator", "unsigned char", 1, 8, 0x13, 2);
  r.At(0xb807).Row("outputs.AP_diseng_indicator", "unsigned char", 1, 1, 0x13, 9);
  r.At(0xb808).Row("outputs", "struct AFCSOutputsType", 50, 32, 0x0, 0);
  r.At(0xb809).Row("inputs", "struct AFCSInputsType", 12, 32, 0x2, 50);
  r.At(0xb80a).Row("FGM[0]", "struct FGMType", 114, 16, 0x0, kFgm1);
  r.Row("FGM[1]", "struct FGMType", 114, 16, 0x1, kFgm2);
  r.At(0xb80c);
  {
    const char* lamps[] = {"AP_engaged_left_lt", "AP_engaged_right_lt", "YD_engaged_left_lt",
                           "YD_engaged_right_lt", "HSI_left_lt", "HSI_right_lt"};
    const uint16_t phases[] = {0, 1, 2, 3, 0, 1};
    // Offsets run on from 3 while the phase wraps after four lamps: i = 4 gives HSI_left_lt offset
    // 7 and 0x10 again.
    for (int i = 0; i < 6; ++i)
      r.Row(std::string("outputs.") + lamps[i], "unsigned char", 1, 2, static_cast<uint16_t>(0x10 + phases[i]),
            3 + i);
  }
  r.At(0xb812).Row("FGM[0].ias_to_maintain", "int", 4, 2, 0x202, kFgm1 + 60);
  r.Row("FGM[1].ias_to_maintain", "int", 4, 2, 0x203, kFgm2 + 60);
  r.At(0xb814).Row("FGM[0].current_vertcmd_pitch_dgr", "double", 8, 2, 0x202, 156);
  r.Row("FGM[1].current_vertcmd_pitch_dgr", "double", 8, 2, 0x203, 270);
  r.At(0xb816).Row("FGM[0].current_latcmd_bank_dgr", "double", 8, 2, 0x202, 132);
  r.Row("FGM[1].current_latcmd_bank_dgr", "double", 8, 2, 0x203, 246);
  r.At(0xb818).Row("FGM[0].current_vertcmd_vspeed", "int", 4, 2, 0x202, 164);
  r.Row("FGM[1].current_vertcmd_vspeed", "int", 4, 2, 0x202, 278);
  r.At(0xb81a).Row("autopitchDisconnect", "unsigned char", 1, 16, 0x600, 294);
  r.Row("pitchChannelFSIDisconnect", "unsigned char", 1, 16, 0x600, 295);
  r.Row("rollChannelFSIDisconnect", "unsigned char", 1, 16, 0x600, 296);
  r.At(0xb81d).Row("FGM[0].current_lat_mode", "unsigned char", 1, 16, 0x200, 102);
  r.Row("FGM[1].current_lat_mode", "unsigned char", 1, 16, 0x201, 216);
  r.At(0xb81f).Row("QTG_AP_limits_force_OFF", "unsigned char", 1, 32, 0x202, 297);
  r.Row("QTG_YD_force_OFF", "unsigned char", 1, 32, 0x203, 298);
  r.At(0xb821).Row("failure", "unsigned short", 2, 64, 0x1000, 62);
  r.At(0xb822).Row("FGM[0].failed", "unsigned char", 1, 64, 0x202, 99);
  r.Row("FGM[1].failed", "unsigned char", 1, 64, 0x203, 213);
  r.At(0xb824).Row("sc_pitchwheel_data", "float", 4, 8, 0xc80, 315);
  // Rows follow catalogue order, not offset order: this field at 324 precedes the one at 320.
  r.Row("sc_FD_lat_data", "float", 4, 8, 0xc81, 324);
  r.Row("sc_FD_vert_data", "float", 4, 8, 0xc82, 320);
  // Excluded (0x8000) from the start, before any collection.
  r.At(0xb827).Row("FGM[0].current_vert_mode", "unsigned char", 1, 64, 0x8c80, 112);
  r.Row("FGM[1].current_vert_mode", "unsigned char", 1, 64, 0x8c80, 226);
  r.At(0xb829).Row("FGM[0].ALTSEL_armed", "unsigned char", 1, 64, 0x782, 121);
  r.Row("FGM[1].ALTSEL_armed", "unsigned char", 1, 64, 0x782, 235);
  r.At(0xb82b).Row("outputs.FGMMaster", "unsigned char", 1, 64, 0x802, 37);
  r.At(0xb82c);
  ExpectIcpTable(d->header, d, sizeof *d, r.rows());

  // The exempt 10 bytes from 300 fall between the catalogued fields at 298 and 315, so every field
  // listed above must still read zero.
  ExpectZeroExcept(d, sizeof *d, {{300, 10}});  // no defaults
  // One release undoes both Get calls, so callers are not counted.
  ReleaseAFCSSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
