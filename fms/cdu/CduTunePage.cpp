/*
 * Tunes the COM, NAV, ADF and ATC radios from a CDU page. TuneWord turns the selected radio and a
 * line number into the address of a 16-bit word, and drawing, storing and swapping all go through
 * it. The drawing lays out one entry field per line with the line number as its id; the key
 * handler gets that id back with a completed entry, then stores the parsed number or starts the
 * line blinking. Both work on the unit's CduUnitState, where tune_radio_drawn tells the drawing
 * whether the fields still fit the radio.
 */
#include <cstring>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/NavSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/cdu/TuneValues.h"

namespace {

using namespace cdu_screen;

constexpr uint8_t kFirstLineField = 11;  // fields 11.. carry the lines, past the line-select keys
constexpr uint8_t kFieldLimit = 21;
constexpr uint8_t kBlinkPasses = 32;
// Differs from the radio numbers 0 to 6, so storing it as tune_radio_drawn makes the next drawing
// lay the fields out again, even for the same radio.
constexpr uint8_t kRelayout = 255;
constexpr int kLines = 10;
constexpr int kPresets = 8;
// An entry of 10 or less is taken for nothing typed; so are the codes 0000
// to 0010, which therefore cannot be entered. A lone digit on a COM or NAV
// line completes with zeros for the blanks (3 as 300.000) and is refused.
constexpr double kSmallestEntry = 10.0;

// A 16-bit value of a packed block record, reached by address: a reference
// to a packed member cannot be bound. Null for a line the radio lacks.
class PackedWord {
 public:
  PackedWord() = default;
  explicit PackedWord(void* at) : at_(at) {}
  bool exists() const { return at_ != nullptr; }
  uint16_t Get() const {
    uint16_t v = 0;
    if (at_) std::memcpy(&v, at_, sizeof v);
    return v;
  }
  // Const because only the address is held here, and that does not change. Without an address the
  // value is dropped.
  void Set(uint16_t v) const {
    if (at_) std::memcpy(at_, &v, sizeof v);
  }

 private:
  void* at_ = nullptr;
};

// Which line-select key picks which radio.
struct RadioKey {
  uint8_t key;
  uint8_t radio;
};
constexpr RadioKey kRadioKeys[] = {
    {1, tune::kCom1}, {2, tune::kNav1}, {3, tune::kAdf1}, {4, tune::kAtc},
    {6, tune::kCom2}, {7, tune::kNav2}, {8, tune::kAdf2},
};

// The last line of a sub-page the ENTER key steps to.
int LastLine(uint16_t sub_page, bool atc) {
  if (atc) return 1;
  return sub_page == 2 ? 3 : 5;
}

// The value behind a line of the unit's selected radio.
PackedWord TuneWord(uint8_t radio, int line, ARCDU_type* arcdu, NavSystemData* nav, AudioSystemData* audio) {
  if (line < 0 || line >= kLines) return {};
  const tune::Kind kind = tune::RadioKind(radio);
  const int side = tune::RadioSide(radio);
  if (kind == tune::Kind::kAtc) {
    if (line == 0) {
      // A selection outside the two transponders (a saved record) names none.
      const uint8_t selected = arcdu ? arcdu->selectedTransponder : 0;
      return nav && arcdu && selected < 2 ? PackedWord(&nav->atcTransponders[selected].activeCode) : PackedWord();
    }
    return line == 1 && arcdu ? PackedWord(&arcdu->stby_atc_code) : PackedWord();
  }
  if (line == 0) {
    switch (kind) {
      case tune::Kind::kCom: return audio ? PackedWord(&audio->VHFReceiver[side].freq) : PackedWord();
      case tune::Kind::kNav:
        return nav ? PackedWord(&nav->NavSources[side ? NavSystem_NAVSOURCE_NAV2 : NavSystem_NAVSOURCE_NAV1].freq)
                   : PackedWord();
      default:
        return nav ? PackedWord(&nav->NavSources[side ? NavSystem_NAVSOURCE_ADF2 : NavSystem_NAVSOURCE_ADF1].freq)
                   : PackedWord();
    }
  }
  if (!arcdu) return {};
  if (line == 1) {
    switch (kind) {
      case tune::Kind::kCom: return PackedWord(&arcdu->stby_freq_com[side]);
      case tune::Kind::kNav: return PackedWord(&arcdu->stby_freq_nav[side]);
      default: return PackedWord(&arcdu->stby_freq_adf[side]);
    }
  }
  // The presets of a radio kind are shared by its two radios.
  const int preset = line - 2;
  static_assert(kLines - 2 == kPresets);
  switch (kind) {
    case tune::Kind::kCom: return PackedWord(&arcdu->presetCOM[preset]);
    case tune::Kind::kNav: return PackedWord(&arcdu->presetNAV[preset]);
    default: return PackedWord(&arcdu->presetADF[preset]);
  }
}

}  // namespace

