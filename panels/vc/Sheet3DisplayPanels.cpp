/*
 * Turns mouse events on the sheet's display controls into writes to the system blocks and into
 * popup requests. Constant tables pair a field's offset with its text, and the handler templates
 * take the table index as a template argument, because the host's callback has no parameter that
 * tells which control was hit. The area tables join rectangle, tooltip, event mask and handler,
 * and the functions at the end hand them out as spans. Handlers fetch their block through
 * ModuleBlocks() at the time of the event and leave it alone when it is null. Popup buttons write
 * a side selector and the pending window number.
 */
#include "panels/vc/Sheet3DisplayPanels.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "host/gauges/PanelWindows.h"
#include "framework/ModuleContext.h"
#include "panels/vc/ClickHandlers.h"
#include "host/gauges/layer/PopupSides.h"

namespace {

constexpr uint32_t kKeyMask = 0x20420800;             // left press, move, left release, leave
constexpr uint32_t kBrightnessKnobMask = 0xA0406000;  // both presses, move, both wheel directions
constexpr uint32_t kLightingKnobMask = 0xA0606000;    // as the brightness knobs, repeated while held
constexpr uint32_t kPopupButtonMask = 0x20400000;     // left press, move
constexpr uint32_t kKeyReleaseFlags = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;
// Both presses count in the handler, but the area's mask decides which of them arrive, and the
// popup row asks for the left one alone.
constexpr uint32_t kPopupPressFlags = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_RIGHTSINGLE;

constexpr uint8_t kKeyHeld = 255;
constexpr int kKeySoundRow = 10;  // the glareshield, in front of both seats
// Counting up from 0, fifteen steps of 4096 reach 61440 and a sixteenth would give 65536, one past
// the top; that is why DimmerUp is told the top value. The lighting step is half as large, so the
// same range takes 32 steps.
constexpr uint16_t kBrightnessStep = 4096;
constexpr uint16_t kLightingStep = 2048;
constexpr uint16_t kDimmerTop = 65535;
constexpr int32_t kPanelWindow40 = 40;

// Block fields are reached by their offset: the blocks are packed, so a
// 16-bit field may sit at an odd address and is copied, never referenced.
uint16_t LoadWord(const void* block, size_t offset) {
  uint16_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(block) + offset, sizeof v);
  return v;
}
void StoreWord(void* block, size_t offset, uint16_t v) {
  std::memcpy(static_cast<uint8_t*>(block) + offset, &v, sizeof v);
}

// SetTooltip starts the text and the two appends extend it, so the order of the calls matters. The
// knobs share one buffer, which holds the text of whichever knob last handled an event.
void DimmerTooltip(const char* prefix, uint16_t value) {
  SetTooltip(prefix);
  AppendTooltipNumber(DimmerPercent(value));
  AppendTooltip("%%");
}

// One control as data. The offset counts from the block that the table's handler uses: kKeys and
// kBrightnessKnobs belong to the EFIS block, kLightingKnobs to the electrical one. An entry in the
// wrong table would make the handler write to an unrelated place in the other block.
struct Field {
  size_t offset;
  const char* text;  // the key's tooltip, or the knob's tooltip prefix
};

#define EFIS_FIELD(member) offsetof(EFISSystemData, member)
#define ELECTRICS_FIELD(member) offsetof(ElectricalSystemData, member)

