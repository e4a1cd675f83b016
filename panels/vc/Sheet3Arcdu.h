#pragma once
// The two audio and radio control display units on the third cockpit sheet,
// 37 controls each: eight side keys, the ATC IDENT button, twelve panel
// pushbuttons, the two concentric tuning knobs and fourteen volume knobs.
// Every control writes one input field of its unit's record in the EFIS
// block (IDENT one byte of the Nav block), which the radio-control and audio
// logic take and clear on their next passes.
//
// Side key R4 is held (8 while pressed, 0 at the release): the radio logic
// tells a long press from a short one by how long the code stays. ARCDU 1's
// tuning knobs also turn the knobs of the 3-D cockpit (the pedestal's radio 1
// turn counters); ARCDU 2's have none.
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

inline constexpr int kSheet3ArcduControlCount = 37;  // per unit

// The controls of unit 0 (ARCDU 1) or 1 (ARCDU 2) in table order: side keys
// L1 to R4, IDENT, pushbuttons 1 to 12, outer and inner tuning knob, volume
// knobs VHF1, VORILS1, SPKR, VHF2, VORILS2, MKR, HF, AUX1, AUX2, DME1, ADF1,
// SERV_INT, DME2, ADF2. Any other unit gives no areas.
std::span<const MouseAreaEntry> ArcduControlAreas(int unit);