void CFMSSystem::FormatTuneValue(FMCUnitType& unit, uint16_t value) {
  const uint8_t radio = cduState[UnitIndex(unit)].tune_radio;
  const bool whole_khz = efisData && efisData->ADF_1khz[tune::RadioSide(radio)] != 0;
  FormatTuneNumber(cduTextBuffer, sizeof cduTextBuffer, tune::RadioKind(radio), value, whole_khz);
}

void CFMSSystem::FormatTuneLine(FMCUnitType& unit, int line) {
  const int u = UnitIndex(unit);
  // The buffer is shared, so it is emptied first: a line without a word would otherwise show the
  // text of the line formatted before it.
  cduTextBuffer[0] = '\0';
  const PackedWord word =
      TuneWord(cduState[u].tune_radio, line, efisData ? &efisData->ARCDUs[u] : nullptr, navData, audioData);
  if (word.exists()) FormatTuneValue(unit, word.Get());
}

uint16_t CFMSSystem::ParseTuneEntry(FMCUnitType& unit, double number) {
  return ParseTuneNumber(tune::RadioKind(cduState[UnitIndex(unit)].tune_radio), number);
}

bool CFMSSystem::StoreTuneValue(FMCUnitType& unit, int line, uint16_t value) {
  // 0 is what parsing returns for a refused number, so it is not stored. The result covers value
  // and line only: a line the radio lacks still returns true.
  if (value == 0 || line < 0 || line >= kLines) return false;
  const int u = UnitIndex(unit);
  TuneWord(cduState[u].tune_radio, line, efisData ? &efisData->ARCDUs[u] : nullptr, navData, audioData).Set(value);
  return true;
}

void CFMSSystem::SwapTuneActiveStandby(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  ARCDU_type* arcdu = efisData ? &efisData->ARCDUs[u] : nullptr;
  const PackedWord active = TuneWord(cduState[u].tune_radio, 0, arcdu, navData, audioData);
  const PackedWord standby = TuneWord(cduState[u].tune_radio, 1, arcdu, navData, audioData);
  // Both words are needed: a missing one would read as 0, and that 0 would overwrite the value on
  // the other side.
  if (!active.exists() || !standby.exists()) return;
  const uint16_t was_active = active.Get();
  active.Set(standby.Get());
  standby.Set(was_active);
}

