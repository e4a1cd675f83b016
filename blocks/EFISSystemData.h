#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

// Audio registers: indices into the ARCDU volume arrays. 0 and 2 name no
// register.
inline constexpr int ARCDU_SOUND_REG_VHF1 = 1;
inline constexpr int ARCDU_SOUND_REG_VHF2 = 3;
inline constexpr int ARCDU_SOUND_REG_ADF1 = 4;
inline constexpr int ARCDU_SOUND_REG_ADF2 = 5;
inline constexpr int ARCDU_SOUND_REG_HF = 6;
inline constexpr int ARCDU_SOUND_REG_AUX1 = 7;
inline constexpr int ARCDU_SOUND_REG_AUX2 = 8;
inline constexpr int ARCDU_SOUND_REG_SERV_INT = 9;
inline constexpr int ARCDU_SOUND_REG_VORILS1 = 10;
inline constexpr int ARCDU_SOUND_REG_VORILS2 = 11;
inline constexpr int ARCDU_SOUND_REG_DME1 = 12;
inline constexpr int ARCDU_SOUND_REG_DME2 = 13;
inline constexpr int ARCDU_SOUND_REG_SPKR = 14;
inline constexpr int ARCDU_SOUND_REG_MKR = 15;

#pragma pack(push, 1)
// One audio and radio control unit. Frequencies: COM (MHz - 100) x 1000 + kHz
// (18000 = 118.000), NAV in 10 kHz (10800 = 108.00), ADF in 0.1 kHz (3180 =
// 318.0); transponder codes one octal digit per nibble (0x2455 = 2455).
struct ARCDU_type {
  uint8_t mode;          // 0 off, 1..3
  uint8_t page;          // 1..10, 0 while off
  uint8_t previousPage;
  uint16_t cntrl_sound_volume[16];    // volume knobs by register, 0..65535
  uint8_t cntrl_sound_volume_act[16]; // channel on/off requests by register
  uint8_t cntrl_mode;                 // mode knob 0..3
  uint8_t cntrl_sidekey_input;        // line key held 1..8, 0 none
  uint8_t lineKeyEvent;
  uint8_t longPressEvent;
  uint8_t cntrl_key_pressed;  // front key code 1..12
  int8_t cntrl_tune_small;    // inner knob detents not yet applied
  int8_t cntrl_tune_large;    // outer knob detents not yet applied
  uint8_t sound_volume[16];      // volume per register, written by the audio system
  uint8_t sound_volume_act[16];  // channel states per register, audio system
  uint8_t selectedLine;   // 1..8, 0 none
  uint8_t indicatedLine;  // shown as not selectable for 600 passes
  uint8_t sideIndex;
  uint8_t powered;
  uint16_t stby_freq_nav[2];
  uint16_t stby_freq_adf[2];
  uint16_t stby_freq_com[3];  // COM 1, COM 2, VHF 3
  uint16_t stby_atc_code;
  uint8_t selectedTransponder;  // index into Nav_->atcTransponders
  uint16_t presetCOM[8];
  uint16_t presetNAV[8];
  uint16_t presetADF[8];
  uint8_t presetChannelCOM;  // 1..8, 0 direct tuning
  uint8_t presetChannelNAV;
  uint8_t presetChannelADF;
  uint8_t radio_channel_editing;  // 0 COM 1, 1 COM 2, 2 NAV 1, 3 NAV 2, 4 ADF 1, 5 ADF 2
  uint8_t N_channel_editing;      // preset 1..8 being edited, 0 none
  uint8_t arcdu_MIC_selector_cntr;  // microphone selector 1..7
  uint8_t arcdu_MIC_channel;        // written by the audio system
  uint8_t arcu_NORM_EMER_sw;
  uint8_t arcu_BOOM_MASK_sw;
  uint8_t arcu_HOT_MIC_sw;
  uint8_t reserved169[2];
  uint8_t brightnessEdit;  // while set the tuning knobs set the screen brightness
};

