// The aft centre console's click handlers: both ARCDUs' knobs, switches and
// keys, the EFIS control panel, the weather-radar panel and the two trim
// switches. The handlers are the same for both panel instances.
#include <array>
#include <utility>
#include <vector>

#include "blocks/EFISSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/ArcduPopupGauge.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/layer/PopupSides.h"
#include "panels/2d/CntAftPanel.h"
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

constexpr ClickSoundPlace kPlace = ClickSoundPlace::kCentreConsoleAft;
// Posts a click from the aft console. In these handlers 4 goes with keys, buttons and the aileron
// trim, 5 with the tuning knobs and 6 with selectors that moved.
void Sound(uint16_t id) { PostPanelClick({id, kPlace}); }

// A left press and a wheel notch down count as the same direction, as do a right press and a notch
// up in RightOrUp.
bool LeftOrDown(uint32_t f) { return f & (MOUSE_LEFTSINGLE | MOUSE_WHEEL_DOWN); }
bool RightOrUp(uint32_t f) { return f & (MOUSE_RIGHTSINGLE | MOUSE_WHEEL_UP); }

// Null without the EFIS block, which callers have to test. The index is not checked: 0 and 1 are
// the two ARCDUs. The block is looked up on each event and not remembered.
ARCDU_type* Unit(int u) {
  EFISSystemData* e = ModuleBlocks().EFISdata_;
  return e ? &e->ARCDUs[u] : nullptr;
}
ESCPControlsType* Escp() {
  EFISSystemData* e = ModuleBlocks().EFISdata_;
  return e ? &e->ESCP_controls : nullptr;
}
WXRControlsType* Wxr() {
  WXRSystemData* w = ModuleBlocks().WXR_;
  return w ? &w->controls : nullptr;
}

// A byte stepped through a turning order: left press or wheel down one way,
// every other event the other; the ends stay.
uint8_t StepInOrder(uint8_t v, uint32_t flags, std::initializer_list<uint8_t> order) {
  // With the order {1, 2, 3, 0} and the value 3, a right press gives 0 and a left press gives 2.
  // At 0, the last place, another right press changes nothing.
  const uint8_t* o = order.begin();
  const int n = static_cast<int>(order.size());
  for (int i = 0; i < n; ++i)
    if (o[i] == v) {
      const int j = LeftOrDown(flags) ? i - 1 : i + 1;
      return j >= 0 && j < n ? o[j] : v;
    }
  // A value that is not in the order comes back unchanged, so the knob cannot be turned out of
  // such a state.
  return v;
}
// Sets the byte, sounding 6 when it changed.
void SetSelector(uint8_t& b, uint8_t v, bool sound) {
  // Compared before the store, which would wipe out the difference. A knob already at its end
  // therefore makes no sound.
  const bool changed = AtomicLoad(b) != v;
  AtomicStore(b, v);
  if (changed && sound) Sound(6);
}

// Word knobs step by the volume knobs' rule; the two directions are tested
// apart.
uint16_t WordKnobValue(uint16_t v, uint32_t flags) {
  // An event with the flags of neither direction leaves the word as it is, unlike StepInOrder,
  // which takes whatever is not left or down as the other way.
  if (LeftOrDown(flags)) v = VolumeDown(v);
  if (RightOrUp(flags)) v = VolumeUp(v);
  return v;
}

// The handlers take the unit as a template argument because a click area holds a plain function
// that gets only the point and the flags. The mode's turning order is not its number order: 0
// comes after 3. The sound is given for the second unit only.
template <int U>
bool ModeKnob(gauge::PixelPoint*, uint32_t flags) {
  if (ARCDU_type* a = Unit(U))
    SetSelector(a->cntrl_mode, StepInOrder(AtomicLoad(a->cntrl_mode), flags, {1, 2, 3, 0}), U == 1);
  return false;
}
template <int U>
bool MicSelector(gauge::PixelPoint*, uint32_t flags) {
  if (ARCDU_type* a = Unit(U)) {
    const uint8_t v = AtomicLoad(a->arcdu_MIC_selector_cntr);
    // The positions run from 1 to 7 and the ends stay. A stored 0 goes to 1 whichever way the knob
    // is turned.
    SetSelector(a->arcdu_MIC_selector_cntr, RightOrUp(flags) ? (v < 7 ? v + 1 : 7) : (v > 1 ? v - 1 : 1), true);
  }
  return false;
}
// Tests no flags, so each event that the area's mask lets through flips the switch; the areas use
// kPress for that reason.
template <int U, int Which>
bool Toggle(gauge::PixelPoint*, uint32_t) {
  if (ARCDU_type* a = Unit(U)) {
    uint8_t& b = Which == 0 ? a->arcu_NORM_EMER_sw : Which == 1 ? a->arcu_BOOM_MASK_sw : a->arcu_HOT_MIC_sw;
    AtomicStore(b, ToggledValue(AtomicLoad(b)));
  }
  return false;
}

