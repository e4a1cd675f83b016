#pragma once
// The host's panel-service table as the module reaches it: each operation sits
// at the byte offset its function pointer had in the 32-bit table, which is the
// slot index offset / 4 here.
#include <cstdint>

namespace gauge {

#pragma pack(push, 1)
// The host's token-variable record (28 bytes, the host's layout).
struct TokenVariable {
  int32_t token_id;
  uint32_t pointer;  // always 0
  int32_t type;      // 0
  double value;
  double previous_value;
};
#pragma pack(pop)
static_assert(sizeof(TokenVariable) == 28);

using IsPanelWindowVisibleFn = bool (*)(uint32_t window_ident);
using ShowPanelWindowFn = bool (*)(uint32_t window_ident);
using TriggerKeyEventFn = bool (*)(uint32_t event_id, int32_t parameter);
using LookupTokenVariableFn = void (*)(TokenVariable* record);
using TogglePanelWindowFn = bool (*)(uint32_t window_ident);
using RegisterNamedVariableFn = int32_t (*)(const char* name);
using GetNamedVariableValueFn = double (*)(int32_t id);
using SetNamedVariableValueFn = void (*)(int32_t id, double value);

inline constexpr int kPanelServiceSlots = 64;
inline constexpr int SlotOf(uint32_t byte_offset) { return static_cast<int>(byte_offset / 4); }
inline constexpr int kIsPanelWindowVisible = SlotOf(0x2C);
inline constexpr int kShowPanelWindow = SlotOf(0x8C);
inline constexpr int kTriggerKeyEvent = SlotOf(0x90);
inline constexpr int kLookupTokenVariable = SlotOf(0xA0);
inline constexpr int kTogglePanelWindow = SlotOf(0xB4);
inline constexpr int kRegisterNamedVariable = SlotOf(0xD0);
inline constexpr int kGetNamedVariableValue = SlotOf(0xD4);
inline constexpr int kSetNamedVariableValue = SlotOf(0xDC);

struct PanelServiceTable {
  void* slots[kPanelServiceSlots];
};

// The module's import record: entry 0 carries the host's service table.
struct ImportEntry {
  int32_t id;
  PanelServiceTable* table;
};
inline constexpr int32_t kPanelsImportId = 0x0F;

// The module's linkage record.
struct GaugeHeader;
struct Linkage {
  int32_t module_id;
  void (*module_init)();
  void (*module_deinit)();
  uint32_t reserved[2];
  int32_t module_version;
  GaugeHeader** gauge_header_list;  // null-terminated
};

}  // namespace gauge
