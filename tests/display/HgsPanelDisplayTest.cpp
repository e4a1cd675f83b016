/*
 * Draws the HGS panel from hand-filled HGS and EFIS blocks and compares what reaches the canvas:
 * texts with their pen positions, colours, lit pixels and whole pictures. The fixture publishes
 * its blocks through DisplayBlocks(), and Draw() renders one redraw whose records stay in
 * observer_, so At() can read further baselines of that same redraw. A powered redraw also lowers
 * panelRedraw, so the number of draws matters where that count is checked. The golden and overlap
 * tests share one table of panel states and render them on canvases of their own.
 */
#include "display/HgsPanelDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blocks/EFISSystemData.h"
#include "blocks/HGSSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/FontsSubsystem.h"
#include "display/VectorCanvas.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "resources/ModuleResources.h"
#include "tests/display/TextOverlap.h"
#include "tests/support/GoldenPicture.h"

namespace {

// The baseline is left out because texts are collected for one baseline at a time. Equality is
// exact on x, which works because the expected pens stand at whole units.
struct DrawnText {
  std::string text;
  double x;
  bool operator==(const DrawnText&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DrawnText& t) { return out << '"' << t.text << "\"@" << t.x; }

// The HGS and EFIS blocks the panel reads, as the HGS computer would leave
// them (its writer is not built yet), and a canvas over the panel's window.
class HgsPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The start-up's font table registers the panel's face by its name.
    fonts_ = new FontsSubsystem;
    fonts_->stringFormat = new gdiplus::StringFormat(0, 0);
    fonts_->instance = resources::ModuleInstance();
    LoadEmbeddedFonts(*fonts_);
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
  }

  // Also called by the loops over kPanelStates to start each state afresh. The pointers are
  // published last because make_unique has just destroyed the blocks that the earlier pointers
  // named.
  void SetUp() override {
    hgs_ = std::make_unique<HGSSystemData>();
    efis_ = std::make_unique<EFISSystemData>();
    hgs_->computerPowerB = 1;
    hgs_->panelRedraw = 8;
    hgs_->HUDOutput.RWYAttDegrees = -3.0f;
    hgs_->HUDOutput.RWYLength = 7500;
    hgs_->HUDOutput.HUDStandbyMode = 1;
    efis_->HGSPanel_brightness = 255;
    DisplayBlocks().HGS_ = hgs_.get();
    DisplayBlocks().EFISdata_ = efis_.get();
  }
  void TearDown() override {
    DisplayBlocks().HGS_ = nullptr;
    DisplayBlocks().EFISdata_ = nullptr;
  }

  // Draws one redraw on a canvas of one pixel per world unit; the texts
  // drawn at each baseline.
  std::vector<DrawnText> Draw(double baseline) {
    observer_.records.clear();
    canvas_.AttachObserver(&observer_);
    RenderHgsPanel(&canvas_, 0, 0);
    return At(baseline);
  }
  // Reads the last redraw without drawing again. Texts come back in drawing order, which is why
  // the expected lists have the text at 66 before the one at 10.
  std::vector<DrawnText> At(double baseline) const {
    std::vector<DrawnText> texts;
    for (const CanvasRecord& r : observer_.records)
      if (r.kind == CanvasRecord::Kind::kText && r.start_y == baseline) texts.push_back({r.text, r.start_x});
    return texts;
  }
  int LitPixels() const {
    int lit = 0;
    // The low 15 bits hold the RGB555 colour; the top bit is masked off so that it cannot make a
    // black pixel count as lit.
    for (uint16_t p : pixels_) lit += (p & 0x7FFF) != 0;
    return lit;
  }

  static FontsSubsystem* fonts_;
  std::unique_ptr<HGSSystemData> hgs_;
  std::unique_ptr<EFISSystemData> efis_;
  // Declared before canvas_, whose initialiser takes pixels_.data(): members are built in the
  // order of declaration.
  std::vector<uint16_t> pixels_ = std::vector<uint16_t>(132 * 113, 0);
  VectorCanvas canvas_{pixels_.data(), 132, 113, 132, 113};
  CanvasObserver observer_;
};

