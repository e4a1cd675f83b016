#pragma once

// The HUD's flight path group: places the flight path symbol (drift sideways,
// flight path angle up and down, both turned with the bank) and draws it or
// the fixed take-off symbol, the guidance and flare cues, and the symbols
// that travel with it: acceleration caret, speed error tape, slip trapezoid,
// airspeed and altitude digits, radio altitude, MDA and DH alerts, flare
// crosses, lateral deviation arrow, expanded localizer and the flashing
// approach and take-off warnings. The last group of a frame.
namespace hud {

void DrawHudPathGroup();
void PlaceHudFlightPath();
void DrawHudFlightPathSymbol();
void DrawHudTakeoffPathSymbol();
void DrawHudAccelerationCaret();
void DrawHudSpeedErrorTape();
void DrawHudFpvSlip();
void DrawHudPathAirspeed();
void DrawHudPathAltitude();
void DrawHudFlareCue();
void DrawHudFlareCrosses();
void DrawHudLateralDeviationArrow();
void DrawHudExpandedLocalizer();
void DrawHudWarnings();
void DrawHudRadioAltitudeDigits();
void DrawHudMdaAlert();
void DrawHudDhAlert();

// The radio altitude as the digits show it: rounded down to 10 ft above
// 200 ft, to 5 ft at or below.
double HudRadioAltitudeShown(double radio_altitude_ft);

}  // namespace hud