// The head shared by every display record. The renderers draw a display only
// while powered is non-zero.
struct EFISDisplayDataType {
  uint8_t powered;
  uint8_t brightness;  // 0..255
  uint8_t blank;       // 1 while dark
  uint16_t selfTestCountdown;
  uint8_t offCounter;   // runs dark, up to 255
  uint8_t formatFlags;  // bit 0 normal picture, 2/4/8 test elements, 16 reversion, 32 ARCDU test
};

// The record types below repeat the head's fields instead of deriving from
// it, so that they stay standard-layout and their offsets can be checked.
struct EFIS_ED_DataType {
  uint8_t powered;
  uint8_t brightness;
  uint8_t blank;
  uint16_t selfTestCountdown;
  uint8_t offCounter;
  uint8_t formatFlags;
  uint8_t system_page;  // 0 electrical, 1 engine, 2 fuel, 3 doors, 4 engine primary, 5 PFD, 6 navigation
};

struct EFIS_PFD_DataType {
  uint8_t powered;
  uint8_t brightness;
  uint8_t blank;
  uint16_t selfTestCountdown;
  uint8_t offCounter;
  uint8_t formatFlags;
  uint8_t NAVSource;   // slot of Nav_->NavSources: 1 NAV 1, 3 NAV 2, 7 FMS 1, 8 FMS 2
  uint8_t brg1Source;  // bearing pointer slots, 0 off
  uint8_t brg2Source;
  uint8_t adcSource;   // 0 or 1
  uint8_t ahrsSource;  // 0 or 1
};

struct EFIS_MFD_DataType {
  uint8_t powered;
  uint8_t brightness;
  uint8_t blank;
  uint16_t selfTestCountdown;
  uint8_t offCounter;
  uint8_t formatFlags;
  uint8_t NAVSource;
  uint8_t brg1Source;
  uint8_t brg2Source;
  uint8_t adcSource;
  uint8_t ahrsSource;
  uint16_t range;  // NM
  uint8_t wxrBrightness;
  uint8_t system_page;  // as in EFIS_ED_DataType
  uint8_t planMode;     // 0 arc, 1 plan
  uint8_t wxrDisplay;   // 0 off, 1 terrain, 2 weather
  uint8_t dataMode;     // 0..3
  uint8_t tcasDisplay;
};

// Speeds in kt (79: not set), headings and courses in degrees 1..360,
// minimums in ft.
struct EFISBugsPositionsType {
  int32_t debug_IAS_V1_bug;
  int32_t debug_IAS_VR_bug;
  int32_t debug_IAS_V2_bug;
  int32_t HDG_L_bug;
  int32_t CRS_L_bug;
  int32_t dh_L;
  int32_t mda_L;
  int32_t ref_bug_L_1_kts;
  int32_t ref_bug_L_2_kts;
  int32_t NAVSource_L_bug;        // 1..4
  int32_t speedBugSelectTimer_L;  // passes left of the selection window
  uint8_t speed_bug_selector_L;   // 0 V1, 1 VR, 2 V2, 3 ref 1, 4 ref 2, 255 none
  int32_t HDG_R_bug;
  int32_t CRS_R_bug;
  int32_t dh_R;
  int32_t mda_R;
  int32_t ref_bug_R_1_kts;
  int32_t ref_bug_R_2_kts;
  int32_t NAVSource_R_bug;
  int32_t sel_altitude;  // hundreds of feet, 0..270
  float selPitchBug;
  uint8_t speed_bug_selector_R;
  int32_t speedBugSelectTimer_R;
  uint8_t V1BugShown;
  uint8_t VRBugShown;
  uint8_t V2BugShown;
};

