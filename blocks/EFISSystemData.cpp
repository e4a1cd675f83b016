/*
 * Builds the EFIS block on the first request and describes its fields to the variable exchange
 * through one descriptor table. GetEFISSystemData looks the block up or allocates it zeroed,
 * switches the display records on, has BuildDescriptors fill a builder, installs the result in the
 * block's header and registers both last. The Add helpers cover the repetitive parts: register
 * volumes, overlay rows and route chunks. Their names come from string tables built on first use,
 * because descriptors hold pointers to the text. After ReleaseEFISSystemData a new request builds
 * a fresh block.
 */
#include "blocks/EFISSystemData.h"

#include <array>
#include <string>

#include "framework/CProp.h"

namespace {

// The registers in the order the exchange lists them (not index order).
struct SoundRegister {
  const char* name;
  // Subscript into the 16-element ARCDU volume arrays, from 1 to 15, and unrelated to the entry's
  // position in the list.
  int index;
};
// Position decides the descriptor order, index decides the address: position 2 is HF, which is
// element 6. The count in the type has to follow the initializers, since a larger count would
// leave entries with a null name, and appending null to a std::string is undefined.
constexpr std::array<SoundRegister, 14> kRegisterList = {{
    {"ARCDU_SOUND_REG_VHF1", ARCDU_SOUND_REG_VHF1},
    {"ARCDU_SOUND_REG_VHF2", ARCDU_SOUND_REG_VHF2},
    {"ARCDU_SOUND_REG_HF", ARCDU_SOUND_REG_HF},
    {"ARCDU_SOUND_REG_AUX1", ARCDU_SOUND_REG_AUX1},
    {"ARCDU_SOUND_REG_AUX2", ARCDU_SOUND_REG_AUX2},
    {"ARCDU_SOUND_REG_SERV_INT", ARCDU_SOUND_REG_SERV_INT},
    {"ARCDU_SOUND_REG_VORILS1", ARCDU_SOUND_REG_VORILS1},
    {"ARCDU_SOUND_REG_VORILS2", ARCDU_SOUND_REG_VORILS2},
    {"ARCDU_SOUND_REG_DME1", ARCDU_SOUND_REG_DME1},
    {"ARCDU_SOUND_REG_DME2", ARCDU_SOUND_REG_DME2},
    {"ARCDU_SOUND_REG_SPKR", ARCDU_SOUND_REG_SPKR},
    {"ARCDU_SOUND_REG_MKR", ARCDU_SOUND_REG_MKR},
    {"ARCDU_SOUND_REG_ADF1", ARCDU_SOUND_REG_ADF1},
    {"ARCDU_SOUND_REG_ADF2", ARCDU_SOUND_REG_ADF2},
}};

// Generated descriptor names. Descriptors keep pointers to their names for
// the life of the process, so each table is built once and never changes.
enum RegisterArray { kCntrlVolume, kCntrlVolumeAct, kVolumeAct, kRegisterArrays };

// Here list_position counts through kRegisterList and is not a register index. Unit 1,
// kCntrlVolumeAct and position 2 give
// "EFISdata_->ARCDUs[1].cntrl_sound_volume_act[ARCDU_SOUND_REG_HF]". The arguments are used
// directly as subscripts, so they must lie in 0..1, 0..2 and 0..13.
const char* RegisterEntryName(int unit, RegisterArray array, int list_position) {
  // A function-local static is initialised once, on the first call, even when threads arrive
  // together. The lambda lets loops fill a table that is const afterwards.
  static const auto names = [] {
    // Same order as the RegisterArray enumerators, which serve as subscripts here. A new array
    // needs its text at the matching place and its enumerator before kRegisterArrays, which is the
    // count.
    static const char* const kArrays[kRegisterArrays] = {"cntrl_sound_volume", "cntrl_sound_volume_act",
                                                          "sound_volume_act"};
    std::array<std::array<std::array<std::string, kRegisterList.size()>, kRegisterArrays>, 2> n;
    for (int u = 0; u < 2; ++u)
      for (int a = 0; a < kRegisterArrays; ++a)
        for (size_t r = 0; r < kRegisterList.size(); ++r)
          n[u][a][r] = "EFISdata_->ARCDUs[" + std::to_string(u) + "]." + kArrays[a] + "[" +
                       kRegisterList[r].name + "]";
    return n;
  }();
  // Points into a string owned by the static table. The c_str() of a string local to this call
  // would leave the descriptor with a dangling name.
  return names[unit][array][list_position].c_str();
}

// "EFISdata_->MFD1Overlay.MFD_overlay_sections [0]": the blank before the
// bracket is part of the name.
const char* OverlayRowName(int side, int row) {
  // The text numbers the displays from 1 while side counts from 0, hence s + 1: side 1, row 74
  // gives "EFISdata_->MFD2Overlay.MFD_overlay_sections [74]", the last of 150 names.
  static const auto names = [] {
    std::array<std::array<std::string, MFDOverlayType::kRows>, 2> n;
    for (int s = 0; s < 2; ++s)
      for (int r = 0; r < MFDOverlayType::kRows; ++r)
        n[s][r] = "EFISdata_->MFD" + std::to_string(s + 1) + "Overlay.MFD_overlay_sections [" +
                  std::to_string(r) + "]";
    return n;
  }();
  return names[side][row].c_str();
}

// Each path entry covers eight chunks and is named after its first one.
constexpr int kChunksPerPathEntry = 8;
// 64 / 8 = 8 entries per side. The division has to come out even, or the chunks after the last
// full group would be left without a descriptor.
constexpr int kPathEntries = EFISFMCPathDataType::kChunks / kChunksPerPathEntry;

// Here the side is written as it is counted, from 0, and the entry is turned into the index of its
// first chunk: side 1, entry 3 gives "EFISdata_->FMCPathData[1].EFISPathChunks[24]", which stands
// for chunks 24 to 31.
const char* PathEntryName(int side, int entry) {
  static const auto names = [] {
    std::array<std::array<std::string, kPathEntries>, 2> n;
    for (int s = 0; s < 2; ++s)
      for (int e = 0; e < kPathEntries; ++e)
        n[s][e] = "EFISdata_->FMCPathData[" + std::to_string(s) + "].EFISPathChunks[" +
                  std::to_string(e * kChunksPerPathEntry) + "]";
    return n;
  }();
  return names[side][entry].c_str();
}

// Appends 14 descriptors, one per listed register, with the same rate and flags. The unit
// reference supplies the addresses and unit_index the names, so both have to mean the same unit; a
// mismatch compiles and lists one unit's data under the other's name.
void AddRegisterRun(IcpTableBuilder& b, ARCDU_type& unit, int unit_index, RegisterArray array, uint8_t rate,
                    uint16_t flags) {
  for (size_t r = 0; r < kRegisterList.size(); ++r) {
    // The element is chosen by register index, the name by list position: r = 3 takes element 7
    // and the text for ARCDU_SOUND_REG_AUX1.
    const int reg = kRegisterList[r].index;
    const char* name = RegisterEntryName(unit_index, array, static_cast<int>(r));
    switch (array) {
      case kCntrlVolume:
        ICP_ADD(b, unit.cntrl_sound_volume[reg], rate, flags, name, "unsigned short");
        break;
      case kCntrlVolumeAct:
        ICP_ADD(b, unit.cntrl_sound_volume_act[reg], rate, flags, name, "unsigned char");
        break;
      // Handles kVolumeAct, and would also catch a newly added enumerator, which therefore needs
      // its own case.
      default:
        ICP_ADD(b, unit.sound_volume_act[reg], rate, flags, name, "unsigned char");
        break;
    }
  }
}

// The change test covers 2 bytes from the ready byte on. It reaches the force-clear byte because
// that member follows directly in the packed struct, at 7801 after 7800; a field put between them
// would push it out of the window. A row edited without touching either byte does not count as
// changed. The side must match the overlay passed in, as it picks the name.
void AddOverlayRows(IcpTableBuilder& b, MFDOverlayType& overlay, int side, uint16_t flags) {
  // The rows are change-tested through the ready and force-clear bytes, which
  // change whenever a new picture is handed over: far cheaper than 104 bytes.
  for (int row = 0; row < MFDOverlayType::kRows; ++row)
    b.Add(overlay.MFD_overlay_sections[row], sizeof overlay.MFD_overlay_sections[row], 4, flags,
          OverlayRowName(side, row), "unsigned char [104]", &overlay.MFD_overlay_sections_rdy, 2);
}

// Lists one side's route: three single values, then the chunks in groups. The names are literals
// or come from PathEntryName, so they outlive the call as descriptors require.
void AddPathData(IcpTableBuilder& b, EFISSystemData* d, int side) {
  EFISFMCPathDataType& path = d->FMCPathData[side];
  ICP_ADD(b, path.EFISPathChunksCount, 32, 0x0000,
          side == 0 ? "EFISdata_->FMCPathData[0].EFISPathChunksCount" : "EFISdata_->FMCPathData[1].EFISPathChunksCount",
          "unsigned short");
  ICP_ADD(b, path.active_EFISPathChunk, 8, 0x0000,
          side == 0 ? "EFISdata_->FMCPathData[0].active_EFISPathChunk"
                    : "EFISdata_->FMCPathData[1].active_EFISPathChunk",
          "short");
  ICP_ADD(b, d->FMCPathDataCenter_latrad[side], 32, 0x0000,
          side == 0 ? "EFISdata_->FMCPathDataCenter_latrad[0]" : "EFISdata_->FMCPathDataCenter_latrad[1]", "double");
  // An entry spans 8 chunks of 34 bytes, 272 in total, so the size is passed explicitly while the
  // type text names a single chunk. The flags run 0, 1, 2, 3 and repeat, giving entry 5 the value
  // 1. All 64 chunks are listed whatever the count says, because the table is built before a route
  // exists.
  for (int e = 0; e < kPathEntries; ++e)
    b.Add(&path.EFISPathChunks[e * kChunksPerPathEntry], kChunksPerPathEntry * sizeof(EFISSystemFMCPathChunk), 64,
          static_cast<uint16_t>(e % 4), PathEntryName(side, e), "struct EFISSystemFMCPathChunk");
}

// Adds the descriptors in the order of the calls. Regions may overlap: a record can have an entry
// of its own and further entries for single members, with their own rate and flags. The entries
// refer to places inside d, so the block must stay at its address while the table is in use.
void BuildDescriptors(IcpTableBuilder& b, EFISSystemData* d) {
  ARCDU_type& a0 = d->ARCDUs[0];
  ARCDU_type& a1 = d->ARCDUs[1];
  EFISBugsPositionsType& bugs = d->bugs;
  EFCPControlsType& p1 = d->EFCP_controls1;
  EFCPControlsType& p2 = d->EFCP_controls2;
  ESCPControlsType& escp = d->ESCP_controls;

  // Display records go in as complete structs. Which bytes are described is decided here and not
  // by the layout: CDU1_ and CDU2_, for instance, are part of the block but get no entry in this
  // function.
  ICP_ADD(b, d->PFD1_, 4, 0x0000, "EFISdata_->PFD1_", "struct EFIS_PFD_DataType");
  ICP_ADD(b, d->MFD1_, 4, 0x0000, "EFISdata_->MFD1_", "struct EFIS_MFD_DataType");
  ICP_ADD(b, d->ED_, 4, 0x0001, "EFISdata_->ED_", "struct EFIS_ED_DataType");
  ICP_ADD(b, d->ED_ADC_source, 4, 0x0002, "EFISdata_->ED_ADC_source", "int");
  ICP_ADD(b, d->PFD2_, 4, 0x0000, "EFISdata_->PFD2_", "struct EFIS_PFD_DataType");
  ICP_ADD(b, d->MFD2_, 4, 0x0000, "EFISdata_->MFD2_", "struct EFIS_MFD_DataType");
  ICP_ADD(b, d->OHD_, 4, 0x0001, "EFISdata_->OHD_", "struct EFISDisplayDataType");
  ICP_ADD(b, d->CLD_, 4, 0x0001, "EFISdata_->CLD_", "struct EFISDisplayDataType");
  ICP_ADD(b, d->STBY_, 4, 0x0001, "EFISdata_->STBY_", "struct EFISDisplayDataType");
  ICP_ADD(b, d->ARCDU1_, 4, 0x0002, "EFISdata_->ARCDU1_", "struct EFISDisplayDataType");
  ICP_ADD(b, d->ARCDU2_, 4, 0x0002, "EFISdata_->ARCDU2_", "struct EFISDisplayDataType");
  ICP_ADD(b, d->TimerThreadTimer, 2, 0x0000, "EFISdata_->TimerThreadTimer", "unsigned long");
  // The complete unit, 172 bytes, at rate 8. Several members are listed again with a rate of their
  // own: cntrl_sidekey_input, for example, also has an entry at rate 1.
  ICP_ADD(b, a0, 8, 0x0002, "EFISdata_->ARCDUs[0]", "struct ARCDU_type");
  ICP_ADD(b, a1, 8, 0x0003, "EFISdata_->ARCDUs[1]", "struct ARCDU_type");
  ICP_ADD(b, a0.cntrl_mode, 4, 0x0008, "EFISdata_->ARCDUs[0].cntrl_mode", "unsigned char");
  ICP_ADD(b, a0.cntrl_sidekey_input, 1, 0x0009, "EFISdata_->ARCDUs[0].cntrl_sidekey_input", "unsigned char");
  ICP_ADD(b, a0.cntrl_tune_small, 4, 0x000A, "EFISdata_->ARCDUs[0].cntrl_tune_small", "signed char");
  ICP_ADD(b, a0.cntrl_tune_large, 4, 0x000B, "EFISdata_->ARCDUs[0].cntrl_tune_large", "signed char");
  ICP_ADD(b, a1.cntrl_mode, 4, 0x0008, "EFISdata_->ARCDUs[1].cntrl_mode", "unsigned char");
  ICP_ADD(b, a1.cntrl_sidekey_input, 1, 0x0009, "EFISdata_->ARCDUs[1].cntrl_sidekey_input", "unsigned char");
  ICP_ADD(b, a1.cntrl_tune_small, 4, 0x000A, "EFISdata_->ARCDUs[1].cntrl_tune_small", "signed char");
  ICP_ADD(b, a1.cntrl_tune_large, 4, 0x000B, "EFISdata_->ARCDUs[1].cntrl_tune_large", "signed char");

  // Left-hand bug panel. The right-hand group below has the same members and rates, with flags
  // lower by 2 throughout: 0x000A becomes 0x0008, 0x0083 becomes 0x0081. Change the two groups
  // together to keep that pairing.
  ICP_ADD(b, d->HDG_L_bug_delta, 4, 0x000A, "EFISdata_->HDG_L_bug_delta", "signed char");
  ICP_ADD(b, d->CRS_L_bug_delta, 4, 0x000A, "EFISdata_->CRS_L_bug_delta", "signed char");
  ICP_ADD(b, d->dh_mda_L_delta, 4, 0x000A, "EFISdata_->dh_mda_L_delta", "signed char");
  ICP_ADD(b, d->speed_bugs_L_delta, 4, 0x0002, "EFISdata_->speed_bugs_L_delta", "signed char");
  ICP_ADD(b, d->mda_dh_L_switch_pressed, 4, 0x000B, "EFISdata_->mda_dh_L_switch_pressed", "unsigned char");
  ICP_ADD(b, d->bug_selector_knob_L_pressed, 2, 0x0083, "EFISdata_->bug_selector_knob_L_pressed", "unsigned char");
  ICP_ADD(b, d->NAVSource_L_bug_delta, 4, 0x0003, "EFISdata_->NAVSource_L_bug_delta", "signed char");
  ICP_ADD(b, d->HDG_R_bug_delta, 4, 0x0008, "EFISdata_->HDG_R_bug_delta", "signed char");
  ICP_ADD(b, d->CRS_R_bug_delta, 4, 0x0008, "EFISdata_->CRS_R_bug_delta", "signed char");
  ICP_ADD(b, d->dh_mda_R_delta, 4, 0x0008, "EFISdata_->dh_mda_R_delta", "signed char");
  ICP_ADD(b, d->speed_bugs_R_delta, 4, 0x0000, "EFISdata_->speed_bugs_R_delta", "signed char");
  ICP_ADD(b, d->mda_dh_R_switch_pressed, 4, 0x0009, "EFISdata_->mda_dh_R_switch_pressed", "unsigned char");
  ICP_ADD(b, d->bug_selector_knob_R_pressed, 2, 0x0081, "EFISdata_->bug_selector_knob_R_pressed", "unsigned char");
  ICP_ADD(b, d->NAVSource_R_bug_delta, 4, 0x0001, "EFISdata_->NAVSource_R_bug_delta", "signed char");

  ICP_ADD(b, escp.MFD1_page_selector, 16, 0x0008, "EFISdata_->ESCP_controls.MFD1_page_selector", "unsigned char");
  ICP_ADD(b, escp.MFD2_page_selector, 16, 0x0008, "EFISdata_->ESCP_controls.MFD2_page_selector", "unsigned char");
  ICP_ADD(b, escp.EFIS_atthdg_source_selector, 16, 0x0008, "EFISdata_->ESCP_controls.EFIS_atthdg_source_selector",
          "unsigned char");
  ICP_ADD(b, escp.EFIS_adc_source_selector, 16, 0x0008, "EFISdata_->ESCP_controls.EFIS_adc_source_selector",
          "unsigned char");
  ICP_ADD(b, escp.ELECSYS_button_pressed, 16, 0x0008, "EFISdata_->ESCP_controls.ELECSYS_button_pressed",
          "unsigned char");
  ICP_ADD(b, escp.ENGSYS_button_pressed, 16, 0x0008, "EFISdata_->ESCP_controls.ENGSYS_button_pressed",
          "unsigned char");
  ICP_ADD(b, escp.FUELSYS_button_pressed, 16, 0x0008, "EFISdata_->ESCP_controls.FUELSYS_button_pressed",
          "unsigned char");
  ICP_ADD(b, escp.DOORSSYS_button_pressed, 16, 0x0008, "EFISdata_->ESCP_controls.DOORSSYS_button_pressed",
          "unsigned char");
  ICP_ADD(b, escp.ALLSYS_button_pressed, 16, 0x0008, "EFISdata_->ESCP_controls.ALLSYS_button_pressed",
          "unsigned char");
  ICP_ADD(b, escp.TEST_button_pressed, 16, 0x0008, "EFISdata_->ESCP_controls.TEST_button_pressed", "unsigned char");
  ICP_ADD(b, escp.ED_Brightness, 16, 0x0008, "EFISdata_->ESCP_controls.ED_Brightness", "unsigned short");

  ICP_ADD(b, p1.brg1_selector, 16, 0x0008, "EFISdata_->EFCP_controls1.brg1_selector", "unsigned char");
  ICP_ADD(b, p1.brg2_selector, 16, 0x0008, "EFISdata_->EFCP_controls1.brg2_selector", "unsigned char");
  ICP_ADD(b, p1.button_TCAS_pressed, 2, 0x0008, "EFISdata_->EFCP_controls1.button_TCAS_pressed", "unsigned char");
  ICP_ADD(b, p1.button_WXTERR_pressed, 2, 0x4008, "EFISdata_->EFCP_controls1.button_WXTERR_pressed",
          "unsigned char");
  ICP_ADD(b, p1.button_DATA_pressed, 2, 0x0008, "EFISdata_->EFCP_controls1.button_DATA_pressed", "unsigned char");
  ICP_ADD(b, p1.button_FORMAT_pressed, 2, 0x400A, "EFISdata_->EFCP_controls1.button_FORMAT_pressed",
          "unsigned char");
  ICP_ADD(b, p1.PFD_brightness, 16, 0x0008, "EFISdata_->EFCP_controls1.PFD_brightness", "unsigned short");
  ICP_ADD(b, p1.MFD_brightness, 16, 0x0008, "EFISdata_->EFCP_controls1.MFD_brightness", "unsigned short");
  ICP_ADD(b, p1.WXTERR_Brightness, 16, 0x0008, "EFISdata_->EFCP_controls1.WXTERR_Brightness", "unsigned short");
  ICP_ADD(b, p1.range_selector, 16, 0x0008, "EFISdata_->EFCP_controls1.range_selector", "unsigned char");
  // Not a plain copy of the first panel's list: the TCAS, WXTERR and DATA buttons have rate 16
  // here and 2 there, while FORMAT has 2 on both. A helper shared by the panels would have to
  // carry these rates along.
  ICP_ADD(b, p2.brg1_selector, 16, 0x0008, "EFISdata_->EFCP_controls2.brg1_selector", "unsigned char");
  ICP_ADD(b, p2.brg2_selector, 16, 0x0008, "EFISdata_->EFCP_controls2.brg2_selector", "unsigned char");
  ICP_ADD(b, p2.button_TCAS_pressed, 16, 0x0008, "EFISdata_->EFCP_controls2.button_TCAS_pressed", "unsigned char");
  ICP_ADD(b, p2.button_WXTERR_pressed, 16, 0x4008, "EFISdata_->EFCP_controls2.button_WXTERR_pressed",
          "unsigned char");
  ICP_ADD(b, p2.button_DATA_pressed, 16, 0x0008, "EFISdata_->EFCP_controls2.button_DATA_pressed", "unsigned char");
  ICP_ADD(b, p2.button_FORMAT_pressed, 2, 0x400A, "EFISdata_->EFCP_controls2.button_FORMAT_pressed",
          "unsigned char");
  ICP_ADD(b, p2.PFD_brightness, 16, 0x0008, "EFISdata_->EFCP_controls2.PFD_brightness", "unsigned short");
  ICP_ADD(b, p2.MFD_brightness, 16, 0x0008, "EFISdata_->EFCP_controls2.MFD_brightness", "unsigned short");
  ICP_ADD(b, p2.WXTERR_Brightness, 16, 0x0008, "EFISdata_->EFCP_controls2.WXTERR_Brightness", "unsigned short");
  ICP_ADD(b, p2.range_selector, 16, 0x0008, "EFISdata_->EFCP_controls2.range_selector", "unsigned char");

  ICP_ADD(b, d->sel_altitude_bug_delta, 4, 0x000B, "EFISdata_->sel_altitude_bug_delta", "signed char");
  ICP_ADD(b, d->sel_pitch_bug_delta, 4, 0x0009, "EFISdata_->sel_pitch_bug_delta", "signed char");
  ICP_ADD(b, bugs, 4, 0x0002, "EFISdata_->bugs", "struct EFISBugsPositionsType");
  ICP_ADD(b, d->MFD1Overlay.MFD_overlay_sections_rdy, 4, 0x0000, "EFISdata_->MFD1Overlay.MFD_overlay_sections_rdy",
          "unsigned char");
  ICP_ADD(b, d->MFD2Overlay.MFD_overlay_sections_rdy, 4, 0x0002, "EFISdata_->MFD2Overlay.MFD_overlay_sections_rdy",
          "unsigned char");
  ICP_ADD(b, d->MFD1Overlay.MFD_overlay_forceclear, 4, 0x0000, "EFISdata_->MFD1Overlay.MFD_overlay_forceclear",
          "unsigned char");
  ICP_ADD(b, d->MFD2Overlay.MFD_overlay_forceclear, 4, 0x0002, "EFISdata_->MFD2Overlay.MFD_overlay_forceclear",
          "unsigned char");
  AddOverlayRows(b, d->MFD1Overlay, 0, 0x0000);
  AddOverlayRows(b, d->MFD2Overlay, 1, 0x0002);

  ICP_ADD(b, a0.cntrl_key_pressed, 1, 0x0008, "EFISdata_->ARCDUs[0].cntrl_key_pressed", "unsigned char");
  ICP_ADD(b, a1.cntrl_key_pressed, 1, 0x000A, "EFISdata_->ARCDUs[1].cntrl_key_pressed", "unsigned char");
  ICP_ADD(b, d->ADF_1khz, 16, 0x0003, "EFISdata_->ADF_1khz", "unsigned char [2]");
  ICP_ADD(b, a0.arcdu_MIC_selector_cntr, 32, 0x0008, "EFISdata_->ARCDUs[0].arcdu_MIC_selector_cntr",
          "unsigned char");
  ICP_ADD(b, a1.arcdu_MIC_selector_cntr, 32, 0x0009, "EFISdata_->ARCDUs[1].arcdu_MIC_selector_cntr",
          "unsigned char");
  // N_channel_editing is listed twice per unit, at the same address with
  // different phases.
  ICP_ADD(b, a0.radio_channel_editing, 16, 0x0010, "EFISdata_->ARCDUs[0].radio_channel_editing", "unsigned char");
  ICP_ADD(b, a0.N_channel_editing, 16, 0x0011, "EFISdata_->ARCDUs[0].N_channel_editing", "unsigned char");
  ICP_ADD(b, a0.N_channel_editing, 16, 0x0012, "EFISdata_->ARCDUs[0].N_channel_editing", "unsigned char");
  ICP_ADD(b, a1.radio_channel_editing, 16, 0x0013, "EFISdata_->ARCDUs[1].radio_channel_editing", "unsigned char");
  ICP_ADD(b, a1.N_channel_editing, 16, 0x0010, "EFISdata_->ARCDUs[1].N_channel_editing", "unsigned char");
  ICP_ADD(b, a1.N_channel_editing, 16, 0x0011, "EFISdata_->ARCDUs[1].N_channel_editing", "unsigned char");
  ICP_ADD(b, a0.arcu_NORM_EMER_sw, 32, 0x000A, "EFISdata_->ARCDUs[0].arcu_NORM_EMER_sw", "unsigned char");
  ICP_ADD(b, a0.arcu_BOOM_MASK_sw, 32, 0x000B, "EFISdata_->ARCDUs[0].arcu_BOOM_MASK_sw", "unsigned char");
  ICP_ADD(b, a0.arcu_HOT_MIC_sw, 32, 0x0008, "EFISdata_->ARCDUs[0].arcu_HOT_MIC_sw", "unsigned char");
  ICP_ADD(b, a1.arcu_NORM_EMER_sw, 32, 0x000A, "EFISdata_->ARCDUs[1].arcu_NORM_EMER_sw", "unsigned char");
  ICP_ADD(b, a1.arcu_BOOM_MASK_sw, 32, 0x000B, "EFISdata_->ARCDUs[1].arcu_BOOM_MASK_sw", "unsigned char");
  ICP_ADD(b, a1.arcu_HOT_MIC_sw, 32, 0x0008, "EFISdata_->ARCDUs[1].arcu_HOT_MIC_sw", "unsigned char");

  // Four runs of 14 make 56 descriptors. A loop over units and arrays would have to keep the last
  // run's flags, 0x000A against 0x0008 in the other three.
  AddRegisterRun(b, a0, 0, kCntrlVolume, 32, 0x0008);
  AddRegisterRun(b, a0, 0, kCntrlVolumeAct, 32, 0x0008);
  AddRegisterRun(b, a1, 1, kCntrlVolume, 32, 0x0008);
  AddRegisterRun(b, a1, 1, kCntrlVolumeAct, 32, 0x000A);

  ICP_ADD(b, a0.stby_freq_com[0], 32, 0x0800, "EFISdata_->ARCDUs[0].stby_freq_com[0]", "unsigned short");
  ICP_ADD(b, a0.stby_freq_com[1], 32, 0x0801, "EFISdata_->ARCDUs[0].stby_freq_com[1]", "unsigned short");
  ICP_ADD(b, a0.stby_freq_com[2], 32, 0x0812, "EFISdata_->ARCDUs[0].stby_freq_com[2]", "unsigned short");
  ICP_ADD(b, a1.stby_freq_com[0], 32, 0x0810, "EFISdata_->ARCDUs[1].stby_freq_com[0]", "unsigned short");
  ICP_ADD(b, a1.stby_freq_com[1], 32, 0x0811, "EFISdata_->ARCDUs[1].stby_freq_com[1]", "unsigned short");
  ICP_ADD(b, a1.stby_freq_com[2], 32, 0x0812, "EFISdata_->ARCDUs[1].stby_freq_com[2]", "unsigned short");
  ICP_ADD(b, a0.stby_freq_nav[0], 32, 0x0800, "EFISdata_->ARCDUs[0].stby_freq_nav[0]", "unsigned short");
  ICP_ADD(b, a0.stby_freq_nav[1], 32, 0x0801, "EFISdata_->ARCDUs[0].stby_freq_nav[1]", "unsigned short");
  ICP_ADD(b, a1.stby_freq_nav[0], 32, 0x0802, "EFISdata_->ARCDUs[1].stby_freq_nav[0]", "unsigned short");
  ICP_ADD(b, a1.stby_freq_nav[1], 32, 0x0803, "EFISdata_->ARCDUs[1].stby_freq_nav[1]", "unsigned short");
  ICP_ADD(b, a0.stby_freq_adf[0], 32, 0x0800, "EFISdata_->ARCDUs[0].stby_freq_adf[0]", "unsigned short");
  ICP_ADD(b, a0.stby_freq_adf[1], 32, 0x0801, "EFISdata_->ARCDUs[0].stby_freq_adf[1]", "unsigned short");
  ICP_ADD(b, a1.stby_freq_adf[0], 32, 0x0802, "EFISdata_->ARCDUs[1].stby_freq_adf[0]", "unsigned short");
  ICP_ADD(b, a1.stby_freq_adf[1], 32, 0x0803, "EFISdata_->ARCDUs[1].stby_freq_adf[1]", "unsigned short");
  ICP_ADD(b, a0.stby_atc_code, 32, 0x0800, "EFISdata_->ARCDUs[0].stby_atc_code", "unsigned short");
  ICP_ADD(b, a1.stby_atc_code, 32, 0x0800, "EFISdata_->ARCDUs[1].stby_atc_code", "unsigned short");
  AddRegisterRun(b, a0, 0, kVolumeAct, 64, 0x0880);
  AddRegisterRun(b, a1, 1, kVolumeAct, 64, 0x0882);
  // Only the second unit has a whole-array entry.
  ICP_ADD(b, a1.sound_volume_act, 64, 0x0883, "EFISdata_->ARCDUs[1].sound_volume_act", "unsigned char [16]");

  ICP_ADD(b, d->PFD_Units_SW, 32, 0x000A, "EFISdata_->PFD_Units_SW", "unsigned char");
  ICP_ADD(b, d->altitudeAlertStatus, 16, 0x0002, "EFISdata_->altitudeAlertStatus", "unsigned char");
  ICP_ADD(b, d->STBY_QNH, 16, 0x0802, "EFISdata_->STBY_QNH", "float");
  // The bug record starts at offset 469 and is packed, so these ints are not 4-byte aligned. Code
  // that reads them through a raw address has to copy the bytes rather than dereference an
  // ordinary int pointer.
  ICP_ADD(b, bugs.debug_IAS_V1_bug, 16, 0x0C80, "EFISdata_->bugs.debug_IAS_V1_bug", "int");
  ICP_ADD(b, bugs.debug_IAS_VR_bug, 16, 0x0C81, "EFISdata_->bugs.debug_IAS_VR_bug", "int");
  ICP_ADD(b, bugs.debug_IAS_V2_bug, 16, 0x0C82, "EFISdata_->bugs.debug_IAS_V2_bug", "int");
  ICP_ADD(b, bugs.ref_bug_L_1_kts, 16, 0x0C83, "EFISdata_->bugs.ref_bug_L_1_kts", "int");
  ICP_ADD(b, bugs.ref_bug_L_2_kts, 16, 0x0C80, "EFISdata_->bugs.ref_bug_L_2_kts", "int");
  ICP_ADD(b, bugs.speed_bug_selector_L, 16, 0x0480, "EFISdata_->bugs.speed_bug_selector_L", "unsigned char");
  ICP_ADD(b, bugs.dh_L, 16, 0x0C81, "EFISdata_->bugs.dh_L", "int");
  ICP_ADD(b, bugs.mda_L, 16, 0x0C82, "EFISdata_->bugs.mda_L", "int");
  ICP_ADD(b, bugs.HDG_L_bug, 16, 0x0C82, "EFISdata_->bugs.HDG_L_bug", "int");
  ICP_ADD(b, bugs.CRS_L_bug, 16, 0x0C82, "EFISdata_->bugs.CRS_L_bug", "int");
  ICP_ADD(b, bugs.NAVSource_L_bug, 16, 0x0C82, "EFISdata_->bugs.NAVSource_L_bug", "int");
  ICP_ADD(b, bugs.ref_bug_R_1_kts, 16, 0x0C83, "EFISdata_->bugs.ref_bug_R_1_kts", "int");
  ICP_ADD(b, bugs.ref_bug_R_2_kts, 16, 0x0C80, "EFISdata_->bugs.ref_bug_R_2_kts", "int");
  ICP_ADD(b, bugs.speed_bug_selector_R, 16, 0x0480, "EFISdata_->bugs.speed_bug_selector_R", "unsigned char");
  ICP_ADD(b, bugs.dh_R, 16, 0x0C81, "EFISdata_->bugs.dh_R", "int");
  ICP_ADD(b, bugs.mda_R, 16, 0x0C82, "EFISdata_->bugs.mda_R", "int");
  ICP_ADD(b, bugs.HDG_R_bug, 16, 0x0C82, "EFISdata_->bugs.HDG_R_bug", "int");
  ICP_ADD(b, bugs.CRS_R_bug, 16, 0x0C82, "EFISdata_->bugs.CRS_R_bug", "int");
  ICP_ADD(b, bugs.NAVSource_R_bug, 16, 0x0C82, "EFISdata_->bugs.NAVSource_R_bug", "int");
  ICP_ADD(b, bugs.sel_altitude, 16, 0x0C82, "EFISdata_->bugs.sel_altitude", "int");
  // From here to the NAVSource entries, single members are picked out of display records that
  // already have whole-record entries at the top, now with rate 32 instead of 4.
  ICP_ADD(b, d->ED_.system_page, 32, 0x0C83, "EFISdata_->ED_.system_page", "unsigned char");
  ICP_ADD(b, d->MFD1_.system_page, 32, 0x0C80, "EFISdata_->MFD1_.system_page", "unsigned char");
  ICP_ADD(b, d->MFD2_.system_page, 32, 0x0C81, "EFISdata_->MFD2_.system_page", "unsigned char");
  ICP_ADD(b, d->MFD1_.planMode, 32, 0x0800, "EFISdata_->MFD1_.planMode", "unsigned char");
  ICP_ADD(b, d->MFD2_.planMode, 32, 0x0801, "EFISdata_->MFD2_.planMode", "unsigned char");
  ICP_ADD(b, d->MFD1_.wxrDisplay, 32, 0x0802, "EFISdata_->MFD1_.wxrDisplay", "unsigned char");
  ICP_ADD(b, d->MFD2_.wxrDisplay, 32, 0x0803, "EFISdata_->MFD2_.wxrDisplay", "unsigned char");
  ICP_ADD(b, d->MFD1_.NAVSource, 32, 0x0800, "EFISdata_->MFD1_.NAVSource", "unsigned char");
  ICP_ADD(b, d->MFD2_.NAVSource, 32, 0x0801, "EFISdata_->MFD2_.NAVSource", "unsigned char");
  AddPathData(b, d, 0);
  AddPathData(b, d, 1);
  ICP_ADD(b, d->FUEL_KG_UNITS, 64, 0x8583, "EFISdata_->FUEL_KG_UNITS", "unsigned char");
  ICP_ADD(b, d->QNH_HPA_UNITS, 64, 0x8583, "EFISdata_->QNH_HPA_UNITS", "unsigned char");
  ICP_ADD(b, d->HGSPanel_brightness, 16, 0x0880, "EFISdata_->HGSPanel_brightness", "unsigned char");
  ICP_ADD(b, d->HUD_brightness, 16, 0x0881, "EFISdata_->HUD_brightness", "unsigned char");
}

// A template because the ED, PFD and MFD records repeat the leading fields without a common base,
// so one reference type would not fit them. Both fields are bytes, and 255 is the largest value
// they hold.
template <class DisplayRecord>
void SetPowerAndBrightness(DisplayRecord& record) {
  record.powered = 255;
  record.brightness = 255;
}

}  // namespace

