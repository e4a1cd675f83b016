// Scenario files: what parses, what each bad line says, and how the runner
// plays the steps against a host double.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "simhost/PilotStandIn.h"
#include "simhost/Scenario.h"
#include "simhost/ScenarioRunner.h"

namespace {

using namespace simhost;

TEST(ScenarioParse, EveryTriggerAndActionOfAScript) {
  const std::string text =
      "# start-up\n"
      "\n"
      "at 1.5 set electricsData_->batterySw 1   # battery on\n"
      "after 2 lvar R715_LANDLIGHT 1\n"
      "when host:PLANE_ALTITUDE@Feet >= 1500 within 300 axis power1 75\n"
      "click OVHD:10,20:press\n"
      "rate 4\n"
      "pause off\n"
      "png after-start\n"
      "pilot vs 1500\n"
      "pilot off\n"
      "expect \"fdeData_->prop_J [0]\" between 0.5 and 2.5\n";
  Scenario s;
  std::string error;
  // An ASSERT together with the count after it, since everything below indexes steps.
  ASSERT_TRUE(ParseScenario(text, "s.txt", s, &error)) << error;
  ASSERT_EQ(s.steps.size(), 10u);
  EXPECT_EQ(s.steps[0].line, 3);
  EXPECT_EQ(s.steps[0].trigger, TriggerKind::kAt);
  EXPECT_EQ(s.steps[0].time_s, 1.5);
  EXPECT_EQ(s.steps[0].action, ActionKind::kDescribed);
  // A bare name is a described variable and is kept as written, arrow included. The lvar action in
  // the next step gives a named variable instead.
  EXPECT_EQ(s.steps[0].target.name, "electricsData_->batterySw");
  EXPECT_EQ(s.steps[1].trigger, TriggerKind::kAfter);
  EXPECT_EQ(s.steps[1].target.kind, VariableRef::Kind::kNamed);
  const ScenarioStep& when = s.steps[2];
  EXPECT_EQ(when.trigger, TriggerKind::kWhen);
  EXPECT_EQ(when.condition.ref.kind, VariableRef::Kind::kHost);
  // A blank would end the word in a script, so host variable names are written with underscores
  // and read back with blanks; the part after @ is the unit.
  EXPECT_EQ(when.condition.ref.name, "PLANE ALTITUDE");
  EXPECT_EQ(when.condition.ref.units, "Feet");
  EXPECT_EQ(when.condition.op, CompareOp::kGreaterEqual);
  // The limit after within lands in time_s, the same field that holds the moment of an at step.
  EXPECT_EQ(when.time_s, 300);
  EXPECT_EQ(when.action, ActionKind::kAxis);
  // An axis goes by a short name in the script and is turned into the host variable behind it
  // while parsing; the value stays 75, in the script's percent.
  EXPECT_EQ(when.target.name, "GENERAL ENG THROTTLE LEVER POSITION:1");
  EXPECT_EQ(when.value, 75);
  EXPECT_EQ(s.steps[3].click.gauge_name, "OVHD");
  EXPECT_EQ(s.steps[3].click.kind, MouseActionKind::kPress);
  EXPECT_EQ(s.steps[4].value, 4);
  EXPECT_EQ(s.steps[6].text, "after-start");
  EXPECT_EQ(s.steps[7].pilot, PilotMode::kVerticalSpeed);
  EXPECT_EQ(s.steps[8].pilot, PilotMode::kOff);
  // This name holds a blank before its index, which is why the script puts it in quotes; the
  // quotes do not belong to the name.
  EXPECT_EQ(s.steps[9].target.name, "fdeData_->prop_J [0]");
  EXPECT_EQ(s.steps[9].low, 0.5);
  EXPECT_EQ(s.steps[9].high, 2.5);
}

TEST(ScenarioParse, ABadLineNamesFileLineAndWhatWasExpected) {
  struct Case {
    // A std::string, unlike the message, because one case builds its text at run time: a key of 64
    // characters, one more than the 63 allowed.
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"at 5 rate 2\nat 4 rate 1\n", "f:2: expected a time not before the earlier \"at\" (time goes backwards)"},
      {"jump 3\n",
       "f:1: expected an action (lvar, set, click, drag, axis, rate, pause, png, pilot, expect, traffic, autopilot, cdu, clock, "
       "window, weather, exit, save, alerts), not \"jump\""},
      {"alerts on 98\n", "f:1: expected a light number 0..97, a range N-M, master-caution, master-warning, overspeed, stall, "
                         "egpws or tcas, not \"98\""},
      {"alerts on 5-3\n", "f:1: expected a light number 0..97, a range N-M, master-caution, master-warning, overspeed, stall, "
                         "egpws or tcas, not \"5-3\""},
      {"alerts\n", "f:1: expected alerts on [ITEM...] or alerts off"},
      {"exit 4 100\n", "f:1: expected an exit number from 0 to 3"},
      {"exit 1 101\n", "f:1: expected an exit's opening from 0 to 100 percent"},
      {"exit 1\n", "f:1: expected exit N PERCENT"},
      {"set host:@Percent 1\n", "f:1: expected a host variable host:NAME[@UNITS]"},
      {"expect A between 1 and 2 for 0\n", "f:1: expected a time in seconds after for"},
      {"expect A between 1 and 2 during 3\n", "f:1: expected expect REF between A and B [for SECONDS [steps MOST]]"},
      {"expect A between 1 and 2 for\n", "f:1: expected expect REF between A and B [for SECONDS [steps MOST]]"},
      {"expect A between 1 and 2 for 3 by 1\n", "f:1: expected expect REF between A and B [for SECONDS [steps MOST]]"},
      {"expect A between 1 and 2 for 3 steps 0\n", "f:1: expected a number above 0 after steps"},
      {"weather wind 270\n", "f:1: expected weather wind DIR SPEED (0 to 360 degrees true, 0 to 200 kt)"},
      {"drag G:1,2 3\n", "f:1: expected drag GAUGE:X,Y DX,DY [right] (DX,DY whole pixels, at most 1024)"},
      {"drag G:1,2 3,4 left\n", "f:1: expected drag GAUGE:X,Y DX,DY [right]"},
      {"drag G:1,2:press 3,4\n", "f:1: expected drag GAUGE:X,Y DX,DY [right]"},
      {"drag G:1,2 3,2000\n", "f:1: expected drag GAUGE:X,Y DX,DY [right] (DX,DY whole pixels, at most 1024)"},
      {"autopilot hdg\n", "f:1: expected autopilot SWITCH on|off (SWITCH one of master, nav, hdg, alt, appr, bc, yd, vs)"},
      {"autopilot flaps on\n",
       "f:1: expected autopilot SWITCH on|off (SWITCH one of master, nav, hdg, alt, appr, bc, yd, vs)"},
      {"autopilot hdg 1\n", "f:1: expected autopilot SWITCH on|off (SWITCH one of master, nav, hdg, alt, appr, bc, yd, vs)"},
      {"at 1 rate 2\nsetting EFIS AFCS_FSX_SYNC 1\n",
       "f:2: expected setting lines before the first step (the module reads them when it starts)"},
      {"setting EFIS AFCS_FSX_SYNC\n", "f:1: expected setting SECTION KEY VALUE"},
      {"setting EFIS AFCS_FSX_SYNC=1 1\n", "f:1: expected setting texts without blanks, =, [, ] or ;"},
      {"setting [EFIS] AFCS_FSX_SYNC 1\n", "f:1: expected setting texts without blanks, =, [, ] or ;"},
      {"setting EFIS \"AFCS FSX SYNC\" 1\n", "f:1: expected setting texts without blanks, =, [, ] or ;"},
      {"setting EFIS " + std::string(64, 'K') + " 1\n",
       "f:1: expected a setting section of at most 63 characters, a key of at most 63 and a value of at most 255"},
      {"traffic 7 0 5 0 180 250\n", "f:1: expected traffic ID BEARING_DEG RANGE_NM REL_ALT_FT HEADING_DEG SPEED_KT VS_FPM"},
      {"traffic 7 0 5 0 180 250 inf\n",
       "f:1: expected traffic ID BEARING_DEG RANGE_NM REL_ALT_FT HEADING_DEG SPEED_KT VS_FPM (numbers)"},
      {"traffic 1 0 5 0 180 250 0\n", "f:1: expected a traffic id from 2 to 999999"},
      {"traffic 7.5 0 5 0 180 250 0\n", "f:1: expected a traffic id from 2 to 999999"},
      {"traffic 7 0 -1 0 180 250 0\n", "f:1: expected a traffic range from 0 to 500 NM"},
      {"traffic 7 0 5 0 180 -250 0\n", "f:1: expected a traffic height within 60000 ft, a speed from 0 to 1000 kt and "
                                        "a vertical speed within 10000 ft/min"},
      {"axis power1 120\n", "f:1: expected power1 between 0 and 100"},
      {"axis slats 1\n", "f:1: expected an axis (elevator, aileron, rudder, power1, power2, condition1, condition2, "
                         "brake_left, brake_right, parking_brake, tiller, flaps, gear)"},
      {"when X > 3 axis power1 3\n", "f:1: expected when REF OP NUMBER within SECONDS"},
      {"when X ~ 3 within 5 rate 1\n", "f:1: expected when REF OP NUMBER within SECONDS"},
      {"set X nan\n", "f:1: expected a number after X"},
      {"at -1 rate 1\n", "f:1: expected a time in seconds after at"},
      {"expect X between 5 and 1\n", "f:1: expected two numbers, the lower first, after between"},
      {"expect \"X between 1 and 2\n", "f:1: expected a closing quote"},
      {"png ../../etc/x\n", "f:1: expected a tag of letters, digits, - and _"},
      {"save\n", "f:1: expected save NAME (letters, digits, - and _)"},
      {"save ../kvz27-run\n", "f:1: expected save NAME (letters, digits, - and _)"},
      {"save a b\n", "f:1: expected save NAME (letters, digits, - and _)"},
      {"rate 0\n", "f:1: expected rate R (above 0, at most 128)"},
      {"click OVHD\n", "f:1: expected click GAUGE:X,Y[:ACTION] (missing GAUGE:)"},
      {"at 3\n", "f:1: expected an action"},
      {"clock 7:30\n", "f:1: expected clock HH:MM"},
      {"clock 12:00 13:00\n", "f:1: expected clock HH:MM"},
      {"clock 24:00\n", "f:1: expected clock HH:MM (00:00 to 23:59)"},
      {"clock 12:60\n", "f:1: expected clock HH:MM (00:00 to 23:59)"},
  };
  for (const Case& c : cases) {
    Scenario s;
    std::string error;
    // Parsing must both return false and fill the message; the exact text is compared, so the
    // wording here and in the parser change together.
    EXPECT_FALSE(ParseScenario(c.text, "f", s, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(ScenarioParse, ADragTakesItsWayAndButton) {
  Scenario s;
  std::string error;
  // The script gives the way to move, the step keeps the end point: from y 655 by -12 to 643. The
  // second drag goes from 1,2 by -5,7 to -4,9, so an end point left of the gauge's edge is
  // accepted by the parser.
  ASSERT_TRUE(ParseScenario("drag VC_sheet2_gauges:250,655 0,-12\ndrag G:1,2 -5,7 right\n", "f", s, &error)) << error;
  ASSERT_EQ(s.steps.size(), 2u);
  // A drag has no action kind of its own. It is a click step whose mouse action says drag, and the
  // button picks between kDrag and kRightDrag.
  EXPECT_EQ(s.steps[0].action, ActionKind::kClick);
  EXPECT_EQ(s.steps[0].click.kind, simhost::MouseActionKind::kDrag);
  EXPECT_EQ(s.steps[0].click.gauge_name, "VC_sheet2_gauges");
  EXPECT_EQ(s.steps[0].click.point.y, 655);
  EXPECT_EQ(s.steps[0].click.to.y, 643);
  EXPECT_EQ(s.steps[1].click.kind, simhost::MouseActionKind::kRightDrag);
  EXPECT_EQ(s.steps[1].click.to.x, -4);
  EXPECT_EQ(s.steps[1].click.to.y, 9);
}

TEST(ScenarioParse, ElementReferencesNameAGaugeAndAPlaceInItsList) {
  VariableRef ref;
  // The gauge name stands between the colons and the number after the last one is the place in its
  // list, counted from 0, as the script below uses element 0.
  ASSERT_TRUE(ParseVariableRef("element:VC_sheet1_gauges:14", ref));
  EXPECT_EQ(ref.kind, VariableRef::Kind::kElement);
  EXPECT_EQ(ref.name, "VC_sheet1_gauges");
  EXPECT_EQ(ref.element, 14);
  EXPECT_EQ(DescribeRef(ref), "element 14 of gauge VC_sheet1_gauges");
  // Refused are a missing number, an empty gauge name, and a number that is negative, has a
  // fraction, is no number or is empty.
  for (const char* bad : {"element:VC_sheet1_gauges", "element::3", "element:G:-1", "element:G:1.5", "element:G:x",
                          "element:G:"})
    EXPECT_FALSE(ParseVariableRef(bad, ref)) << bad;
  Scenario s;
  std::string error;
  // The same reference works as the variable of a condition and as the target of a check, so both
  // places have to carry the element number along.
  ASSERT_TRUE(ParseScenario("when element:G:0 == 1 within 2 expect element:G:2 between 0 and 0\n", "f", s, &error))
      << error;
  EXPECT_EQ(s.steps[0].condition.ref.element, 0);
  EXPECT_EQ(s.steps[0].target.element, 2);
}

// An exit opened by its step or by a write of the host's variable: both
// write the host's "EXIT OPEN:N" in percent.
TEST(ScenarioParse, ExitStepsAndSetWriteTheHostsExitVariable) {
  Scenario s;
  std::string error;
  ASSERT_TRUE(ParseScenario("exit 1 100\nafter 2 exit 1 0\nset host:EXIT_OPEN:2@Percent 50\n", "f", s, &error))
      << error;
  // One row per step of the script, read together with names below. The exit step and the set step
  // must come out with the same fields, so that a host needs no separate case for exits. The
  // underscore becomes a blank while the :2 stays part of the name.
  const double values[] = {100, 0, 50};
  const char* names[] = {"EXIT OPEN:1", "EXIT OPEN:1", "EXIT OPEN:2"};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(s.steps[k].action, ActionKind::kDescribed) << k;
    EXPECT_EQ(s.steps[k].target.kind, VariableRef::Kind::kHost) << k;
    EXPECT_EQ(s.steps[k].target.name, names[k]) << k;
    EXPECT_EQ(s.steps[k].target.units, "Percent") << k;
    EXPECT_EQ(s.steps[k].value, values[k]) << k;
  }
  ScenarioStep step;
  // The --set option takes the same reference, with = in place of the blank before the value. The
  // :0 and the unit have to survive the split at the equals sign.
  ASSERT_TRUE(ParseSetOption("host:EXIT_OPEN:0@Percent=100", step, &error)) << error;
  EXPECT_EQ(step.target.kind, VariableRef::Kind::kHost);
  EXPECT_EQ(step.target.name, "EXIT OPEN:0");
}

TEST(ScenarioParse, SetOptionsAndFiles) {
  ScenarioStep step;
  std::string error;
  // A word that names an axis is taken as that axis, without any prefix; -0.25 shows that the sign
  // and the fraction are kept.
  ASSERT_TRUE(ParseSetOption("elevator=-0.25", step, &error)) << error;
  EXPECT_EQ(step.action, ActionKind::kAxis);
  EXPECT_EQ(step.value, -0.25);
  ASSERT_TRUE(ParseSetOption("lvar:R715_LANDLIGHT=1", step, &error));
  EXPECT_EQ(step.action, ActionKind::kNamed);
  // An option has no file and line to name, so origin keeps the text as it was given for use in
  // messages.
  EXPECT_EQ(step.origin, "--set lvar:R715_LANDLIGHT=1");
  // No name before the equals sign. The error text checked below belongs to the call after this
  // one, which overwrites it.
  EXPECT_FALSE(ParseSetOption("=3", step, &error));
  EXPECT_FALSE(ParseSetOption("tiller=x", step, &error));
  EXPECT_EQ(error, "expected a number after tiller");

  Scenario s;
  EXPECT_FALSE(LoadScenario("/nonexistent/x.scenario", s, &error));
  EXPECT_EQ(error, "/nonexistent/x.scenario: cannot be read");
  // A FIFO that no writer opens reads as missing, at once.
  const std::string fifo = "scenario_fifo.scenario";
  // mkfifo fails if the name already exists, so one left by a broken-off run is removed first.
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Three paths that exist but are no plain files: opening a FIFO for reading can block until a
  // writer comes, /dev/zero never ends, and "." is a folder. A loader that simply opened and read
  // them could hang the test or fill the memory.
  for (const std::string& special : {fifo, std::string("/dev/zero"), std::string(".")}) {
    EXPECT_FALSE(LoadScenario(special, s, &error));
    EXPECT_EQ(error, special + ": cannot be read");
  }
  std::remove(fifo.c_str());
}

TEST(ScenarioParse, HostAutopilotSwitchesAndSettingsRows) {
  // Built in a lambda so that the scenario can be const. EXPECT is used since an ASSERT could not
  // leave a lambda that returns a value.
  const Scenario s = [] {
    Scenario parsed;
    std::string error;
    EXPECT_TRUE(ParseScenario("# the host keeps its autopilot in step\n"
                              "setting EFIS AFCS_FSX_SYNC 1\n"
                              "setting EFIS PFD_QNH_SYNC 0.5   # a second row\n"
                              "at 2 autopilot master on\n"
                              "autopilot hdg on\n"
                              "after 1 autopilot vs off\n",
                              "s", parsed, &error))
        << error;
    return parsed;
  }();
  ASSERT_EQ(s.settings.size(), 2u);
  EXPECT_EQ(s.settings[0].section, "EFIS");
  EXPECT_EQ(s.settings[0].key, "AFCS_FSX_SYNC");
  EXPECT_EQ(s.settings[0].value, "1");
  EXPECT_EQ(s.settings[1].value, "0.5");
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.steps[0].line, 4);
  EXPECT_EQ(s.steps[0].action, ActionKind::kAutopilot);
  // The switch name is turned into the host's token number while parsing; on and off become the
  // values 1 and 0. The runner hands both to SetHostToken as they are.
  EXPECT_EQ(s.steps[0].token, 103);
  EXPECT_EQ(s.steps[0].value, 1);
  EXPECT_EQ(s.steps[1].token, 106);
  EXPECT_EQ(s.steps[2].token, 119);
  EXPECT_EQ(s.steps[2].value, 0);
}

// A host double: variables by name, a log of what the runner did.
class FakeHost : public ScenarioHost {
 public:
  std::map<std::string, double> values;  // by name; host variables always exist
  std::vector<std::string> log;
  double limit = 1e9;  // described variables hold values up to this

  // A host variable that was never set reads 0, any other missing name is an error. Tests
  // therefore have to put their own variables into values first, or CheckNames reports them.
  bool Read(const VariableRef& ref, double* value) override {
    auto it = values.find(ref.name);
    if (it == values.end()) {
      if (ref.kind != VariableRef::Kind::kHost) return false;
      *value = 0;
      return true;
    }
    *value = it->second;
    return true;
  }
  // A missing name is refused before the range is looked at, and a refused write neither stores
  // nor logs anything. The limit is an upper one only and is compared for host variables too.
  WriteResult Write(const VariableRef& ref, double value) override {
    if (ref.kind != VariableRef::Kind::kHost && !values.count(ref.name)) return WriteResult::kUnknown;
    if (value > limit) return WriteResult::kOutOfRange;
    values[ref.name] = value;
    // The log keeps whole numbers: the fraction is cut off, so a write of 0.5 would read as 0.
    log.push_back(ref.name + "=" + std::to_string(static_cast<int>(value)));
    return WriteResult::kDone;
  }
  // The result is the number of mouse areas that took the click. NONE plays a gauge without any;
  // the click is logged all the same.
  int Click(const MouseAction& action) override {
    log.push_back("click " + action.gauge_name);
    // Only a drag with the left button starts the countdown; a right drag is free at once in this
    // double.
    if (action.kind == MouseActionKind::kDrag) pointer_polls_left = drag_polls;
    return action.gauge_name == "NONE" ? 0 : 2;
  }
  // A drag stays busy for this many polls of the pointer.
  int drag_polls = 0;
  // mutable because PointerBusy is const and still has to count its polls. With 3 set, the first
  // three polls answer busy and the fourth free; later polls go below zero and stay free until the
  // next drag sets the count again.
  mutable int pointer_polls_left = 0;
  bool PointerBusy() const override { return pointer_polls_left-- > 0; }
  void SetRate(double rate) override { log.push_back("rate " + std::to_string(static_cast<int>(rate))); }
  void SetPaused(bool paused) override { log.push_back(paused ? "pause" : "run"); }
  bool TakePictures(const std::string& tag) override {
    log.push_back("png " + tag);
    return true;
  }
  void SetHostToken(int32_t token_id, double value) override {
    log.push_back("token " + std::to_string(token_id) + "=" + std::to_string(static_cast<int>(value)));
  }
  void SetLocalTimeOfDay(double seconds) override {
    log.push_back("clock " + std::to_string(static_cast<int>(seconds)));
  }
  // A save is written after this many more frames, or fails with this text.
  int save_frames = 0;
  std::string save_error;
  // Asked once with start set and then again on later frames until the answer is no longer
  // kSaving. Only the starting call is logged, so a runner that started twice would show in the
  // log. With save_frames at 2, two calls answer kSaving and the third gives the result.
  SaveProgress SaveSituation(const std::string& name, bool start, std::string* error) override {
    if (start) log.push_back("save " + name);
    if (save_frames-- > 0) return SaveProgress::kSaving;
    *error = save_error;
    return save_error.empty() ? SaveProgress::kSaved : SaveProgress::kFailed;
  }
  void PlaceTraffic(const TrafficPlacement& t) override {
    // The line is built with %g so that it reads as the script wrote it, 6.5 and -500 without
    // trailing zeros. snprintf ends the text within the buffer even if it were too long.
    char text[96];
    std::snprintf(text, sizeof text, "traffic %u %g %g %g %g %g %g", t.object_id, t.relative_bearing_deg, t.range_nm,
                  t.relative_altitude_ft, t.relative_heading_deg, t.ground_speed_kt, t.vertical_speed_fpm);
    log.push_back(text);
  }
};

// For scripts that have to parse; a bad one marks the test failed and gives back what was read so
// far.
Scenario Parse(const std::string& text) {
  Scenario s;
  std::string error;
  EXPECT_TRUE(ParseScenario(text, "s", s, &error)) << error;
  return s;
}

// Frames of 0.1 s from 0.1 up to and including end_s.
void Play(ScenarioRunner& runner, double end_s) {
  for (int frame = 1; frame * 0.1 <= end_s + 1e-9 && !runner.Done(); ++frame) runner.Frame(frame * 0.1, 0.1);
}

TEST(ScenarioRunner, StepsRunInOrderEachAfterTheOneBefore) {
  FakeHost host;
  host.values["A"] = 0;
  // The times build on each other: A is set at 0.3, the rate follows 0.5 s later at 0.8, and only
  // then is ALT looked at.
  ScenarioRunner runner(Parse("at 0.3 set A 1\n"
                              "after 0.5 rate 2\n"
                              "when host:ALT > 100 within 5 pause on\n"
                              "png x\n"
                              "expect A between 1 and 1\n"),
                        host);
  ASSERT_TRUE(runner.CheckNames());
  // Ends at 0.2, one frame before the first step is due, so nothing may have happened.
  Play(runner, 0.25);
  EXPECT_TRUE(host.log.empty());
  Play(runner, 0.85);
  ASSERT_EQ(host.log.size(), 2u);
  EXPECT_EQ(host.log[1], "rate 2");
  // Until now ALT was missing and read as 0. With 150 the condition holds on the next frame, and
  // that one frame also does the pause, the picture and the check: steps without a trigger follow
  // in the same frame.
  host.values["ALT"] = 150;
  runner.Frame(1.0, 0.1);
  EXPECT_TRUE(runner.Done());
  EXPECT_FALSE(runner.Failed());
  EXPECT_EQ(runner.ExpectationsMet(), 1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"A=1", "rate 2", "pause", "png x"}));
}

