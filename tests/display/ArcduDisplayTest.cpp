/*
 * Draws the ARCDU screens into a real surface and checks what was drawn. The fixture allocates the
 * data blocks, points the global DisplayBlocks at them and replaces the tick source with a clock
 * the tests control. A test then sets block fields and calls DrawNow, which moves the clock on and
 * renders while a recorder listens; the recorded calls become texts_ and boxes_, which the lookup
 * helpers search. Those two lists hold the latest draw only. State kept by the renderer between
 * draws, such as the blink phase, carries over within a test.
 */
#include "display/ArcduDisplay.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AirdataSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/TCASSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/PopupRenderers.h"
#include "host/gauges/SurfaceHandOver.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "tests/display/DisplayPictureTest.h"
#include "tests/display/TextOverlap.h"

namespace {

// The tick source is a plain function without an object, so the time it returns has to live
// outside the fixture.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00, kCyan = 0x8BFDED, kBlack = 0;
constexpr uint8_t kPopupSlot = 3;

struct DrawnText {
  std::string text;
  double x, y;
  uint32_t colour;  // 0xRRGGBB as drawn
};

// Unit 0's screen drawn the popup's way (slot 3, variant 2) into a surface
// twice the 200 x 200 window; the blocks the pages read, the drawing object
// and the font table fetched as the module fetches them.
class ArcduDisplayTest : public DisplayPictureTest {
 protected:
  static constexpr int32_t kSize = 400;

