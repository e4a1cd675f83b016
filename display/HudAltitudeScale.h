#pragma once

// The HUD's altitude group on the right: moving altitude scale with a
// drum-style readout, selected-altitude and MDA bugs, the selected altitude
// above the scale, the barometric setting, the vertical speed with its arrow,
// the MDA and DH values and the air-data source.
namespace hud {

void DrawHudAltitudeGroup();
void DrawHudAltitudeTape();
void DrawHudAltitudeScale();
void DrawHudAltitudeReadout();
void DrawHudSelectedAltitude();
void DrawHudBaroSetting();
void DrawHudMdaValue();
void DrawHudVerticalSpeed();
// Whether the DH value was drawn.
bool DrawHudDhValue();
void DrawHudAdcSource();

}  // namespace hud