// The outer ring of a volume knob: a left press or a notch down lowers the word and every other
// event raises it. The index is the register index, not the knob's place on the panel.
template <int U>
void ArcduVolumeKnobStep(uint32_t flags, int index) {
  ARCDU_type* a = Unit(U);
  if (!a) return;
  const uint16_t v = a->cntrl_sound_volume[index];
  a->cntrl_sound_volume[index] = LeftOrDown(flags) ? VolumeDown(v) : VolumeUp(v);
}
// The middle of a volume knob: the wheel turns the volume, while a press flips the knob's act byte
// and leaves the volume alone. That is why only wheel flags are tested for turning here.
template <int U>
void ArcduVolumeKnobPush(uint32_t flags, int index) {
  ARCDU_type* a = Unit(U);
  if (!a) return;
  uint16_t v = a->cntrl_sound_volume[index];
  if (flags & MOUSE_WHEEL_DOWN) v = VolumeDown(v);
  if (flags & MOUSE_WHEEL_UP) v = VolumeUp(v);
  a->cntrl_sound_volume[index] = v;
  if (flags & kPanelAnyPress)
    AtomicStore(a->cntrl_sound_volume_act[index], ToggledValue(AtomicLoad(a->cntrl_sound_volume_act[index])));
}
template <int U, int Index>
bool VolumeOuter(gauge::PixelPoint*, uint32_t flags) {
  ArcduVolumeKnobStep<U>(flags, Index);
  return false;
}
template <int U, int Index>
bool VolumeInner(gauge::PixelPoint*, uint32_t flags) {
  ArcduVolumeKnobPush<U>(flags, Index);
  return false;
}

template <int U>
void ArcduSideKeyPress(uint32_t flags, uint8_t key) {
  if (ARCDU_type* a = Unit(U)) {
    // A left press stores the key's number. Only key 8 is taken back to 0 on release or when the
    // mouse leaves; keys 1 to 7 leave their number standing.
    if (flags & MOUSE_LEFTSINGLE) AtomicStore(a->cntrl_sidekey_input, key);
    else if (key == 8 && (flags & (MOUSE_LEFTRELEASE | MOUSE_LEAVE))) AtomicStore(a->cntrl_sidekey_input, 0);
  }
  // Outside the tests above, so it sounds for a release too, and without the EFIS block.
  Sound(4);
}
template <int U, uint8_t Key>
bool SideKey(gauge::PixelPoint*, uint32_t flags) {
  ArcduSideKeyPress<U>(flags, Key);
  return false;
}
// Stores the code on a left press only, and nothing in these handlers takes it back afterwards.
template <int U>
void ArcduKeyPress(uint32_t flags, uint8_t code) {
  if (ARCDU_type* a = Unit(U))
    if (flags & MOUSE_LEFTSINGLE) AtomicStore(a->cntrl_key_pressed, code);
  Sound(4);
}
template <int U, uint8_t Code>
bool Key(gauge::PixelPoint*, uint32_t flags) {
  ArcduKeyPress<U>(flags, Code);
  return false;
}
// Identification: only for a selected transponder 0 or 1.
template <int U>
bool Ident(gauge::PixelPoint*, uint32_t flags) {
  ARCDU_type* a = Unit(U);
  NavSystemData* nav = ModuleBlocks().Nav_;
  const bool press = flags & MOUSE_LEFTSINGLE;
  if (a && nav) {
    const uint8_t k = AtomicLoad(a->selectedTransponder);
    // The flag follows the button: a left press writes 1 and any other event that reaches the area
    // writes 0. A selection of 2 or more would index past the two transponders and writes nothing.
    if (k < 2) AtomicStore(nav->atcTransponders[k].ident, press ? 1 : 0);
  }
  if (press) Sound(4);
  return false;
}
template <int U, bool Large>
bool Tune(gauge::PixelPoint*, uint32_t flags) {
  // The knob control is handed click 5 together with the counter; without the EFIS block the same
  // click is posted directly, so the knob is still heard.
  if (ARCDU_type* a = Unit(U)) CountingKnobControl(Large ? a->cntrl_tune_large : a->cntrl_tune_small, flags, {5, kPlace});
  else Sound(5);
  return false;
}
template <uint8_t U>
bool Screen(gauge::PixelPoint*, uint32_t flags) {
  ScreenAreaControl(flags, 187, &ArcduPopupSide, U);
  return false;
}