  ArcduDisplayTest()
      : DisplayPictureTest(kSize, kSize),
        efis_(std::make_unique<EFISSystemData>()),
        audio_(std::make_unique<AudioSystemData>()),
        nav_(std::make_unique<NavSystemData>()),
        tcas_(std::make_unique<TCASSystemData>()),
        fmc_(std::make_unique<FMCSystemData>()),
        air_(std::make_unique<AirdataSystemData>()) {}
  // Runs before each test and puts both units into the same ordinary state: switched on, main
  // page, full brightness, with known frequencies. Global state is set here too, because it would
  // otherwise carry over from the test before.
  void SetUp() override {
    AttachDrawing();
    DisplayBlockPointers& b = DisplayBlocks();
    b.EFISdata_ = efis_.get();
    b.Audio_ = audio_.get();
    b.Nav_ = nav_.get();
    b.TCAS_ = tcas_.get();
    b.FMC_ = fmc_.get();
    b.airData_ = air_.get();
    g_now = 1000;
    SetDisplayTickSource(TestClock);
    // A draw is refused while the busy flag is set, so it has to start cleared.
    StoreDisplayDrawBusy(0);
    ResetArcduSnapshot();
    for (int n = 0; n < 2; ++n) {
      ARCDU_type& r = efis_->ARCDUs[n];
      r.mode = 1;
      r.page = 1;
      r.cntrl_mode = 1;
      r.arcdu_MIC_channel = 0;
      // Frequencies are stored as scaled integers. COM leaves out the leading 100 MHz and counts
      // kilohertz, so 18000 is 118.000; NAV counts hundredths of a megahertz, so 10810 is 108.100;
      // ADF counts tenths of a kilohertz, so 3500 is 350.0.
      r.stby_freq_com[0] = r.stby_freq_com[1] = r.stby_freq_com[2] = 18000;
      r.stby_freq_nav[0] = r.stby_freq_nav[1] = 10810;
      r.stby_freq_adf[0] = r.stby_freq_adf[1] = 3500;
      // One hexadecimal digit per code digit: 0x2455 is shown as 24 and 55.
      r.stby_atc_code = 0x2455;
    }
    efis_->ARCDU1_.brightness = efis_->ARCDU2_.brightness = 255;
    // Bit 0x01 asks for the normal picture; 0x20 alone gives the self-test text.
    efis_->ARCDU1_.formatFlags = efis_->ARCDU2_.formatFlags = 0x01;
    audio_->VHFReceiver[0].freq = 21300;  // 121.300
    audio_->VHFReceiver[1].freq = 22500;
    nav_->NavSources[NavSystem_NAVSOURCE_NAV1].freq = 11300;
    nav_->NavSources[NavSystem_NAVSOURCE_NAV2].freq = 10805;
    nav_->NavSources[NavSystem_NAVSOURCE_ADF1].freq = 3180;
    nav_->NavSources[NavSystem_NAVSOURCE_ADF2].freq = 3180;
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 200, 200));
  }
  // Undoes the global changes. The block pointers are cleared because the blocks die with the
  // fixture, and the surface is freed first so that its drawing objects are gone when the live
  // objects are counted.
  void TearDown() override {
    FreeDisplaySurface(&surface_);
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    BasePenWidth = 2;
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  ARCDU_type& Unit(int n = 0) { return efis_->ARCDUs[n]; }
  // Draws through the entry with the calls recorded: the texts and the
  // filled boxes with their colours.
  bool Draw(uint8_t unit = 0, uint8_t slot = kPopupSlot) {
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    // Unit 0 is drawn by RenderArcdu1 and any other number by RenderArcdu2.
    const bool drawn = (unit == 0 ? RenderArcdu1 : RenderArcdu2)(surface_.memory_dc, surface_.graphics, &surface_,
                                                                 slot, kDisplayVariantPopupWindow);
    // The recorder is a local variable, so it must be detached before this function returns.
    surface_.graphics->AttachRecorder(nullptr);
    // Cleared even when the draw was refused, so results of an earlier picture never linger.
    texts_.clear();
    boxes_.clear();
    for (const gdi::CallRecord& r : recorder.records) {
      if (r.has_text) texts_.push_back({r.text.text, r.text.x, r.text.y, r.brush_colour & 0xFFFFFF});
      // Elements 4 and 5 of the world transform are its x and y shift; adding them turns the box
      // position into window coordinates. The mask on the colour drops the alpha byte.
      if (r.operation == "FillRectangle" && r.arguments.size() >= 4)
        boxes_.push_back({r.arguments[0] + r.world[4], r.arguments[1] + r.world[5], r.arguments[2], r.arguments[3],
                          r.brush_colour & 0xFFFFFF});
    }
    return drawn;
  }
  // Draws at once: time moves on past any interval.
  void DrawNow(uint8_t unit = 0) {
    g_now += 1000;
    // A failed ASSERT leaves only DrawNow and not the calling test, whose later checks then run on
    // the lists of the refused draw.
    ASSERT_TRUE(Draw(unit));
  }
  uint32_t Expected(uint32_t rgb) const { return drawing_.ScaleColourRgb(rgb) & 0xF8F8F8; }
  // A box filled at (x, y), w x h, in the colour (as given to the drawing object).
  bool HasBox(double x, double y, double w, double h, uint32_t rgb) const {
    // Positions and sizes are compared exactly, without a tolerance, and the colour after the same
    // scaling that the drawing object applies.
    for (const Box& b : boxes_)
      if (b.x == x && b.y == y && b.w == w && b.h == h && b.colour == drawing_.ScaleColourRgb(rgb)) return true;
    return false;
  }
  int BoxesOf(uint32_t rgb) const {
    int n = 0;
    for (const Box& b : boxes_) n += b.colour == drawing_.ScaleColourRgb(rgb);
    return n;
  }
  // The colour a text was drawn in, or 1 when it was not drawn.
  uint32_t ColourOf(const std::string& text, double y = -1000) const {
    const DrawnText* t = Find(text, y);
    // Zero would not do for a missing text, because black is a colour the tests look for.
    return t ? t->colour : 1;
  }
  uint32_t Drawn(uint32_t rgb) const { return drawing_.ScaleColourRgb(rgb); }
  // The pixel at a window point, as 0xRRGGBB with the low three bits clear.
  uint32_t At(int32_t x, int32_t y) const {
    const uint16_t p = surface_.pixels[static_cast<size_t>(2 * y) * surface_.row_stride_bytes / 2 + 2 * x];
    return ((p >> 10 & 0x1F) << 19) | ((p >> 5 & 0x1F) << 11) | ((p & 0x1F) << 3);
  }
  // Pixels of a colour in a window rectangle.
  int CountColour(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) const {
    int n = 0;
    for (int32_t yy = y; yy < y + h; ++yy)
      for (int32_t xx = x; xx < x + w; ++xx) n += At(xx, yy) == Expected(rgb);
    return n;
  }
  // Counts the non-black pixels of the whole surface, at its full resolution and not in window
  // points. The top bit of each 16-bit pixel carries no colour and is masked out.
  int Ink() const {
    int count = 0;
    for (int32_t y = 0; y < surface_.pixel_height; ++y)
      for (int32_t x = 0; x < surface_.pixel_width; ++x)
        count += (surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] & 0x7FFF) != 0;
    return count;
  }
  // Gives the first match in drawing order; leaving y at -1000 accepts any line. The pointer leads
  // into texts_, so it is valid only until the next draw.
  const DrawnText* Find(const std::string& text, double y = -1000) const {
    for (const DrawnText& t : texts_)
      if (t.text == text && (y == -1000 || t.y == y)) return &t;
    return nullptr;
  }
  const DrawnText* FindAt(const std::string& text, double x, double y) const {
    for (const DrawnText& t : texts_)
      if (t.text == text && t.x == x && t.y == y) return &t;
    return nullptr;
  }
  // A centred or right-aligned text: its box starts somewhere left of x.
  const DrawnText* FindLeftOf(const std::string& text, double x, double y) const {
    // The start may lie up to 80 units left of x, which allows for the text's width without
    // matching the same text in a column further left.
    for (const DrawnText& t : texts_)
      if (t.text == text && t.y == y && t.x <= x && t.x > x - 80) return &t;
    return nullptr;
  }
  bool HasText(const std::string& text, double y, uint32_t rgb) const {
    for (const DrawnText& t : texts_)
      if (t.text == text && t.y == y && t.colour == Drawn(rgb)) return true;
    return false;
  }
  int CountText(const std::string& text) const {
    int n = 0;
    for (const DrawnText& t : texts_) n += t.text == text;
    return n;
  }
  uint32_t Interval(uint8_t unit) const {
    uint32_t v;
    const auto* table = reinterpret_cast<const unsigned char*>(&efis_->DisplayRedrawTable);
    // Copied byte by byte, so the read does not depend on how the field is aligned within the
    // table.
    std::memcpy(&v, table + (unit == 0 ? offsetof(DisplayRedrawTableType, ARCDU1_interval)
                                       : offsetof(DisplayRedrawTableType, ARCDU2_interval)),
                sizeof v);
    return v;
  }

  // The fixture owns the blocks; DisplayBlocks only holds plain pointers to them.
  std::unique_ptr<EFISSystemData> efis_;
  std::unique_ptr<AudioSystemData> audio_;
  std::unique_ptr<NavSystemData> nav_;
  std::unique_ptr<TCASSystemData> tcas_;
  std::unique_ptr<FMCSystemData> fmc_;
  std::unique_ptr<AirdataSystemData> air_;
  struct Box {
    double x, y, w, h;
    uint32_t colour;
  };
  std::vector<DrawnText> texts_;
  std::vector<Box> boxes_;
};

