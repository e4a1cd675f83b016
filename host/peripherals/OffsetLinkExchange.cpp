#include "host/peripherals/OffsetLinkExchange.h"

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/ModuleContext.h"
#include "host/gauges/MainGauge.h"
#include "platform/offsetlink/OffsetLink.h"

namespace {

constexpr uint8_t kNoTransponderMode = 0xFF;  // no write made yet: the first call always writes
constexpr uint8_t kTransponderOn = 2;          // the Nav block's modes: 0 off, 1 standby, 2 on

bool g_link_open = false;
uint8_t g_buffer[kOffsetLinkBufferSize];
uint8_t g_last_transponder_mode = kNoTransponderMode;
uint32_t g_last_tick_read = 0;
uint8_t g_last_radio_flags[4] = {};

// The transponder a radio control unit has selected. The index is a block
// byte that any writer may set; one that names no transponder falls back to
// the first rather than reading past the pair.
const atcTransponderType& SelectedTransponder(const OffsetLinkBlocks& b, int unit) {
  const uint8_t index = b.efis->ARCDUs[unit].selectedTransponder;
  return b.nav->atcTransponders[index < 2 ? index : 0];
}

void WriteDouble(uint32_t offset, double value) { offsetlink::OffsetLinkWrite(offset, sizeof value, &value, nullptr); }

void ReadRadioFlags(AudioSystemData& audio, uint32_t tick_count) {
  static constexpr uint32_t kOffsets[4] = {kOffsetCom1Receive, kOffsetCom1Transmit, kOffsetCom2Receive,
                                           kOffsetCom2Transmit};
  uint8_t* const fields[4] = {&audio.VHFReceiver[0].rx_flag, &audio.VHFReceiver[0].tx_flag,
                              &audio.VHFReceiver[1].rx_flag, &audio.VHFReceiver[1].tx_flag};
  // A failed message leaves the destinations at 0, which then counts as a
  // change from a flag that was set.
  uint8_t values[4] = {};
  for (int i = 0; i < 4; ++i) offsetlink::OffsetLinkRead(kOffsets[i], 1, &values[i], nullptr);
  offsetlink::OffsetLinkProcess(nullptr);
  // Only changes are copied, so the avionics may change a flag in between
  // without it being put back on every read.
  for (int i = 0; i < 4; ++i) {
    if (values[i] != g_last_radio_flags[i]) *fields[i] = values[i];
    g_last_radio_flags[i] = values[i];
  }
  g_last_tick_read = tick_count;
}

}  // namespace

void OffsetLinkExchangeOpen() {
  // The main gauge runs the exchange once per new host packet; while the
  // link is off the call returns at once.
  MainGaugeHook().OffsetLinkExchange = &OffsetLinkExchange;
  if (g_link_open) return;
  g_last_transponder_mode = kNoTransponderMode;
  g_last_tick_read = 0;
  for (uint8_t& flag : g_last_radio_flags) flag = 0;
  uint32_t result = 1;
  offsetlink::OffsetLinkOpen(offsetlink::kAnySimulatorVersion, &result, g_buffer, sizeof g_buffer);
  g_link_open = result == offsetlink::kOffsetLinkOk;
}

void OffsetLinkExchangeClose() {
  if (g_link_open) offsetlink::OffsetLinkClose();
  g_link_open = false;
}

bool IsOffsetLinkExchangeOpen() { return g_link_open; }

void OffsetLinkExchange() {
  if (!g_link_open) return;
  const ModuleBlockPointers& m = ModuleBlocks();
  const uint32_t ticks = ModuleTickCount();
  OffsetLinkExchangeWith({m.EFISdata_, m.Nav_, m.fdeData_, m.Sound_, m.Audio_},
                         CurrentModuleContext() ? &ticks : nullptr);
}

void OffsetLinkExchangeWith(const OffsetLinkBlocks& b, const uint32_t* tick_count) {
  if (!g_link_open || !b.efis || !b.nav || !b.fde || !b.sound || !b.audio) return;

  // The standby state costs its own message, and only when the mode changed.
  const uint8_t mode = SelectedTransponder(b, 0).mode;
  if (mode != g_last_transponder_mode) {
    // The host knows only replying or standby: a transponder that is off
    // does not reply either, so only "on" clears the host's standby byte.
    const uint8_t is_standby = mode == kTransponderOn ? 0 : 1;
    offsetlink::OffsetLinkWrite(kOffsetTransponderStandby, 1, &is_standby, nullptr);
    offsetlink::OffsetLinkProcess(nullptr);
    g_last_transponder_mode = SelectedTransponder(b, 0).mode;
  }

  // Ident only ever sets the byte; the host side clears it.
  if (SelectedTransponder(b, 0).ident != 0 || SelectedTransponder(b, 1).ident != 0) {
    const uint8_t ident = 1;
    offsetlink::OffsetLinkWrite(kOffsetTransponderIdent, 1, &ident, nullptr);
  }

  WriteDouble(kOffsetEngine1FuelFlow, b.fde->engine_Params[0].FF_pph);
  WriteDouble(kOffsetEngine2FuelFlow, b.fde->engine_Params[1].FF_pph);
  WriteDouble(kOffsetZeroDouble, 0.0);
  WriteDouble(kOffsetCameraClass, static_cast<double>(b.sound->cameraClass));
  offsetlink::OffsetLinkProcess(nullptr);

  if (!tick_count || *tick_count < g_last_tick_read + kRadioFlagsReadTicks) return;
  ReadRadioFlags(*b.audio, *tick_count);
}
