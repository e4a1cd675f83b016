#pragma once
// The keys of a control and display unit, as every cockpit that has them
// (the FMS popup window, the third virtual-cockpit sheet, the forward console)
// lays them out and hands them to the FMS: one table of names, codes and the
// popup's mouse areas, and the one way a key code reaches a unit.
#include <cstdint>

// One key of the unit: its name, code and mouse area (popup gauge pixels).
struct CduKey {
  const char* name;
  uint8_t code;
  int32_t x, y, width, height;
};
inline constexpr int kCduKeyCount = 63;
extern const CduKey CduKeyNames[kCduKeyCount];
inline constexpr uint8_t kCduKeyOnOff = 242;

// Writes code (0: none) into the key byte of unit 0 or 1 of the FMC block,
// which the FMS key step reads and clears on its own thread. Another unit,
// or no FMC block, changes nothing.
void PressCduKey(int unit, uint8_t code);
