#pragma once
// The primary flight display format: one picture of the 1002 x 1336 window
// for one pilot's side, composed of its elements in a fixed order.
//
// Every value the elements show is copied from the blocks once per picture
// into PfdSnapshot, so all elements of a picture see one set of values while
// the worker threads keep writing the blocks. The snapshot is one record for
// every PFD picture (both sides, every place, the MFD's PFD page); the
// readout filters and the minimums timers are kept per side (PfdSideFilters)
// and copied into it, so that two sides on different air-data computers never
// pull one readout between them.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Font;
class Graphics;
}  // namespace gdiplus

struct EFIS_PFD_DataType;

inline constexpr uint32_t kPfdFormatInterval = 1;  // ticks
inline constexpr int kPfdClipSlotCount = 6;       // side + 2 x DisplayVariant

// The attitude sphere the attitude, deviation and flight-director elements
// are drawn about (logical units).
inline constexpr float kSphereCentreX = 417;
inline constexpr float kSphereCentreY = 460;
inline constexpr float kSphereRadius = 254;

// Angles in degrees, speeds kt, altitudes ft.
struct PfdSnapshot {
  const EFIS_PFD_DataType* PfdRecord = nullptr;
  float IAS_kts = 0;  // rate-limited
  uint8_t VSpeedValid = 0;
  uint8_t HdgValid = 0;
  uint8_t AttValid = 0;
  float BaroCorrection = 0;  // hPa
  float Bank_dgr = 0;        // positive: turned clockwise on the screen
  float Pitch_dgr = 0;       // positive: the horizon moves up the screen
  float VSpeed = 0;          // ft/min
  double SlipFilter = 0;     // filtered lateral acceleration, -20..20
  float RadioAltitude_ft = 0;
  uint8_t RadioAltitudeValid = 0;  // the side's radio altimeter is powered and out of test
  int32_t DH_ft = 0;
  int32_t MDA_ft = 0;
  uint8_t DhAlert = 0;
  uint8_t MdaAlert = 0;
  uint8_t AdcFail = 0;
  float SpeedTrend_kts = 0;  // -25..25
  int32_t V1_kts = 0;
  int32_t VR_kts = 0;
  int32_t V2_kts = 0;
  uint8_t V1Shown = 0;
  uint8_t VRShown = 0;
  uint8_t V2Shown = 0;
  int32_t Ref1_kts = 0;
  int32_t Ref2_kts = 0;
  int32_t SpeedBugEdit = 0;      // non-zero while the side's speed bugs are being set
  int32_t SpeedBugSelector = 0;  // 0 V1, 1 VR, 2 V2, 3 reference 1, 4 reference 2
  int32_t IasTarget_kts = 0;     // 0 without an IAS mode
  float Altitude_ft = 0;         // rate-limited
  float SelectedAltitude_ft = 0;
  float MagHeading_dgr = 0;  // 0 is shown as 360
  float HeadingBug_dgr = 0;
  float NavCourse = 0;
  uint8_t NavTypeFlag = 0;
  float WDA_dgr = 0;
  int32_t VsTarget = 0;  // ft/min; 99999 without a VS mode
  const char* Brg1Text = "";
  const char* Brg2Text = "";
  uint8_t Brg1Valid = 0;
  uint8_t Brg2Valid = 0;
  float Brg1Bearing_dgr = 0;
  float Brg2Bearing_dgr = 0;
  uint8_t Dme1Valid = 0;
  float Dme1Distance_nm = 0;
  uint8_t Dme1Hold = 0;
  uint8_t Dme2Valid = 0;
  float Dme2Distance_nm = 0;
  uint8_t Dme2Hold = 0;
  float SlaveError = 0;  // -1..1
  const char* NavSourceText = "";
  float NavFrequency_MHz = 0;
  uint8_t NeedleAvail = 0;
  float Needle = 0;
  uint8_t GsAvail = 0;
  float GsNeedle = 0;
  uint8_t IlsWithoutGs = 0;
  uint8_t VerticalSourceTuned = 0;
  uint8_t ToFrom = 0;  // 1 TO, 2 FROM
  uint8_t NavDmeValid = 0;
  float NavDmeDistance_nm = 0;
  uint8_t NavDmeHold = 0;
  uint8_t SameNavSource = 0;
  uint8_t FmsSource = 0;
  uint8_t RnavPhase = 0;  // 1 terminal, 2 approach
  uint8_t FmsWptAlert = 0;
  uint8_t FmsVertAlert = 0;
  uint8_t FmsMsg = 0;
  uint8_t FmsXtk = 0;
  uint8_t FmsGpsInteg = 0;
  uint8_t AdcSourceSelector = 0;
  uint8_t AttHdgSourceSelector = 0;
  uint8_t AlignShown = 0;
  // What the heading, deviation and vertical-speed elements need beyond the
  // values above, taken with them.
  char NavIdent[8] = {};            // the NAV source's identifier (an FMS source's waypoint)
  uint8_t LocalizerScale = 0;       // the NAV source is a localizer: the lateral scale is drawn
  uint8_t DriftShown = 0;           // the side's FMS has a started IRS or GPS
  uint8_t DgMode = 0;               // the side's AHRS runs as a free directional gyro
  uint8_t TcasVsColors[20] = {};    // 0 none, 1 green, other red; index k: 500 k - 5000 ft/min up
  uint8_t TcasMode = 0xFF;          // 0 standby, 1 TA only, 2 TA/RA; 0xFF without TCAS
  uint8_t TcasTestActive = 0;
  uint8_t TcasAdvisoryState = 0;    // 2: resolution advisory
  uint8_t BlinkPhase = 0;
  uint32_t BlinkTick = 0;
};