// A drag goes on over the host's frames: the step after it counts from its
// release, and the drag is sent once.
TEST(ScenarioRunner, TheStepAfterADragFollowsItsRelease) {
  FakeHost host;
  host.values["A"] = 0;
  // The polls on the frames 0.1, 0.2 and 0.3 answer busy and the one at 0.4 free, so the 0.2 s of
  // the next step count from 0.4. Counted from the frame that sent the drag, the set would already
  // come at 0.3.
  host.drag_polls = 3;
  ScenarioRunner runner(Parse("at 0.1 drag G:1,2 0,8\nafter 0.2 set A 1\n"), host);
  ASSERT_TRUE(runner.CheckNames());
  for (int frame = 1; frame <= 5; ++frame) runner.Frame(frame * 0.1, 0.1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"click G"})) << "released at 0.4, the set is due at 0.6";
  runner.Frame(0.6, 0.1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"click G", "A=1"}));
  EXPECT_FALSE(runner.Failed());
}

// The module writes a situation on a later pass: the step after a save
// follows once it is written; one that fails or never ends fails the run.
TEST(ScenarioRunner, TheStepAfterASaveFollowsOnceItIsWritten) {
  FakeHost host;
  host.values["A"] = 0;
  // Frames 0.1 and 0.2 get kSaving, frame 0.3 gets kSaved, and the set follows in that same frame.
  // A second entry "save here" in the log would mean that the save was started anew.
  host.save_frames = 2;
  ScenarioRunner runner(Parse("at 0.1 save here\nset A 1\n"), host);
  ASSERT_TRUE(runner.CheckNames());
  for (int frame = 1; frame <= 2; ++frame) runner.Frame(frame * 0.1, 0.1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"save here"})) << "asked once, still being written";
  runner.Frame(0.3, 0.1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"save here", "A=1"}));
  EXPECT_FALSE(runner.Failed());

  // With save_frames at 0 the very first call fails, so the failure carries the time of the first
  // frame and the host's own text.
  FakeHost failing;
  failing.save_error = "disk full";
  ScenarioRunner failed(Parse("save here\n"), failing);
  Play(failed, 1.0);
  ASSERT_EQ(failed.Failures().size(), 1u);
  EXPECT_EQ(failed.Failures()[0], "s:1: at t=0.10 s: situation here not saved: disk full");

  FakeHost stuck;
  // More frames than the test plays, so the save never ends by itself. It starts at 0.1 and the
  // runner gives it 5 s, hence the 5.10 in the message; playing to 6.0 leaves room for that.
  stuck.save_frames = 1000;
  ScenarioRunner never(Parse("save here\n"), stuck);
  Play(never, 6.0);
  ASSERT_EQ(never.Failures().size(), 1u);
  EXPECT_EQ(never.Failures()[0], "s:1: at t=5.10 s: situation here not saved: the module did not save it within 5 s");
}

