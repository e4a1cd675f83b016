#pragma once
// The navigation format's map pictures: the weather radar and terrain picture,
// the FMS route, the traffic and the nearest stations. Each reads NdSnap and
// the clip regions of the slot.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}
struct MFDOverlayType;

void DrawWxTerrainPicture(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, int slot);
void DrawFmsRoute(gdiplus::Graphics* graphics, uint8_t side, int slot);
void DrawTcasTraffic(gdiplus::Graphics* graphics, uint8_t side, int slot);
void DrawMapNavaids(gdiplus::Graphics* graphics, uint8_t side, int slot);
// The weather picture tables, made once per process; and both sides' weather
// pictures blanked so that the next picture is built afresh.
void InitWxPicture();
void ResetWxPictures();

// The weather and terrain pictures: 150 rows of 208 pixels 0x00RRGGBB,
// memory row 0 at the bottom (the aircraft), 2 x 2 pixels per overlay cell.
inline constexpr int kWxPictureWidth = 208;
inline constexpr int kWxPictureHeight = 150;
inline constexpr int kWxPicturePixels = kWxPictureWidth * kWxPictureHeight;
inline constexpr int kWxSectorCount = 32;  // 2.8125 degrees each from -45 to +45

// The pixel of a cell byte at pattern coordinates (a, b): the colour of its
// first colour bit (4 cyan, 5 green, 6 yellow, 7 red, 3 magenta; none black),
// base or bright by its density pattern (bits 0..2).
uint32_t WxPixelColour(uint8_t cell, int32_t a, int32_t b);
// Expands the cells of the sectors the antenna swept since the last call
// into the picture, when the antenna moves in a direction of the mask (1
// toward -45 degrees, 2 toward +45); the side keeps its last sector.
void RevealWxSectors(const MFDOverlayType& cells, uint32_t* picture, uint8_t side, uint8_t mask);
// Expands every cell and clears the overlay's ready byte.
void ExpandWxPicture(MFDOverlayType& cells, uint32_t* picture);
// A side's picture as built from the cells, and as last stretched onto the
// map (brightness and target blink applied); for tests and tools.
const uint32_t* WxSourcePicture(uint8_t side);
const uint32_t* WxOutputPicture(uint8_t side);
int WxSectorIndex(uint8_t side);

// The route's geometry helpers: the arc from the first to the third point
// through the second (a straight line when the three are on one line); the
// centre of the circle through three points (exists false for points on one
// line); a bearing below 0 brought up by 360.
class GraphicalSubsystem;
struct CircleCentre {
  float x;
  float y;
  bool exists;
};
CircleCentre CircleThroughThreePoints(float x1, float y1, float x2, float y2, float x3, float y3);
float NormaliseBearing(float a);
void DrawRouteArc(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, float x1, float y1, float x2, float y2,
                  float x3, float y3, uint32_t colour);
