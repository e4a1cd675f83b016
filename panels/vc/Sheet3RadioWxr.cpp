#include "panels/vc/Sheet3RadioWxr.h"

#include <cmath>
#include <cstddef>

#include "blocks/AudioSystemData.h"
#include "blocks/WXRSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"

uint32_t ActivateFrequencyPressTick = 0;

namespace {

constexpr uint32_t kTransferKeyMask = 0x20420800;  // left press, move, left release, leave
constexpr uint32_t kKnobMask = 0xA0606000;         // both presses, move, repeat while held, wheel
constexpr uint32_t kModeKeyMask = 0x20400000;      // left press, move
constexpr int kSoundRow = 10;                      // the pedestal, in front of both seats
constexpr uint16_t kRadarKnobStep = 2048;
constexpr uint16_t kRadarKnobTop = 65535;

enum TransferRequest : uint8_t { kExchange = 1, kToggleTuned = 2, kEmergency = 3 };

// Whether the last left press the transfer key heard was its own and has not
// been let go since. A release without it (the button went down elsewhere,
// or the pointer left the key while held) asks for nothing: the stamp of an
// old press would read as a long hold and tune the emergency frequency.
bool g_is_transfer_pressed = false;

AudioSystemData* Audio() { return ModuleBlocks().Audio_; }
WXRSystemData* Radar() { return ModuleBlocks().WXR_; }

uint8_t TransferRequestFor(uint32_t held_ticks) {
  if (held_ticks < kTransferToggleTicks) return kExchange;
  if (held_ticks < kTransferEmergencyTicks) return kToggleTuned;
  return kEmergency;
}

// Any event but a move first withdraws a request the audio system has not
// taken yet, so the request stands only from the release to the next event.
bool TransferKey(gauge::PixelPoint*, uint32_t flags) {
  AudioSystemData* audio = Audio();
  if (!HasMove(flags)) {
    if (audio) AtomicStore(audio->controls.SBYVHF_cntrl_xchg, 0);
    if (flags & gauge::MOUSE_LEFTSINGLE) {
      ActivateFrequencyPressTick = PanelTickCount();
      g_is_transfer_pressed = true;
    } else if (flags & gauge::MOUSE_LEFTRELEASE) {
      const uint32_t held = PanelTickCount() - ActivateFrequencyPressTick;  // modular: survives the wrap
      if (audio && g_is_transfer_pressed)
        AtomicStore(audio->controls.SBYVHF_cntrl_xchg, TransferRequestFor(held));
      g_is_transfer_pressed = false;
    } else if (flags & gauge::MOUSE_LEAVE) {
      g_is_transfer_pressed = false;
    }
    RequestClickSound(kMicroSingleClickSound, kSoundRow);
  }
  return false;
}

// One detent each way on the audio system's step byte (held to -128..127
// until it takes them) and on the 3-D knob's 16-bit count (wrapping). A left
// and a right press carried by one event cancel out.
template <bool kIsWholePart>
bool TuneKnob(gauge::PixelPoint*, uint32_t flags) {
  AudioSystemData* audio = Audio();
  uint16_t& turns = PedestalKnobCounters[kIsWholePart ? kStbyLowKnob : kStbyHighKnob];
  auto step = [&](int32_t d) {
    if (audio) AddKnobStep(kIsWholePart ? audio->controls.SBYVHF_tune_large : audio->controls.SBYVHF_tune_small, d);
    turns = static_cast<uint16_t>(turns + d);
  };
  if (IsDecrement(flags)) step(-1);
  if (IsIncrement(flags)) step(1);
  if (!HasMove(flags)) RequestClickSound(kRotaryClickSound, kSoundRow);
  return false;
}

template <uint8_t kMode>
bool ModeKey(gauge::PixelPoint*, uint32_t flags) {
  if (WXRSystemData* radar = Radar(); radar && (flags & gauge::MOUSE_LEFTSINGLE))
    AtomicStore(radar->controls.map_mode_cntrl, kMode);
  return false;
}

uint16_t StepRadarKnob(uint16_t value, uint32_t flags) {
  if (IsDecrement(flags)) return DimmerDown(value, kRadarKnobStep);
  if (IsIncrement(flags)) return DimmerUp(value, kRadarKnobStep, kRadarKnobTop);
  return value;
}

// The gain shows as 0 to 200 %.
bool GainKnob(gauge::PixelPoint*, uint32_t flags) {
  WXRSystemData* radar = Radar();
  if (!radar) return false;
  const uint16_t gain = StepRadarKnob(radar->controls.gain_cntrl, flags);  // packed: by value
  radar->controls.gain_cntrl = gain;
  SetTooltip("WXR Gain : ");
  AppendTooltipNumber(static_cast<int32_t>(2 * gain / 655.35));
  AppendTooltip("%%");
  return false;
}

// The tooltip shows where the antenna points as the radar last computed it,
// not the knob; a readout that is not a number shows none.
bool TiltKnob(gauge::PixelPoint*, uint32_t flags) {
  WXRSystemData* radar = Radar();
  if (!radar) return false;
  radar->controls.tilt_cntrl = StepRadarKnob(radar->controls.tilt_cntrl, flags);
  const double tilt = radar->ant_tilt_dgr;
  SetTooltip("WXR Tilt : ");
  if (std::isfinite(tilt)) {
    AppendTooltipTruncated(tilt);
    AppendTooltip("\xB0");  // the degree sign of the host's code page
  }
  return false;
}

// The spot in the middle of the tilt knob: a press switches the
// stabilisation; the wheel and moves work the tilt knob around it.
bool StabiliserSpot(gauge::PixelPoint* point, uint32_t flags) {
  if (!(flags & kPressFlags)) return TiltKnob(point, flags);
  WXRSystemData* radar = Radar();
  if (!radar) return false;
  const uint8_t is_off = radar->controls.stab_off_cntr == 0 ? 1 : 0;
  AtomicStore(radar->controls.stab_off_cntr, is_off);
  SetTooltip(is_off ? "WXR Stabilizer OFF" : "WXR Stabilizer ON");
  return false;
}

constexpr MouseAreaEntry kStandbyVhf[] = {
    {{889, 123, 22, 22}, "ACTIVATE FREQUENCY", kTransferKeyMask, TransferKey},
    {{906, 197, 11, 11}, "WHOLE PART TUNE", kKnobMask, TuneKnob<true>},
    {{918, 197, 11, 11}, "SMALL PART TUNE", kKnobMask, TuneKnob<false>},
};

constexpr MouseAreaEntry kWeatherRadar[] = {
    {{837, 265, 27, 18}, "WXR: WX MODE", kModeKeyMask, ModeKey<1>},
    {{872, 265, 27, 18}, "WXR: WX ALERT MODE", kModeKeyMask, ModeKey<2>},
    {{907, 265, 27, 18}, "WXR: GMAP MODE", kModeKeyMask, ModeKey<3>},
    {{895, 222, 14, 11}, TooltipBuffer, kKnobMask, GainKnob},
    {{914, 226, 8, 6}, TooltipBuffer, kKnobMask, StabiliserSpot},
    {{910, 222, 14, 11}, TooltipBuffer, kKnobMask, TiltKnob},
};

}  // namespace

std::span<const MouseAreaEntry> StandbyVhfAreas() { return kStandbyVhf; }
std::span<const MouseAreaEntry> WeatherRadarAreas() { return kWeatherRadar; }
