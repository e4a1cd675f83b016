#include "display/GraphicalSubsystem.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "display/DisplayGraphics.h"
#include "framework/CProp.h"
#include "framework/DrawingObjectMaker.h"
#include "framework/SettingsTable.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Fill.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/Text.h"

float BasePenWidth = 2.0f;
uint8_t FontFaceSelector = 0;
float NavFormatRange = 40.0f;

namespace {

struct GdiFontSlot {
  const char* face;
  int32_t height;
  int32_t width;  // 0: the face's own
  int32_t weight;
  uint32_t pitch_and_family;
};

// "KVZEFISfont" is registered by the font table after these are made; a GDI
// font finds its face when it draws.
constexpr std::array<GdiFontSlot, GraphicalSubsystem::kGdiFontCount> kGdiFontSlots{{
    {"KVZEFISfont", 15, 7, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 13, 7, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 11, 5, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 10, 5, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 8, 0, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 12, 5, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 11, 5, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 9, 4, gdi::FW_BOLD, gdi::FF_MODERN},
    {"Arial", 16, 0, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"Arial", 13, 0, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"Quartz", 17, 0, gdi::FW_NORMAL, gdi::FF_DONTCARE},
}};

constexpr gdiplus::ARGB kInitialPenColour = 0xFF00FF00;
constexpr float kInitialPenWidth = 2.0f;
constexpr gdiplus::ARGB kInitialTextBrushColour = 0xFF0000FF;
constexpr gdiplus::ARGB kInitialShapeBrushColour = 0xFF000000;

// The layout box DrawText measures in.
constexpr gdiplus::TextBox kMeasureBox{0, 0, 1000, 100};
// DrawTextN widens into a buffer of this many characters, the last one zero.
constexpr int32_t kTextNBuffer = 256;

constexpr double kDegreesToRadians = 0.017453292519943295;

// Display graphics settings: high-speed compositing and pixel offset,
// anti-aliased text with grid fit.
constexpr gdiplus::CompositingQuality kDisplayCompositingQuality = 1;
constexpr gdiplus::PixelOffsetMode kDisplayPixelOffsetMode = 2;
constexpr gdiplus::TextRenderingHint kDisplayTextRenderingHint = 4;

}  // namespace

GraphicalSubsystem::GraphicalSubsystem(uint32_t startup_wait_ms) : stringFormat(new gdiplus::StringFormat(0, 0)) {
  gdiplus::GdiplusStartup(&gdiplusToken, &startupInput, nullptr);
  if (startup_wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(startup_wait_ms));
  for (size_t i = 0; i < fonts.size(); ++i) {
    const GdiFontSlot& slot = kGdiFontSlots[i];
    fonts[i] = gdi::CreateFontA(slot.height, slot.width, 0, 0, slot.weight, 0, 0, 0, gdi::DEFAULT_CHARSET,
                                gdi::OUT_DEFAULT_PRECIS, gdi::CLIP_DEFAULT_PRECIS, gdi::CLEARTYPE_NATURAL_QUALITY,
                                slot.pitch_and_family, slot.face);
  }
  pen = std::make_unique<gdiplus::Pen>(kInitialPenColour, kInitialPenWidth);
  pen->SetLineJoin(gdiplus::LineJoinMiter);
  pen->SetStartCap(gdiplus::LineCapSquare);
  pen->SetEndCap(gdiplus::LineCapSquare);
  pen->SetDashCap(gdiplus::DashCapFlat);
  textBrush = std::make_unique<gdiplus::SolidBrush>(kInitialTextBrushColour);
  matrix = std::make_unique<gdiplus::Matrix>();
  shapeBrush = std::make_unique<gdiplus::SolidBrush>(kInitialShapeBrushColour);
  brightness = 255;
  alphaMask = 0;
}

