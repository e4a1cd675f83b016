#pragma once
#include <string>
#include <vector>

#include "simhost/GaugeMouse.h"

namespace simhost {

// The longest run --time takes: a week of simulated time.
inline constexpr double kMaxRunTime_s = 7 * 24 * 3600.0;

struct HostOptions {
  std::string install_folder;    // the parent of the module's folder
  std::string module_path;       // default: <install>/gauges/libkvz27_main.so
  double run_time_s = 10.0;      // simulated seconds to fly
  bool real_time = false;        // false: manual ticks, as fast as possible
  std::string trace_path;        // CSV of the traced variables, one row per frame
  std::vector<std::string> trace_variables;  // descriptor names
  int verbosity = 1;
  std::vector<MouseAction> mouse_actions;  // --click, in the order given
  bool camera_service = false;  // --camera-service: offer the camera plug-in kit (absent by default)
  int host_build = -1;           // --host-build: the build number the module reads (-1: none, as today)
  bool offset_link = false;      // serve the offset-link exchange area (the "UIPCMAIN" stand-in)
  std::string png_folder;        // --png: write the gauges' element images here as PNG at the end
  double png_interval_s = 0;     // --png-every: also every this many simulated seconds (0: only at the end)
};

// Parses the command line; false (with a message on stderr) on a bad option.
bool ParseHostOptions(int argc, char** argv, HostOptions& options);
void PrintHostUsage();

}  // namespace simhost
