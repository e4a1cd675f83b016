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
