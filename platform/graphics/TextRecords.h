#pragma once
#include <functional>
#include <string>
#include <vector>

// What the text path tells an observer (the call recorder, tests) about every
// line it draws: the face asked for, the faces that drew it, size, style,
// string and position.
namespace gdi::fonts {

struct TextRecord {
  std::string requested_face;
  std::string resolved_face;              // the registered name, or the fallback family
  std::vector<std::string> used_families;  // the file families glyphs came from, in first use
  double em_size = 0;                      // logical units
  bool is_bold = false;
  std::string text;  // UTF-8
  double x = 0;      // top-left of the line box, logical units
  double y = 0;
  // The device pixels the glyphs drew, after the clip, right and bottom
  // outside; all 0 when none was drawn (nothing visible, or all clipped).
  int ink_left = 0, ink_top = 0, ink_right = 0, ink_bottom = 0;
  const void* surface = nullptr;  // the pixels drawn on, telling two bitmaps' lines apart
};

using TextObserver = std::function<void(const TextRecord&)>;
// One observer for the process, told of every line GDI text and GDI+
// DrawString draw; an empty function removes it.
void SetTextObserver(TextObserver observer);
// Whether one is set, and telling it of a line drawn outside the GDI text path.
bool HasTextObserver();
void TellTextObserver(const TextRecord& record);

}  // namespace gdi::fonts