TEST(ScenarioRunner, AnAutopilotSwitchSetsTheHostsToken) {
  FakeHost host;
  // The setting line is no step and leaves no trace in the log. Switching on at 0.5 and off 1 s
  // later has to reach the host as two writes of the same token, 1 and then 0. No variable is
  // needed in the host for this.
  ScenarioRunner runner(Parse("setting EFIS AFCS_FSX_SYNC 1\nat 0.5 autopilot alt on\nafter 1 autopilot alt off\n"), host);
  ASSERT_TRUE(runner.CheckNames());
  Play(runner, 2.0);
  EXPECT_TRUE(runner.Done());
  EXPECT_FALSE(runner.Failed());
  EXPECT_EQ(host.log, (std::vector<std::string>{"token 108=1", "token 108=0"}));
}

TEST(ScenarioRunner, AClockStepSetsTheHostsLocalTimeOfDay) {
  FakeHost host;
  ScenarioRunner runner(Parse("clock 00:00\nat 1 clock 23:59\n"), host);
  ASSERT_TRUE(runner.CheckNames());
  Play(runner, 2.0);
  EXPECT_FALSE(runner.Failed());
  // Seconds since midnight: 23 * 3600 + 59 * 60 = 86340. Together with 00:00 these are both ends
  // of what the parser accepts.
  EXPECT_EQ(host.log, (std::vector<std::string>{"clock 0", "clock 86340"}));
}

