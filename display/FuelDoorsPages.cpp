// The FUEL page (tank dials, transfer valves and switch, auxiliary pumps,
// tank temperature, total) and the DOORS page (the fuselage seen from above
// with its six doors).
#include <algorithm>
#include <cmath>

#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FuelSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/EnginePageSetup.h"
#include "display/EnginePages.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "framework/SaturatingCast.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

using namespace engine_colours;

namespace {

constexpr uint8_t kLeft = 0;
constexpr uint8_t kRight = 1;
constexpr uint8_t kCentre = 2;

constexpr float kVcPenWidth = 7.5f;
constexpr float kPanelPenWidth = 6;
constexpr float kPanelDoorPenWidth = 5;
constexpr double kKgPerLb = 0.45359237;

// Text in a font pair's cell for the place.
class Writer {
 public:
  Writer(GraphicalSubsystem& drawing, const FontsSubsystem& fonts, gdiplus::Graphics* graphics)
      : drawing_(drawing), fonts_(fonts), graphics_(graphics) {}
  void operator()(int16_t x, int16_t y, uint8_t alignment, uint8_t cell, const char* text, uint32_t colour) const {
    DrawCellText(drawing_, fonts_, graphics_, TextSpot{x, y, alignment, cell}, text, colour);
  }
  void Wide(int16_t x, int16_t y, uint8_t alignment, uint8_t cell, const char16_t* text, uint32_t colour) const {
    DrawCellText(drawing_, fonts_, graphics_, TextSpot{x, y, alignment, cell}, text, colour);
  }

 private:
  GraphicalSubsystem& drawing_;
  const FontsSubsystem& fonts_;
  gdiplus::Graphics* graphics_;
};

// What one FUEL page redraw shows, read from the fuel block once.
struct FuelSnapshot {
  float tank_temperature;
  float quantity[2];  // in the display unit
  int32_t total;      // in the display unit
  bool is_pump_switch_on[2];
  bool is_pump_running[2];
  bool is_valve_open[2];
  uint8_t transfer_switch;
  bool is_kg;
};

FuelSnapshot TakeFuelSnapshot(const FuelSystemData& fuel, const EFISSystemData& efis) {
  FuelSnapshot s{};
  s.tank_temperature = static_cast<float>(fuel.systems[0].FuelTankTemperature);
  const double q1 = fuel.systems[0].FuelQuantity_Kgs;
  const double q2 = fuel.systems[1].FuelQuantity_Kgs;
  const double total_kg = std::floor(q1 / 5 + q2 / 5 + 0.0000001 + 0.5) * 5;
  s.is_kg = efis.FUEL_KG_UNITS != 0;
  s.quantity[0] = static_cast<float>(s.is_kg ? q1 : q1 / kKgPerLb);
  s.quantity[1] = static_cast<float>(s.is_kg ? q2 : q2 / kKgPerLb);
  s.total = SaturatingCast<int32_t>(s.is_kg ? total_kg : total_kg / kKgPerLb);
  for (int n = 0; n < 2; ++n) {
    s.is_pump_switch_on[n] = fuel.systems[n].AuxFuelPumpButtonCopy != 0;
    s.is_pump_running[n] = fuel.systems[n].AuxFuelPumpOperating != 0;
    s.is_valve_open[n] = fuel.systems[n].transferActive != 0;
  }
  s.transfer_switch = fuel.fuelTransferSwitch;
  return s;
}

class FuelPage {
 public:
  FuelPage(GraphicalSubsystem& drawing, const FontsSubsystem& fonts, gdiplus::Graphics* graphics,
           const FuelSnapshot& fuel, bool is_imbalanced)
      : d_(drawing), g_(graphics), text_(drawing, fonts, graphics), fuel_(fuel), is_imbalanced_(is_imbalanced) {}