// An entry's position is the key's number in Key() and HeldKey: 0 to 3 are the left panel, 4 to 7
// the right panel and 8 to 12 the system pages. An entry inserted in the middle shifts the numbers
// that the area tables below rely on.
constexpr Field kKeys[] = {
    {EFIS_FIELD(EFCP_controls1.button_TCAS_pressed), "LEFT SIDE TCAS ON/OFF"},
    {EFIS_FIELD(EFCP_controls1.button_WXTERR_pressed), "LEFT SIDE WX/TERRAIN SWITCH"},
    {EFIS_FIELD(EFCP_controls1.button_DATA_pressed), "LEFT SIDE MFD DATA SWITCH"},
    {EFIS_FIELD(EFCP_controls1.button_FORMAT_pressed), "LEFT SIDE MFD FORMAT SWITCH"},
    {EFIS_FIELD(EFCP_controls2.button_TCAS_pressed), "RIGHT SIDE TCAS ON/OFF"},
    {EFIS_FIELD(EFCP_controls2.button_WXTERR_pressed), "RIGHT SIDE WX/TERRAIN SWITCH"},
    {EFIS_FIELD(EFCP_controls2.button_DATA_pressed), "RIGHT SIDE MFD DATA SWITCH"},
    {EFIS_FIELD(EFCP_controls2.button_FORMAT_pressed), "RIGHT SIDE MFD FORMAT SWITCH"},
    {EFIS_FIELD(ESCP_controls.ELECSYS_button_pressed), "CALL ELECTRICAL SYSTEM PAGE ON MFD"},
    {EFIS_FIELD(ESCP_controls.ENGSYS_button_pressed), "CALL COMPOSITE ENGINE PAGE ON MFD"},
    {EFIS_FIELD(ESCP_controls.FUELSYS_button_pressed), "CALL FUEL SYSTEM PAGE ON MFD"},
    {EFIS_FIELD(ESCP_controls.DOORSSYS_button_pressed), "CALL DOOR SYSTEM PAGE ON MFD"},
    {EFIS_FIELD(ESCP_controls.ALLSYS_button_pressed), "CYCLE ALL SYSTEM PAGES ON MFD"},
};

// Numbers 0 to 2 are the left panel's knobs, 3 to 5 the right panel's and 6 the engine display's.
// The fields must be 16 bits wide, since the handler loads and stores two bytes at the offset.
constexpr Field kBrightnessKnobs[] = {
    {EFIS_FIELD(EFCP_controls1.PFD_brightness), "PFD1 BRIGHTNESS: "},
    {EFIS_FIELD(EFCP_controls1.MFD_brightness), "MFD1 BRIGHTNESS: "},
    {EFIS_FIELD(EFCP_controls1.WXTERR_Brightness), "WX/TERRAIN OVERLAY1 BRIGHTNESS: "},
    {EFIS_FIELD(EFCP_controls2.PFD_brightness), "PFD2 BRIGHTNESS: "},
    {EFIS_FIELD(EFCP_controls2.MFD_brightness), "MFD2 BRIGHTNESS: "},
    {EFIS_FIELD(EFCP_controls2.WXTERR_Brightness), "WX/TERRAIN OVERLAY2 BRIGHTNESS: "},
    {EFIS_FIELD(ESCP_controls.ED_Brightness), "ENGINE DISPLAY BRIGHTNESS: "},
};

constexpr Field kLightingKnobs[] = {
    {ELECTRICS_FIELD(control.instlight_cptside), "CAPTAIN SIDE INSTRUMENT LIGHTING: "},
    {ELECTRICS_FIELD(control.instlight_foside), "FO SIDE INSTRUMENT LIGHTING: "},
};

#undef EFIS_FIELD
#undef ELECTRICS_FIELD

// A held key: 255 from the press to the release, or until the pointer
// leaves the key with the button still down.
template <size_t kKey>
bool HeldKey(gauge::PixelPoint*, uint32_t flags) {
  if (EFISSystemData* efis = ModuleBlocks().EFISdata_) {
    // The EFIS system takes some keys by clearing them on its own thread.
    MomentaryButton(reinterpret_cast<uint8_t*>(efis)[kKeys[kKey].offset], flags, kClickFlags, kKeyReleaseFlags,
                    kKeyHeld);
  }
  // Moves are silent, while the press, the release and the leave ask for the click, even when the
  // EFIS block is absent and no byte was written.
  if (!HasMove(flags)) RequestClickSound(kMicroSingleClickSound, kKeySoundRow);
  return false;
}