TEST_F(ArcduDisplayTest, AnUnpoweredUnitIsBlackAndRedrawnOnEveryCallUntilItsFirstPicture) {
  Unit().mode = 0;
  // Painted white first, so that no ink afterwards proves the draw really blackened the surface.
  ClearDisplaySurface(&surface_, 0x7FFF);
  EXPECT_TRUE(Draw());
  EXPECT_EQ(Ink(), 0);
  EXPECT_TRUE(texts_.empty());
  // An interval of 0 makes a draw due on each call, which lets the first real picture appear
  // without a wait.
  EXPECT_EQ(Interval(0), 0u);
  EXPECT_TRUE(Draw());  // same tick: the interval is still 0

  Unit().mode = 1;
  EXPECT_TRUE(Draw());
  EXPECT_GT(Ink(), 0);
  EXPECT_EQ(Interval(0), 4u);
  EXPECT_FALSE(Draw());  // 4 ticks not passed in this slot
  EXPECT_TRUE(Draw(0, 0));  // another slot has its own last draw
  // Traced on the clock: the picture was drawn at 1000, 1003 is too early, and 1004 completes the
  // 4 ticks.
  g_now += 3;
  EXPECT_FALSE(Draw());
  g_now += 1;
  EXPECT_TRUE(Draw());
  // At this rate the wait is 16 ticks: after the draw at 1004, 1019 is refused and 1020 draws.
  drawing_.VECTOR_RATE = 2;
  g_now += 15;
  EXPECT_FALSE(Draw());
  g_now += 1;
  EXPECT_TRUE(Draw());
  StoreDisplayDrawBusy(1);
  // Far more than the interval has passed, so the busy flag alone causes the refusal.
  g_now += 100;
  EXPECT_FALSE(Draw());
  StoreDisplayDrawBusy(0);
  // Slots count from 0, so kArcduSlotCount is the first number out of range; it is turned down
  // although the unit is due.
  EXPECT_FALSE(Draw(0, kArcduSlotCount));
  EXPECT_FALSE(IsArcdu2RedrawDue(kArcduSlotCount));
}

TEST_F(ArcduDisplayTest, DisplayFlagsChooseThePictureOverTheSelfTest) {
  // With both bits set the normal picture wins over the self-test.
  efis_->ARCDU1_.formatFlags = 0x21;
  DrawNow();
  EXPECT_NE(Find("121.300"), nullptr);
  EXPECT_EQ(Find("PROGRESS"), nullptr);

  efis_->ARCDU1_.formatFlags = 0x20;
  DrawNow();
  EXPECT_NE(Find("TEST", 70), nullptr);
  EXPECT_NE(Find("IN", 100), nullptr);
  EXPECT_NE(Find("PROGRESS", 130), nullptr);
  EXPECT_EQ(Find("121.300"), nullptr);

  // Neither bit: black, and the interval of the last picture stays.
  efis_->ARCDU1_.formatFlags = 0;
  // The rate changes here, yet the interval stays at 4, because a black screen does not store a
  // new one.
  drawing_.VECTOR_RATE = 1;
  DrawNow();
  EXPECT_EQ(Ink(), 0);
  EXPECT_EQ(Interval(0), 4u);

  // A page number outside 1..10 gives the picture without a page.
  efis_->ARCDU1_.formatFlags = 1;
  Unit().page = 11;
  DrawNow();
  EXPECT_TRUE(texts_.empty());
}