TEST(ScenarioRunner, TrafficIsPlacedWhenItsStepIsReached) {
  FakeHost host;
  // The second line moves the same id, 1 s after the first, so it must arrive at the host as a
  // second placement and not be dropped as known.
  ScenarioRunner runner(Parse("at 1 traffic 4711 -30 6.5 -500 150 280 1000   # from ahead left, climbing\n"
                              "after 1 traffic 4711 0 4 0 180 250 0\n"),
                        host);
  ASSERT_TRUE(runner.CheckNames());
  // Ends at 0.9, the last frame before the step at 1.
  Play(runner, 0.95);
  EXPECT_TRUE(host.log.empty());
  Play(runner, 3);
  EXPECT_TRUE(runner.Done());
  EXPECT_FALSE(runner.Failed());
  EXPECT_EQ(host.log, (std::vector<std::string>{"traffic 4711 -30 6.5 -500 150 280 1000", "traffic 4711 0 4 0 180 250 0"}));
}

// A held check reads its variable on every frame for its time while the
// steps after it go on, and counts as met at its end; the first frame outside
// fails it and ends it. The run waits for it, and one cut short fails.
TEST(ScenarioRunner, AHeldExpectationIsCheckedOnEveryFrameOfItsTime) {
  {
    FakeHost host;
    host.values["A"] = 1;
    // The check begins on the first frame at 0.1 and its second is over at 1.1. The rate step is
    // done on the first frame, while the check is still running.
    ScenarioRunner runner(Parse("expect A between 0 and 2 for 1\nrate 2\n"), host);
    Play(runner, 0.55);
    EXPECT_EQ(host.log, (std::vector<std::string>{"rate 2"})) << "the next step does not wait";
    host.values["A"] = 1.5;
    // Plays up to 1.0, when all steps are behind but the check is not: Done has to stay false
    // until the frame at 1.1 ends it. The new value 1.5 is inside the range, so a mere change is
    // no failure.
    Play(runner, 1.05);
    EXPECT_FALSE(runner.Done());
    runner.Frame(1.1, 0.1);
    EXPECT_TRUE(runner.Done());
    EXPECT_EQ(runner.ExpectationsMet(), 1);
    EXPECT_TRUE(runner.Failures().empty());
  }
  {
    FakeHost host;
    host.values["A"] = 1;
    // Both checks run side by side from 0.1; the second would end at 0.6. One bad frame at 0.4
    // therefore has to fail the two of them, each with its own line number.
    ScenarioRunner runner(Parse("expect A between 0 and 2 for 5\nexpect A between 0 and 2 for 0.5\n"), host);
    Play(runner, 0.35);
    host.values["A"] = 2.5;  // one frame outside
    runner.Frame(0.4, 0.1);
    // Back inside the range, but the checks have ended: neither may report again or count as met
    // later, and with both gone the run is done.
    host.values["A"] = 1;
    Play(runner, 1);
    EXPECT_EQ(runner.Failures(),
              (std::vector<std::string>{"s:1: at t=0.40 s: expected variable A between 0 and 2 for 5 s, was 2.5",
                                        "s:2: at t=0.40 s: expected variable A between 0 and 2 for 0.5 s, was 2.5"}));
    EXPECT_TRUE(runner.Done());
    EXPECT_EQ(runner.ExpectationsMet(), 0);
  }
  {
    FakeHost host;
    host.values["A"] = 1;
    ScenarioRunner runner(Parse("expect A between 0 and 2 for 5\n"), host);
    Play(runner, 1);
    // Frames stop at 1 while the check would need until 5.1. Finish is what turns a check still
    // open into a failure; without the call it would go unnoticed.
    runner.Finish(1);
    EXPECT_EQ(runner.Failures(),
              (std::vector<std::string>{"s:1: at t=1.00 s: the run ended before this check's time was up"}));
  }
}

