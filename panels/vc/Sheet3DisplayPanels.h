#pragma once
// The display system's controls on the third cockpit sheet: the captain's
// and first officer's EFIS control panels (four held keys and three
// brightness knobs each), the engine and system display panel (engine
// display brightness and five page keys), the two instrument lighting knobs,
// and the row of buttons that open the display popups.
//
// The keys hold 255 in their EFIS byte while pressed; the knobs step 16-bit
// dimmer words and show their value in TooltipBuffer; the popup buttons
// choose the side a popup shows and ask for its window. The EFIS and
// electrical systems read the fields on their next pass.
#include <cstdint>
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

namespace gauge {
struct PixelPoint;
}

// The areas in the order of their table rows.
// side 0 captain's, 1 first officer's: TCAS, WX/TERR, DATA, FORMAT keys,
// then the PFD, MFD and WX/TERR overlay brightness knobs. Any other side
// gives no areas.
std::span<const MouseAreaEntry> EfisControlPanelAreas(int side);
// Engine display brightness, then the ELEC, ENG, FUEL, DOORS and ALL pages.
std::span<const MouseAreaEntry> SystemDisplayPanelAreas();
// Captain's side, then first officer's side.
std::span<const MouseAreaEntry> InstrumentLightingAreas();
// PFD 1, MFD 1, engine display, MFD 2, PFD 2, FMS 1, FMS 2, standby, ARCDU 1,
// ARCDU 2.
std::span<const MouseAreaEntry> PopupButtonAreas();

// A popup button of the same kind that no area of the sheet carries: a left
// or right press asks for host panel window 40.
bool PanelWindow40Button(gauge::PixelPoint* position, uint32_t mouse_flags);