TEST_F(ArcduDisplayTest, MainPageShowsTheSixRadiosInTheirEncodings) {
  audio_->VHFReceiver[0].tx_flag = 1;
  audio_->VHFReceiver[1].rx_flag = 1;
  // Index 1 is ADF2, which drops its decimal: 3180 shows as 318 there and as 318.0 on ADF1.
  efis_->ADF_1khz[1] = 1;
  nav_->atcTransponders[0].activeCode = 0x1200;
  DrawNow();
  // COM: active and standby of both sides, TX on VHF1, RX on VHF2.
  EXPECT_NE(Find("121.300", -4), nullptr);
  EXPECT_NE(Find("122.500", -4), nullptr);
  EXPECT_EQ(CountText("118.000"), 2);
  EXPECT_NE(Find("TX", 14), nullptr);
  EXPECT_NE(Find("RX", 14), nullptr);
  // NAV: 113.00 a VOR, 108.05 an ILS channel; the standby 108.10.
  EXPECT_NE(Find("113.000", 46), nullptr);
  EXPECT_NE(Find("108.050", 46), nullptr);
  EXPECT_EQ(CountText("108.100"), 2);
  // The labels are written downwards, one letter per text and 12 units apart, so V is looked for
  // at 46 and O at 58.
  EXPECT_NE(Find("V", 46), nullptr);
  EXPECT_NE(Find("O", 58), nullptr);
  EXPECT_NE(Find("I", 46), nullptr);
  EXPECT_NE(Find("L", 58), nullptr);
  // ADF: 0.5 kHz resolution on ADF1, whole kilohertz on ADF2.
  EXPECT_NE(FindAt("318.0", 28, 96), nullptr);
  EXPECT_NE(FindAt("350.0", 28, 128), nullptr);
  EXPECT_NE(FindAt("318", 128, 96), nullptr);
  EXPECT_NE(FindAt("350", 128, 128), nullptr);
  // The bottom cells.
  EXPECT_NE(FindAt("VHF1", 27, 149), nullptr);
  // The active code 0x1200 is drawn as two separate texts, 12 and 00, and the standby code below
  // it in the same way.
  EXPECT_NE(FindAt("12", 128, 146), nullptr);
  EXPECT_NE(FindAt("00", 158, 146), nullptr);
  EXPECT_NE(FindAt("24", 128, 179), nullptr);
  EXPECT_NE(FindAt("55", 158, 179), nullptr);
  EXPECT_NE(FindAt("SBY", 129, 164), nullptr);
}

TEST_F(ArcduDisplayTest, StandbyHeadControlHidesVhf1ButKeepsItsChannel) {
  // In this mode VHF1's active frequency, standby and TX mark all give way to SBY CTL, even though
  // tx_flag is set; the preset channel stays.
  audio_->SBYVHF_Mode = 1;
  audio_->VHFReceiver[0].tx_flag = 1;
  Unit(0).presetChannelCOM = 3;
  Unit(1).presetChannelCOM = 10;  // channel numbers of the side 2 radio live in record 1
  DrawNow();
  EXPECT_EQ(ColourOf("SBY CTL", 1), Drawn(kGreen));
  EXPECT_EQ(Find("121.300"), nullptr);
  EXPECT_EQ(Find("TX"), nullptr);
  EXPECT_EQ(CountText("118.000"), 1) << "VHF2's standby only";
  ASSERT_NE(FindLeftOf("CH3", 100, 14), nullptr);
  EXPECT_EQ(ColourOf("CH3"), Drawn(kCyan));
  EXPECT_NE(FindLeftOf("CH1", 200, 14), nullptr) << "channel 10 cut to three characters";
}

TEST_F(ArcduDisplayTest, ASelectedFieldBoxesItsStandbyOrDuringDmeHoldItsActiveFrequency) {
  Unit().selectedLine = 1;
  // A latitude other than zero counts as a known station and turns the active frequency green;
  // NAV2's is still zero, so it stays white.
  nav_->NavSources[NavSystem_NAVSOURCE_NAV1].station_lat = 0.1;
  DrawNow();
  EXPECT_TRUE(HasBox(30, 32, 68, 16, kCyan));
  EXPECT_EQ(ColourOf("118.000", 28), Drawn(kBlack));
  EXPECT_EQ(ColourOf("113.000"), Drawn(kGreen)) << "a station position is known";
  EXPECT_EQ(ColourOf("108.050"), Drawn(kWhite)) << "no station position";

  Unit().selectedLine = 2;
  // During a hold the line's selection box moves from the standby up to the active frequency, and
  // the standby's place shows the DME frequency, here 11450 as 114.500.
  nav_->NavSources[NavSystem_NAVSOURCE_NAV1].dme_hold = 1;
  nav_->NavSources[NavSystem_NAVSOURCE_DME1].freq = 11450;
  Unit(0).presetChannelNAV = 2;
  DrawNow();
  EXPECT_TRUE(HasBox(30, 52, 68, 16, kCyan)) << "the active frequency is boxed";
  EXPECT_FALSE(HasBox(30, 81, 68, 17, kCyan));
  EXPECT_EQ(ColourOf("113.000"), Drawn(kBlack));
  EXPECT_EQ(ColourOf("114.500", 78), Drawn(kGreen)) << "the held DME's frequency";
  EXPECT_EQ(ColourOf("DME", 65), Drawn(kGreen));
  EXPECT_NE(FindLeftOf("CH2", 64, 63), nullptr) << "moved left of DME";
  EXPECT_EQ(CountText("108.100"), 1) << "NAV2's standby only";
}