// A held check with a step bound also fails on the first frame whose value
// moved further from the frame before, however far inside its range.
TEST(ScenarioRunner, AHeldExpectationWithAStepBoundFailsOnAJumpBetweenFrames) {
  FakeHost host;
  host.values["A"] = 1;
  // The range 0 to 3 is wide enough for every value below, so only the bound on the step can fail.
  // From 1 to 1.4 is 0.4 and passes, from 1.4 to 2 is 0.6 and does not.
  ScenarioRunner runner(Parse("expect A between 0 and 3 for 1 steps 0.5\n"), host);
  Play(runner, 0.25);
  host.values["A"] = 1.4;  // within the bound
  runner.Frame(0.3, 0.1);
  host.values["A"] = 2;  // 0.6 in one frame
  runner.Frame(0.4, 0.1);
  Play(runner, 1.5);
  EXPECT_EQ(runner.Failures(),
            (std::vector<std::string>{"s:1: at t=0.40 s: expected variable A to move at most 0.5 from one frame to the "
                                      "next, went from 1.4 to 2"}));
  // A check that failed on a step ends there: it is reported once although frames go on to 1.5,
  // and it never counts as met.
  EXPECT_EQ(runner.ExpectationsMet(), 0);
}

TEST(ScenarioRunner, TheAlertCheckFailsOnceOnEachAlertTheScenarioDidNotName) {
  FakeHost host;
  // These are not host variables, so the double knows them only once they are in the map. Setting
  // them all to 0 gives a quiet start in which nothing is lit or sounding.
  for (const VariableRef& ref : AlertReferences()) host.values[ref.name] = 0;
  const std::string light16 = "CautionWarning_->outs_.light_outputs[16]";
  const std::string light17 = "CautionWarning_->outs_.light_outputs[17]";
  host.values["Sound_->TCAS_voice_code"] = 3;  // played before the check began
  // The second alerts line replaces the first at 1 s and takes light 17 into the named ones;
  // failures after that carry its line number, s:2, instead of s:1.
  ScenarioRunner runner(Parse("alerts on 16 master-caution\n"
                              "at 1 alerts on 16-17 master-caution\n"
                              "at 2 alerts off\n"),
                        host);
  ASSERT_TRUE(runner.CheckNames());
  int frame = 0;
  // Unlike Play, this keeps the frame count between calls, so the time runs on through the whole
  // test and a value changed after frames_to(0.3) is first seen at 0.4.
  auto frames_to = [&](double end_s) {
    while ((frame + 1) * 0.1 <= end_s + 1e-9) runner.Frame(++frame * 0.1, 0.1);
  };
  frames_to(0.2);
  host.values[light16] = 255;  // named
  host.values["CautionWarning_->outs_.master_caution_light_blinking"] = 1;
  host.values["Sound_->EGPWS_sequence_code"] = 14;  // the 500-ft call-out: no alert
  frames_to(0.3);
  host.values[light17] = 128;
  frames_to(0.5);  // reported once, on its first frame
  // Both change between the frames 0.5 and 0.6, so both are reported at 0.60. The voice code was 3
  // from before the start and was let pass; changed to 5 it is a new alert.
  host.values["Sound_->EGPWS_sequence_code"] = 2;
  host.values["Sound_->TCAS_voice_code"] = 5;
  frames_to(1.5);  // light 17 is named from 1 s on
  host.values[light17] = 0;
  // First seen at 1.6, under the second alerts line. Light 17 going out at the same time is no
  // alert.
  host.values["airData_->output_WarningTone"] = 1;
  frames_to(2.0);
  host.values["Stall_->SPM [1].stick_shaker_signal"] = 1;  // after the check is off
  frames_to(2.5);
  // The whole list is compared, which also proves what must be absent: light 16, the master
  // caution, EGPWS code 14, voice code 3, and the stick shaker that comes after alerts off.
  EXPECT_EQ(runner.Failures(), (std::vector<std::string>{
                                   "s:1: at t=0.40 s: unexpected light 17 PITOT HEAT 2, value 128",
                                   "s:1: at t=0.60 s: unexpected EGPWS alert, value 2",
                                   "s:1: at t=0.60 s: unexpected TCAS voice, value 5",
                                   "s:2: at t=1.60 s: unexpected overspeed warning, value 1",
                               }));
  EXPECT_TRUE(runner.Done());
}

