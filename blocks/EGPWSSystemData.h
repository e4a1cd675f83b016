#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Terrain picture of one multi-function display (0 left, 1 right).
struct EGPWS_MFD_OverlayType {
  static constexpr int kRows = 75;
  static constexpr int kColumns = 104;

  uint8_t terrainPicture[kRows][kColumns];  // one colour class per cell
  uint8_t pictureReady;                     // set when complete, cleared by the EFIS when taken
  int16_t terrainMinIndication;             // [100 ft], never negative
  int16_t terrainMaxIndication;             // [100 ft], never negative
  uint8_t peaksMode;
};

// "EGPWS System data". Lamp bytes: 0 dark, otherwise lit (1, or the advisory
// brightness). The descriptor header sits after the first 43 bytes.
struct EGPWSSystemData {
  uint8_t GPWS_pullup_onscreen;
  uint8_t GPWS_GS_onscreen;
  uint8_t GPWS_FLAPS_10_onscreen;
  uint8_t GPWS_FLAPS_15_onscreen;
  uint8_t GPWS_FLAPS_35_onscreen;
  uint8_t GPWS_GS_cancel_button_pressed;  // cockpit sets, the system clears
  uint8_t GPWS_test_button_pressed;       // not 0 while held
  uint8_t GPWS_flaps_override_pressed;    // cockpit sets, the system clears
  uint8_t GPWS_pullup_request;            // PULL UP lamp should flash
  uint8_t GPWS_GS_request;                // GLIDESLOPE lamp should flash
  uint8_t GPWS_flaps_selector;            // 2 FLAPS 10, 1 FLAPS 15, 0 FLAPS 35
  uint8_t GPWS_mode1_switch;              // press request; the system clears it
  uint8_t GPWS_mode1_indicator;           // 0 unpowered, 1 normal, 2 sink-rate caution off
  uint8_t GPWS_flaps_override;
  int32_t GPWS_alert_code;                // request for the sound system, 0 none
  uint16_t GPWS_alert_volume;             // [1/12500 of full scale]
  uint16_t GPWS_alert_repeat;             // pause after the sequence [3 sound passes]
  int32_t GPWS_sound_idle;                // written by the sound system: 1 ready
  uint8_t GPWS_takeoff_mode;              // 1 ground/take-off climb, 2 after go-around, 0 otherwise
  uint8_t GPWS_GS_cancelled;
  int32_t GPWS_long_test_step;            // 28..1, 0 idle
  int32_t GPWS_short_test_step;           // 4..1, 0 idle
  uint8_t GPWS_test_active;
  int32_t GPWS_takeoff_max_RA;            // [ft]
  uint8_t GPWS_test_sequence_active;
  uint8_t EGPWS_terrain_alert;            // 0 none, 1 caution, 2 warning
  IcpTableHeader header;
  EGPWS_MFD_OverlayType EGPWS_MFD_Overlays[2];
  uint8_t EGPWS_overlay_rebuild[2];       // refill this display's picture on the next run
  uint8_t GPWS_terrain_inhibit_sw_L;
  uint8_t GPWS_terrain_inhibit_sw_R;
  uint8_t GPWS_terrain_inhibit_status_L;
  uint8_t GPWS_terrain_inhibit_status_R;
};
#pragma pack(pop)

static_assert(sizeof(EGPWS_MFD_OverlayType) == 7806);
static_assert(offsetof(EGPWS_MFD_OverlayType, pictureReady) == 7800);
static_assert(offsetof(EGPWS_MFD_OverlayType, peaksMode) == 7805);
static_assert(offsetof(EGPWSSystemData, GPWS_alert_code) == 14);
static_assert(offsetof(EGPWSSystemData, GPWS_sound_idle) == 22);
static_assert(offsetof(EGPWSSystemData, GPWS_takeoff_max_RA) == 37);
static_assert(offsetof(EGPWSSystemData, header) == 43);
static_assert(offsetof(EGPWSSystemData, EGPWS_MFD_Overlays) == 53);
static_assert(offsetof(EGPWSSystemData, EGPWS_overlay_rebuild) == 15665);
static_assert(sizeof(EGPWSSystemData) == 15671);

inline constexpr const char* kEGPWSBlockKey = "EGPWS System data";
inline constexpr const char* kEGPWSIcpKey = "ICP EGPWS System";

EGPWSSystemData* GetEGPWSSystemData(CProp* registry);
void ReleaseEGPWSSystemData(CProp* registry);
