#pragma once
#include <cstdint>
#include <initializer_list>

class VectorCanvas;
struct HUDOutputType;
struct NavSourceType;

// The head-up display's frame: the draw callback of the auxiliary render
// worker, the per-frame snapshot, the world and constants every symbol group
// shares, and the rule by which the HGS modes show or hide each symbol.
//
// HUD world: origin at the picture's centre, x right, y down, one unit per
// pixel of the 1022 x 613 element picture (about x -511..511, y -306.5..306.5).

namespace hud {

// Aircraft reference: horizon, ladder, roll scale and flight path are placed from it.
inline constexpr double kRefX = 0;
inline constexpr double kRefY = -58;
inline constexpr double kHeadingScale = 31.5;  // units per degree of heading
inline constexpr double kDegPerRad = 57.29577951308232;
inline constexpr uint32_t kHudGreen = 0x4FFF31;
inline constexpr uint32_t kBlanking = 0x000000;  // FillPath draws it opaque black
inline constexpr uint32_t kDiagnosticRed = 0xFD334E;
inline constexpr uint32_t kDiagnosticBlue = 0x0FAAFF;
inline constexpr const char* kNormalFace = "KVZHUDfont_normal";
inline constexpr const char* kLargeFace = "KVZHUDfont_large";
inline constexpr double kLineWidth = 2;
inline constexpr double kTextHeight = 20;

// Mode numbers of HUDActiveMode.
inline constexpr uint8_t kModePri = 0;
inline constexpr uint8_t kModeImc = 1;
inline constexpr uint8_t kModeVmc = 2;
inline constexpr uint8_t kModeClr = 3;

// The HGS block's fields under the names the HUD symbology uses.
bool HUDOn(const HUDOutputType& out);
bool TOActive(const HUDOutputType& out);
// The bank excursion beyond 55 degrees: the round attitude display.
bool UnusualAttitudeRoll(const HUDOutputType& out);
bool HUDApproachWarning(const HUDOutputType& out);
bool HUDTOWarning(const HUDOutputType& out);
// The roll-out modes, by their places in the output record: armed is the
// AIII-airborne byte, active the AIII-roll-out byte; the caution is the
// annunciator byte between the roll-out and take-off guidance annunciators.
bool RolloutArmed(const HUDOutputType& out);
bool RolloutActive(const HUDOutputType& out);
bool HUDRolloutCaution(const HUDOutputType& out);

struct HudFrameSnapshot {
  double pitch = 0;     // deg, nose down positive (the flight model record's sign)
  double bank = 0;      // deg
  double heading = 0;   // deg, magnetic
  double airspeed = 30;  // kt, at least 30
  const NavSourceType* nav_source = nullptr;  // never null while a frame draws
};

// Values the groups hand to one another, kept between frames.
struct HudGroupValues {
  double horizon_y = 157;
  double path_x = 0;
  double path_y = 0;
  double path_y_77 = 157;  // flight path y + 77, read by the next frame's compass rose
  double attitude_clip_bottom = 152;
  double course_offset = 0;
  double v1 = -1, vr = -1, v2 = -1, ref1 = -1, ref2 = -1;
  double list_top_y = 143;
  double altitude = 0, selected_altitude = 0, mda = 0, dh = 0;
  // Flight path group.
  double accel_smoothed = 0;
  bool is_slip_shown = false;
  bool is_lateral_arrow_shown = false;
  bool is_mda_latched = false;
  uint32_t mda_stamp = 0;
  bool is_dh_latched = false;
  uint32_t dh_stamp = 0;
  uint32_t warning_stamp = 0;
  // Speed group.
  bool is_trend_shown = false;
  // Altitude group: the DH last seen in the timed modes (-1 outside) and when it changed.
  double dh_value_last = -1;
  uint32_t dh_value_stamp = 0;
  // Mode group.
  uint8_t last_lat_changed = 0, last_vert_changed = 0;
  uint32_t lat_flash_stamp = 0, vert_flash_stamp = 0;
  int32_t last_rwy_length = 0, last_rwy_elevation = 0;
  uint32_t rwy_length_stamp = 0, rwy_elevation_stamp = 0;
  uint32_t touchdown_stamp = 0;
};

struct HudFrameState {
  VectorCanvas* canvas = nullptr;
  uint8_t* drawn = nullptr;  // the sheet's byte: 1 while a finished picture waits
  int32_t normal_font = -1;
  int32_t large_font = -1;
  uint32_t colour = 0;
  double pitch_scale = 31.5;  // k, units per degree of pitch
  uint32_t tick = 0;          // tick count of this frame
  HudFrameSnapshot snapshot;
  HudGroupValues values;
  int64_t timer_start = 0;
  double smoothed_frame_s = 0;
  bool has_frame_time = false;
};

HudFrameState& Hud();
// Back to the load-time state; the attached canvas and drawn byte stay.
void ResetHudState();

// Visibility selectors s1..s7 as a bit mask (bit n-1 for sn).
bool HudVisible(const HUDOutputType& out, bool s1, bool s2, bool s3, bool s4, bool s5, bool s6, bool s7);
bool HudVisibleIn(const HUDOutputType& out, std::initializer_list<int> selectors);
// The same test on the current HGS block; false without one.
bool HudVisibleIn(std::initializer_list<int> selectors);

// Drawing helpers shared by the groups; all work on Hud().canvas.
void AddClipRectangle(double x1, double y1, double x2, double y2);
// A polyline through the points, added to the current (batched) path.
void AddPolyline(std::initializer_list<double> xy);
// Transform: rotation by degrees about the aircraft reference point.
void RotateAboutReference(double degrees);
// (x, y) turned by degrees about the reference point, as the canvas turns.
void TurnAboutReference(double degrees, double& x, double& y);
// a - b with both in 0..360, the result in -180..180.
double WrappedDifference(double a, double b);
void SelectNormalFont();
void SelectLargeFont();
// Text in the HUD's colour; a whole number as "%d" of its saturated value.
void HudText(double x, double y, const char* text, int alignment);
void HudIntText(double x, double y, double value, int alignment);
// A tape's frame: its top and bottom edges from x_left to x_right and its
// scale line at x_line between them.
void DrawHudTapeFrame(double x_left, double x_right, double x_line, double top, double bottom);
// A readout's box: blanked, outlined, and its pointer's double line at
// y 11 and 12 from x1 to x2.
void DrawHudReadoutBox(const double* box, int32_t box_bytes, double x1, double x2);

void AddHudFonts();
void TakeHudSnapshot();
void StartHudFrameTimer();
double HudFrameSeconds();
void DrawHudFrameTime(double seconds);
void DrawHudTestGrid();

}  // namespace hud

// Attaches the sheet's canvas over its HUD element picture and its drawn byte
// (null detaches); the fonts are added again on the next frame.
void AttachHudCanvas(VectorCanvas* canvas, uint8_t* drawn);
// The auxiliary render worker's draw callback: one HUD picture when the
// previous one has been taken (drawn byte clear), then the drawn byte set.
void RenderHud();