TEST_F(ArcduDisplayTest, ABlinkingLabelFollowsThePhaseThatTurnsOncePerSnapshot) {
  Unit().indicatedLine = 5;
  const auto highlighted = [&] { return HasBox(101, 0, 12, 49, kWhite); };
  // The phase turns when the counter is more than 8 past its value at the last turn. From 0, 8 is
  // not enough and 9 turns it on; 17 is only 8 past 9; 50 is 41 past and still turns it once.
  efis_->TimerThreadTimer = 8;
  DrawNow();
  EXPECT_FALSE(highlighted()) << "the phase starts off";
  efis_->TimerThreadTimer = 9;
  DrawNow();
  EXPECT_TRUE(highlighted());
  EXPECT_EQ(ColourOf("V", -4), Drawn(kWhite)) << "VHF1's label stays white";
  const DrawnText* v2 = FindLeftOf("V", 109, -4);
  // A missing text gives null, so the test has to stop here before reading its position.
  ASSERT_NE(v2, nullptr);
  EXPECT_GT(v2->x, 100);
  efis_->TimerThreadTimer = 17;
  DrawNow();
  EXPECT_TRUE(highlighted()) << "8 passes are not enough";
  efis_->TimerThreadTimer = 50;
  DrawNow();
  EXPECT_FALSE(highlighted()) << "one turn however far the counter moved";
  // A counter that starts again lower (a situation loaded) keeps it turning.
  efis_->TimerThreadTimer = 3;
  DrawNow();
  EXPECT_TRUE(highlighted());
  Unit().indicatedLine = 2;
  DrawNow();
  EXPECT_FALSE(highlighted());
  EXPECT_TRUE(HasBox(1, 49, 12, 50, kWhite)) << "NAV1 now; the counter has not moved, the phase stays";
}

TEST_F(ArcduDisplayTest, AudioPageBarsAndLabels) {
  Unit().page = 2;
  // The volume is the high byte. A bar's height is ((volume - 1) x 29 >> 8) + 2, or 2 for volume
  // 0, with its foot at 148: for 255, 254 x 29 >> 8 is 28, so the bar is 30 high and starts at
  // 118.
  Unit().cntrl_sound_volume[ARCDU_SOUND_REG_VHF1] = 0xFF00;
  // An active channel gets a green bar; VHF2, left inactive, gets a white one.
  Unit().sound_volume_act[ARCDU_SOUND_REG_VHF1] = 1;
  Unit().cntrl_sound_volume[ARCDU_SOUND_REG_VHF2] = 0x00FF;  // high byte 0
  Unit().cntrl_sound_volume[ARCDU_SOUND_REG_MKR] = 0x8000;
  Unit().sound_volume_act[ARCDU_SOUND_REG_MKR] = 1;
  audio_->VHFReceiver[2].freq = 36000;
  DrawNow();
  EXPECT_TRUE(HasBox(14, 118, 4, 30, kGreen)) << "volume 255 fills the whole bar";
  EXPECT_TRUE(HasBox(33, 146, 4, 2, kWhite)) << "volume 0 still fills the lowest 2 pixels";
  EXPECT_TRUE(HasBox(170, 132, 4, 16, kGreen)) << "MKR at 128: (127 x 29) >> 8 = 14";
  // 113.00 is a VOR, 108.05 below 112.00 an ILS on this page too.
  EXPECT_NE(FindLeftOf("V", 46, 96), nullptr);
  EXPECT_NE(FindLeftOf("O", 46, 108), nullptr);
  EXPECT_NE(FindLeftOf("I", 65, 96), nullptr);
  EXPECT_NE(FindLeftOf("S", 65, 120), nullptr);
  EXPECT_NE(FindLeftOf("R", 183, 132), nullptr) << "SPKR's fourth letter";
  // VHF3 is always highlighted.
  EXPECT_TRUE(HasBox(1, 0, 12, 49, kWhite));
  EXPECT_EQ(ColourOf("3", 32), Drawn(kBlack));
  EXPECT_NE(Find("136.000", -4), nullptr);
}

