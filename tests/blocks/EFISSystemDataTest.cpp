/*
 * Holds the expected EFIS descriptor catalogue as code and compares the table a freshly built
 * block carries with it. The catalogue is generated row by row in id order, with loops where
 * units, registers, overlay rows or path chunks repeat. Two more tests look at what the catalogue
 * does not show: the state bytes the overlay rows are tested through, and the default values of
 * the block.
 */
#include "blocks/EFISSystemData.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"

namespace {

// Record 0 starts the block, so this is also the size of one record: a field of unit 1 lies 172
// bytes after the same field of unit 0.
constexpr int kUnit1 = 172;  // block offset of ARCDUs[1]

// Offsets inside an ARCDU record.
constexpr int kCntrlSoundVolume = 3;
// Sixteen two-byte volumes come first: 3 + 16 * 2 = 35. The sixteen one-byte entries here then end
// at 51, where cntrl_mode begins.
constexpr int kCntrlSoundVolumeAct = 35;
constexpr int kSoundVolumeAct = 74;

// The register list of the catalogue, with each register's array index.
struct Register {
  // Suffix of the ARCDU_SOUND_REG_ constant as it appears in the descriptor name.
  const char* name;
  // Position in the volume arrays, independent of the position in the list below.
  int index;
};
// List order decides the ids and index decides the addresses, and the two differ: ADF1 and ADF2
// come last here but hold entries 4 and 5. Entries 0 and 2 of the sixteen have no row, so a run is
// fourteen ids long.
const Register kRegisters[] = {
    {"VHF1", 1},     {"VHF2", 3},     {"HF", 6},    {"AUX1", 7},  {"AUX2", 8},  {"SERV_INT", 9}, {"VORILS1", 10},
    {"VORILS2", 11}, {"DME1", 12},    {"DME2", 13}, {"SPKR", 14}, {"MKR", 15},  {"ADF1", 4},     {"ADF2", 5},
};

// Adds one row per register for one array of one unit, numbered on from the id set by the caller's
// At. For example VHF2 of cntrl_sound_volume in unit 1 lies at 172 + 3 + 3 * 2 = 181.
void RegisterRun(CatalogueRows& r, int unit, const char* array, const char* type, uint16_t element_size,
                 uint8_t rate, uint16_t flags, int array_offset) {
  for (const Register& reg : kRegisters)
    r.Row("ARCDUs[" + std::to_string(unit) + "]." + array + "[ARCDU_SOUND_REG_" + reg.name + "]", type, element_size,
          rate, flags, unit * kUnit1 + array_offset + reg.index * element_size);
}

// The catalogue of "ICP EFIS System", transcribed in id order.
CatalogueRows EfisCatalogue() {
  CatalogueRows r("EFISdata_->", 0x3000);
  r.At(0x3000).Row("PFD1_", "struct EFIS_PFD_DataType", 12, 4, 0x0, 344);
  r.At(0x3001).Row("MFD1_", "struct EFIS_MFD_DataType", 20, 4, 0x0, 356);
  r.At(0x3002).Row("ED_", "struct EFIS_ED_DataType", 8, 4, 0x1, 376);
  // This int sits at an odd offset, directly after the last seven-byte display record (458 + 7 =
  // 465), so the block is packed and the field is not aligned.
  r.At(0x3003).Row("ED_ADC_source", "int", 4, 4, 0x2, 465);
  r.At(0x3004).Row("PFD2_", "struct EFIS_PFD_DataType", 12, 4, 0x0, 384);
  r.At(0x3005).Row("MFD2_", "struct EFIS_MFD_DataType", 20, 4, 0x0, 396);
  r.At(0x3006);
  {
    const char* names[] = {"OHD_", "CLD_", "STBY_", "ARCDU1_", "ARCDU2_"};
    const uint16_t phases[] = {1, 1, 1, 2, 2};
    // Seven bytes a record gives 416, 423, 430, 437 and 444. Two more records of this size follow
    // at 451 and 458 but have no row in the catalogue.
    for (int i = 0; i < 5; ++i) r.Row(names[i], "struct EFISDisplayDataType", 7, 4, phases[i], 416 + 7 * i);
  }
  r.At(0x300b).Row("TimerThreadTimer", "unsigned long", 4, 2, 0x0, 602);
  r.At(0x300c).Row("ARCDUs[0]", "struct ARCDU_type", 172, 8, 0x2, 0).Row("ARCDUs[1]", "struct ARCDU_type", 172, 8, 0x3, 172);
  for (int unit = 0; unit < 2; ++unit) {
    const std::string u = "ARCDUs[" + std::to_string(unit) + "].";
    const int base = unit * kUnit1;
    // Four ids per unit, so unit 1 starts at 0x3012; its cntrl_mode is at 172 + 51 = 223.
    r.At(unit == 0 ? 0x300e : 0x3012).Row(u + "cntrl_mode", "unsigned char", 1, 4, 0x8, base + 51);
    r.Row(u + "cntrl_sidekey_input", "unsigned char", 1, 1, 0x9, base + 52);
    r.Row(u + "cntrl_tune_small", "signed char", 1, 4, 0xa, base + 56);
    r.Row(u + "cntrl_tune_large", "signed char", 1, 4, 0xb, base + 57);
  }
  r.At(0x3016).Row("HDG_L_bug_delta", "signed char", 1, 4, 0xa, 1038);
  r.Row("CRS_L_bug_delta", "signed char", 1, 4, 0xa, 1039);
  r.Row("dh_mda_L_delta", "signed char", 1, 4, 0xa, 1040);
  r.Row("speed_bugs_L_delta", "signed char", 1, 4, 0x2, 1041);
  // Offset 1042 has no row, and neither has 1052 on the right side. Offsets 1046 and 1047 are
  // listed much later, at 0x3043, so these offsets cannot be generated by counting up.
  r.At(0x301a).Row("mda_dh_L_switch_pressed", "unsigned char", 1, 4, 0xb, 1043);
  r.At(0x301b).Row("bug_selector_knob_L_pressed", "unsigned char", 1, 2, 0x83, 1044);
  r.At(0x301c).Row("NAVSource_L_bug_delta", "signed char", 1, 4, 0x3, 1045);
  r.Row("HDG_R_bug_delta", "signed char", 1, 4, 0x8, 1048);
  r.Row("CRS_R_bug_delta", "signed char", 1, 4, 0x8, 1049);
  r.Row("dh_mda_R_delta", "signed char", 1, 4, 0x8, 1050);
  r.Row("speed_bugs_R_delta", "signed char", 1, 4, 0x0, 1051);
  r.At(0x3021).Row("mda_dh_R_switch_pressed", "unsigned char", 1, 4, 0x9, 1053);
  r.At(0x3022).Row("bug_selector_knob_R_pressed", "unsigned char", 1, 2, 0x81, 1054);
  r.At(0x3023).Row("NAVSource_R_bug_delta", "signed char", 1, 4, 0x1, 1055);
  r.At(0x3024);
  {
    const char* names[] = {"MFD1_page_selector",     "MFD2_page_selector",     "EFIS_atthdg_source_selector",
                           "EFIS_adc_source_selector", "ELECSYS_button_pressed", "ENGSYS_button_pressed",
                           "FUELSYS_button_pressed", "DOORSSYS_button_pressed", "ALLSYS_button_pressed",
                           "TEST_button_pressed"};
    // Ten single bytes at 586 to 595, ending just before the two-byte brightness at 596.
    for (int i = 0; i < 10; ++i) r.Row(std::string("ESCP_controls.") + names[i], "unsigned char", 1, 16, 0x8, 586 + i);
  }
  r.At(0x302e).Row("ESCP_controls.ED_Brightness", "unsigned short", 2, 16, 0x8, 596);
  r.At(0x302f).Row("EFCP_controls1.brg1_selector", "unsigned char", 1, 16, 0x8, 558);
  r.Row("EFCP_controls1.brg2_selector", "unsigned char", 1, 16, 0x8, 559);
  r.At(0x3031).Row("EFCP_controls1.button_TCAS_pressed", "unsigned char", 1, 2, 0x8, 560);
  r.Row("EFCP_controls1.button_WXTERR_pressed", "unsigned char", 1, 2, 0x4008, 561);
  r.Row("EFCP_controls1.button_DATA_pressed", "unsigned char", 1, 2, 0x8, 562);
  r.Row("EFCP_controls1.button_FORMAT_pressed", "unsigned char", 1, 2, 0x400a, 563);
  r.At(0x3035).Row("EFCP_controls1.PFD_brightness", "unsigned short", 2, 16, 0x8, 564);
  r.Row("EFCP_controls1.MFD_brightness", "unsigned short", 2, 16, 0x8, 566);
  r.Row("EFCP_controls1.WXTERR_Brightness", "unsigned short", 2, 16, 0x8, 568);
  r.At(0x3038).Row("EFCP_controls1.range_selector", "unsigned char", 1, 16, 0x8, 570);
  r.At(0x3039).Row("EFCP_controls2.brg1_selector", "unsigned char", 1, 16, 0x8, 572);
  r.Row("EFCP_controls2.brg2_selector", "unsigned char", 1, 16, 0x8, 573);
  // The second panel is not a copy of the first: its TCAS, WXTERR and DATA buttons have rate 16
  // where the first panel has 2, and only FORMAT has 2 in both. Folding the two panels into one
  // loop would lose that.
  r.Row("EFCP_controls2.button_TCAS_pressed", "unsigned char", 1, 16, 0x8, 574);
  r.Row("EFCP_controls2.button_WXTERR_pressed", "unsigned char", 1, 16, 0x4008, 575);
  r.Row("EFCP_controls2.button_DATA_pressed", "unsigned char", 1, 16, 0x8, 576);
  r.At(0x303e).Row("EFCP_controls2.button_FORMAT_pressed", "unsigned char", 1, 2, 0x400a, 577);
  r.At(0x303f).Row("EFCP_controls2.PFD_brightness", "unsigned short", 2, 16, 0x8, 578);
  r.Row("EFCP_controls2.MFD_brightness", "unsigned short", 2, 16, 0x8, 580);
  r.Row("EFCP_controls2.WXTERR_Brightness", "unsigned short", 2, 16, 0x8, 582);
  r.At(0x3042).Row("EFCP_controls2.range_selector", "unsigned char", 1, 16, 0x8, 584);
  r.At(0x3043).Row("sel_altitude_bug_delta", "signed char", 1, 4, 0xb, 1046);
  r.Row("sel_pitch_bug_delta", "signed char", 1, 4, 0x9, 1047);
  // Covers all the bugs fields at once, from 469 up to 558, where EFCP_controls1 starts. Many of
  // the same fields get a descriptor of their own from 0x3159 on.
  r.At(0x3045).Row("bugs", "struct EFISBugsPositionsType", 89, 4, 0x2, 469);
  // Each overlay is 75 rows of 104 bytes followed by its two state bytes: 1062 + 7800 = 8862 for
  // ready and 8863 for force-clear. The second overlay begins at 8864 and ends the same way at
  // 16664 and 16665.
  r.At(0x3046).Row("MFD1Overlay.MFD_overlay_sections_rdy", "unsigned char", 1, 4, 0x0, 8862);
  r.Row("MFD2Overlay.MFD_overlay_sections_rdy", "unsigned char", 1, 4, 0x2, 16664);
  r.At(0x3048).Row("MFD1Overlay.MFD_overlay_forceclear", "unsigned char", 1, 4, 0x0, 8863);
  r.Row("MFD2Overlay.MFD_overlay_forceclear", "unsigned char", 1, 4, 0x2, 16665);
  r.At(0x304a);
  // Rows 0 to 74 take 75 ids, which leads from 0x304a to 0x3095 and, for the second overlay, on to
  // 0x30e0. The trailing 2 is the size of the state bytes these rows are tested through. The blank
  // before the bracket belongs to the name.
  for (int row = 0; row <= 74; ++row)
    r.Row("MFD1Overlay.MFD_overlay_sections [" + std::to_string(row) + "]", "unsigned char [104]", 104, 4, 0x0,
          1062 + 104 * row, 2);
  r.At(0x3095);
  for (int row = 0; row <= 74; ++row)
    r.Row("MFD2Overlay.MFD_overlay_sections [" + std::to_string(row) + "]", "unsigned char [104]", 104, 4, 0x2,
          8864 + 104 * row, 2);
  r.At(0x30e0).Row("ARCDUs[0].cntrl_key_pressed", "unsigned char", 1, 1, 0x8, 55);
  r.Row("ARCDUs[1].cntrl_key_pressed", "unsigned char", 1, 1, 0xa, 227);
  r.At(0x30e2).Row("ADF_1khz", "unsigned char [2]", 2, 16, 0x3, 16666);
  r.At(0x30e3).Row("ARCDUs[0].arcdu_MIC_selector_cntr", "unsigned char", 1, 32, 0x8, 164);
  r.Row("ARCDUs[1].arcdu_MIC_selector_cntr", "unsigned char", 1, 32, 0x9, 336);
  r.At(0x30e5).Row("ARCDUs[0].radio_channel_editing", "unsigned char", 1, 16, 0x10, 162);
  r.Row("ARCDUs[0].N_channel_editing", "unsigned char", 1, 16, 0x11, 163);
  // Same field and address as the row before, with another id and other flags. Both must stay, as
  // dropping one would move every later id; unit 1 has the same pair.
  r.Row("ARCDUs[0].N_channel_editing", "unsigned char", 1, 16, 0x12, 163);
  r.At(0x30e8).Row("ARCDUs[1].radio_channel_editing", "unsigned char", 1, 16, 0x13, 334);
  r.Row("ARCDUs[1].N_channel_editing", "unsigned char", 1, 16, 0x10, 335);
  r.Row("ARCDUs[1].N_channel_editing", "unsigned char", 1, 16, 0x11, 335);
  for (int unit = 0; unit < 2; ++unit) {
    const std::string u = "ARCDUs[" + std::to_string(unit) + "].";
    const int base = unit * kUnit1;
    r.At(unit == 0 ? 0x30eb : 0x30ee).Row(u + "arcu_NORM_EMER_sw", "unsigned char", 1, 32, 0xa, base + 166);
    r.Row(u + "arcu_BOOM_MASK_sw", "unsigned char", 1, 32, 0xb, base + 167);
    r.Row(u + "arcu_HOT_MIC_sw", "unsigned char", 1, 32, 0x8, base + 168);
  }
  r.At(0x30f1);
  // Fourteen registers a run, so the four runs start at 0x30f1, 0x30ff, 0x310d and 0x311b and end
  // just before 0x3129.
  RegisterRun(r, 0, "cntrl_sound_volume", "unsigned short", 2, 32, 0x8, kCntrlSoundVolume);
  r.At(0x30ff);
  RegisterRun(r, 0, "cntrl_sound_volume_act", "unsigned char", 1, 32, 0x8, kCntrlSoundVolumeAct);
  r.At(0x310d);
  RegisterRun(r, 1, "cntrl_sound_volume", "unsigned short", 2, 32, 0x8, kCntrlSoundVolume);
  r.At(0x311b);
  RegisterRun(r, 1, "cntrl_sound_volume_act", "unsigned char", 1, 32, 0xa, kCntrlSoundVolumeAct);
  // Id order is not memory order here. In the record the standby values lie as nav at 94, adf at
  // 98, com at 102 and the code at 108, while the ids go com, nav, adf, code.
  r.At(0x3129).Row("ARCDUs[0].stby_freq_com[0]", "unsigned short", 2, 32, 0x800, 102);
  r.Row("ARCDUs[0].stby_freq_com[1]", "unsigned short", 2, 32, 0x801, 104);
  r.Row("ARCDUs[0].stby_freq_com[2]", "unsigned short", 2, 32, 0x812, 106);
  r.At(0x312c).Row("ARCDUs[1].stby_freq_com[0]", "unsigned short", 2, 32, 0x810, 274);
  r.Row("ARCDUs[1].stby_freq_com[1]", "unsigned short", 2, 32, 0x811, 276);
  r.Row("ARCDUs[1].stby_freq_com[2]", "unsigned short", 2, 32, 0x812, 278);
  r.At(0x312f).Row("ARCDUs[0].stby_freq_nav[0]", "unsigned short", 2, 32, 0x800, 94);
  r.Row("ARCDUs[0].stby_freq_nav[1]", "unsigned short", 2, 32, 0x801, 96);
  r.At(0x3131).Row("ARCDUs[1].stby_freq_nav[0]", "unsigned short", 2, 32, 0x802, 266);
  r.Row("ARCDUs[1].stby_freq_nav[1]", "unsigned short", 2, 32, 0x803, 268);
  r.At(0x3133).Row("ARCDUs[0].stby_freq_adf[0]", "unsigned short", 2, 32, 0x800, 98);
  r.Row("ARCDUs[0].stby_freq_adf[1]", "unsigned short", 2, 32, 0x801, 100);
  r.At(0x3135).Row("ARCDUs[1].stby_freq_adf[0]", "unsigned short", 2, 32, 0x802, 270);
  r.Row("ARCDUs[1].stby_freq_adf[1]", "unsigned short", 2, 32, 0x803, 272);
  r.At(0x3137).Row("ARCDUs[0].stby_atc_code", "unsigned short", 2, 32, 0x800, 108);
  r.Row("ARCDUs[1].stby_atc_code", "unsigned short", 2, 32, 0x800, 280);
  r.At(0x3139);
  RegisterRun(r, 0, "sound_volume_act", "unsigned char", 1, 64, 0x880, kSoundVolumeAct);
  r.At(0x3147);
  RegisterRun(r, 1, "sound_volume_act", "unsigned char", 1, 64, 0x882, kSoundVolumeAct);
  // The whole sixteen-byte array of unit 1, at 172 + 74 = 246. It overlaps the fourteen single
  // rows just before it and also takes in entries 0 and 2, which they leave out. Unit 0 has no
  // such row.
  r.At(0x3155).Row("ARCDUs[1].sound_volume_act", "unsigned char [16]", 16, 64, 0x883, 246);
  r.At(0x3156).Row("PFD_Units_SW", "unsigned char", 1, 32, 0xa, 21066);
  r.At(0x3157).Row("altitudeAlertStatus", "unsigned char", 1, 16, 0x2, 16668);
  r.At(0x3158).Row("STBY_QNH", "float", 4, 16, 0x802, 16670);
  r.At(0x3159).Row("bugs.debug_IAS_V1_bug", "int", 4, 16, 0xc80, 469);
  r.Row("bugs.debug_IAS_VR_bug", "int", 4, 16, 0xc81, 473);
  r.Row("bugs.debug_IAS_V2_bug", "int", 4, 16, 0xc82, 477);
  r.Row("bugs.ref_bug_L_1_kts", "int", 4, 16, 0xc83, 497);
  r.Row("bugs.ref_bug_L_2_kts", "int", 4, 16, 0xc80, 501);
  r.At(0x315e).Row("bugs.speed_bug_selector_L", "unsigned char", 1, 16, 0x480, 513);
  // From here the ids follow neither the offsets nor one flag pattern, so each row is spelled out:
  // dh_L at 489 comes before HDG_L_bug at 481.
  r.At(0x315f).Row("bugs.dh_L", "int", 4, 16, 0xc81, 489);
  r.Row("bugs.mda_L", "int", 4, 16, 0xc82, 493);
  r.Row("bugs.HDG_L_bug", "int", 4, 16, 0xc82, 481);
  r.Row("bugs.CRS_L_bug", "int", 4, 16, 0xc82, 485);
  r.Row("bugs.NAVSource_L_bug", "int", 4, 16, 0xc82, 505);
  r.Row("bugs.ref_bug_R_1_kts", "int", 4, 16, 0xc83, 530);
  r.Row("bugs.ref_bug_R_2_kts", "int", 4, 16, 0xc80, 534);
  r.At(0x3166).Row("bugs.speed_bug_selector_R", "unsigned char", 1, 16, 0x480, 550);
  r.At(0x3167).Row("bugs.dh_R", "int", 4, 16, 0xc81, 522);
  r.Row("bugs.mda_R", "int", 4, 16, 0xc82, 526);
  r.Row("bugs.HDG_R_bug", "int", 4, 16, 0xc82, 514);
  r.Row("bugs.CRS_R_bug", "int", 4, 16, 0xc82, 518);
  r.Row("bugs.NAVSource_R_bug", "int", 4, 16, 0xc82, 538);
  r.Row("bugs.sel_altitude", "int", 4, 16, 0xc82, 542);
  // The page byte is at 7 in the ED_ record (376 + 7 = 383) but at 15 in the MFD records (356 + 15
  // = 371 and 396 + 15 = 411).
  r.At(0x316d).Row("ED_.system_page", "unsigned char", 1, 32, 0xc83, 383);
  r.Row("MFD1_.system_page", "unsigned char", 1, 32, 0xc80, 371);
  r.Row("MFD2_.system_page", "unsigned char", 1, 32, 0xc81, 411);
  r.At(0x3170).Row("MFD1_.planMode", "unsigned char", 1, 32, 0x800, 372);
  r.Row("MFD2_.planMode", "unsigned char", 1, 32, 0x801, 412);
  r.At(0x3172).Row("MFD1_.wxrDisplay", "unsigned char", 1, 32, 0x802, 373);
  r.Row("MFD2_.wxrDisplay", "unsigned char", 1, 32, 0x803, 413);
  r.At(0x3174).Row("MFD1_.NAVSource", "unsigned char", 1, 32, 0x800, 363);
  r.Row("MFD2_.NAVSource", "unsigned char", 1, 32, 0x801, 403);
  // Eleven ids per side, three single fields and eight chunk entries, so side 1 starts at 0x3181
  // and ends before 0x318c. The eight entries fill 8 * 272 = 2176 bytes, which puts the count of
  // side 0 right behind them at 16674 + 2176 = 18850.
  for (int side = 0; side < 2; ++side) {
    const std::string s = std::to_string(side);
    r.At(side == 0 ? 0x3176 : 0x3181)
        .Row("FMCPathData[" + s + "].EFISPathChunksCount", "unsigned short", 2, 32, 0x0, side == 0 ? 18850 : 21030);
    r.Row("FMCPathData[" + s + "].active_EFISPathChunk", "short", 2, 8, 0x0, side == 0 ? 18852 : 21032);
    // Numbered between the path fields but stored outside them: both centre values lie after the
    // path data of side 1, at 21034 and 21042.
    r.Row("FMCPathDataCenter_latrad[" + s + "]", "double", 8, 32, 0x0, side == 0 ? 21034 : 21042);
    // Eight entries of eight chunks (272 bytes), each named after its first
    // chunk, phases 0, 1, 2, 3 repeating.
    for (int entry = 0; entry < 8; ++entry)
      r.Row("FMCPathData[" + s + "].EFISPathChunks[" + std::to_string(8 * entry) + "]",
            "struct EFISSystemFMCPathChunk", 272, 64, static_cast<uint16_t>(entry % 4),
            (side == 0 ? 16674 : 18854) + 272 * entry);
  }
  r.At(0x318c).Row("FUEL_KG_UNITS", "unsigned char", 1, 64, 0x8583, 21068);
  r.Row("QNH_HPA_UNITS", "unsigned char", 1, 64, 0x8583, 21069);
  r.At(0x318e).Row("HGSPanel_brightness", "unsigned char", 1, 16, 0x880, 599);
  r.Row("HUD_brightness", "unsigned char", 1, 16, 0x881, 600);
  // One past the last id: 0x3000 plus 400 rows is 0x3190.
  r.At(0x3190);
  return r;
}

}  // namespace