bool Mfd1(gauge::PixelPoint*, uint32_t flags) {
  if (ESCPControlsType* c = Escp()) {
    const uint8_t v = AtomicLoad(c->MFD1_page_selector);
    // Left raises and right lowers, the reverse of the radar mode knob: from 2 a left press gives
    // 3, where it stops, and a right press gives 1.
    AtomicStore(c->MFD1_page_selector, LeftOrDown(flags) ? (v <= 2 ? v + 1 : v) : (v ? v - 1 : 0));
  }
  return false;
}
// The list below runs from the left end: at 2 a left press gives 0 and a right press gives 1, then
// 3.
bool Mfd2(gauge::PixelPoint*, uint32_t flags) {
  // Turning order 3, 1, 2, 0 with a left press moving towards 0.
  if (ESCPControlsType* c = Escp())
    AtomicStore(c->MFD2_page_selector, StepInOrder(AtomicLoad(c->MFD2_page_selector), flags, {0, 2, 1, 3}));
  return false;
}
template <int Which>
bool Source(gauge::PixelPoint*, uint32_t flags) {
  // Turning order 2, 0, 1 with a left press moving towards 1.
  if (ESCPControlsType* c = Escp()) {
    // From 0, the middle of the order, a left press selects 1 and a right press 2; each of those
    // is an end.
    uint8_t& b = Which ? c->EFIS_adc_source_selector : c->EFIS_atthdg_source_selector;
    AtomicStore(b, StepInOrder(AtomicLoad(b), flags, {1, 0, 2}));
  }
  return false;
}
bool EdBrightness(gauge::PixelPoint*, uint32_t flags) {
  if (ESCPControlsType* c = Escp()) c->ED_Brightness = WordKnobValue(c->ED_Brightness, flags);
  return false;
}
template <int Which>
bool SystemButton(gauge::PixelPoint*, uint32_t flags) {
  if (ESCPControlsType* c = Escp()) {
    // The order of this list fixes the template numbers used in MakeAreas: Which 0 is ELEC and 4
    // is ALL.
    uint8_t* b[5] = {&c->ELECSYS_button_pressed, &c->ENGSYS_button_pressed, &c->FUELSYS_button_pressed,
                     &c->DOORSSYS_button_pressed, &c->ALLSYS_button_pressed};
    AtomicStore(*b[Which], (flags & MOUSE_LEFTRELEASE) ? 0 : 255);
  }
  Sound(4);
  return false;
}
bool RadarMode(gauge::PixelPoint*, uint32_t flags) {
  if (WXRControlsType* w = Wxr()) {
    const uint8_t v = AtomicLoad(w->mode_cntrl);
    // Runs from 0 to 3 with left lowering; at either end the value stays and, being unchanged,
    // makes no sound.
    SetSelector(w->mode_cntrl, LeftOrDown(flags) ? (v ? v - 1 : 0) : (v < 3 ? v + 1 : 3), true);
  }
  return false;
}
bool RadarGain(gauge::PixelPoint*, uint32_t flags) {
  if (WXRControlsType* w = Wxr()) w->gain_cntrl = WordKnobValue(w->gain_cntrl, flags);
  return false;
}
bool RadarTilt(gauge::PixelPoint*, uint32_t flags) {
  if (WXRControlsType* w = Wxr()) w->tilt_cntrl = WordKnobValue(w->tilt_cntrl, flags);
  return false;
}
bool RadarStab(gauge::PixelPoint*, uint32_t flags) {
  if (WXRControlsType* w = Wxr()) {
    // This small area lies inside the tilt knob's, so only a press flips the stabilisation byte
    // and the wheel goes on turning the tilt.
    if (flags & kPanelAnyPress) AtomicStore(w->stab_off_cntr, ToggledValue(AtomicLoad(w->stab_off_cntr)));
    else w->tilt_cntrl = WordKnobValue(w->tilt_cntrl, flags);
  }
  return false;
}
// The three buttons share one byte, so choosing one map mode replaces the other.
template <uint8_t Map>
bool MapButton(gauge::PixelPoint*, uint32_t) {
  if (WXRControlsType* w = Wxr()) AtomicStore(w->map_mode_cntrl, Map);
  Sound(4);
  return false;
}
bool AileronTrim(gauge::PixelPoint*, uint32_t flags) {
  CntAftTrimState& t = CntAftTrim();
  if (flags & MOUSE_LEFTSINGLE) {
    // The first step goes out with the click itself. While the state stays at 1 or 2, TrimStep in
    // the panel's update repeats the same event.
    TriggerHostKeyEvent(66276, 1);
    t.AileronTrimSwitchState = 1;
  } else if (flags & MOUSE_RIGHTSINGLE) {
    TriggerHostKeyEvent(66277, 1);
    t.AileronTrimSwitchState = 2;
  } else {
    // Whatever is neither a left nor a right press ends the trimming.
    t.AileronTrimSwitchState = 0;
  }
  Sound(4);
  return false;
}
bool RudderTrim(gauge::PixelPoint*, uint32_t flags) {
  CntAftTrimState& t = CntAftTrim();
  // The states are 0 at rest, 1 and 2 to the left, 3 and 4 to the right. A second press on the
  // same side goes from 1 to 2 or from 3 to 4; a press on the other side leaves the state as it
  // is.
  const uint8_t before = t.RudderTrimSwitchState;
  if (flags & MOUSE_LEFTSINGLE) {
    if (before == 0 || before == 1) t.RudderTrimSwitchState = before + 1;
    t.RudderTrimSwitchReleased = 0;
  } else if (flags & MOUSE_RIGHTSINGLE) {
    if (before == 0) t.RudderTrimSwitchState = 3;
    else if (before == 3) t.RudderTrimSwitchState = 4;
    t.RudderTrimSwitchReleased = 0;
  } else if (flags & (MOUSE_LEFTRELEASE | MOUSE_RIGHTRELEASE)) {
    // A release only marks the switch. TrimStep puts it back to 0 after a short delay, and a
    // second press within that delay is what reaches state 2 or 4.
    t.RudderTrimSwitchReleased = 1;
  }
  if (t.RudderTrimSwitchState != before) Sound(6);
  return false;
}

