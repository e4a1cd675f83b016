/*
 * Exercises the radio frequency renderer against a hand-driven clock and hand-filled audio and
 * EFIS blocks, checking both the texts it draws and the pixels it lights. A test edits the blocks,
 * then calls the fixture's draw helper, which advances the clock, runs one render pass and returns
 * the recorded texts. An empty list means the earlier picture was kept, so many checks first draw
 * until nothing changes and only then alter an input. Set-up publishes the fixture's blocks
 * through global pointers, and tear-down withdraws them and compares the count of live graphics
 * objects.
 */
#include "display/RadioFreqDisplay.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "display/DisplayEntries.h"
#include "platform/graphics/CallRecorder.h"
#include "tests/display/DisplayPictureTest.h"

namespace {

// Kept at namespace scope because TestClock is a plain function with no access to the fixture.
// SetUp puts it back to 1000, so no test inherits another's time.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// The standby VHF head's screen drawn into a surface twice its 77 x 37
// window, from the audio and EFIS blocks. The kept state is module-wide, so
// every test starts it at 0.
class RadioFreqDisplayTest : public DisplayPictureTest {
 protected:
  static constexpr int32_t kWidth = 154;
  static constexpr int32_t kHeight = 74;

  RadioFreqDisplayTest()
      : DisplayPictureTest(kWidth, kHeight),
        audio_(std::make_unique<AudioSystemData>()),
        efis_(std::make_unique<EFISSystemData>()) {}
  void SetUp() override {
    RadioFreqState() = {};
    AttachDrawing();
    DisplayBlocks().Audio_ = audio_.get();
    DisplayBlocks().EFISdata_ = efis_.get();
    g_now = 1000;
    SetDisplayTickSource(TestClock);
    StoreDisplayDrawBusy(0);
    audio_->SBYVHF_Mode = 1;
    audio_->controls.SBYVHF_Control = 1;
    // Frequencies are stored in kHz above 100 MHz: 18000 is drawn as 118.000, and 24125 below as
    // 124.125.
    audio_->VHFReceiver[0].freq = 18000;
    efis_->ARCDUs[0].stby_freq_com[0] = 24125;
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 77, 37));
  }
  void TearDown() override {
    // The surface has to go before the object count is compared, or its own graphics objects would
    // show up as a leak.
    FreeDisplaySurface(&surface_);
    // The global block pointers refer to memory owned by this fixture and would dangle once it is
    // destroyed.
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  // One due call; the texts it drew (none when the picture was kept).
  std::vector<std::string> Draw(uint8_t variant = 1, uint8_t instance = 0) {
    // A step of 100 ticks makes the pass due, so the renderer returns true even when it keeps the
    // picture. True therefore does not mean that something was drawn.
    g_now += 100;
    // Cleared before the pass rather than after it, so a test can still inspect the records of the
    // latest pass once the texts are returned.
    recorder_.records.clear();
    surface_.graphics->AttachRecorder(&recorder_);
    EXPECT_TRUE(RenderRadioFreqDisplay(surface_.memory_dc, surface_.graphics, instance, variant));
    surface_.graphics->AttachRecorder(nullptr);
    std::vector<std::string> texts;
    for (const gdi::CallRecord& r : recorder_.records)
      if (r.has_text) texts.push_back(r.text.text);
    return texts;
  }
  int Ink() const {
    int count = 0;
    for (int32_t y = 0; y < surface_.pixel_height; ++y)
      for (int32_t x = 0; x < surface_.pixel_width; ++x)
        count += (surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] & 0x7FFF) != 0;
    return count;
  }
  // Lit pixels in a window rectangle.
  int InkIn(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    int count = 0;
    for (int32_t y = 2 * top; y < 2 * bottom; ++y)
      for (int32_t x = 2 * left; x < 2 * right; ++x)
        count += (surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] & 0x7FFF) != 0;
    return count;
  }

  uint32_t Cell(uint8_t variant = 1, uint8_t instance = 0) const {
    const auto* row = reinterpret_cast<const unsigned char*>(&efis_->DisplayRedrawTable) +
                      offsetof(DisplayRedrawTableType, RFD_interval);
    // Cells run by variant, then instance, two instances to a variant: variant 1 with instance 0
    // is cell 2.
    return DisplayRedrawRow::Cell(row, static_cast<uint8_t>(variant * 2 + instance));
  }

  std::unique_ptr<AudioSystemData> audio_;
  std::unique_ptr<EFISSystemData> efis_;
  gdi::CallRecorder recorder_;
};

const std::string kMark = "\u2206";

TEST_F(RadioFreqDisplayTest, ActiveAndStandbyLinesWithTheChangeMarkForTenRedraws) {
  // The first picture: 118.000 is new against the 0 kept at load.
  EXPECT_EQ(Draw(), (std::vector<std::string>{"118.000", "124.125", kMark}));
  EXPECT_GT(InkIn(0, 0, 77, 18), 50) << "upper line";
  EXPECT_GT(InkIn(20, 19, 77, 37), 50) << "lower line";
  // With the first picture these make ten marked redraws. The eleventh redraw removes the mark,
  // and the twelfth pass has nothing left to do.
  for (int i = 0; i < 9; ++i) Draw();
  EXPECT_EQ(Draw(), (std::vector<std::string>{"118.000", "124.125"})) << "the mark gone after ten redraws";
  EXPECT_TRUE(Draw().empty()) << "nothing changed: the picture is kept";

  audio_->VHFReceiver[0].freq = 21500;
  EXPECT_EQ(Draw(), (std::vector<std::string>{"121.500", "124.125", kMark}));
  // Starts at 1 for the marked picture just checked. The limit of 20 ends the loop even if the
  // mark never disappears.
  int marked = 1;
  while (marked < 20) {
    const std::vector<std::string> texts = Draw();
    // Looking at the last text is enough because the mark is drawn after both frequencies.
    if (texts.empty() || texts.back() != kMark) break;
    ++marked;
  }
  EXPECT_EQ(marked, 10);
  EXPECT_EQ(Cell(), kRadioFreqRedrawInterval);
}

