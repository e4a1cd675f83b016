#pragma once
// The small PFD elements: flight-director bars, source flags, flight-mode
// annunciator with its messages, marker beacon, DME readouts, FMS alerts.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

void DrawFlightDirector(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, int slot);
void DrawSourceAnnunciations(gdi::HDC dc, gdiplus::Graphics* graphics);
void DrawFlightModeAnnunciator(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);
void DrawMarkerBeacon(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);
void DrawDmeReadouts(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);
// Whether a DME distance reads in tenths: below 100 NM once rounded to the
// tenth the readout prints, so that 99.95 NM and more read in whole miles
// (100) and never as tenths with three whole digits.
bool DmeReadsTenths(float distance_nm);
// The PFD's DME readout as text: in tenths, the whole miles and the tenth
// digit apart (drawn with the point between them, the tenth in a smaller
// face); from 99.95 NM the whole miles alone; "---" while the distance is not
// valid.
struct DmeReadoutText {
  bool in_tenths = false;
  char whole[32] = {};
  char tenth[2] = {};
};
DmeReadoutText FormatDmeReadout(bool is_valid, float distance_nm);
void DrawFmsAlerts(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);