// EFIS control panel, one per pilot.
struct EFCPControlsType {
  uint8_t brg1_selector;  // 0..4
  uint8_t brg2_selector;
  uint8_t button_TCAS_pressed;  // 255 while held
  uint8_t button_WXTERR_pressed;
  uint8_t button_DATA_pressed;
  uint8_t button_FORMAT_pressed;
  uint16_t PFD_brightness;  // knobs 0..65535; the high byte is the brightness
  uint16_t MFD_brightness;
  uint16_t WXTERR_Brightness;
  uint8_t range_selector;  // 0..5
  uint8_t powered;
};

// Display select panel; its powered byte follows it in the block.
struct ESCPControlsType {
  uint8_t MFD1_page_selector;  // 0 engine, 1 systems, 2 navigation, 3 PFD
  uint8_t MFD2_page_selector;
  uint8_t EFIS_atthdg_source_selector;  // 0 normal, 1 and 2 unit 1 or 2
  uint8_t EFIS_adc_source_selector;
  uint8_t ELECSYS_button_pressed;
  uint8_t ENGSYS_button_pressed;
  uint8_t FUELSYS_button_pressed;
  uint8_t DOORSSYS_button_pressed;
  uint8_t ALLSYS_button_pressed;
  uint8_t TEST_button_pressed;
  uint16_t ED_Brightness;
};

// Redraw bookkeeping of the display entries, in 8 ms ticks. It lives in the
// block's undescribed bytes, so it is neither exchanged nor saved.
// Indices: [variant] DisplayVariant 0..2; ARCDU last draws by redraw slot
// 0..3; CDU cells [variant 0..3][instance 0..1]; radio frequency display
// cells [variant 0..2][instance 0..1].
struct DisplayRedrawTableType {
  uint32_t PFD1_interval[3];
  uint32_t PFD1_lastDraw[3];
  uint32_t MFD1_interval[3];
  uint32_t MFD1_lastDraw[3];
  uint32_t ED_interval[3];
  uint32_t ED_lastDraw[3];
  uint32_t PFD2_interval[3];
  uint32_t PFD2_lastDraw[3];
  uint32_t MFD2_interval[3];
  uint32_t MFD2_lastDraw[3];
  uint32_t STBY_interval[3];
  uint32_t STBY_lastDraw[3];
  uint32_t ARCDU1_interval;
  uint32_t ARCDU1_lastDraw[4];
  uint32_t ARCDU2_interval;
  uint32_t ARCDU2_lastDraw[4];
  uint32_t CDU1_interval[4][2];
  uint32_t CDU1_lastDraw[4][2];
  uint32_t CDU2_interval[4][2];
  uint32_t CDU2_lastDraw[4][2];
  uint32_t RFD_lastDraw[3][2];
  uint32_t RFD_interval[3][2];
  uint32_t unused[18];
};

// Weather or terrain picture of one MFD. Row 0 lies at the aircraft, column
// 52 on the nose line. The writer sets the ready byte after the rows; the
// renderer clears it once it has taken them.
struct MFDOverlayType {
  static constexpr int kRows = 75;
  static constexpr int kColumns = 104;
  uint8_t MFD_overlay_sections[kRows][kColumns];
  uint8_t MFD_overlay_sections_rdy;
  uint8_t MFD_overlay_forceclear;
};

// One map-route record of an FMS unit: points in polar form from the map
// centre (distance NM, true bearing degrees).
struct EFISSystemFMCPathChunk {
  uint8_t flags;  // 0x01 arc, 0x02 active leg, 0x04 dashed, 0x08 from-fix, 0x10 runway,
                  // 0x20 no symbol, 0x40 and 0x80 top of descent
  char ident[7];  // zero-terminated
  float startDistNm;
  float startBearingDeg;
  float midDistNm;
  float midBearingDeg;
  float endDistNm;
  float endBearingDeg;
  uint16_t altitudeLabel;  // 0xFFFF none; 60000 + FL; else feet + 1000
};

struct EFISFMCPathDataType {
  static constexpr int kChunks = 64;
  EFISSystemFMCPathChunk EFISPathChunks[kChunks];
  uint16_t EFISPathChunksCount;   // 0..64
  int16_t active_EFISPathChunk;   // written by nobody
};

