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
