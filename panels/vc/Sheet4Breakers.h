#pragma once
// The fourth cockpit sheet's breaker layer and breaker clicks. Element 0 of
// the sheet is a transparent layer the size of the sheet; every pulled
// breaker of the four grids of "Electrical System Data" shows on it as a
// 30 x 20 sprite cut from the sprite sheet of element 2 (one column per grid,
// one row per rating class). The layer is rebuilt whole when the grids'
// signatures or this sheet's redraw bytes (panels/vc/BreakerRedrawFlags.h)
// change.
//
// The click routines push a pulled breaker in, or open the grid's breaker
// panel window for one that is closed. The sheet's mouse table has no click
// area, so no table reaches them. Host thread only.
#include <cstdint>

#include "platform/gauge/Gauge.h"

struct electricsCBsType;

inline constexpr int32_t kBreakerSpriteWidth = 30;
inline constexpr int32_t kBreakerSpriteHeight = 20;

// Columns of the sprite sheet.
inline constexpr int32_t kBreakerSpriteColumnRightDc = 0;
inline constexpr int32_t kBreakerSpriteColumnLeftDc = 1;
inline constexpr int32_t kBreakerSpriteColumnAvionics = 2;
inline constexpr int32_t kBreakerSpriteColumnAc = 3;

// Host panel windows of the breaker panels a click on a closed breaker opens.
inline constexpr int32_t kAvionicsBreakerWindow = 70;
inline constexpr int32_t kLeftDcBreakerWindow = 80;
inline constexpr int32_t kRightDcBreakerWindow = 90;
inline constexpr int32_t kAcBreakerWindow = 100;

// The top-left corner of a cell's sprite on the sheet, in sheet pixels; an
// entry with x or y 0 has no sprite and takes no click. The AC table serves
// all three phases. Shapes are the grids' (rows x cells, row 0 and cell 0
// never used).
struct BreakerSpritePosition {
  int32_t x, y;
};
struct BreakerSpritePositionTables {
  BreakerSpritePosition AC[8][7];
  BreakerSpritePosition Avionics[12][16];
  BreakerSpritePosition LeftDC[11][18];
  BreakerSpritePosition RightDC[11][18];
};
extern const BreakerSpritePositionTables BreakerSpritePositions;

// Sum of the four grid signatures at the last redraw, as an unsigned 32-bit
// sum (wrapping); 0 at load.
extern uint32_t BreakerSignatureSum;

// The top pixel row of a rating's sprite: 20 for 2 A up to 240 for 75 A, 0
// for a rating outside the twelve classes.
int32_t BreakerRatingSpriteRow(uint8_t rating);

// Copies the rating's 30 x 20 sprite of the grid column from source to
// destination with its top left at (x, y), cut at every edge of both images.
void BlitBreakerSprite(gauge::ImageBuffer* destination, const gauge::ImageBuffer* source, int32_t x, int32_t y,
                       uint8_t rating, int32_t grid_column);

// Rebuilds the layer of the chain's element 0 from element 2's sprites when
// the signatures' sum or this sheet's redraw bytes changed, and makes the host
// take it up; true when it did.
bool DrawBreakerLayer(gauge::ElementHeader* first, const electricsCBsType& breakers);
// The same on the sheet's first installed instance and the module's
// electrical block; nothing without either.
void VCSheet4DrawBreakers();

// Per grid (avionics, left DC, right DC, AC), a handler of mouse-handler
// shape taking a sheet position; each acts on a left press only.
extern const gauge::MouseCallback VCSheet4BreakerGridClick[4];
// Seventeen breaker-area handlers: each turns an area position into a sheet
// position by its fixed offset and passes the event to its grid's routine.
inline constexpr int kSheet4MouseHandlerCount = 17;
extern const gauge::MouseCallback VCSheet4MouseHandlers[kSheet4MouseHandlerCount];

// Back to the load values (tests).
void ResetSheet4Breakers();
