#pragma once
// Scenario files of the stand-in host: a small line-based script of the
// host's own that works the cockpit as a pilot does and checks what follows.
//
// Each line is one step; steps run in the order written, each after the one
// before it is done. A step is a trigger and an action:
//
//   # a comment (also after a step); "a word in quotes" may hold spaces
//   at 12.5 lvar ELEC_BATT_SW 1          wait for simulated time 12.5 s
//   after 2 axis power1 60               wait 2 s after the previous step
//   when host:PLANE_ALTITUDE > 1500 within 300 axis elevator 0
//   expect FDE.out.NH[0] between 60 and 80
//
// Triggers: "at T" (absolute simulated seconds, never before an earlier
// "at"), "after S", "when REF OP NUMBER within S" (OP one of < <= > >= == !=;
// the run fails when S seconds pass first), or none (at once).
// References: "lvar:NAME" a 3-D cockpit named variable, "host:NAME[@UNITS]"
// a variable of the host's aircraft (underscores stand for spaces),
// "element:GAUGE:N" element N of a gauge's element list (1 while shown, 0
// while hidden; read only), any other name a described variable of the
// module.
// Actions: lvar NAME V | set NAME V (described variable) | click
// GAUGE:X,Y[:ACTION] | axis AXIS V | rate R | pause on|off | png [TAG] |
// pilot pitch|bank|vs|heading TARGET | pilot off | expect REF between A and B [for S [steps D]]
// (for S: on every frame for S seconds, beside the steps after it; steps D:
// and moving by at most D from one frame to the next) |
// traffic ID BEARING_DEG RANGE_NM REL_ALT_FT HEADING_DEG SPEED_KT VS_FPM |
// autopilot SWITCH on|off (a switch of the host's own autopilot panel) |
// cdu UNIT KEY... (keys of CDU 1 or 2 by name, a word in quotes typing its
// letters and digits) | expect cdu UNIT ROW [COLUMN] "TEXT" (the text in
// that screen row, at that column or anywhere in it) | cdu UNIT print (the
// unit's screen on the standard output). "when cdu UNIT ROW
// [COLUMN] "TEXT" within S" waits for a text on the screen.
// clock HH:MM (the host's local time of day) | window IDENT show|hide (a
// panel window of the host's panel configuration) | weather wind DIR SPEED |
// weather pressure HPA | weather temperature DEV (the host's weather) |
// exit N PERCENT (the host's exit N, 0..3, opened 0..100 %) |
// save NAME (the situation saved as the install folder's NAME, as a pilot
// saves a flight; the next step follows once it is written) |
// alerts on [ITEM...] | alerts off (from the step on, every frame, any
// cockpit alert not named fails the run; see AlertCheck.h). "set
// host:NAME[@UNITS] V" writes a variable of the host's aircraft.
// Before the first step, "setting SECTION KEY VALUE" lines give settings
// rows the module reads in place of its settings file's when it starts.
#include <cstdint>
#include <string>
#include <vector>

#include "simhost/AlertCheck.h"
#include "simhost/GaugeMouse.h"
#include "simhost/HostWeather.h"

