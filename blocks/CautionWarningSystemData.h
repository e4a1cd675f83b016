#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// One condition byte per panel light in light order (index = row x 14 +
// column; rows 0..5 cautions, row 6 warnings); not 0 = condition present.
// Only the two oil-pressure warnings are named members.
struct CautionWarning_InputsDataType {
  static constexpr int kLightCount = 98;

  uint8_t conditions_0_89[90];
  uint8_t CL_N1_ENG_OIL_PRESS;  // light 90
  uint8_t conditions_91_92[2];
  uint8_t CL_N2_ENG_OIL_PRESS;  // light 93
  uint8_t conditions_94_97[4];

  // Condition byte of light index 0..97, over the named and unnamed members.
  uint8_t& Light(int index) { return reinterpret_cast<uint8_t*>(this)[index]; }
  uint8_t Light(int index) const { return reinterpret_cast<const uint8_t*>(this)[index]; }
};

// Each panel light's legend, in light order (row x 14 + column).
inline constexpr const char* kCautionLightLegends[CautionWarning_InputsDataType::kLightCount] = {
    // row 0 (lights 0..13)
    "PITCH TRM", "L AC BUS", "PITOT HEAT STBY", "ICE DETECT FAIL", "FLT COMPT DUCT HOT", "#1 HYD ISO VLV", "#1 PEC",
    "#1 ENG FUEL PRESS", "#2 ENG FUEL PRESS", "#2 PEC", "ROLL SPLR INBD GND", "ROLL SPLR OUTBD GND",
    "#1 STALL SYS FAIL", "FLT DATA RECORDER",
    // row 1 (lights 14..27)
    "ELEVATOR FEEL", "R AC BUS", "PITOT HEAT 1", "PITOT HEAT 2", "CABIN DUCT HOT", "#2 ISO VLV", "#1 BLEED HOT",
    "#1 ENG HYD PUMP", "#2 ENG HYD PUMP", "#2 BLEED HOT", "#1 STBY HYD PUMP HOT", "SPLR OUTBD", "#2 STALL SYS FAIL",
    "GPWS",
    // row 2 (lights 28..41)
    "ELEVATOR ASSYMETRY", "DC BUS", "ENG ADPT HEAT 1", "ENG ADPT HEAT 2", "CABIN PACK HOT", "STBY BATT",
    "#1 DC GEN HOT", "#1 DC GEN", "#2 DC GEN", "#2 DC GEN HOT", "ROLL SPLR INBD HYD", "ROLL SPLR OUTB HYD",
    "PUSHER SYST FAIL", "PARK BRAKE",
    // row 3 (lights 42..55)
    "ELEVATOR PRESS", "L TRU", "WSHLD CTRL", "PROP DEICE", "FLT COMPT PACK HOT", "MAIN BATTERY", "#1 AC GEN HOT",
    "#1 AC GEN", "#2 AC GEN", "#2 AC GEN HOT", "#1 RUD HYD", "#2 RUD HYD", "INBD ANTI SKID", "OUTBD ANTISKID",
    // row 4 (lights 56..69)
    "#3 STBY HYD PUMP", "R TRU", "WSHLD HOT", "DEICE TIMER", "L TRU HOT", "AUX BATTERY", "#1 HYD FLUID HOT",
    "#1 ENG FADEC", "#2 ENG FADEC", "#2 HYD FLUID HOT", "RUD CTRL", "FLAP DRIVE", "LDG GEAR INOP", "WT ON WHEELS",
    // row 5 (lights 70..83)
    "EMER LTS DISARMED", "INTERNAL BAGG DOOR", "SIDE WDO HOT", "DEICE PRESS", "R TRU HOT", "AVIONICS",
    "#1 FUEL FLTR BYPASS", "#1 TANK FUEL LOW", "#2 TANK FUEL LOW", "#2 FUEL FLTR BYPASS", "APU", "FLAP POWER",
    "NOSE STEERING", "FUELING ON",
    // row 6 (lights 84..97) warnings
    "CABIN PRESS", "CHECK FIRE DET", "SMOKE", "TOUCHED RWY", "-------", "-------", "#1 ENG OIL PRESS",
    "#1 ENG FADEC FAIL", "#2 ENG FADEC FAIL", "#2 ENG OIL PRESS", "STBY BAT HOT", "AUX BAT HOT", "MAIN BAT HOT",
    "FUSELAGE DOORS",
};

struct CautionWarning_OutputsDataType {
  uint8_t light_outputs[CautionWarning_InputsDataType::kLightCount];  // 0 dark, blink phase, or brightness
  uint8_t master_caution_active;
  uint8_t master_warning_active;
  uint8_t master_caution_light_blinking;  // master caution light output
  uint8_t master_warning_light_blinking;  // master warning light output
  uint8_t caution_chime_request;          // the sound system clears it
  uint8_t warning_chime_request;          // three strokes; the sound system clears it
};

struct CautionWarning_ControlsDataType {
  uint8_t master_caution_reset_button;  // not 0 while held; click handlers write 255
  uint8_t master_warning_reset_button;
};

// "CautionWarning System data".
struct CautionWarningSystemData {
  static constexpr int kLightCount = CautionWarning_InputsDataType::kLightCount;

  CautionWarning_OutputsDataType outs_;
  CautionWarning_InputsDataType ins_;
  uint8_t debounce_counters[kLightCount];  // consecutive updates with the condition, 0..255
  CautionWarning_ControlsDataType controls_;
  uint8_t light_states[kLightCount];       // 0 off, 1 flashing, 2 steady
  uint8_t lit_count;
  uint8_t blink_phase;                     // 0 or 1
  uint8_t spare;
  uint32_t caution_sum;
  uint32_t warning_sum;
  uint32_t previous_caution_sum;
  uint32_t previous_warning_sum;
  uint32_t caution_baseline;
  uint32_t warning_baseline;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(CautionWarning_InputsDataType) == 98);
static_assert(offsetof(CautionWarning_InputsDataType, CL_N1_ENG_OIL_PRESS) == 90);
static_assert(offsetof(CautionWarning_InputsDataType, CL_N2_ENG_OIL_PRESS) == 93);
static_assert(sizeof(CautionWarning_OutputsDataType) == 104);
static_assert(offsetof(CautionWarning_OutputsDataType, master_caution_light_blinking) == 100);
static_assert(offsetof(CautionWarning_OutputsDataType, master_warning_light_blinking) == 101);
static_assert(offsetof(CautionWarningSystemData, ins_) == 104);
static_assert(offsetof(CautionWarningSystemData, debounce_counters) == 202);
static_assert(offsetof(CautionWarningSystemData, controls_) == 300);
static_assert(offsetof(CautionWarningSystemData, light_states) == 302);
static_assert(offsetof(CautionWarningSystemData, caution_sum) == 403);
static_assert(offsetof(CautionWarningSystemData, header) == 427);
static_assert(sizeof(CautionWarningSystemData) == 437);

inline constexpr const char* kCautionWarningBlockKey = "CautionWarning System data";
inline constexpr const char* kCautionWarningIcpKey = "ICP CautionWarning System";

CautionWarningSystemData* GetCautionWarningSystemData(CProp* registry);
void ReleaseCautionWarningSystemData(CProp* registry);
