#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
struct SinglePCUControlsType {
  uint8_t featherPumpButtonPressed;  // alternate feather pushbutton held
};

// Exchanged as a record; the propeller control units do not use it.
struct SinglePCUInputsType {
  uint8_t unused_0;
};

struct SinglePCUOutputsType {
  double real_prop_beta;  // blade angle, radians; handed to the flight model's propeller
  uint8_t uptrim;         // uptrim applied to this engine, read by the FADEC
};

struct SinglePCUIndicationsType {
  uint8_t prop_groundrange_light;  // 0 or the lamp brightness
};

// One propeller control unit with its autofeather, uptrim and overspeed-
// governor state. Timers count passes of the unit's system.
struct SinglePCUType {
  SinglePCUControlsType controls_;
  SinglePCUInputsType ins_;
  SinglePCUOutputsType outs_;
  SinglePCUIndicationsType indications_;
  uint8_t feather_latch_out;  // copy of feather_latch
  uint8_t Autofeather_fail_flag;
  uint8_t autofeather_selected;
  uint8_t Autofeather_armed;
  uint8_t Autofeather_remote_arm_prohibit;  // set when this unit triggered; disarms both units
  int32_t autofeather_timer;                // passes since the trigger started, 0 idle
  uint8_t Autofeather_feather_requested_flag;
  int32_t aux_feather_timer;  // auxiliary feather pump passes left
  uint8_t auxFeatherPumpLight;
  uint8_t uptrim_armed;
  int32_t other_trq_count;  // passes with the other engine's torque above 30 %
  uint8_t number;           // engine index
  uint8_t electricalPowerAvail;
  uint8_t spare_34[4];
  uint8_t OSG_available;  // overspeed governor usable
  int32_t OSG_rpm;        // overspeed-governor setting, rpm
  uint8_t feather_latch;
  uint8_t feather_window;  // 32 at power, counts down
};

// "PCU System data": both propeller control units and the two ground tests.
struct PCUSystemData {
  uint8_t AutofeatherSelectButtonPressed;  // latched: 1 selected
  uint8_t AutofeatherSelectLight;
  uint8_t AutofeatherArmLight;
  uint8_t OSG_test_performed;
  uint8_t OSG_test_result;  // 0 none, 1 passed, 2 failed
  uint8_t OSGTestButtonPressed;
  uint16_t OSG1MinuteTimer;  // passes of the overspeed-governor test, held at 1920
  SinglePCUType PCUs[2];     // engine 1, engine 2
  uint16_t AF_test_counter;  // autofeather test countdown 1280 .. 1; 0 idle
  uint8_t AF_test_performed;
  uint8_t AF_test_result;  // 1 passed
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(SinglePCUInputsType) == 1);
static_assert(sizeof(SinglePCUOutputsType) == 9);
static_assert(sizeof(SinglePCUType) == 45);
static_assert(offsetof(SinglePCUType, ins_) == 1);
static_assert(offsetof(SinglePCUType, outs_.real_prop_beta) == 2);
static_assert(offsetof(SinglePCUType, outs_.uptrim) == 10);
static_assert(offsetof(SinglePCUType, indications_.prop_groundrange_light) == 11);
static_assert(offsetof(SinglePCUType, feather_latch_out) == 12);
static_assert(offsetof(SinglePCUType, Autofeather_fail_flag) == 13);
static_assert(offsetof(SinglePCUType, autofeather_selected) == 14);
static_assert(offsetof(SinglePCUType, Autofeather_armed) == 15);
static_assert(offsetof(SinglePCUType, Autofeather_remote_arm_prohibit) == 16);
static_assert(offsetof(SinglePCUType, autofeather_timer) == 17);
static_assert(offsetof(SinglePCUType, Autofeather_feather_requested_flag) == 21);
static_assert(offsetof(SinglePCUType, aux_feather_timer) == 22);
static_assert(offsetof(SinglePCUType, auxFeatherPumpLight) == 26);
static_assert(offsetof(SinglePCUType, uptrim_armed) == 27);
static_assert(offsetof(SinglePCUType, other_trq_count) == 28);
static_assert(offsetof(SinglePCUType, number) == 32);
static_assert(offsetof(SinglePCUType, electricalPowerAvail) == 33);
static_assert(offsetof(SinglePCUType, OSG_available) == 38);
static_assert(offsetof(SinglePCUType, OSG_rpm) == 39);
static_assert(offsetof(SinglePCUType, feather_latch) == 43);
static_assert(offsetof(SinglePCUType, feather_window) == 44);

static_assert(sizeof(PCUSystemData) == 112);
static_assert(offsetof(PCUSystemData, OSG_test_performed) == 3);
static_assert(offsetof(PCUSystemData, OSGTestButtonPressed) == 5);
static_assert(offsetof(PCUSystemData, OSG1MinuteTimer) == 6);
static_assert(offsetof(PCUSystemData, PCUs) == 8);
static_assert(offsetof(PCUSystemData, PCUs[1]) == 53);
static_assert(offsetof(PCUSystemData, AF_test_counter) == 98);
static_assert(offsetof(PCUSystemData, AF_test_performed) == 100);
static_assert(offsetof(PCUSystemData, AF_test_result) == 101);
static_assert(offsetof(PCUSystemData, header) == 102);

inline constexpr const char* kPCUBlockKey = "PCU System data";
inline constexpr const char* kPCUIcpKey = "ICP PCU System";

PCUSystemData* GetPCUSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleasePCUSystemData(CProp* registry);
