#include "simhost/ScenarioRunner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/win32/FileReplacer.h"
#include "simhost/HostAutopilot.h"

namespace simhost {

namespace {

// The host keeps pitch nose down and bank left wing down positive.
const VariableRef kPitch{VariableRef::Kind::kHost, "PLANE PITCH DEGREES", "Degrees"};
const VariableRef kBank{VariableRef::Kind::kHost, "PLANE BANK DEGREES", "Degrees"};
const VariableRef kVerticalSpeed{VariableRef::Kind::kHost, "VERTICAL SPEED", "Feet per minute"};
const VariableRef kElevator{VariableRef::Kind::kHost, "ELEVATOR POSITION", "Position"};
const VariableRef kAileron{VariableRef::Kind::kHost, "AILERON POSITION", "Position"};
const VariableRef kRudder{VariableRef::Kind::kHost, "RUDDER POSITION", "Position"};
const VariableRef kTrueHeading{VariableRef::Kind::kHost, "PLANE HEADING DEGREES TRUE", "Degrees"};
const VariableRef kIndicatedAirspeed{VariableRef::Kind::kDescribed, "fdeData_->flightInstrumentData.IAS_kt", ""};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

std::string PrintedCduScreen(int unit, const CduScreen& screen) {
  const std::string edge = "+" + std::string(CduText::kColumns, '-') + "+\n";
  std::string text = "CDU " + std::to_string(unit) + "\n" + edge;
  for (const std::string& row : screen.rows) {
    std::string cells = row;
    cells.resize(CduText::kColumns, ' ');
    text += "|" + CduRowAsShown(cells) + "|\n";
  }
  return text + edge;
}

std::string CduScreenFilePath(const std::string& trace_path) {
  return std::filesystem::path(trace_path).replace_extension(".cdu.txt").string();
}

bool WriteCduScreenFile(ScenarioHost& host, const std::string& path, double t_s, bool* written, std::string* error) {
  *written = false;
  std::string text;
  for (int unit = 1; unit <= 2; ++unit) {
    CduScreen screen;
    if (!host.ReadCdu(unit, &screen)) return true;
    text += PrintedCduScreen(unit, screen);
  }
  char when[48];
  std::snprintf(when, sizeof when, "at t=%.1f s\n", t_s);
  text = when + text;
  win32::FileReplacer file(path);
  if (!file.file() || !file.Write(text.data(), text.size()) || !file.Commit()) {
    *error = file.error();
    return false;
  }
  *written = true;
  return true;
}

bool ScenarioRunner::CheckNames() {
  bool ok = true;
  auto check = [&](const ScenarioStep& step, const VariableRef& ref) {
    double value = 0;
    // Host variables read 0 until someone sets them: a name is checked
    // against the host's own, as a misspelt one would read 0 too.
    if (ref.kind == VariableRef::Kind::kHost) {
      const std::string problem = host_.HostVariableProblem(ref);
      if (problem.empty()) return;
      Fail(step, 0, problem);
    } else {
      if (host_.Read(ref, &value)) return;
      Fail(step, 0, "no " + DescribeRef(ref));
    }
    ok = false;
  };
  auto check_cdu = [&](const ScenarioStep& step, int unit) {
    CduScreen screen;
    if (host_.ReadCdu(unit, &screen)) return;
    Fail(step, 0, "no CDU " + std::to_string(unit));
    ok = false;
  };
  for (const ScenarioStep& step : scenario_.steps) {
    if (step.trigger == TriggerKind::kWhen && step.condition.is_cdu) check_cdu(step, step.condition.cdu.unit);
    else if (step.trigger == TriggerKind::kWhen) check(step, step.condition.ref);
    if (step.action == ActionKind::kNamed || step.action == ActionKind::kDescribed || step.action == ActionKind::kExpect)
      check(step, step.target);
    if (step.action == ActionKind::kCduKeys || step.action == ActionKind::kExpectCdu ||
        step.action == ActionKind::kPrintCdu)
      check_cdu(step, step.cdu.unit);
  }
  // The alert check reads the same variables in every run: the first step
  // that asks for it is the one to blame when the module lacks one.
  for (const ScenarioStep& step : scenario_.steps) {
    if (step.action != ActionKind::kAlerts || step.value == 0) continue;
    for (const VariableRef& ref : AlertReferences()) check(step, ref);
    break;
  }
  if (!ok) stopped_ = true;
  return ok;
}

bool ScenarioRunner::Due(const ScenarioStep& step, double t_s) {
  constexpr double kSlack_s = 1e-9;
  switch (step.trigger) {
    case TriggerKind::kNow: return true;
    case TriggerKind::kAt: return t_s + kSlack_s >= step.time_s;
    case TriggerKind::kAfter: return t_s + kSlack_s >= previous_done_s_ + step.time_s;
    case TriggerKind::kWhen: {
      if (step.condition.is_cdu) {
        const CduText& cdu = step.condition.cdu;
        CduScreen screen;
        if (!ReadCdu(step, cdu.unit, t_s, screen)) return false;
        if (CduRowShows(screen.rows[cdu.row], cdu)) return true;
        if (t_s > previous_done_s_ + step.time_s) {
          Fail(step, t_s, "timed out after " + Number(step.time_s) + " s waiting for \"" + CduRowForPrinting(cdu.text) +
                              "\" in row " + std::to_string(cdu.row) + " of CDU " + std::to_string(cdu.unit) +
                              " (the row was \"" + CduRowForPrinting(screen.rows[cdu.row]) + "\")");
          stopped_ = true;
        }
        return false;
      }
      double value = 0;
      if (!host_.Read(step.condition.ref, &value)) {
        Fail(step, t_s, "no " + DescribeRef(step.condition.ref));
        stopped_ = true;
        return false;
      }
      if (Compare(value, step.condition.op, step.condition.number)) return true;
      if (t_s > previous_done_s_ + step.time_s) {
        Fail(step, t_s, "timed out after " + Number(step.time_s) + " s waiting for " + DescribeRef(step.condition.ref) +
                            " (last value " + Number(value) + ")");
        stopped_ = true;
      }
      return false;
    }
  }
  return false;
}

void ScenarioRunner::CheckWatches(double t_s) {
  std::erase_if(watches_, [&](Watch& w) {
    if (!InRange(*w.step, t_s)) return true;
    if (w.step->max_step > 0) {
      double value = 0;
      host_.Read(w.step->target, &value);
      if (std::fabs(value - w.last) > w.step->max_step) {
        Fail(*w.step, t_s, "expected " + DescribeRef(w.step->target) + " to move at most " + Number(w.step->max_step) +
                               " from one frame to the next, went from " + Number(w.last) + " to " + Number(value));
        return true;
      }
      w.last = value;
    }
    if (t_s + 1e-9 < w.end_s) return false;
    ++met_;
    return true;
  });
}

void ScenarioRunner::Frame(double t_s, double dt_s) {
  if (!stopped_) CheckWatches(t_s);
  if (!stopped_ && alerts_step_)
    for (const std::string& alert : alerts_.Check(host_)) Fail(*alerts_step_, t_s, alert);
  while (!Done() && next_ < scenario_.steps.size()) {
    const ScenarioStep& step = scenario_.steps[next_];
    if (!step_started_) {
      if (!Due(step, t_s)) break;
      step_started_ = true;
      cdu_key_ = 0;
      cdu_key_down_ = false;
      cdu_progress_s_ = t_s;
      click_sent_ = false;
      save_sent_ = false;
      save_started_s_ = t_s;
    }
    if (!Run(step, t_s)) break;
    step_started_ = false;
    ++next_;
    previous_done_s_ = t_s;
  }
  // The CDU popup's picture is drawn by the render thread, beside the
  // passes: while keys go in or a screen text is awaited the host runs at
  // most at about four times real time, so that the popup's pictures keep up
  // with the screen text the steps read. (The unit itself takes no key while
  // its screen lags, however fast the host runs.)
  if (!stopped_ && next_ < scenario_.steps.size()) {
    const ScenarioStep& step = scenario_.steps[next_];
    const bool cdu_keys = step_started_ && step.action == ActionKind::kCduKeys;
    const bool cdu_wait = !step_started_ && step.trigger == TriggerKind::kWhen && step.condition.is_cdu;
    if (cdu_keys || cdu_wait) std::this_thread::sleep_for(std::chrono::duration<double>(dt_s / 4));
  }
  FlyPilot(dt_s);
}

bool ScenarioRunner::ReadCdu(const ScenarioStep& step, int unit, double t_s, CduScreen& screen) {
  if (host_.ReadCdu(unit, &screen)) return true;
  Fail(step, t_s, "no CDU " + std::to_string(unit));
  stopped_ = true;
  return false;
}

// One key at a time, as a pilot's finger goes: pressed once the unit takes a
// key (the last one released and a page change's hold-off over), let go once
// the unit has released it, so that none is dropped or taken twice. The step
// is done when the unit takes a key again after the last one: what the keys
// did is on the screen by then.
bool ScenarioRunner::PressCduKeys(const ScenarioStep& step, double t_s) {
  // The unit releases a key within a few passes and its hold-off lasts nine.
  constexpr double kKeyTimeout_s = 5;
  const int unit = step.cdu.unit;
  CduScreen screen;
  if (!ReadCdu(step, unit, t_s, screen)) return true;
  const bool is_last_done = cdu_key_ >= step.cdu_keys.size();
  const bool is_waiting = cdu_key_down_ ? screen.key_held : screen.key_held || !screen.takes_key;
  if (is_waiting) {
    if (t_s - cdu_progress_s_ > kKeyTimeout_s) {
      const std::string what = cdu_key_down_ ? "did not release key " + step.cdu_keys[cdu_key_]
                               : is_last_done ? "was not ready again after key " + step.cdu_keys.back()
                                              : "was not ready for key " + step.cdu_keys[cdu_key_];
      Fail(step, t_s, "CDU " + std::to_string(unit) + " " + what + " within " + Number(kKeyTimeout_s) + " s");
      stopped_ = true;
      return true;
    }
    return false;
  }
  if (cdu_key_down_) {
    host_.PressCduKey(unit, step.cdu_keys[cdu_key_], false);
    cdu_key_down_ = false;
    ++cdu_key_;
    cdu_progress_s_ = t_s;
    return false;  // the unit sees the release on its next pass
  }
  // After the last key the step ends once the render thread has had a
  // moment to draw what the key did, so a picture right after it shows it.
  constexpr double kSettle_s = 0.25;
  if (is_last_done) return t_s - cdu_progress_s_ >= kSettle_s;
  if (!host_.PressCduKey(unit, step.cdu_keys[cdu_key_], true)) {
    Fail(step, t_s, "no key " + step.cdu_keys[cdu_key_] + " on the CDU popup");
    stopped_ = true;
    return true;
  }
  cdu_key_down_ = true;
  cdu_progress_s_ = t_s;
  return false;
}

void ScenarioRunner::Finish(double t_s) {
  if (!stopped_ && next_ < scenario_.steps.size())
    Fail(scenario_.steps[next_], t_s, "the run ended before this step was reached");
  if (!stopped_)
    for (const Watch& w : watches_) Fail(*w.step, t_s, "the run ended before this check's time was up");
  watches_.clear();
}

bool ScenarioRunner::Run(const ScenarioStep& step, double t_s) {
  auto write = [&](const VariableRef& ref, double value) {
    switch (host_.Write(ref, value)) {
      case WriteResult::kDone: return;
      case WriteResult::kUnknown: {
        // One the module shows but does not let a pilot set (a powered
        // byte the electrical system writes) is there, only read only.
        double now = 0;
        Fail(step, t_s, host_.Read(ref, &now) ? DescribeRef(ref) + " is read only" : "no " + DescribeRef(ref));
        break;
      }
      case WriteResult::kOutOfRange: Fail(step, t_s, Number(value) + " is out of the range of " + DescribeRef(ref)); break;
    }
    stopped_ = true;
  };
  switch (step.action) {
    case ActionKind::kNamed:
    case ActionKind::kDescribed:
    case ActionKind::kAxis: write(step.target, step.value); break;
    case ActionKind::kClick:
      if (!click_sent_ && host_.Click(step.click) == 0)
        Fail(step, t_s, "no mouse area takes the click on " + step.click.gauge_name);
      click_sent_ = true;
      // The next step follows the drag's release, as a hand finishes one
      // movement before the next.
      if (host_.PointerBusy()) return false;
      break;
    case ActionKind::kRate: host_.SetRate(step.value); break;
    case ActionKind::kPause: host_.SetPaused(step.value != 0); break;
    case ActionKind::kPicture:
      if (!host_.TakePictures(step.text)) Fail(step, t_s, "the gauge pictures could not be written");
      break;
    case ActionKind::kPilot:
      switch (step.pilot) {
        case PilotMode::kOff: pilot_.Release(); break;
        case PilotMode::kPitch: pilot_.HoldPitch(step.value); break;
        case PilotMode::kVerticalSpeed: pilot_.HoldVerticalSpeed(step.value); break;
        case PilotMode::kBank: pilot_.HoldBank(step.value); break;
        case PilotMode::kHeading: pilot_.HoldHeading(step.value); break;
      }
      break;
    case ActionKind::kTraffic: host_.PlaceTraffic(step.traffic); break;
    case ActionKind::kAutopilot: {
      const auto read = [this](const std::string& name, double* value) {
        return host_.Read(VariableRef{VariableRef::Kind::kDescribed, name, {}}, value);
      };
      const int state = ModuleModeState(step.text, read);
      if (state < 0)
        host_.SetHostToken(step.token, step.value);
      else if (state != static_cast<int>(step.value))
        host_.SetHostToken(step.token, 1.0);  // a press: the module toggles its mode
      break;
    }
    case ActionKind::kCduKeys: return PressCduKeys(step, t_s);
    case ActionKind::kExpectCdu: {
      CduScreen screen;
      if (!ReadCdu(step, step.cdu.unit, t_s, screen)) break;
      const std::string& row = screen.rows[step.cdu.row];
      if (CduRowShows(row, step.cdu)) {
        ++met_;
        break;
      }
      Fail(step, t_s, "expected \"" + CduRowForPrinting(step.cdu.text) + "\" in row " + std::to_string(step.cdu.row) +
                          (step.cdu.column < 0 ? "" : " at column " + std::to_string(step.cdu.column)) + " of CDU " +
                          std::to_string(step.cdu.unit) + ", the row was \"" + CduRowForPrinting(row) + "\"");
      break;
    }
    case ActionKind::kClock: host_.SetLocalTimeOfDay(step.value); break;
    case ActionKind::kWeather: host_.ChangeWeather(step.weather); break;
    case ActionKind::kSave: {
      // The module writes its files on its next low-thread pass, a frame or
      // two on; one that takes far longer is not saving.
      constexpr double kSaveTimeout_s = 5.0;
      std::string error;
      const ScenarioHost::SaveProgress progress = host_.SaveSituation(step.text, !save_sent_, &error);
      save_sent_ = true;
      if (progress == ScenarioHost::SaveProgress::kSaving && t_s - save_started_s_ < kSaveTimeout_s) return false;
      if (progress == ScenarioHost::SaveProgress::kSaving) error = "the module did not save it within 5 s";
      if (progress != ScenarioHost::SaveProgress::kSaved) Fail(step, t_s, "situation " + step.text + " not saved: " + error);
      break;
    }
    case ActionKind::kWindow:
      if (!host_.SetWindowShown(step.token, step.value != 0)) {
        Fail(step, t_s, "no window " + std::to_string(step.token) + " in the host's panel configuration");
        stopped_ = true;
      }
      break;
    case ActionKind::kPrintCdu: {
      CduScreen screen;
      if (!ReadCdu(step, step.cdu.unit, t_s, screen)) break;
      if (before_print_) before_print_();
      std::printf("%s", PrintedCduScreen(step.cdu.unit, screen).c_str());
      std::fflush(stdout);
      break;
    }
    case ActionKind::kAlerts:
      if (step.value != 0) {
        alerts_.Start(step.expected_alerts, host_);
        alerts_step_ = &step;
      } else {
        alerts_.Stop();
        alerts_step_ = nullptr;
      }
      break;
    case ActionKind::kExpect:
      // A held check goes on beside the steps after it.
      if (InRange(step, t_s)) {
        if (step.hold_s > 0) {
          double value = 0;
          if (step.max_step > 0) host_.Read(step.target, &value);
          watches_.push_back({&step, t_s + step.hold_s, value});
        } else {
          ++met_;
        }
      }
      break;
  }
  return true;
}

// An expect step's variable within its range at t_s; a failure (with the
// value seen) otherwise.
bool ScenarioRunner::InRange(const ScenarioStep& step, double t_s) {
  double value = 0;
  if (!host_.Read(step.target, &value)) {
    Fail(step, t_s, "no " + DescribeRef(step.target));
    return false;
  }
  if (value >= step.low && value <= step.high) return true;
  Fail(step, t_s, "expected " + DescribeRef(step.target) + " between " + Number(step.low) + " and " + Number(step.high) +
                      (step.hold_s > 0 ? " for " + Number(step.hold_s) + " s" : "") + ", was " + Number(value));
  return false;
}

void ScenarioRunner::FlyPilot(double dt_s) {
  if (!pilot_.Flying() || stopped_) return;
  PilotSenses senses;
  double pitch_down = 0, bank_left = 0;
  host_.Read(kPitch, &pitch_down);
  host_.Read(kBank, &bank_left);
  host_.Read(kVerticalSpeed, &senses.vertical_speed_fpm);
  host_.Read(kTrueHeading, &senses.heading_deg);
  host_.Read(kIndicatedAirspeed, &senses.airspeed_kt);
  senses.pitch_deg = -pitch_down;
  senses.bank_deg = -bank_left;
  const PilotControls controls = pilot_.Step(senses, dt_s);
  if (controls.elevator) host_.Write(kElevator, *controls.elevator);
  if (controls.aileron) host_.Write(kAileron, *controls.aileron);
  if (controls.rudder) host_.Write(kRudder, *controls.rudder);
}

void ScenarioRunner::Fail(const ScenarioStep& step, double t_s, const std::string& what) {
  char when[48];
  std::snprintf(when, sizeof when, "at t=%.2f s: ", t_s);
  const std::string where = step.origin.empty() ? scenario_.file + ":" + std::to_string(step.line) : step.origin;
  failures_.push_back(where + ": " + when + what);
}

}  // namespace simhost
