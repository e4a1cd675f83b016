#pragma once

// The HUD's attitude group: roll scale with bank pointer and slip, horizon
// with heading marks, selected-heading and course marks, pitch ladder with
// recovery chevrons, the unusual-attitude variants (compressed ladder; round
// attitude display with ground lines), glidepath line, deviation lines,
// pitch-limit bar and the aircraft reference; then, in the primary mode in
// flight, the compass rose. Draws on the HUD frame's canvas and state.
namespace hud {

void DrawHudAttitudeGroup();
void DrawHudRollScale();
void DrawHudHorizonAndLadder();
// ref_y: the reference point's y; pitch_offset: pitch x k.
void DrawHudGlidepathLine(double ref_y, double pitch_offset);
// Whole numbers: the reference y and trunc(pitch x k).
void DrawHudDeviationLines(int ref_y, int pitch_offset);
void DrawHudPitchLimitBar(int ref_y, int pitch_offset);
void DrawHudAircraftReference();

}  // namespace hud