// The masks decide which events reach a handler, and handlers such as Toggle and MapButton rely on
// them alone. Changing a mask changes what those handlers do.
constexpr uint32_t kKnob = 0xA0006000, kPress = 0xA0000000, kKeyMask = 0x20020000, kLeft = 0x20000000,
                   kIdent = 0x20020800, kRocker = 0xA00A0000;
// Volume knob outer areas in the order of their register indices.
struct VolumeArea {
  int32_t x, y;
};
constexpr VolumeArea kVolumeAreas[14] = {{17, 332}, {61, 332}, {105, 332}, {149, 332}, {193, 332},
                                         {237, 332}, {17, 378}, {61, 378}, {193, 378}, {237, 378},
                                         {17, 424}, {61, 424}, {193, 424}, {237, 424}};
// Entry i belongs to entry i of kVolumeAreas: the knob at (193, 424) is entry 12 and turns
// register 4. Registers 0 and 2 have no knob.
constexpr int kVolumeIndex[14] = {1, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4, 5};

template <int U, size_t... I>
void AddVolumes(std::vector<PanelClickArea>& a, int32_t dx, std::index_sequence<I...>) {
  ((a.push_back({kVolumeAreas[I].x + dx, kVolumeAreas[I].y, 32, 32, kKnob, VolumeOuter<U, kVolumeIndex[I]>}),
    a.push_back({kVolumeAreas[I].x + dx + 10, kVolumeAreas[I].y + 10, 13, 11, kKnob, VolumeInner<U, kVolumeIndex[I]>})),
   ...);
}
template <int U, size_t... I>
void AddSideKeys(std::vector<PanelClickArea>& a, int32_t dx, std::index_sequence<I...>) {
  // Keys 1 to 4 run down the left side and 5 to 8 down the right: I = 5 lands at x 221, y 106 and
  // is key 6.
  constexpr int32_t kY[4] = {68, 106, 144, 182};
  (a.push_back({(I < 4 ? 12 : 221) + dx, kY[I % 4], 56, 30, kKeyMask, SideKey<U, static_cast<uint8_t>(I + 1)>}), ...);
}
template <int U, size_t... I>
void AddKeys(std::vector<PanelClickArea>& a, int32_t dx, std::index_sequence<I...>) {
  // Three rows of four, coded from 1 along the rows: I = 6 lands at x 143, y 275 and has the code
  // 7.
  constexpr int32_t kX[4] = {73, 108, 143, 178}, kY[3] = {247, 275, 303};
  (a.push_back({kX[I % 4] + dx, kY[I / 4], 30, 20, kLeft, Key<U, static_cast<uint8_t>(I + 1)>}), ...);
}
template <int U>
void AddUnit(std::vector<PanelClickArea>& a) {
  // The second ARCDU repeats the first one 579 pixels to the right, so its mode knob starts at
  // 588. The panel's pictures are shifted by the same number.
  const int32_t dx = U * 579;
  a.push_back({9 + dx, 255, 53, 58, kKnob, ModeKnob<U>});
  a.push_back({124 + dx, 363, 36, 37, kKnob, MicSelector<U>});
  a.push_back({98 + dx, 405, 30, 38, kPress, Toggle<U, 0>});
  a.push_back({151 + dx, 404, 34, 24, kPress, Toggle<U, 1>});
  a.push_back({144 + dx, 427, 41, 28, kPress, Toggle<U, 2>});
  AddVolumes<U>(a, dx, std::make_index_sequence<14>{});
  AddSideKeys<U>(a, dx, std::make_index_sequence<8>{});
  a.push_back({229 + dx, 225, 29, 23, kIdent, Ident<U>});
  a.push_back({215 + dx, 256, 68, 72, kKnob, Tune<U, true>});
  a.push_back({234 + dx, 280, 29, 29, kKnob, Tune<U, false>});
  AddKeys<U>(a, dx, std::make_index_sequence<12>{});
}

