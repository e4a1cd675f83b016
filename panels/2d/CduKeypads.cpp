/*
 * Builds the click areas of two CDU keypads and of the screens above them. Both keypads come from
 * the one key table: CDU 1 by a fixed shift, CDU 2 with the same rows but columns from Cdu2X. A
 * key's handler passes its code to PressCduKey for its unit, while a screen's handler hands the
 * flags to ScreenAreaControl.
 */
#include "panels/2d/CduKeypads.h"

#include <array>
#include <utility>

#include "blocks/CduKeys.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/layer/PopupSides.h"
#include "panels/2d/PanelControls.h"

namespace {

// The area arrays are sized by one constant and index the table sized by the other.
static_assert(kCduKeypadKeys == kCduKeyCount);

constexpr uint32_t kKeyMask = 0x20020800;
constexpr uint32_t kScreenMask = 0x20000000;
constexpr int32_t kFmsPopupWindow = 186;

// The console's CDU 1 keys sit where the popup's do, moved by (2, 54); CDU 2
// has the same rows at its own columns.
constexpr int32_t kCdu1DX = 2, kCduDY = 54;
// Takes the CDU 1 position already shifted, which only the letters use. Codes 20 and 30 share
// column 659, and 205 gives (205 - 201) % 3 = 1, so 868.
constexpr int32_t Cdu2X(uint8_t code, int32_t cdu1_x) {
  constexpr int32_t kFunction[6] = {659, 688, 717, 746, 775, 804};
  constexpr int32_t kDigits[3] = {839, 868, 897};
  if (code >= 1 && code <= 5) return 658;
  if (code >= 6 && code <= 10) return 908;
  if ((code >= 20 && code <= 25) || (code >= 30 && code <= 35)) return kFunction[code % 10];
  if (code >= 201 && code <= 209) return kDigits[(code - 201) % 3];
  switch (code) {
    case 240: case 242: case 244: return 839;
    case 200: case 243: return 868;
    case 241: return 897;
    default: return cdu1_x + 645;  // letters
  }
}

template <int Unit, int Key>
bool KeyHandler(gauge::PixelPoint*, uint32_t flags) {
  if (!(flags & (gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE))) PressCduKey(Unit, CduKeyNames[Key].code);
  PostPanelClick({4, ClickSoundPlace::kCentreConsoleForward});
  return false;
}
// A mouse callback carries no key number, so each pair of unit and key gets a function of its own.
template <int Unit, size_t... I>
constexpr std::array<gauge::MouseCallback, sizeof...(I)> Handlers(std::index_sequence<I...>) {
  return {KeyHandler<Unit, I>...};
}

std::array<PanelClickArea, 2 * kCduKeypadKeys> MakeKeys() {
  constexpr auto unit0 = Handlers<0>(std::make_index_sequence<kCduKeypadKeys>{});
  constexpr auto unit1 = Handlers<1>(std::make_index_sequence<kCduKeypadKeys>{});
  std::array<PanelClickArea, 2 * kCduKeypadKeys> a{};
  for (int k = 0; k < kCduKeypadKeys; ++k) {
    const CduKey& key = CduKeyNames[k];
    const int32_t x = key.x + kCdu1DX, y = key.y + kCduDY;
    a[k] = {x, y, key.width, key.height, kKeyMask, unit0[k]};
    // CDU 2's copy of key k sits 63 places further on.
    a[k + kCduKeypadKeys] = {Cdu2X(key.code, x), y, key.width, key.height, kKeyMask, unit1[k]};
  }
  return a;
}

template <uint8_t Unit>
bool ScreenArea(gauge::PixelPoint*, uint32_t flags) {
  ScreenAreaControl(flags, kFmsPopupWindow, &CduPopupSide, Unit);
  return false;
}

}  // namespace

std::span<const PanelClickArea> CduKeypadAreas() {
  // Built at the first call and kept for the rest of the program, so the returned span stays
  // valid.
  static const std::array<PanelClickArea, 2 * kCduKeypadKeys> keys = MakeKeys();
  return keys;
}

std::span<const PanelClickArea> CduScreenAreas() {
  static const std::array<PanelClickArea, 2> screens = {{
      {49, 85, 194, 122, kScreenMask, ScreenArea<0>},
      {694, 85, 194, 122, kScreenMask, ScreenArea<1>},
  }};
  return screens;
}
