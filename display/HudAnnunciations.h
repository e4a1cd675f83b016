#pragma once

// The HUD's annunciation group: autopilot flight modes, HGS modes, autopilot
// and yaw damper status, the navigation data block, the glideslope scale,
// runway entries, runway remaining and outline, the IDLE and LDG ATT cues
// and the wind arrow.
namespace hud {

void DrawHudModeGroup();

}  // namespace hud
