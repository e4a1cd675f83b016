#pragma once
// The pieces the ELECTRICAL page and the MFD lower strips are made of: the
// values each picture copies from the blocks, the readouts laid out as text
// pieces, the dial and gauge geometry, and the drawing steps.
#include <cstddef>
#include <cstdint>

#include "display/TextAlign.h"

#include "platform/graphics/GdiPlusTypes.h"

namespace gdiplus {
class Graphics;
}
class FontsSubsystem;
class GraphicalSubsystem;
struct ElectricalSystemData;
struct FlightControlsSystemData;
struct HydraulicalSystemData;

namespace mfd_colours {
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kBlue = 0x0FAAFF;  // unit legends
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kYellow = 0xFEEE62;
inline constexpr uint32_t kRed = 0xFD334E;
inline constexpr uint32_t kGrey = 0x9BA8A2;  // hydraulic table grid
}  // namespace mfd_colours

// Font pairs by nominal size: the cell for the virtual-cockpit texture; the
// other places take the next cell (FontFaceSelector).
namespace mfd_fonts {
inline constexpr uint8_t k22 = 12;
inline constexpr uint8_t k24 = 14;
inline constexpr uint8_t k28 = 16;
inline constexpr uint8_t k26 = 18;
inline constexpr uint8_t k30 = 20;
inline constexpr uint8_t k32 = 22;
}  // namespace mfd_fonts


// What the pages draw with.
struct MfdDrawing {
  GraphicalSubsystem& d;
  const FontsSubsystem& fonts;
  gdiplus::Graphics* g;

  void Text(float x, float y, uint8_t alignment, uint8_t cell, const char* text, uint32_t colour) const;
  void Wide(float x, float y, uint8_t alignment, uint8_t cell, const char16_t* text, uint32_t colour) const;
};

// The place's font-pair member, the page pen widths (7.5 and 12 on the
// virtual-cockpit texture, else 5 and 8), the shared pen at
// max(MfdPenWidth, 6) with bevel joins, round caps and centred alignment,
// anti-aliased text and no transform.
void SetUpMfdSystemPage(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, uint8_t variant);

// One text of a readout, right-aligned at (x, y).
struct ReadoutPiece {
  char text[16];
  int16_t x;
  int16_t y;
  uint8_t cell;
  uint32_t colour;
};
struct ReadoutPieces {
  ReadoutPiece piece[4];
  int count;
};

// A load fraction as digit, point and two decimals (held to +-9.99; a minus
// sign when negative); "---" in yellow when not valid or not a number.
ReadoutPieces LoadReadout(int16_t x, int16_t y, double value, bool is_valid);
// Two digits with a sign ahead of them, red from 65 degrees C, held to
// +-99.9.
ReadoutPieces BatteryTemperatureReadout(int16_t x, int16_t y, double value);
// Whole volts, "%3d"; "---" in yellow when not valid.
ReadoutPieces AcVoltReadout(int16_t x, int16_t y, double value, bool is_valid);
// Volts as two digits and the point, then the tenths digit in the smaller
// font a little lower; the magnitude, held to 99.9; "---" when not valid.
ReadoutPieces DcVoltReadout(int16_t x, int16_t y, double value, bool is_valid);
void DrawReadout(const MfdDrawing& m, const ReadoutPieces& pieces);

// What one ELECTRICAL page shows, copied from the block once per picture.
struct ElecPageValues {
  double battery_load[3];         // MAIN, AUX, STBY
  double battery_temperature[3];  // degrees C
  double dc_volts[2][3];          // left, right; ESS, MAIN, SEC; 0 while its bus breaker is unpowered
  bool is_dc_valid[2];            // the side's display breaker is in
  double ac_volts[2][3];          // generator 1, 2; phases A, B, C; not below 0
  double ac_load[2][3];           // not below 0
  double apu_load;
  double dc_gen_load[2];
  double tru_load[2];
  bool is_dc_ext_power_on;
  bool is_ac_ext_power_on;
};
ElecPageValues TakeElecPageValues(const ElectricalSystemData& electrics);
void DrawElecPageBody(const MfdDrawing& m, const ElecPageValues& values);

// Two bars of thousandths from x 100 (green at y 30 n + 60, yellow at
// 30 n + 68), held to 0..850 units, under a label at y 30 n + 36. No page
// draws them.
void DrawBarRow(const MfdDrawing& m, const char* label, int row, int32_t value_a, int32_t value_b);
struct BarRowRecord {
  int32_t counter_a;
  int32_t counter_b;
};
void DrawRecordBarRow(const MfdDrawing& m, const char* label, int row, const BarRowRecord* record);
// The bar's right end for a value in thousandths.
int32_t BarEndX(int32_t value);

// The hydraulic and flap values of one strip picture. Pressures are psi, -1
// while not available; quantities percent of full.
struct HydraulicSnapshot {
  double FlapAngle_dgr;
  int32_t PkBrkPress_psi;
  int32_t StbyPress_psi;
  int32_t Sys1Press_psi;
  int32_t Sys2Press_psi;
  int32_t Sys3Press_psi;
  int32_t Sys1Qty_pct;
  int32_t Sys2Qty_pct;
  int32_t Sys3Qty_pct;
  bool is_qty1_valid;
  bool is_qty2_valid;
};
HydraulicSnapshot TakeHydraulicSnapshot(const HydraulicalSystemData& hydraulics, const FlightControlsSystemData& fc);

// Flap degrees to the dial's angle (degrees clockwise from straight up).
double FlapDialAngle(double flap_dgr);
// Where a pointer's tip sits on the 180-unit scales: 4000 psi and 100 percent
// at the top.
float PressurePointerY(int32_t pressure_psi);
float QuantityPointerY(int32_t quantity_pct);
// A table value rounded to the nearest 5 (halves up).
int32_t RoundedToFives(int32_t value);

void DrawFlapDial(const MfdDrawing& m, const HydraulicSnapshot& s);
void DrawHydraulicGauges(const MfdDrawing& m, const HydraulicSnapshot& s);
void DrawHydraulicTable(const MfdDrawing& m, const HydraulicSnapshot& s);

// Surface deflections of one strip picture, degrees, from the flight-control
// computer's indication bytes.
struct SurfaceSnapshot {
  double RudderAngle_dgr;
  double ElevatorLeft_dgr;
  double ElevatorRight_dgr;
  double SpoilerLO_dgr;
  double SpoilerLI_dgr;
  double SpoilerRO_dgr;
  double SpoilerRI_dgr;
};
SurfaceSnapshot TakeSurfaceSnapshot(const FlightControlsSystemData& fc);

void DrawPfcsStrip(const MfdDrawing& m, const SurfaceSnapshot& s);
void DrawPfcsStripCompact(const MfdDrawing& m, const SurfaceSnapshot& s);

template <size_t N>
constexpr int32_t PointCount(const gdiplus::Point (&)[N]) {
  return static_cast<int32_t>(N);
}

// A filled shape turned by the angle about its own origin, then moved to
// the pivot; the transforms are cleared afterwards.
void DrawPointer(const MfdDrawing& m, const gdiplus::Point* points, int32_t count, float angle, float pivot_x,
                 float pivot_y);
