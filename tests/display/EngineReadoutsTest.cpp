/*
 * Checks the functions that choose a colour from a value, and then the readouts and messages as
 * they appear in whole redraws of the ED. A recorder stays attached for the length of each fixture
 * test; Redraw empties it, renders one page and returns the texts with their colours and
 * positions, which Find and ColourOf then search. The message counters advance with the redraws
 * and carry over from one to the next, so in the tests of inverse and blinking messages the number
 * and order of the Redraw calls matter.
 */
#include "display/EngineReadouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/EnginePages.h"
#include "platform/graphics/CallRecorder.h"
#include "tests/display/EngineDisplayFixture.h"

namespace {

using namespace engine_colours;

// With the bounds 0, 71 and 100, a value of 71 still gets the second colour and 71.5 the third.
// Values below the first bound or above the last get the outer colours.
TEST(PickBandColour, EachBoundBelongsToTheBandBelowIt) {
  const struct {
    double value;
    uint32_t colour;
  } kRows[] = {{-5, 1}, {0, 1}, {0.01, 2}, {71, 2}, {71.5, 3}, {100, 3}, {100.01, 4}};
  for (const auto& row : kRows) EXPECT_EQ(PickBandColour(row.value, 0, 71, 100, 1, 2, 3, 4), row.colour) << row.value;
  // kBandWhite is a band colour that has to be translated before drawing; kRed passes through
  // unchanged.
  EXPECT_EQ(BandColourToDraw(kBandWhite), kWhite);
  EXPECT_EQ(BandColourToDraw(kRed), kRed);
}

// For a limit of 800, 784 is still white, 785 and 800 itself are yellow, and 801 is red.
TEST(IttColour, AmberFrom16DegreesBelowTheLimitRedAboveIt) {
  const double limit = 800.0;
  const struct {
    double itt;
    uint32_t colour;
  } kRows[] = {{limit - 16.0, kWhite}, {limit - 15.0, kYellow}, {limit, kYellow}, {limit + 1.0, kRed}};
  for (const auto& row : kRows) EXPECT_EQ(IttColour(row.itt, limit), row.colour) << row.itt;
}

// The texts of engine page redraws as the recorder saw them.
class EngineReadoutsTest : public EngineDisplayFixture {
 protected:
  // Holds its own copy of the text, so a list stays usable after the next Redraw has emptied the
  // recorder.
  struct Shown {
    std::string text;
    uint32_t colour;
    double x, y;
  };

  void SetUp() override {
    EngineDisplayFixture::SetUp();
    EngineMessages() = {};
    PowerUp(efis_->ED_, 4);
    surface_.graphics->AttachRecorder(&recorder_);
  }
  void TearDown() override {
    // Comes before the base TearDown, which frees the surface whose graphics object is used here.
    surface_.graphics->AttachRecorder(nullptr);
    EngineDisplayFixture::TearDown();
  }

  // One redraw of a page on the virtual-cockpit texture.
  std::vector<Shown> Redraw(uint8_t page = 4) {
    recorder_.records.clear();
    efis_->ED_.system_page = page;
    // Makes every call draw. The clock stands still, so with the last draw left in the table the
    // ED would not be due again.
    Table() = {};
    EXPECT_TRUE(RenderEd(surface_.memory_dc, surface_.graphics, &surface_, 0));
    std::vector<Shown> shown;
    for (const gdi::CallRecord& r : recorder_.records)
      if (r.has_text) shown.push_back({r.text.text, r.brush_colour, r.text.x, r.text.y});
    return shown;
  }
  // Returns the first match in drawing order, as a pointer into the given list. The list must
  // outlive the pointer: with a temporary from Redraw, only a comparison within the same
  // expression works.
  static const Shown* Find(const std::vector<Shown>& shown, const std::string& text) {
    for (const Shown& s : shown)
      if (s.text == text) return &s;
    return nullptr;
  }
  uint32_t Drawn(uint32_t colour) const { return drawing_.ScaleColour(colour); }
  // The colour of a text, or 1 when it is not shown.
  uint32_t ColourOf(const std::vector<Shown>& shown, const std::string& text) const {
    const Shown* s = Find(shown, text);
    return s ? s->colour : 1;
  }

