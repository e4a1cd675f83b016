#pragma once
// The integrated standby instrument: a 200 x 196 window with the attitude
// sphere, pitch ladder, bank scale and slip indicator in the middle, the
// airspeed tape on the left, the altitude tape and its rolling readout on
// the right and the standby barometric setting in hPa (top) and inches of
// mercury (bottom). After a long power interruption it shows its start page,
// then the aircraft symbol and the tapes with an "ALIGNING" countdown, and
// the sphere once the EFIS block's alignment count reaches 0.
//
// Drawn on the display render thread only, for three places (DisplayVariant
// 0 virtual cockpit, 1 both two-dimensional main panels, 2 the popup), each
// with its own cells of the standby row of DisplayRedrawTable and its own
// clip regions. The filtered values are shared by all places: every redraw
// of any place advances the filters by one step.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

struct DisplayGraphics;
struct DisplaySurface;

inline constexpr uint32_t kStbyRedrawInterval = 4;  // ticks
inline constexpr int kStbyClipRegionCount = 4;

// The values the picture is drawn from, refreshed at the start of every
// redraw.
struct StbyDerivedValues {
  float pitch_dgr = 5.0f;          // nose up positive
  float bank_dgr = 5.0f;           // right wing down negative, as the sphere turns
  float airspeed_kt = 0.0f;        // smoothed under pitot icing, never below 30
  float altitude_ft = 0.0f;        // barometric, corrected for the standby setting
  float slip = 0.0f;               // smoothed lateral acceleration, scaled
  float baro_setting_hpa = 1013.0f;  // smoothed towards the standby setting
  uint32_t baro_setting_tick = 0;    // tick of the last smoothing step (airspeed and setting)
  bool baro_setting_stepped = false;  // a smoothing step has been taken since the load
  double baro_correction_ft = 0.0;
  double correction_setting_hpa = 0.0;  // the smoothed setting the correction was computed for
  int32_t max_speed_kt = 240;
  uint8_t align_count = 0;  // low byte of the EFIS block's countdown
};

// Module-wide, from load to unload.
StbyDerivedValues& StbyDerived();

// The clip regions of one place, built at its first redraw and rebuilt when
// the viewport extent changes.
struct StbyClipSet {
  gdi::HRGN regions[kStbyClipRegionCount];  // attitude, pitch scale, altitude readout, altitude tape
  gdi::SIZE viewport;                       // the extent they were built for
  int32_t built;                            // kStbyRegionsBuilt once they exist
};
inline constexpr int32_t kStbyRegionsBuilt = 12345;

// The set of a place; null for a variant beyond 2.
StbyClipSet* StbyClipSetOf(uint8_t variant);

// The due test on the variant's standby cells: elapsed ticks at least the
// interval shifted by VECTOR_RATE and no entry drawing. False without the
// drawing object or the EFIS block, or for a variant beyond 2.
bool IsStbyRedrawDue(uint8_t variant);

// The entry: when due, clears the picture (the surface's pixels, or the
// window through the context), draws the instrument when the standby is
// powered (its interval is then recorded), records the tick as the last draw
// and returns true. Unpowered, the picture stays black.
bool RenderStandbyInstrument(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);

// The whole picture on a cleared window; returns the redraw interval in
// ticks. The caller has set the brightness.
uint32_t DrawStbyInstrument(gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant);
void DrawStbyStartPage(DisplayGraphics* graphics);

// Builds the four regions of the variant for the given viewport extent
// (device units), scaling logical corners with integer arithmetic.
void BuildStbyClipRegions(uint8_t variant, gdi::SIZE viewport);
// Deletes them and marks the set unbuilt; nothing for a set not built.
void FreeStbyClipRegions(uint8_t variant);