// Down and up are tested one after the other, each only away from its end.
template <size_t kKnob>
bool BrightnessKnob(gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  const size_t offset = kBrightnessKnobs[kKnob].offset;
  uint16_t v = LoadWord(efis, offset);
  // The guards keep a value already at its end from being stepped further. At 65535 an increment
  // leaves v unchanged, so nothing is stored, yet the tooltip below is still renewed.
  if (IsDecrement(flags) && v > 0) v = DimmerDown(v, kBrightnessStep);
  if (IsIncrement(flags) && v < kDimmerTop) v = DimmerUp(v, kBrightnessStep, kDimmerTop);
  // The block is written only on a difference, so an event that turns nothing, such as a plain
  // move, just refreshes the tooltip.
  if (v != LoadWord(efis, offset)) StoreWord(efis, offset, v);
  DimmerTooltip(kBrightnessKnobs[kKnob].text, v);
  return false;
}

// Works like BrightnessKnob, but on the electrical block and with one direction per event: a
// decrement wins if both are flagged. There is no test for the ends here; they are left to
// DimmerDown and DimmerUp.
template <size_t kKnob>
bool LightingKnob(gauge::PixelPoint*, uint32_t flags) {
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  if (!electrics) return false;
  const size_t offset = kLightingKnobs[kKnob].offset;
  const uint16_t before = LoadWord(electrics, offset);
  uint16_t v = before;
  if (IsDecrement(flags))
    v = DimmerDown(v, kLightingStep);
  else if (IsIncrement(flags))
    v = DimmerUp(v, kLightingStep, kDimmerTop);
  if (v != before) StoreWord(electrics, offset, v);
  DimmerTooltip(kLightingKnobs[kKnob].text, v);
  return false;
}

// One button of the popup row. Buttons that share a window differ in side_value: MFD1 writes 0 and
// MFD2 writes 1 to MfdPopupSide, and both then ask for kMfdPopupWindow.
struct PopupButton {
  MouseAreaRect area;
  const char* tooltip;
  uint8_t* side;  // null: the popup has one unit
  uint8_t side_value;
  int32_t window;
};

// In the order of their table rows.
constexpr PopupButton kPopupButtons[] = {
    {{42, 718, 25, 25}, "PFD1 POPUP", &PfdPopupSide, 0, kPfdPopupWindow},
    {{68, 718, 25, 25}, "MFD1 POPUP", &MfdPopupSide, 0, kMfdPopupWindow},
    {{94, 718, 25, 25}, "ENGINE DISPLAY POPUP", nullptr, 0, kEdPopupWindow},
    {{119, 718, 25, 25}, "MFD2 POPUP", &MfdPopupSide, 1, kMfdPopupWindow},
    {{145, 718, 25, 25}, "PFD2 POPUP", &PfdPopupSide, 1, kPfdPopupWindow},
    {{171, 718, 25, 25}, "FMS1 POPUP", &CduPopupSide, 0, kCduPopupWindow},
    {{197, 718, 25, 25}, "FMS2 POPUP", &CduPopupSide, 1, kCduPopupWindow},
    {{221, 718, 25, 25}, "STBY POPUP", nullptr, 0, kStbyPopupWindow},
    {{270, 718, 26, 26}, "ARCDU1 POPUP", &ArcduPopupSide, 0, kArcduPopupWindow},
    {{244, 718, 26, 26}, "ARCDU2 POPUP", &ArcduPopupSide, 1, kArcduPopupWindow},
};

// The host shows the window at the main gauge's next pass; a second button
// before then replaces the request.
void RequestPopup(uint32_t flags, uint8_t* side, uint8_t side_value, int32_t window) {
  // The row's mask also delivers moves, which end here without touching the selector or a request
  // still pending.
  if (!(flags & kPopupPressFlags)) return;
  // The side is set before the window is asked for, so the new request is not placed while the
  // selector still names the other unit.
  if (side) *side = side_value;
  PendingPanelWindow = window;
}

template <size_t kButton>
bool PopupButtonHandler(gauge::PixelPoint*, uint32_t flags) {
  const PopupButton& b = kPopupButtons[kButton];
  RequestPopup(flags, b.side, b.side_value, b.window);
  return false;
}

