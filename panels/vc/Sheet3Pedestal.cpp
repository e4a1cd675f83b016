#include "panels/vc/Sheet3Pedestal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "blocks/AHRSSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PCUSystemData.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet3Visibility.h"

namespace {

constexpr uint32_t kSlewKeyMask = 0x20420800;     // left press, move, left release, leave
constexpr uint32_t kPressKeyMask = 0xA0406000;    // both presses, move, wheel
constexpr uint32_t kReleaseKeyMask = 0xA04A6000;  // both presses and releases, move, wheel
constexpr uint32_t kReleaseFlags = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE;
constexpr int kSoundRow = 10;      // the pedestal, in front of both seats
constexpr uint8_t kKeyDown = 255;  // held or requested
constexpr uint8_t kLatchHold = 255;
constexpr uint8_t kRatingKeyShown = 10;  // visibility passes the 3-D key shows pressed

enum AhrsKey { kSlewLeft, kSlewRight, kDgMode, kAlign, kAhrsKeys };
static_assert(2 * kAhrsKeys == kSheet3AhrsControlCount);

void Click(uint16_t sound, uint32_t flags) {
  if (!HasMove(flags)) RequestClickSound(sound, kSoundRow);
}

template <int kUnit, int kKey>
bool AhrsKeyHandler(gauge::PixelPoint*, uint32_t flags) {
  AHRSSystemData* ahrs = ModuleBlocks().AHRS_;
  AHRSUnitType* unit = ahrs ? &ahrs->AHRS[kUnit] : nullptr;
  if constexpr (kKey == kSlewLeft || kKey == kSlewRight) {
    // Held while pressed. The pointer leaving the key lets it go as well: the
    // host reports a button released off the key only as a leave, and a key
    // left at 255 would slew the gyro with no hand on it.
    if (unit) {
      uint8_t& key =
          kKey == kSlewLeft ? unit->controls.DGSlewLeft_Switch_pressed : unit->controls.DGSlewRight_Switch_pressed;
      MomentaryButton(key, flags, gauge::MOUSE_LEFTSINGLE, gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE, kKeyDown);
    }
    Click(kMicroSingleClickSound, flags);
  } else if constexpr (kKey == kDgMode) {
    if (unit) PressButton(unit->controls.DGSwitchPressed, flags, kClickFlags, kKeyDown);
    // The mode before the AHRS has toggled it.
    const bool is_dg = unit && unit->DG_mode != 0;
    SetTooltip(is_dg ? "DIRECTIONAL GYRO MODE: ON" : "DIRECTIONAL GYRO MODE: OFF");
    Click(kMicroOnOffClickSound, flags);
  } else {
    if (unit) PressButton(unit->controls.AlignSwitchPressed, flags, kClickFlags, kKeyDown);
    Click(kMicroSingleClickSound, flags);
  }
  return false;
}

enum class Kind { kLatch, kRating, kTakeoff };

struct Pushbutton {
  MouseAreaRect area;
  const char* text;  // the tooltip, or the latching button's name
  uint32_t mask;
  Kind kind;
  int index;     // latch: which button; rating: its RatingButtonHeld
  uint8_t code;  // the rating request
};

enum Latch { kAuxPump1, kAuxPump2, kAltFeather1, kAltFeather2, kAutofeather };

// In the order of their table rows.
constexpr Pushbutton kPushbuttons[] = {
    {{660, 230, 28, 29}, "AUX FUEL PUMP 1", kReleaseKeyMask, Kind::kLatch, kAuxPump1, 0},
    {{692, 230, 28, 29}, "AUX FUEL PUMP 2", kReleaseKeyMask, Kind::kLatch, kAuxPump2, 0},
    {{535, 230, 29, 28}, "REQUEST MAX T.O.POWER ENGINE RATING", kReleaseKeyMask, Kind::kRating, 0, 1},
    {{567, 230, 29, 28}, "REQUEST REDUCED Np (850 RPM) LANDING MODE", kReleaseKeyMask, Kind::kRating, 1, 7},
    {{597, 230, 29, 28}, "REQUEST MAX CLIMB ENGINE RATING", kReleaseKeyMask, Kind::kRating, 2, 5},
    {{628, 230, 29, 28}, "REQUEST MAX CRUISE ENGINE RATING", kReleaseKeyMask, Kind::kRating, 3, 6},
    {{894, 197, 11, 11}, "REQUEST REDUCED TAKEOFF POWER ENGINE MODE", kReleaseKeyMask, Kind::kTakeoff, 0, 4},
    {{881, 197, 11, 11}, "CANCEL REDUCED TAKEOFF POWER ENGINE MODE", kPressKeyMask, Kind::kTakeoff, 0, 3},
    {{725, 231, 28, 28}, "ALTERNATE FEATHER 1", kReleaseKeyMask, Kind::kLatch, kAltFeather1, 0},
    {{788, 231, 28, 28}, "ALTERNATE FEATHER 2", kReleaseKeyMask, Kind::kLatch, kAltFeather2, 0},
    {{756, 231, 28, 28}, "AUTOFEATHER SELECT", kReleaseKeyMask, Kind::kLatch, kAutofeather, 0},
};
static_assert(std::size(kPushbuttons) == kSheet3PedestalPushbuttonCount);

// The button's byte; null without its block.
uint8_t* LatchByte(int latch) {
  const ModuleBlockPointers& b = ModuleBlocks();
  switch (latch) {
    case kAuxPump1:
    case kAuxPump2:
      return b.Fuel_ ? &b.Fuel_->systems[latch - kAuxPump1].AuxFuelPumpButton : nullptr;
    case kAltFeather1:
    case kAltFeather2:
      return b.PCU_ ? &b.PCU_->PCUs[latch - kAltFeather1].controls_.featherPumpButtonPressed : nullptr;
    default:
      return b.PCU_ ? &b.PCU_->AutofeatherSelectButtonPressed : nullptr;
  }
}

// A click switches an unlit button on at the press and a lit one off at the
// release; a first press held until the latch has counted down lets go at
// the release. No click sound.
void LatchingPushbutton(const Pushbutton& p, uint32_t flags) {
  uint8_t* button = LatchByte(p.index);
  if (button) LatchWithHold(*button, Sheet3PushButtonLatch, flags, kLatchHold, kReleaseFlags, true);
  SetTooltip(p.text);
  AppendTooltip(button && *button != 0 ? " PUSHBUTTON: ON" : " PUSHBUTTON: OFF");
}

uint8_t* RatingRequest() {
  FADECSystemData* fadec = ModuleBlocks().FADEC_;
  return fadec ? &fadec->controls.global_engine_rating_mode_override_requested : nullptr;
}

// The request is written again on every press and wheel step; the FADEC
// takes it. The key shows pressed in the 3-D cockpit until its release, or
// for ten visibility passes at most. No click sound.
void RatingKey(const Pushbutton& p, uint32_t flags) {
  if (flags & (kPressFlags | kWheelFlags)) {
    if (uint8_t* request = RatingRequest()) PressButton(*request, kEveryEvent, kEveryEvent, p.code);
    RatingButtonHeld[p.index] = kRatingKeyShown;
  } else if (flags & kReleaseFlags) {
    RatingButtonHeld[p.index] = 0;
  }
}

void TakeoffKey(const Pushbutton& p, uint32_t flags) {
  if (uint8_t* request = RatingRequest()) PressButton(*request, flags, kClickFlags | gauge::MOUSE_RIGHTSINGLE, p.code);
  Click(kMicroSingleClickSound, flags);
}

template <size_t kButton>
bool PushbuttonHandler(gauge::PixelPoint*, uint32_t flags) {
  const Pushbutton& p = kPushbuttons[kButton];
  switch (p.kind) {
    case Kind::kLatch:
      LatchingPushbutton(p, flags);
      break;
    case Kind::kRating:
      RatingKey(p, flags);
      break;
    case Kind::kTakeoff:
      TakeoffKey(p, flags);
      break;
  }
  return false;
}

constexpr MouseAreaEntry AhrsEntry(int unit, int key, gauge::MouseCallback handler) {
  constexpr const char* kTooltips[kAhrsKeys] = {"SLEW GYRO <--", "SLEW GYRO -->", TooltipBuffer,
                                                "INITIATE AHRS ALIGN"};
  constexpr int32_t kX[kAhrsKeys] = {686, 723, 760, 806};
  if (key == kAlign) return {{unit == 0 ? 806 : 851, 157, 36, 26}, kTooltips[key], kPressKeyMask, handler};
  return {{kX[key], unit == 0 ? 136 : 186, 36, 26}, kTooltips[key], key == kDgMode ? kPressKeyMask : kSlewKeyMask,
          handler};
}

template <size_t... I>
constexpr std::array<MouseAreaEntry, sizeof...(I)> AhrsEntries(std::index_sequence<I...>) {
  return {AhrsEntry(I / kAhrsKeys, I % kAhrsKeys, AhrsKeyHandler<I / kAhrsKeys, I % kAhrsKeys>)...};
}

// The latching buttons show their state; the others a fixed text.
constexpr MouseAreaEntry PushbuttonEntry(const Pushbutton& p, gauge::MouseCallback handler) {
  return {p.area, p.kind == Kind::kLatch ? TooltipBuffer : p.text, p.mask, handler};
}

template <size_t... I>
constexpr std::array<MouseAreaEntry, sizeof...(I)> PushbuttonEntries(std::index_sequence<I...>) {
  return {PushbuttonEntry(kPushbuttons[I], PushbuttonHandler<I>)...};
}

constexpr auto kAhrs = AhrsEntries(std::make_index_sequence<kSheet3AhrsControlCount>{});
constexpr auto kPedestal = PushbuttonEntries(std::make_index_sequence<kSheet3PedestalPushbuttonCount>{});

}  // namespace

std::span<const MouseAreaEntry> AhrsControlAreas() { return kAhrs; }
std::span<const MouseAreaEntry> PedestalPushbuttonAreas() { return kPedestal; }
