/*
 * Edits a CDU screen held as a grid of characters with a matching grid of attributes, plus a short
 * list of straight lines. Text and blanks go into both grids together, so a character never keeps
 * the attribute of the one it replaced. Anything beyond the right or bottom edge is dropped, not
 * wrapped.
 */
#include "fms/cdu/CduScreen.h"

void ClearCduScreen(FMCInterfaceType& screen) {
  for (int r = 0; r < cdu_screen::kDrawnRows; ++r) {
    for (int c = 0; c < FMCInterfaceType::kColumns; ++c) {
      screen.screen_text[r][c] = ' ';
      screen.screen_attr[r][c] = 0;
    }
  }
  screen.line_count = 0;
}

void WriteCduText(FMCInterfaceType& screen, const char* text, uint8_t column, uint8_t row, uint8_t colour,
                  uint8_t size, uint8_t extra_attr) {
  if (!text || row >= FMCInterfaceType::kRows) return;
  const uint8_t attr = static_cast<uint8_t>(colour | size | extra_attr);
  for (int c = column; c < FMCInterfaceType::kColumns && *text; ++c, ++text) {
    screen.screen_text[row][c] = *text;
    screen.screen_attr[row][c] = attr;
  }
}

namespace {
constexpr uint8_t kLineItem = 0x10;
}

void AddCduLine(FMCInterfaceType& screen, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour) {
  // A count from a loaded situation may be out of range.
  const int count = screen.line_count < FMCInterfaceType::kMaxLines ? screen.line_count : FMCInterfaceType::kMaxLines;
  for (int i = 0; i < count; ++i) {
    const FMCCduLineItem& l = screen.lines[i];
    // Items without the kLineItem bit do not count as duplicates, even at the same coordinates.
    if ((l.attribute & kLineItem) && l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) return;
  }
  if (count >= FMCInterfaceType::kMaxLines) return;
  screen.lines[count] = FMCCduLineItem{static_cast<uint8_t>(colour | kLineItem), x1, y1, x2, y2};
  screen.line_count = static_cast<uint8_t>(count + 1);
}

void BlankCduArea(FMCInterfaceType& screen, uint8_t column, uint8_t row, uint8_t width, uint8_t height) {
  // The sums are int: row 10 with height 250 ends at 260 and is cut at the last row, where a byte
  // would wrap to 4.
  for (int r = row; r < row + height && r < FMCInterfaceType::kRows; ++r) {
    for (int c = column; c < column + width && c < FMCInterfaceType::kColumns; ++c) {
      screen.screen_text[r][c] = ' ';
      screen.screen_attr[r][c] = 0;
    }
  }
}