  void Draw() const {
    d_.DrawRect(g_, 445, 14, 123, 54, kWhite);
    text_(508, 10, kCentre, 22, "FUEL", kWhite);
    Valve(0);
    Valve(1);
    Pumps();
    PumpSwitch(0, 0);
    PumpSwitch(1, 192);
    TransferSwitch();
    QuantityDial(0, 157, 158);
    QuantityDial(1, 845, 844);
    TankTemperatureAndTotal();
  }

 private:
  // The two valves are not quite mirror images: their parts are placed one
  // by one.
  struct ValveSpots {
    int32_t box_x;
    float line_from;
    int32_t fill_x;
    int16_t text_x;
  };
  void Valve(int n) const {
    static constexpr ValveSpots kSpots[2] = {{75, 76, 81, 156}, {766, 765, 772, 846}};
    const ValveSpots& at = kSpots[n];
    d_.DrawRect(g_, at.box_x, 89, 161, 119, kWhite);
    d_.DrawLineF(g_, at.line_from, 148.5f, at.line_from + 159, 148.5f, kWhite);
    text_(at.text_x, 40, kCentre, 18, "VALVE", kWhite);
    if (fuel_.is_valve_open[n]) {
      // The fill's half units are cut by the integer rectangle.
      d_.FillRect(g_, at.fill_x, 154, 149, 47, kGreen);
      text_(at.text_x, 147, kCentre, 20, "OPEN", kBlack);
    } else {
      text_(at.text_x, 88, kCentre, 20, "CLOSED", kWhite);
    }
  }

  void Pumps() const {
    for (int n = 0; n < 2; ++n) {
      const int32_t x = n == 0 ? 373 : 563;
      d_.DrawEllipse(g_, x, 253, 66, 66, kWhite);
      if (fuel_.is_pump_running[n]) d_.FillEllipse(g_, x + 6, 259, 54, 54, kGreen);
    }
  }

  void PumpSwitch(int n, int16_t dx) const {
    const int16_t cx = static_cast<int16_t>(407 + dx);
    d_.DrawRect(g_, 363 + dx, 460, 84, 46, kWhite);
    text_(cx, 332, kCentre, 18, n == 0 ? "TANK1" : "TANK2", kWhite);
    text_(cx, 369, kCentre, 18, "AUX PUMP", kWhite);
    text_(cx, 413, kCentre, 18, "SW", kWhite);
    if (fuel_.is_pump_switch_on[n]) {
      d_.FillRect(g_, 369 + dx, 466, 72, 34, kGreen);
      text_(cx, 454, kCentre, 20, "ON", kBlack);
    } else {
      text_(cx, 454, kCentre, 20, "OFF", kWhite);
    }
  }

  void TransferSwitch() const {
    d_.DrawRect(g_, 398, 145, 206, 66, kWhite);
    text_(503, 97, kCentre, 18, "TRANSFER SW", kWhite);
    text_(330, 137, kCentre, 18, "TO", kWhite);
    text_(330, 169, kCentre, 18, "TANK1", kWhite);
    text_(681, 137, kCentre, 18, "TO", kWhite);
    text_(681, 169, kCentre, 18, "TANK2", kWhite);
    static constexpr gdiplus::Point kToTank1[] = {{476, 155}, {422, 178}, {476, 201}};
    static constexpr gdiplus::Point kToTank2[] = {{526, 155}, {580, 178}, {526, 201}};
    switch (fuel_.transfer_switch) {
      case 0: text_(503, 149, kCentre, 20, "OFF", kWhite); break;
      case 1: d_.FillPolygon(g_, kToTank1, 3, kGreen); break;
      case 2: d_.FillPolygon(g_, kToTank2, 3, kGreen); break;
      default: break;
    }
  }

