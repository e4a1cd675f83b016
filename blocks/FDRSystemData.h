#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// "FDR System data": the recorder and emergency-locator panel.
struct FDRSystemData {
  uint8_t CL_FDR;                      // FDR caution light, 1 lit
  uint8_t FDR_power;                   // FDR breaker powered
  uint8_t FDR_test_button_pressed;     // cockpit input
  uint8_t CVR_power;                   // CVR breaker powered
  uint8_t CVR_status_led;              // brightness, 0 off
  uint8_t CVR_erase_button_pressed;    // cockpit input; cleared while unpowered
  uint8_t CVR_test_button_pressed;     // cockpit input; consumed by the system
  uint8_t unused;
  uint8_t ELT_switch;                  // 0 ARM, 1 TEST/RESET, 2 ON
  uint8_t ELT_test_indicator;          // 128 lit, 0 dark
  uint8_t ELT_triggered;               // crash trigger latched
  uint8_t ELT_transmitting;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(offsetof(FDRSystemData, ELT_switch) == 8);
static_assert(offsetof(FDRSystemData, header) == 12);
static_assert(sizeof(FDRSystemData) == 22);

inline constexpr const char* kFDRBlockKey = "FDR System data";
inline constexpr const char* kFDRIcpKey = "ICP FDR System";

FDRSystemData* GetFDRSystemData(CProp* registry);
void ReleaseFDRSystemData(CProp* registry);