FontsSubsystem* HgsPanelTest::fonts_ = nullptr;

TEST_F(HgsPanelTest, ModesAndFlagsOfTheTwoModeLines) {
  struct Flags {
    uint8_t active = 0, standby = 0;
    bool aiii_active = false, aiii_armed = false, no_aiii = false, to_active = false, to_available = false,
         to_warning = false;
  };
  struct Case {
    Flags flags;
    std::vector<DrawnText> line1;
    std::vector<DrawnText> line2;
  };
  auto f = [](uint8_t active, uint8_t standby) {
    Flags flags;
    flags.active = active;
    flags.standby = standby;
    return flags;
  };
  std::vector<Case> cases;
  cases.push_back({f(0, 1), {{"PRI", 10}}, {{"IMC", 10}}});
  cases.push_back({f(2, 0), {{"VMC", 10}}, {{"PRI", 10}}});
  cases.push_back({f(3, 2), {{"CLR", 10}}, {{"VMC", 10}}});
  cases.push_back({f(4, 3), {}, {}});  // outside their sets: empty texts
  // Take-off texts replace the mode where the line's mode is 0. The next case has the same two
  // flags set with modes 2 and 1, and keeps VMC and IMC.
  Flags to = f(0, 0);
  to.to_active = true;
  to.to_available = true;
  cases.push_back({to, {{"TO", 10}}, {{"TO", 10}}});
  Flags to_not_primary = f(2, 1);
  to_not_primary.to_active = true;
  to_not_primary.to_available = true;
  cases.push_back({to_not_primary, {{"VMC", 10}}, {{"IMC", 10}}});
  Flags armed = f(1, 1);
  armed.aiii_armed = true;
  cases.push_back({armed, {{"Aqqq", 66}, {"IMC", 10}}, {{"Aqqq", 66}, {"IMC", 10}}});
  // Engaged wins over both the armed flag and the NO Aqqq annunciator, and takes both lines at x
  // 10.
  Flags engaged = armed;
  engaged.aiii_active = true;
  engaged.no_aiii = true;
  cases.push_back({engaged, {{"Aqqq", 10}}, {{"Aqqq", 10}}});
  Flags lost = f(1, 0);
  lost.no_aiii = true;
  lost.aiii_armed = true;
  cases.push_back({lost, {{"NO Aqqq", 10}}, {{"PRI", 10}}});
  Flags warning = armed;
  warning.to_warning = true;
  cases.push_back({warning, {{"NO TO", 10}}, {{"Aqqq", 66}, {"IMC", 10}}});

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    HUDOutputType& out = hgs_->HUDOutput;
    out = HUDOutputType{};
    out.HUDActiveMode = c.flags.active;
    out.HUDStandbyMode = c.flags.standby;
    out.HUDCATIIIActive = c.flags.aiii_active;
    out.aiiiAvailable = c.flags.aiii_armed;
    // Which one depends on the case's place in the list: the engaged case is number 7 and sets
    // annunciator 10, the lost case is number 8 and sets 2. Inserting one case before them swaps
    // the two.
    out.annunciators[i % 2 == 0 ? 2 : 10] = c.flags.no_aiii ? 200 : 0;  // either NO AIII annunciator
    out.takeoffActive = c.flags.to_active;
    out.takeoffArmed = c.flags.to_available;
    out.annunciators[6] = c.flags.to_warning ? 200 : 0;
    EXPECT_EQ(Draw(27), c.line1) << "case " << i;
    EXPECT_EQ(At(54), c.line2) << "case " << i;
  }
}

