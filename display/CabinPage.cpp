// The CABIN pressurisation screen and the caution light screen.
#include "display/CabinPage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/AirSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/EngineReadouts.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

using namespace engine_colours;

// Shared by the two cabin functions below: DrawCabinScreen fills it and DrawCabinPage draws from
// it. The values persist between calls.
CabinScreenValues CabinScreenInputs;

namespace {

constexpr uint32_t kPivotGrey = 0x9BA8A2;
constexpr int kLabelFontSlot = 5;
constexpr int kScaleFontSlot = 7;
// Keeps the needle on its scale: at 0.045 degrees per ft/min less 90, the limits put it at 45 and
// -225 degrees.
constexpr float kRateLimit_ft_per_min = 3000;

// Lamps are stored row by row, 14 to a row, so lamp i, j is at 14 * i + j. The last row holds the
// warnings and the six above it the cautions.
constexpr int kLampRows = 7;
constexpr int kLampColumns = 14;
constexpr uint8_t kBrightLamps = 255;
constexpr uint32_t kCautionBright = 0xFEEE62;
constexpr uint32_t kCautionDim = 0xC8C800;
constexpr uint32_t kWarningBright = 0xFD334E;
constexpr uint32_t kWarningDim = 0xC80000;


// Kept between calls to decide on redraws. Wrapping does no harm, because the range of 32 bits is
// a multiple of 32.
uint32_t caution_call_count = 0;
uint32_t caution_last_sum = 0;

// GDI+ drawing reaches the pixels before GDI text is drawn over it.
void Flush(gdiplus::Graphics* graphics) {
  // Taking the device context makes GDI+ finish its pending drawing, and it must be released
  // before GDI+ can draw again.
  if (graphics) graphics->ReleaseHDC(graphics->GetHDC());
}

void SetPenWidth(GraphicalSubsystem& d, float width) { d.pen->SetWidth(std::max(width, BasePenWidth)); }

// GDI text state: the drawing object's font slot and the colour scaled by
// the screen's brightness, in GDI's blue-green-red order.
void UseGdiText(gdi::HDC dc, const GraphicalSubsystem& d, int slot, uint32_t colour) {
  // An empty slot leaves the font already selected in the context.
  if (const gdi::HFONT font = d.fonts[static_cast<size_t>(slot)]) gdi::SelectObject(dc, font);
  const uint32_t rgb = d.ScaleColourRgb(colour);
  gdi::SetTextColor(dc, gdi::RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb)));
}

// What x and y mean depends on the context's text alignment. DrawCabin sets it to centre and top,
// so x is the middle of the text.
void TextAt(gdi::HDC dc, int32_t x, int32_t y, const char* text) {
  gdi::TextOutA(dc, x, y, text, static_cast<int32_t>(std::char_traits<char>::length(text)));
}

// Text centred both ways on the point.
void TextCentredOn(gdi::HDC dc, int32_t x, int32_t y, const char* text) {
  // DT_VCENTER works only with DT_SINGLELINE. The box just fixes the centre, since DT_NOCLIP lets
  // longer text run past it.
  gdi::RECT box{x - 40, y - 20, x + 40, y + 20};
  gdi::DrawTextA(dc, text, -1, &box, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOCLIP);
}

// A tick from radius `from` to `to` at arc angle `rotation` about the centre.
void Tick(GraphicalSubsystem& d, gdiplus::Graphics* g, float rotation, float cx, float cy, float from, float to) {
  // Rotation 0 points right, so callers subtract 90 from a needle angle to get the tick's. The
  // rotation is left set and has to be cleared before upright drawing.
  d.SetRotation(g, rotation, cx, cy, 0);
  d.DrawLineF(g, cx + from, cy, cx + to, cy, kWhite);
}