TEST(ScenarioRunner, FailuresGiveLineTimeAndValue) {
  {
    FakeHost host;
    host.values["A"] = 3;
    ScenarioRunner runner(Parse("expect A between 4 and 5\nrate 2\n"), host);
    Play(runner, 1);
    // A failed expectation is reported and the script goes on.
    ASSERT_EQ(runner.Failures().size(), 1u);
    EXPECT_EQ(runner.Failures()[0], "s:1: at t=0.10 s: expected variable A between 4 and 5, was 3");
    EXPECT_EQ(host.log.back(), "rate 2");
  }
  {
    FakeHost host;
    ScenarioRunner runner(Parse("\nwhen host:ALT > 100 within 1.5 rate 2\nrate 3\n"), host);
    Play(runner, 5);
    ASSERT_EQ(runner.Failures().size(), 1u);
    EXPECT_EQ(runner.Failures()[0],
              "s:2: at t=1.60 s: timed out after 1.5 s waiting for host variable ALT (last value 0)");
    EXPECT_TRUE(runner.Done());
    EXPECT_TRUE(host.log.empty());
  }
  {
    FakeHost host;
    host.values["B"] = 0;
    // B exists and could be set, yet must stay untouched, because CheckNames fails on the lines
    // after it. Both missing names are reported by one call, at time 0 as no frame has run.
    ScenarioRunner runner(Parse("set B 1\nexpect NOPE between 0 and 1\nwhen lvar:GONE > 0 within 9 rate 2\n"), host);
    EXPECT_FALSE(runner.CheckNames());
    EXPECT_EQ(runner.Failures(), (std::vector<std::string>{"s:2: at t=0.00 s: no variable NOPE",
                                                            "s:3: at t=0.00 s: no named variable GONE"}));
    // Nothing runs after a name check failed.
    Play(runner, 1);
    EXPECT_TRUE(host.log.empty());
  }
  {
    FakeHost host;
    host.values["B"] = 0;
    // 300 lies above what the variable holds. The refused write is a failure and the rate step
    // after it is not carried out, so the log stays empty.
    host.limit = 255;
    ScenarioRunner runner(Parse("set B 300\nrate 2\n"), host);
    Play(runner, 1);
    EXPECT_EQ(runner.Failures(), (std::vector<std::string>{"s:1: at t=0.10 s: 300 is out of the range of variable B"}));
    EXPECT_TRUE(host.log.empty());
  }
  {
    FakeHost host;
    ScenarioRunner runner(Parse("click NONE:1,1\nat 10 rate 2\n"), host);
    Play(runner, 2);
    // The frames end at 2 and the next step is due at 10. Finish adds the failure for it, stamped
    // with the time it is given.
    runner.Finish(2);
    EXPECT_EQ(runner.Failures(),
              (std::vector<std::string>{"s:1: at t=0.10 s: no mouse area takes the click on NONE",
                                        "s:2: at t=2.00 s: the run ended before this step was reached"}));
  }
}

