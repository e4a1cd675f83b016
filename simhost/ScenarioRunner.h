#pragma once
// Plays a scenario against the host: one call per host frame runs the steps
// that are due, flies the pilot stand-in and checks the expectations.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "simhost/AlertCheck.h"
#include "simhost/PilotStandIn.h"
#include "simhost/Scenario.h"

namespace simhost {

enum class WriteResult { kDone, kUnknown, kOutOfRange };

// One CDU as the runner sees it between frames.
struct CduScreen {
  std::string rows[CduText::kRows];  // CduText::kColumns characters each
  bool key_held = false;   // a key is written and the unit has not released it yet
  bool takes_key = false;  // a key pressed now counts once
};

// A unit's screen as `cdu UNIT print` writes it and the host's screen file
// keeps it: a title line, then the 11 rows inside a frame, each character
// as the screen shows it (CduRowAsShown).
std::string PrintedCduScreen(int unit, const CduScreen& screen);

// The file of both units' screens at the end of a run, beside the trace:
// the trace's name with .cdu.txt in place of its extension.
std::string CduScreenFilePath(const std::string& trace_path);

class ScenarioHost;
// Writes both units' screens as PrintedCduScreen gives them, at simulated
// time t_s, through a temporary file renamed over path. False with the
// reason in *error (nothing is left at path then); a module without CDUs
// writes nothing and is no failure (*written false).
bool WriteCduScreenFile(ScenarioHost& host, const std::string& path, double t_s, bool* written, std::string* error);

// What the runner needs of the host and the module.
class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;
  // False when there is no such variable (or it is not a number).
  virtual bool Read(const VariableRef& ref, double* value) = 0;
  virtual WriteResult Write(const VariableRef& ref, double value) = 0;
  // Empty when the host has the variable of a host reference in its units;
  // otherwise what is wrong ("no host variable NAME", "no unit ...").
  virtual std::string HostVariableProblem(const VariableRef& /*ref*/) { return {}; }
  // The number of handler calls the action made.
  virtual int Click(const MouseAction& action) = 0;
  // A drag is still being delivered over the host's frames.
  virtual bool PointerBusy() const { return false; }
  virtual void SetRate(double rate) = 0;
  virtual void SetPaused(bool paused) = 0;
  // False when a picture could not be written.
  virtual bool TakePictures(const std::string& tag) = 0;
  // Puts an aircraft into the host's world around the user aircraft.
  virtual void PlaceTraffic(const TrafficPlacement& traffic) = 0;
  // Works a switch of the host's own panel: sets the host's token variable.
  virtual void SetHostToken(int32_t token_id, double value) = 0;
  // CDU unit 1 or 2; false when the module has none.
  virtual bool ReadCdu(int /*unit*/, CduScreen* /*screen*/) { return false; }
  // Presses (or lets go of) a key of the CDU popup pointed at unit 1 or 2,
  // through the key's mouse area; false when there is no such key.
  virtual bool PressCduKey(int /*unit*/, const std::string& /*key*/, bool /*press*/) { return false; }
  // Sets the host's local time of day (seconds after midnight), the date kept.
  virtual void SetLocalTimeOfDay(double /*seconds*/) {}
  // Changes the host's weather: its wind, sea-level pressure or temperature.
  virtual void ChangeWeather(const WeatherChange& /*change*/) {}
  // Shows or hides a window of the host's panel configuration; false when
  // there is no such window.
  virtual bool SetWindowShown(int32_t /*ident*/, bool /*shown*/) { return false; }
  // Saves the situation under name, as a pilot saves a flight: started with
  // start set, then asked on every frame until it is no longer kSaving; a
  // failure says why.
  enum class SaveProgress { kSaving, kSaved, kFailed };
  virtual SaveProgress SaveSituation(const std::string& /*name*/, bool /*start*/, std::string* error) {
    *error = "this host saves no situations";
    return SaveProgress::kFailed;
  }
};

class ScenarioRunner {
 public:
  ScenarioRunner(Scenario scenario, ScenarioHost& host) : scenario_(std::move(scenario)), host_(host) {}

  // Once the module runs: every variable the scenario names must exist.
  // False (with a message per unknown name) otherwise, and the run stops.
  bool CheckNames();
  // One host frame at simulated time t_s, dt_s after the last one.
  void Frame(double t_s, double dt_s);
  // The run ended at t_s: a step not yet reached is a failure.
  void Finish(double t_s);

  bool Done() const { return (next_ >= scenario_.steps.size() && watches_.empty()) || stopped_; }
  bool Failed() const { return !failures_.empty(); }
  // Every failure with its file, line, time and the value seen.
  const std::vector<std::string>& Failures() const { return failures_; }
  int ExpectationsMet() const { return met_; }
  // Called before a step prints to the standard output (a CDU screen), so
  // that a progress line left open in place is ended first.
  void SetBeforePrint(std::function<void()> before_print) { before_print_ = std::move(before_print); }
  // The steps done so far and the scenario's steps in all.
  size_t StepsDone() const { return next_; }
  size_t StepCount() const { return scenario_.steps.size(); }

 private:
  bool Due(const ScenarioStep& step, double t_s);
  // False while the step goes on into the next frame.
  bool Run(const ScenarioStep& step, double t_s);
  bool PressCduKeys(const ScenarioStep& step, double t_s);
  bool ReadCdu(const ScenarioStep& step, int unit, double t_s, CduScreen& screen);
  void Fail(const ScenarioStep& step, double t_s, const std::string& what);
  void CheckWatches(double t_s);
  bool InRange(const ScenarioStep& step, double t_s);
  void FlyPilot(double dt_s);

  Scenario scenario_;
  ScenarioHost& host_;
  PilotStandIn pilot_;
  size_t next_ = 0;
  double previous_done_s_ = 0;  // when the step before the next one was done
  bool step_started_ = false;   // the next step was due and runs over frames
  // A cdu step: the key being pressed, whether it is down, and when the unit
  // last moved on (the step fails when it stays put for too long).
  size_t cdu_key_ = 0;
  bool cdu_key_down_ = false;
  double cdu_progress_s_ = 0;
  // A click step's action is sent; a drag's step lasts until its release.
  bool click_sent_ = false;
  // A save step: whether it asked for the save, and when.
  bool save_sent_ = false;
  double save_started_s_ = 0;
  bool stopped_ = false;
  int met_ = 0;
  // Held checks (expect ... for S) read on every frame until their end.
  struct Watch {
    const ScenarioStep* step;
    double end_s;
    double last = std::numeric_limits<double>::quiet_NaN();  // the value of the frame before
  };
  std::vector<Watch> watches_;
  // The whole-cockpit alert check and the step that last started it.
  AlertCheck alerts_;
  const ScenarioStep* alerts_step_ = nullptr;
  std::vector<std::string> failures_;
  std::function<void()> before_print_;
};

}  // namespace simhost
