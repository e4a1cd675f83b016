/*
 * Checks the pacing of element redraws against a replaceable clock. The fixture registers one
 * element tied to a level byte in its own table, and each step sets the clock, updates the gauge
 * and looks at the record's redrawn flag.
 */
#include "panels/vc/PanelElementLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gauge/Gauge.h"

namespace {

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// One gauge with one 2 x 2 element whose record follows a level byte.
class PanelElementLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The table must be allocated and made current before the element is created, as creation
    // enters its record there.
    SetPanelLayerClock(TestClock);
    element_.image = {2, 2, 4, pixels_.data()};
    gauge_.elements_list = elements_;
    table_ = AllocatePanelElementTable(kPanelElementRecordBytes);
    SetCurrentElementTable(&table_, &count_);
    PanelElementSource source;
    source.level = &level_;
    ASSERT_EQ(CreatePanelElementFromSource(&gauge_, 0, source), 0);
  }
  void TearDown() override {
    FreePanelElements();
    ForgetCurrentElementTable();
    SetPanelLayerClock(nullptr);
  }
  // Whether an update at the tick redrew the record.
  bool RedrawnAt(uint32_t tick) {
    g_now = tick;
    // Cleared first, so that a true result comes from this update and not an earlier one.
    PanelElementAt(0)->is_redrawn = false;
    UpdatePanelElements(&gauge_, &last_tick_);
    return PanelElementAt(0)->is_redrawn;
  }

  std::vector<uint16_t> pixels_ = std::vector<uint16_t>(4, 0x7FFF);
  gauge::ElementHeader element_{};
  gauge::ElementHeader* elements_[1] = {&element_};
  gauge::GaugeHeader gauge_{};
  PanelElementTable* table_ = nullptr;
  uint16_t count_ = 0;
  uint8_t level_ = 255;
  uint32_t last_tick_ = 0;
};

TEST_F(PanelElementLayerTest, UpdatesEveryFourTicksAlsoAcrossTheTickCounterWrap) {
  EXPECT_TRUE(RedrawnAt(0xFFFFFFFCu)) << "first update draws";
  level_ = 128;
  EXPECT_FALSE(RedrawnAt(0xFFFFFFFEu)) << "two ticks on: paced out";
  // Unsigned subtraction carries over the wrap: 0 - 0xFFFFFFFC is 4. At level 128 each channel of
  // 31 becomes 15.
  EXPECT_TRUE(RedrawnAt(0u)) << "four ticks on, past the wrap";
  EXPECT_EQ(pixels_[0], 0x8000 | (15 << 10) | (15 << 5) | 15) << "drawn at the new level";
  level_ = 255;
  EXPECT_FALSE(RedrawnAt(3u));
  EXPECT_TRUE(RedrawnAt(4u));
}

}  // namespace
