#include "simhost/ScenarioRunner.h"

#include <cstdio>

namespace simhost {

namespace {

// The host keeps pitch nose down and bank left wing down positive.
const VariableRef kPitch{VariableRef::Kind::kHost, "PLANE PITCH DEGREES", "Degrees"};
const VariableRef kBank{VariableRef::Kind::kHost, "PLANE BANK DEGREES", "Degrees"};
const VariableRef kVerticalSpeed{VariableRef::Kind::kHost, "VERTICAL SPEED", "Feet per minute"};
const VariableRef kElevator{VariableRef::Kind::kHost, "ELEVATOR POSITION", "Position"};
const VariableRef kAileron{VariableRef::Kind::kHost, "AILERON POSITION", "Position"};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

bool ScenarioRunner::CheckNames() {
  bool ok = true;
  auto check = [&](const ScenarioStep& step, const VariableRef& ref) {
    double value = 0;
    // Host variables read 0 until someone sets them: every name is one.
    if (ref.kind == VariableRef::Kind::kHost || host_.Read(ref, &value)) return;
    Fail(step, 0, "no " + DescribeRef(ref));
    ok = false;
  };
  for (const ScenarioStep& step : scenario_.steps) {
    if (step.trigger == TriggerKind::kWhen) check(step, step.condition.ref);
    if (step.action == ActionKind::kNamed || step.action == ActionKind::kDescribed || step.action == ActionKind::kExpect)
      check(step, step.target);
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

void ScenarioRunner::Frame(double t_s, double dt_s) {
  while (!Done() && Due(scenario_.steps[next_], t_s)) {
    Run(scenario_.steps[next_], t_s);
    ++next_;
    previous_done_s_ = t_s;
  }
  FlyPilot(dt_s);
}

void ScenarioRunner::Finish(double t_s) {
  if (!stopped_ && next_ < scenario_.steps.size())
    Fail(scenario_.steps[next_], t_s, "the run ended before this step was reached");
}

void ScenarioRunner::Run(const ScenarioStep& step, double t_s) {
  auto write = [&](const VariableRef& ref, double value) {
    switch (host_.Write(ref, value)) {
      case WriteResult::kDone: return;
      case WriteResult::kUnknown: Fail(step, t_s, "no " + DescribeRef(ref)); break;
      case WriteResult::kOutOfRange: Fail(step, t_s, Number(value) + " is out of the range of " + DescribeRef(ref)); break;
    }
    stopped_ = true;
  };
  switch (step.action) {
    case ActionKind::kNamed:
    case ActionKind::kDescribed:
    case ActionKind::kAxis: write(step.target, step.value); break;
    case ActionKind::kClick:
      if (host_.Click(step.click) == 0) Fail(step, t_s, "no mouse area takes the click on " + step.click.gauge_name);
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
      }
      break;
    case ActionKind::kTraffic: host_.PlaceTraffic(step.traffic); break;
    case ActionKind::kAutopilot: host_.SetHostToken(step.token, step.value); break;
    case ActionKind::kClock: host_.SetLocalTimeOfDay(step.value); break;
    case ActionKind::kExpect: {
      double value = 0;
      if (!host_.Read(step.target, &value)) {
        Fail(step, t_s, "no " + DescribeRef(step.target));
      } else if (!(value >= step.low && value <= step.high)) {
        Fail(step, t_s, "expected " + DescribeRef(step.target) + " between " + Number(step.low) + " and " +
                            Number(step.high) + ", was " + Number(value));
      } else {
        ++met_;
      }
      break;
    }
  }
}

void ScenarioRunner::FlyPilot(double dt_s) {
  if (!pilot_.Flying() || stopped_) return;
  PilotSenses senses;
  double pitch_down = 0, bank_left = 0;
  host_.Read(kPitch, &pitch_down);
  host_.Read(kBank, &bank_left);
  host_.Read(kVerticalSpeed, &senses.vertical_speed_fpm);
  senses.pitch_deg = -pitch_down;
  senses.bank_deg = -bank_left;
  const PilotControls controls = pilot_.Step(senses, dt_s);
  if (controls.elevator) host_.Write(kElevator, *controls.elevator);
  if (controls.aileron) host_.Write(kAileron, *controls.aileron);
}

void ScenarioRunner::Fail(const ScenarioStep& step, double t_s, const std::string& what) {
  char when[48];
  std::snprintf(when, sizeof when, "at t=%.2f s: ", t_s);
  const std::string where = step.origin.empty() ? scenario_.file + ":" + std::to_string(step.line) : step.origin;
  failures_.push_back(where + ": " + when + what);
}

}  // namespace simhost
