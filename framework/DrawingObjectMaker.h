#pragma once
#include <cstdint>

class CProp;
struct SettingsTable;

// The displays' shared drawing object belongs to the display subsystem, but
// the states system decides when it exists (GRAPHICS/"Enable") and when it
// goes. The base object hands the states system the display's maker, so the
// framework never depends on the drawing code.
struct DrawingObjectMaker {
  // Makes the object (or reuses the one already registered) from the GRAPHICS
  // settings and registers it under its name. A new object waits
  // startup_wait_ms after starting its drawing library.
  void (*create)(CProp* registry, const SettingsTable& settings, uint32_t startup_wait_ms);
  // Removes the registered object, if any, and frees it.
  void (*destroy)(CProp* registry);
};
