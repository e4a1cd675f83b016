#pragma once
// The two FMS control-display unit keypads of the forward centre console
// (CDU 1 left for FMS unit 1, CDU 2 right for unit 2) and the click areas
// over their screens, which open the FMS popup on that unit. Host thread.
#include <cstdint>
#include <span>

#include "panels/2d/PanelFrame.h"

inline constexpr int kCduKeypadKeys = 63;
// The 126 key areas, CDU 1's keys then CDU 2's in the key table's order. A
// press writes the key's code into the unit's key byte (a release or the
// pointer leaving writes nothing); every call posts the key click at the
// centre console forward.
std::span<const PanelClickArea> CduKeypadAreas();
// The two screen areas, CDU 1 then CDU 2.
std::span<const PanelClickArea> CduScreenAreas();
