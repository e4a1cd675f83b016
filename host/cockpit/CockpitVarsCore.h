#pragma once
// Shared machinery of the 3-D cockpit named-variable groups: the click-sound
// request, the value conversions and the step kinds
// the group tables are made of. Host thread only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "display/ChangeDetector.h"
#include "host/cockpit/CockpitVariables.h"
#include "framework/ModuleContext.h"

// Where a clicked control sits, relative to the listener (feet).
struct ClickPosition {
  double x, y, z;
};
namespace click_at {
inline constexpr ClickPosition A{-4.5, -1.9, -2.9}, B{4.5, -1.9, -2.9}, C{0.0, -1.5, -3.3};
inline constexpr ClickPosition D{-2.3, -0.9, -2.7}, E{2.3, -0.9, -2.7}, F{-1.0, 0.7, -1.4};
inline constexpr ClickPosition G{1.0, 0.7, -1.4}, H{-1.0, 1.3, -0.3}, J{1.0, 1.3, -0.3};
inline constexpr ClickPosition K{-3.0, -1.5, -2.0}, L{3.0, -1.5, -2.0}, M{0.0, -1.9, -1.7};
inline constexpr ClickPosition N{0.0, -2.2, -2.7}, P{0.0, -2.3, -0.4};
}  // namespace click_at

// Posts the click into the Sound block's single request slot (a later request
// overwrites one not yet played); nothing while the Sound block is unknown.
void RequestClickSound(uint16_t click_id, const ClickPosition& where);

// Double to integer toward zero. Values outside the 32-bit range (and NaN)
// give INT32_MIN, as the 32-bit truncating conversion of the processor does.
int32_t TruncToInt(double value);
// Nearest integer, halves upward; out of range as TruncToInt.
int32_t RoundHalfUp(double value);
// Host value into a byte field: truncated, low 8 bits.
inline uint8_t HostToByte(double h) { return static_cast<uint8_t>(static_cast<uint32_t>(TruncToInt(h))); }
inline uint16_t Low16(int64_t v) { return static_cast<uint16_t>(static_cast<uint64_t>(v)); }
// v mapped linearly onto 0..top, clamped.
double ClampScale(double v, double top = 100.0);

// One group of named variables: its names, the ids the host gave, its flag.
struct VarGroup {
  std::span<const char* const> names;  // in registration order
  int32_t* ids;                        // one per name
  bool registered = false;
};
void RegisterGroup(VarGroup& group);

// A pass of one group: the detector, the ids and the group's host key rule
// (the truncating groups test trunc(h x 10), the others h x 10 rounded).
struct GroupPass {
  ChangeDetector& detect;
  const int32_t* ids;
  bool round_host_key;

  double Get(int var) const;
  void Set(int var, double value) const;
  uint16_t HostKey(double h) const { return Low16(round_host_key ? RoundHalfUp(h * 10.0) : TruncToInt(h * 10.0)); }
};

using Blocks = ModuleBlockPointers;

// out: one detector call on the key; on a change the variable is set to the
// value (nullopt: no set), with the row's click on every set.
struct OutRow {
  int var;
  int64_t (*key)(const Blocks&);
  std::optional<double> (*value)(const Blocks&);
  uint16_t click = 0;
  const ClickPosition* where = nullptr;
};

// out, every pass: set without a detector.
struct EveryPassRow {
  int var;
  double (*value)(const Blocks&);
};

// A two-position or multi-position block pair of block byte and host value.
struct Position {
  uint8_t block;
  int8_t host;
};

enum class ClickRule : uint8_t {
  HostBranch,  // only when the host side is taken into the block
  Whenever,    // whenever the host key changed, also when the block side won
  WhenChanged  // whenever the host key changed and the step moved the field
};

// both, block first, on a byte field. With a position table, block and host
// values map through it (the host value truncated, or rounded when
// round_host_value) and values outside it set nothing. Without one, the host
// sees sign x v + offset and the block gets sign x (trunc(h) - offset) (or
// the rounded h),
// limited to lo..hi (0..255: the whole byte, taken as its low 8 bits). The
// 3-D model can send any value, so a switch byte never leaves its range; the
// default range is that of a two-position switch.
struct SwitchRow {
  int var;
  uint8_t* (*field)(const Blocks&);
  uint16_t click = 0;
  const ClickPosition* where = nullptr;
  ClickRule rule = ClickRule::HostBranch;
  uint8_t lo = 0, hi = 1;
  std::span<const Position> positions = {};
  bool round_host_value = false;
  int8_t sign = 1, offset = 0;
};

// A step that fits no row: a small function in table order.
using CustomStep = void (*)(GroupPass&, const Blocks&);

using Step = std::variant<OutRow, EveryPassRow, SwitchRow, CustomStep>;

void RunSteps(GroupPass& pass, const Blocks& blocks, std::span<const Step> steps);
void RunSwitch(GroupPass& pass, const Blocks& blocks, const SwitchRow& row);

// The core-clock tick count the trim repetition compares against; tests
// replace it (null returns to the module's tick).
uint32_t CockpitTickCount();
void SetCockpitTickSource(uint32_t (*source)());

// Each group's part of the pre-kill release.
void ReleaseMainPanelVars();
void ReleaseGlareshieldOverheadVars();
void ReleasePedestalVars();
void ReleaseHudVars();

// Back to the state at module load: detector slots, timers, trim ticks and the
// click handlers' values. The module loads once per process; tests call this
// to start every case from a freshly loaded module.
void ResetCockpitVarsToLoadState();
void ResetMainPanelVarsState();
void ResetGlareshieldOverheadVarsState();
void ResetPedestalVarsState();
void ResetHudVarsState();