// "EFIS System data": cockpit displays, display control panels, bugs, the two
// ARCDUs, the MFD overlay pictures and the FMS map routes. The layout travels
// through the exchange and the situation files byte for byte.
struct EFISSystemData {
  ARCDU_type ARCDUs[2];
  EFIS_PFD_DataType PFD1_;
  EFIS_MFD_DataType MFD1_;
  EFIS_ED_DataType ED_;
  EFIS_PFD_DataType PFD2_;
  EFIS_MFD_DataType MFD2_;
  EFISDisplayDataType OHD_;
  EFISDisplayDataType CLD_;
  EFISDisplayDataType STBY_;
  EFISDisplayDataType ARCDU1_;
  EFISDisplayDataType ARCDU2_;
  EFISDisplayDataType CDU1_;
  EFISDisplayDataType CDU2_;
  int32_t ED_ADC_source;  // 0 or 1
  EFISBugsPositionsType bugs;
  EFCPControlsType EFCP_controls1;
  EFCPControlsType EFCP_controls2;
  ESCPControlsType ESCP_controls;
  uint8_t ESCP_powered;
  uint8_t HGSPanel_brightness;
  uint8_t HUD_brightness;
  uint8_t STBY_brightness_button;  // 1 brighter held, 2 dimmer held, 0 released
  uint32_t TimerThreadTimer;       // counts the EFIS passes
  DisplayRedrawTableType DisplayRedrawTable;
  // Knob deltas and switch bytes of the two bug panels: cockpit input writes
  // them, the EFIS system consumes them.
  int8_t HDG_L_bug_delta;
  int8_t CRS_L_bug_delta;
  int8_t dh_mda_L_delta;
  int8_t speed_bugs_L_delta;
  uint8_t minimumsMode_L;  // 0 DH, 1 MDA
  uint8_t mda_dh_L_switch_pressed;
  uint8_t bug_selector_knob_L_pressed;
  int8_t NAVSource_L_bug_delta;
  int8_t sel_altitude_bug_delta;
  int8_t sel_pitch_bug_delta;
  int8_t HDG_R_bug_delta;
  int8_t CRS_R_bug_delta;
  int8_t dh_mda_R_delta;
  int8_t speed_bugs_R_delta;
  uint8_t minimumsMode_R;
  uint8_t mda_dh_R_switch_pressed;
  uint8_t bug_selector_knob_R_pressed;
  int8_t NAVSource_R_bug_delta;
  uint8_t minimumsSwitchMemory[6];  // [1] last left minimums switch, [3] last right; others unused
  MFDOverlayType MFD1Overlay;
  MFDOverlayType MFD2Overlay;
  uint8_t ADF_1khz[2];  // whole-kilohertz ADF tuning per ADF
  uint8_t altitudeAlertStatus;
  uint8_t altitudeAlertTone;  // request to the sound system, which clears it
  float STBY_QNH;             // hPa
  EFISFMCPathDataType FMCPathData[2];
  double FMCPathDataCenter_latrad[2];  // rad; 0 and 0: map centred on the aircraft
  double FMCPathDataCenter_lonrad[2];
  uint8_t PFD_Units_SW;
  uint8_t panelActivityFlag;
  uint8_t FUEL_KG_UNITS;
  uint8_t QNH_HPA_UNITS;
  uint8_t QNH_SYNC;
  uint8_t headingBugTurnDirection;  // 1 after a step down, 2 after a step up
  uint8_t reserved21072[13];
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(ARCDU_type) == 172);
static_assert(offsetof(ARCDU_type, cntrl_sound_volume) == 3);
static_assert(offsetof(ARCDU_type, cntrl_sound_volume_act) == 35);
static_assert(offsetof(ARCDU_type, cntrl_mode) == 51);
static_assert(offsetof(ARCDU_type, cntrl_sidekey_input) == 52);
static_assert(offsetof(ARCDU_type, cntrl_key_pressed) == 55);
static_assert(offsetof(ARCDU_type, cntrl_tune_small) == 56);
static_assert(offsetof(ARCDU_type, cntrl_tune_large) == 57);
static_assert(offsetof(ARCDU_type, sound_volume_act) == 74);
static_assert(offsetof(ARCDU_type, stby_freq_nav) == 94);
static_assert(offsetof(ARCDU_type, stby_freq_adf) == 98);
static_assert(offsetof(ARCDU_type, stby_freq_com) == 102);
static_assert(offsetof(ARCDU_type, stby_atc_code) == 108);
static_assert(offsetof(ARCDU_type, radio_channel_editing) == 162);
static_assert(offsetof(ARCDU_type, N_channel_editing) == 163);
static_assert(offsetof(ARCDU_type, arcdu_MIC_selector_cntr) == 164);
static_assert(offsetof(ARCDU_type, arcu_NORM_EMER_sw) == 166);
static_assert(offsetof(ARCDU_type, arcu_BOOM_MASK_sw) == 167);
static_assert(offsetof(ARCDU_type, arcu_HOT_MIC_sw) == 168);

