#pragma once
// The screens of the two audio and radio control display units (ARCDUs):
// 200 x 200 windows split by lines into a left and a right column (x = 100)
// and four rows (y = 50, 100, 150), with the side keys 1..4 down the left and
// 5..8 down the right; a page field takes the number of the key beside it.
//
// The page machine and the keys belong to the EFIS system, which keeps each
// unit's state in EFISdata_->ARCDUs[n]; this side only reads. Every draw first
// copies all the values its picture shows into the snapshot, so one picture
// is drawn from one set of values although the worker threads write the
// blocks without locks. The snapshot also carries what lives across draws:
// the blink phase of each unit and the two ADF test timers of each receiver.
//
// Redraw bookkeeping: one interval per unit and a last-draw tick per slot
// (0 virtual-cockpit sheet 3, 1 and 2 the two-dimensional panels, 3 the
// popup) in the unit's part of DisplayRedrawTable. Until its first picture a
// unit's interval is 0, so it is due on every call.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}
struct AirdataSystemData;
struct DisplayGraphics;
struct DisplaySurface;
struct EFISSystemData;
struct NavSystemData;
class FontsSubsystem;
class GraphicalSubsystem;

inline constexpr uint8_t kArcduSlotCount = 4;
// Every page and the self test ask to be redrawn after 4 ticks.
inline constexpr uint32_t kArcduPageInterval = 4;

struct ArcduSnapshot {
  struct Com {
    uint32_t active;   // kHz, 118000 = 118.000 MHz
    uint32_t standby;  // kHz
    uint8_t squelchOff, tx, rx, volume, on;
  };
  struct Nav {
    uint16_t active;   // 10 kHz units
    uint16_t standby;  // the held DME's frequency during DME hold
    uint8_t dmeHold;
    uint8_t stationKnown;  // the tuned source has a station position
    uint8_t volume, on, dmeVolume, dmeOn;
    uint8_t markerSensitivity, fmsAutoTune;
  };
  struct Adf {
    uint16_t active, standby;  // 0.1 kHz units
    uint8_t ant, bfo, test, volume, on, wholeKhz;
  };

  // Copied at every draw.
  uint8_t selectedField, blinkingField, micSource, emer, dimBrt, fmsTune;
  Com com[3];
  uint8_t sbyCtl;
  Nav nav[2];
  Adf adf[2];
  uint8_t mkrVolume, mkrOn, servIntVolume, servIntOn, spkrVolume, spkrOn;
  uint8_t tcasAltitudeMode, tcasRangeMode, tcasMode, tcasTest;
  uint8_t atcUnit;
  // Kept from the last draw whose ATC unit was 0 or 1.
  uint16_t atcActiveCode;
  uint8_t atcMode, atcAltSource, atcIdent;
  uint16_t atcStandbyCode;

  // Carried across draws.
  uint8_t blinkPhase[2];
  uint32_t lastToggle[2];
  uint8_t adfOkTimer[2];
  uint8_t adfFailTimer[2];
};

// The module's one snapshot (render thread only) and its start state.
ArcduSnapshot& ArcduSnapshotState();
void ResetArcduSnapshot();

// What the page routines draw with: the drawing object, the fonts, the target
// graphics, the EFIS block, the unit and its snapshot, and the two blocks the
// detail pages read at draw time (either may be null: nothing of it shown).
struct ArcduCanvas {
  GraphicalSubsystem& drawing;
  const FontsSubsystem* fonts;
  gdiplus::Graphics* graphics;
  const EFISSystemData& efis;
  const ArcduSnapshot& snapshot;
  uint8_t unit;
  const AirdataSystemData* airData;
  const NavSystemData* nav;
};

// Due tests of a slot; false without the drawing object or one of the blocks
// the pages read, or for a slot beyond 3.
bool IsArcdu1RedrawDue(uint8_t slot);
bool IsArcdu2RedrawDue(uint8_t slot);

// The entries of unit 0 / 1; true when they drew. The picture is cleared (the
// surface's pixels, or the window filled black); a unit that is off, or whose
// display flags ask for neither the picture (bit 0) nor the self test (bit 5),
// stays black and keeps its interval.
bool RenderArcduUnit(uint8_t unit, gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t slot,
                     uint8_t variant);

// Snapshot, then the unit's page 1..10 (another page number draws nothing);
// returns the interval, 4.
uint32_t DrawArcduPage(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit, uint8_t variant);
// "TEST" "IN" "PROGRESS"; returns 4.
uint32_t DrawArcduSelfTest(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit, uint8_t variant);
// Copies the unit's values and steps the ADF test timers and the unit's
// blink phase; needs the EFIS, Audio, Nav, TCAS and FMC blocks.
void TakeArcduSnapshot(uint8_t unit);

// The two cells at the bottom of every page: the audio cell (lower left) and
// the ATC field (lower right).
void DrawArcduSideLabels(const ArcduCanvas& c);
void DrawArcduAtcField(const ArcduCanvas& c, bool selected);

// The radio fields at the origin (x0, y0), one pixel below the top left of
// their cell. Selected: the tuning knobs edit its standby value (cyan box);
// highlighted: its label is drawn black on white.
void DrawArcduComField(const ArcduCanvas& c, int radio, int32_t x0, int32_t y0, bool selected, bool highlighted);
void DrawArcduNavField(const ArcduCanvas& c, int radio, int32_t x0, int32_t y0, bool selected, bool highlighted);
void DrawArcduAdfField(const ArcduCanvas& c, int radio, int32_t x0, int32_t y0, bool selected, bool highlighted);
// A volume bar 4 x 30 at (x, y), filled from the bottom; green when on.
void DrawArcduVolumeBar(const ArcduCanvas& c, int32_t x, int32_t y, uint8_t volume, bool active);

void DrawArcduMainPage(const ArcduCanvas& c);
void DrawArcduAudioPage(const ArcduCanvas& c);
void DrawArcduTcasAtcPage(const ArcduCanvas& c);
void DrawArcduComPage(const ArcduCanvas& c, int radio);
void DrawArcduAdfPage(const ArcduCanvas& c, int radio);
void DrawArcduNavPage(const ArcduCanvas& c, int radio);
void DrawArcduChannelPage(const ArcduCanvas& c);
// Preset k (1..8) of a radio kind (0..5 as radio_channel_editing) at its row.
void DrawArcduChannelRow(const ArcduCanvas& c, int k, uint16_t value, int kind, bool selected);
