#pragma once
// The text readouts and messages the engine display's primary page and the
// ENGINE page share: rating modes, bleed, rating percentages, UPTRIM and
// autofeather, fuel flow, NL, fuel quantity and temperature, static air
// temperature, imbalance and icing messages, and on the primary page the
// failure texts and the ground-test results. Both pages draw them with the
// same rules at their own positions (EngineReadoutLayout).
#include <cstdint>

namespace gdiplus {
class Graphics;
}

class GraphicalSubsystem;
class FontsSubsystem;
struct AirSystemData;
struct AirdataSystemData;
struct EFISSystemData;
struct FADECSystemData;
struct FADEC_engines_type;
struct FuelSystemData;
struct PCUSystemData;
struct StallSystemData;

namespace engine_colours {
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kYellow = 0xFEEE62;
inline constexpr uint32_t kRed = 0xFD334E;
inline constexpr uint32_t kCyan = 0x8BFDED;
inline constexpr uint32_t kBlue = 0x0FAAFF;
inline constexpr uint32_t kBlack = 0x000000;
// A band colour of all bits set stands for white.
inline constexpr uint32_t kBandWhite = 0xFFFFFFFF;
}  // namespace engine_colours

// c0 up to t1, c1 up to t2, c2 up to t3, else c3 (each bound inclusive).
uint32_t PickBandColour(double value, double t1, double t2, double t3, uint32_t c0, uint32_t c1, uint32_t c2,
                        uint32_t c3);
// kBandWhite as white, any other colour as it is.
inline uint32_t BandColourToDraw(uint32_t colour) {
  return colour == engine_colours::kBandWhite ? engine_colours::kWhite : colour;
}

// The band colours of the engine values, as both pages draw them (white for
// kBandWhite already taken). The oil colours are the bands alone; the primary
// page adds its own low-value red.
uint32_t TorqueColour(double prop_trq);
uint32_t NhColour(double nh, double nh_limit);
uint32_t PropColour(int32_t prop_rpm);
uint32_t IttColour(double itt, double itt_limit);
uint32_t OilTemperatureColour(double oil_temp, double green_from);
uint32_t OilPressureColour(double oil_press);

// An engine's readings are its FADEC's: while the FADEC has no power they
// are no longer refreshed, and are shown as no data, not as the engine's state.
bool HasFreshReadings(const FADEC_engines_type& e);
inline constexpr char kNoReading[] = "---";

// Rounded to the nearest integer, held to the 32-bit range (0 for NaN).
int32_t RoundedReadout(double value);

// A readout formatted from one integer ("%d", "%+2d", "%3d").
struct ReadoutText {
  char text[16];
};
ReadoutText FormatReadout(const char* format, int32_t value);

// Counters of the messages, shared by both pages: each redraw of either page
// advances them once.
struct EngineMessageCounters {
  uint16_t uptrim;       // redraws UPTRIM has been shown
  uint16_t autofeather;  // redraws A/F ARM has been shown
  uint16_t balance;      // blink phase 0..15 of [BALANCE]
  uint16_t icing;        // inverse ICE DETECTED redraws left; 40 while no ice
};
EngineMessageCounters& EngineMessages();

// Where a text goes: position in the 1002 x 1336 window, alignment
// (0 left, 1 right, 2 centre) and the font pair's cell for the
// virtual-cockpit texture (other places take the pair's second cell).
struct TextSpot {
  int16_t x;
  int16_t y;
  uint8_t alignment;
  uint8_t cell;
};

struct BoxSpot {
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
};

struct EngineReadoutLayout {
  TextSpot rating[2];
  TextSpot bleed[2];
  TextSpot percent[2];
  TextSpot percent_sign[2];
  TextSpot uptrim;
  BoxSpot uptrim_box;
  TextSpot autofeather;
  BoxSpot autofeather_box;
  TextSpot ff_label[2];
  TextSpot ff_unit[2];
  TextSpot ff_value[2];
  TextSpot nl_label[2];
  TextSpot nl_unit[2];
  TextSpot nl_value[2];
  TextSpot fuel_label;
  TextSpot quantity_unit;
  TextSpot fuel_temperature_unit;
  TextSpot air_temperature_unit;
  TextSpot sat_label;
  TextSpot balance;
  TextSpot quantity[2];
  TextSpot fuel_temperature[2];
  TextSpot air_temperature;
  TextSpot ice;
  BoxSpot ice_box;
  TextSpot ref_speed;
  // The primary page's own elements: bleed needs a bleed mode, REDUCED NP
  // LANDING, and the failure and test texts at its foot.
  bool is_primary_page;
};

extern const EngineReadoutLayout kEdPrimaryReadouts;
extern const EngineReadoutLayout kEnginePageReadouts;

// Text at a spot in the spot's font cell for the place (FontFaceSelector).
void DrawCellText(GraphicalSubsystem& drawing, const FontsSubsystem& fonts, gdiplus::Graphics* graphics,
                  const TextSpot& spot, const char* text, uint32_t colour);
void DrawCellText(GraphicalSubsystem& drawing, const FontsSubsystem& fonts, gdiplus::Graphics* graphics,
                  const TextSpot& spot, const char16_t* text, uint32_t colour);

// What an engine page draws with and from.
struct EnginePageInputs {
  GraphicalSubsystem& drawing;
  const FontsSubsystem& fonts;
  gdiplus::Graphics* graphics;
  const FADECSystemData& fadec;
  const PCUSystemData& pcu;
  const FuelSystemData& fuel;
  const StallSystemData& stall;
  const EFISSystemData& efis;
  const AirdataSystemData& air_data;
  const AirSystemData& air;

  void Text(const TextSpot& spot, const char* text, uint32_t colour) const;
  void Text(const TextSpot& spot, const char16_t* text, uint32_t colour) const;
  void Box(const BoxSpot& box, uint32_t colour) const;
};

// NH rounded to tenths, "%5.1f": all but the last character at the whole
// spot, the tenths digit in the small cell at its own spot.
void DrawTenthsReadout(const EnginePageInputs& in, double value, const TextSpot& whole, const TextSpot& tenths,
                       uint32_t colour);

// Rating modes, BLEED, rating percentages, UPTRIM, REDUCED NP LANDING (primary
// page) and A/F ARM or A/F SELECT.
void DrawEngineUpperTexts(const EnginePageInputs& in, const EngineReadoutLayout& layout);
// FF with its unit and values.
void DrawFuelFlowTexts(const EnginePageInputs& in, const EngineReadoutLayout& layout);
// NL, fuel, [BALANCE], quantities and temperatures, air temperature, ICE
// DETECTED, [INCR REF SPEED]; on the primary page then POWERPLANT, the
// air-data flags, AVIONIC and the autofeather and overspeed-governor tests.
void DrawEngineLowerTexts(const EnginePageInputs& in, const EngineReadoutLayout& layout);