TEST_F(RadioFreqDisplayTest, DirectTuneShowsOnlyTheActiveLineAndTxWithoutTheMark) {
  audio_->SBYVHF_edit_active = 1;
  audio_->VHFReceiver[0].tx_flag = 1;
  EXPECT_EQ(Draw(), (std::vector<std::string>{"118.000", "TX"}));
  EXPECT_EQ(InkIn(20, 19, 77, 37), 0) << "no lower line";
  // A new active frequency would bring up the mark in normal tuning; here the line changes alone.
  audio_->VHFReceiver[0].freq = 18025;
  EXPECT_EQ(Draw(), (std::vector<std::string>{"118.025", "TX"})) << "no mark in direct tune";
}

// Two changes in one pass whose weights in a sum of the inputs cancel still
// redraw: the inputs are compared one by one.
TEST_F(RadioFreqDisplayTest, TwoChangesInOnePassBothShow) {
  const struct {
    const char* note;
    std::function<void(AudioSystemData&, EFISSystemData&)> change;
    std::vector<std::string> texts;
  } kRows[] = {
      {"transmit on, standby control byte off",
       [](AudioSystemData& a, EFISSystemData&) {
         a.VHFReceiver[0].tx_flag = 1;
         a.controls.SBYVHF_Control = 0;
       },
       {"118.000", "124.125", "TX"}},
      {"standby down 4 kHz, transmit on",
       [](AudioSystemData& a, EFISSystemData& e) {
         e.ARCDUs[0].stby_freq_com[0] = 24121;
         a.VHFReceiver[0].tx_flag = 1;
       },
       {"118.000", "124.121", "TX"}},
  };
  for (const auto& row : kRows) {
    // The blocks and the kept state carry over from one row to the next, so the inputs are put
    // back first.
    audio_->VHFReceiver[0].tx_flag = 0;
    audio_->controls.SBYVHF_Control = 1;
    audio_->VHFReceiver[0].freq = 18000;
    efis_->ARCDUs[0].stby_freq_com[0] = 24125;
    // Eleven passes cover the longest case, ten redraws with the mark and one that removes it, so
    // the next must be empty.
    for (int i = 0; i < 11; ++i) Draw();
    ASSERT_TRUE(Draw().empty()) << row.note << ": settled";
    row.change(*audio_, *efis_);
    EXPECT_EQ(Draw(), row.texts) << row.note;
  }
}

TEST_F(RadioFreqDisplayTest, SwitchedOffIsBlackAndSwitchingOnRedraws) {
  audio_->SBYVHF_Mode = 0;
  EXPECT_TRUE(Draw().empty());
  EXPECT_EQ(Ink(), 0);
  EXPECT_TRUE(Draw().empty());
  audio_->SBYVHF_Mode = 1;
  EXPECT_FALSE(Draw().empty());
  EXPECT_GT(Ink(), 100);
}

TEST_F(RadioFreqDisplayTest, ScheduleRangeAndAResizedViewport) {
  Draw();
  // Three ticks after a completed pass is one short of the interval, so the call is refused.
  g_now += 3;
  EXPECT_FALSE(RenderRadioFreqDisplay(surface_.memory_dc, surface_.graphics, 0, 1)) << "4 ticks not passed";
  EXPECT_FALSE(IsRadioFreqRedrawDue(2, 1));
  EXPECT_FALSE(IsRadioFreqRedrawDue(0, 2));
  for (int i = 0; i < 12; ++i) Draw();
  ASSERT_TRUE(Draw().empty());
  // The same screen on a surface of another size draws again.
  FreeDisplaySurface(&surface_);
  // The surface shrinks from 154 x 74 to 77 x 37 while the inputs stay settled, so only the size
  // can cause the redraw.
  element_.image.width = 77;
  element_.image.height = 37;
  ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 77, 37));
  EXPECT_FALSE(Draw().empty());
}

TEST_F(RadioFreqDisplayTest, VirtualCockpitGreenIsDarker) {
  for (uint8_t variant : {uint8_t{0}, uint8_t{1}}) {
    ASSERT_FALSE(Draw(variant).empty());
    // The expected colour goes through the same scaling as the drawn one. Variant 0 has the darker
    // green, 0x80 against 0xC0 before scaling.
    const uint32_t expected = drawing_.ScaleColourRgb(variant == 0 ? 0x308030 : 0x48C048);
    for (const gdi::CallRecord& r : recorder_.records)
      if (r.has_text) {
        // The high byte of the brush colour is masked off, leaving the 24 colour bits to compare.
        EXPECT_EQ(r.brush_colour & 0xFFFFFF, expected) << "variant " << int{variant};
      }
  }
}

}  // namespace
