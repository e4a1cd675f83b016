#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// "ASN System data": what the optional outside weather engine delivers. Only
// data_avail is described; its id 0xFFFE is shared with the joystick block,
// and a look-up by that id finds this block's variable because this block is
// registered first.
struct ASNSystemData {
  static constexpr int kRadarPictures = 2;  // picture 0 for display 1's range, 1 for display 2's
  static constexpr int kRadarRows = 75;
  static constexpr int kRadarColumns = 104;

  uint8_t ASNEnabled;  // settings INTERFACE/"ASN_INTERFACE", written by the weather-engine interface
  uint8_t data_avail;  // 1 after a radar picture arrived
  uint8_t ambientIcing;
  float ambientTurbulence;
  uint8_t ambientTurbulenceValid;  // 1 when the engine exports its turbulence
  uint8_t radarPictures[kRadarPictures][kRadarRows][kRadarColumns];  // intensities, row by row
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(ASNSystemData) == 15618);
static_assert(offsetof(ASNSystemData, data_avail) == 1);
static_assert(offsetof(ASNSystemData, ambientIcing) == 2);
static_assert(offsetof(ASNSystemData, ambientTurbulence) == 3);
static_assert(offsetof(ASNSystemData, ambientTurbulenceValid) == 7);
static_assert(offsetof(ASNSystemData, radarPictures) == 8);
static_assert(offsetof(ASNSystemData, header) == 15608);

inline constexpr const char* kASNBlockKey = "ASN System data";
inline constexpr const char* kASNIcpKey = "ICP ASN System";

ASNSystemData* GetASNSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseASNSystemData(CProp* registry);