// A toy aircraft: pitch and bank follow their controls as a damped second
// order response; the vertical speed follows the pitch.
struct ToyAircraft {
  double pitch = 0, pitch_rate = 0, bank = 0, bank_rate = 0, vs = 0;
  // Rates are advanced before the angles they drive. A control the pilot does not give counts as
  // centred. The aircraft needs a lasting elevator to hold a pitch: at rest 40 * elevator = 0.8 *
  // (pitch + 2), so 8 degrees takes 0.2. Bank has no such pull and stays where it is once the
  // aileron is back at zero.
  void Step(const PilotControls& c, double dt) {
    const double elevator = c.elevator.value_or(0), aileron = c.aileron.value_or(0);
    // Without elevator the nose drops toward -2 degrees.
    pitch_rate += (40.0 * elevator - 1.5 * pitch_rate - 0.8 * (pitch + 2.0)) * dt;
    pitch += pitch_rate * dt;
    bank_rate += (60.0 * aileron - 2.0 * bank_rate) * dt;
    bank += bank_rate * dt;
    // Vertical speed settles with a lag of about a second at 400 ft/min for each degree above 1.
    // Holding 1500 takes a pitch of 4.75 degrees, -800 takes -1.
    vs += (400.0 * (pitch - 1.0) - vs) * dt;  // level at 1 degree nose up
  }
};

