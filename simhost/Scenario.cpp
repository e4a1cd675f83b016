/*
 * Turns the text of a scenario into a list of steps, each with a trigger, an action and the line
 * it came from, and into the settings that precede them. Each line is split into words, its
 * trigger words are read first, and the words after them go to ParseAction. The parsing helpers
 * return an empty string on success or a phrase that the caller puts after "expected", and the
 * first bad line ends the parse. Key names are checked separately by CheckCduKeyNames once the
 * list of keys is at hand. The rest compares values and matches or prints CDU rows.
 */
#include "simhost/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "framework/SettingsTable.h"
#include "platform/win32/RegularFile.h"
#include "simhost/HostAutopilot.h"
#include "simhost/HostNumbers.h"

namespace simhost {

namespace {

// A scenario is a page of text; anything far larger is not one.
constexpr size_t kMaxScenarioBytes = 1 << 20;
// Far beyond the longest element list of any gauge.
constexpr int kMaxElementIndex = 9999;

// The limits are inclusive, and the axis action refuses a value outside them instead of clamping
// it. The first column is the word a scenario uses, the second and third are the host variable and
// units that the step's target receives.
const std::vector<ControlAxis> kAxes = {
    {"elevator", "ELEVATOR POSITION", "Position", -1.0, 1.0},
    {"aileron", "AILERON POSITION", "Position", -1.0, 1.0},
    {"rudder", "RUDDER POSITION", "Position", -1.0, 1.0},
    {"power1", "GENERAL ENG THROTTLE LEVER POSITION:1", "Percent", 0.0, 100.0},
    {"power2", "GENERAL ENG THROTTLE LEVER POSITION:2", "Percent", 0.0, 100.0},
    {"condition1", "GENERAL ENG PROPELLER LEVER POSITION:1", "Percent", 0.0, 100.0},
    {"condition2", "GENERAL ENG PROPELLER LEVER POSITION:2", "Percent", 0.0, 100.0},
    {"brake_left", "BRAKE LEFT POSITION", "Position", 0.0, 1.0},
    {"brake_right", "BRAKE RIGHT POSITION", "Position", 0.0, 1.0},
    {"parking_brake", "BRAKE PARKING POSITION", "Position", 0.0, 1.0},
    // The host's spoiler axis is this aircraft's nose-wheel tiller.
    {"tiller", "SPOILERS HANDLE POSITION", "Percent", 0.0, 100.0},
    // The flap and gear levers, as the host's handles.
    {"flaps", "FLAPS HANDLE INDEX", "Number", 0.0, 4.0},
    {"gear", "GEAR HANDLE POSITION", "Number", 0.0, 1.0},
};

}  // namespace

// A word in quotes holds descriptor names such as "fdeData_->prop_J [0]".
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted) {
  // Both lists are filled in step, one flag for each word, so quoted[k] belongs to words[k]. When
  // false comes back they hold the words found before the open quote.
  words.clear();
  quoted.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A # starts a comment between words and also directly after an unquoted word, as in "rate
    // 2#fast". Inside quotes it is an ordinary character, because the quoted branch jumps straight
    // to the closing quote.
    if (c == '#') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '"') {
      // There is no escape for a quote within a quoted word. Two quotes side by side give an empty
      // word, which still counts as a word, so the actions that cannot use one have to refuse it
      // themselves.
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      words.push_back(line.substr(i + 1, end - i - 1));
      quoted.push_back(true);
      i = end + 1;
    } else {
      // A quote in the middle of an unquoted word does not end it: only a blank, a # or the line's
      // end does.
      size_t end = i;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '#') ++end;
      words.push_back(line.substr(i, end - i));
      quoted.push_back(false);
      i = end;
    }
  }
  return true;
}