  gdi::CallRecorder recorder_;
};

// The percentage is padded to three characters, so 0 reads as two blanks and a 0, and a negative
// one gives dashes in white. The row with mode 200 and percentage -128 takes both far outside
// their usual range.
TEST_F(EngineReadoutsTest, RatingModesAndPercentagesShowTheirNamesOrDashes) {
  const struct {
    uint8_t mode;
    int8_t percent;
    const char* name;  // null: no name
    uint32_t name_colour;
    const char* percent_text;
    uint32_t percent_colour;
  } kRows[] = {
      {4, 90, "RDC TOP", kGreen, " 90", kCyan},
      {0, 0, "----", kWhite, "  0", kCyan},
      {8, -1, nullptr, 0, "---", kWhite},
      {200, -128, nullptr, 0, "---", kWhite},  // outside the name table: nothing read
  };
  for (const auto& row : kRows) {
    Engine(0).engine_rating_mode = row.mode;
    Engine(0).engine_rating_procent = row.percent;
    // Engine 2 keeps a fixed rating; its texts are on the right half and are skipped by the x <
    // 501 checks below.
    Engine(1).engine_rating_mode = 1;
    Engine(1).engine_rating_procent = 100;
    const std::vector<Shown> shown = Redraw();
    // Engine 1's texts are the ones left of the middle.
    int names = 0;
    const Shown* percent = nullptr;
    for (const Shown& s : shown) {
      if (s.y == 44 + 0 && s.x < 501) {
        ++names;
        if (row.name) {
          EXPECT_EQ(s.text, row.name);
          EXPECT_EQ(s.colour, Drawn(row.name_colour));
        }
      }
      if (s.y == 102 && s.x < 501) percent = &s;
    }
    EXPECT_EQ(names, row.name && *row.name ? 1 : 0) << int{row.mode};
    // Stops the test here when no percentage was drawn, since the pointer is used next.
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->text, row.percent_text);
    EXPECT_EQ(percent->colour, Drawn(row.percent_colour));
  }
}

// Values are cut down to a multiple of five, not rounded: 909.0 kg reads 905, where rounding would
// give 910. The cut comes after the change of unit, as 1234.9 lb/h reads 1230 but 560 in kg/h.
TEST_F(EngineReadoutsTest, FuelValuesAreCutToFivesInTheChosenUnit) {
  Engine(0).sensors.FF = 1234.9;
  Engine(0).sensors.fuel_quantity = 2004;
  Engine(0).sensors.engine_base_temp = 71.5;
  Engine(1).sensors.engine_base_temp = -0.5;
  std::vector<Shown> shown = Redraw();
  EXPECT_NE(Find(shown, "1230"), nullptr);
  EXPECT_NE(Find(shown, "PPH"), nullptr);
  EXPECT_NE(Find(shown, "2000"), nullptr);
  EXPECT_NE(Find(shown, "LBS"), nullptr);
  // Temperatures lose their fraction towards zero: 71.5 reads +71, and -0.5 reads +0 with a plus
  // sign.
  EXPECT_EQ(ColourOf(shown, "+71"), Drawn(kRed));
  EXPECT_EQ(ColourOf(shown, "+0"), Drawn(kYellow));

  efis_->FUEL_KG_UNITS = 1;
  shown = Redraw();
  EXPECT_NE(Find(shown, "560"), nullptr) << "1234.9 lb/h = 560.1 kg/h";
  EXPECT_NE(Find(shown, "905"), nullptr) << "2004 lb = 909.0 kg";
  EXPECT_EQ(Find(shown, "PPH"), nullptr);
}

