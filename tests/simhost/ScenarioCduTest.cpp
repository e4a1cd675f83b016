// The scenario's CDU steps: keys by name and typed words, texts on the
// screen, and how the runner presses keys against a unit that drops keys
// during a page change's hold-off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/CduKeys.h"
#include "module/HostPort.h"
#include "simhost/ModuleScenarioHost.h"
#include "simhost/Scenario.h"
#include "simhost/ScenarioRunner.h"

// The module's host port is linked straight into this test, so key names and mouse areas below are
// held against what the module itself hands out, not against a list kept here.
extern "C" const gauge::HostPort* kvz27_HostPort();

namespace {

using namespace simhost;

// Parses a script that has to be good, under the file name "s", which is why messages further down
// begin with "s:". It uses EXPECT because gtest's ASSERT macros cannot return from a function with
// a result; on a parse error the test is marked failed and the caller still gets whatever was
// read.
Scenario Parse(const std::string& text) {
  Scenario s;
  std::string error;
  EXPECT_TRUE(ParseScenario(text, "s", s, &error)) << error;
  return s;
}

// The list CheckCduKeyNames takes: the parser does not know which keys exist, so the names come
// from the module's port and are passed in separately.
std::vector<std::string> ModuleKeyNames() {
  std::vector<std::string> names;
  for (const gauge::HostCduKey& key : ModuleCduKeys(kvz27_HostPort())) names.push_back(key.name);
  return names;
}

TEST(ScenarioCdu, KeysTypedWordsAndScreenTextsParse) {
  const Scenario s = Parse(
      "cdu 2 FPL \"kpdx\" L1 ENTER\n"
      "expect cdu 1 10 \"qACCEPT\"\n"
      "expect cdu 1 3 21 \"UTC\"\n"
      "when cdu 2 0 8 \"INIT 1/1\" within 12.5 cdu 2 L5\n"
      "when cdu 1 4 \"within\" within 3 expect cdu 1 4 \"275\xC2\xB0\"\n"
      "cdu 2 print\n"
      "cdu 1 \"print\"\n");
  ASSERT_EQ(s.steps.size(), 7u);
  EXPECT_EQ(s.steps[0].action, ActionKind::kCduKeys);
  EXPECT_EQ(s.steps[0].cdu.unit, 2);
  // The typed word becomes one key per character, in upper case and in its place among the named
  // keys: FPL, then K P D X, then L1 and ENTER make seven.
  EXPECT_EQ(s.steps[0].cdu_keys, (std::vector<std::string>{"FPL", "K", "P", "D", "X", "L1", "ENTER"}));
  EXPECT_EQ(s.steps[1].action, ActionKind::kExpectCdu);
  EXPECT_EQ(s.steps[1].cdu.row, 10);
  // With one number before the text, that number is the row. The column stays at -1, which means
  // anywhere in the row; the next line of the script gives 21 as a second number and gets it as
  // its column.
  EXPECT_EQ(s.steps[1].cdu.column, -1);
  EXPECT_EQ(s.steps[1].cdu.text, "qACCEPT");
  EXPECT_EQ(s.steps[2].cdu.column, 21);
  const ScenarioStep& when = s.steps[3];
  EXPECT_EQ(when.trigger, TriggerKind::kWhen);
  EXPECT_TRUE(when.condition.is_cdu);
  EXPECT_EQ(when.condition.cdu.unit, 2);
  EXPECT_EQ(when.condition.cdu.column, 8);
  EXPECT_EQ(when.condition.cdu.text, "INIT 1/1");
  // For a when step, time_s holds the seconds after within, not a point on the clock.
  EXPECT_EQ(when.time_s, 12.5);
  EXPECT_EQ(when.cdu_keys, (std::vector<std::string>{"L5"}));
  // A quoted "within" is the text; the degree sign is the screen's byte 0xB0.
  EXPECT_EQ(s.steps[4].condition.cdu.text, "within");
  EXPECT_EQ(s.steps[4].time_s, 3);
  EXPECT_EQ(s.steps[4].cdu.text, "275\xB0");
  // print is the screen; quoted, its letters are typed.
  EXPECT_EQ(s.steps[5].action, ActionKind::kPrintCdu);
  EXPECT_EQ(s.steps[5].cdu.unit, 2);
  EXPECT_EQ(s.steps[6].action, ActionKind::kCduKeys);
  EXPECT_EQ(s.steps[6].cdu_keys, (std::vector<std::string>{"P", "R", "I", "N", "T"}));
  // Every key of this script, typed letters included, has to be one the module knows. An unknown
  // letter would parse without complaint and be refused here.
  std::string error;
  EXPECT_TRUE(CheckCduKeyNames(s, ModuleKeyNames(), &error)) << error;
}

TEST(ScenarioCdu, ABadCduLineNamesFileLineAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message is compared whole, so a changed wording in the parser has to be changed here too.
  // Limits are tried just outside: row 11 and column 24 are the first refused, and "ABCDE" from
  // column 20 would need 20 + 5 = 25 cells in a row of 24. The accented text is valid UTF-8, yet
  // refused because the degree sign is the one character allowed beyond printable ASCII.
  const Case cases[] = {
      {"cdu 3 FPL\n", "f:1: expected a CDU unit 1 or 2, not \"3\""},
      {"cdu 0 FPL\n", "f:1: expected a CDU unit 1 or 2, not \"0\""},
      {"cdu 1\n", "f:1: expected cdu UNIT KEY... or cdu UNIT print"},
      {"cdu 1 \"KP.DX\"\n", "f:1: expected letters and digits in a typed word (a key by its name otherwise), not \"KP.DX\""},
      {"cdu 1 \"\"\n", "f:1: expected letters and digits in a typed word, not an empty one"},
      {"expect cdu 1 11 \"X\"\n", "f:1: expected a CDU row from 0 to 10, not \"11\""},
      {"expect cdu 1 -1 \"X\"\n", "f:1: expected a CDU row from 0 to 10, not \"-1\""},
      {"expect cdu 2 1.5 \"X\"\n", "f:1: expected a CDU row from 0 to 10, not \"1.5\""},
      {"expect cdu 3 1 \"X\"\n", "f:1: expected a CDU unit 1 or 2, not \"3\""},
      {"expect cdu 1 1 24 \"X\"\n", "f:1: expected a CDU column from 0 to 23, not \"24\""},
      {"expect cdu 1 1 20 \"ABCDE\"\n", "f:1: expected a text that fits the row (24 characters from column 0)"},
      {"expect cdu 1 1 \"\"\n", "f:1: expected a text of the CDU's characters (printable ASCII and the degree sign)"},
      {"expect cdu 1 1 \"\xC3\xA9t\xC3\xA9\"\n",
       "f:1: expected a text of the CDU's characters (printable ASCII and the degree sign)"},
      {"expect cdu 1\n", "f:1: expected expect cdu UNIT ROW [COLUMN] \"TEXT\""},
      {"expect cdu 1 1 2 3 \"X\"\n", "f:1: expected expect cdu UNIT ROW [COLUMN] \"TEXT\""},
      {"when cdu 1 1 \"X\" rate 1\n", "f:1: expected when cdu UNIT ROW [COLUMN] \"TEXT\" within SECONDS"},
      {"when cdu 1 12 \"X\" within 3 rate 1\n", "f:1: expected a CDU row from 0 to 10, not \"12\""},
      {"when cdu 1 1 \"X\" within 0 rate 1\n", "f:1: expected a time in seconds after within"},
  };
  for (const Case& c : cases) {
    Scenario s;
    std::string error;
    // A fresh Scenario and error text for each case, so nothing a former case left behind can
    // satisfy this one. The text is streamed into the message because the loop's line number would
    // not tell which case failed.
    EXPECT_FALSE(ParseScenario(c.text, "f", s, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
  // Key names are the module's own, checked once it is loaded.
  Scenario s = Parse("rate 1\n\ncdu 1 FPL Fpl\n");
  std::string error;
  EXPECT_FALSE(CheckCduKeyNames(s, ModuleKeyNames(), &error));
  // Only the two ends of the message are compared, the first 28 characters and the tail with the
  // refused key. The names between them are the module's list and may change without touching this
  // test.
  EXPECT_EQ(error.substr(0, 28), "s:3: expected a CDU key (L1 ");
  EXPECT_NE(error.find(" PLUSMINUS ENTER), not \"Fpl\""), std::string::npos) << error;
}

TEST(ScenarioCdu, TheModulesKeysAreThePopupsMouseAreas) {
  const std::vector<gauge::HostCduKey> keys = ModuleCduKeys(kvz27_HostPort());
  // An ASSERT, since the loop indexes keys by kCduKeyCount and would run past a shorter list.
  ASSERT_EQ(keys.size(), static_cast<size_t>(kCduKeyCount));
  for (int i = 0; i < kCduKeyCount; ++i) {
    // The order has to agree as well as the contents: entry i of the port is compared with entry i
    // of CduKeyNames. Name, code, left edge and height are compared.
    EXPECT_STREQ(keys[i].name, CduKeyNames[i].name);
    EXPECT_EQ(keys[i].code, CduKeyNames[i].code);
    EXPECT_EQ(keys[i].x, CduKeyNames[i].x);
    EXPECT_EQ(keys[i].height, CduKeyNames[i].height);
  }
  EXPECT_STREQ(kvz27_HostPort()->cdu_popup_gauge(), "FMSPOPUP_gauge");
}

TEST(ScenarioCdu, RowsShowTextsAnywhereOrAtTheirColumn) {
  // The row fills its 24 cells: qACCEPT takes 0 to 6 and two blanks follow, so FMS VER begins in
  // cell 9. That is why column 9 matches below and column 8 does not, although the text is in the
  // row.
  const std::string row = std::string("qACCEPT  FMS VER   802.0", 24);
  CduText text;
  text.text = "FMS VER";
  EXPECT_TRUE(CduRowShows(row, text));
  text.column = 9;
  EXPECT_TRUE(CduRowShows(row, text));
  text.column = 8;
  EXPECT_FALSE(CduRowShows(row, text));
  // Cells never written are blanks.
  std::string fresh(24, '\0');
  fresh.replace(0, 3, "275");
  fresh[3] = static_cast<char>(0xB0);
  // Unit 1, row 0, column 0. The two blanks at the end of the text fall on zero bytes and must
  // match them, or a script could not tell that a field is empty.
  text = {1, 0, 0, "275\xB0  "};
  EXPECT_TRUE(CduRowShows(fresh, text));
  EXPECT_EQ(CduRowForPrinting(fresh), "275\xC2\xB0" + std::string(20, ' '));
}

TEST(ScenarioCdu, ThePrintedScreenShowsEachSymbolAsTheScreenDraws) {
  CduScreen screen;
  // The screen keeps one byte per cell and uses some lower-case letters for symbols. The
  // expectations below pin the pairs: q and w are the left and right arrows, m a boxed M, a and y
  // the greater-or-equal and less-or-equal signs. A byte with no symbol prints as a question mark.
  screen.rows[0] = "qACCEPT          RETURNw";
  screen.rows[1] = "NAV LEG 1/2 m  275\xB0";
  screen.rows[2] = "a5000   y3000";
  screen.rows[3] = std::string("\x01", 1);
  const std::string printed = PrintedCduScreen(1, screen);
  // The frame bars are part of the searched text, so each find also proves the width: a short row
  // is filled up to 24 cells, counted as cells and not as UTF-8 bytes. "a5000   y3000" has 13
  // cells and gets 11 blanks.
  EXPECT_NE(printed.find("|\u2190ACCEPT          RETURN\u2192|"), std::string::npos) << printed;
  EXPECT_NE(printed.find("|NAV LEG 1/2 \U0001F13C  275\u00B0     |"), std::string::npos) << printed;
  EXPECT_NE(printed.find("|\u22655000   \u22643000           |"), std::string::npos) << printed;
  EXPECT_NE(printed.find("|?                       |"), std::string::npos) << printed;
  // Messages keep the scenario's own spelling.
  EXPECT_EQ(CduRowForPrinting("RETURNw"), "RETURNw");
}

// A unit as the key processing runs it, one pass per frame: a key counts
// when its code appears, the code is released two passes later, and a page
// change (FPL) drops every key for the three passes after it.
struct FakeCdu {
  // input is the key now held at the unit, previous the one seen by the last pass. A key counts
  // only when the two differ, so the same key pressed again before a pass has seen an empty input
  // would not count.
  std::string input, previous;  // key names; empty none
  int release_in = 0, holdoff = 0;
  bool releases = true;
  std::vector<std::string> taken;
  std::string rows[CduText::kRows];

  // Trace of K pressed after pass 0: pass 1 takes it and leaves release_in at 1, pass 2 clears
  // input, pass 3 sees the empty input and clears previous. Only then does TakesKey answer true.
  // After FPL, pass 1 sets holdoff to 3, pass 2 clears both names, and passes 3 and 4 run holdoff
  // down to 0.
  void Pass() {
    // The hold-off comes before the key is looked at, so a key pressed during it is wiped and
    // never reaches taken. A runner that does not wait would lose it here.
    if (holdoff > 0) {
      input.clear();
      --holdoff;
    }
    if (input != previous) {
      previous = input;
      if (!input.empty()) {
        taken.push_back(input);
        if (input == "FPL") holdoff = 3;
        // Each taken key is appended to the scratch row, cut to the row's 24 cells, so a script
        // can see on the screen which keys arrived: FPL, K and 7 leave "FPLK7".
        rows[10] = (rows[10] + input).substr(0, 24);
        release_in = 2;
      }
    }
    if (!input.empty() && releases && --release_in <= 0) input.clear();
  }
  // All three have to hold: an empty input alone is true already in the pass that let the key go,
  // when previous still names it.
  bool TakesKey() const { return input.empty() && previous.empty() && holdoff == 0; }
};

// A host with two fake units and harmless answers for everything else. Keys go into log as the
// runner sends them and into FakeCdu::taken as the unit accepts them; comparing both shows whether
// a key was lost or sent twice.
class CduHost : public ScenarioHost {
 public:
  FakeCdu cdu[2];
  std::vector<std::string> log;

  bool Read(const VariableRef&, double* value) override {
    *value = 0;
    return true;
  }
  WriteResult Write(const VariableRef&, double) override { return WriteResult::kDone; }
  int Click(const MouseAction&) override { return 1; }
  void SetRate(double) override {}
  void SetPaused(bool) override {}
  bool TakePictures(const std::string&) override { return true; }
  void PlaceTraffic(const TrafficPlacement&) override {}
  void SetHostToken(int32_t, double) override {}
  // Units are numbered from 1 in scripts and from 0 in the array. Rows are filled up to 24 cells,
  // because the fakes hold only the text written so far.
  bool ReadCdu(int unit, CduScreen* screen) override {
    const FakeCdu& c = cdu[unit - 1];
    for (int r = 0; r < CduText::kRows; ++r) screen->rows[r] = (c.rows[r] + std::string(24, ' ')).substr(0, 24);
    screen->key_held = !c.input.empty();
    screen->takes_key = c.TakesKey();
    return true;
  }
  // NOKEY plays a key the popup lacks and is refused before it is logged. A release is only logged
  // and leaves input alone: the unit itself clears the key, as FakeCdu::Pass does.
  bool PressCduKey(int unit, const std::string& key, bool press) override {
    if (key == "NOKEY") return false;
    log.push_back((press ? "press " : "release ") + std::to_string(unit) + " " + key);
    if (press) cdu[unit - 1].input = key;
    return true;
  }
};

// Frames of 0.1 s, one pass of each unit before each.
void Play(ScenarioRunner& runner, CduHost& host, double end_s) {
  for (int frame = 1; frame * 0.1 <= end_s + 1e-9 && !runner.Done(); ++frame) {
    host.cdu[0].Pass();
    host.cdu[1].Pass();
    runner.Frame(frame * 0.1, 0.1);
  }
}

TEST(ScenarioCdu, EveryKeyIsTakenOnceAlsoAfterAPageChange) {
  CduHost host;
  // Both units start with FPL, so the next key falls into the hold-off unless the runner waits for
  // the unit to take keys again. The expect line reads the row once, without waiting, so the key
  // step must not end before the 7 has been taken.
  ScenarioRunner runner(Parse("cdu 1 FPL \"k7\"\n"
                              "expect cdu 1 10 0 \"FPLK7\"\n"
                              "cdu 2 FPL L1\n"
                              "when cdu 2 10 \"L1\" within 1 expect cdu 2 10 2 \"L\"\n"),
                        host);
  ASSERT_TRUE(runner.CheckNames());
  Play(runner, host, 10);
  EXPECT_TRUE(runner.Done());
  // Failures()[0] exists only if something failed; gtest evaluates the streamed text only when the
  // check does not hold.
  EXPECT_FALSE(runner.Failed()) << runner.Failures()[0];
  EXPECT_EQ(runner.ExpectationsMet(), 2);
  EXPECT_EQ(host.cdu[0].taken, (std::vector<std::string>{"FPL", "K", "7"}));
  EXPECT_EQ(host.cdu[1].taken, (std::vector<std::string>{"FPL", "L1"}));
  // Each key is let go once the unit released it, before the next.
  EXPECT_EQ(host.log, (std::vector<std::string>{"press 1 FPL", "release 1 FPL", "press 1 K", "release 1 K", "press 1 7",
                                                "release 1 7", "press 2 FPL", "release 2 FPL", "press 2 L1",
                                                "release 2 L1"}));
}

TEST(ScenarioCdu, FailuresPrintTheRowOrTheKeyThatHung) {
  {
    CduHost host;
    host.cdu[0].rows[4] = "HDG 275\xB0";
    // The first step fails at once and the script still goes on to the second, which then runs
    // into its time limit. Both messages show the whole row with its blanks: "HDG 275" and the
    // degree sign are 8 cells, so 16 blanks follow.
    ScenarioRunner runner(Parse("expect cdu 1 4 \"HDG 276\xC2\xB0\"\nwhen cdu 1 4 4 \"180\" within 1 rate 1\n"), host);
    Play(runner, host, 3);
    EXPECT_EQ(runner.Failures(),
              (std::vector<std::string>{
                  "s:1: at t=0.10 s: expected \"HDG 276\xC2\xB0\" in row 4 of CDU 1, the row was \"HDG 275\xC2\xB0" +
                      std::string(16, ' ') + "\"",
                  "s:2: at t=1.20 s: timed out after 1 s waiting for \"180\" in row 4 of CDU 1 (the row was \"HDG "
                  "275\xC2\xB0" + std::string(16, ' ') + "\")"}));
  }
  {
    CduHost host;
    // The unit keeps MENU in its input for good. The runner has to give up after its 5 s, which is
    // why the play time is 10 s, and must end the run without pressing NEXT or logging a release.
    host.cdu[1].releases = false;
    ScenarioRunner runner(Parse("cdu 2 MENU NEXT\nrate 2\n"), host);
    Play(runner, host, 10);
    EXPECT_TRUE(runner.Done());
    ASSERT_EQ(runner.Failures().size(), 1u);
    EXPECT_NE(runner.Failures()[0].find(" s: CDU 2 did not release key MENU within 5 s"), std::string::npos)
        << runner.Failures()[0];
    EXPECT_EQ(host.log, (std::vector<std::string>{"press 2 MENU"}));
  }
  {
    CduHost host;
    // CheckNames is left out on purpose for this case: it shows what is reported when the press
    // itself is refused by the host.
    ScenarioRunner runner(Parse("cdu 1 NOKEY\nrate 2\n"), host);
    Play(runner, host, 1);
    EXPECT_EQ(runner.Failures(), (std::vector<std::string>{"s:1: at t=0.10 s: no key NOKEY on the CDU popup"}));
  }
}

TEST(ScenarioCdu, BothScreensGoIntoAFileBesideTheTrace) {
  EXPECT_EQ(CduScreenFilePath("run/trace.csv"), "run/trace.cdu.txt");
  CduHost host;
  host.cdu[0].rows[0] = "       FPL      1/ 2";
  host.cdu[1].rows[10] = std::string("qACCEPT 275\xB0");
  // The process id keeps test runs going on at the same time out of each other's folder;
  // remove_all clears one left by an earlier run with the same id.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("cdu-screen-file-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "t.cdu.txt").string();
  bool written = false;
  std::string error;
  ASSERT_TRUE(WriteCduScreenFile(host, path, 12.34, &written, &error)) << error;
  EXPECT_TRUE(written);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string edge = "+" + std::string(24, '-') + "+\n";
  const std::string blank = "|" + std::string(24, ' ') + "|\n";
  // The time is given to a tenth, so 12.34 reads 12.3. The first unit has its text in row 0 and
  // ten blank rows after it; the second has ten blank rows and then row 10, where 12 cells of text
  // leave 12 blanks.
  std::string want = "at t=12.3 s\nCDU 1\n" + edge + "|       FPL      1/ 2    |\n";
  for (int r = 1; r < 11; ++r) want += blank;
  want += edge + "CDU 2\n" + edge;
  for (int r = 0; r < 10; ++r) want += blank;
  want += "|\u2190ACCEPT 275\u00B0" + std::string(12, ' ') + "|\n" + edge;
  EXPECT_EQ(text.str(), want);
  // A folder in the way: a failure, and nothing left beside it.
  const std::string blocked = (folder / "d.cdu.txt").string();
  std::filesystem::create_directory(blocked);
  // written is still true from the first call, so the check after this one also shows that a
  // failed write sets it back to false.
  EXPECT_FALSE(WriteCduScreenFile(host, blocked, 1, &written, &error));
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.empty());
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  // The two entries are the good file and the folder standing in the way. A half-written helper
  // file left by the failed call would make three.
  EXPECT_EQ(files, 2);
  std::filesystem::remove_all(folder);
}

}  // namespace
