#pragma once
#include <ostream>
#include <sstream>
#include <string_view>

namespace flightdynamics {

// The library's console: where models write their messages and, depending on
// the debug level, their load and teardown traces. Each message is written as
// one whole line under a lock, so lines from different threads never mix.
// Standard output unless redirected (tests redirect it, see FGConsoleCapture).
//
// Models test bits of the debug level: 1 load summaries, 2 construction and
// destruction traces, 64 version lines. Messages about faults in a definition
// are written at every level. The level starts at 0, so the module's traces
// stay silent unless asked for.
class FGConsole {
 public:
  static int DebugLevel();
  static void SetDebugLevel(int level);

  // Writes `text` and a line end.
  static void WriteLine(std::string_view text);

  // Streams every argument in the stream's default format, then ends the line:
  // FGConsole::Line("Unknown engine type: ", keyword);
  template <class... Args>
  static void Line(const Args&... args) {
    std::ostringstream text;
    (text << ... << args);
    WriteLine(text.view());
  }

  // Sends the console to `stream` (null: standard output) and returns the
  // previous stream (null when it was standard output).
  static std::ostream* SetStream(std::ostream* stream);
};

}  // namespace flightdynamics