TEST_F(ArcduDisplayTest, AtcFieldKeepsTheLastTransponderForAnUnknownUnit) {
  atcTransponderType& t = nav_->atcTransponders[0];
  t.activeCode = 0x1234;
  t.mode = 2;
  t.ident = 1;
  Unit().selectedLine = 8;
  DrawNow();
  EXPECT_NE(FindAt("12", 128, 146), nullptr);
  EXPECT_NE(FindAt("34", 158, 146), nullptr);
  EXPECT_NE(FindAt("ON", 129, 164), nullptr);
  EXPECT_NE(FindAt("ALT", 158, 164), nullptr);
  EXPECT_NE(FindLeftOf("ID", 201, 180), nullptr);
  EXPECT_TRUE(HasBox(128, 181, 54, 16, kCyan));
  EXPECT_EQ(ColourOf("24", 179), Drawn(kBlack));

  // Only units 0 and 1 exist. For unit 2 the display keeps the code, mode and ident last read,
  // although transponder 0 changes in the same step; only the unit number follows the selection.
  Unit().selectedTransponder = 2;
  t.activeCode = 0x7777;
  t.mode = 0;
  t.ident = 0;
  DrawNow();
  EXPECT_NE(FindAt("34", 158, 146), nullptr) << "the last code shown stays";
  EXPECT_NE(FindAt("ALT", 158, 164), nullptr);
  EXPECT_NE(Find("ID"), nullptr);
  EXPECT_NE(FindLeftOf("2", 108, 182), nullptr) << "unit number 2";

  // Back on a known unit, the values set above are read at last: 77, SBY and no ident.
  Unit().selectedTransponder = 0;
  DrawNow();
  EXPECT_NE(FindAt("77", 158, 146), nullptr);
  EXPECT_NE(FindAt("SBY", 129, 164), nullptr);
  EXPECT_EQ(Find("ALT"), nullptr);
  EXPECT_EQ(Find("ID"), nullptr);
}

TEST_F(ArcduDisplayTest, AudioCellShowsMicrophoneEmergencyAndTuneMode) {
  struct Case {
    uint8_t mic, emer, dim, fms_knob;
    const char* label;  // at (27, 149), or none
    bool emer_shown, fms_shown;
  };
  // EMER hides the FMS TUNE text even with the knob at 0, as the sixth row shows, and brightness
  // editing puts DIM/BRT in place of the microphone label. Channel 3 has no label at all.
  const Case cases[] = {
      {0, 0, 0, 1, "VHF1", false, false}, {1, 0, 0, 1, "VHF2", false, false}, {5, 0, 0, 1, "INT", false, false},
      {6, 0, 0, 0, "PA", false, true},    {3, 0, 0, 1, nullptr, false, false}, {0, 1, 0, 0, "VHF1", true, false},
      {1, 0, 1, 1, nullptr, false, false},
  };
  for (const Case& c : cases) {
    Unit().arcdu_MIC_channel = c.mic;
    Unit().arcu_NORM_EMER_sw = c.emer;
    Unit().brightnessEdit = c.dim;
    Unit().cntrl_mode = c.fms_knob;
    DrawNow();
    int labels = 0;
    // All labels are counted at the one position, so a second label drawn over the expected one
    // would fail too.
    for (const char* l : {"VHF1", "VHF2", "INT", "PA"}) labels += FindAt(l, 27, 149) != nullptr;
    EXPECT_EQ(labels, c.label ? 1 : 0) << int(c.mic);
    if (c.label) {
      EXPECT_NE(FindAt(c.label, 27, 149), nullptr) << int(c.mic);
    }
    EXPECT_EQ(FindAt("EMER", 27, 165) != nullptr, c.emer_shown) << int(c.mic);
    EXPECT_EQ(FindAt("FMS", 27, 165) != nullptr && FindAt("TUNE", 27, 181) != nullptr, c.fms_shown) << int(c.mic);
    EXPECT_EQ(FindAt("DIM/BRT", 27, 152) != nullptr, c.dim != 0) << int(c.mic);
  }
}