// The radios of the CDU's side: the selected one's active and standby
// values and the presets of its kind, each line an entry field.
void CFMSSystem::DrawTunePage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  const tune::Kind kind = tune::RadioKind(s.tune_radio);
  const bool atc = kind == tune::Kind::kAtc;
  const bool second = e.sub_page == 2;

  // A changed radio needs new fields because column, length and format depend on its kind. The
  // cursor goes back to the first line with them.
  if (first_drawing || s.sub_page_redraw || s.tune_radio != s.tune_radio_drawn) {
    ForgetLineSelectFields(c);
    s.tune_cursor_line = 0;
    const uint8_t field_kind = atc ? cdu_field::kWhole : cdu_field::kLeftToRight;
    const uint8_t column = kind == tune::Kind::kCom || kind == tune::Kind::kNav ? 10 : 11;
    const uint8_t length = atc ? 4 : kind == tune::Kind::kAdf ? 5 : 7;
    const int16_t format = atc ? int16_t{-1} : int16_t{3};
    const int fields = second ? 4 : 6;
    const int first_line = second ? 6 : 0;
    for (int i = 0; i < fields; ++i)
      SetLineSelectField(unit, static_cast<uint8_t>(kFirstLineField + i), field_kind, column,
                         static_cast<uint8_t>(4 + i), length, static_cast<uint16_t>(first_line + i), format);
  }

  ClearCduScreen(unit);
  e.sub_page_count = atc ? 1 : 2;
  if (e.sub_page > e.sub_page_count) e.sub_page = e.sub_page_count;

  WriteCduText(unit, "TUNE", 8, 0, kGreen, kLarge);
  WriteSubPageCount(unit, 13, 2);

  struct Prompt {
    const char* text;
    uint8_t column, row;
  };
  static constexpr Prompt kPrompts[] = {
      {"RTNw", 20, 10},  {"qCOM 1", 0, 2}, {"qNAV 1", 0, 4}, {"qADF 1", 0, 6}, {"qATC", 0, 8},
      {"COM 2w", 18, 2}, {"NAV 2w", 18, 4}, {"ADF 2w", 18, 6}, {"RCLw", 20, 8},
  };
  for (const Prompt& p : kPrompts) WriteCduText(unit, p.text, p.column, p.row, kWhite, kLarge);
  AddCduLine(unit, 6, 1, 17, 1, kAmber);
  AddCduLine(unit, 17, 1, 17, 10, kAmber);
  AddCduLine(unit, 17, 10, 6, 10, kAmber);
  AddCduLine(unit, 6, 10, 6, 1, kAmber);
  WriteCduText(unit, tune::RadioName(s.tune_radio), 9, 2, kWhite, kLarge);

  if (e.sub_page == 2) {
    for (uint8_t i = 0; i < 4; ++i) {
      const char label[2] = {static_cast<char>('5' + i), '\0'};
      WriteCduText(unit, label, 8, static_cast<uint8_t>(4 + i), kWhite, kSmall);
    }
  } else {
    WriteCduText(unit, "ACT", 7, 4, kGreen, kSmall);
    WriteCduText(unit, "RCL", 7, 5, kWhite, kSmall);
    for (uint8_t i = 0; !atc && i < 4; ++i) {
      const char label[2] = {static_cast<char>('1' + i), '\0'};
      WriteCduText(unit, label, 8, static_cast<uint8_t>(6 + i), kWhite, kSmall);
    }
  }

  const int first_line = e.sub_page == 2 ? 6 : 0;
  const int last_line = e.sub_page == 2 ? 9 : 5;
  for (int line = first_line; line <= last_line; ++line) {
    FormatTuneLine(unit, line);
    cduWriteBlink = line == s.tune_blink_line ? 1 : 0;
    WriteCduText(unit, cduTextBuffer, 10, static_cast<uint8_t>(4 + line - first_line), kGreen,
                 line == 0 ? kLarge : kSmall);
    cduWriteBlink = 0;
  }

  s.tune_radio_drawn = s.tune_radio;
  const int cursor_field = kFirstLineField + s.tune_cursor_line;
  // Only when no field is active and nothing is being edited, so a redraw does not pull the cursor
  // out of an entry.
  if (c.active_field == 0 && c.editing == 0 && cursor_field < kFieldLimit)
    c.active_field = static_cast<uint8_t>(cursor_field);
}

void CFMSSystem::HandleTuneKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  const uint8_t key = e.key_edge;

  if (key != 0) {
    if (key == cdu_key::kR5) PopPage(unit);
    for (const RadioKey& k : kRadioKeys)
      if (k.key == key) s.tune_radio = k.radio;
    if (key == cdu_key::kR4) SwapTuneActiveStandby(unit);
    // A key in this range goes back to sub-page 1 and forces a new layout, even R4 or the key of
    // the radio already selected; the cursor then returns to the active value.
    if (key >= cdu_key::kL1 && key <= cdu_key::kR4) {
      e.sub_page = 1;
      s.tune_radio_drawn = kRelayout;
    }
    if (key == cdu_key::kEnter && c.editing == 0 && e.entry_status == cdu_entry::kNothing) {
      const bool atc = tune::RadioKind(s.tune_radio) == tune::Kind::kAtc;
      if (++s.tune_cursor_line > LastLine(e.sub_page, atc)) {
        s.tune_cursor_line = 0;
        // ATC asks for sub-page 2 here as well; the clamp at the end of the handler puts it back
        // to 1, so the cursor just alternates between its two lines.
        e.sub_page = e.sub_page == 2 ? 1 : 2;
      }
      const int cursor_field = kFirstLineField + s.tune_cursor_line;
      if (cursor_field < kFieldLimit) c.active_field = static_cast<uint8_t>(cursor_field);
    }
    MarkPageChanged(unit);
  }

  if (e.entry_status == cdu_entry::kCompleted && c.entry_value > kSmallestEntry) {
    const uint16_t code = ParseTuneEntry(unit, c.entry_value);
    const int line = c.entry_id;  // a whole number already: the field ids are the lines
    if (line >= 0 && line < kLines) {
      if (code != 0) {
        StoreTuneValue(unit, line, code);
      } else {
        s.tune_blink_line = static_cast<int8_t>(line);
        s.tune_blink_count = kBlinkPasses;
      }
    }
  }

  if (e.sub_page > e.sub_page_count) e.sub_page = e.sub_page_count;
  // The count of 32 becomes 31 in the very pass that refused the entry and 0 on the 32nd; the pass
  // after that ends the blinking.
  if (s.tune_blink_count != 0) {
    --s.tune_blink_count;
  } else {
    s.tune_blink_line = -1;
  }
}