TEST_F(EngineReadoutsTest, UptrimIsInverseFor79RedrawsAndRestartsAfterABreak) {
  pcu_->PCUs[0].outs_.uptrim = 1;
  // Exactly one redraw per pass, as each one advances the counter. Redraws 1 to 79 show black
  // text, 80 and 81 white.
  for (int redraw = 1; redraw <= 81; ++redraw) {
    const uint32_t colour = ColourOf(Redraw(), "UPTRIM");
    EXPECT_EQ(colour, Drawn(redraw <= 79 ? kBlack : kWhite)) << redraw;
  }
  pcu_->PCUs[0].outs_.uptrim = 0;
  // A single redraw without the flag is enough to restart the count. The message then returns from
  // the other PCU, so either one raises it.
  EXPECT_EQ(ColourOf(Redraw(), "UPTRIM"), 1u) << "gone";
  pcu_->PCUs[1].outs_.uptrim = 1;
  EXPECT_EQ(ColourOf(Redraw(), "UPTRIM"), Drawn(kBlack)) << "inverse again";

  // A message held for longer than the counter counts stays plain.
  EngineMessages().uptrim = 0xFFFF;
  // Drawn twice, because a counter that went past 0xFFFF and started again at 0 would turn the
  // text inverse.
  EXPECT_EQ(ColourOf(Redraw(), "UPTRIM"), Drawn(kWhite));
  EXPECT_EQ(ColourOf(Redraw(), "UPTRIM"), Drawn(kWhite));
}

TEST_F(EngineReadoutsTest, AutofeatherShowsArmOrSelect) {
  pcu_->AutofeatherSelectLight = 1;
  std::vector<Shown> shown = Redraw();
  EXPECT_EQ(ColourOf(shown, "A/F SELECT"), Drawn(kWhite));
  // The select light stays on, so this shows that ARM takes the place of SELECT. One armed PCU is
  // enough, and here it is the second.
  pcu_->PCUs[1].Autofeather_armed = 1;
  shown = Redraw();
  EXPECT_EQ(ColourOf(shown, "A/F ARM"), Drawn(kBlack));
  EXPECT_EQ(Find(shown, "A/F SELECT"), nullptr);
}

TEST_F(EngineReadoutsTest, IceDetectedIsInverseForTheFirst40RedrawsOfIcingWithTheRefSpeedSwitch) {
  Redraw();  // no ice: the countdown is armed
  stall_->ice_detected = 1;
  stall_->REF_SPEED_switch = 1;
  for (int redraw = 1; redraw <= 41; ++redraw) {
    const std::vector<Shown> shown = Redraw();
    EXPECT_EQ(ColourOf(shown, "ICE DETECTED"), Drawn(redraw <= 40 ? kBlack : kWhite)) << redraw;
    EXPECT_EQ(ColourOf(shown, "[INCR REF SPEED]"), Drawn(kWhite));
  }
  // Icing for 40 redraws before the switch: plain white at once.
  stall_->ice_detected = 0;
  // One redraw without ice arms the countdown again, which had run out in the loop above.
  Redraw();
  stall_->REF_SPEED_switch = 0;
  stall_->ice_detected = 1;
  // The countdown runs while the switch is off too, although the text is yellow then. After these
  // 40 redraws nothing of it is left, so turning the switch on gives white at once.
  for (int redraw = 1; redraw <= 40; ++redraw) EXPECT_EQ(ColourOf(Redraw(), "ICE DETECTED"), Drawn(kYellow));
  stall_->REF_SPEED_switch = 1;
  EXPECT_EQ(ColourOf(Redraw(), "ICE DETECTED"), Drawn(kWhite));
}

// Two full periods of 16 redraws show the message 2 x 7 = 14 times, wherever in the period the
// count starts. The quantity stays yellow in the redraws without the message as well.
TEST_F(EngineReadoutsTest, BalanceBlinksSevenRedrawsOfSixteenAndColoursTheQuantities) {
  fuel_->fuel_disbalance = 1;
  Engine(0).sensors.fuel_quantity = 3000;
  int shown_count = 0;
  for (int redraw = 0; redraw < 32; ++redraw) {
    const std::vector<Shown> shown = Redraw();
    shown_count += Find(shown, "[BALANCE]") != nullptr;
    EXPECT_EQ(ColourOf(shown, "3000"), Drawn(kYellow));
  }
  EXPECT_EQ(shown_count, 14);
}

