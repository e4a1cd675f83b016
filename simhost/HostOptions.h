#pragma once
#include <string>
#include <vector>

namespace simhost {

struct HostOptions {
  std::string install_folder;    // the parent of the module's folder
  std::string module_path;       // default: <install>/gauges/libkvz27_main.so
  double run_time_s = 10.0;      // simulated seconds to fly
  bool real_time = false;        // false: manual ticks, as fast as possible
  std::string trace_path;        // CSV of the traced variables, one row per frame
  std::vector<std::string> trace_variables;  // descriptor names
  int verbosity = 1;
};

// Parses the command line; false (with a message on stderr) on a bad option.
bool ParseHostOptions(int argc, char** argv, HostOptions& options);
void PrintHostUsage();

}  // namespace simhost