TEST_F(ArcduDisplayTest, TcasAtcPageBoxesTheActiveOptionsOnly) {
  Unit().page = 3;
  struct Case {
    uint8_t tcas_mode, alt_source, atc_mode, atc_unit;
    std::vector<const char*> boxed;  // among the mode, source and unit options
  };
  const Case cases[] = {
      {2, 1, 1, 0, {"TA/RA", "ALT1", "ATC1"}},
      {1, 0, 2, 1, {"TA ONLY", "OFF", "ATC2"}},
      {0, 2, 0, 1, {"SBY", "ALT2", "SBY"}},
      {3, 3, 0, 0, {"SBY"}},  // mode 3 and source 3 box none of theirs
  };
  for (const Case& c : cases) {
    tcas_->TCAS_mode = c.tcas_mode;
    Unit().selectedTransponder = c.atc_unit;
    // Only the selected unit's transponder is written; the other keeps its values from the
    // previous case.
    nav_->atcTransponders[c.atc_unit].mode = c.atc_mode;
    nav_->atcTransponders[c.atc_unit].mode_request = c.alt_source;
    DrawNow();
    // A chosen option is written in black on its green box, so the black texts name the active
    // options. The title, REL and NORM are black as well and are filtered out. The comparison
    // depends on drawing order: TCAS mode, altitude source, then ATC unit or standby.
    std::vector<std::string> black;
    for (const DrawnText& t : texts_)
      if (t.colour == Drawn(kBlack) && t.text != "TCAS/ATC" && t.text != "REL" && t.text != "NORM")
        black.push_back(t.text);
    std::vector<std::string> expected(c.boxed.begin(), c.boxed.end());
    EXPECT_EQ(black, expected) << int(c.tcas_mode);
  }
  EXPECT_TRUE(HasBox(4, 14, 38, 17, kGreen)) << "REL";
  EXPECT_TRUE(HasBox(4, 65, 55, 17, kGreen)) << "NORM";
  EXPECT_TRUE(HasBox(150, 115, 41, 17, kGreen)) << "ATC SBY";
  EXPECT_EQ(Find("FAIL"), nullptr);
  // Air data computer 1 belongs to the lower FAIL line at 79; computer 0 is still valid, so the
  // line at 47 stays empty.
  air_->ADC[1].outputs.invalid = 1;
  tcas_->TCAS_test_active = 10;
  DrawNow();
  EXPECT_NE(FindAt("FAIL", 112, 79), nullptr);
  EXPECT_EQ(FindAt("FAIL", 112, 47), nullptr);
  EXPECT_TRUE(HasBox(140, 14, 53, 17, kGreen)) << "TEST";
}

TEST_F(ArcduDisplayTest, AdfTestShowsItsOutcomeForAHundredSnapshotsAfterItEnds) {
  Unit().page = 6;
  NavSourceType& adf = nav_->NavSources[NavSystem_NAVSOURCE_ADF1];
  // Plays one test: bit 0x04 marks it as running during a draw, and clearing the mode afterwards
  // lets the next draw see it end. A pointer at 90.0 passes and 89.5 fails.
  const auto run_test = [&](double pointer) {
    adf.adf_mode = 0x04;
    adf.pointer_valid = 1;
    adf.pointer = pointer;
    DrawNow();
    EXPECT_TRUE(HasBox(147, 67, 56, 17, kGreen)) << "TEST boxed";
    EXPECT_EQ(Find("OK"), nullptr) << "nothing while the test runs";
    EXPECT_EQ(Find("FAIL"), nullptr);
    adf.adf_mode = 0;
  };
  run_test(90.0);
  DrawNow();
  EXPECT_EQ(ColourOf("OK", 65), Drawn(kGreen));
  // Each draw takes one snapshot itself. The draw above is the first after the test, these 97
  // bring it to 98, the next draw is the 99th and still shows OK, and the 100th no longer does.
  for (int k = 0; k < 97; ++k) TakeArcduSnapshot(0);
  DrawNow();
  EXPECT_NE(Find("OK"), nullptr) << "the 99th snapshot after the test";
  DrawNow();
  EXPECT_EQ(Find("OK"), nullptr);

  run_test(89.5);
  DrawNow();
  EXPECT_EQ(ColourOf("FAIL", 65), Drawn(0xFD334E));
  // One draw and 99 snapshots make 100, so the next draw is already past the limit.
  for (int k = 0; k < 99; ++k) TakeArcduSnapshot(0);
  DrawNow();
  EXPECT_EQ(Find("FAIL"), nullptr);
  EXPECT_EQ(Find("OK"), nullptr);
}

