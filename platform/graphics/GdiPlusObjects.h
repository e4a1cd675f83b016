#pragma once
#include <cstdint>

#include "platform/graphics/GdiPlusTypes.h"

// Start-up and the small GDI+ objects: matrix, pen, solid brush. Each keeps
// the status of its last failing call (GetLastStatus reads and clears it);
// a failing call changes nothing and is not retried. Every object counts in
// gdi::LiveObjectCount while it exists, so tests find leaks.
namespace gdiplus {

// Starts GDI+ for a caller and gives it a token (never 0) for the shutdown.
// Version 1 only; output may be null.
Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output);
// Ends the start-up of that token; an unknown token does nothing.
void GdiplusShutdown(uintptr_t token);
// Start-ups not yet shut down.
int GdiplusStartupCount();

// Counts itself in the live objects; the objects below derive from it.
class CountedObject {
 public:
  CountedObject();
  ~CountedObject();
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;

  Status GetLastStatus() {
    const Status status = last_status_;
    last_status_ = Ok;
    return status;
  }

 protected:
  Status Fail(Status status) {
    last_status_ = status;
    return status;
  }
  // Keeps a failing status; Ok passes through.
  Status Keep(Status status) { return status == Ok ? Ok : Fail(status); }

 private:
  Status last_status_ = Ok;
};

// A 3 x 2 affine matrix acting on row vectors:
//   x' = x m11 + y m21 + dx,  y' = x m12 + y m22 + dy.
// Appending applies the new operation after what the matrix holds;
// prepending (the default) before it. Angles in degrees; on the y-down
// surface a positive angle turns clockwise.
class Matrix : public CountedObject {
 public:
  Matrix() = default;
  Matrix(float m11, float m12, float m21, float m22, float dx, float dy);

  Status Reset();
  Status Translate(float offset_x, float offset_y, MatrixOrder order = MatrixOrderPrepend);
  Status Rotate(float angle_deg, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(float scale_x, float scale_y, MatrixOrder order = MatrixOrderPrepend);
  Status Multiply(const Matrix* other, MatrixOrder order = MatrixOrderPrepend);
  Status SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
  // m11, m12, m21, m22, dx, dy.
  Status GetElements(float* out) const;
  bool IsIdentity() const;

  // In double, as the drawing applies it.
  const double* Elements() const { return elements_; }

 private:
  Status Combine(const double* other, MatrixOrder order);
  double elements_[6] = {1, 0, 0, 1, 0, 0};
};

// The one kind of pen: solid colour, width in world units (strokes are built
// in world units and then mapped, so an anisotropic mapping widens a pen
// unequally). Width 0 draws one device pixel wide.
class Pen : public CountedObject {
 public:
  explicit Pen(ARGB colour, float width = 1.0f);

  Status SetColor(ARGB colour);
  ARGB GetColor() const { return colour_; }
  // Refused for a negative or non-finite width.
  Status SetWidth(float width);
  float GetWidth() const { return width_; }
  Status SetLineJoin(LineJoin join);
  LineJoin GetLineJoin() const { return join_; }
  Status SetStartCap(LineCap cap);
  Status SetEndCap(LineCap cap);
  LineCap GetStartCap() const { return start_cap_; }
  LineCap GetEndCap() const { return end_cap_; }
  Status SetDashCap(DashCap cap);
  DashCap GetDashCap() const { return dash_cap_; }
  // Kept and recorded; strokes are centred on the path either way.
  Status SetAlignment(PenAlignment alignment);
  PenAlignment GetAlignment() const { return alignment_; }
  Status SetDashStyle(DashStyle style);
  DashStyle GetDashStyle() const { return dash_style_; }
  // Dash and gap lengths in pen widths, alternating, and the custom dash
  // style with them. Refused for no lengths, more than kMaxDashLengths, or
  // a length that is not a positive finite number.
  static constexpr int32_t kMaxDashLengths = 16;
  Status SetDashPattern(const float* lengths, int32_t count);
  int32_t GetDashPatternCount() const { return dash_count_; }
  const float* GetDashPattern() const { return dash_lengths_; }

 private:
  ARGB colour_;
  float width_;
  LineJoin join_ = LineJoinMiter;
  LineCap start_cap_ = LineCapFlat;
  LineCap end_cap_ = LineCapFlat;
  DashCap dash_cap_ = DashCapFlat;
  PenAlignment alignment_ = PenAlignmentCenter;
  DashStyle dash_style_ = DashStyleSolid;
  float dash_lengths_[kMaxDashLengths] = {};
  int32_t dash_count_ = 0;
};

class SolidBrush : public CountedObject {
 public:
  explicit SolidBrush(ARGB colour) : colour_(colour) {}
  Status SetColor(ARGB colour) {
    colour_ = colour;
    return Ok;
  }
  ARGB GetColor() const { return colour_; }

 private:
  ARGB colour_;
};

}  // namespace gdiplus
