#pragma once

// The HUD's compass rose in the primary mode in flight: rose with labels,
// lubber mark, drift marker, selected-heading bug, course arrow with
// deviation bar, dots and to/from triangle, and the "HDG" readout. The rose
// moves down when the horizon or the flight path symbol comes low, and sets
// the lower edge of the attitude clip box for the next symbols.
namespace hud {

void DrawHudSelectedHeading();
void DrawHudCompassRose();

}  // namespace hud