// The key's number is given twice, here and as HeldKey's argument, and the two must agree;
// otherwise the tooltip would name one key while the handler wrote another key's byte.
constexpr MouseAreaEntry Key(size_t key, MouseAreaRect area, gauge::MouseCallback handler) {
  return {area, kKeys[key].text, kKeyMask, handler};
}
// The entry holds the address of the shared buffer, not a fixed text, so it follows what the
// handler writes. Because the mask includes moves, hovering over the knob is enough to bring its
// value up to date.
constexpr MouseAreaEntry BrightnessArea(MouseAreaRect area, gauge::MouseCallback handler) {
  return {area, TooltipBuffer, kBrightnessKnobMask, handler};
}

constexpr MouseAreaEntry kLeftPanel[] = {
    Key(0, {588, 11, 30, 22}, HeldKey<0>),
    Key(1, {621, 11, 30, 22}, HeldKey<1>),
    Key(2, {653, 11, 30, 22}, HeldKey<2>),
    Key(3, {588, 37, 30, 22}, HeldKey<3>),
    BrightnessArea({930, 197, 11, 11}, BrightnessKnob<0>),
    BrightnessArea({942, 197, 11, 11}, BrightnessKnob<1>),
    BrightnessArea({870, 209, 11, 11}, BrightnessKnob<2>),
};

constexpr MouseAreaEntry kRightPanel[] = {
    Key(4, {835, 11, 30, 22}, HeldKey<4>),
    Key(5, {868, 11, 30, 22}, HeldKey<5>),
    Key(6, {900, 11, 30, 22}, HeldKey<6>),
    Key(7, {846, 37, 30, 22}, HeldKey<7>),
    BrightnessArea({918, 209, 11, 11}, BrightnessKnob<3>),
    BrightnessArea({930, 209, 11, 11}, BrightnessKnob<4>),
    BrightnessArea({942, 209, 11, 11}, BrightnessKnob<5>),
};

constexpr MouseAreaEntry kSystemDisplayPanel[] = {
    BrightnessArea({820, 222, 14, 11}, BrightnessKnob<6>),
    Key(8, {337, 410, 30, 21}, HeldKey<8>),
    Key(9, {370, 410, 30, 21}, HeldKey<9>),
    Key(10, {403, 410, 30, 21}, HeldKey<10>),
    Key(11, {337, 435, 30, 21}, HeldKey<11>),
    Key(12, {370, 435, 30, 21}, HeldKey<12>),
};

constexpr MouseAreaEntry kLighting[] = {
    {{955, 248, 14, 12}, TooltipBuffer, kLightingKnobMask, LightingKnob<0>},
    {{968, 248, 14, 12}, TooltipBuffer, kLightingKnobMask, LightingKnob<1>},
};

template <size_t... I>
constexpr std::array<MouseAreaEntry, sizeof...(I)> PopupEntries(std::index_sequence<I...>) {
  return {MouseAreaEntry{kPopupButtons[I].area, kPopupButtons[I].tooltip, kPopupButtonMask,
                         PopupButtonHandler<I>}...};
}
constexpr auto kPopups = PopupEntries(std::make_index_sequence<std::size(kPopupButtons)>{});

}  // namespace

// The spans view static arrays, so they stay valid for the whole run; the empty span for another
// side gives a caller's loop nothing to visit.
std::span<const MouseAreaEntry> EfisControlPanelAreas(int side) {
  if (side == 0) return kLeftPanel;
  if (side == 1) return kRightPanel;
  return {};
}
std::span<const MouseAreaEntry> SystemDisplayPanelAreas() { return kSystemDisplayPanel; }
std::span<const MouseAreaEntry> InstrumentLightingAreas() { return kLighting; }
std::span<const MouseAreaEntry> PopupButtonAreas() { return kPopups; }

// The null side leaves the popup side selectors as they are; only the pending window is replaced.
bool PanelWindow40Button(gauge::PixelPoint*, uint32_t flags) {
  RequestPopup(flags, nullptr, 0, kPanelWindow40);
  return false;
}