TEST_F(HgsPanelTest, RunwayAndGlidePathLinesWithTheEntryTheCursorAndTheBlink) {
  struct Case {
    const char* what;
    uint8_t editing, line, elevation_mode, force_elevation;
    const char* entry;  // up to 8 characters, copied without a terminator when 8
    // Bit 3, value 8, hides the entry: 8 | 64 and 8 leave the bare prompt, while 7 leaves the
    // entry visible.
    uint16_t blink;
    std::vector<DrawnText> runway;  // at 81 (length) or 82 (elevation)
    std::vector<DrawnText> angle;   // at 109
    std::vector<DrawnText> cursor;  // at 84 (runway) or 111 (angle), its place left out
  };
  // A selected runway line changes from the form with a unit to a prompt, LNr7500 against L 7500'.
  // The elevation has the prompt even unselected unless it is forced, and a forced one gets the
  // prompt back while it is keyed. In the angle line the minus belongs to the panel: 3.1 is keyed
  // and r-3.1 drawn, and the blink hides the minus too.
  const Case cases[] = {
      {"plain", 0, 0, 0, 0, "", 0, {{"L 7500'", 10}}, {{"-3.00s", 10}}, {}},
      {"runway selected", 0, 1, 0, 0, "", 0, {{"LNr7500", 10}}, {{"-3.00s", 10}}, {}},
      {"keying 12", 1, 1, 0, 0, "12", 0, {{"LNr12", 10}}, {{"-3.00s", 10}}, {{"_", 0}}},
      {"keying 12, blink", 1, 1, 0, 0, "12", 8 | 64, {{"LNr", 10}}, {{"-3.00s", 10}}, {{"_", 0}}},
      {"blink bit clear", 1, 1, 0, 0, "12", 7, {{"LNr12", 10}}, {{"-3.00s", 10}}, {{"_", 0}}},
      {"elevation", 0, 0, 1, 0, "", 0, {{"ELr-40", 10}}, {{"-3.00s", 10}}, {}},
      {"elevation forced", 0, 1, 1, 1, "", 0, {{"E -40'", 10}}, {{"-3.00s", 10}}, {}},
      {"keying elevation", 1, 1, 1, 1, "5", 0, {{"ELr5", 10}}, {{"-3.00s", 10}}, {{"_", 0}}},
      {"angle selected", 0, 2, 0, 0, "", 0, {{"L 7500'", 10}}, {{"r-3.00", 10}}, {}},
      {"keying 3.1", 1, 2, 0, 0, "3.1", 0, {{"L 7500'", 10}}, {{"r-3.1", 10}}, {{"_", 0}}},
      {"keying 3.1, blink", 1, 2, 0, 0, "3.1", 8, {{"L 7500'", 10}}, {{"r", 10}}, {{"_", 0}}},
      {"seven keyed", 1, 1, 0, 0, "1234567", 0, {{"LNr1234567", 10}}, {{"-3.00s", 10}}, {{"_", 0}}},
      {"eight, no terminator", 1, 1, 0, 0, "12345678", 0, {{"LNr12345678", 10}}, {{"-3.00s", 10}},
       {{"_", 0}}},
      {"editing, no line", 1, 0, 0, 0, "9", 0, {{"L 7500'", 10}}, {{"-3.00s", 10}}, {}},
  };
  for (const Case& c : cases) {
    HUDOutputType& out = hgs_->HUDOutput;
    // Fields are set one by one, not through a fresh HUDOutputType, because the runway length of
    // 7500 and the angle of -3 come from SetUp().
    out.editingMode = c.editing;
    out.editLine = c.line;
    out.rwyLineElevationMode = c.elevation_mode;
    out.forceElevationIndication = c.force_elevation;
    out.RWYElevation = -40;
    // Without this a short entry would keep the tail of the longer one before it.
    std::memset(hgs_->editBuffer, 0, sizeof hgs_->editBuffer);
    // An entry of eight characters fills the buffer, so the panel cannot rely on a zero byte to
    // end it.
    std::memcpy(hgs_->editBuffer, c.entry, std::min(std::strlen(c.entry), sizeof hgs_->editBuffer));
    hgs_->errorBlink = c.blink;
    EXPECT_EQ(Draw(c.elevation_mode != 0 ? 82 : 81), c.runway) << c.what;
    EXPECT_EQ(At(109), c.angle) << c.what;
    // The cursor's place is measured (TheCursorStandsAfterTheEntry).
    std::vector<DrawnText> cursor = At(c.line == 2 ? 111 : 84);
    for (DrawnText& t : cursor) t.x = 0;
    EXPECT_EQ(cursor, c.cursor) << c.what;
  }
}

