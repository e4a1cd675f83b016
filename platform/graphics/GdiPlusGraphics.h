#pragma once
#include <memory>

#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/GdiPlusTypes.h"
#include "platform/graphics/GdiTypes.h"

// A GDI+ graphics over a memory device context: it draws into the bitmap
// selected into the context at the time of each call.
//
// Geometry: world coordinates go through the world transform, then through
// the context's window-to-viewport mapping, in floating point. Strokes are
// built in world units and mapped afterwards, so a pen widens with the
// mapping (unequally in x and y under an anisotropic one). Pixel centres lie
// on integer device coordinates: a one-unit line at y = 2 fills pixel row 2.
// Anti-aliased for SmoothingModeAntiAlias and HighQuality, aliased otherwise.
//
// A primitive with a non-finite coordinate, width or angle, or too few points,
// is not drawn and leaves InvalidParameter; finite coordinates far outside
// the picture are clamped to a range the rasteriser holds. A colour with
// alpha 0 draws nothing. While the device context is handed out (GetHDC),
// drawing calls fail with ObjectBusy.
namespace gdi {
struct CallRecorder;
}

namespace gdiplus {

class Font;
class StringFormat;
struct TextBox;

class Graphics : public CountedObject {
 public:
  // The status is InvalidParameter (and nothing is ever drawn) for an
  // invalid context.
  explicit Graphics(gdi::HDC dc);
  ~Graphics();

  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const;
  Status SetCompositingQuality(CompositingQuality quality);
  CompositingQuality GetCompositingQuality() const;
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const;
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const;

  Status SetTransform(const Matrix* matrix);
  Status ResetTransform();
  Status GetTransform(Matrix* matrix) const;

  Status DrawLine(const Pen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  Status DrawLine(const Pen* pen, float x1, float y1, float x2, float y2);
  // Connected lines through count points (at least 2).
  Status DrawLines(const Pen* pen, const Point* points, int32_t count);
  Status DrawLines(const Pen* pen, const PointF* points, int32_t count);
  Status FillRectangle(const SolidBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height);
  Status FillRectangle(const SolidBrush* brush, float x, float y, float width, float height);
  Status DrawEllipse(const Pen* pen, int32_t x, int32_t y, int32_t width, int32_t height);
  Status DrawEllipse(const Pen* pen, float x, float y, float width, float height);
  Status FillEllipse(const SolidBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height);
  Status FillEllipse(const SolidBrush* brush, float x, float y, float width, float height);
  // At least 3 points; alternate (even-odd) or winding fill.
  Status FillPolygon(const SolidBrush* brush, const Point* points, int32_t count, FillMode mode = FillModeAlternate);
  Status FillPolygon(const SolidBrush* brush, const PointF* points, int32_t count, FillMode mode = FillModeAlternate);

  // The arc of the ellipse in the box from the start angle over the sweep
  // (degrees, clockwise from +x on the y-down surface, measured as the
  // angle of the ray from the centre; sweeps beyond a full turn draw one).
  Status DrawArc(const Pen* pen, int32_t x, int32_t y, int32_t width, int32_t height, float start_deg,
                 float sweep_deg);
  Status DrawArc(const Pen* pen, float x, float y, float width, float height, float start_deg, float sweep_deg);
  // A cardinal spline through count points (at least 2), drawn as cubic
  // Béziers whose control points lie tension / 3 of the neighbours' chord
  // from each point.
  Status DrawCurve(const Pen* pen, const Point* points, int32_t count, float tension = 0.5f);
  Status DrawCurve(const Pen* pen, const PointF* points, int32_t count, float tension = 0.5f);

  // One line of text with its line box's top-left at the origin (world
  // units) and the glyphs on the baseline one ascent below, in the brush's
  // colour, through the world transform, the mapping and the clip; no
  // wrapping. length -1 reads up to a terminating zero. Glyph edges are
  // always smoothed and placed as GDI text places them.
  Status DrawString(const char16_t* text, int32_t length, const Font* font, const PointF& origin,
                    const StringFormat* format, const SolidBrush* brush);
  // The line's box at the layout box's top-left: advance width and line height.
  Status MeasureString(const char16_t* text, int32_t length, const Font* font, const TextBox& layout,
                       const StringFormat* format, TextBox* bounds);

  // Clips to a copy of the GDI region, in device pixels (the world transform
  // and the mapping do not apply to it); only replacing is offered. The
  // region may be deleted afterwards.
  Status SetClip(gdi::HRGN region, CombineMode mode = CombineModeReplace);
  Status ResetClip();
  bool IsClipped() const;

  // The current device context; ReleaseHDC gives it back. Drawing is never
  // deferred here, so this is the point where everything drawn before is in
  // the pixels. Null, with ObjectBusy, while it is already handed out.
  gdi::HDC GetHDC();
  void ReleaseHDC(gdi::HDC dc);

  // Every drawing call (and GetHDC, ReleaseHDC) appends a record to it, and
  // is drawn as well; null detaches. See CallRecorder.h.
  void AttachRecorder(gdi::CallRecorder* recorder);

  struct Internals;

 private:
  std::unique_ptr<Internals> internals_;
};

}  // namespace gdiplus