  // One tank's dial: 1000 display units are 45 degrees, 0 at 202.5.
  void QuantityDial(int n, int16_t cx, int16_t text_x) const {
    constexpr int16_t cy = 442;
    d_.DrawEllipse(g_, cx - 148, 294, 296, 296, kWhite);
    text_(text_x, 365, kCentre, 20, "QTY", kWhite);
    text_(text_x, 446, kCentre, 18, fuel_.is_kg ? "KG" : "LBS", kBlue);
    text_(text_x, 479, kCentre, 18, "x1000", kBlue);
    for (int k = 0; k < 16; ++k) {
      if (k == 8) continue;  // the gap at the bottom of the scale
      const float rotation = k * 22.5f;
      const bool is_odd = k % 2 != 0;
      d_.SetRotation(g_, rotation, cx, cy, 0);
      d_.DrawLine(g_, cx, 295, cx, is_odd ? 314 : 304, kWhite);
      d_.SetRotation(g_, 0, 0, 0, 0);
      if (!is_odd) continue;
      d_.SetPointRotation(rotation, cx, cy, 0);
      const char digit[2] = {static_cast<char>('0' + ((k - 1) / 2 + 4) % 8), 0};
      const float x = d_.RotateX(cx, 334) + 3;
      const float y = d_.RotateY(cx, 334) - 24;
      text_(static_cast<int16_t>(x), static_cast<int16_t>(y), kCentre, 14, digit, kWhite);
    }
    const gdiplus::Point needle[] = {{cx - 10, 446}, {cx + 10, 446}, {cx + 10, 326}, {cx + 2, 306},
                                     {cx - 2, 306},  {cx - 10, 326}, {cx - 10, 446}};
    d_.SetRotation(g_, fuel_.quantity[n] * 0.045f + 202.5f, cx, cy, 0);
    d_.FillPolygon(g_, needle, 7, is_imbalanced_ ? kYellow : kWhite);
    d_.SetRotation(g_, 0, 0, 0, 0);
  }

  void TankTemperatureAndTotal() const {
    text_(44, 610, kLeft, 16, "TANK", kWhite);
    text_.Wide(237, 601, kLeft, 22, u"\u00B0", kBlue);
    text_(253, 618, kLeft, 12, "C", kBlue);
    text_(247, 604, kRight, 22, FormatReadout("%+2d", SaturatingCast<int32_t>(fuel_.tank_temperature)).text, kWhite);
    text_(497, 562, kCentre, 16, "TOTAL FUEL", kWhite);
    text_(538, 616, kLeft, 14, fuel_.is_kg ? "KG" : "LBS", kBlue);
    text_(548, 605, kRight, 22, FormatReadout("%d", fuel_.total).text, kWhite);
  }

