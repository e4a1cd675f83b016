#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/StatesSystemData.h"
#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
struct ClocksControlsType {
  uint8_t modeSwitchPos;  // 0 date, 1 local time, 2 UTC, 3 SET
  uint8_t ET_pressed;
  uint8_t CHR_pressed;
};

// Digit groups hold the number to show (0..99); 255 blanks the group.
struct ClocksOutputsType {
  uint8_t d1_left;   // upper window
  uint8_t d1_right;
  uint8_t d2_left;   // lower window
  uint8_t d2_right;
  uint8_t dot_pos;   // 0 none, 1 LT, 2 UTC
  uint8_t arrow_output_sec;  // seconds pointer 0..59
  uint8_t sc_upper;  // colons
  uint8_t sc_lower;
};

// One cockpit clock. Timers count simulated seconds.
struct ClocksType {
  ClocksControlsType controls_;
  ClocksOutputsType outputs_;
  uint32_t chr_hold_count;
  uint8_t chr_press_edge;
  uint8_t mode_state;  // selector + 1, 0 unpowered
  uint8_t show_chrono;
  uint8_t chrono_running;
  StatesTimeType clock_time;  // month 1..12 here
  uint8_t hold_date_time;
  uint8_t reserved43[23];
  uint16_t et_seconds;
  uint16_t chrono_seconds;
  uint32_t last_second_pass;
  uint8_t set_field;  // 0 none, 1 UTC min, 2 UTC h, 3 LT min, 4 LT h, 5 day, 6 month, 7 year
  uint32_t pass_count;
};

// "Clocks System data".
struct ClocksSystemData {
  ClocksType clock[2];
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(StatesTimeType) == 23);
static_assert(sizeof(ClocksType) == 79);
static_assert(offsetof(ClocksType, controls_.CHR_pressed) == 2);
static_assert(offsetof(ClocksType, outputs_.d1_left) == 3);
static_assert(offsetof(ClocksType, outputs_.sc_lower) == 10);
static_assert(offsetof(ClocksType, clock_time) == 19);
static_assert(offsetof(ClocksType, et_seconds) == 66);
static_assert(sizeof(ClocksSystemData) == 168);
static_assert(offsetof(ClocksSystemData, clock[1]) == 79);
static_assert(offsetof(ClocksSystemData, header) == 158);

inline constexpr const char* kClocksBlockKey = "Clocks System data";
inline constexpr const char* kClocksIcpKey = "ICP Clocks System";

ClocksSystemData* GetClocksSystemData(CProp* registry);
// Teardown by the owner: frees the table and the block, removes both names.
void ReleaseClocksSystemData(CProp* registry);
