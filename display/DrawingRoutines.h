#pragma once
// Small drawings several renderers share, drawn with the drawing object:
// map symbols of the navigation format's route, the CDU screen's marks, the
// radio control unit's bar indicator; and two helpers that draw nothing.
// The drawing object is passed first (the renderers hold it), in the place of
// the pointer the older callers passed and the routines never read.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
class Pen;
}
class FontsSubsystem;
class GraphicalSubsystem;

// Four-pointed star of twelve lines, corners truncated toward zero.
void DrawStarSymbol(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, float x, float y, uint32_t colour);
// Two parallel lines ahead of the point and a stem to them, turned by the
// angle (degrees, clockwise) about the point; the long shape while
// NavFormatRange is above 20, else the short one.
void DrawRotatedTripleLine(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, float x, float y, float angle,
                           uint32_t colour);
// Top-of-descent circle with "TOD" beside it, white, in the size-26 font pair.
void DrawTodSymbol(GraphicalSubsystem& drawing, const FontsSubsystem& fonts, gdiplus::Graphics* graphics, float x,
                   float y);
// Vertical bar 7 x 27 below (x, y + 5), filled from the bottom by value / 256
// of its height; green when highlighted, else white.
void DrawBarIndicator(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, int32_t x, int32_t y, uint8_t value,
                      uint8_t highlighted);
// Arrows and the boxed "M" of the CDU screen. Each ends by taking and giving
// back the graphics' context once, so that what it drew is in the pixels
// before GDI draws on the same context.
void DrawLeftArrowMark(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, int32_t x, int32_t y,
                       uint32_t colour);
void DrawRightArrowMark(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, int32_t x, int32_t y,
                        uint32_t colour);
// The "M" is GDI text in the context's current font and colour.
void DrawBoxedMMark(GraphicalSubsystem& drawing, gdi::HDC dc, gdiplus::Graphics* graphics, int32_t x, int32_t y,
                    uint32_t colour);

// 108.00 up to (not including) 112.00 MHz, except the five even tenths with
// no odd twentieth (.00, .20, .40, .60, .80): those are VOR channels.
bool IsIlsFrequency(double frequency_mhz);

// An RGB555 word's bit 15 and its three channels (bits 10-14, 5-9, 0-4).
void UnpackColour555(const uint16_t* word, uint8_t* flag, uint8_t* first, uint8_t* second, uint8_t* third);

// The pen most screens draw with: bevelled joins, round ends, flat dashes,
// centred on the line.
void UseRoundedPen(gdiplus::Pen& pen);
