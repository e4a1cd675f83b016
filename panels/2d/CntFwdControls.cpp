// The forward centre console's click handlers (its rows 1 to 47, 174 and
// 175) and the behaviour classes only this console has.
#include <array>
#include <atomic>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PCUSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "panels/2d/CduKeypads.h"
#include "panels/2d/CntFwdPanel.h"
#include "panels/2d/PanelControls.h"
#include "panels/2d/PanelFrame.h"

namespace {

using gauge::MOUSE_LEAVE;
using gauge::MOUSE_LEFTRELEASE;
using gauge::MOUSE_LEFTSINGLE;
using gauge::MOUSE_RIGHTRELEASE;
using gauge::MOUSE_RIGHTSINGLE;
using gauge::MOUSE_WHEEL_DOWN;
using gauge::MOUSE_WHEEL_UP;

// Rating picks between this and kClick by its Sound argument, so its silent rows still go through
// PostPanelClick like the others.
constexpr PanelClick kSilent{0, ClickSoundPlace::kCentreConsoleForward};
constexpr PanelClick kClick{4, ClickSoundPlace::kCentreConsoleForward};
constexpr PanelClick kTuneClick{5, ClickSoundPlace::kCentreConsoleForward};

// One control state serves every handler here, whichever installation was clicked. The panel's
// update reads the same object, which is how a click reaches the pictures.
CntFwdControlState& C() { return CntFwdControls(); }
const ModuleBlockPointers& B() { return ModuleBlocks(); }

// Push-on/push-off: a click on a released button pushes it in, a click on a
// pushed-in one releases it; a press held until its latch ran out (255
// updates) releases it again. any_release: every event that is not a press
// acts as the release (the autofeather button).
void PushOnOff(uint8_t& button, uint8_t& latch, uint32_t flags, bool any_release) {
  // Traced from button 0: the press sets latch 255 and button 1, and the release finds the latch
  // running, so the button stays in and the latch goes to 0. The next press leaves the latch at 0
  // because the button is already 1, so its release finds 0 and lets the button out.
  if (flags & kPanelAnyPress) {
    if (AtomicLoad(button) == 0) latch = 255;
    AtomicStore(button, 1);
  } else if (any_release || (flags & (MOUSE_LEFTRELEASE | MOUSE_RIGHTRELEASE))) {
    // The latch has to be tested before it is cleared, since it alone tells a first click from a
    // second one. The panel's Update takes one off it per call, which is what makes a long hold
    // end as a release.
    if (latch == 0 && AtomicLoad(button)) AtomicStore(button, 0);
    latch = 0;
  }
}

// Guarded push-on/push-off: the left events work the button while the
// guard is open; a right press then toggles the guard.
void GuardedPushOnOff(uint8_t& button, uint8_t& latch, uint8_t& guard, uint32_t flags) {
  // The guard is tested before the toggle below, so an event is judged by the guard as it stood
  // when it arrived. Guard 0 is open. PushOnOff gets a single left flag rather than the caller's
  // flags, so a right press cannot work the button as well.
  if (guard == 0) {
    if (flags & MOUSE_LEFTSINGLE) PushOnOff(button, latch, MOUSE_LEFTSINGLE, false);
    else if (flags & MOUSE_LEFTRELEASE) PushOnOff(button, latch, MOUSE_LEFTRELEASE, false);
  }
  if (flags & MOUSE_RIGHTSINGLE) guard = guard ? 0 : 1;
}

// Centre-off selector, positions 1, 0, 2 across the knob.
uint8_t CentreOffValue(uint8_t v, uint32_t flags) {
  // Left or wheel down goes 2, 0, 1 and stops at 1; everything else goes 1, 0, 2 and stops at 2.
  // Getting from one side to the other therefore takes two clicks through the centre.
  if (flags & (MOUSE_LEFTSINGLE | MOUSE_WHEEL_DOWN)) return v == 2 ? 0 : 1;
  return v == 1 ? 0 : 2;
}

// Request button: the press writes the code and shows the pressed picture.
void Request(uint8_t& request, uint8_t code, int picture, uint32_t flags, PanelClick click) {
  // The release clears the picture but leaves the request code in place. The 255 is also a
  // countdown run by the panel's Update, so the picture goes out by itself if no release arrives.
  // The click is posted for both press and release.
  if (flags & kPanelAnyPress) {
    AtomicStore(request, code);
    C().rating_pressed[picture] = 255;
  } else {
    C().rating_pressed[picture] = 0;
  }
  PostPanelClick(click);
}

// Sets the byte and leaves it set; nothing in these handlers writes it back to 0.
void Push(uint8_t& b, PanelClick click) {
  AtomicStore(b, 1);
  PostPanelClick(click);
}
// DG slew: 255 while the left press, 0 for everything else.
void SlewPush(uint8_t& b, uint32_t flags) {
  AtomicStore(b, (flags & MOUSE_LEFTSINGLE) ? 255 : 0);
  PostPanelClick(kClick);
}
// EFIS panel buttons: 0 on the left release, 255 for everything else.
void EfisPush(uint8_t& b, uint32_t flags) {
  // Unlike SlewPush, the test is for the release, so the byte stays 255 until a left release is
  // delivered.
  AtomicStore(b, (flags & MOUSE_LEFTRELEASE) ? 0 : 255);
  PostPanelClick(kClick);
}

// The ends hold instead of wrapping, which matters for unsigned bytes: 0 - 1 would become 255. A
// value already above high is kept by Up and can still be brought back with Down.
uint8_t Up(uint8_t v, uint8_t high) { return v < high ? v + 1 : v; }
uint8_t Down(uint8_t v) { return v > 0 ? v - 1 : 0; }
bool LeftOrDown(uint32_t flags) { return flags & (MOUSE_LEFTSINGLE | MOUSE_WHEEL_DOWN); }
bool RightOrUp(uint32_t flags) { return flags & (MOUSE_RIGHTSINGLE | MOUSE_WHEEL_UP); }

// Positions run from 0 to 4. A left press raises this selector but lowers Bearing2, Range and the
// brightness levels; the angle functions in CntFwdPanel.cpp have matching signs, so a left press
// raises the drawn angle of all these knobs.
void Bearing1(uint8_t& b, uint32_t flags) {
  AtomicStore(b, LeftOrDown(flags) ? Up(AtomicLoad(b), 4) : Down(AtomicLoad(b)));
}
void Bearing2(uint8_t& b, uint32_t flags) {
  AtomicStore(b, RightOrUp(flags) ? Up(AtomicLoad(b), 4) : Down(AtomicLoad(b)));
}
// Positions run from 0 to 5, one more than the bearing selectors have.
void Range(uint8_t& b, uint32_t flags) {
  AtomicStore(b, LeftOrDown(flags) ? Down(AtomicLoad(b)) : Up(AtomicLoad(b), 5));
}

// Steps of 4096 that stop at the ends, so 4096 goes down to 0 and 61440 goes up to 65535. Without
// the upper test 61440 + 4096 would wrap to 0 and full brightness would turn dark. Either end is
// 16 clicks from the other.
uint16_t BrightnessValue(uint16_t v, uint32_t flags) {
  if (LeftOrDown(flags)) return v > 4096 ? static_cast<uint16_t>(v - 4096) : 0;
  return v < 65535 - 4096 ? static_cast<uint16_t>(v + 4096) : 65535;
}
void Brightness(uint16_t& w, uint32_t flags) {
  std::atomic_ref<uint16_t> a(w);
  a.store(BrightnessValue(a.load(), flags));
}

// Panel 0 is the first control set, any other number the second. The result is null while the EFIS
// block is missing, so callers test it before use.
EFCPControlsType* Efcp(int panel) {
  EFISSystemData* e = B().EFISdata_;
  if (!e) return nullptr;
  return panel ? &e->EFCP_controls2 : &e->EFCP_controls1;
}

// Handlers.
template <int K>
bool AuxPump(gauge::PixelPoint*, uint32_t flags) {
  // K picks the fuel system and its latch together; they must belong to the same button or a click
  // on one pump would decide the release of the other.
  if (FuelSystemData* f = B().Fuel_) PushOnOff(f->systems[K].AuxFuelPumpButton, C().aux_pump_latch[K], flags, false);
  return false;
}
// Without the fuel block the click is dropped, as there is no other copy of the switch position to
// change.
bool FuelTransfer(gauge::PixelPoint*, uint32_t flags) {
  if (FuelSystemData* f = B().Fuel_)
    AtomicStore(f->fuelTransferSwitch, CentreOffValue(AtomicLoad(f->fuelTransferSwitch), flags));
  return false;
}
// Pressed-picture bytes in the order EFIS request, codes 5, 6, 1, 7, 4, 3.
template <uint8_t Code, int Picture, bool Sound>
bool Rating(gauge::PixelPoint*, uint32_t flags) {
  // Stands in for the request byte while the FADEC block is missing, so the button still shows its
  // pressed picture and posts its click.
  static uint8_t no_fadec = 0;
  FADECSystemData* f = B().FADEC_;
  Request(f ? f->controls.global_engine_rating_mode_override_requested : no_fadec, Code, Picture, flags,
          Sound ? kClick : kSilent);
  return false;
}
bool EfisRequest(gauge::PixelPoint*, uint32_t flags) {
  static uint8_t no_efis = 0;
  EFISSystemData* e = B().EFISdata_;
  Request(e ? e->panelActivityFlag : no_efis, 1, 0, flags, kClick);
  return false;
}
// Which is 0 or 1 for the slew buttons, which follow the press, and 2 or 3 for the DG and align
// buttons, which are only ever set here. Without the block the click is still posted.
template <int Unit, int Which>
bool Ahrs(gauge::PixelPoint*, uint32_t flags) {
  AHRSSystemData* a = B().AHRS_;
  if (!a) return PostPanelClick(kClick), false;
  auto& c = a->AHRS[Unit].controls;
  switch (Which) {
    case 0: SlewPush(c.DGSlewLeft_Switch_pressed, flags); break;
    case 1: SlewPush(c.DGSlewRight_Switch_pressed, flags); break;
    case 2: Push(c.DGSwitchPressed, kClick); break;
    default: Push(c.AlignSwitchPressed, kClick); break;
  }
  return false;
}
template <int K>
bool AltFeather(gauge::PixelPoint*, uint32_t flags) {
  // The guard belongs to the panel and not to the PCU block, so a right press still toggles it
  // when the block is missing; the button itself then has nowhere to be stored.
  if (PCUSystemData* p = B().PCU_)
    GuardedPushOnOff(p->PCUs[K].controls_.featherPumpButtonPressed, C().feather_latch[K], C().feather_guard[K], flags);
  else if (flags & MOUSE_RIGHTSINGLE)
    C().feather_guard[K] = C().feather_guard[K] ? 0 : 1;
  return false;
}
bool Autofeather(gauge::PixelPoint*, uint32_t flags) {
  if (PCUSystemData* p = B().PCU_) PushOnOff(p->AutofeatherSelectButtonPressed, C().autofeather_latch, flags, true);
  return false;
}
// The flags are ignored, so each event the row's mask lets through counts as a push. Rows using
// this must ask for presses alone.
template <int Which>
bool Cvr(gauge::PixelPoint*, uint32_t) {
  FDRSystemData* f = B().FDR_;
  if (!f) return PostPanelClick(kClick), false;
  Push(Which ? f->CVR_test_button_pressed : f->CVR_erase_button_pressed, kClick);
  return false;
}
// Which 0 to 2 are the stepped selectors and 3 to 5 the brightness knobs, in the order the panel's
// Update uses for the angles.
template <int Panel, int Which>
bool EfisKnob(gauge::PixelPoint*, uint32_t flags) {
  if (EFCPControlsType* p = Efcp(Panel)) switch (Which) {
      case 0: Bearing1(p->brg1_selector, flags); break;
      case 1: Bearing2(p->brg2_selector, flags); break;
      case 2: Range(p->range_selector, flags); break;
      case 3: Brightness(p->PFD_brightness, flags); break;
      case 4: Brightness(p->MFD_brightness, flags); break;
      default: Brightness(p->WXTERR_Brightness, flags); break;
    }
  return false;
}
template <int Panel, int Which>
bool EfisButton(gauge::PixelPoint*, uint32_t flags) {
  EFCPControlsType* p = Efcp(Panel);
  if (!p) return PostPanelClick(kClick), false;
  switch (Which) {
    case 0: EfisPush(p->button_TCAS_pressed, flags); break;
    case 1: EfisPush(p->button_WXTERR_pressed, flags); break;
    case 2: EfisPush(p->button_DATA_pressed, flags); break;
    default: EfisPush(p->button_FORMAT_pressed, flags); break;
  }
  return false;
}
// Standby VHF exchange: a release writes 1, 2 or 3 by how long the press it
// ends was held; without a press by this button it writes 0.
bool VhfExchange(gauge::PixelPoint*, uint32_t flags) {
  // Takes the writes when the audio block is missing, so the press timing below runs the same
  // either way.
  static uint8_t no_audio = 0;
  AudioSystemData* a = B().Audio_;
  uint8_t& xchg = a ? a->controls.SBYVHF_cntrl_xchg : no_audio;
  // Each event clears the code first, so a 1, 2 or 3 lasts until the next event on this button.
  AtomicStore(xchg, 0);
  CntFwdControlState& c = C();
  const uint32_t now = PanelTickCount();
  if (flags & MOUSE_LEFTSINGLE) {
    c.exchange_press_tick = now;
    c.exchange_pressed = 1;
  } else if (flags & MOUSE_LEFTRELEASE) {
    if (c.exchange_pressed) {
      // A press at tick 1000 released at 1300 was held 300 ticks and gives 2; below 250 gives 1,
      // and 875 or more gives 3.
      const int32_t held = PanelTickDifference(now, c.exchange_press_tick);
      AtomicStore(xchg, held < 250 ? 1 : held < 875 ? 2 : 3);
    }
    c.exchange_pressed = 0;
  } else if (flags & MOUSE_LEAVE) {
    // Leaving the area cancels the press, so a release that follows writes no code.
    c.exchange_pressed = 0;
  }
  PostPanelClick(kClick);
  return false;
}
// Positions 0 to 2. Neither test has an else, so an event that is no press or wheel step keeps the
// position.
bool VhfControl(gauge::PixelPoint*, uint32_t flags) {
  AudioSystemData* a = B().Audio_;
  if (!a) return false;
  uint8_t v = AtomicLoad(a->controls.SBYVHF_Control);
  if (LeftOrDown(flags)) v = Down(v);
  if (RightOrUp(flags)) v = Up(v, 2);
  AtomicStore(a->controls.SBYVHF_Control, v);
  return false;
}
// The Inner knob counts in the tune_large field and the outer one in tune_small.
template <bool Inner>
bool VhfTune(gauge::PixelPoint*, uint32_t flags) {
  if (AudioSystemData* a = B().Audio_)
    CountingKnobControl(Inner ? a->controls.SBYVHF_tune_large : a->controls.SBYVHF_tune_small, flags, kTuneClick);
  else
    PostPanelClick(kTuneClick);
  return false;
}
// Pull handle: a press on a stowed handle takes it to 1, on a fully pulled
// one starts pushing it in; a release at 1 starts pulling it out.
template <bool Aileron>
bool Handle(gauge::PixelPoint*, uint32_t flags) {
  // Positions run from 0, stowed, to 3, fully pulled. This handler sets only the first step and
  // the direction (motion 1 out, 2 in); StepCntFwdHandle does the remaining steps from the panel's
  // update. Presses at 1 and 2 change nothing.
  CntFwdHandle& h = Aileron ? C().aileron : C().elevator;
  if (flags & kPanelAnyPress) {
    if (h.position == 0) h.position = 1;
    else if (h.position == 3) h.motion = 2;
  } else if ((flags & (MOUSE_LEFTRELEASE | MOUSE_RIGHTRELEASE)) && h.position == 1) {
    h.motion = 1;
  }
  return false;
}

// Handlers with a catch-all branch, such as CentreOffValue, EfisPush and Bearing1, treat whatever
// else a mask lets through as the other direction or state. Adding an event to a mask therefore
// changes what they do.
constexpr uint32_t kPushMask = 0xA00A0000, kKnobMask = 0xA0006000, kSlewMask = 0x20020800, kPressMask = 0xA0000000,
                   kEfisButtonMask = 0x20020000;

// Rows 1 to 47, then (after the keypads' 48 to 173) the handles' 174 and 175.
const std::array<PanelClickArea, kCntFwdControlAreas> kAreas = {{
    {347, 37, 65, 59, kPushMask, AuxPump<0>},
    {530, 37, 63, 58, kPushMask, AuxPump<1>},
    {431, 34, 83, 59, kKnobMask, FuelTransfer},
    {345, 109, 66, 65, kPushMask, Rating<1, 3, false>},
    {345, 165, 61, 48, kPushMask, Rating<7, 4, false>},
    {440, 164, 61, 50, kPushMask, Rating<5, 1, false>},
    {529, 165, 72, 50, kPushMask, Rating<6, 2, false>},
    {416, 118, 44, 41, kPushMask, EfisRequest},
    {496, 119, 46, 42, kPushMask, Rating<3, 6, true>},
    {542, 118, 57, 44, kPushMask, Rating<4, 5, true>},
    {24, 11, 40, 39, kSlewMask, Ahrs<0, 0>},
    {63, 11, 39, 39, kSlewMask, Ahrs<0, 1>},
    {101, 11, 39, 39, kPressMask, Ahrs<0, 2>},
    {215, 6, 44, 46, kPressMask, Ahrs<0, 3>},
    {671, 11, 40, 39, kSlewMask, Ahrs<1, 0>},
    {709, 11, 39, 39, kSlewMask, Ahrs<1, 1>},
    {748, 11, 39, 39, kPressMask, Ahrs<1, 2>},
    {862, 6, 44, 46, kPressMask, Ahrs<1, 3>},
    {352, 222, 55, 63, 0xA0020000, AltFeather<0>},
    {532, 222, 55, 63, 0xA0020000, AltFeather<1>},
    {445, 227, 52, 56, kPushMask, Autofeather},
    {436, 487, 31, 34, kPressMask, Cvr<0>},
    {474, 487, 31, 34, kPressMask, Cvr<1>},
    {30, 389, 55, 53, kKnobMask, EfisKnob<0, 0>},
    {210, 388, 63, 52, kKnobMask, EfisKnob<0, 1>},
    {158, 432, 46, 45, kKnobMask, EfisKnob<0, 2>},
    {31, 454, 51, 48, kKnobMask, EfisKnob<0, 3>},
    {82, 454, 63, 53, kKnobMask, EfisKnob<0, 4>},
    {216, 456, 52, 52, kKnobMask, EfisKnob<0, 5>},
    {97, 393, 33, 25, kEfisButtonMask, EfisButton<0, 0>},
    {131, 393, 31, 22, kEfisButtonMask, EfisButton<0, 1>},
    {162, 393, 31, 22, kEfisButtonMask, EfisButton<0, 2>},
    {96, 418, 34, 26, kEfisButtonMask, EfisButton<0, 3>},
    {676, 389, 55, 53, kKnobMask, EfisKnob<1, 0>},
    {853, 388, 55, 53, kKnobMask, EfisKnob<1, 1>},
    {804, 432, 46, 45, kKnobMask, EfisKnob<1, 2>},
    {677, 454, 51, 48, kKnobMask, EfisKnob<1, 3>},
    {728, 454, 63, 53, kKnobMask, EfisKnob<1, 4>},
    {862, 456, 52, 52, kKnobMask, EfisKnob<1, 5>},
    {743, 393, 33, 25, kEfisButtonMask, EfisButton<1, 0>},
    {777, 393, 31, 22, kEfisButtonMask, EfisButton<1, 1>},
    {808, 393, 31, 22, kEfisButtonMask, EfisButton<1, 2>},
    {742, 418, 34, 26, kEfisButtonMask, EfisButton<1, 3>},
    {359, 364, 31, 29, kSlewMask, VhfExchange},
    {383, 394, 35, 35, kKnobMask, VhfControl},
    {424, 361, 44, 41, kKnobMask, VhfTune<false>},
    {435, 372, 20, 20, kKnobMask, VhfTune<true>},
    {291, 71, 36, 55, kPushMask, Handle<false>},
    {612, 71, 34, 54, kPushMask, Handle<true>},
}};

}  // namespace

// The gauge header's initialiser calls this during static initialisation, so the table is a local
// static built on the first call. It then stays at one address for the host.
gauge::MouseRect* CntFwdMouseTable() {
  constexpr size_t kRows = PanelMouseRows(kCntFwdAreas);
  static std::array<gauge::MouseRect, kRows> rows = [] {
    // The row order is the panel's area numbering: 47 controls, the keypads, the two handles, then
    // the CDU screens. The handles sit at indexes 47 and 48 of kAreas, so a control added before
    // them must also move these three indexes.
    std::vector<PanelClickArea> areas(kAreas.begin(), kAreas.begin() + 47);
    for (const PanelClickArea& a : CduKeypadAreas()) areas.push_back(a);
    areas.push_back(kAreas[47]);
    areas.push_back(kAreas[48]);
    for (const PanelClickArea& a : CduScreenAreas()) areas.push_back(a);
    std::array<gauge::MouseRect, kRows> r{};
    BuildPanelMouseTable(r, areas, 5);
    return r;
  }();
  return rows.data();
}