PfdSnapshot& PfdSnapshotData();

// What one side's pictures carry over to its next picture.
struct PfdSideFilters {
  float IAS_kts = 0;
  uint32_t IasTick = 0;  // tick of the picture that last moved IAS_kts
  float Altitude_ft = 0;
  double SlipFilter = 0;
  uint8_t DhAlert = 0;
  uint8_t MdaAlert = 0;
  uint32_t DhAlertStart = 0;  // tick
  uint32_t MdaAlertStart = 0;
};
// Side 0 or 1 (any other value: side 1).
PfdSideFilters& PfdFilters(int side);

// Per picture: the face of each font pair (0 the texture's, 1 the generic
// one) and the element pen widths.
extern uint8_t UseGenericFace;
extern float PfdPenWidth;
extern float PfdWidePenWidth;

// Draws side 0 or 1's PFD into the 1002 x 1336 window of the context;
// returns the redraw interval.
uint32_t DrawPfdFormat(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, uint8_t variant);
// Fills the snapshot for the side from the blocks of DisplayBlocks().
void TakePfdSnapshot(const EFIS_PFD_DataType& record, uint8_t side);

enum PfdClipRegion : int {
  ClipSphere,
  ClipLadder,
  ClipLadderLowAltitude,
  ClipSpeedTape,
  ClipSpeedDrum,
  ClipAltitudeTape,
  ClipAltitudeDrum,
  kPfdClipRegionCount
};
// The radio-altitude box under the sphere holds the readout below 2,500 ft and
// the failure flag whenever the radio altimeter is not valid; the ladder and
// the flight director are clipped out of it while it is in use.
inline constexpr float kRadioReadoutCeiling_ft = 2500;
inline bool RadioAltitudeBoxInUse(const PfdSnapshot& s) {
  return !s.RadioAltitudeValid || s.RadioAltitude_ft <= kRadioReadoutCeiling_ft;
}

inline constexpr int32_t kPfdClipBuilt = 12345;
inline constexpr int kPfdClipSlotTableSize = 8;

// A slot's regions in device pixels, built for one viewport size.
struct PfdClipSlot {
  gdi::HRGN regions[kPfdClipRegionCount]{};
  int32_t marker = 0;  // kPfdClipBuilt while the regions exist
  gdi::SIZE built{};   // the viewport size they were built for
  gdi::SIZE current{}; // the viewport size of the latest picture
};
PfdClipSlot& PfdClipRegions(int slot);

// Builds the slot's regions for its current size; an out-of-range slot
// builds nothing.
void BuildPfdClipRegions(int slot);
// Frees the clip regions of a slot and marks it to be rebuilt.
void FreePfdClipRegions(int slot);
// Clips the graphics to a region of the slot; a region that failed to build
// leaves the graphics unclipped.
void ClipPfd(gdiplus::Graphics* graphics, int slot, PfdClipRegion region);

// The one-line message of the picture, written by the elements and drawn
// and emptied last.
inline constexpr int kPfdMessageLength = 128;
extern char16_t PfdMessage[kPfdMessageLength];
void SetPfdMessage(const char16_t* text);
void DrawPfdMessage(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);

// The GDI+ font of a pair (its even cell) in this picture's face; null
// without the font table.
const gdiplus::Font* PfdFont(int pair_cell);
