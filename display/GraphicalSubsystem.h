#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/graphics/GdiPlusTypes.h"
#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Font;
class Graphics;
class Matrix;
class Pen;
class SolidBrush;
class StringFormat;
}  // namespace gdiplus

struct DisplayGraphics;
struct DrawingObjectMaker;

inline constexpr const char* kGraphicalSubsystemKey = "Graphical Subsystem";

// The one drawing object every glass-cockpit renderer draws with: one pen,
// two solid brushes and a kept matrix shared by all, the brightness of the
// screen being drawn and the colour rule that follows from it, a point
// rotation for symbols turned point by point, and the GRAPHICS settings.
//
// It has no lock: renderers change the pen, brushes, matrix and brightness
// call by call, so only one may use it at a time. All of them run on the
// display render thread, one slot after another, and the display entries hold
// DisplayDrawBusy while they draw.
//
// Colours are 0xRRGGBB; each drawing method first sets the colour of the pen
// or brush it uses to ScaleColour(colour). "graphics" is the GDI+ graphics of
// the target surface; coordinates are in the surface's logical window. A null
// graphics draws nothing.
class GraphicalSubsystem {
 public:
  // Creates the string format, starts GDI+ and keeps its token, waits
  // startup_wait_ms (the module passes 0 unless asked), creates the eleven GDI fonts, the
  // pen, the brushes and the matrix.
  explicit GraphicalSubsystem(uint32_t startup_wait_ms = 0);
  // In the reverse order: pen, brushes and matrix, the GDI fonts, GDI+, the
  // string format.
  ~GraphicalSubsystem();
  GraphicalSubsystem(const GraphicalSubsystem&) = delete;
  GraphicalSubsystem& operator=(const GraphicalSubsystem&) = delete;

  // Sets SmoothingQuality and the smoothing mode that follows from it.
  void SetSmoothingQuality(uint8_t quality);

  // 0xRRGGBB scaled by brightness / 256 per channel, held to five significant
  // bits (mask 0xF8F8F8), with alphaMask ORed in; ScaleColourRgb without it.
  uint32_t ScaleColour(uint32_t colour) const;
  uint32_t ScaleColourRgb(uint32_t colour) const;

  void DrawLine(gdiplus::Graphics* graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
  void DrawLineF(gdiplus::Graphics* graphics, float x1, float y1, float x2, float y2, uint32_t colour);
  void DrawPolyline(gdiplus::Graphics* graphics, const gdiplus::Point* points, int32_t count, uint32_t colour);
  // The outline as four lines: top, right, bottom, left.
  void DrawRect(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  void DrawRectF(gdiplus::Graphics* graphics, float x, float y, float w, float h, uint32_t colour);
  void FillRect(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  // GDI fill with the black stock brush, no scaling.
  void ClearRect(gdi::HDC dc, int32_t x, int32_t y, int32_t w, int32_t h);
  // Angles in degrees, clockwise from +x on the y-down surface.
  void DrawArc(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h, float start, float sweep,
               uint32_t colour);
  void DrawArcF(gdiplus::Graphics* graphics, float x, float y, float w, float h, float start, float sweep,
                uint32_t colour);
  void DrawEllipse(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  void DrawEllipseF(gdiplus::Graphics* graphics, float x, float y, float w, float h, uint32_t colour);
  void FillEllipse(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  // Alternate (even-odd) fill.
  void FillPolygon(gdiplus::Graphics* graphics, const gdiplus::Point* points, int32_t count, uint32_t colour);

  // Text at (x, y) aligned 0 left, 1 right (ends at x), 2 centred on x; a
  // background colour other than 0 draws a box of the measured size behind it,
  // no taller than box_height_limit.
  void DrawText(gdiplus::Graphics* graphics, const gdiplus::Font* font, const char16_t* text, int32_t length,
                float x, float y, uint32_t colour, uint8_t alignment, uint32_t background,
                float box_height_limit = std::numeric_limits<float>::infinity());
  // DrawText of n 7-bit characters; longer counts are cut to 255.
  void DrawTextN(gdiplus::Graphics* graphics, const gdiplus::Font* font, const char* text, int32_t n, float x,
                 float y, uint32_t colour, uint8_t alignment, uint32_t background,
                 float box_height_limit = std::numeric_limits<float>::infinity());

  // Everything drawn afterwards turns by the angle (degrees, clockwise) about
  // the centre and then moves up by y_offset. All four 0: identity.
  void SetRotation(gdiplus::Graphics* graphics, float angle, float centre_x, float centre_y, float y_offset);
  // Appends a translation to the kept matrix; (0, 0) undoes every transform.
  void Translate(gdiplus::Graphics* graphics, float dx, float dy);
  void ResetClip(gdiplus::Graphics* graphics);

  // The rotation RotateX and RotateY apply. The angle is folded into range
  // once (one 360 added or taken away); sine and cosine are computed only
  // when it differs from the cached angle.
  void SetPointRotation(float angle, float centre_x, float centre_y, float y_offset);
  float RotateX(float x, float y) const;
  float RotateY(float x, float y) const;

  // A new graphics over the DC with the display settings; the caller owns it.
  DisplayGraphics* CreateDisplayGraphics(gdi::HDC dc);

  static constexpr int kGdiFontCount = 11;
  static constexpr int32_t kSmoothingHighSpeed = 1;
  static constexpr int32_t kSmoothingAntiAlias = 4;

  // Members in the order the drawing object has always kept them.
  std::array<gdi::HFONT, kGdiFontCount> fonts{};
  std::unique_ptr<gdiplus::StringFormat> stringFormat;
  uint8_t SmoothingQuality = 0;              // non-zero: anti-aliased drawing
  int32_t smoothingMode = kSmoothingHighSpeed;
  uint8_t VECTOR_RATE = 0;                   // redraw intervals in ticks are shifted left by this many bits
  uint8_t LoadEqualization = 0;              // non-zero: the render thread loops instead of suspending
  gdiplus::GdiplusStartupInput startupInput{};
  uintptr_t gdiplusToken = 0;
  std::unique_ptr<gdiplus::Pen> pen;
  std::unique_ptr<gdiplus::SolidBrush> textBrush;
  int32_t brightness = 255;  // 0..255, of the screen being drawn
  uint32_t alphaMask = 0;    // 0xFF000000 once a display entry has run
  std::unique_ptr<gdiplus::Matrix> matrix;
  std::unique_ptr<gdiplus::SolidBrush> shapeBrush;
  // sine, cosine, centre x, centre y, y offset, cached angle (degrees).
  struct PointRotation {
    float sine = 0;
    float cosine = 1;
    float centre_x = 0;
    float centre_y = 0;
    float y_offset = 0;
    float angle = 0;
  } pointRotation;
  bool has_cached_angle = false;  // the first SetPointRotation always computes
};

// Module-wide values the renderers size and choose by.
extern float BasePenWidth;        // 2, or 1 once an entry drew for a panel or popup
extern uint8_t FontFaceSelector;  // 0 for the virtual-cockpit texture, 1 otherwise
extern float NavFormatRange;      // the navigation format's range, NM

// Makes and frees the registered drawing object for the states system.
extern const DrawingObjectMaker kGraphicalSubsystemMaker;