GraphicalSubsystem::~GraphicalSubsystem() {
  pen.reset();
  textBrush.reset();
  matrix.reset();
  shapeBrush.reset();
  for (gdi::HFONT& font : fonts) {
    if (font) gdi::DeleteObject(font);
    font = {};
  }
  gdiplus::GdiplusShutdown(gdiplusToken);
  gdiplusToken = 0;
  stringFormat.reset();
}

void GraphicalSubsystem::SetSmoothingQuality(uint8_t quality) {
  SmoothingQuality = quality;
  smoothingMode = quality != 0 ? kSmoothingAntiAlias : kSmoothingHighSpeed;
}

uint32_t GraphicalSubsystem::ScaleColourRgb(uint32_t colour) const {
  const uint32_t b = static_cast<uint32_t>(brightness);
  const uint32_t r = (((colour >> 16) & 0xFF) * b) >> 8;
  const uint32_t g = (((colour >> 8) & 0xFF) * b) >> 8;
  const uint32_t bl = ((colour & 0xFF) * b) >> 8;
  return ((r << 16) | (g << 8) | bl) & 0xF8F8F8;
}

uint32_t GraphicalSubsystem::ScaleColour(uint32_t colour) const { return ScaleColourRgb(colour) | alphaMask; }

void GraphicalSubsystem::DrawLine(gdiplus::Graphics* graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  uint32_t colour) {
  if (!graphics) return;
  pen->SetColor(ScaleColour(colour));
  graphics->DrawLine(pen.get(), x1, y1, x2, y2);
}

void GraphicalSubsystem::DrawLineF(gdiplus::Graphics* graphics, float x1, float y1, float x2, float y2,
                                   uint32_t colour) {
  if (!graphics) return;
  pen->SetColor(ScaleColour(colour));
  graphics->DrawLine(pen.get(), x1, y1, x2, y2);
}

void GraphicalSubsystem::DrawPolyline(gdiplus::Graphics* graphics, const gdiplus::Point* points, int32_t count,
                                      uint32_t colour) {
  if (!graphics) return;
  pen->SetColor(ScaleColour(colour));
  graphics->DrawLines(pen.get(), points, count);
}

void GraphicalSubsystem::DrawRect(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h,
                                  uint32_t colour) {
  DrawLine(graphics, x, y, x + w, y, colour);
  DrawLine(graphics, x + w, y, x + w, y + h, colour);
  DrawLine(graphics, x + w, y + h, x, y + h, colour);
  DrawLine(graphics, x, y + h, x, y, colour);
}

void GraphicalSubsystem::DrawRectF(gdiplus::Graphics* graphics, float x, float y, float w, float h,
                                   uint32_t colour) {
  DrawLineF(graphics, x, y, x + w, y, colour);
  DrawLineF(graphics, x + w, y, x + w, y + h, colour);
  DrawLineF(graphics, x + w, y + h, x, y + h, colour);
  DrawLineF(graphics, x, y + h, x, y, colour);
}

void GraphicalSubsystem::FillRect(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h,
                                  uint32_t colour) {
  if (!graphics) return;
  textBrush->SetColor(ScaleColour(colour));
  graphics->FillRectangle(textBrush.get(), x, y, w, h);
}

