#pragma once
#include <string>
#include <vector>

#include "simhost/GaugeMouse.h"
#include "simhost/HostWeather.h"

namespace simhost {

// The longest run --time takes: a week of simulated time.
inline constexpr double kMaxRunTime_s = 7 * 24 * 3600.0;

struct HostOptions {
  std::string install_folder;    // the parent of the module's folder
  std::string module_path;       // default: <install>/gauges/libkvz27_main.so
  double run_time_s = 10.0;      // simulated seconds to fly
  bool run_time_given = false;   // --time given: with a scenario, its upper bound
  bool real_time = false;        // false: manual ticks, as fast as possible
  std::string trace_path;        // CSV of the traced variables, one row per frame
  std::vector<std::string> trace_variables;  // descriptor names, lvar:NAME or host:NAME[@UNITS]
  std::vector<std::string> trace_labels;     // per traced variable: the plot's label, empty for the table's
  int verbosity = 1;
  std::vector<MouseAction> mouse_actions;  // --click, in the order given
  bool camera_service = false;  // --camera-service: offer the camera plug-in kit (absent by default)
  int host_build = -1;           // --host-build: the build number the module reads (-1: none, as today)
  bool offset_link = false;      // serve the offset-link exchange area (the "UIPCMAIN" stand-in)
  std::string png_folder;        // --png: write one composed picture per gauge here as PNG at the end
  bool png_elements = false;     // --png-elements: also each element's image as its own file
  double png_interval_s = 0;     // --png-every: also every this many simulated seconds (0: only at the end)
  std::string scenario_path;     // --scenario: the steps to play
  std::vector<std::string> set_options;  // --set REF=VALUE, applied at the start in the order given
  std::vector<std::string> observations;  // --observation STATION=GROUPS, that station's weather
  std::vector<WeatherChange> weather;     // --weather WHAT=VALUE, the host's weather from the start
  std::string load_situation;    // --load NAME: the saved situation to start from (path without extension)
  bool vc_sheet4 = false;        // --vc-sheet4: install the fourth cockpit sheet the module does not export
  double draw_rate_hz = 0;       // --draw-rate: visual frames per simulated second (0: every frame)
};

// With a scenario and no --time the run lasts until its last step, but no
// longer than this many simulated seconds.
inline constexpr double kScenarioRunTime_s = 3 * 3600.0;

// What a scenario's trace shows when no --var names its variables: height,
// speeds, both engines' NH, propeller speed, torque, ITT and fuel flow, and
// the main buses.
inline const std::vector<std::string> kDefaultTraceVariables = {
    "host:PLANE_ALTITUDE@Feet",
    "fdeData_->flightInstrumentData.IAS_kt",
    "host:VERTICAL_SPEED@Feet_per_minute",
    "FADEC_->FADEC_engines[0].sensors.Nh",
    "FADEC_->FADEC_engines[1].sensors.Nh",
    "FADEC_->FADEC_engines[0].sensors.prop_rpm",
    "FADEC_->FADEC_engines[1].sensors.prop_rpm",
    "FADEC_->FADEC_engines[0].sensors.prop_trq",
    "FADEC_->FADEC_engines[1].sensors.prop_trq",
    "FADEC_->FADEC_engines[0].sensors.ITT",
    "FADEC_->FADEC_engines[1].sensors.ITT",
    "FADEC_->FADEC_engines[0].sensors.FF",
    "FADEC_->FADEC_engines[1].sensors.FF",
    "electricsData_->out.LeftMainBus.Voltage",
    "electricsData_->out.RightMainBus.Voltage",
};

// One row of the option table: what --help prints and what the parser
// accepts (an option missing from the table is refused).
struct HostOptionInfo {
  const char* name;     // "--time"
  const char* value;    // what follows it ("SECONDS"), empty for a flag
  const char* help;     // one or more lines ('\n' between them)
  const char* example;  // a value the parser takes, empty for a flag
};
const std::vector<HostOptionInfo>& HostOptionTable();
const HostOptionInfo* FindHostOption(const char* name);

// The --help text, built from the option table.
std::string HostUsageText();

// Parses the command line; false (with a message on stderr) on a bad option.
bool ParseHostOptions(int argc, char** argv, HostOptions& options);
void PrintHostUsage();

}  // namespace simhost