namespace {

// A whole number from low to high.
bool WholeNumber(const std::string& word, int low, int high, int* value) {
  double v = 0;
  // The range is tested before the cast, so the conversion to int cannot overflow. On failure
  // *value keeps what it had.
  if (!FiniteNumber(word, &v) || v != std::floor(v) || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// A word that can stand as a file name in a folder: letters, digits, - and _.
bool IsFileWord(const std::string& word) {
  // An empty word passes this loop, so the save action tests for emptiness on its own.
  for (char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

constexpr unsigned char kDegreeSign = 0xB0;  // the CDU's degree sign
constexpr const char kUtf8DegreeSign[] = "\xC2\xB0";

// A text as the CDU's characters: printable ASCII, and the UTF-8 degree sign
// for the screen's byte 0xB0. False on any other character.
bool CduCharacters(const std::string& written, std::string* screen) {
  screen->clear();
  for (size_t k = 0; k < written.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(written[k]);
    // The comparison stops at the end of the text, so a lone first byte there is no match and is
    // refused below. The two UTF-8 bytes become one screen byte, which makes the size of the
    // result a count of screen cells.
    if (written.compare(k, 2, kUtf8DegreeSign) == 0) {
      screen->push_back(static_cast<char>(kDegreeSign));
      ++k;
    } else if (c >= 0x20 && c < 0x7F) {
      screen->push_back(static_cast<char>(c));
    } else {
      return false;
    }
  }
  return true;
}

// "UNIT ROW [COLUMN] TEXT" from words first..last-1; returns what was
// expected (form for a wrong number of words), or empty.
std::string ParseCduText(const std::vector<std::string>& w, size_t first, size_t last, CduText& cdu,
                         const char* form) {
  // The sizes are unsigned, so last < first has to be ruled out before the subtraction, which
  // would wrap to a huge count.
  if (last < first || (last - first != 3 && last - first != 4)) return form;
  if (!WholeNumber(w[first], 1, 2, &cdu.unit)) return "a CDU unit 1 or 2, not \"" + w[first] + "\"";
  if (!WholeNumber(w[first + 1], 0, CduText::kRows - 1, &cdu.row))
    return "a CDU row from 0 to 10, not \"" + w[first + 1] + "\"";
  // A column of -1 means the text may stand anywhere in the row; CduRowShows tests for it.
  cdu.column = -1;
  if (last - first == 4 && !WholeNumber(w[first + 2], 0, CduText::kColumns - 1, &cdu.column))
    return "a CDU column from 0 to 23, not \"" + w[first + 2] + "\"";
  if (!CduCharacters(w[last - 1], &cdu.text) || cdu.text.empty())
    return "a text of the CDU's characters (printable ASCII and the degree sign)";
  // From column 20 there are 24 - 20 = 4 cells left, so a text of five characters is refused.
  // Without a column the whole row of 24 counts.
  const size_t room = static_cast<size_t>(CduText::kColumns - (cdu.column < 0 ? 0 : cdu.column));
  if (cdu.text.size() > room) return "a text that fits the row (24 characters from column 0)";
  return {};
}

}  // namespace

// Without a column the text is searched for anywhere in the row. With one, only the cells it would
// cover are compared: "AB" at column 3 looks at cells 3 and 4 and ignores the rest.
bool CduRowShows(const std::string& row, const CduText& text) {
  std::string cells = row;
  for (char& c : cells) c = c == '\0' ? ' ' : c;  // a cell never written shows nothing
  if (text.column < 0) return cells.find(text.text) != std::string::npos;
  return cells.compare(static_cast<size_t>(text.column), text.text.size(), text.text) == 0;
}

// Each cell prints as one visible character, so columns still line up in a log: the degree byte
// becomes its UTF-8 form, an unwritten cell a blank, and other bytes outside printable ASCII a
// question mark.
std::string CduRowForPrinting(const std::string& row) {
  std::string out;
  for (const char ch : row) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == kDegreeSign) out += kUtf8DegreeSign;
    else if (c == 0) out += ' ';
    else if (c < 0x20 || c >= 0x7F) out += '?';
    else out += ch;
  }
  return out;
}

// The symbol table is asked before CduRowForPrinting, since the five letters are printable ASCII
// and would otherwise come out as plain letters. Cells that are not in the table go through that
// function one at a time, so both forms treat blanks and the degree sign alike.
std::string CduRowAsShown(const std::string& row) {
  // The page texts use no lower-case letters of their own: these five are
  // the CDU faces' symbols.
  static constexpr struct {
    char code;
    const char* shown;
  } kSymbols[] = {{'q', "\u2190"}, {'w', "\u2192"}, {'m', "\U0001F13C"}, {'a', "\u2265"}, {'y', "\u2264"}};
  std::string out;
  for (const char ch : row) {
    const auto is_symbol = [ch](const auto& symbol) { return symbol.code == ch; };
    if (const auto* symbol = std::find_if(std::begin(kSymbols), std::end(kSymbols), is_symbol);
        symbol != std::end(kSymbols))
      out += symbol->shown;
    else
      out += CduRowForPrinting(std::string(1, ch));
  }
  return out;
}

// The prefix picks the kind of reference, and a word with none of the known prefixes is taken
// whole as the name of a described variable. False means a bad element number or an empty name;
// ref may already have been overwritten by then, as with a bare "lvar:".
bool ParseVariableRef(const std::string& word, VariableRef& ref) {
  auto rest = [&](size_t n) { return word.substr(n); };
  if (word.rfind("lvar:", 0) == 0) {
    ref = {VariableRef::Kind::kNamed, rest(5), {}};
  } else if (word.rfind("host:", 0) == 0) {
    std::string name = rest(5);
    std::string units;
    // Underscores stand for blanks, so a host name needs no quotes:
    // host:BRAKE_LEFT_POSITION@Position gives the name "BRAKE LEFT POSITION" and the units
    // "Position". Without an @ the units stay empty.
    if (const size_t at = name.find('@'); at != std::string::npos) {
      units = name.substr(at + 1);
      name.resize(at);
    }
    for (char& c : name) c = c == '_' ? ' ' : c;
    for (char& c : units) c = c == '_' ? ' ' : c;
    ref = {VariableRef::Kind::kHost, name, units};
  } else if (word.rfind("panel:", 0) == 0) {
    // panel:GAUGE:N, the element number after the last colon.
    const std::string rest_text = rest(6);
    const size_t colon = rest_text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string digits = rest_text.substr(colon + 1);
    // At most four digits reach std::stoi, so it can neither throw nor exceed 9999, the same limit
    // that the element: form has.
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    ref = {VariableRef::Kind::kPanelElement, rest_text.substr(0, colon), {}, std::stoi(digits)};
  } else if (word.rfind("element:", 0) == 0) {
    const std::string gauge_and_index = rest(8);
    // The last colon separates the index, so a gauge name may contain colons of its own. A colon
    // at position 0 would leave the name empty.
    const size_t colon = gauge_and_index.rfind(':');
    int index = 0;
    if (colon == std::string::npos || colon == 0 ||
        !WholeNumber(gauge_and_index.substr(colon + 1), 0, kMaxElementIndex, &index))
      return false;
    ref = {VariableRef::Kind::kElement, gauge_and_index.substr(0, colon), {}, index};
  } else {
    ref = {VariableRef::Kind::kDescribed, word, {}};
  }
  return !ref.name.empty();
}

namespace {

// What a reference that does not parse should have been: an element's
// number has its own range.
std::string ExpectedRef(const std::string& word, const std::string& what) {
  // Only these two prefixes get the hint about the number; other words get the caller's phrase
  // unchanged. The part before the colon is repeated, so the message shows the form that was being
  // written.
  if (word.rfind("element:", 0) == 0 || word.rfind("panel:", 0) == 0)
    return what + " (" + word.substr(0, word.find(':')) + ":GAUGE:N, N a whole number from 0 to 9999)";
  return what;
}

bool ParseOp(const std::string& word, CompareOp* op) {
  static const std::pair<const char*, CompareOp> kOps[] = {
      {"<", CompareOp::kLess},    {"<=", CompareOp::kLessEqual}, {">", CompareOp::kGreater},
      {">=", CompareOp::kGreaterEqual}, {"==", CompareOp::kEqual}, {"!=", CompareOp::kNotEqual}};
  // The whole word has to match, so the order of "<" and "<=" in the table does not matter.
  for (const auto& [text, value] : kOps)
    if (word == text) {
      *op = value;
      return true;
    }
  return false;
}

// "window IDENT show|hide": a window of the host's panel configuration.
std::string ParseWindowAction(const std::vector<std::string>& w, size_t i, ScenarioStep& step) {
  int ident = 0;
  if (w.size() - i != 3 || (w[i + 2] != "show" && w[i + 2] != "hide")) return "window IDENT show|hide";
  if (!WholeNumber(w[i + 1], 1, 999999, &ident)) return "a window ident from 1 to 999999";
  step.action = ActionKind::kWindow;
  step.token = ident;
  step.value = w[i + 2] == "show";
  return {};
}

// "drag GAUGE:X,Y DX,DY [right]": a press at the point, drag events along
// the way over the following frames, the release at its end (GaugeMouse).
std::string ParseDrag(const std::vector<std::string>& w, size_t i, ScenarioStep& step) {
  const size_t n = w.size() - i;
  const char* usage = "drag GAUGE:X,Y DX,DY [right]";
  if (n != 3 && n != 4) return usage;
  if (n == 4 && w[i + 3] != "right") return usage;
  std::string error;
  // The start point is read by the same parser as a click. A word that names some other mouse
  // action is refused here, because the drag sets the kind itself further down.
  if (!ParseMouseAction(w[i + 1] + "@0", step.click, &error) || step.click.kind != MouseActionKind::kClick)
    return std::string(usage) + (error.empty() ? "" : " (" + error + ")");
  const std::string& way = w[i + 2];
  const size_t comma = way.find(',');
  char* end = nullptr;
  const long dx = comma == std::string::npos ? 0 : std::strtol(way.c_str(), &end, 10);
  // The first number has to end exactly at the comma, and something has to stand before it. In
  // ",5" strtol reads nothing and stops at the comma, which only comma > 0 catches.
  const bool dx_ok = comma != std::string::npos && end == way.c_str() + comma && comma > 0;
  const long dy = dx_ok ? std::strtol(way.c_str() + comma + 1, &end, 10) : 0;
  // When dx_ok is false, end may still be null, so that test has to come before *end. For "10,"
  // the second strtol reads nothing and *end is the closing zero, which is why the empty second
  // half has its own test.
  if (!dx_ok || *end || comma + 1 == way.size() || std::labs(dx) > 1024 || std::labs(dy) > 1024)
    return std::string(usage) + " (DX,DY whole pixels, at most 1024)";
  step.click.kind = n == 4 ? MouseActionKind::kRightDrag : MouseActionKind::kDrag;
  // The way is relative but the stored end is absolute: a start at 10,20 with a way of 30,-5 ends
  // at 40,15.
  step.click.to = {step.click.point.x + static_cast<int32_t>(dx), step.click.point.y + static_cast<int32_t>(dy)};
  // A drag travels as a click action; only the kind in step.click tells the two apart.
  step.action = ActionKind::kClick;
  return {};
}

// Parses the action words into step (quoted[k] when word k was quoted, none
// known when empty); returns what was expected, or empty.

std::string ParseAction(const std::vector<std::string>& w, size_t i, ScenarioStep& step,
                        const std::vector<bool>& quoted = {}) {
  // Words before i belong to the trigger. A failure can leave step half filled, so callers must
  // not use it unless the returned text is empty.
  if (i >= w.size()) return "an action";
  const std::string& verb = w[i];
  const size_t n = w.size() - i;  // words of the action, the verb included
  // Reads word k straight into step.value, and gives false when the line has no such word.
  auto value_at = [&](size_t k) { return k < w.size() && FiniteNumber(w[k], &step.value); };
  if (verb == "lvar" || verb == "set") {
    if (n != 3) return verb + " NAME VALUE";
    step.action = verb == "lvar" ? ActionKind::kNamed : ActionKind::kDescribed;
    // For "set" the name is first taken literally, and only a host: prefix is then parsed further.
    // Other prefixes stay part of the described name.
    step.target = {verb == "lvar" ? VariableRef::Kind::kNamed : VariableRef::Kind::kDescribed, w[i + 1], {}};
    // "set host:NAME[@UNITS] V" writes a variable of the host's aircraft.
    if (verb == "set" && w[i + 1].rfind("host:", 0) == 0 &&
        (!ParseVariableRef(w[i + 1], step.target) || step.target.kind != VariableRef::Kind::kHost))
      return "a host variable host:NAME[@UNITS]";
    if (!value_at(i + 2)) return "a number after " + w[i + 1];
    return {};
  }
  if (verb == "exit") {
    // "exit N PERCENT": the host's exit N (0..3) opened that far, as the
    // host's own door controls do.
    int exit = 0;
    if (n != 3) return "exit N PERCENT";
    if (!WholeNumber(w[i + 1], 0, 3, &exit)) return "an exit number from 0 to 3";
    if (!value_at(i + 2) || step.value < 0 || step.value > 100) return "an exit's opening from 0 to 100 percent";
    step.action = ActionKind::kDescribed;
    // This is the same kind of step as "set host:...", so it needs no action of its own: "exit 2
    // 50" writes 50 Percent to "EXIT OPEN:2".
    step.target = {VariableRef::Kind::kHost, "EXIT OPEN:" + std::to_string(exit), "Percent"};
    return {};
  }
  if (verb == "click") {
    if (n != 2) return "click GAUGE:X,Y[:ACTION]";
    std::string error;
    if (!ParseMouseAction(w[i + 1] + "@0", step.click, &error)) return "click GAUGE:X,Y[:ACTION] (" + error + ")";
    step.action = ActionKind::kClick;
    return {};
  }
  if (verb == "drag") return ParseDrag(w, i, step);
  if (verb == "axis") {
    if (n != 3) return "axis AXIS VALUE";
    const ControlAxis* axis = FindControlAxis(w[i + 1]);
    if (!axis) {
      std::string names;
      // The message is built from the table, so a new axis shows up in it without a change here.
      for (const ControlAxis& a : kAxes) names += std::string(names.empty() ? "" : ", ") + a.name;
      return "an axis (" + names + ")";
    }
    if (!value_at(i + 2)) return "a number after " + w[i + 1];
    if (step.value < axis->minimum || step.value > axis->maximum) {
      std::ostringstream range;
      range << axis->name << " between " << axis->minimum << " and " << axis->maximum;
      return range.str();
    }
    step.action = ActionKind::kAxis;
    // The step carries the host variable and its units, so the axis table is not needed again to
    // carry it out; the scenario's own word for the axis goes into text.
    step.target = {VariableRef::Kind::kHost, axis->variable, axis->units};
    step.text = axis->name;
    return {};
  }
  if (verb == "rate") {
    // Zero is refused and 128 is accepted; fractions such as 0.5 are allowed.
    if (n != 2 || !value_at(i + 1) || !(step.value > 0) || step.value > 128) return "rate R (above 0, at most 128)";
    step.action = ActionKind::kRate;
    return {};
  }
  if (verb == "pause") {
    if (n != 2 || (w[i + 1] != "on" && w[i + 1] != "off")) return "pause on|off";
    step.action = ActionKind::kPause;
    step.value = w[i + 1] == "on";
    return {};
  }
  if (verb == "png") {
    if (n > 2) return "png [TAG]";
    step.action = ActionKind::kPicture;
    if (n == 2) {
      step.text = w[i + 1];
      // The tag is part of a file name in the picture folder.
      if (!IsFileWord(step.text)) return "a tag of letters, digits, - and _";
    }
    return {};
  }
  if (verb == "save") {
    // The name is a file name in the install folder, beside the run's own save.
    if (n != 2 || w[i + 1].empty() || !IsFileWord(w[i + 1])) return "save NAME (letters, digits, - and _)";
    step.action = ActionKind::kSave;
    step.text = w[i + 1];
    return {};
  }
  if (verb == "pilot") {
    step.action = ActionKind::kPilot;
    // The early return leaves step.pilot as it was; the action alone is set for "pilot off".
    if (n == 2 && w[i + 1] == "off") return {};
    if (n != 3) return "pilot pitch|bank|vs|heading TARGET or pilot off";
    if (w[i + 1] == "pitch") step.pilot = PilotMode::kPitch;
    else if (w[i + 1] == "bank") step.pilot = PilotMode::kBank;
    else if (w[i + 1] == "vs") step.pilot = PilotMode::kVerticalSpeed;
    else if (w[i + 1] == "heading") step.pilot = PilotMode::kHeading;
    else return "pilot pitch|bank|vs|heading TARGET or pilot off";
    if (!value_at(i + 2)) return "a target after pilot " + w[i + 1];
    return {};
  }
  if (verb == "cdu") {
    if (n < 3) return "cdu UNIT KEY... or cdu UNIT print";
    if (!WholeNumber(w[i + 1], 1, 2, &step.cdu.unit)) return "a CDU unit 1 or 2, not \"" + w[i + 1] + "\"";
    // "print" is no key's name (they are capitals): the screen, not a key.
    if (n == 3 && w[i + 2] == "print" && (i + 2 >= quoted.size() || !quoted[i + 2])) {
      // A quoted "print" does not get here: it is typed as the keys P, R, I, N and T.
      step.action = ActionKind::kPrintCdu;
      return {};
    }
    step.action = ActionKind::kCduKeys;
    for (size_t k = i + 2; k < w.size(); ++k) {
      // An unquoted word is one key, named as a whole, and is stored unchecked for
      // CheckCduKeyNames. Words beyond the end of quoted count as unquoted, which covers callers
      // that pass no flags.
      if (k >= quoted.size() || !quoted[k]) {
        step.cdu_keys.push_back(w[k]);
        continue;
      }
      // A quoted word types its letters and digits, one key each.
      if (w[k].empty()) return "letters and digits in a typed word, not an empty one";
      for (const char c : w[k]) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
          return "letters and digits in a typed word (a key by its name otherwise), not \"" + w[k] + "\"";
        // The word "ab1" in quotes becomes the three keys A, B and 1.
        step.cdu_keys.emplace_back(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      }
    }
    return {};
  }
  // This test has to stand before the general expect, which would take "cdu" as the name of a
  // described variable.
  if (verb == "expect" && n > 1 && w[i + 1] == "cdu") {
    step.action = ActionKind::kExpectCdu;
    return ParseCduText(w, i + 2, w.size(), step.cdu, "expect cdu UNIT ROW [COLUMN] \"TEXT\"");
  }
  if (verb == "expect") {
    constexpr const char* kForm = "expect REF between A and B [for SECONDS [steps MOST]]";
    // The base form has 6 words, "for SECONDS" makes 8 and "steps MOST" makes 10. Since n is
    // tested first, w[i + 6] is read only when it exists.
    const bool is_held = (n == 8 || n == 10) && w[i + 6] == "for";
    if ((n != 6 && !is_held) || w[i + 2] != "between" || w[i + 4] != "and") return kForm;
    if (n == 10 && w[i + 8] != "steps") return kForm;
    if (!ParseVariableRef(w[i + 1], step.target)) return ExpectedRef(w[i + 1], "a variable after expect");
    // Equal limits are allowed, so "between 3 and 3" asks for exactly 3.
    if (!FiniteNumber(w[i + 3], &step.low) || !FiniteNumber(w[i + 5], &step.high) || step.low > step.high)
      return "two numbers, the lower first, after between";
    if (is_held && (!FiniteNumber(w[i + 7], &step.hold_s) || !(step.hold_s > 0))) return "a time in seconds after for";
    if (n == 10 && (!FiniteNumber(w[i + 9], &step.max_step) || !(step.max_step > 0))) return "a number above 0 after steps";
    step.action = ActionKind::kExpect;
    return {};
  }
  if (verb == "alerts") {
    constexpr const char* kForm = "alerts on [ITEM...] or alerts off";
    if (n == 2 && w[i + 1] == "off") {
      step.action = ActionKind::kAlerts;
      return {};
    }
    if (n < 2 || w[i + 1] != "on") return kForm;
    for (size_t k = i + 2; k < w.size(); ++k)
      if (!ParseAlertItem(w[k], step.expected_alerts))
        return "a light number 0..97, a range N-M, master-caution, master-warning, overspeed, stall, egpws or tcas, "
               "not \"" + w[k] + "\"";
    step.action = ActionKind::kAlerts;
    // The value 1 marks "alerts on"; the "off" form returns earlier without setting it. An empty
    // list of items is accepted.
    step.value = 1;
    return {};
  }
  if (verb == "traffic") {
    constexpr const char* kForm = "traffic ID BEARING_DEG RANGE_NM REL_ALT_FT HEADING_DEG SPEED_KT VS_FPM";
    if (n != 8) return kForm;
    double v[7];
    for (int k = 0; k < 7; ++k)
      if (!FiniteNumber(w[i + 1 + k], &v[k])) return std::string(kForm) + " (numbers)";
    // The id names an object of the world: the user aircraft is object 1.
    if (v[0] != std::floor(v[0]) || v[0] < 2 || v[0] > 999999) return "a traffic id from 2 to 999999";
    if (v[2] < 0 || v[2] > 500) return "a traffic range from 0 to 500 NM";
    if (std::fabs(v[3]) > 60000 || v[5] < 0 || v[5] > 1000 || std::fabs(v[6]) > 10000)
      return "a traffic height within 60000 ft, a speed from 0 to 1000 kt and a vertical speed within 10000 ft/min";
    step.action = ActionKind::kTraffic;
    // The id was shown above to be whole and between 2 and 999999, so the cast loses nothing. The
    // values follow the order of the words in the form.
    step.traffic = {static_cast<uint32_t>(v[0]), v[1], v[2], v[3], v[4], v[5], v[6]};
    return {};
  }
  if (verb == "autopilot") {
    // A wrong number of words also gives a null switch, so the next test reads w[i + 2] only when
    // there are exactly three words.
    const AutopilotSwitch* sw = n == 3 ? FindAutopilotSwitch(w[i + 1]) : nullptr;
    if (!sw || (w[i + 2] != "on" && w[i + 2] != "off"))
      return "autopilot SWITCH on|off (SWITCH one of " + AutopilotSwitchNames() + ")";
    step.action = ActionKind::kAutopilot;
    step.token = sw->token;
    step.value = w[i + 2] == "on";
    step.text = sw->name;
    return {};
  }
  if (verb == "clock") {
    // HH:MM, two digits each, a time the host's clock can show.
    const std::string& t = n == 2 ? w[i + 1] : std::string();
    const auto digit = [&](size_t k) { return std::isdigit(static_cast<unsigned char>(t[k])) != 0; };
    // The length is tested first because digit indexes the text directly. With n other than 2 the
    // text is empty and fails here too.
    if (t.size() != 5 || t[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4)) return "clock HH:MM";
    const int hours = (t[0] - '0') * 10 + (t[1] - '0'), minutes = (t[3] - '0') * 10 + (t[4] - '0');
    if (hours > 23 || minutes > 59) return "clock HH:MM (00:00 to 23:59)";
    step.action = ActionKind::kClock;
    // The time is kept as seconds since midnight: 14:30 gives 14 * 3600 + 30 * 60 = 52200.
    step.value = hours * 3600.0 + minutes * 60.0;
    return {};
  }
  if (verb == "window") return ParseWindowAction(w, i, step);
  if (verb == "weather") {
    // The words after "weather" are handed over as a list of their own, and the parser's message
    // gets the verb put before it.
    const std::string error = ParseWeatherChange(std::vector<std::string>(w.begin() + i + 1, w.end()), step.weather);
    if (!error.empty()) return "weather " + error;
    step.action = ActionKind::kWeather;
    return {};
  }
  return "an action (lvar, set, click, drag, axis, rate, pause, png, pilot, expect, traffic, autopilot, cdu, clock, "
         "window, weather, exit, save, alerts), not \"" + verb + "\"";
}

// "setting SECTION KEY VALUE": a row of the settings file's form, each text
// free of the file's syntax and within what a row holds; returns what was
// expected, or empty.
std::string ParseSetting(const std::vector<std::string>& w, Scenario& scenario) {
  // The module's row fields end in a zero byte.
  constexpr size_t kSectionChars = SettingsRow::kSectionChars - 1, kKeyChars = SettingsRow::kKeyChars - 1;
  constexpr size_t kValueChars = SettingsRow::kValueChars - 1;
  constexpr size_t kMaxSettings = 64;
  if (w.size() != 4) return "setting SECTION KEY VALUE";
  // These characters have a meaning in the settings file, so a text containing one could be read
  // back as something else. Quotes in the scenario do not help, since the check looks at the
  // word's content.
  for (size_t k = 1; k < 4; ++k)
    if (w[k].empty() || w[k].find_first_of("=[]; \t") != std::string::npos)
      return "setting texts without blanks, =, [, ] or ;";
  if (w[1].size() > kSectionChars || w[2].size() > kKeyChars || w[3].size() > kValueChars)
    return "a setting section of at most " + std::to_string(kSectionChars) + " characters, a key of at most " +
           std::to_string(kKeyChars) + " and a value of at most " + std::to_string(kValueChars);
  // The limit is tested before the push, so the 64th line is accepted and the 65th refused. A
  // repeated section and key is kept as a further row.
  if (scenario.settings.size() >= kMaxSettings) return "at most 64 setting lines";
  scenario.settings.push_back({w[1], w[2], w[3]});
  return {};
}

}  // namespace

const std::vector<ControlAxis>& ControlAxes() { return kAxes; }

// The match is exact, case included. The pointer leads into the constant table, so callers may
// keep it while the program runs and must not free it; null means there is no such axis.
const ControlAxis* FindControlAxis(const std::string& name) {
  for (const ControlAxis& a : kAxes)
    if (name == a.name) return &a;
  return nullptr;
}

// Equality is exact, with no tolerance, so == on a computed value can miss by a rounding error.
// The last return is reached only for an op outside the enumerators.
bool Compare(double value, CompareOp op, double number) {
  switch (op) {
    case CompareOp::kLess: return value < number;
    case CompareOp::kLessEqual: return value <= number;
    case CompareOp::kGreater: return value > number;
    case CompareOp::kGreaterEqual: return value >= number;
    case CompareOp::kEqual: return value == number;
    case CompareOp::kNotEqual: return value != number;
  }
  return false;
}

// The described kind leaves the switch and shares the final return.
std::string DescribeRef(const VariableRef& ref) {
  switch (ref.kind) {
    case VariableRef::Kind::kNamed: return "named variable " + ref.name;
    case VariableRef::Kind::kHost: return "host variable " + ref.name + (ref.units.empty() ? "" : " (" + ref.units + ")");
    case VariableRef::Kind::kPanelElement: return "panel element " + std::to_string(ref.element) + " of " + ref.name;
    case VariableRef::Kind::kElement: return "element " + std::to_string(ref.element) + " of gauge " + ref.name;
    case VariableRef::Kind::kDescribed: break;
  }
  return "variable " + ref.name;
}

// The old contents of scenario are dropped first, and parsing stops at the first bad line with the
// file and line number in *error. Steps read before that line stay in scenario, so it is complete
// only when true is returned. A null error is allowed.
bool ParseScenario(const std::string& text, const std::string& file, Scenario& scenario, std::string* error) {
  scenario = {file, {}, {}};
  std::istringstream in(text);
  double last_at = 0;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines are counted as well, so the numbers in messages match those in an
    // editor.
    ++number;
    std::vector<std::string> w;
    std::vector<bool> quoted;
    if (!SplitWords(line, w, quoted)) {
      if (error) *error = file + ":" + std::to_string(number) + ": expected a closing quote";
      return false;
    }
    if (w.empty()) continue;
    if (w[0] == "setting") {
      std::string expected = ParseSetting(w, scenario);
      // The row was already added by ParseSetting, but the whole parse fails here, so it does not
      // reach a run.
      if (expected.empty() && !scenario.steps.empty())
        expected = "setting lines before the first step (the module reads them when it starts)";
      if (!expected.empty()) {
        if (error) *error = file + ":" + std::to_string(number) + ": expected " + expected;
        return false;
      }
      continue;
    }
    ScenarioStep step;
    step.line = number;
    // A line without a trigger word starts with its action at word 0 and keeps the trigger that a
    // new step has.
    size_t i = 0;
    std::string expected;
    if (w[0] == "at" || w[0] == "after") {
      step.trigger = w[0] == "at" ? TriggerKind::kAt : TriggerKind::kAfter;
      if (w.size() < 2 || !FiniteNumber(w[1], &step.time_s) || step.time_s < 0) expected = "a time in seconds after " + w[0];
      else if (step.trigger == TriggerKind::kAt && step.time_s < last_at)
        expected = "a time not before the earlier \"at\" (time goes backwards)";
      // Only "at" times are compared with each other; an "after" delay does not move the mark.
      // After "at 10", a later "at 5" is refused while a second "at 10" is accepted.
      if (step.trigger == TriggerKind::kAt) last_at = step.time_s;
      i = 2;
    } else if (w.size() > 1 && w[0] == "when" && w[1] == "cdu") {
      // when cdu UNIT ROW [COLUMN] "TEXT" within S: "within" is the first
      // unquoted one after the unit, row and text.
      step.trigger = TriggerKind::kWhen;
      step.condition.is_cdu = true;
      // Without a column "within" is word 5, with one it is word 6, so the search stops before 7.
      // The quoted flag lets the awaited text itself be "within".
      size_t within = 5;
      while (within < w.size() && within < 7 && (w[within] != "within" || quoted[within])) ++within;
      if (within >= w.size() || within >= 7) {
        expected = "when cdu UNIT ROW [COLUMN] \"TEXT\" within SECONDS";
      } else {
        expected = ParseCduText(w, 2, within, step.condition.cdu, "when cdu UNIT ROW [COLUMN] \"TEXT\" within SECONDS");
        if (expected.empty() && (within + 1 >= w.size() || !FiniteNumber(w[within + 1], &step.time_s) || !(step.time_s > 0)))
          expected = "a time in seconds after within";
      }
      // The action starts after "within" and its seconds. If this form was wrong, i is not used,
      // because ParseAction runs only while expected is empty.
      i = within + 2;
    } else if (w[0] == "when") {
      step.trigger = TriggerKind::kWhen;
      if (w.size() < 6 || !ParseVariableRef(w[1], step.condition.ref) || !ParseOp(w[2], &step.condition.op) ||
          !FiniteNumber(w[3], &step.condition.number) || w[4] != "within" || !FiniteNumber(w[5], &step.time_s) ||
          !(step.time_s > 0))
        expected = ExpectedRef(w[1], "when REF OP NUMBER within SECONDS");
      i = 6;
    }
    // The flags go along because the cdu action treats quoted and unquoted words differently.
    if (expected.empty()) expected = ParseAction(w, i, step, quoted);
    if (!expected.empty()) {
      if (error) *error = file + ":" + std::to_string(number) + ": expected " + expected;
      return false;
    }
    scenario.steps.push_back(step);
  }
  return true;
}

// This runs on a parsed scenario because the parser does not know the key names. It stops at the
// first unknown key and uses the step's own line for the message, in the same form as the
// parser's. The comparison is exact, and with an empty list of names each key fails.
bool CheckCduKeyNames(const Scenario& scenario, const std::vector<std::string>& key_names, std::string* error) {
  for (const ScenarioStep& step : scenario.steps) {
    if (step.action != ActionKind::kCduKeys) continue;
    for (const std::string& key : step.cdu_keys) {
      if (std::find(key_names.begin(), key_names.end(), key) != key_names.end()) continue;
      std::string names;
      for (const std::string& name : key_names) names += (names.empty() ? "" : " ") + name;
      if (error)
        *error = scenario.file + ":" + std::to_string(step.line) + ": expected a CDU key (" + names + "), not \"" +
                 key + "\"";
      return false;
    }
  }
  return true;
}

bool LoadScenario(const std::string& path, Scenario& scenario, std::string* error) {
  // A FIFO or a device named as the scenario would keep the host waiting: it
  // reads as a file that is not there.
  std::string text;
  const win32::RegularFileRead read = win32::ReadRegularFile(path, kMaxScenarioBytes, &text);
  // Being too large gets its own message; all other failures to read share the one below. In both
  // cases scenario is left as it was.
  if (read == win32::RegularFileRead::kTooLarge) {
    if (error) *error = path + ": not a scenario (larger than 1 MiB)";
    return false;
  }
  if (read != win32::RegularFileRead::kOk) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  return ParseScenario(text, path, scenario, error);
}

// The option is rewritten as scenario words and given to ParseAction, so both ways of setting a
// value share the same checks: "elevator=0.1" becomes "axis elevator 0.1". Only the first =
// divides the text.
bool ParseSetOption(const std::string& text, ScenarioStep& step, std::string* error) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    if (error) *error = "expected NAME=VALUE, lvar:NAME=VALUE or an axis (elevator=0.1)";
    return false;
  }
  std::string name = text.substr(0, eq);
  const std::string value = text.substr(eq + 1);
  std::vector<std::string> words;
  // Axis names are tried first, so an axis wins over a described variable with the same name. The
  // "lvar:" prefix is cut off because the lvar action expects the bare name.
  if (FindControlAxis(name)) words = {"axis", name, value};
  else if (name.rfind("lvar:", 0) == 0) words = {"lvar", name.substr(5), value};
  else words = {"set", name, value};
  step = {};
  const std::string expected = ParseAction(words, 0, step);
  if (!expected.empty()) {
    if (error) *error = "expected " + expected;
    return false;
  }
  // A step from the command line has no scenario line, so its source is kept as text.
  step.origin = "--set " + text;
  return true;
}

}  // namespace simhost
