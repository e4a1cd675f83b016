#pragma once
// What the stand-in host asks of the module beyond the gauge interface: run
// the simulation clock by hand (as fast as the machine allows, deterministic),
// read described variables for its trace, and report what the module built.
#include <cstdint>

namespace gauge {

struct GaugeHeader;

// One key of the CDU popup: its name as a scenario writes it ("FPL", "L1",
// "7"), its code and its mouse area in the popup gauge's pixels.
struct HostCduKey {
  char name[12];
  uint8_t code;
  int32_t x, y, width, height;
};

// One CDU as the host checks it between frames.
struct HostCduView {
  static constexpr int kRows = 11;  // screen rows 0..10; the unit draws no other
  static constexpr int kColumns = 24;
  char text[kRows][kColumns];  // the page's characters: 'q' and 'w' arrows, 0xB0 the degree sign
  uint8_t key_held;   // a key code is written and the unit has not released it yet
  uint8_t takes_key;  // a key written now counts once (released and past a page change's hold-off)
};

struct HostPort {
  uint32_t version;
  // Before the load entry: true makes the module start no tick source of its
  // own; the host then drives it with run_ticks.
  void (*set_manual_ticks)(bool manual);
  // Runs count 8 ms ticks, each with its critical, normal and low passes, on
  // the calling thread. Returns the module's tick count afterwards.
  int32_t (*run_ticks)(int32_t count);
  // Reads a described variable by its descriptor name as a number; false when
  // there is no such variable or its type is not a number.
  bool (*read_variable)(const char* name, double* value);
  // A short human-readable account of the running module (systems built,
  // passes run per thread); returns the characters written.
  int32_t (*describe)(char* text, int32_t capacity);
  // Asks the module to save (or load) the situation whose path without
  // extension is name, as the host's flight-saved notification does; served
  // on the module's next low-thread pass. False when the name does not fit.
  bool (*request_situation)(const char* name, bool save);
  // The outcome of the last request: 0 not taken yet, 1 done, 2 the save
  // failed (the module's error log names the file and the error), 3 taken
  // and being served (a slow disk can make that last seconds), 4 the pair
  // was saved and the flight file was not (the log says why).
  int32_t (*situation_result)();
  // Writes a described variable by its descriptor name, between ticks:
  // 0 done, 1 no such variable or not a number, 2 the value is outside what
  // the variable's type holds (nothing is written then).
  int32_t (*write_variable)(const char* name, double value);
  // Copies one display's overlay colour codes (75 rows of 104 bytes, row 0 at
  // the aircraft): source 0 the EFIS overlay the renderer draws, source 1 the
  // EGPWS terrain picture handed to it; display 0 left, 1 right. False when
  // the module has no such block or capacity is short.
  bool (*read_overlay)(int32_t source, int32_t display, uint8_t* cells, int32_t capacity);
  // Before the load entry: a settings row (section, key, value) read ahead of
  // the settings file, so that it stands in place of the file's own. False
  // when a text is empty, longer than a settings row holds, or holds a
  // character of the file's syntax (= [ ] ; or a line break), and once 64
  // rows are given.
  bool (*add_setting)(const char* section, const char* key, const char* value);
  // The CDU popup's gauge name, and its keys by index from 0: false past
  // the last one.
  const char* (*cdu_popup_gauge)();
  bool (*cdu_key)(int32_t index, HostCduKey* key);
  // Points the CDU popup (its keys and its screen) at unit 0 or 1, as the
  // cockpit's FMS1 and FMS2 POPUP buttons do.
  void (*set_cdu_popup_side)(int32_t unit);
  // Copies a unit's screen and key state; false without the FMS.
  bool (*read_cdu)(int32_t unit, HostCduView* view);
  // Version 7: a two-dimensional panel gauge by its name (they are not in
  // the linkage record); null for another name. The host copies the header
  // for each place its panel configuration gives the gauge.
  const GaugeHeader* (*panel_gauge)(const char* name);
  // Also version 7: a gauge the module builds but leaves out of its linkage, by name
  // ("VC_sheet4_gauges"); null for any other name. The host installs and
  // calls it as it does the linked ones.
  GaugeHeader* (*extra_gauge)(const char* name);
  // Returns once no head-up display frame is half drawn on the module's
  // auxiliary render worker (waiting at most about a second), so that a
  // picture taken next shows a whole frame.
  void (*settle_pictures)();
  // Version 8: the host's own section of the next situation save, as
  // "KEY=VALUE" lines each ended by a line break, written by the save in one
  // writing with the module's kneeboard entry. False (nothing taken) when a
  // line holds no '=' or a character of the file's syntax ([ ] ;).
  bool (*set_situation_section)(const char* section, const char* lines);
  // Also version 8: true when the situation of this name (path without
  // extension) can be loaded whole, with the path of the file that holds
  // the host's section of that save in message (its flight file, or the
  // save's ".kzh" when the save stopped before its flight file was
  // replaced); else false, with one line in message naming the file and what
  // is wrong with it.
  bool (*check_situation)(const char* name, char* message, int32_t capacity);
  // Also version 8: true once the flight model has loaded its aircraft.
  bool (*flight_model_loaded)();
};

// situation_result's answer while the module serves the request.
inline constexpr int32_t kSituationResultBeingServed = 3;
// situation_result's answer for a save whose flight file was not written.
inline constexpr int32_t kSituationResultFlightFileNotWritten = 4;

// The longest situation path without extension a request takes.
inline constexpr int32_t kSituationNameMaxChars = 255;

inline constexpr uint32_t kHostPortVersion = 8;
inline constexpr const char* kHostPortSymbol = "kvz27_HostPort";
using HostPortEntry = const HostPort* (*)();

}  // namespace gauge
