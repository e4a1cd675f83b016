#pragma once
// The screens of the two FMS control-display units: each unit's character
// grid with its attributes (colour, size, reverse video, blink), the vectors
// and the holding-pattern picture its page put in, the MSG annunciation and
// the cursor box of the field being pointed at, in a 251 x 160 window.
//
// The page writer (FMS pass) and this renderer (display render thread) hand
// the screen over through the unit's writer_busy and vector_in_redraw bytes
// (TryBeginCduDraw / EndCduDraw): a draw that finds the writer busy is
// skipped and the picture keeps its last content.
//
// Redraw bookkeeping per unit and place: eight cells (DisplayVariant 0..3,
// instance 0..1) of the unit's DisplayRedrawTable rows and a force byte each.
// Every frame the writer finishes (frame_ready, which it never clears)
// forces all eight, so once the writer runs, every call draws; before that a
// unit is drawn every 32 << VECTOR_RATE ticks.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

struct DisplayGraphics;
struct DisplaySurface;

inline constexpr uint8_t kCduVariantCount = 4;
inline constexpr uint8_t kCduInstanceCount = 2;

// Force bytes by [unit][variant][instance]; render thread only.
extern uint8_t CduForceRedraw[2][kCduVariantCount][kCduInstanceCount];

// Due tests; false without the drawing object, the EFIS or FMC block, or for
// an instance or variant out of range. A forced cell is due at once (and its
// force byte cleared), otherwise the interval rule with DisplayDrawBusy.
bool IsCdu1RedrawDue(uint8_t instance, uint8_t variant);
bool IsCdu2RedrawDue(uint8_t instance, uint8_t variant);

// The entries of unit 0 / 1. True when they drew. With a surface its pixels
// are cleared first, else the window is filled black. No power test: a unit
// that is off shows the blank screen its writer left.
bool RenderCdu1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance, uint8_t variant);
bool RenderCdu2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance, uint8_t variant);

// The whole screen of a unit (clip slot, backdrop, vectors, grid, cursor
// field); returns the redraw interval in ticks, 32. The callers hold the
// screen (vector_in_redraw) and set the brightness.
uint32_t DrawCduScreen(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit, uint8_t variant);
void DrawCduVectors(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit);
// The holding-pattern picture: 1 left turns, 2 right turns, else the
// racetrack alone.
void DrawCduSpecialShape(gdi::HDC dc, DisplayGraphics* graphics, uint8_t type);
void DrawCduCharGrid(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit);
void DrawCduCursorField(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit);
