#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Weather radar control panel.
struct WXRControlsType {
  uint8_t mode_cntrl;      // 0 OFF, 1 STBY, 2 TEST, 3 ON
  uint8_t map_mode_cntrl;  // key just pressed: 1 WX, 2 WXA, 3 GMAP; consumed by the radar
  uint8_t stab_off_cntr;   // non-zero: stabilisation off
  uint16_t tilt_cntrl;     // 0x8000 is zero tilt
  uint16_t gain_cntrl;
};

// One reported cloud layer, filled by the host interface from a station's
// observation.
struct WxCloudLayer {
  uint8_t cloudType;   // 1 cirrus .. 10 cumulonimbus, 255 unknown
  uint8_t coverage;    // eighths
  int16_t base;        // hundreds of feet
  uint8_t precipType;  // 0 none, 1 rain, 2 freezing rain, 3 hail, 4 snow
  uint8_t precipRate;  // 0 none .. 5 dense
  int16_t precipBase;  // hundreds of feet
  uint8_t icing;       // 0 none .. 4 severe
  uint8_t turbulence;  // 0, 32, 64, 159, 255
};
// The host connector's name for the same record.
using WeatherCloudLayer = WxCloudLayer;

// "WXR System data": panel controls, antenna state and the station
// observation hand-over with the host interface (request ident, then the
// received byte as the handshake).
struct WXRSystemData {
  static constexpr int kCloudLayers = 8;

  WXRControlsType controls;
  uint8_t unused7;
  uint8_t wxr_mode;       // 0 off, 1 standby, 2 test, 3 on
  uint8_t WXA_requested;  // weather alert picture mode selected
  uint8_t WXR_submode;    // 0 weather, 1 ground map
  uint8_t wxr_power;
  uint8_t panel_power;
  uint8_t ant_fail;
  double ant_pos_dgr;  // azimuth, -45 left .. +45 right
  uint8_t ant_motor_dir;  // 0 stopped, 1 toward -45, 2 toward +45
  double ant_tilt_dgr;     // selected tilt, -15.9 .. +15
  double ant_eff_tilt_dgr; // beam above the horizon
  double ant_gain;         // 0.125 .. 2.0
  uint8_t ant_stab_on;
  uint8_t TGT_ind;
  uint8_t DISPLAY_OFF_ind[2];
  char obs_request_ident[5];  // first byte 0: no request
  uint16_t obs_station_index;
  uint8_t obs_received;
  uint8_t obs_requested;
  WxCloudLayer obs_layers[kCloudLayers];
  uint8_t obs_layer_count;
  char obs_ident[5];
  uint8_t obs_valid;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(WXRControlsType) == 7);
static_assert(sizeof(WxCloudLayer) == 10);
static_assert(sizeof(WXRSystemData) == 157);
static_assert(offsetof(WXRSystemData, controls.stab_off_cntr) == 2);
static_assert(offsetof(WXRSystemData, controls.tilt_cntrl) == 3);
static_assert(offsetof(WXRSystemData, controls.gain_cntrl) == 5);
static_assert(offsetof(WXRSystemData, wxr_mode) == 8);
static_assert(offsetof(WXRSystemData, WXA_requested) == 9);
static_assert(offsetof(WXRSystemData, WXR_submode) == 10);
static_assert(offsetof(WXRSystemData, ant_fail) == 13);
static_assert(offsetof(WXRSystemData, ant_pos_dgr) == 14);
static_assert(offsetof(WXRSystemData, ant_motor_dir) == 22);
static_assert(offsetof(WXRSystemData, ant_tilt_dgr) == 23);
static_assert(offsetof(WXRSystemData, ant_gain) == 39);
static_assert(offsetof(WXRSystemData, ant_stab_on) == 47);
static_assert(offsetof(WXRSystemData, TGT_ind) == 48);
static_assert(offsetof(WXRSystemData, DISPLAY_OFF_ind) == 49);
static_assert(offsetof(WXRSystemData, header) == 147);

inline constexpr const char* kWXRBlockKey = "WXR System data";
inline constexpr const char* kWXRIcpKey = "ICP WXR System";

WXRSystemData* GetWXRSystemData(CProp* registry);
// Teardown by the owner: frees the table and the block, removes both names.
void ReleaseWXRSystemData(CProp* registry);
