#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// "Joystick System data": the joystick connector's switch and state. Its one
// variable has the id 0xFFFE, which the weather-engine block also uses; that
// block is registered first, so the id finds its variable and this one is
// reached by name only.
struct JoystickSystemData {
  uint8_t interfaceEnabled;     // settings INTERFACE/"JOYSTICK_INTERFACE", written by the connector
  uint8_t JoystickInitialised;  // 1 once the button assignments were loaded
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(JoystickSystemData) == 12);
static_assert(offsetof(JoystickSystemData, interfaceEnabled) == 0);
static_assert(offsetof(JoystickSystemData, JoystickInitialised) == 1);
static_assert(offsetof(JoystickSystemData, header) == 2);

inline constexpr const char* kJoystickBlockKey = "Joystick System data";
inline constexpr const char* kJoystickIcpKey = "ICP Joystick System";

JoystickSystemData* GetJoystickSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseJoystickSystemData(CProp* registry);