TEST(EFISSystemData, IsCreatedOnceWithTheCataloguedDescriptors) {
  CProp reg;
  EFISSystemData* d = GetEFISSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Fetched before the second call, so that a table built anew would be noticed.
  const IcpDescriptor* table = d->header.Table();
  EXPECT_EQ(GetEFISSystemData(&reg), d);
  EXPECT_EQ(d->header.Table(), table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("EFIS System data"), d);
  EXPECT_EQ(reg.getObject("ICP EFIS System"), &d->header);

  const CatalogueRows catalogue = EfisCatalogue();
  // Checks the list itself before it is used as the reference, so a row lost or doubled in the
  // code above stops the test here.
  ASSERT_EQ(catalogue.rows().size(), 400u);
  ExpectIcpTable(d->header, d, sizeof *d, catalogue.rows());
  // The highest id must resolve to the field itself, and the next one to nothing, which pins the
  // upper end of the table.
  EXPECT_EQ(d->header.Find(0x318f)->address, &d->HUD_brightness);
  EXPECT_EQ(d->header.Find(0x3190), nullptr);

  ReleaseEFISSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

TEST(EFISSystemData, OverlayRowsAreChangeTestedThroughTheirOverlaysStateBytes) {
  CProp reg;
  EFISSystemData* d = GetEFISSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Covers the 150 rows of both overlays; 0x3095 is the first id of the second.
  for (uint16_t id = 0x304a; id <= 0x30df; ++id) {
    const IcpDescriptor* e = d->header.Find(id);
    ASSERT_NE(e, nullptr);
    const MFDOverlayType& overlay = id < 0x3095 ? d->MFD1Overlay : d->MFD2Overlay;
    // All 75 rows of an overlay share one alternate address, that of its ready byte. Force-clear
    // is the next byte, so a size of 2 covers both.
    EXPECT_EQ(e->altAddress, &overlay.MFD_overlay_sections_rdy) << "id 0x" << std::hex << id;
    EXPECT_EQ(e->altSize, 2) << "ready and force-clear bytes";
  }
  // Shows the full stored name: the prefix given to the catalogue, then the row name with its
  // blank before the bracket.
  EXPECT_STREQ(d->header.Find(0x304a)->name, "EFISdata_->MFD1Overlay.MFD_overlay_sections [0]");
  ReleaseEFISSystemData(&reg);
}

TEST(EFISSystemData, EveryDisplayStartsPoweredAtFullBrightnessAndTheRestIsZero) {
  CProp reg;
  EFISSystemData* d = GetEFISSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // The twelve display records: PFD1_, MFD1_, ED_, PFD2_, MFD2_ and the seven
  // 7-byte records from OHD_ to CDU2_.
  const size_t heads[] = {344, 356, 376, 384, 396, 416, 423, 430, 437, 444, 451, 458};
  // Read by raw offset because the records have different types; each begins with the same two
  // bytes.
  const auto* bytes = reinterpret_cast<const unsigned char*>(d);
  for (size_t head : heads) {
    EXPECT_EQ(bytes[head], 255) << "power byte at " << head;
    EXPECT_EQ(bytes[head + 1], 255) << "brightness at " << head;
  }
  EXPECT_EQ(uint32_t{d->TimerThreadTimer}, 5u);
  EXPECT_EQ(int32_t{d->ED_ADC_source}, 0);
  // Two bytes are left out per display record. The timer needs only one, as its 5 fits in the
  // lowest byte and the other three must be zero. The last range is the ten-byte header at the end
  // of the block.
  ExpectZeroExcept(d, sizeof *d,
                   {{344, 2}, {356, 2}, {376, 2}, {384, 2}, {396, 2}, {416, 2}, {423, 2}, {430, 2}, {437, 2},
                    {444, 2}, {451, 2}, {458, 2}, {602, 1}, {21085, 10}});
  ReleaseEFISSystemData(&reg);
}