TEST(PilotStandIn, HoldsPitchBankAndVerticalSpeedOnAToyAircraft) {
  struct Case {
    PilotMode mode;
    double target;
    // NAN marks a case without a first target; isfinite below tells the two apart, as NAN does not
    // even equal itself.
    double earlier_vs = NAN;  // a vertical speed held for a minute before the target is given
  };
  // The last case changes from a climb of 1500 to a descent of -800 while flying, the others start
  // from rest at zero. Targets of both signs show that the loops do not work in one direction
  // only.
  for (const Case c : {Case{PilotMode::kPitch, 8.0}, Case{PilotMode::kBank, -25.0},
                       Case{PilotMode::kVerticalSpeed, 1500.0}, Case{PilotMode::kVerticalSpeed, -800.0},
                       Case{PilotMode::kVerticalSpeed, -800.0, 1500.0}}) {
    PilotStandIn pilot;
    ToyAircraft toy;
    if (std::isfinite(c.earlier_vs)) {
      pilot.HoldVerticalSpeed(c.earlier_vs);
      // 30 * 60 frames of 1/30 s are the one minute. The pilot is given the state before the step
      // and its answer moves the aircraft within the same frame.
      for (int i = 0; i < 30 * 60; ++i) toy.Step(pilot.Step({toy.pitch, toy.bank, toy.vs}, 1.0 / 30), 1.0 / 30);
      // An ASSERT, because the change of target says nothing unless the first one was really being
      // held.
      ASSERT_NEAR(toy.vs, c.earlier_vs, 50.0);
    }
    if (c.mode == PilotMode::kPitch) pilot.HoldPitch(c.target);
    if (c.mode == PilotMode::kBank) pilot.HoldBank(c.target);
    if (c.mode == PilotMode::kVerticalSpeed) pilot.HoldVerticalSpeed(c.target);
    // Starts from the speed held so far and follows the lowest value seen, since the value at the
    // end of the minute would not show an overshoot on the way.
    double lowest_vs = toy.vs;
    for (int i = 0; i < 30 * 60; ++i) {
      toy.Step(pilot.Step({toy.pitch, toy.bank, toy.vs}, 1.0 / 30), 1.0 / 30);
      lowest_vs = std::min(lowest_vs, toy.vs);
    }
    const double seen = c.mode == PilotMode::kPitch ? toy.pitch : c.mode == PilotMode::kBank ? toy.bank : toy.vs;
    // The tolerance goes with the unit: ft/min for the vertical speed, degrees for pitch and bank.
    const double tolerance = c.mode == PilotMode::kVerticalSpeed ? 50.0 : 0.5;
    EXPECT_NEAR(seen, c.target, tolerance) << static_cast<int>(c.mode);
    // A new target while holding one keeps the loop's trim: the descent is
    // taken up without diving far past it, as a loop started afresh would.
    if (std::isfinite(c.earlier_vs)) {
      // For the target of -800, the descent may not go below -900 at any frame.
      EXPECT_GT(lowest_vs, c.target - 100.0);
    }
  }
  // A sense that is not a number moves nothing.
  PilotStandIn pilot;
  {
    // The pedals ease with the dynamic pressure above 130 kt: the first
    // frame's answer to a heading error of 1 degree, by airspeed.
    struct Row {
      double airspeed_kt, share_of_take_off;
    };
    // A new pilot for each airspeed, so that no earlier frame has a share in the answer. The
    // heading is 90 and the target 91. If no rudder is given, the result is NAN, which fails the
    // comparisons below instead of passing as zero.
    auto first_rudder = [](double airspeed_kt) {
      PilotStandIn p;
      p.HoldHeading(91.0);
      return p.Step({0, 0, 0, 90.0, airspeed_kt}, 1.0 / 30).rudder.value_or(NAN);
    };
    const double take_off = first_rudder(130.0);
    EXPECT_GT(take_off, 0.0);
    // Dynamic pressure grows with the square of the speed: at 260 kt the share is (130 / 260)
    // squared = 0.25. At 100 kt and at 0 it stays 1, so there is no larger answer below 130 kt and
    // no division by zero speed.
    for (const Row r : {Row{0.0, 1.0}, Row{100.0, 1.0}, Row{260.0, 0.25}})
      EXPECT_NEAR(first_rudder(r.airspeed_kt), take_off * r.share_of_take_off, 1e-9) << r.airspeed_kt << " kt";
  }
  pilot.HoldPitch(5);
  // The pitch is the value that is not a number. The elevator must then be left out altogether; a
  // computed one would itself be NAN and spoil whatever it is written to.
  const PilotControls none = pilot.Step({NAN, 0, 0}, 0.1);
  EXPECT_FALSE(none.elevator.has_value());
  pilot.Release();
  EXPECT_FALSE(pilot.Flying());
}

}  // namespace