// The needle points up at rotation 0 and turns clockwise.
void Needle(GraphicalSubsystem& d, gdiplus::Graphics* g, float rotation, int32_t cx, int32_t cy) {
  // The tip is 30 units above the pivot, so this angle is 90 more than a tick's in the same
  // direction. Unlike Tick, it clears the rotation itself.
  d.SetRotation(g, rotation, static_cast<float>(cx), static_cast<float>(cy), 0);
  const gdiplus::Point shape[] = {{cx - 4, cy}, {cx, cy - 3}, {cx + 4, cy}, {cx, cy - 30}};
  d.FillPolygon(g, shape, 4, kWhite);
  d.DrawEllipse(g, cx - 4, cy - 4, 8, 8, kPivotGrey);
  d.SetRotation(g, 0, 0, 0, 0);
}

struct ScaleLabel {
  int16_t x, y;
  const char* text;
};

// These points are the middle of the text; those in kUnitLabels are its top centre, because the
// two tables are drawn by different functions.
constexpr ScaleLabel kScaleLabels[] = {
    {32, 15, "0"},  {99, 15, "0"},  {32, 57, "4"},  {12, 36, "6"},   {99, 59, "12"}, {53, 36, "2"},  {88, 18, "-2"},
    {110, 18, "2"}, {110, 54, "10"}, {88, 54, "14"}, {81, 42, "20"},  {81, 30, "27"}, {117, 26, "4"}, {117, 46, "8"},
    {120, 36, "6"}, {46, 21, "1"},  {46, 51, "3"},  {17, 51, "5"},   {166, 19, "2"}, {166, 53, "2"}, {178, 23, "3"},
    {179, 49, "3"}, {154, 23, "1"}, {153, 49, "1"}, {148, 36, "0"},
};

constexpr ScaleLabel kUnitLabels[] = {
    {20, 10, "OFF"}, {75, 10, "OFF"}, {50, 71, "PSI"}, {120, 67, "FT X"}, {120, 73, "1000"}, {160, 28, "UP"},
    {165, 43, "DOWN"},
};

