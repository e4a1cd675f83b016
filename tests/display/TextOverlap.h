#pragma once
// Whether a screen's texts stand clear of each other: every text item a
// picture draws is collected with the pixels its glyphs drew, and any two
// placed apart whose ink overlaps, touches or stands less than a pixel apart
// (side by side or corner to corner) are named, unless the table of overlaps
// the screens draw on purpose lists them.
#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "display/VectorCanvas.h"
#include "platform/graphics/TextRecords.h"

struct PlacedText {
  std::string text;  // UTF-8
  int left = 0, top = 0, right = 0, bottom = 0;  // device pixels, right and bottom outside
  const void* surface = nullptr;                  // texts on two bitmaps never overlap
};

// Collects every GDI and GDI+ text drawn while it lives (the process's text
// observer: one collector at a time), and the canvas texts handed to it.
class TextPlaces {
 public:
  TextPlaces();
  ~TextPlaces();
  TextPlaces(const TextPlaces&) = delete;
  TextPlaces& operator=(const TextPlaces&) = delete;

  void Clear() { texts.clear(); }
  // The texts of a vector canvas's records (a canvas draws outside the GDI text path).
  void AddCanvasTexts(const CanvasObserver& observer);

  std::vector<PlacedText> texts;  // in drawing order; texts that drew nothing are left out
};

// "screen: "A" (l,t)-(r,b) and "B" (l,t)-(r,b) overlap W x H px" for each pair
// of the screen's texts whose ink boxes overlap or touch (no whole pixel
// between them either way; "touch" for a width or height of 0) and that the
// table of intended overlaps below does not hold.
inline std::vector<std::string> OverlappingTexts(std::string_view screen, const std::vector<PlacedText>& texts);

// The texts one drawing call puts on the screen (earlier ones left out).
template <class Draw>
std::vector<PlacedText> TextsOf(Draw&& draw) {
  TextPlaces places;
  draw();
  return places.texts;
}

// The pairs one to a line, for a failure message.
inline std::string OneToALine(const std::vector<std::string>& pairs);

namespace text_overlap {

// Texts a screen draws over another on purpose. A pair matches when its two
// texts match the two patterns (whole text, either order) on a screen whose
// name starts with the screen given, and the overlap lies in the region.
struct IntendedOverlap {
  const char* screen;
  const char* first;
  const char* second;
  // Where the overlap lies, device pixels of the screen's test picture; all
  // 0 for anywhere.
  int left, top, right, bottom;
  const char* reason;
};

inline constexpr IntendedOverlap kIntendedOverlaps[] = {
    // The PFD pictures are the popup's, at half the format's size.
    {"PFD", ".*", ".*", 5, 215, 59, 245,
     "the speed readout's box is filled over the tape's labels, and its drum rolls digits in under one clip"},
    {"PFD", ".*", ".*", 383, 199, 465, 261,
     "the altitude readout's box is filled over the tape's labels, and its drums roll digits in under one clip"},
    // The standby pictures are at twice the instrument's size.
    {"standby", ".*", ".*", 286, 174, 400, 226,
     "the altitude readout's box is filled over the tape's labels and marks, and its drums roll digits in under one "
     "clip"},
    // The ND pictures are MFD1's at its own size.
    {"ND", "\\d+", "\\.", 0, 20, 64, 48,
     "the radar tilt is set piece by piece, its whole degrees, point, tenth and degree sign abutting as one number"},
    {"ND", "\\d", "\u00B0", 0, 20, 64, 48,
     "the radar tilt is set piece by piece, its whole degrees, point, tenth and degree sign abutting as one number"},
    {"clock", "\\.", "\\d\\d", 0, 0, 0, 0,
     "the point sits in the gap at the foot of a pair of seven-segment digits, inside their box but clear of their "
     "segments"},
};

inline bool Matches(const char* pattern, const std::string& text) { return std::regex_match(text, std::regex(pattern)); }

inline bool IsIntended(std::string_view screen, const PlacedText& a, const PlacedText& b) {
  const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  const int right = std::min(a.right, b.right), bottom = std::min(a.bottom, b.bottom);
  for (const IntendedOverlap& o : kIntendedOverlaps) {
    if (!screen.starts_with(o.screen)) continue;
    const bool is_anywhere = o.left == 0 && o.top == 0 && o.right == 0 && o.bottom == 0;
    if (!is_anywhere && (left < o.left || top < o.top || right > o.right || bottom > o.bottom)) continue;
    if ((Matches(o.first, a.text) && Matches(o.second, b.text)) ||
        (Matches(o.first, b.text) && Matches(o.second, a.text)))
      return true;
  }
  return false;
}

inline std::string Box(const PlacedText& t) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", t.left, t.top, t.right, t.bottom);
  return text;
}

}  // namespace text_overlap

inline TextPlaces::TextPlaces() {
  gdi::fonts::SetTextObserver([this](const gdi::fonts::TextRecord& record) {
    if (record.ink_left < record.ink_right && record.ink_top < record.ink_bottom)
      texts.push_back(
          {record.text, record.ink_left, record.ink_top, record.ink_right, record.ink_bottom, record.surface});
  });
}

inline TextPlaces::~TextPlaces() { gdi::fonts::SetTextObserver({}); }

inline void TextPlaces::AddCanvasTexts(const CanvasObserver& observer) {
  for (const CanvasRecord& record : observer.records)
    if (record.kind == CanvasRecord::Kind::kText && record.ink_left < record.ink_right &&
        record.ink_top < record.ink_bottom)
      texts.push_back({record.text, record.ink_left, record.ink_top, record.ink_right, record.ink_bottom, &observer});
}

inline std::vector<std::string> OverlappingTexts(std::string_view screen, const std::vector<PlacedText>& texts) {
  std::vector<std::string> found;
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const PlacedText& a = texts[i];
      const PlacedText& b = texts[j];
      const int across = std::min(a.right, b.right) - std::max(a.left, b.left);
      const int down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
      // A text drawn again over itself (black in a box filled over the
      // first, the box's edge perhaps cutting it or the box's own place
      // moving it a little) is one item.
      const int smaller = std::min((a.right - a.left) * (a.bottom - a.top), (b.right - b.left) * (b.bottom - b.top));
      const bool is_redrawn = a.text == b.text && 5 * across * down >= 4 * smaller;
      // Lines stacked one above the other at their layout's pitch meet by
      // a row at most (the cell of a line is its ink's height).
      const bool is_stacked = down <= 1 && across > 1;
      if (a.surface != b.surface || across < 0 || down < 0 || is_stacked || is_redrawn ||
          text_overlap::IsIntended(screen, a, b))
        continue;
      const std::string how = across == 0 || down == 0
                                  ? "touch"
                                  : "overlap " + std::to_string(across) + " x " + std::to_string(down) + " px";
      found.push_back(std::string(screen) + ": \"" + a.text + "\" " + text_overlap::Box(a) + " and \"" + b.text +
                      "\" " + text_overlap::Box(b) + " " + how);
    }
  }
  return found;
}

inline std::string OneToALine(const std::vector<std::string>& pairs) {
  std::string out;
  for (const std::string& pair : pairs) out += pair + "\n";
  return out;
}