// Each unit adds 56 areas and the shared part 21, which makes 133. The list has to be kept in step
// with kCntAftAreas, which sizes the mouse table.
std::vector<PanelClickArea> MakeAreas() {
  std::vector<PanelClickArea> a;
  AddUnit<0>(a);
  AddUnit<1>(a);
  a.push_back({309, 215, 63, 59, kKnob, Mfd1});
  a.push_back({499, 215, 63, 59, kKnob, Mfd2});
  a.push_back({313, 277, 63, 59, kKnob, Source<0>});
  a.push_back({489, 277, 72, 58, kKnob, Source<1>});
  a.push_back({391, 288, 90, 46, kKnob, EdBrightness});
  a.push_back({385, 220, 30, 22, kKeyMask, SystemButton<0>});
  a.push_back({418, 220, 30, 22, kKeyMask, SystemButton<1>});
  a.push_back({451, 220, 30, 22, kKeyMask, SystemButton<2>});
  a.push_back({385, 245, 30, 22, kKeyMask, SystemButton<3>});
  a.push_back({418, 245, 30, 22, kKeyMask, SystemButton<4>});
  a.push_back({324, 353, 44, 44, kKnob, RadarMode});
  a.push_back({323, 406, 43, 40, kKnob, RadarGain});
  a.push_back({504, 404, 42, 41, kKnob, RadarTilt});
  a.push_back({518, 421, 11, 9, kKnob, RadarStab});
  a.push_back({373, 350, 29, 22, kLeft, MapButton<1>});
  a.push_back({408, 350, 29, 22, kLeft, MapButton<2>});
  a.push_back({443, 350, 29, 22, kLeft, MapButton<3>});
  a.push_back({325, 133, 88, 69, kRocker, AileronTrim});
  a.push_back({452, 133, 100, 70, kRocker, RudderTrim});
  a.push_back({74, 71, 141, 146, kLeft, Screen<0>});
  a.push_back({74 + 579, 71, 141, 146, kLeft, Screen<1>});
  return a;
}

}  // namespace

gauge::MouseRect* CntAftMouseTable() {
  // Built once, on the first call. That call comes from a global initialiser in another source
  // file, and a static inside the function does not depend on the order in which files are
  // initialised.
  static std::array<gauge::MouseRect, PanelMouseRows(kCntAftAreas)> rows = [] {
    std::array<gauge::MouseRect, PanelMouseRows(kCntAftAreas)> r{};
    BuildPanelMouseTable(r, MakeAreas(), 5);
    return r;
  }();
  return rows.data();
}