// The cursor stands after the last character keyed, whatever the entry's
// characters: its underscore starts at the entry's ink and within a digit of it.
TEST_F(HgsPanelTest, TheCursorStandsAfterTheEntry) {
  struct Case {
    uint8_t line, elevation_mode;
    const char* entry;
    double entry_baseline, cursor_baseline;
  };
  const Case cases[] = {
      {1, 0, "12", 81, 84},   {1, 0, "1234567", 81, 84}, {1, 1, "5", 82, 84},
      {2, 0, "3.1", 109, 111}, {2, 0, "3.", 109, 111},    {2, 0, "2.75", 109, 111},
  };
  for (const Case& c : cases) {
    HUDOutputType& out = hgs_->HUDOutput;
    out.editingMode = 1;
    out.editLine = c.line;
    out.rwyLineElevationMode = c.elevation_mode;
    std::memset(hgs_->editBuffer, 0, sizeof hgs_->editBuffer);
    std::memcpy(hgs_->editBuffer, c.entry, std::strlen(c.entry));
    Draw(0);
    const CanvasRecord* entry = nullptr;
    const CanvasRecord* cursor = nullptr;
    // Both pointers lead into observer_.records and hold until the next Draw() clears it. A later
    // record at the same baseline replaces an earlier one.
    for (const CanvasRecord& r : observer_.records) {
      if (r.start_y == c.entry_baseline) entry = &r;
      if (r.start_y == c.cursor_baseline) cursor = &r;
    }
    ASSERT_TRUE(entry != nullptr && cursor != nullptr) << c.entry;
    EXPECT_GE(cursor->ink_left, entry->ink_right) << c.entry << ": the cursor under the entry";
    EXPECT_LE(cursor->ink_left, entry->ink_right + 6) << c.entry << ": the cursor a place too far";
  }
}

TEST_F(HgsPanelTest, AnglesOfAnySizeAreCutToTheTextBuffer) {
  // 1e30 has 31 digits before the point, so with two decimals it would take 34 characters and must
  // be cut to at most 31. Not-a-number and infinity check that values without digits still give
  // one text.
  for (float angle : {1e30f, -1e30f, std::nanf(""), -INFINITY}) {
    hgs_->HUDOutput.RWYAttDegrees = angle;
    hgs_->HUDOutput.editLine = 0;
    const std::vector<DrawnText> plain = Draw(109);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_LE(plain[0].text.size(), 31u) << angle;
    hgs_->HUDOutput.editLine = 2;
    const std::vector<DrawnText> selected = Draw(109);
    ASSERT_EQ(selected.size(), 1u);
    // With start 0, rfind can match at the front alone, so this asks whether the text begins with
    // r-, which holds for the positive angle too.
    EXPECT_EQ(selected[0].text.rfind("r-", 0), 0u) << selected[0].text;
    EXPECT_LE(selected[0].text.size(), 31u) << angle;
  }
}

TEST_F(HgsPanelTest, PowerBrightnessAndTheRedrawCount) {
  // Drawn in the panel's face and its green, and the count lowered once per redraw.
  Draw(27);
  ASSERT_FALSE(observer_.records.empty());
  EXPECT_EQ(observer_.records[0].face, "KVZHUDpanel_font");
  EXPECT_EQ(observer_.records[0].height, 21);
  EXPECT_EQ(observer_.records[0].colour, VectorCanvas::ScaleColour(0x5DFF5D, 255));
  EXPECT_EQ(canvas_.fontIndex, 0);
  EXPECT_EQ(canvas_.lineWidth, 2);
  EXPECT_GT(LitPixels(), 100);
  EXPECT_EQ(hgs_->panelRedraw, 7);
  Draw(27);
  Draw(27);
  EXPECT_EQ(hgs_->panelRedraw, 5);
  EXPECT_EQ(canvas_.fontIndex, 0) << "the font is added once";

  // Unpowered: black, and the count stays so the callers keep calling.
  hgs_->computerPowerB = 0;
  hgs_->computerPowerA = 1;
  Draw(27);
  EXPECT_TRUE(observer_.records.empty());
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(hgs_->panelRedraw, 5);

  // Powered at brightness 0: the colour is 0, which draws nothing.
  hgs_->computerPowerB = 1;
  efis_->HGSPanel_brightness = 0;
  Draw(27);
  // The texts are still issued at brightness 0. That tells this state from the unpowered panel,
  // which leaves no records.
  EXPECT_FALSE(observer_.records.empty());
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(hgs_->panelRedraw, 4);

  // At 0 the count stays 0.
  hgs_->panelRedraw = 0;
  Draw(27);
  EXPECT_EQ(hgs_->panelRedraw, 0);
}