// Draws the three dials centred at x 31, 99 and 165. GDI+ shapes and GDI text alternate on the
// same surface, so a Flush stands before each run of text.
void DrawCabin(GraphicalSubsystem& d, gdi::HDC dc, gdiplus::Graphics* g, const CabinScreenValues& v) {
  d.SetRotation(g, 0, 0, 0, 0);
  Flush(g);
  UseGdiText(dc, d, kLabelFontSlot, kWhite);
  gdi::SetTextAlign(dc, gdi::TA_CENTER | gdi::TA_TOP);
  TextAt(dc, 99, 0, "CABIN");

  SetPenWidth(d, 2);
  // The white part sweeps 250 degrees from the top and the green one the last 20. At 45 degrees
  // per psi, green runs from about 5.6 to 6 psi.
  d.DrawArc(g, 31 - 26, 40 - 26, 52, 52, -90, 250, kWhite);
  d.DrawArc(g, 31 - 26, 40 - 26, 52, 52, 160, 20, kGreen);
  SetPenWidth(d, 1);
  // Short ticks every 9 degrees are 0.2 psi apart; the longer ones in the next loop, at 45
  // degrees, are 1 psi apart.
  for (int k = 0; k < 30; ++k) Tick(d, g, 9.0f * k - 90, 31, 40, 26, 29);
  for (int k = 0; k < 7; ++k) Tick(d, g, 45.0f * k - 90, 31, 40, 26, 32);
  d.SetRotation(g, 0, 0, 0, 0);
  static constexpr gdiplus::Point kZeroMark[] = {{0, 37}, {0, 43}, {7, 40}};
  // The tip at 7, 40 meets the left end of the arc, where the needle stands at 270 degrees, or 6
  // psi.
  d.FillPolygon(g, kZeroMark, 3, kRed);

  Flush(g);
  UseGdiText(dc, d, kLabelFontSlot, kWhite);
  TextAt(dc, 32, 70, "DIFF");
  TextAt(dc, 99, 70, "ALT");
  TextAt(dc, 165, 70, "RATE");
  UseGdiText(dc, d, kScaleFontSlot, kWhite);
  for (const ScaleLabel& label : kScaleLabels) TextCentredOn(dc, label.x, label.y, label.text);
  UseGdiText(dc, d, kScaleFontSlot, kBlue);
  for (const ScaleLabel& label : kUnitLabels) TextAt(dc, label.x, label.y, label.text);

  // Long altitude ticks are 30 degrees, or 2000 ft, apart, from -2000 to 14000 ft. The short ones
  // fall halfway between them.
  for (int k = 0; k < 9; ++k) Tick(d, g, 30.0f * k - 120, 99, 40, 26, 32);
  for (int k = 0; k < 8; ++k) Tick(d, g, 30.0f * k - 105, 99, 40, 26, 29);
  // Marks the left side around zero rate. The loops after it place ticks every 1000 ft/min from
  // -3000 to 3000 and halves between them.
  for (int k = 0; k < 3; ++k) Tick(d, g, 15.0f * k + 165, 165, 40, 26, 32);
  for (int k = 0; k < 7; ++k) Tick(d, g, 45.0f * k + 45, 165, 40, 22, 32);
  for (int k = 0; k < 6; ++k) Tick(d, g, 45.0f * k + 67.5f, 165, 40, 26, 29);
  d.SetRotation(g, 0, 0, 0, 0);

  // The factors must agree with the ticks above: 2 psi gives 90 degrees, 8000 ft gives 120, and a
  // rate of 0 gives -90, pointing left.
  Needle(d, g, 45 * v.pressure_diff_psi, 31, 40);
  Needle(d, g, 0.015f * v.altitude_ft, 99, 40);
  Needle(d, g, 0.045f * v.rate_ft_per_min - 90, 165, 40);

  SetPenWidth(d, 2);
  d.DrawArc(g, 99 - 26, 40 - 26, 52, 52, -120, 180, kWhite);
  SetPenWidth(d, 1);
  d.DrawLine(g, 0, 0, 192, 0, kWhite);
  d.DrawLine(g, 192, 0, 192, 81, kWhite);
  d.DrawLine(g, 192, 81, 0, 81, kWhite);
  d.DrawLine(g, 0, 81, 0, 0, kWhite);
  Flush(g);
}

void DrawCautionGridFrame(GraphicalSubsystem& d, gdi::HDC dc, gdiplus::Graphics* g) {
  d.SetRotation(g, 0, 0, 0, 0);
  d.ClearRect(dc, 0, 0, 897, 300);
  SetPenWidth(d, 2);
  for (int k = 0; k <= 14; ++k) {
    const int32_t x = static_cast<int32_t>(64.3 * k);
    d.DrawLine(g, x, 3, x, 297, kBlack);
  }
  SetPenWidth(d, 1);
  Flush(g);
}

// Works in two passes because the text colour is state of the device context: cautions first, then
// the warning row. Unlit lamps stay blank, as the frame has cleared the panel.
void DrawCautionGridLabels(GraphicalSubsystem& d, gdi::HDC dc, const uint8_t* lamps, bool is_bright) {
  constexpr uint32_t kFormat = gdi::DT_WORDBREAK | gdi::DT_CENTER;
  UseGdiText(dc, d, kLabelFontSlot, is_bright ? kCautionBright : kCautionDim);
  for (int i = 0; i < kLampRows - 1; ++i)
    for (int j = 0; j < kLampColumns; ++j) {
      if (lamps[kLampColumns * i + j] == 0) continue;
      // The text may run down to the next row: a label broken into three
      // lines ("#1 FUEL FLTR BYPASS") needs the cell's full 35 units.
      gdi::RECT cell{64 * j + 4, 35 * i + 1, 64 * j + 64, 35 * i + 35};
      gdi::DrawTextA(dc, kCautionLightLegends[kLampColumns * i + j], -1, &cell, kFormat);
    }
  UseGdiText(dc, d, kLabelFontSlot, is_bright ? kWarningBright : kWarningDim);
  constexpr int kWarningRow = kLampRows - 1;
  for (int j = 0; j < kLampColumns; ++j) {
    if (lamps[kLampColumns * kWarningRow + j] == 0) continue;
    // 211 is 35 * 6 + 1, the top of the seventh row by the same rule as the rows above.
    gdi::RECT cell{64 * j + 3, 211, 64 * j + 63, 240};
    gdi::DrawTextA(dc, kCautionLightLegends[kLampColumns * kWarningRow + j], -1, &cell, kFormat);
  }
}

