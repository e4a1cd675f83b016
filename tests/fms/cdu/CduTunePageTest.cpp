/*
 * Checks the TUNE page from the conversion of typed numbers to the stored frequency or code.
 * Cdu().tune_radio selects the radio for parsing, formatting, storing and swapping alike, so it
 * has to be set before any of them is called. The active values live in the audio and navigation
 * blocks, the standby values and presets in the ARCDU record of the unit's side. The later tests
 * open the page and tap keys, which brings in the field layout, the line cursor, the sub-pages and
 * the blinking of a refused entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/NavSystemData.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduScreen.h"
#include "fms/cdu/TuneValues.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
constexpr uint16_t kPageTune = 52;
constexpr uint16_t kPageFpl = 6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The block accessors are public because the lambdas of the store test call them through a
// CduTunePageTest reference, and C++ does not let a derived test use protected members of its base
// that way.
class CduTunePageTest : public CduTestBed {
 public:
  ARCDU_type& Arcdu(int n = 0) { return GetEFISSystemData(&registry_)->ARCDUs[n]; }
  NavSystemData& Nav() { return *GetNavSystemData(&registry_); }
  AudioSystemData& Audio() { return *GetAudioSystemData(&registry_); }

 protected:
  // Leaves the unit's tune_radio changed, so a test that goes on must select its radio again. The
  // text is copied out because every formatting call shares cduTextBuffer.
  std::string Line(int line, uint8_t radio, int n = 0) {
    Cdu(n).tune_radio = radio;
    system_->FormatTuneLine(Unit(n), line);
    return system_->cduTextBuffer;
  }
  // Operating, on the TUNE page.
  void OpenTune() {
    // FPL is opened first to give TUNE a known page to return to when R5 is pressed.
    Operate();
    Tap(cdu_key::kFpl);
    Tap(cdu_key::kTune);
    ASSERT_EQ(+Events().page_id, kPageTune);
  }
  void Type(const char* digits) {
    for (const char* d = digits; *d; ++d) Tap(static_cast<uint8_t>(cdu_key::kDigit0 + (*d - '0')));
  }
  FMCCoursorsType& Fields() { return Unit().coursors; }
};

TEST_F(CduTunePageTest, TypedNumbersBecomeChannelsOfTheRadiosBandAndStep) {
  // The expected codes use a different unit for each kind of radio. COM is in kilohertz above 100
  // MHz, 118.0 giving 18000, since 118000 would not fit 16 bits. NAV is in steps of 10 kHz, 108.0
  // giving 10800, and ADF in tenths of a kilohertz, 150.0 giving 1500. An ATC code keeps one
  // decimal digit in each four bits, 7777 giving 0x7777. A result of 0 means refused.
  struct Case {
    uint8_t radio;
    double number;
    uint16_t code;
    const char* note;
  };
  // Band limits apply to the number as typed, not to the channel it would round to: 117.96 is
  // refused although the nearest NAV channel, 117.95, is valid. Inside the band the nearest
  // channel wins, so 118.012 falls to 118.000 and 118.013 rises to 118.025. NaN and 1e12 have to
  // be refused before any conversion to an integer, which C++ leaves undefined for values the type
  // cannot hold.
  const Case cases[] = {
      {tune::kCom1, 118.0, 18000, "lowest COM"},
      {tune::kCom1, 117.999, 0, "below the COM band"},
      {tune::kCom2, 136.975, 36975, "highest COM"},
      {tune::kCom1, 137.0, 0, "above the COM band"},
      {tune::kCom1, 118.012, 18000, "rounds down to the 25 kHz channel"},
      {tune::kCom1, 118.013, 18025, "rounds up to the 25 kHz channel"},
      {tune::kCom1, 300.0, 0, "a lone digit completed with zeros"},
      {tune::kCom1, kNaN, 0, "not a number"},
      {tune::kNav1, 108.0, 10800, "lowest NAV"},
      {tune::kNav1, 107.99, 0, "below the NAV band"},
      {tune::kNav2, 108.02, 10800, "rounds down to the 50 kHz channel"},
      {tune::kNav1, 108.03, 10805, "rounds up to the 50 kHz channel"},
      {tune::kNav1, 117.95, 11795, "highest NAV"},
      {tune::kNav1, 117.96, 0, "above the NAV band"},
      {tune::kAdf1, 150.0, 1500, "lowest ADF"},
      {tune::kAdf1, 149.9, 0, "below the ADF band"},
      {tune::kAdf2, 150.2, 1500, "rounds down to the 0.5 kHz step"},
      {tune::kAdf1, 150.3, 1505, "rounds up to the 0.5 kHz step"},
      {tune::kAdf1, 999.5, 9995, "highest ADF"},
      {tune::kAdf1, 999.6, 0, "above the ADF band"},
      {tune::kAtc, 7777, 0x7777, "every digit 7"},
      {tune::kAtc, 12, 0x0012, "a short code"},
      {tune::kAtc, 1280, 0, "a digit 8"},
      {tune::kAtc, 9, 0, "a digit 9"},
      {tune::kAtc, 12345, 0x2345, "a fifth digit is dropped"},
      {tune::kAtc, 1199.6, 0x1200, "rounded to a whole code"},
      {tune::kAtc, -5, 0, "negative"},
      {tune::kAtc, 1e12, 0, "more than any field holds"},
      {tune::kAtc, kNaN, 0, "not a number"},
  };
  for (const Case& r : cases) {
    Cdu().tune_radio = r.radio;
    EXPECT_EQ(system_->ParseTuneEntry(Unit(), r.number), r.code) << r.note;
  }
}

TEST_F(CduTunePageTest, ValuesAreShownInEachRadiosResolution) {
  GetEFISSystemData(&registry_)->ADF_1khz[1] = 1;  // ADF 2 tunes whole kilohertz
  struct Case {
    uint8_t radio;
    uint16_t value;
    const char* text;
  };
  // ADF 2 keeps its value in tenths like ADF 1, and only the shown text loses the decimal: 1500
  // reads 150.0 on one and 150 on the other. The leading blank belongs to the text.
  const Case cases[] = {
      {tune::kCom1, 18000, "118.000"}, {tune::kCom2, 36975, "136.975"}, {tune::kNav1, 10800, "108.000"},
      {tune::kNav2, 11795, "117.950"}, {tune::kAdf1, 1500, " 150.0"},   {tune::kAdf1, 9995, " 999.5"},
      {tune::kAdf2, 1500, " 150"},     {tune::kAtc, 0x7777, " 7777"},   {tune::kAtc, 0x0012, " 0012"},
  };
  for (const Case& r : cases) {
    Cdu().tune_radio = r.radio;
    system_->FormatTuneValue(Unit(), r.value);
    EXPECT_STREQ(system_->cduTextBuffer, r.text) << tune::RadioName(r.radio) << " " << r.value;
  }
}

TEST_F(CduTunePageTest, EachLineStoresIntoItsRadioAndPresetsAreSharedByAKind) {
  Nav().atcTransponders[0].activeCode = 0x1111;
  // Selects the second transponder, so the 0x1111 planted in the first must survive the ACT store.
  Arcdu().selectedTransponder = 1;
  struct Case {
    uint8_t radio;
    int line;
    uint16_t value;
    // Reads back the place a store should have reached. A lambda converts to a plain function
    // pointer only without captures, so the fixture is passed in as an argument.
    uint16_t (*stored)(CduTunePageTest&);
    const char* note;
  };
  const Case cases[] = {
      {tune::kCom1, 0, 18100, [](CduTunePageTest& t) -> uint16_t { return t.Audio().VHFReceiver[0].freq; }, "COM 1"},
      {tune::kCom2, 0, 18200, [](CduTunePageTest& t) -> uint16_t { return t.Audio().VHFReceiver[1].freq; }, "COM 2"},
      {tune::kCom1, 1, 18300, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().stby_freq_com[0]; }, "COM 1 RCL"},
      {tune::kCom2, 1, 18400, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().stby_freq_com[1]; }, "COM 2 RCL"},
      {tune::kCom1, 2, 18500, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().presetCOM[0]; }, "preset 1"},
      {tune::kCom2, 9, 18600, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().presetCOM[7]; }, "preset 8"},
      {tune::kNav1, 0, 10900,
       [](CduTunePageTest& t) -> uint16_t { return t.Nav().NavSources[NavSystem_NAVSOURCE_NAV1].freq; }, "NAV 1"},
      {tune::kNav2, 0, 11000,
       [](CduTunePageTest& t) -> uint16_t { return t.Nav().NavSources[NavSystem_NAVSOURCE_NAV2].freq; }, "NAV 2"},
      {tune::kNav2, 1, 11100, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().stby_freq_nav[1]; }, "NAV 2 RCL"},
      {tune::kNav1, 4, 11200, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().presetNAV[2]; }, "NAV preset 3"},
      {tune::kAdf1, 0, 2000,
       [](CduTunePageTest& t) -> uint16_t { return t.Nav().NavSources[NavSystem_NAVSOURCE_ADF1].freq; }, "ADF 1"},
      {tune::kAdf2, 0, 2100,
       [](CduTunePageTest& t) -> uint16_t { return t.Nav().NavSources[NavSystem_NAVSOURCE_ADF2].freq; }, "ADF 2"},
      {tune::kAdf1, 1, 2200, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().stby_freq_adf[0]; }, "ADF 1 RCL"},
      {tune::kAdf2, 5, 2300, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().presetADF[3]; }, "ADF preset 4"},
      {tune::kAtc, 0, 0x4567, [](CduTunePageTest& t) -> uint16_t { return t.Nav().atcTransponders[1].activeCode; },
       "the selected transponder"},
      {tune::kAtc, 1, 0x7654, [](CduTunePageTest& t) -> uint16_t { return t.Arcdu().stby_atc_code; }, "ATC RCL"},
  };
  for (const Case& r : cases) {
    Cdu().tune_radio = r.radio;
    EXPECT_TRUE(system_->StoreTuneValue(Unit(), r.line, r.value)) << r.note;
    EXPECT_EQ(r.stored(*this), r.value) << r.note;
  }
  EXPECT_EQ(+Nav().atcTransponders[0].activeCode, 0x1111) << "the other transponder";
  // A preset stored for COM 1 is COM 2's too; the ATC has no presets.
  EXPECT_EQ(Line(2, tune::kCom2), "118.500");
  EXPECT_EQ(Line(3, tune::kAtc), "");
  EXPECT_EQ(Line(1, tune::kAtc), " 7654");

  // Nothing is stored for a value of 0, a line off the page, an ATC preset
  // or a transponder selection that names none.
  const ARCDU_type before = Arcdu();
  const NavSystemData nav_before = Nav();
  // The Line calls above left the ATC selected.
  Cdu().tune_radio = tune::kCom1;
  EXPECT_FALSE(system_->StoreTuneValue(Unit(), 0, 0));
  EXPECT_FALSE(system_->StoreTuneValue(Unit(), 10, 18700));
  EXPECT_FALSE(system_->StoreTuneValue(Unit(), -1, 18700));
  Cdu().tune_radio = tune::kAtc;
  // True does not promise that something was stored. A value of 0 and a line outside 0 to 9 return
  // false, while an ATC preset and an unusable transponder selection return true and still leave
  // the blocks as they were.
  EXPECT_TRUE(system_->StoreTuneValue(Unit(), 2, 0x1234));
  Arcdu().selectedTransponder = 2;
  EXPECT_TRUE(system_->StoreTuneValue(Unit(), 0, 0x1234));
  // Put back before the comparison, because the selection is part of the ARCDU record and would
  // itself count as a difference.
  Arcdu().selectedTransponder = 1;
  EXPECT_EQ(std::memcmp(&before, &Arcdu(), sizeof before), 0);
  EXPECT_EQ(std::memcmp(&nav_before, &Nav(), sizeof nav_before), 0);
  EXPECT_EQ(+Audio().VHFReceiver[0].freq, 18100);
}

TEST_F(CduTunePageTest, TheSwapExchangesActiveAndStandbyOfTheSelectedRadio) {
  Audio().VHFReceiver[1].freq = 18000;
  Arcdu().stby_freq_com[1] = 20000;
  // COM 1's standby is a marker: swapping COM 2 must use index 1 only.
  Arcdu().stby_freq_com[0] = 30000;
  Cdu().tune_radio = tune::kCom2;
  system_->SwapTuneActiveStandby(Unit());
  EXPECT_EQ(+Audio().VHFReceiver[1].freq, 20000);
  EXPECT_EQ(+Arcdu().stby_freq_com[1], 18000);
  EXPECT_EQ(+Arcdu().stby_freq_com[0], 30000);

  Nav().atcTransponders[0].activeCode = 0x1200;
  Arcdu().stby_atc_code = 0x7000;
  Cdu().tune_radio = tune::kAtc;
  system_->SwapTuneActiveStandby(Unit());
  EXPECT_EQ(+Nav().atcTransponders[0].activeCode, 0x7000);
  EXPECT_EQ(+Arcdu().stby_atc_code, 0x1200);
  // Unit 1 swaps its own side's record.
  Cdu(1).tune_radio = tune::kAtc;
  Arcdu(1).stby_atc_code = 0x0100;
  system_->SwapTuneActiveStandby(Unit(1));
  // Both units reach transponder 0 here, so unit 1 takes the 0x7000 that unit 0 has just made
  // active into its own standby, and unit 0's standby keeps 0x1200.
  EXPECT_EQ(+Nav().atcTransponders[0].activeCode, 0x0100);
  EXPECT_EQ(+Arcdu(1).stby_atc_code, 0x7000);
  EXPECT_EQ(+Arcdu().stby_atc_code, 0x1200);
}

TEST_F(CduTunePageTest, ThePageLaysOutTheSelectedRadiosFieldsAndValues) {
  Audio().VHFReceiver[0].freq = 18000;
  Arcdu().stby_freq_com[0] = 20500;
  Arcdu().presetCOM[3] = 21000;
  Arcdu().presetCOM[4] = 22000;
  OpenTune();
  EXPECT_EQ(Row(0).substr(8, 10), "TUNE  1/ 2");
  EXPECT_EQ(Row(2), "qCOM 1   COM 1    COM 2w");
  EXPECT_EQ(Row(4).substr(7, 10), "ACT118.000");
  EXPECT_EQ(Attr(10, 4), kGreen | kLarge);
  EXPECT_EQ(Row(5).substr(7, 10), "RCL120.500");
  EXPECT_EQ(Attr(10, 5), kGreen | kSmall);
  EXPECT_EQ(Row(9).substr(8, 9), "4 121.000");
  EXPECT_EQ(Row(8).substr(20, 4), "RCLw");
  EXPECT_EQ(Row(10).substr(20, 4), "RTNw");
  EXPECT_EQ(Unit().interfce.line_count, 4);
  EXPECT_EQ(Unit().interfce.lines[0].attribute, 0x10 | kAmber);
  const FMCLineSelectField& f = Fields().fields[11];
  EXPECT_EQ(f.kind, cdu_field::kLeftToRight);
  EXPECT_EQ(f.column, 10);
  EXPECT_EQ(f.length, 7);
  EXPECT_EQ(+f.format, 3);
  EXPECT_EQ(Fields().fields[16].row, 9);
  EXPECT_EQ(+Fields().fields[16].field_id, 5);
  EXPECT_EQ(Fields().active_field, 11);

  // Sub-page 2: presets 5 to 8.
  Tap(cdu_key::kNext);
  EXPECT_EQ(Row(4).substr(8, 9), "5 122.000");
  EXPECT_EQ(+Fields().fields[11].field_id, 6);
  EXPECT_EQ(Fields().fields[14].row, 7);

  // A new radio from sub-page 2: sub-page 1 and the ADF's fields.
  Tap(3);
  EXPECT_EQ(+Events().sub_page, 1);
  EXPECT_EQ(Row(2).substr(9, 5), "ADF 1");
  // ADF text starts with a blank, so its digits begin one column further right than those of a COM
  // frequency.
  EXPECT_EQ(Fields().fields[11].column, 11);
  EXPECT_EQ(Fields().fields[11].length, 5);
  EXPECT_EQ(Fields().active_field, 11);

  // The ATC: one sub-page with the ACT and RCL lines only.
  Tap(4);
  EXPECT_EQ(+Events().sub_page_count, 1);
  EXPECT_EQ(Row(0).substr(13, 5), " 1/ 1");
  EXPECT_EQ(Fields().fields[11].kind, cdu_field::kWhole);
  EXPECT_EQ(Fields().fields[11].length, 4);
  EXPECT_EQ(Row(6).substr(8, 9), "         ") << "no preset labels or values";
  // With a single sub-page, Next has nowhere to go and stays on 1.
  Tap(cdu_key::kNext);
  EXPECT_EQ(+Events().sub_page, 1);
  Tap(cdu_key::kR5);
  EXPECT_EQ(+Events().page_id, kPageFpl);
  EXPECT_EQ(Cdu().tune_radio, tune::kAtc) << "kept when the page is left";
}

TEST_F(CduTunePageTest, EnterStepsTheActiveLineAcrossSubPages) {
  OpenTune();
  // With nothing typed, Enter only moves the cursor. The cursor counts from 0 within the sub-page,
  // and the active field is 11 plus that count.
  for (int line = 1; line <= 5; ++line) {
    Tap(cdu_key::kEnter);
    EXPECT_EQ(Cdu().tune_cursor_line, line);
    EXPECT_EQ(Fields().active_field, 11 + line);
  }
  Tap(cdu_key::kEnter);
  EXPECT_EQ(+Events().sub_page, 2) << "past the last line: the other sub-page";
  EXPECT_EQ(Cdu().tune_cursor_line, 0);
  EXPECT_EQ(Fields().active_field, 11);
  EXPECT_EQ(+Fields().fields[11].field_id, 6);
  // Sub-page 2 has four lines, so four presses pass its end and come back to the first line of
  // sub-page 1.
  for (int i = 0; i < 4; ++i) Tap(cdu_key::kEnter);
  EXPECT_EQ(+Events().sub_page, 1);
  EXPECT_EQ(Cdu().tune_cursor_line, 0);

  // The ATC steps from RCL back to ACT.
  Tap(4);
  Tap(cdu_key::kEnter);
  EXPECT_EQ(Fields().active_field, 12);
  Tap(cdu_key::kEnter);
  EXPECT_EQ(+Events().sub_page, 1);
  EXPECT_EQ(Fields().active_field, 11);
}

TEST_F(CduTunePageTest, TypedEntriesAreStoredAndARefusedOneBlinksForItsTime) {
  OpenTune();
  Type("118025");  // the field is full after six digits and completes
  EXPECT_EQ(+Audio().VHFReceiver[0].freq, 18025);
  EXPECT_EQ(Row(4).substr(10, 7), "118.025");

  // On preset 2 (line 3) a lone digit is refused: the line blinks, the value stays.
  Arcdu().presetCOM[1] = 21000;
  for (int i = 0; i < 3; ++i) Tap(cdu_key::kEnter);
  ASSERT_EQ(Fields().active_field, 14);
  // The lone 3 is completed with zeros to 300.000, which lies above the COM band.
  Type("3");
  Tap(cdu_key::kEnter);
  EXPECT_EQ(Cdu().tune_blink_line, 3);
  EXPECT_EQ(+Arcdu().presetCOM[1], 21000);
  EXPECT_EQ(Row(7).substr(10, 7), "121.000");
  EXPECT_NE(Attr(10, 7) & kBlink, 0);
  EXPECT_EQ(Attr(10, 6) & kBlink, 0);
  // The blink ends by its count of passes, but the cells keep their attribute until the page is
  // drawn again, hence the second wait.
  RunPasses(40);
  EXPECT_EQ(Cdu().tune_blink_line, -1);
  RunPasses(40);  // the periodic rebuild draws it steady
  EXPECT_EQ(Attr(10, 7) & kBlink, 0);

  // The ATC code of the selected transponder; digits above 7 are refused.
  Tap(4);
  Type("7700");
  Tap(cdu_key::kEnter);
  EXPECT_EQ(+Nav().atcTransponders[0].activeCode, 0x7700);
  Type("1280");
  Tap(cdu_key::kEnter);
  EXPECT_EQ(+Nav().atcTransponders[0].activeCode, 0x7700);
  EXPECT_EQ(Cdu().tune_blink_line, 0);
  // A code of 10 or less is taken for nothing typed.
  Cdu().tune_blink_line = -1;
  Cdu().tune_blink_count = 0;
  // Its only digit is a valid one, so it is the small value that keeps this entry from being
  // stored, and it is dropped without the blink of a refusal.
  Type("7");
  Tap(cdu_key::kEnter);
  EXPECT_EQ(+Nav().atcTransponders[0].activeCode, 0x7700);
  EXPECT_EQ(Cdu().tune_blink_line, -1);
  // R4 swaps with the standby code.
  Arcdu().stby_atc_code = 0x2000;
  Tap(cdu_key::kR4);
  EXPECT_EQ(+Nav().atcTransponders[0].activeCode, 0x2000);
  EXPECT_EQ(+Arcdu().stby_atc_code, 0x7700);
}

}  // namespace