// Returns the block registered under kEFISBlockKey, creating it if needed. The block belongs to
// the registry entry until ReleaseEFISSystemData, so callers must not free it. Null means the
// allocation failed; nothing is registered by then, and a later call tries again.
EFISSystemData* GetEFISSystemData(CProp* registry) {
  if (auto* existing = registry->get<EFISSystemData>(kEFISBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<EFISSystemData>(kEFISBlockKey);
  if (!d) return nullptr;

  // Every display comes up powered at full brightness until the EFIS system
  // takes over the records.
  SetPowerAndBrightness(d->PFD1_);
  SetPowerAndBrightness(d->MFD1_);
  SetPowerAndBrightness(d->ED_);
  SetPowerAndBrightness(d->PFD2_);
  SetPowerAndBrightness(d->MFD2_);
  // The list holds pointers because an initializer list of the records themselves would copy them,
  // and the settings would land in the copies.
  for (EFISDisplayDataType* r : {&d->OHD_, &d->CLD_, &d->STBY_, &d->ARCDU1_, &d->ARCDU2_, &d->CDU1_, &d->CDU2_})
    SetPowerAndBrightness(*r);
  d->ED_ADC_source = 0;
  // The counter starts at 5 and not at 0, so its value must not be read as the number of passes
  // since creation.
  d->TimerThreadTimer = 5;

  // The builder is local and gone on return, so Install has to put the finished table into the
  // header before RegisterBlock passes the header's address on.
  IcpTableBuilder b;
  BuildDescriptors(b, d);
  b.Install(d->header, 0x3000, "EfisSystem: could not dedicate memory to ICP");

  // Until this call a lookup by name finds nothing, so other code cannot reach a block with dark
  // displays or an empty table.
  RegisterBlock(registry, kEFISBlockKey, d, kEFISIcpKey, &d->header);
  return d;
}

// Looks the block up itself, so a call before creation or a second call after release does
// nothing. Pointers from GetEFISSystemData are invalid afterwards. The generated names stay in
// their static tables, and a block created later uses them again.
void ReleaseEFISSystemData(CProp* registry) {
  auto* d = registry->get<EFISSystemData>(kEFISBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kEFISBlockKey, d, kEFISIcpKey, &d->header);
}