static_assert(sizeof(EFISDisplayDataType) == 7);
static_assert(sizeof(EFIS_ED_DataType) == 8 && offsetof(EFIS_ED_DataType, system_page) == 7);
static_assert(sizeof(EFIS_PFD_DataType) == 12 && offsetof(EFIS_PFD_DataType, NAVSource) == 7);
static_assert(sizeof(EFIS_MFD_DataType) == 20);
static_assert(offsetof(EFIS_MFD_DataType, NAVSource) == 7);
static_assert(offsetof(EFIS_MFD_DataType, range) == 12);
static_assert(offsetof(EFIS_MFD_DataType, system_page) == 15);
static_assert(offsetof(EFIS_MFD_DataType, planMode) == 16);
static_assert(offsetof(EFIS_MFD_DataType, wxrDisplay) == 17);
static_assert(sizeof(EFISBugsPositionsType) == 89);
static_assert(sizeof(EFCPControlsType) == 14);
static_assert(sizeof(ESCPControlsType) == 12);
static_assert(sizeof(DisplayRedrawTableType) == 432);
static_assert(sizeof(MFDOverlayType) == 7802);
static_assert(sizeof(EFISSystemFMCPathChunk) == 34);
static_assert(offsetof(EFISSystemFMCPathChunk, altitudeLabel) == 32);
static_assert(sizeof(EFISFMCPathDataType) == 2180);