TEST_F(EngineReadoutsTest, TheOverspeedGovernorResultIsDrawnOverTheAutofeatherResult) {
  pcu_->AF_test_performed = 1;
  pcu_->AF_test_result = 1;
  pcu_->OSG_test_performed = 1;
  pcu_->OSG_test_result = 7;
  const std::vector<Shown> shown = Redraw();
  // Collects the state texts at y 572 in drawing order. The later ones end up on top, so the two
  // ABORT of the governor test have to come after the two PASSED of the autofeather test.
  std::vector<std::string> states;
  for (const Shown& s : shown)
    if (s.y == 572) states.push_back(s.text);
  EXPECT_EQ(states, (std::vector<std::string>{"PASSED", "PASSED", "ABORT", "ABORT"}));

  // The result fields keep their values; with both performed flags off, the running counter
  // decides and the text is IN PROG.
  pcu_->AF_test_performed = 0;
  pcu_->AF_test_counter = 100;
  pcu_->OSG_test_performed = 0;
  EXPECT_NE(Find(Redraw(), "IN PROG"), nullptr);
}

TEST_F(EngineReadoutsTest, TheFootMessagesFollowTheirFlags) {
  enum Flag { kFadecFailure, kBothWeightTests, kComputer1Test, kCoolingFan, kFailedDisplay, kInvalidComputer };
  const struct {
    Flag flag;
    const char* text;
  } kRows[] = {
      {kFadecFailure, "POWERPLANT"}, {kBothWeightTests, "WTGS FAIL"}, {kComputer1Test, "WTG1 FAIL"},
      {kCoolingFan, "AVIONIC"},      {kFailedDisplay, "AVIONIC"},     {kInvalidComputer, "AVIONIC"},
  };
  EXPECT_EQ(Find(Redraw(), "AVIONIC"), nullptr);
  for (const auto& row : kRows) {
    *air_data_ = {};
    *air_ = {};
    // Every row starts with all the flags cleared, so a message can only come from the row's own
    // flag.
    Engine(1).FADEC_failure = 0;
    efis_->MFD2_.blank = 0;
    switch (row.flag) {
      // A value of 0x10 raises the message too, so it does not depend on the lowest bit alone.
      case kFadecFailure: Engine(1).FADEC_failure = 0x10; break;
      // Falls through to set the first computer's flag as well: both in test give WTGS FAIL, the
      // first alone WTG1 FAIL.
      case kBothWeightTests: air_data_->ADC[1].outputs.testActive = 1; [[fallthrough]];
      case kComputer1Test: air_data_->ADC[0].outputs.testActive = 1; break;
      case kCoolingFan: air_->logic.toEFISreducebrightness = 1; break;
      case kFailedDisplay: efis_->MFD2_.blank = 1; break;
      case kInvalidComputer: air_data_->ADC[1].outputs.invalid = 1; break;
    }
    // Three rows share the text AVIONIC, so the flag's number tells which one failed.
    EXPECT_NE(Find(Redraw(), row.text), nullptr) << row.text << " " << int{row.flag};
    EXPECT_EQ(Find(Redraw(kEnginePage), row.text), nullptr) << row.text << ": not on the ENGINE page";
  }
}

TEST_F(EngineReadoutsTest, AnAirDataSourceOutsideTheTwoComputersShowsNoTemperature) {
  air_data_->ADC[1].outputs.SAT = -30.2;
  efis_->ED_ADC_source = 1;
  EXPECT_NE(Find(Redraw(), "-30"), nullptr);
  // The sources 0 and 1 select one of the two computers, so 2 is the first value past them. The
  // value goes, but the SAT label stays.
  efis_->ED_ADC_source = 2;
  const std::vector<Shown> shown = Redraw();
  EXPECT_EQ(Find(shown, "-30"), nullptr);
  EXPECT_NE(Find(shown, "SAT"), nullptr);
}

}  // namespace
