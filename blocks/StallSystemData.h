/*
 * Lays out the stall block byte for byte. Two 30-byte modules come first, then twelve single-byte
 * switches, lamps and flags, then the exchange table's header. Packing removes the padding and the
 * asserts pin the offsets, so a moved field stops the build.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// One stall-protection module.
struct StallComputerType {
  // Holds byte 0 so that stick_shaker_signal stays at offset 1.
  uint8_t unused_0;
  uint8_t stick_shaker_signal;  // 0/1
  uint8_t stick_pusher_signal;  // non-zero while pushing
  uint8_t unused_3;
  double shaker_speed;      // kt
  double shaker_speed_out;  // copy of shaker_speed for the displays
  uint8_t valid;
  uint8_t powered;
  // Starts at offset 22, not a multiple of 8, so don't bind an ordinary double pointer or
  // reference to it.
  double AoA;  // degrees
};

// "Stall System data": the two stall-protection modules with their switches
// and outputs.
struct StallSystemData {
  StallComputerType SPM[2];
  uint8_t StickPusherOFF;              // either pusher-off switch is set
  uint8_t STALL_computer_TEST_switch;  // 1 tests SPM 1, 2 tests SPM 2
  uint8_t REF_SPEED_switch;
  uint8_t StickPusherOFFSwitch1;
  uint8_t StickPusherOFFSwitch2;
  uint8_t StickPusher_Light;
  // The name gives its offset; taking it out would move SPM1_fail from 67 to 66 and the later
  // fields with it.
  uint8_t unused_66;
  uint8_t SPM1_fail;
  uint8_t SPM2_fail;
  uint8_t pusher_inop;
  uint8_t ice_detected;
  uint8_t ice_detecting_valid;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(StallComputerType) == 30);
static_assert(offsetof(StallComputerType, stick_shaker_signal) == 1);
static_assert(offsetof(StallComputerType, stick_pusher_signal) == 2);
static_assert(offsetof(StallComputerType, shaker_speed) == 4);
static_assert(offsetof(StallComputerType, shaker_speed_out) == 12);
static_assert(offsetof(StallComputerType, valid) == 20);
static_assert(offsetof(StallComputerType, powered) == 21);
static_assert(offsetof(StallComputerType, AoA) == 22);
// 2 x 30 bytes of modules + 12 single bytes + a 10-byte header = 82.
static_assert(sizeof(StallSystemData) == 82);
static_assert(offsetof(StallSystemData, SPM) == 0);
static_assert(offsetof(StallSystemData, StickPusherOFF) == 60);
static_assert(offsetof(StallSystemData, STALL_computer_TEST_switch) == 61);
static_assert(offsetof(StallSystemData, REF_SPEED_switch) == 62);
static_assert(offsetof(StallSystemData, StickPusherOFFSwitch1) == 63);
static_assert(offsetof(StallSystemData, StickPusherOFFSwitch2) == 64);
static_assert(offsetof(StallSystemData, StickPusher_Light) == 65);
static_assert(offsetof(StallSystemData, SPM1_fail) == 67);
static_assert(offsetof(StallSystemData, SPM2_fail) == 68);
static_assert(offsetof(StallSystemData, pusher_inop) == 69);
static_assert(offsetof(StallSystemData, ice_detected) == 70);
static_assert(offsetof(StallSystemData, ice_detecting_valid) == 71);
static_assert(offsetof(StallSystemData, header) == 72);

inline constexpr const char* kStallBlockKey = "Stall System data";
inline constexpr const char* kStallIcpKey = "ICP Stall System";

// Returns null when the block cannot be allocated, otherwise the same pointer until the block is
// released.
StallSystemData* GetStallSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseStallSystemData(CProp* registry);
