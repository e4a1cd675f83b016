#pragma once
#include <cstdint>

#include "blocks/CduScreenHandOver.h"
#include "blocks/FMCUnitType.h"

// Writers of a CDU character screen; the attributes and the hand-over to
// the renderer are in blocks/CduScreenHandOver.h.

// Rows 0..10 become blanks with attribute 0 and the line list is emptied;
// row 11 keeps what it holds.
void ClearCduScreen(FMCInterfaceType& screen);

// Writes the text from (column, row) to the right, cut at column 23; a row
// above 11 or a column above 23 writes nothing. Each written cell gets
// colour | size | extra_attr.
void WriteCduText(FMCInterfaceType& screen, const char* text, uint8_t column, uint8_t row, uint8_t colour,
                  uint8_t size, uint8_t extra_attr);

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
