#include "platform/graphics/GdiPlusObjects.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "platform/graphics/ObjectTable.h"

namespace gdiplus {
namespace {

std::mutex startup_mutex;
std::set<uintptr_t> live_tokens;
uintptr_t next_token = 1;

bool ArgumentsFinite(std::initializer_list<double> values) {
  for (double value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

// out = a then b (row vectors: a x b).
void MultiplyElements(const double* a, const double* b, double* out) {
  const double m11 = a[0] * b[0] + a[1] * b[2];
  const double m12 = a[0] * b[1] + a[1] * b[3];
  const double m21 = a[2] * b[0] + a[3] * b[2];
  const double m22 = a[2] * b[1] + a[3] * b[3];
  const double dx = a[4] * b[0] + a[5] * b[2] + b[4];
  const double dy = a[4] * b[1] + a[5] * b[3] + b[5];
  out[0] = m11;
  out[1] = m12;
  out[2] = m21;
  out[3] = m22;
  out[4] = dx;
  out[5] = dy;
}

}  // namespace

Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void*) {
  if (token == nullptr || input == nullptr || input->GdiplusVersion != 1) return InvalidParameter;
  std::lock_guard lock(startup_mutex);
  *token = next_token++;
  live_tokens.insert(*token);
  return Ok;
}

void GdiplusShutdown(uintptr_t token) {
  std::lock_guard lock(startup_mutex);
  live_tokens.erase(token);
}

int GdiplusStartupCount() {
  std::lock_guard lock(startup_mutex);
  return static_cast<int>(live_tokens.size());
}

CountedObject::CountedObject() { gdi::detail::CountLiveObject(+1); }
CountedObject::~CountedObject() { gdi::detail::CountLiveObject(-1); }

Matrix::Matrix(float m11, float m12, float m21, float m22, float dx, float dy) {
  SetElements(m11, m12, m21, m22, dx, dy);
}

Status Matrix::Reset() {
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  std::copy(identity, identity + 6, elements_);
  return Ok;
}

Status Matrix::Combine(const double* other, MatrixOrder order) {
  if (order != MatrixOrderPrepend && order != MatrixOrderAppend) return Fail(InvalidParameter);
  if (order == MatrixOrderAppend)
    MultiplyElements(elements_, other, elements_);
  else
    MultiplyElements(other, elements_, elements_);
  return Ok;
}

Status Matrix::Translate(float offset_x, float offset_y, MatrixOrder order) {
  if (!ArgumentsFinite({offset_x, offset_y})) return Fail(InvalidParameter);
  const double translation[6] = {1, 0, 0, 1, offset_x, offset_y};
  return Combine(translation, order);
}

Status Matrix::Rotate(float angle_deg, MatrixOrder order) {
  if (!std::isfinite(angle_deg)) return Fail(InvalidParameter);
  const double radians = static_cast<double>(angle_deg) * 0.017453292519943295;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const double rotation[6] = {c, s, -s, c, 0, 0};
  return Combine(rotation, order);
}

Status Matrix::Scale(float scale_x, float scale_y, MatrixOrder order) {
  if (!ArgumentsFinite({scale_x, scale_y})) return Fail(InvalidParameter);
  const double scaling[6] = {scale_x, 0, 0, scale_y, 0, 0};
  return Combine(scaling, order);
}

Status Matrix::Multiply(const Matrix* other, MatrixOrder order) {
  if (other == nullptr) return Fail(InvalidParameter);
  const double copy[6] = {other->elements_[0], other->elements_[1], other->elements_[2],
                          other->elements_[3], other->elements_[4], other->elements_[5]};
  return Combine(copy, order);
}

Status Matrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy) {
  if (!ArgumentsFinite({m11, m12, m21, m22, dx, dy})) return Fail(InvalidParameter);
  const double values[6] = {m11, m12, m21, m22, dx, dy};
  std::copy(values, values + 6, elements_);
  return Ok;
}

Status Matrix::GetElements(float* out) const {
  if (out == nullptr) return InvalidParameter;
  for (int i = 0; i < 6; ++i) out[i] = static_cast<float>(elements_[i]);
  return Ok;
}

bool Matrix::IsIdentity() const {
  return elements_[0] == 1 && elements_[1] == 0 && elements_[2] == 0 && elements_[3] == 1 && elements_[4] == 0 &&
         elements_[5] == 0;
}

Pen::Pen(ARGB colour, float width) : colour_(colour), width_(1.0f) { SetWidth(width); }

Status Pen::SetColor(ARGB colour) {
  colour_ = colour;
  return Ok;
}

Status Pen::SetWidth(float width) {
  if (!std::isfinite(width) || width < 0) return Fail(InvalidParameter);
  width_ = width;
  return Ok;
}

Status Pen::SetLineJoin(LineJoin join) {
  if (join < LineJoinMiter || join > LineJoinMiterClipped) return Fail(InvalidParameter);
  join_ = join;
  return Ok;
}

Status Pen::SetStartCap(LineCap cap) {
  if (cap < LineCapFlat || cap > LineCapTriangle) return Fail(InvalidParameter);
  start_cap_ = cap;
  return Ok;
}

Status Pen::SetEndCap(LineCap cap) {
  if (cap < LineCapFlat || cap > LineCapTriangle) return Fail(InvalidParameter);
  end_cap_ = cap;
  return Ok;
}

Status Pen::SetDashCap(DashCap cap) {
  if (cap != DashCapFlat && cap != DashCapRound && cap != DashCapTriangle) return Fail(InvalidParameter);
  dash_cap_ = cap;
  return Ok;
}

Status Pen::SetAlignment(PenAlignment alignment) {
  if (alignment != PenAlignmentCenter && alignment != PenAlignmentInset) return Fail(InvalidParameter);
  alignment_ = alignment;
  return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
  if (style < DashStyleSolid || style > DashStyleCustom) return Fail(InvalidParameter);
  if (style == DashStyleCustom && dash_count_ == 0) return Fail(InvalidParameter);
  dash_style_ = style;
  return Ok;
}

Status Pen::SetDashPattern(const float* lengths, int32_t count) {
  if (lengths == nullptr || count <= 0 || count > kMaxDashLengths) return Fail(InvalidParameter);
  for (int32_t i = 0; i < count; ++i)
    if (!std::isfinite(lengths[i]) || lengths[i] <= 0) return Fail(InvalidParameter);
  std::copy(lengths, lengths + count, dash_lengths_);
  dash_count_ = count;
  dash_style_ = DashStyleCustom;
  return Ok;
}

}  // namespace gdiplus
