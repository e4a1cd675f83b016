#pragma once
#include <string>

// The HUD's annunciation group: autopilot flight modes, HGS modes, autopilot
// and yaw damper status, the navigation data block, the glideslope scale,
// runway entries, runway remaining and outline, the IDLE and LDG ATT cues
// and the wind arrow.
namespace hud {

void DrawHudModeGroup();
void DrawHudFlightModes();
void DrawHudHgsModes();
void DrawHudAutopilotStatus();
void DrawHudCourse();
void DrawHudNavSource();
void DrawHudDme();
void DrawHudMarker();
void DrawHudGlideslopeScale();
void DrawHudMessageFlag();
void DrawHudRunwayLengthEntry();
void DrawHudRunwayElevationEntry();
void DrawHudRunwayRemaining();
void DrawHudRunwayOutline();
void DrawHudIdleCue();
void DrawHudLandingAttitude();
void DrawHudWind();

// The flight mode texts of this frame's blocks.
std::string HudActiveLateralText();
std::string HudActiveVerticalText();
std::string HudArmedLateralText();
std::string HudArmedVerticalText();

}  // namespace hud