static_assert(sizeof(EFISSystemData) == 21095);
static_assert(offsetof(EFISSystemData, ARCDUs[1]) == 172);
static_assert(offsetof(EFISSystemData, PFD1_) == 344);
static_assert(offsetof(EFISSystemData, MFD1_) == 356);
static_assert(offsetof(EFISSystemData, ED_) == 376);
static_assert(offsetof(EFISSystemData, PFD2_) == 384);
static_assert(offsetof(EFISSystemData, MFD2_) == 396);
static_assert(offsetof(EFISSystemData, OHD_) == 416);
static_assert(offsetof(EFISSystemData, ARCDU2_) == 444);
static_assert(offsetof(EFISSystemData, ED_ADC_source) == 465);
static_assert(offsetof(EFISSystemData, bugs) == 469);
static_assert(offsetof(EFISSystemData, bugs.ref_bug_L_1_kts) == 497);
static_assert(offsetof(EFISSystemData, bugs.NAVSource_L_bug) == 505);
static_assert(offsetof(EFISSystemData, bugs.speedBugSelectTimer_L) == 509);
static_assert(offsetof(EFISSystemData, bugs.speed_bug_selector_L) == 513);
static_assert(offsetof(EFISSystemData, bugs.HDG_R_bug) == 514);
static_assert(offsetof(EFISSystemData, bugs.ref_bug_R_1_kts) == 530);
static_assert(offsetof(EFISSystemData, bugs.sel_altitude) == 542);
static_assert(offsetof(EFISSystemData, bugs.speed_bug_selector_R) == 550);
static_assert(offsetof(EFISSystemData, bugs.speedBugSelectTimer_R) == 551);
static_assert(offsetof(EFISSystemData, bugs.V1BugShown) == 555);
static_assert(offsetof(EFISSystemData, EFCP_controls1) == 558);
static_assert(offsetof(EFISSystemData, EFCP_controls1.PFD_brightness) == 564);
static_assert(offsetof(EFISSystemData, EFCP_controls1.range_selector) == 570);
static_assert(offsetof(EFISSystemData, EFCP_controls2) == 572);
static_assert(offsetof(EFISSystemData, ESCP_controls) == 586);
static_assert(offsetof(EFISSystemData, ESCP_controls.ED_Brightness) == 596);
static_assert(offsetof(EFISSystemData, HGSPanel_brightness) == 599);
static_assert(offsetof(EFISSystemData, HUD_brightness) == 600);
static_assert(offsetof(EFISSystemData, TimerThreadTimer) == 602);
static_assert(offsetof(EFISSystemData, HDG_L_bug_delta) == 1038);
static_assert(offsetof(EFISSystemData, speed_bugs_L_delta) == 1041);
static_assert(offsetof(EFISSystemData, mda_dh_L_switch_pressed) == 1043);
static_assert(offsetof(EFISSystemData, HDG_R_bug_delta) == 1048);
static_assert(offsetof(EFISSystemData, speed_bugs_R_delta) == 1051);
static_assert(offsetof(EFISSystemData, mda_dh_R_switch_pressed) == 1053);
static_assert(offsetof(EFISSystemData, NAVSource_R_bug_delta) == 1055);
static_assert(offsetof(EFISSystemData, MFD1Overlay) == 1062);
static_assert(offsetof(EFISSystemData, MFD1Overlay.MFD_overlay_sections_rdy) == 8862);
static_assert(offsetof(EFISSystemData, MFD1Overlay.MFD_overlay_forceclear) == 8863);
static_assert(offsetof(EFISSystemData, MFD2Overlay) == 8864);
static_assert(offsetof(EFISSystemData, MFD2Overlay.MFD_overlay_sections_rdy) == 16664);
static_assert(offsetof(EFISSystemData, MFD2Overlay.MFD_overlay_forceclear) == 16665);
static_assert(offsetof(EFISSystemData, ADF_1khz) == 16666);
static_assert(offsetof(EFISSystemData, altitudeAlertStatus) == 16668);
static_assert(offsetof(EFISSystemData, STBY_QNH) == 16670);
static_assert(offsetof(EFISSystemData, FMCPathData) == 16674);
static_assert(offsetof(EFISSystemData, FMCPathData[0].EFISPathChunksCount) == 18850);
static_assert(offsetof(EFISSystemData, FMCPathData[0].active_EFISPathChunk) == 18852);
static_assert(offsetof(EFISSystemData, FMCPathData[1].EFISPathChunksCount) == 21030);
static_assert(offsetof(EFISSystemData, FMCPathDataCenter_latrad) == 21034);
static_assert(offsetof(EFISSystemData, PFD_Units_SW) == 21066);
static_assert(offsetof(EFISSystemData, FUEL_KG_UNITS) == 21068);
static_assert(offsetof(EFISSystemData, QNH_HPA_UNITS) == 21069);
static_assert(offsetof(EFISSystemData, header) == 21085);

inline constexpr const char* kEFISBlockKey = "EFIS System data";
inline constexpr const char* kEFISIcpKey = "ICP EFIS System";

EFISSystemData* GetEFISSystemData(CProp* registry);
// Teardown by the owner: frees the table and the block, removes both names.
void ReleaseEFISSystemData(CProp* registry);