TEST_F(ArcduDisplayTest, ComAdfAndNavPagesShowTheirOptions) {
  Unit().page = 5;
  // A set control_squash means the squelch is off, so OFF is boxed and the other option is not.
  audio_->VHFReceiver[1].control_squash = 1;
  DrawNow();
  EXPECT_TRUE(HasBox(154, 81, 42, 17, kGreen)) << "squelch OFF";
  EXPECT_FALSE(HasBox(109, 81, 28, 17, kGreen));
  EXPECT_TRUE(HasBox(1, 1, 12, 48, kWhite)) << "the radio's label box";
  EXPECT_TRUE(HasText("2", 32, kBlack)) << "drawn again in the box";
  EXPECT_NE(Find("122.500", -4), nullptr);

  Unit().page = 7;
  efis_->ADF_1khz[1] = 1;
  // The two low bits are independent of each other, so ANT and BFO ON are both active, while ADF
  // and BFO OFF turn white.
  nav_->NavSources[NavSystem_NAVSOURCE_ADF2].adf_mode = 0x03;  // ANT and BFO
  DrawNow();
  for (const char* on : {"1 KHZ", "ANT", "BFO ON"}) EXPECT_EQ(ColourOf(on), Drawn(kBlack)) << on;
  for (const char* off : {"0.5 KHZ", "ADF", "BFO OFF", "TEST"}) EXPECT_EQ(ColourOf(off), Drawn(kWhite)) << off;
  EXPECT_NE(FindAt("318", 28, -4), nullptr);

  Unit().page = 8;
  fmc_->FMC[0].nav.ARCDUNavToggle = 1;
  nav_->MarkerBeaconSource.test_counter = 5;
  // Sensitivity 1 boxes HI. The heading MKR SENS is no option and stays white.
  audio_->VHFReceiver[0].MKR_receiver_sensitivity = 1;
  DrawNow();
  EXPECT_TRUE(HasBox(31, 59, 34, 17, kGreen));
  EXPECT_TRUE(HasBox(3, 75, 93, 17, kGreen));
  EXPECT_TRUE(HasBox(102, 68, 94, 17, kGreen)) << "MKR TEST";
  EXPECT_TRUE(HasBox(120, 131, 23, 17, kGreen)) << "HI";
  EXPECT_TRUE(HasBox(1, -1, 12, 50, kWhite)) << "the field is always highlighted";
  EXPECT_TRUE(HasBox(101, 1, 12, 48, kWhite)) << "DME label";
  EXPECT_EQ(ColourOf("MKR SENS"), Drawn(kWhite));
}

TEST_F(ArcduDisplayTest, NoTwoTextsOverlapOnAnyPage) {
  // The TX and RX marks appear only with these flags set, so they are switched on to be part of
  // the overlap check.
  audio_->VHFReceiver[0].tx_flag = 1;
  audio_->VHFReceiver[1].rx_flag = 1;
  nav_->atcTransponders[0].activeCode = 0x1200;
  // Overlaps of all pages are gathered and tested once at the end, so one run reports every pair.
  std::vector<std::string> overlaps;
  for (uint8_t page = 1; page <= 10; ++page) {
    Unit().page = page;
    const std::string screen = "ARCDU page " + std::to_string(page);
    for (const std::string& pair : OverlappingTexts(screen, TextsOf([&] { DrawNow(); }))) overlaps.push_back(pair);
  }
  // The standby head's "SBY CTL" line over VHF1's channel.
  audio_->SBYVHF_Mode = 1;
  Unit(0).presetChannelCOM = 3;
  Unit().page = 1;
  for (const std::string& pair : OverlappingTexts("ARCDU main page, SBY CTL", TextsOf([&] { DrawNow(); })))
    overlaps.push_back(pair);
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(ArcduDisplayTest, ChannelPageListsThePresetsOfTheRadioBeingEdited) {
  Unit().page = 10;
  // Values 0 to 5 pick a radio in the order of the labels below; 6 picks none, so no label is
  // highlighted and no channel is listed.
  Unit().radio_channel_editing = 6;
  DrawNow();
  for (const char* l : {"VHF1", "VHF2", "VOR1/ILS1", "VOR2/ILS2", "ADF1", "ADF2"})
    EXPECT_EQ(ColourOf(l), Drawn(kWhite)) << l;
  // Searching backwards from position 0 can match only at the start, so this asks whether a text
  // begins with CH.
  for (const DrawnText& t : texts_) EXPECT_NE(t.text.rfind("CH", 0), 0u) << t.text;

  // ADF2's presets live in record 1, whichever unit edits them.
  Unit().radio_channel_editing = 5;
  // Channel numbers start at 1 and the preset array at 0, so channel 5 is presetADF[4]. Channels 1
  // to 4 fill the left column and 5 to 8 the right.
  Unit().N_channel_editing = 5;
  Unit(1).presetADF[4] = 3200;
  Unit(1).presetADF[0] = 3255;
  DrawNow();
  EXPECT_TRUE(HasBox(103, 32, 47, 17, kWhite));
  EXPECT_EQ(ColourOf("ADF2"), Drawn(kBlack));
  ASSERT_NE(FindAt("320.0", 147, 58), nullptr);
  EXPECT_EQ(ColourOf("320.0"), Drawn(kBlack));
  EXPECT_TRUE(HasBox(147, 60, 44, 17, kCyan));
  EXPECT_NE(FindAt("CH5", 103, 58), nullptr);
  EXPECT_NE(FindAt("325.5", 44, 58), nullptr) << "channel 1 in the left column";
  EXPECT_NE(FindAt("CH4", 0, 124), nullptr);

  Unit().radio_channel_editing = 0;
  // Channel 0 means none is being edited, so no preset gets the cyan box.
  Unit().N_channel_editing = 0;
  // Index 7 is channel 8, the last row of the right column, and 18250 is shown as 118.250.
  Unit(0).presetCOM[7] = 18250;
  DrawNow();
  EXPECT_NE(FindAt("118.250", 137, 124), nullptr);
  EXPECT_EQ(BoxesOf(kCyan), 0);
}

}  // namespace
