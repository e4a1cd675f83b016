#pragma once
// The navigation format of the multi-function displays (page 6) and the other
// multi-function display pieces drawn by the navigation half of the display
// code. The format is a compositor: it keeps the clip regions of the place it
// draws in, copies every value it shows into NdSnapshot once per picture, sets
// the pen and text state and draws the body (NavFormatBody.cpp).
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}
struct EFIS_MFD_DataType;

inline constexpr uint32_t kNavFormatInterval = 2;  // ticks

inline constexpr int kNdFormatArc = 1;
inline constexpr int kNdFormatPlan = 4;
// A multi-function display's slot is side + 2 x DisplayVariant; the engine
// display, which shows side 0's format on surfaces of its own, has its own
// slots after them, kNdEngineDisplaySlot + DisplayVariant.
inline constexpr int kNdEngineDisplaySlot = 6;
inline constexpr int kNdClipSlotCount = 9;
inline constexpr int32_t kNdClipRegionsBuilt = 12348;  // a slot's marker while its regions exist

// What one picture of the format shows, copied from the blocks once per draw
// so that every element of the picture sees the same values. One record for
// both sides and the engine display: they are drawn one after the other on
// the render thread. Fields a rule leaves alone keep the value of an older
// draw.
struct NdSnapshot {
  const EFIS_MFD_DataType* MfdRecord = nullptr;
  int NdFormat = kNdFormatArc;
  bool HeadingFailed = false;
  float Range_nm = 40;
  bool ShowNearestNavaids = false;
  bool ShowNearestAirports = false;
  int NavSourceKind = 1;  // 0 FMS1, 1 NAV1, 2 NAV2, 3 FMS2
  float Needle = 0;
  bool NeedleAvail = false;
  int ToFrom = 0;  // 1 TO, 2 FROM
  int NavCourse = 0;
  bool Dme1Valid = false;
  float Dme1Distance_nm = 0;
  bool Dme2Valid = false;
  float Dme2Distance_nm = 0;
  bool Brg1Valid = false;
  float Brg1Bearing_dgr = 0;
  int Brg1Kind = 0;  // 1 VOR, 2 ADF, 3 FMS, 4 AUX, 0 none
  bool Brg2Valid = false;
  float Brg2Bearing_dgr = 0;
  int Brg2Kind = 0;
  bool FmsNeedleAvail = false;
  float CrossTrack_nm = 0;
  float MagHeading_dgr = 360;
  float TrueHeading_dgr = 0;
  float HeadingBug_dgr = 0;
  float WDA_dgr = 0;
  float WindSpeed_kts = 0;
  float WindArrow_dgr = 0;
  float GS_kts = 0;
  float TAS_kts = 0;
  bool TasValid = false;  // the side's air-data computer is not failed
  int WxTerrStatus = 10;  // text index of the overlay status; 10 none
  float AntennaTilt_dgr = 0;
  bool StabOff = false;
  uint8_t AttHdgSourceSelector = 0;
  bool TrafficShown = false;
  bool TcasAuto = false;
  int TcasStatus = 0;     // 0 FAIL, 1 TA/RA, 2 TA ONLY, 3 TEST, 4 OFF
  int TcasAltWindow = 1;  // 0 below, 1 normal, 2 above
  uint8_t TcasAbsolute = 0;
  bool TcasTestOk = false;
};

extern NdSnapshot NdSnap;

// The six clip regions of a slot, in device pixels of the slot's surface.
struct NdClipRegions {
  gdi::HRGN ClipCompassBand{};
  gdi::HRGN ClipPlanCircle{};
  gdi::HRGN ClipMapArc{};
  gdi::HRGN ClipWxArc{};
  gdi::HRGN ClipWxSector{};
  gdi::HRGN ClipHeadingLine{};
};

// Per slot: the regions, the viewport extent of the current call and of the
// last rebuild, and the built marker.
struct NdClipSlot {
  NdClipRegions regions;
  gdi::SIZE extent{};
  gdi::SIZE built_extent{};
  int32_t marker = 0;
};
NdClipSlot& NdClipSlotOf(int slot);

// Side 0 or 1's navigation format in the 1002 x 1336 window; the redraw
// interval (always 2). Draws nothing without the drawing object, the fonts or
// the blocks it reads. The engine display draws into its own clip slots.
uint32_t DrawNavFormat(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, uint8_t variant,
                       bool is_engine_display = false);
// Fills NdSnap from the blocks for the side's record.
void TakeNdSnapshot(const EFIS_MFD_DataType& record, uint8_t side);
// Creates the six regions of a slot from its current extent (and resets
// the selected-heading line counters and the weather pictures); frees them
// and clears the marker. Other slots change nothing.
void BuildNdClipRegions(int slot);
void FreeNdClipRegions(int slot);

// The format's elements after the compositor set up: draws one picture from
// NdSnap and the slot's regions; the redraw interval 2.
int DrawNavFormatBody(gdi::HDC dc, gdiplus::Graphics* graphics, const EFIS_MFD_DataType& record, uint8_t side,
                      int slot);
// Sets both sides' selected-heading line counters to 0.
void ResetNdHeadingLineCounters();
// The weather target-alert blink state of the last picture (on or off), and
// its start state (off, never toggled) for tests that run their own clock.
bool NdTargetBlinkOn();
void ResetNdTargetBlink();

// The pen widths of the multi-function and engine-display pages, set by each
// page before it draws (the ELECTRICAL page and the lower strips too).
extern float MfdPenWidth;
extern float MfdWidePenWidth;
