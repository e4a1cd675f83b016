#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// One interface board of a home cockpit. Nothing in the module acts on the
// boards; the record carries only the number it is given at creation.
struct CockpitInterfaceBoardType {
  uint8_t board_number;  // 1..7
};

// "CockpitInterface System data": created by the sound system and reached
// only through the variable exchange. The descriptor header is the block's
// second member, after one leading byte.
struct CockpitInterfaceSystemData {
  static constexpr int kBoards = 7;

  uint8_t reserved_0;
  IcpTableHeader header;
  CockpitInterfaceBoardType boards[kBoards];
  uint16_t board_configuration_request;
  uint16_t board_configured_report;
  uint16_t board_all_reset;
};
#pragma pack(pop)

static_assert(offsetof(CockpitInterfaceSystemData, header) == 1);
// The boards' layout is this build's own (nothing reads them); the size is
// pinned so that it changes only on purpose.
static_assert(sizeof(CockpitInterfaceSystemData) == 24);

inline constexpr const char* kCockpitInterfaceBlockKey = "CockpitInterface System data";
inline constexpr const char* kCockpitInterfaceIcpKey = "ICP CockpitInterface System";

CockpitInterfaceSystemData* GetCockpitInterfaceSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseCockpitInterfaceSystemData(CProp* registry);
