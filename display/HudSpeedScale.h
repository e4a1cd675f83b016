#pragma once

// The HUD's speed group on the left: moving speed scale with a rolling-digit
// readout, low- and high-speed bands, selected-speed bug, speed trend arrow,
// V1/VR/V2 bugs with their list, the two reference speed bugs with their
// list, and the ground speed readout.
namespace hud {

void DrawHudSpeedGroup();
void DrawHudSpeedTapeFrame();
void DrawHudSpeedTape();
void DrawHudSpeedReadout();
void DrawHudRefSpeedBugs();
void DrawHudRefSpeedList();
void DrawHudVSpeedBugs();
void DrawHudVSpeedList();
void DrawHudSpeedTargetBug();
void DrawHudSpeedTrend();
void DrawHudOverspeedBand();
void DrawHudStallBand();
void DrawHudGroundSpeed();

// fmod as the scales compute it: (a / m + 1e-7 - trunc(a / m)) x m in
// single precision, so that a value a hair below a multiple counts as on it.
double HudScaleFmod(double a, double m);

}  // namespace hud
