/*
 * Runs the tables of steps that keep host variables and block fields in step. RunSteps takes a
 * group's steps in list order, so a later step sees the fields an earlier switch has written.
 * Output rows go from block to host, and switch rows go either way, depending on which side the
 * pass's detector reports. Both may ask for a click sound, which goes through a single request in
 * the sound block. The group must be registered before its variables are used.
 */
#include "host/cockpit/CockpitVarsCore.h"

#include <atomic>
#include <cmath>
#include <cstddef>

#include "blocks/SoundSystemData.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelServiceCalls.h"

void RequestClickSound(uint16_t click_id, const ClickPosition& where) {
  SoundSystemData* sound = ModuleBlocks().Sound_;
  if (!sound) return;
  sound->request_switch_pos.x = where.x;
  sound->request_switch_pos.y = where.y;
  sound->request_switch_pos.z = where.z;
  // The sound system takes the request on its own thread once the id is
  // non-zero, so the id is published after the position.
  auto* id = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(sound) +
                                         offsetof(SoundSystemData, request_switch_sound));
  std::atomic_ref<uint16_t>(*id).store(click_id, std::memory_order_release);
}

int32_t TruncToInt(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Halves go upward, not away from zero: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundHalfUp(double value) { return TruncToInt(std::floor(value + 0.5)); }

double ClampScale(double v, double top) { return v < 0.0 ? 0.0 : (v > top ? top : v); }

void RegisterGroup(VarGroup& group) {
  if (group.registered) return;
  for (size_t i = 0; i < group.names.size(); ++i) group.ids[i] = RegisterHostNamedVariable(group.names[i]);
  group.registered = true;
}

double GroupPass::Get(int var) const { return GetHostNamedVariable(ids[var]); }
void GroupPass::Set(int var, double value) const { SetHostNamedVariable(ids[var], value); }

namespace {

// Without a position list the mapping is linear: sign -1 and offset 2 turn block value 2 into host
// value 0. With a list, an unlisted value gives nothing.
std::optional<double> SwitchToHost(const SwitchRow& row, uint8_t v) {
  if (row.positions.empty()) return static_cast<double>(row.sign * int{v} + row.offset);
  for (const Position& p : row.positions)
    if (p.block == v) return static_cast<double>(p.host);
  return std::nullopt;
}

std::optional<uint8_t> SwitchToBlock(const SwitchRow& row, double h) {
  if (row.positions.empty()) {
    const int32_t t = row.round_host_value ? RoundHalfUp(h) : TruncToInt(h);
    // Undoes SwitchToHost, which works because sign is its own inverse when it is 1 or -1: host 0
    // with sign -1 and offset 2 gives 2. The 64-bit arithmetic leaves room for INT32_MIN.
    const int64_t value = int64_t{row.sign} * (int64_t{t} - row.offset);
    // A full byte range wraps, so 256 becomes 0 and -1 becomes 255; narrower ranges clamp to lo
    // and hi.
    if (row.lo == 0 && row.hi == 255) return static_cast<uint8_t>(static_cast<uint64_t>(value));
    return static_cast<uint8_t>(value < row.lo ? row.lo : (value > row.hi ? row.hi : value));
  }
  const int32_t t = row.round_host_value ? RoundHalfUp(h) : TruncToInt(h);
  for (const Position& p : row.positions)
    if (p.host == t) return p.block;
  return std::nullopt;
}

void RunOut(GroupPass& pass, const Blocks& blocks, const OutRow& row) {
  if (!pass.detect(Low16(row.key(blocks)))) return;
  const std::optional<double> value = row.value(blocks);
  if (!value) return;
  pass.Set(row.var, *value);
  if (row.click) RequestClickSound(row.click, *row.where);
}

}  // namespace

void RunSwitch(GroupPass& pass, const Blocks& blocks, const SwitchRow& row) {
  uint8_t* field = row.field(blocks);
  const uint8_t before = *field;
  const bool a = pass.detect.OnByte(before);
  // Both sides are tested on every pass, since the click rule below needs the host result even
  // when the block side wins.
  const bool b = pass.detect(pass.HostKey(pass.Get(row.var)));
  if (a) {
    if (std::optional<double> h = SwitchToHost(row, before)) pass.Set(row.var, *h);
  } else if (b) {
    // A host value that matches no listed position leaves the field unchanged.
    if (std::optional<uint8_t> v = SwitchToBlock(row, pass.Get(row.var))) *field = *v;
  }
  if (!row.click || !b) return;
  // A click always needs a report from the host side. HostBranch stays silent when the block side
  // won, and WhenChanged when the field kept its value.
  const bool sound = row.rule == ClickRule::Whenever || (row.rule == ClickRule::HostBranch && !a) ||
                     (row.rule == ClickRule::WhenChanged && *field != before);
  if (sound) RequestClickSound(row.click, *row.where);
}

void RunSteps(GroupPass& pass, const Blocks& blocks, std::span<const Step> steps) {
  for (const Step& step : steps) {
    if (const auto* out = std::get_if<OutRow>(&step)) {
      RunOut(pass, blocks, *out);
    } else if (const auto* every = std::get_if<EveryPassRow>(&step)) {
      pass.Set(every->var, every->value(blocks));
    } else if (const auto* sw = std::get_if<SwitchRow>(&step)) {
      RunSwitch(pass, blocks, *sw);
    } else {
      // A new kind of step needs its own branch above, because std::get throws on anything but a
      // CustomStep.
      std::get<CustomStep>(step)(pass, blocks);
    }
  }
}

namespace {
uint32_t (*g_tick_source)() = nullptr;
}

uint32_t CockpitTickCount() {
  if (g_tick_source) return g_tick_source();
  return ModuleTickCount();
}

// Passing null goes back to the module's own tick count.
void SetCockpitTickSource(uint32_t (*source)()) { g_tick_source = source; }

void ReleaseCockpitVars() {
  ReleaseMainPanelVars();
  ReleaseGlareshieldOverheadVars();
  ReleasePedestalVars();
  ReleaseHudVars();
}

void ResetCockpitVarsToLoadState() {
  ReleaseCockpitVars();
  ResetMainPanelVarsState();
  ResetGlareshieldOverheadVarsState();
  ResetPedestalVarsState();
  ResetHudVarsState();
}
