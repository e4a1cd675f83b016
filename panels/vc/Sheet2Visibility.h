#pragma once
// The lamp pass of the second virtual-cockpit sheet, in two halves: each
// shows a lamp element while the block byte behind it is not 0 (for the
// autopilot and yaw-damper engage lamps: while its side's bit is set) and
// hides it otherwise, writing the element's flag only when the byte changed
// since the previous pass. Each half then counts down the held buttons the
// sheet's handlers left, releasing the block inputs they hold. Host thread.
#include <cstdint>

struct EGPWSSystemData;
struct ElectricalSystemData;
namespace gauge {
struct ElementHeader;
}

// The 36 glareshield entries, then the EGPWS test and inhibit countdowns.
void UpdateVCSheet2ElementsB(gauge::ElementHeader* first);
// The 71 overhead and pedestal entries, then the engine-start and APU-start
// countdowns.
void UpdateVCSheet2Elements(gauge::ElementHeader* first);

inline constexpr int kVCSheet2FirstHalfEntries = 36;
inline constexpr int kVCSheet2SecondHalfEntries = 71;

// The landing-flaps override lamp: the advisory brightness while the
// override is on or the advisory lamps are tested, 0 without power on its
// breaker (avionics grid row 1, column 2) or without either block.
uint8_t VCSheet2FlapOverrideLamp(const ElectricalSystemData* electrics, const EGPWSSystemData* egpws);
