/*
 * Builds one constant table of mouse areas for each CDU, with a handler instance for each key. The
 * key's index in CduKeyNames ties everything together: KeyRect turns it into a position,
 * KeyTooltip into a text or null, and CduKeyHandler into the code it hands to PressCduKey. The
 * order of CduKeyNames therefore has to agree with the index ranges used here.
 */
#include "panels/vc/Sheet3CduKeys.h"

#include <array>
#include <cstddef>
#include <utility>

#include "blocks/CduKeys.h"
#include "panels/vc/ClickHandlers.h"

namespace {

static_assert(kSheet3CduKeyCount == kCduKeyCount);

constexpr uint32_t kTooltipKeyMask = 0x20420800;  // left press, move, left release, leave
// For keys without a tooltip: these get no move events.
constexpr uint32_t kPlainKeyMask = 0x20020800;    // left press, left release, leave
constexpr uint32_t kHeldKeyReleaseFlags = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;
constexpr int kKeySoundRow = 10;
constexpr int kLineSelectKeys = 10;  // L1 to R5 lead CduKeyNames
constexpr int kMsgKey = 59;
constexpr int kOnOffKey = 60;

void KeyClick(uint32_t flags) {
  if (!HasMove(flags)) RequestClickSound(kMicroSingleClickSound, kKeySoundRow);
}

template <int kUnit, int kIndex>
bool CduKeyHandler(gauge::PixelPoint*, uint32_t flags) {
  const uint8_t code = CduKeyNames[kIndex].code;
  if (kUnit == 0 && kIndex == kOnOffKey) {
    // CDU 1's ONOFF is silent on its press.
    if (IsClick(flags)) {
      PressCduKey(kUnit, code);
      return false;
    }
    KeyClick(flags);
    return false;
  }
  // On CDU 1 a line-select key sends its code at the press and 0 when it is released or the mouse
  // leaves it. Its other keys, and all keys of CDU 2, send nothing at the release.
  if (IsClick(flags))
    PressCduKey(kUnit, code);
  else if (kUnit == 0 && kIndex < kLineSelectKeys && (flags & kHeldKeyReleaseFlags) != 0)
    PressCduKey(kUnit, 0);
  KeyClick(flags);
  return false;
}

// CDU 1's rectangles from its key table; CDU 2's lie 268 pixels further
// right, but for the line-select keys (72) and DATA (270).
constexpr MouseAreaRect KeyRect(int unit, int index) {
  constexpr int32_t kLineSelectY[] = {123, 142, 164, 187, 210};
  constexpr int32_t kPageX[] = {0, 30, 59, 88, 117, 146};
  MouseAreaRect r{};
  if (index < 5) {
    r = {535, kLineSelectY[index], 34, 18};
  } else if (index < 10) {
    r = {569, kLineSelectY[index - 5], 35, 18};
  } else if (index < 22) {
    // Two rows of six: index 18 is k of 2 in the lower row, at 59, 195.
    const int k = (index - 10) % 6;
    const bool is_lower = index >= 16;
    r = {is_lower && k == 0 ? 2 : kPageX[k], is_lower ? 195 : 170, 28, 22};
  } else if (index < 36) {  // A to N
    const int k = (index - 22) % 7;
    r = {25 * k, index < 29 ? 223 : 248, 22, 23};
  } else if (index < 48) {  // O to Z
    const int k = (index - 36) % 6;
    r = {25 + 25 * k, index < 42 ? 273 : 298, 22, 23};
  } else if (index < 57) {  // 1 to 9
    constexpr int32_t kDigitX[] = {182, 210, 239};
    constexpr int32_t kDigitY[] = {170, 193, 218};
    // Three digits to a row: index 53, the digit 6, lands at 239, 193.
    r = {kDigitX[(index - 48) % 3], kDigitY[(index - 48) / 3], 26, 22};
  } else {
    constexpr MouseAreaRect kLast[] = {{181, 243, 27, 22}, {210, 243, 26, 22}, {239, 243, 27, 22},
                                       {181, 269, 27, 22}, {210, 269, 27, 22}, {181, 298, 50, 22}};
    // This covers indexes 57 to 62. A higher one would read past the array, which stops the build
    // because the tables are constant expressions.
    r = kLast[index - 57];
  }
  // On CDU 2, key 1L thus moves from 535 to 607 and index 11 from 30 to 298.
  if (unit == 1) r.x += index < kLineSelectKeys ? 72 : index == 10 ? 270 : 268;
  return r;
}

constexpr const char* KeyTooltip(int unit, int index) {
  constexpr const char* kLineSelect[] = {
      "LINE SELECT KEY 1L", "LINE SELECT KEY 2L", "LINE SELECT KEY 3L", "LINE SELECT KEY 4L", "LINE SELECT KEY 5L",
      "LINE SELECT KEY 1R", "LINE SELECT KEY 2R", "LINE SELECT KEY 3R", "LINE SELECT KEY 4R", "LINE SELECT KEY 5R"};
  constexpr const char* kPage[] = {"CALL DATA PAGE",        "CALL NAVIGATION PAGE",   "CALL VERTICAL NAVIGATION PAGE",
                                   "CALL DIRECT TO PAGE",   "CALL LIST PAGE",         "CALL PREVIOUS PAGE",
                                   "CALL FUEL PAGE",        "CALL FLIGHT PLAN PAGE",  "CALL PERFORMANCE PAGES",
                                   "CALL RADIOS TUNE PAGE", "CALL MENU PAGE",         "CALL NEXT PAGE"};
  if (index < kLineSelectKeys) return kLineSelect[index];
  if (index < 22) return kPage[index - kLineSelectKeys];
  if (index == kMsgKey) return unit == 0 ? "CALL MESSAGE PAGE" : "CALL MESSAGES PAGE";
  if (index == kOnOffKey) return unit == 0 ? "FMC ON\\OFF" : "FMS ON\\OFF";
  // Null does more than leave the text out: UnitKeys also gives such a key the mask without move
  // events.
  return nullptr;
}

template <int kUnit, size_t... I>
constexpr std::array<MouseAreaEntry, sizeof...(I)> UnitKeys(std::index_sequence<I...>) {
  auto entry = [](int index, gauge::MouseCallback handler) {
    const char* tooltip = KeyTooltip(kUnit, index);
    return MouseAreaEntry{KeyRect(kUnit, index), tooltip, tooltip ? kTooltipKeyMask : kPlainKeyMask, handler};
  };
  return {entry(static_cast<int>(I), CduKeyHandler<kUnit, static_cast<int>(I)>)...};
}

constexpr auto kCdu1Keys = UnitKeys<0>(std::make_index_sequence<kCduKeyCount>{});
constexpr auto kCdu2Keys = UnitKeys<1>(std::make_index_sequence<kCduKeyCount>{});

}  // namespace

std::span<const MouseAreaEntry> CduKeyAreas(int unit) {
  if (unit == 0) return kCdu1Keys;
  if (unit == 1) return kCdu2Keys;
  return {};
}
