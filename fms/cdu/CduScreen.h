#pragma once
#include <atomic>
#include <cstdint>

#include "blocks/FMCUnitType.h"

// Writers of a CDU character screen. Attributes: colour in bits 0-2, size
// 0x00 small or 0x20 large, 0x40 reverse video, 0x80 blink.
namespace cdu_screen {
inline constexpr uint8_t kGreen = 1;
inline constexpr uint8_t kAmber = 2;
inline constexpr uint8_t kYellow = 3;
inline constexpr uint8_t kGrey = 4;
inline constexpr uint8_t kWhite = 5;
inline constexpr uint8_t kMagenta = 6;
inline constexpr uint8_t kSmall = 0x00;
inline constexpr uint8_t kLarge = 0x20;
inline constexpr uint8_t kReverse = 0x40;
inline constexpr uint8_t kBlink = 0x80;
inline constexpr int kDrawnRows = 11;  // rows 0..10; row 11 is never shown
}  // namespace cdu_screen

// Rows 0..10 become blanks with attribute 0 and the line list is emptied;
// row 11 keeps what it holds.
void ClearCduScreen(FMCInterfaceType& screen);

// Writes the text from (column, row) to the right, cut at column 23; a row
// above 11 or a column above 23 writes nothing. Each written cell gets
// colour | size | extra_attr.
void WriteCduText(FMCInterfaceType& screen, const char* text, uint8_t column, uint8_t row, uint8_t colour,
                  uint8_t size, uint8_t extra_attr);

// The handshake between the page writer (FMS pass) and the CDU renderer
// (render thread). Each side raises its own byte first and only then looks at
// the other's, both sequentially consistent; a side that finds the other's
// byte raised lowers its own and tries again later. So the two can never be
// inside the screen at the same time, which testing the other's byte first
// and raising one's own afterwards would allow.
inline bool TryBeginCduBuild(FMCInterfaceType& screen) {
  std::atomic_ref<uint8_t>(screen.writer_busy).store(1);
  if (std::atomic_ref<uint8_t>(screen.vector_in_redraw).load() == 0) return true;
  std::atomic_ref<uint8_t>(screen.writer_busy).store(0);
  return false;
}
inline void EndCduBuild(FMCInterfaceType& screen) { std::atomic_ref<uint8_t>(screen.writer_busy).store(0); }

inline bool TryBeginCduDraw(FMCInterfaceType& screen) {
  std::atomic_ref<uint8_t>(screen.vector_in_redraw).store(1);
  if (std::atomic_ref<uint8_t>(screen.writer_busy).load() == 0) return true;
  std::atomic_ref<uint8_t>(screen.vector_in_redraw).store(0);
  return false;
}
inline void EndCduDraw(FMCInterfaceType& screen) { std::atomic_ref<uint8_t>(screen.vector_in_redraw).store(0); }

// Appends a straight line (colour | 0x10, cell units) to the line list. A line
// with the same four coordinates is not added twice, whatever its colour; a
// full list takes nothing more.
void AddCduLine(FMCInterfaceType& screen, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour);

// Blanks the cells of the rectangle that lie on the screen (attribute 0).
void BlankCduArea(FMCInterfaceType& screen, uint8_t column, uint8_t row, uint8_t width, uint8_t height);

// A key handler's page_changed: the page is rebuilt in full on the next
// refresh. The flag alone would wait for the periodic rebuild, so the
// rebuild is asked for with it.
inline void MarkPageChanged(FMCUnitType& unit) {
  unit.interfce.page_changed = 1;
  unit.interfce.redraw = 1;
}