  GraphicalSubsystem& d_;
  gdiplus::Graphics* g_;
  Writer text_;
  const FuelSnapshot& fuel_;
  bool is_imbalanced_;
};

struct DoorBox {
  int32_t X, Y, Width, Height;
};

struct Door {
  DoorBox closed;
  DoorBox open;
  gdiplus::Point line_from, line_to;
  struct Label {
    int16_t x, y;
    uint8_t alignment;
    const char* text;
  } labels[2];
};

constexpr Door kDoors[] = {
    {{461, 145, 23, 53}, {459, 143, 27, 57}, {446, 171}, {416, 171}, {{414, 147, kRight, "PAX"}, {}}},
    {{461, 496, 23, 53}, {459, 494, 27, 57}, {446, 522}, {416, 522}, {{414, 498, kRight, "PAX"}, {}}},
    {{518, 145, 23, 53}, {516, 143, 27, 57}, {556, 171}, {586, 171}, {{591, 147, kLeft, "BAGGAGE"}, {}}},
    {{461, 570, 23, 53}, {459, 568, 27, 57}, {446, 596}, {416, 596}, {{414, 572, kRight, "BAGGAGE"}, {}}},
    {{518, 231, 23, 53},
     {516, 229, 27, 57},
     {556, 257},
     {586, 257},
     {{591, 215, kLeft, "EMERG"}, {591, 251, kLeft, "EXIT"}}},
    {{518, 496, 23, 53}, {516, 494, 27, 57}, {556, 522}, {586, 522}, {{591, 498, kLeft, "SERVICE"}, {}}},
};

void DrawDoors(GraphicalSubsystem& d, gdiplus::Graphics* g, const Writer& text, const bool (&is_open)[6],
               float door_pen_width) {
  d.DrawRect(g, 46, 12, 169, 48, kWhite);
  text(129, 7, kCentre, 22, "DOORS", kWhite);

  d.DrawLine(g, 456, 639, 456, 156, kWhite);
  d.DrawLine(g, 546, 639, 546, 156, kWhite);
  d.DrawLine(g, 456, 420, 249, 420, kWhite);
  d.DrawLine(g, 546, 420, 753, 420, kWhite);
  d.DrawLine(g, 249, 361, 456, 346, kWhite);
  d.DrawLine(g, 753, 361, 546, 346, kWhite);
  static constexpr gdiplus::Point kNoseLeft[] = {{456, 156}, {456, 128}, {462, 104}, {479, 62}, {493, 37}, {501, 34}};
  static constexpr gdiplus::Point kNoseRight[] = {{546, 156}, {546, 128}, {540, 104}, {523, 62}, {509, 37}, {501, 34}};
  if (g) {
    // The drawing object has no curve of its own: the nose goes straight to
    // the graphics with the shared pen in the scaled colour.
    d.pen->SetColor(d.ScaleColour(kWhite));
    g->DrawCurve(d.pen.get(), kNoseLeft, 6, 0.5f);
    g->DrawCurve(d.pen.get(), kNoseRight, 6, 0.5f);
  }

  d.pen->SetWidth(door_pen_width);
  for (int i = 0; i < 6; ++i) {
    const Door& door = kDoors[i];
    if (!is_open[i]) {
      d.DrawRect(g, door.closed.X, door.closed.Y, door.closed.Width, door.closed.Height, kGreen);
      continue;
    }
    d.FillRect(g, door.open.X, door.open.Y, door.open.Width, door.open.Height, kRed);
    d.DrawLine(g, door.line_from.X, door.line_from.Y, door.line_to.X, door.line_to.Y, kRed);
    for (const Door::Label& label : door.labels)
      if (label.text) text(label.x, label.y, label.alignment, 18, label.text, kRed);
  }
}

}  // namespace

uint32_t DrawFuelPage(gdi::HDC, gdiplus::Graphics* graphics, uint8_t variant) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  if (!drawing || !b.fonts || !b.Fuel_ || !b.EFISdata_) return kFuelPageInterval;
  const FuelSnapshot fuel = TakeFuelSnapshot(*b.Fuel_, *b.EFISdata_);
  SetUpEnginePage(*drawing, graphics, variant, variant == 0 ? kVcPenWidth : kPanelPenWidth);
  // The needle colour is read at drawing time, outside the snapshot.
  FuelPage(*drawing, *b.fonts, graphics, fuel, b.Fuel_->fuel_disbalance != 0).Draw();
  return kFuelPageInterval;
}

uint32_t DrawDoorsPage(gdi::HDC, gdiplus::Graphics* graphics, uint8_t variant) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  if (!drawing || !b.fonts || !b.Cabin_) return kDoorsPageInterval;
  const CabinDataInputsType& in = b.Cabin_->inputs;
  const bool is_open[6] = {in.DoorFWDPAX_open != 0,     in.DoorAFTPAX_open != 0,    in.DoorFWDBAGGAGE_open != 0,
                           in.DoorAFTBAGGAGE_open != 0, in.DoorEMERGEXIT_open != 0, in.DoorSERVICE_open != 0};
  SetUpEnginePage(*drawing, graphics, variant, variant == 0 ? kVcPenWidth : kPanelPenWidth);
  DrawDoors(*drawing, graphics, Writer(*drawing, *b.fonts, graphics), is_open,
            std::max(variant == 0 ? kVcPenWidth : kPanelDoorPenWidth, BasePenWidth));
  return kDoorsPageInterval;
}