// A value that is not a number or beyond the float range would turn a
// needle's transform into garbage: such a reading shows as 0.
float FiniteOrZero(double value) {
  const float f = static_cast<float>(value);
  // The converted value is tested too: 1e39 is finite as a double but beyond the float range.
  return std::isfinite(value) && std::isfinite(f) ? f : 0.0f;
}

}  // namespace

// Draws whatever CabinScreenInputs holds. The interval is returned even when there is no drawing
// object.
uint32_t DrawCabinPage(gdi::HDC dc, gdiplus::Graphics* graphics) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return kCabinScreenInterval;
  DrawCabin(*drawing, dc, graphics, CabinScreenInputs);
  return kCabinScreenInterval;
}

// Copies the indications into CabinScreenInputs and then draws them. Without air system data the
// inputs stay as they were and nothing is drawn.
uint32_t DrawCabinScreen(gdi::HDC dc, gdiplus::Graphics* graphics) {
  const AirSystemData* air = DisplayBlocks().Air_;
  if (!air) return kCabinScreenInterval;
  CabinScreenInputs.pressure_diff_psi = FiniteOrZero(air->logic.cabinPressureDiffIndication);
  CabinScreenInputs.altitude_ft = FiniteOrZero(air->logic.cabinAltitudeIndication);
  CabinScreenInputs.rate_ft_per_min = std::clamp(FiniteOrZero(air->logic.cabinRateIndication),
                                                 -kRateLimit_ft_per_min, kRateLimit_ft_per_min);
  return DrawCabinPage(dc, graphics);
}

// Condenses the lamps into one number to compare between calls. Weights depend on position: a lamp
// of value 1 in row 6, column 2 adds 54 + 8 = 62. The largest possible total fits easily in 32
// bits.
uint32_t CautionLampWeightedSum(const uint8_t* lamps) {
  uint32_t sum = 0;
  for (int i = 0; i < kLampRows; ++i)
    for (int j = 0; j < kLampColumns; ++j)
      sum += uint32_t{lamps[kLampColumns * i + j]} * static_cast<uint32_t>(9 * i + 4 * j);
  return sum;
}

// The next panel call then counts as number 1, and 1 % 32 is not 0, so it draws.
void ResetCautionPanelState() {
  caution_call_count = 0;
  caution_last_sum = 0;
}

uint32_t DrawCautionPanelScreen(gdi::HDC dc, gdiplus::Graphics* graphics) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  // Returns before counting, so calls without data do not advance the redraw cycle.
  if (!drawing || !b.CautionWarning_ || !b.electricsData_) return kCautionPanelScreenInterval;
  const uint8_t* lamps = b.CautionWarning_->outs_.light_outputs;
  ++caution_call_count;
  // Every 32nd call skips the redraw unless a lamp changed the sum.
  uint32_t redraw = caution_call_count % 32;
  const uint32_t sum = CautionLampWeightedSum(lamps);
  if (sum != caution_last_sum) {
    caution_last_sum = sum;
    redraw = 1;
  }
  if (redraw == 0) return kCautionPanelScreenInterval;
  // The frame clears the panel, so it has to come before the labels.
  DrawCautionGridFrame(*drawing, dc, graphics);
  DrawCautionGridLabels(*drawing, dc, lamps, b.electricsData_->out.advcau_bright == kBrightLamps);
  return kCautionPanelScreenInterval;
}