namespace simhost {

struct VariableRef {
  enum class Kind { kDescribed, kNamed, kHost, kPanelElement, kElement };
  Kind kind = Kind::kDescribed;
  std::string name;   // host names with spaces restored; a panel element's gauge (GAUGE or WINDOW/GAUGE), a sheet element's gauge
  std::string units;  // host only; empty: as the host keeps it
  int32_t element = -1;  // panel or sheet element only: its number in the gauge's element list
};

// The control axes a scenario moves, as the host's own variables.
struct ControlAxis {
  const char* name;       // as written in a scenario
  const char* variable;   // the host's variable
  const char* units;
  double minimum, maximum;
};
const std::vector<ControlAxis>& ControlAxes();
const ControlAxis* FindControlAxis(const std::string& name);

enum class TriggerKind { kNow, kAt, kAfter, kWhen };
enum class CompareOp { kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual };
bool Compare(double value, CompareOp op, double number);

// A text on a CDU's screen, in the screen's own characters: 'q' and 'w' the
// arrows, 0xB0 the degree sign (written as the UTF-8 degree sign).
struct CduText {
  static constexpr int kRows = 11;  // rows 0..10
  static constexpr int kColumns = 24;
  int unit = 1;     // 1 or 2
  int row = 0;
  int column = -1;  // -1: anywhere in the row
  std::string text;
};
// Whether a screen row (kColumns characters) shows the text.
bool CduRowShows(const std::string& row, const CduText& text);
// A screen row as a scenario writes it, for messages.
std::string CduRowForPrinting(const std::string& row);
// A screen row as the screen shows it, in UTF-8: the page's 'q' and 'w' the
// left and right arrows, 'm' a boxed M, 'a' and 'y' the at-or-above and
// at-or-below marks, 0xB0 the degree sign.
std::string CduRowAsShown(const std::string& row);

struct Condition {
  VariableRef ref;
  CompareOp op = CompareOp::kGreater;
  double number = 0;
  bool is_cdu = false;  // "when cdu ...": the text below, not the reference
  CduText cdu;
};

enum class ActionKind {
  kNamed, kDescribed, kClick, kAxis, kRate, kPause, kPicture, kPilot, kExpect, kTraffic, kAutopilot, kCduKeys,
  kExpectCdu, kClock, kWindow, kPrintCdu, kWeather, kSave, kAlerts
};

// An aircraft put into the world, placed from the user aircraft: bearing
// clockwise from its nose, range, height above it, heading relative to its
// heading (180 head-on), ground speed and vertical speed.
struct TrafficPlacement {
  uint32_t object_id = 0;
  double relative_bearing_deg = 0, range_nm = 0, relative_altitude_ft = 0, relative_heading_deg = 0;
  double ground_speed_kt = 0, vertical_speed_fpm = 0;
};
enum class PilotMode { kOff, kPitch, kBank, kVerticalSpeed, kHeading };

struct ScenarioStep {
  int line = 0;
  TriggerKind trigger = TriggerKind::kNow;
  double time_s = 0;      // at / after / within
  Condition condition;    // when
  ActionKind action = ActionKind::kNamed;
  VariableRef target;     // lvar, set, expect; axis (as the host's variable)
  double value = 0;       // lvar, set, axis, rate, pause (1 on), pilot target, clock (seconds of the day)
  double low = 0, high = 0;  // expect
  double hold_s = 0;      // expect ... for S: held on every frame for S seconds (0: checked once)
  double max_step = 0;    // expect ... for S steps D: at most D from one frame to the next (0: any step)
  MouseAction click;
  PilotMode pilot = PilotMode::kOff;
  TrafficPlacement traffic;
  int32_t token = 0;      // autopilot: the host's token of the switch; window: its ident; value 1 on (shown), 0 off
  std::string text;       // png tag; the axis name as written; save: the situation's name
  CduText cdu;            // expect cdu; cdu: the unit
  std::vector<std::string> cdu_keys;  // cdu: key names in the order pressed
  WeatherChange weather;  // weather
  AlertSet expected_alerts;  // alerts on: the alerts named as expected (value 1 on, 0 off)
  std::string origin;     // where the step came from when not a line of the file ("--set ...")
};

// A settings row the module reads ahead of its settings file.
struct ScenarioSetting {
  std::string section, key, value;
};

struct Scenario {
  std::string file;
  std::vector<ScenarioSetting> settings;
  std::vector<ScenarioStep> steps;
};

// Parses a scenario's text; false with "FILE:LINE: what was expected" in
// *error on the first line that does not parse.
bool ParseScenario(const std::string& text, const std::string& file, Scenario& scenario, std::string* error);
// Checks every key name of the cdu steps against the keys the module's CDU
// has; false with "FILE:LINE: what was expected" in *error on the first
// unknown one.
bool CheckCduKeyNames(const Scenario& scenario, const std::vector<std::string>& key_names, std::string* error);
// Reads and parses a file; a file that cannot be read or is larger than a
// scenario can sensibly be (1 MiB) is an error too.
bool LoadScenario(const std::string& path, Scenario& scenario, std::string* error);
// One "--set REF=VALUE" of the command line as a step at time 0: a named or
// described variable, or an axis.
bool ParseSetOption(const std::string& text, ScenarioStep& step, std::string* error);

std::string DescribeRef(const VariableRef& ref);
// "lvar:NAME", "host:NAME[@UNITS]", "panel:GAUGE:N" (element N of a panel
// gauge, WINDOW/GAUGE for one placed twice), "element:GAUGE:N" (element N of a
// cockpit sheet) or a descriptor name.
bool ParseVariableRef(const std::string& word, VariableRef& ref);

// The words of a line up to its comment; a word in double quotes may hold
// spaces, and quoted[k] tells that word k was quoted. False on an unclosed
// quote. The host's panel configuration is written in the same words.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted);

}  // namespace simhost
