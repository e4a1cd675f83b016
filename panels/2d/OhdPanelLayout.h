#pragma once
// Where the overhead panel's elements and click areas sit. The panel art
// gives six click rectangles; everything else is a placeholder layout of our
// own: each control's pictures (both of every pair, every position of a
// selector, the lamps drawn on it) share one place, and the control's click
// area is that place, so a click on a picture reaches its control. Places
// are packed in rows across the panel around the six given rectangles; the
// elements that belong to no control get a place each after the controls.
#include <array>
#include <cstdint>

#include "panels/2d/PanelFrame.h"

namespace ohd_layout {

constexpr int32_t kPanelWidth = 1680, kPanelHeight = 1050;
constexpr int32_t kElements = 332;
constexpr int32_t kRows = 78;
constexpr int32_t kFirstResource = 52000;
constexpr int32_t kMargin = 8, kGap = 4;
constexpr int32_t kControlSize = 48;  // the least click area of a control

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
constexpr bool Overlaps(Rect a, Rect b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A control's place: its row and the elements drawn there, the control's
// main picture first. `given` is the panel art's rectangle (w 0: none).
struct Place {
  int16_t row = 0;
  Rect given{};
  std::array<int16_t, 15> elements{};
};
template <typename... E>
constexpr Place At(int16_t row, E... elements) {
  return {row, {}, {static_cast<int16_t>(elements)...}};
}
template <typename... E>
constexpr Place Given(int16_t row, Rect r, E... elements) {
  return {row, r, {static_cast<int16_t>(elements)...}};
}

// Row by row: shown picture, its alternative, further positions, lamps.
constexpr Place kPlaces[kRows] = {
    Given(1, {141, 235, 62, 68}, 32, 31),
    At(2, 34, 33),
    At(3, 36, 35),
    At(4, 46, 45),
    At(5, 38, 37),
    At(6, 40, 39),
    At(7, 48, 47),
    At(8, 42, 41),
    At(9, 44, 43),
    Given(10, {146, 470, 139, 149}, 49, 50, 51, 52, 53, 54),
    At(11, 56, 55, 58, 57, 60, 59, 62, 61, 64, 63, 66, 65, 68, 67),
    Given(12, {123, 643, 107, 116}, 70, 69, 72, 71),
    At(13, 95, 113, 114, 115, 116, 117, 118),
    At(14, 96, 119, 120, 121, 122, 123, 124),
    At(15, 74, 73),
    At(16, 76, 75),
    At(17, 78, 77),
    At(18, 80, 79),
    At(19, 82, 81),
    At(20, 84, 83, 86, 85),
    At(21, 88, 87, 90, 89, 92, 91),
    At(22, 94, 93),
    At(23, 144, 143, 188, 187),
    At(24, 146, 145, 190, 189),
    At(25, 126, 125, 153),
    At(26, 151),
    At(27, 128, 127, 130, 129),
    At(28, 132, 131, 134, 133),
    At(29, 136, 135, 138, 137),
    At(30, 148, 147, 161, 162),
    At(31, 150, 149, 167, 168),
    At(32, 152),
    At(33, 140, 139, 142, 141),
    At(34, 192, 191, 194, 193),
    At(35, 196, 195),
    At(36, 199, 198, 201, 200),
    At(37, 209, 208),
    At(38, 211, 210),
    At(39, 213, 212),
    Given(40, {888, 312, 81, 83}, 215, 214),
    At(41, 217, 216),
    At(42, 219, 218),
    At(43, 221, 220),
    At(44, 223, 222),
    At(45, 225, 224, 227, 226),
    At(46, 228, 232, 239, 233, 240),
    At(47, 229, 234, 241),
    At(48, 230, 235, 242, 236, 243),
    At(49, 231, 237, 244),
    At(50, 246, 245),
    At(51, 248, 247),
    At(52, 253, 254, 255, 256, 257),
    Given(53, {1127, 680, 75, 101}, 250, 249, 252, 251),
    At(54, 266),
    At(55, 263, 262, 265, 264),
    At(56, 261, 260, 259, 258),
    At(57, 268, 267),
    At(58, 273, 272),
    At(59, 275, 274, 277, 276),
    At(60, 279, 278),
    At(61, 281, 280),
    At(62, 311, 310),
    At(63, 313, 312),
    At(64, 315, 314),
    At(65, 293, 292),
    At(66, 295, 294),
    At(67, 297, 296),
    At(68, 299, 298, 301, 300),
    At(69, 289, 288),
    At(70, 303, 302, 305, 304),
    At(71, 307, 306, 309, 308),
    At(72, 287, 285, 284),
    At(73, 286, 283, 282),
    At(74, 317, 316),
    At(75, 319, 318),
    At(76, 321, 320, 323, 322),
    At(77, 325, 324, 327, 326),
    Given(78, {1277, 922, 68, 76}, 329, 328, 331, 330),
};

// Gauges drawn as pairs that belong to no control: they share a place too.
constexpr std::array<int16_t, 2> kGaugePairs[] = {{202, 203}, {204, 205}, {206, 207}, {269, 270}, {290, 291}};

// Placeholder sizes: 48 square, the turning pictures twice their turning
// centre (OhdPanelIndications.cpp), so that they turn about their middle.
constexpr std::array<int32_t, 2> NaturalSize(int32_t n) {
  if (n >= 202 && n <= 207) return {75, 78};
  if (n == 269 || n == 270 || n == 290 || n == 291) return {75, 78};
  if (n >= 214 && n <= 221) return {47, 47};
  if (n == 266) return {23, 23};
  if (n == 267 || n == 268) return {64, 65};
  if (n == 288 || n == 289) return {43, 43};
  if (n == 286 || n == 287) return {32, 32};
  return {48, 48};
}

struct Layout {
  std::array<PanelHostElement, kElements> elements{};
  std::array<Rect, kRows + 1> click{};  // row n's click area; entry 0 unused
};

// Packs boxes left to right, a new line when the panel is full, stepping
// past the given rectangles.
class Packer {
 public:
  constexpr Rect Next(int32_t w, int32_t h) {
    for (;;) {
      if (x_ + w > kPanelWidth - kMargin) {
        x_ = kMargin;
        y_ += line_ + kGap;
        line_ = 0;
      }
      const Rect r{x_, y_, w, h};
      bool clear = true;
      for (const Place& p : kPlaces) {
        const Rect g{p.given.x - kGap, p.given.y - kGap, p.given.w + 2 * kGap, p.given.h + 2 * kGap};
        if (p.given.w && Overlaps(r, g)) {
          x_ = g.x + g.w;
          clear = false;
          break;
        }
      }
      if (!clear) continue;
      x_ += w + kGap;
      if (h > line_) line_ = h;
      return r;
    }
  }

 private:
  int32_t x_ = kMargin, y_ = kMargin, line_ = 0;
};

constexpr int32_t Count(const Place& p) {
  int32_t n = 0;
  while (n < static_cast<int32_t>(p.elements.size()) && p.elements[n]) ++n;
  return n;
}

constexpr Layout MakeLayout() {
  Layout l;
  std::array<bool, kElements> placed{};
  auto put = [&](int32_t n, Rect box) {
    const auto [w, h] = NaturalSize(n);
    l.elements[n] = {gauge::ELEMENT_TYPE_ICON, kFirstResource + n, box.x + (box.w - w) / 2, box.y + (box.h - h) / 2,
                     w, h};
    placed[n] = true;
  };
  l.elements[0] = {gauge::ELEMENT_TYPE_STATIC_IMAGE, kFirstResource, 0, 0, kPanelWidth, kPanelHeight};
  l.elements[1] = {gauge::ELEMENT_TYPE_ICON, kFirstResource + 1, 0, 0, kPanelWidth, kPanelHeight};
  placed[0] = placed[1] = true;
  Packer packer;
  for (const Place& p : kPlaces) {
    Rect box = p.given;
    if (!box.w) {
      int32_t w = kControlSize, h = kControlSize;
      for (int32_t i = 0; i < Count(p); ++i) {
        const auto s = NaturalSize(p.elements[i]);
        w = s[0] > w ? s[0] : w;
        h = s[1] > h ? s[1] : h;
      }
      box = packer.Next(w, h);
    }
    for (int32_t i = 0; i < Count(p); ++i) put(p.elements[i], box);
    l.click[p.row] = box;
  }
  for (const auto& pair : kGaugePairs) {
    const auto s = NaturalSize(pair[0]);
    const Rect box = packer.Next(s[0], s[1]);
    put(pair[0], box);
    put(pair[1], box);
  }
  for (int32_t n = 2; n < kElements; ++n)
    if (!placed[n]) {
      const auto s = NaturalSize(n);
      put(n, packer.Next(s[0], s[1]));
    }
  return l;
}

inline constexpr Layout kLayout = MakeLayout();

constexpr bool EveryRowInOrderAndInsideThePanel() {
  std::array<int32_t, kElements> uses{};
  for (int32_t i = 0; i < kRows; ++i) {
    if (kPlaces[i].row != i + 1) return false;
    for (int32_t k = 0; k < Count(kPlaces[i]); ++k) ++uses[kPlaces[i].elements[k]];
  }
  for (const auto& pair : kGaugePairs) ++uses[pair[0]], ++uses[pair[1]];
  for (int32_t n = 2; n < kElements; ++n)
    if (uses[n] > 1) return false;
  for (const PanelHostElement& e : kLayout.elements)
    if (e.x < 0 || e.y < 0 || e.x + e.width > kPanelWidth || e.y + e.height > kPanelHeight) return false;
  return true;
}
static_assert(EveryRowInOrderAndInsideThePanel(), "one place per row in row order, no element at two, all inside the panel");

}  // namespace ohd_layout

// The element that shows click row `row`'s control (its main picture); -1
// outside 1 to 78.
constexpr int32_t OhdPanelRowPicture(int32_t row) {
  return row >= 1 && row <= ohd_layout::kRows ? ohd_layout::kPlaces[row - 1].elements[0] : -1;
}
