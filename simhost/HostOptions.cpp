/*
 * Turns the command line into HostOptions, with one table as the source for both the known names
 * and the help text. ParseHostOptions first looks each word up in the table, then handles it in a
 * chain of comparisons, taking the next word where the option needs a value. Values are checked as
 * they are met, and the first bad one ends parsing with a message on stderr. What depends on
 * several options, the required folder and the default module path, is settled after the last
 * word.
 */
#include "simhost/HostOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "simhost/HostNumbers.h"

namespace simhost {

// Built on the first call and kept, so pointers to its rows stay valid. A new option needs a row
// here and a branch in ParseHostOptions. An empty second text only shapes the help; whether a
// value is really taken is decided by the branch, so the two must agree. Row order is the order in
// the help, and HostUsageText does not print the last text.
const std::vector<HostOptionInfo>& HostOptionTable() {
  static const std::vector<HostOptionInfo> kTable = {
      {"--install", "DIR", "installation folder (the module lies in DIR/gauges)", "build/host/SimObjects/Airplanes/KVZ27"},
      {"--module", "FILE", "module file (default DIR/gauges/libkvz27_main.so)", "gauges/libkvz27_main.so"},
      {"--time", "SECONDS", "simulated time to run (default 10; with a scenario, at most this long)", "60"},
      {"--realtime", "", "run on the module's own 8 ms clock in real time", ""},
      {"--fast", "", "drive the clock by hand as fast as possible (default)", ""},
      {"--trace", "FILE", "write the traced variables to FILE as CSV (and their plot beside it as PNG)", "trace.csv"},
      {"--var", "NAME[=LABEL]",
       "with --trace, trace the described variable NAME, lvar:NAME, host:NAME[@UNITS]\n"
       "or fdm:PATH (repeatable);\n"
       "the plot calls it LABEL (known quantities are named with their unit already)",
       "host:PLANE_ALTITUDE@Feet=Altitude (ft)"},
      {"--verbose", "N", "0 quiet, 1 progress (default), 2 detail", "2"},
      {"--click", "G:X,Y[:A]@T",
       "mouse action A on gauge G at pixel (X, Y) at time T s (repeatable);\n"
       "A: click (default), press, release, right, rightclick, rightpress,\n"
       "rightrelease, move, middle, wheelup, wheeldown, drag=X2,Y2, rightdrag=X2,Y2\n"
       "or a flag word (0x20000000)",
       "PFD1_gauge:10,10@1"},
      {"--offset-link", "", "serve the offset-link exchange area to the module", ""},
      {"--camera-service", "", "offer the host's camera plug-in kit to the module", ""},
      {"--host-build", "N", "the host build number the module reads (0..65535)", "61472"},
      {"--png", "DIR", "write one composed picture per gauge and cockpit.png into DIR at the end", "pictures"},
      {"--png-every", "SECONDS", "with --png, also write them every SECONDS simulated seconds (name@<t>s.png)", "0.5"},
      {"--png-elements", "", "with --png, also write each gauge element's image as its own file", ""},
      {"--draw-rate", "HZ",
       "call the gauges' drawing services HZ times a simulated second\n"
       "(default: every frame, 30 a second); each picture is drawn fresh first,\n"
       "panel reads and clicks may see pictures one visual frame old",
       "5"},
      {"--scenario", "FILE", "play the steps of FILE (docs/scenarios.md); the run ends after its last step",
       "scenarios/engine-start.scenario"},
      {"--set", "REF=VALUE",
       "before the first step set a described variable, lvar:NAME or an axis (repeatable);\n"
       "without --scenario, set at the start of a run of --time",
       "lvar:KVZ_TEST=1"},
      {"--observation", "STATION=GROUPS",
       "the weather a station reports, in the extended observation groups\n"
       "(\"8CB020&CB350FNHR000N\"); other stations report the global weather (repeatable)",
       "KVZA=8CB020&CB350FNHR000N"},
      {"--weather", "WHAT=VALUE",
       "the host's weather from the start (repeatable): wind=DIR/SPEED (degrees true it\n"
       "comes from, knots), pressure=HPA (sea level), temperature=DEV (degrees C from standard)",
       "wind=270/15"},
      {"--load", "NAME",
       "start from the situation NAME (a run's saved I/kvz27-run, a save step's I/NAME,\n"
       "or a copy of its files under another name): the host's aircraft and clock as\n"
       "saved, and the module told the flight's name, so it loads its own state",
       "saved/level-7000"},
      {"--vc-sheet4", "", "also install the fourth cockpit sheet (VC_sheet4_gauges), which the module\n"
       "builds but does not export: the HUD picture, the pulled breakers and the HGS lamps", ""},
      {"--help", "", "print this text and exit", ""},
  };
  return kTable;
}

// The match is exact, so neither shortened names nor --name=value are known. The call for -h goes
// one level deep, since --help is in the table.
const HostOptionInfo* FindHostOption(const char* name) {
  for (const HostOptionInfo& o : HostOptionTable())
    if (!std::strcmp(o.name, name)) return &o;
  if (!std::strcmp(name, "-h")) return FindHostOption("--help");
  return nullptr;
}

std::string HostUsageText() {
  // Column where the help texts start; the lines that continue a text are indented by as much.
  constexpr size_t kHelpColumn = 20;
  std::string text = "usage: kvz27-host --install DIR [options]\n";
  for (const HostOptionInfo& o : HostOptionTable()) {
    std::string head = std::string("  ") + o.name;
    if (*o.value) head += std::string(" ") + o.value;
    // Keeps at least two spaces before the help. "  --time SECONDS" has 16 characters and gets 4
    // more to reach 20; "  --png-every SECONDS" already has 21 and gets just two, so its text
    // starts further right.
    head += head.size() + 1 < kHelpColumn ? std::string(kHelpColumn - head.size(), ' ') : std::string("  ");
    const std::string help = o.help;
    size_t begin = 0;
    // Runs once even for an empty help text, because 0 <= 0 holds, so the option's name is still
    // printed.
    while (begin <= help.size()) {
      const size_t nl = help.find('\n', begin);
      const std::string line = help.substr(begin, nl == std::string::npos ? std::string::npos : nl - begin);
      text += (begin == 0 ? head : std::string(kHelpColumn, ' ')) + line + "\n";
      if (nl == std::string::npos) break;
      begin = nl + 1;
    }
  }
  return text;
}

void PrintHostUsage() { std::fputs(HostUsageText().c_str(), stdout); }

// On false a message has been printed and o may hold the options read so far, so the caller should
// not go on with it. A repeated option replaces the earlier value, except for those that are
// collected in lists.
bool ParseHostOptions(int argc, char** argv, HostOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Stray words that are no option are refused here as well, since no positional arguments
    // exist.
    if (!FindHostOption(arg)) {
      std::fprintf(stderr, "kvz27-host: unknown option %s\n", arg);
      return false;
    }
    // Moves i on to the value, so the loop does not take it for an option. The next word is taken
    // whatever it looks like: "--trace --fast" writes the trace to a file called --fast.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kvz27-host: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (!std::strcmp(arg, "--install")) {
      const char* v = value(arg);
      if (!v) return false;
      o.install_folder = v;
    } else if (!std::strcmp(arg, "--module")) {
      const char* v = value(arg);
      if (!v) return false;
      o.module_path = v;
    } else if (!std::strcmp(arg, "--time")) {
      const char* v = value(arg);
      if (!v) return false;
      // The frame count is a long of the seconds times the frame rate.
      if (!FiniteNumber(v, &o.run_time_s) || o.run_time_s < 0 || o.run_time_s > kMaxRunTime_s) {
        std::fprintf(stderr, "kvz27-host: bad --time %s (seconds, 0 to %.0f)\n", v, kMaxRunTime_s);
        return false;
      }
      // Set apart from the value, which alone cannot tell a given time from the default.
      o.run_time_given = true;
    } else if (!std::strcmp(arg, "--realtime")) {
      o.real_time = true;
    } else if (!std::strcmp(arg, "--fast")) {
      // Undoes an earlier --realtime; of the two, the last one on the line wins.
      o.real_time = false;
    } else if (!std::strcmp(arg, "--trace")) {
      const char* v = value(arg);
      if (!v) return false;
      o.trace_path = v;
    } else if (!std::strcmp(arg, "--var")) {
      const char* v = value(arg);
      if (!v) return false;
      // The reference holds no '=': what follows the first one is the label.
      const std::string text = v;
      // Only the first '=' splits: "host:PLANE_ALTITUDE@Feet=Altitude (ft)" gives the reference up
      // to Feet and the label "Altitude (ft)".
      const size_t equals = text.find('=');
      const std::string label = equals == std::string::npos ? std::string() : text.substr(equals + 1);
      // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 labels, would be
      // negative and be refused as control characters.
      const bool has_control = std::any_of(label.begin(), label.end(),
                                           [](char c) { return static_cast<unsigned char>(c) < 0x20; });
      // Refuses a missing name ("=X") and a label announced but left empty ("X="); a name with no
      // '=' is fine.
      if (equals == 0 || (equals != std::string::npos && label.empty()) || has_control) {
        std::fprintf(stderr, "kvz27-host: bad --var %s (NAME or NAME=LABEL)\n", v);
        return false;
      }
      // Both lists grow together, so a variable and its label share an index; an empty label
      // stands for none given.
      o.trace_variables.push_back(text.substr(0, equals));
      o.trace_labels.push_back(label);
    } else if (!std::strcmp(arg, "--verbose")) {
      const char* v = value(arg);
      if (!v) return false;
      // Read as long, the type the check works on; the narrowing below is harmless as the range is
      // 0 to 2.
      long level = 0;
      if (!WholeNumberWithin(v, 0, 2, &level)) {
        std::fprintf(stderr, "kvz27-host: bad --verbose %s (a number, 0 to 2)\n", v);
        return false;
      }
      o.verbosity = static_cast<int>(level);
    } else if (!std::strcmp(arg, "--click")) {
      const char* v = value(arg);
      if (!v) return false;
      MouseAction action;
      std::string error;
      if (!ParseMouseAction(v, action, &error)) {
        std::fprintf(stderr, "kvz27-host: bad --click %s: %s\n", v, error.c_str());
        return false;
      }
      // Added only after the whole text has parsed; several clicks keep the order of the command
      // line.
      o.mouse_actions.push_back(action);
    } else if (!std::strcmp(arg, "--camera-service")) {
      o.camera_service = true;
    } else if (!std::strcmp(arg, "--host-build")) {
      const char* v = value(arg);
      if (!v) return false;
      long build = 0;
      if (!WholeNumberWithin(v, 0, 65535, &build)) {
        std::fprintf(stderr, "kvz27-host: bad --host-build %s\n", v);
        return false;
      }
      o.host_build = static_cast<int>(build);
    } else if (!std::strcmp(arg, "--offset-link")) {
      o.offset_link = true;
    } else if (!std::strcmp(arg, "--png")) {
      const char* v = value(arg);
      if (!v) return false;
      o.png_folder = v;
    } else if (!std::strcmp(arg, "--png-elements")) {
      o.png_elements = true;
    } else if (!std::strcmp(arg, "--png-every")) {
      const char* v = value(arg);
      if (!v) return false;
      char* end = nullptr;
      o.png_interval_s = std::strtod(v, &end);
      // end == v catches a value with no number, *end catches trailing text, and the negated
      // comparison also refuses NaN, which "<= 0" would let through.
      if (end == v || *end || !(o.png_interval_s > 0)) {
        std::fprintf(stderr, "kvz27-host: bad --png-every %s\n", v);
        return false;
      }
    } else if (!std::strcmp(arg, "--draw-rate")) {
      const char* v = value(arg);
      if (!v) return false;
      if (!FiniteNumber(v, &o.draw_rate_hz) || !(o.draw_rate_hz > 0)) {
        std::fprintf(stderr, "kvz27-host: bad --draw-rate %s (visual frames a simulated second, above 0)\n", v);
        return false;
      }
    } else if (!std::strcmp(arg, "--scenario")) {
      const char* v = value(arg);
      if (!v) return false;
      o.scenario_path = v;
    } else if (!std::strcmp(arg, "--set")) {
      const char* v = value(arg);
      if (!v) return false;
      // Stored as written; its form is not checked at this point.
      o.set_options.push_back(v);
    } else if (!std::strcmp(arg, "--observation")) {
      const char* v = value(arg);
      if (!v) return false;
      const char* eq = std::strchr(v, '=');
      // eq - v is the length of the station: "KVZA=..." gives 4 and passes, "=..." gives 0 and is
      // refused. The groups after the sign are not examined here.
      if (!eq || eq == v || eq - v > 4) {
        std::fprintf(stderr, "kvz27-host: --observation needs STATION=GROUPS with a station of 1 to 4 characters\n");
        return false;
      }
      o.observations.push_back(v);
    } else if (!std::strcmp(arg, "--weather")) {
      const char* v = value(arg);
      if (!v) return false;
      WeatherChange change;
      // An empty result means success; otherwise it is the text that completes the message below.
      const std::string error = ParseWeatherOption(v, change);
      if (!error.empty()) {
        std::fprintf(stderr, "kvz27-host: --weather needs %s\n", error.c_str());
        return false;
      }
      o.weather.push_back(change);
    } else if (!std::strcmp(arg, "--load")) {
      const char* v = value(arg);
      if (!v) return false;
      o.load_situation = v;
    } else if (!std::strcmp(arg, "--vc-sheet4")) {
      o.vc_sheet4 = true;
    } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      PrintHostUsage();
      // Ends the program at once, so later words are not looked at, while a bad option before it
      // has already failed.
      std::exit(0);
    } else {
      // In the table but not handled here: a fault of this file, shown as a bad option.
      std::fprintf(stderr, "kvz27-host: option %s is not handled\n", arg);
      return false;
    }
  }
  // Checked after the loop because --install may stand anywhere on the line.
  if (o.install_folder.empty()) {
    std::fprintf(stderr, "kvz27-host: --install is required\n");
    return false;
  }
  // Has to wait for the final install folder: with "--install A" the module is
  // A/gauges/libkvz27_main.so, wherever the option stood. A given --module is left alone.
  if (o.module_path.empty()) o.module_path = o.install_folder + "/gauges/libkvz27_main.so";
  return true;
}

}  // namespace simhost
