#include "panels/vc/Sheet2Levers.h"

#include <algorithm>
#include <cmath>

#include "blocks/AFCSSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "framework/SaturatingCast.h"
#include "host/connector/FSXConnector.h"
#include "host/gauges/PanelServiceCalls.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet2Gauge.h"
#include "platform/gauge/Gauge.h"

int32_t LeverDragAnchors[kLeverDragAnchorCount] = {kNoDragAnchor, kNoDragAnchor, kNoDragAnchor, kNoDragAnchor,
                                                   kNoDragAnchor};
void ResetLeverDragAnchors() { std::fill(std::begin(LeverDragAnchors), std::end(LeverDragAnchors), kNoDragAnchor); }

namespace {

constexpr int kTillerAnchor = 4;
constexpr int32_t kMaxDragStep = 20;  // a pointer jump counts as at most this many pixels

// The step of one drag event from the control's anchor: 0 on a press (which
// also drops the anchor, so the next event starts a new one), else the
// movement since the previous event, held to the limit.
int32_t DragStep(int32_t& anchor, int32_t c, uint32_t flags) {
  if (anchor == kNoDragAnchor) anchor = c;
  if (flags & kPressFlags) {
    anchor = kNoDragAnchor;
    return 0;
  }
  const int32_t s = std::clamp(c - anchor, -kMaxDragStep, kMaxDragStep);
  anchor = c;
  return s;
}

bool FlapsOverride(gauge::PixelPoint*, uint32_t) {
  if (EGPWSSystemData* egpws = ModuleBlocks().EGPWS_)
    AtomicStore(egpws->GPWS_flaps_override_pressed, 1);
  return false;
}

bool GoAround(gauge::PixelPoint*, uint32_t flags) {
  if (AFCSSystemData* afcs = ModuleBlocks().AFCS_)
    MomentaryButton(afcs->inputs.GA_button, flags, kClickFlags, gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE, 1);
  return false;
}

// The lock lives in the host's named variable; any value but 0 is locked.
bool ControlLock(gauge::PixelPoint*, uint32_t flags) {
  if (!IsClick(flags)) return false;
  static int32_t id = -1;
  if (id < 0) id = RegisterHostNamedVariable("R715_CONTROL_LOCK");
  if (id < 0) return false;
  SetHostNamedVariable(id, GetHostNamedVariable(id) == 0.0 ? 100.0 : 0.0);
  return false;
}

struct LeverDef {
  bool throttle;  // else the propeller lever
  int engine;
  int32_t forward_factor, reverse_factor;  // key units per pixel above 0 % and at or below
  uint32_t key_event, paired_event;
};
constexpr LeverDef kLevers[] = {
    {true, 0, 30, 15, kThrottle1KeyEvent, kThrottle2KeyEvent},
    {true, 1, 100, 50, kThrottle2KeyEvent, kThrottle1KeyEvent},
    {false, 0, 150, 75, kPropeller1KeyEvent, kPropeller2KeyEvent},
    {false, 1, 150, 75, kPropeller2KeyEvent, kPropeller1KeyEvent},
};

// Moves the host's lever from its own last received position: 16384 key
// units are the full travel, and pulling the pointer down lowers the value.
void MoveLever(int lever, gauge::PixelPoint* point, uint32_t flags) {
  const auto* connector = static_cast<const FSXConnector*>(VCSheet2HostConnector());
  if (!connector || !point) return;  // no host to move yet
  const LeverDef& d = kLevers[lever];
  const int32_t step = DragStep(LeverDragAnchors[lever], point->y, flags);
  const FSXReceivedValues& host = connector->Received();
  const double pct = d.throttle ? host.throttleLever_pct[d.engine] : host.propellerLever_pct[d.engine];
  if (!std::isfinite(pct)) return;
  const int64_t factor = pct > 0 ? d.forward_factor : d.reverse_factor;
  const int64_t key = int64_t{SaturatingCast<int32_t>(pct * 163.84)} - step * factor;
  const int32_t value = SaturatingCast<int32_t>(static_cast<double>(key));
  TriggerHostKeyEvent(d.key_event, value);
  if (flags & gauge::MOUSE_RIGHTDRAG) TriggerHostKeyEvent(d.paired_event, value);
}

template <int kLever>
bool PowerLever(gauge::PixelPoint* point, uint32_t flags) {
  if (!IsPureMove(flags)) MoveLever(kLever, point, flags);
  SetTooltip(kLever == 0 ? "POWER LEVER 1: " : "POWER LEVER 2: ");
  if (FADECSystemData* fadec = ModuleBlocks().FADEC_) {
    const double angle = fadec->FADEC_engines[kLever].PL_in_dgr;
    AppendTooltipTruncated(angle);
  }
  AppendTooltip("\xB0" " PLA");
  return false;
}

template <int kLever>
bool ConditionLever(gauge::PixelPoint* point, uint32_t flags) {
  if (!IsPureMove(flags)) MoveLever(kLever, point, flags);
  constexpr int kEngine = kLever - 2;
  static constexpr const char* kTexts[2][6] = {
      {"CONDITION LEVER1: OFF", "CONDITION LEVER1: START&&FEATHER", "CONDITION LEVER1: MIN",
       "CONDITION LEVER1: 900 RPM", "CONDITION LEVER1: MAX", "CONDITION LEVER1"},
      {"CONDITION LEVER2: OFF", "CONDITION LEVER2: START&&FEATHER", "CONDITION LEVER2: MIN",
       "CONDITION LEVER2: 900 RPM", "CONDITION LEVER2: MAX", "CONDITION LEVER2"}};
  uint8_t detent = 5;
  if (FADECSystemData* fadec = ModuleBlocks().FADEC_) detent = fadec->FADEC_engines[kEngine].CL_in_pos;
  SetTooltip(kTexts[kEngine][std::min<uint8_t>(detent, 5)]);
  return false;
}

// The tiller: a left drag turns it by 1/200 of full travel per pixel, held
// to full travel either side; the left release lets it spring back.
bool Tiller(gauge::PixelPoint* point, uint32_t flags) {
  FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  double tiller = fc ? double{fc->sensors.Tiller} : 0.0;
  if (!std::isfinite(tiller)) tiller = 0.0;
  if (!IsPureMove(flags) && point) {
    const int32_t step = DragStep(LeverDragAnchors[kTillerAnchor], point->x, flags);
    bool moved = false;
    if (flags & gauge::MOUSE_LEFTDRAG) {
      tiller = std::clamp(tiller + step / 200.0, -1.0, 1.0);
      moved = true;
    }
    if (flags & gauge::MOUSE_LEFTRELEASE) {
      tiller = 0.0;
      moved = true;
    }
    if (moved && fc) fc->sensors.Tiller = tiller;
  }
  SetTooltip("STEERING: ");
  AppendTooltipTruncated(tiller * 99.99);
  AppendTooltip(" %");
  return false;
}

constexpr uint32_t kLeverMask = 0xA2C00000;

constexpr MouseAreaEntry kAreas[] = {
    {{249, 954, 44, 24}, "GPWS LANDING FLAPS OVERRIDE", 0x20000000, FlapsOverride},
    {{348, 643, 16, 14}, "TAKEOFF // GO AROUND BUTTON", 0x20420800, GoAround},
    {{388, 643, 25, 16}, "CONTROL LOCK", 0x20406000, ControlLock},
    {{238, 647, 25, 17}, TooltipBuffer, kLeverMask, PowerLever<0>},
    {{263, 647, 25, 17}, TooltipBuffer, kLeverMask, PowerLever<1>},
    {{289, 647, 25, 17}, TooltipBuffer, kLeverMask, ConditionLever<2>},
    {{309, 647, 25, 17}, TooltipBuffer, kLeverMask, ConditionLever<3>},
    {{327, 647, 17, 14}, TooltipBuffer, 0x22C20000, Tiller},
};
static_assert(std::size(kAreas) == static_cast<size_t>(Sheet2LeverControl::kCount));

}  // namespace

const MouseAreaEntry& VCSheet2LeverArea(Sheet2LeverControl c) { return kAreas[static_cast<size_t>(c)]; }