// A few panel states: the primary mode, AIII armed while the runway is
// keyed in, and the NO T/O annunciation with the elevation while the
// angle is keyed in.
struct PanelState {
  const char* name;
  // Receives the block just after SetUp() has filled it, so a state names its differences alone.
  // The lambdas capture nothing, which lets them convert to a plain function pointer.
  void (*set)(HGSSystemData&);
};
const PanelState kPanelStates[] = {
    {"hgs_panel_primary", [](HGSSystemData&) {}},
    {"hgs_panel_aiii_armed_keying_runway",
     [](HGSSystemData& h) {
       h.HUDOutput.HUDActiveMode = 1;
       h.HUDOutput.aiiiAvailable = 1;
       h.HUDOutput.editingMode = 1;
       h.HUDOutput.editLine = 1;
       std::memcpy(h.editBuffer, "12", 3);
     }},
    {"hgs_panel_no_to_elevation_keying_angle",
     [](HGSSystemData& h) {
       h.HUDOutput.annunciators[6] = 1;
       h.HUDOutput.HUDStandbyMode = 0;
       h.HUDOutput.takeoffArmed = 1;
       h.HUDOutput.rwyLineElevationMode = 1;
       h.HUDOutput.forceElevationIndication = 1;
       h.HUDOutput.RWYElevation = 1234;
       h.HUDOutput.editingMode = 1;
       h.HUDOutput.editLine = 2;
       std::memcpy(h.editBuffer, "3.1", 4);
     }},
};

// Pictures of a few panel states, at twice the window's size, for a person
// to look at (KVZ_UPDATE_GOLDENS=1 rewrites them).
TEST_F(HgsPanelTest, PanelStatesAsGoldenPictures) {
  for (const PanelState& state : kPanelStates) {
    // The blocks are rebuilt for each state, otherwise the keyed entry of one would stay for the
    // next.
    SetUp();
    state.set(*hgs_);
    std::vector<uint16_t> pixels(264 * 226, 0);
    // 264 by 226 pixels over a world of 132 by 113 units gives two pixels to the unit.
    VectorCanvas canvas(pixels.data(), 264, 226, 132, 113);
    RenderHgsPanel(&canvas, 0, 0);
    EXPECT_TRUE(MatchesGolden(state.name, PictureFromRgb555(264, 226, 264 * 2, pixels.data())));
  }
}

TEST_F(HgsPanelTest, NoTwoTextsOverlapInThePanelStates) {
  std::vector<std::string> overlaps;
  for (const PanelState& state : kPanelStates) {
    SetUp();
    state.set(*hgs_);
    std::vector<uint16_t> pixels(264 * 226, 0);
    VectorCanvas canvas(pixels.data(), 264, 226, 132, 113);
    // A fresh observer for each state keeps one state's texts from being compared with another's.
    CanvasObserver observer;
    canvas.AttachObserver(&observer);
    RenderHgsPanel(&canvas, 0, 0);
    TextPlaces places;
    places.AddCanvasTexts(observer);
    for (const std::string& pair : OverlappingTexts(state.name, places.texts)) overlaps.push_back(pair);
  }
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

}  // namespace