void GraphicalSubsystem::ClearRect(gdi::HDC dc, int32_t x, int32_t y, int32_t w, int32_t h) {
  const gdi::RECT rect{x, y, x + w, y + h};
  gdi::FillRect(dc, &rect, gdi::HandleAs<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
}

void GraphicalSubsystem::DrawArc(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h,
                                 float start, float sweep, uint32_t colour) {
  if (!graphics) return;
  pen->SetColor(ScaleColour(colour));
  graphics->DrawArc(pen.get(), x, y, w, h, start, sweep);
}

void GraphicalSubsystem::DrawArcF(gdiplus::Graphics* graphics, float x, float y, float w, float h, float start,
                                  float sweep, uint32_t colour) {
  if (!graphics) return;
  pen->SetColor(ScaleColour(colour));
  graphics->DrawArc(pen.get(), x, y, w, h, start, sweep);
}

void GraphicalSubsystem::DrawEllipse(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h,
                                     uint32_t colour) {
  if (!graphics) return;
  pen->SetColor(ScaleColour(colour));
  graphics->DrawEllipse(pen.get(), x, y, w, h);
}

void GraphicalSubsystem::DrawEllipseF(gdiplus::Graphics* graphics, float x, float y, float w, float h,
                                      uint32_t colour) {
  if (!graphics) return;
  pen->SetColor(ScaleColour(colour));
  graphics->DrawEllipse(pen.get(), x, y, w, h);
}

void GraphicalSubsystem::FillEllipse(gdiplus::Graphics* graphics, int32_t x, int32_t y, int32_t w, int32_t h,
                                     uint32_t colour) {
  if (!graphics) return;
  shapeBrush->SetColor(ScaleColour(colour));
  graphics->FillEllipse(shapeBrush.get(), x, y, w, h);
}

void GraphicalSubsystem::FillPolygon(gdiplus::Graphics* graphics, const gdiplus::Point* points, int32_t count,
                                     uint32_t colour) {
  if (!graphics) return;
  shapeBrush->SetColor(ScaleColour(colour));
  graphics->FillPolygon(shapeBrush.get(), points, count, gdiplus::FillModeAlternate);
}

void GraphicalSubsystem::DrawText(gdiplus::Graphics* graphics, const gdiplus::Font* font, const char16_t* text,
                                  int32_t length, float x, float y, uint32_t colour, uint8_t alignment,
                                  uint32_t background, float box_height_limit) {
  if (!graphics || !font) return;
  if (alignment != 0 || background != 0) {
    gdiplus::TextBox box{};
    graphics->MeasureString(text, length, font, kMeasureBox, stringFormat.get(), &box);
    if (alignment == 1) x -= box.width;
    else if (alignment == 2) x -= box.width / 2;
    // The box is at the truncated point with the truncated size; a background
    // of 0 means no box, so a black box is asked for as 0x000001.
    if (background != 0) {
      textBrush->SetColor(ScaleColour(background));
      graphics->FillRectangle(textBrush.get(), static_cast<int32_t>(x), static_cast<int32_t>(y),
                              static_cast<int32_t>(box.width), static_cast<int32_t>(std::min(box.height, box_height_limit)));
    }
  }
  textBrush->SetColor(ScaleColour(colour));
  graphics->DrawString(text, length, font, gdiplus::PointF{x, y}, stringFormat.get(), textBrush.get());
}

void GraphicalSubsystem::DrawTextN(gdiplus::Graphics* graphics, const gdiplus::Font* font, const char* text,
                                   int32_t n, float x, float y, uint32_t colour, uint8_t alignment,
                                   uint32_t background, float box_height_limit) {
  // Longer requests are cut to the buffer rather than written past it.
  if (n < 0 || text == nullptr) n = 0;
  if (n > kTextNBuffer - 1) n = kTextNBuffer - 1;
  std::array<char16_t, kTextNBuffer> wide{};
  for (int32_t i = 0; i < n; ++i) wide[static_cast<size_t>(i)] = static_cast<unsigned char>(text[i]);
  DrawText(graphics, font, wide.data(), n, x, y, colour, alignment, background, box_height_limit);
}

void GraphicalSubsystem::SetRotation(gdiplus::Graphics* graphics, float angle, float centre_x, float centre_y,
                                     float y_offset) {
  matrix->Reset();
  if (graphics) graphics->ResetTransform();
  if (angle == 0 && centre_x == 0 && centre_y == 0 && y_offset == 0) return;
  matrix->Translate(-centre_x, -centre_y, gdiplus::MatrixOrderAppend);
  matrix->Rotate(angle, gdiplus::MatrixOrderAppend);
  matrix->Translate(centre_x, centre_y, gdiplus::MatrixOrderAppend);
  matrix->Translate(0, -y_offset, gdiplus::MatrixOrderAppend);
  if (graphics) graphics->SetTransform(matrix.get());
}

void GraphicalSubsystem::Translate(gdiplus::Graphics* graphics, float dx, float dy) {
  if (dx != 0 || dy != 0) {
    matrix->Translate(dx, dy, gdiplus::MatrixOrderAppend);
    if (graphics) graphics->SetTransform(matrix.get());
    return;
  }
  matrix->Reset();
  if (graphics) graphics->ResetTransform();
}

void GraphicalSubsystem::ResetClip(gdiplus::Graphics* graphics) {
  if (graphics) graphics->ResetClip();
}

void GraphicalSubsystem::SetPointRotation(float angle, float centre_x, float centre_y, float y_offset) {
  if (angle < 0) angle += 360;
  else if (angle >= 360) angle -= 360;
  if (!has_cached_angle || angle != pointRotation.angle) {
    const double radians = angle * kDegreesToRadians;
    pointRotation.sine = static_cast<float>(std::sin(radians));
    pointRotation.cosine = static_cast<float>(std::cos(radians));
    pointRotation.angle = angle;
    has_cached_angle = true;
  }
  pointRotation.centre_x = centre_x;
  pointRotation.centre_y = centre_y;
  pointRotation.y_offset = y_offset;
}

float GraphicalSubsystem::RotateX(float x, float y) const {
  const PointRotation& r = pointRotation;
  if (r.angle == 0) return x;
  return r.centre_x + (x - r.centre_x) * r.cosine - (y - r.centre_y) * r.sine;
}

float GraphicalSubsystem::RotateY(float x, float y) const {
  const PointRotation& r = pointRotation;
  if (r.angle == 0) return y - r.y_offset;
  return r.centre_y + (x - r.centre_x) * r.sine + (y - r.centre_y) * r.cosine - r.y_offset;
}

DisplayGraphics* GraphicalSubsystem::CreateDisplayGraphics(gdi::HDC dc) {
  auto* graphics = new DisplayGraphics(dc);
  graphics->SetCompositingQuality(kDisplayCompositingQuality);
  graphics->SetPixelOffsetMode(kDisplayPixelOffsetMode);
  graphics->SetSmoothingMode(static_cast<gdiplus::SmoothingMode>(smoothingMode));
  graphics->SetTextRenderingHint(kDisplayTextRenderingHint);
  // Taking the context once flushes the new graphics onto it.
  graphics->ReleaseHDC(graphics->GetHDC());
  return graphics;
}

namespace {

// GRAPHICS settings are whole numbers kept in a byte: rounded half up, cut to
// the low eight bits; a value that is not finite or lies outside the 32-bit
// range is taken as the default 0.
uint8_t GraphicsByte(const SettingsTable& s, const char* key) {
  return static_cast<uint8_t>(static_cast<uint32_t>(s.GetRoundedOr("GRAPHICS", key)) & 0xFF);
}

void CreateDrawingObject(CProp* registry, const SettingsTable& s, uint32_t startup_wait_ms) {
  // A second call reuses the object instead of losing the first one.
  auto* graphics = registry->get<GraphicalSubsystem>(kGraphicalSubsystemKey);
  if (!graphics) graphics = new GraphicalSubsystem(startup_wait_ms);
  graphics->SetSmoothingQuality(GraphicsByte(s, "SmoothingQuality"));
  graphics->VECTOR_RATE = GraphicsByte(s, "VECTOR_RATE");
  graphics->LoadEqualization = GraphicsByte(s, "LoadEqualization");
  registry->addObject(kGraphicalSubsystemKey, graphics);
}

void DestroyDrawingObject(CProp* registry) {
  if (auto* graphics = registry->get<GraphicalSubsystem>(kGraphicalSubsystemKey)) {
    // The name goes with the object, so nothing can find a freed pointer.
    registry->removeObject(kGraphicalSubsystemKey);
    delete graphics;
  }
}

}  // namespace

const DrawingObjectMaker kGraphicalSubsystemMaker = {CreateDrawingObject, DestroyDrawingObject};
