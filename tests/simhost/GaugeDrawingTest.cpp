// The host's visual frames (--draw-rate): the option, which simulation
// frames draw the gauges, and pictures drawn fresh before they are written.
#include "simhost/GaugeDrawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "simhost/GaugePictures.h"
#include "simhost/HostOptions.h"

namespace {

bool ParseDrawRate(const char* value, simhost::HostOptions& options) {
  std::vector<std::string> words = {"kvz27-host", "--install", "install", "--draw-rate", value};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  return simhost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(DrawRateOption, TakesAPositiveRateAndRefusesOthers) {
  EXPECT_EQ(simhost::HostOptions().draw_rate_hz, 0) << "default: every frame";
  simhost::HostOptions options;
  ASSERT_TRUE(ParseDrawRate("7.5", options));
  EXPECT_EQ(options.draw_rate_hz, 7.5);
  for (const char* bad : {"0", "-5", "five", "5x", "", "inf", "nan"}) {
    simhost::HostOptions refused;
    EXPECT_FALSE(ParseDrawRate(bad, refused)) << bad;
  }
}

TEST(GaugeDrawing, VisualFramesFallAtTheGivenRate) {
  struct Case {
    double rate_hz;
    long frames;  // simulation frames at 30 a second
    long visual;
  };
  for (const Case& c : {Case{0, 300, 300}, Case{30, 300, 300}, Case{60, 300, 300}, Case{5, 300, 50},
                        Case{7, 300, 70}, Case{10, 3, 1}, Case{0.5, 120, 2}}) {
    simhost::GaugeDrawing drawing(c.rate_hz, 30, nullptr, nullptr);
    long visual = 0;
    for (long frame = 1; frame <= c.frames; ++frame) visual += drawing.IsVisualFrame(frame);
    EXPECT_EQ(visual, c.visual) << c.rate_hz << " Hz";
    EXPECT_EQ(drawing.DrawsEveryFrame(), c.visual == c.frames) << c.rate_hz << " Hz";
  }
  // At 5 Hz every sixth frame, the first at 0.2 s.
  simhost::GaugeDrawing five(5, 30, nullptr, nullptr);
  EXPECT_FALSE(five.IsVisualFrame(5));
  EXPECT_TRUE(five.IsVisualFrame(6));
  EXPECT_FALSE(five.IsVisualFrame(7));
  EXPECT_TRUE(five.IsVisualFrame(12));
}

// A gauge element whose pixels a stand-in render thread delivers at every
// third draw: a delivery clears the pixels-current flag, as the module's
// surface copy does.
struct RenderedGauge {
  gauge::ElementHeader element{};
  gauge::ElementHeader* list = &element;
  gauge::GaugeHeader header{};
  int draws = 0;
  int settles = 0;
  RenderedGauge() { header.elements_list = &list; }
  void Draw() {
    if (++draws % 3 == 0) element.image_flags &= ~gauge::IMAGE_PIXELS_CURRENT;
  }
};

TEST(GaugeDrawing, APictureBetweenVisualFramesWaitsForAFrameBegunAfterIt) {
  RenderedGauge g;
  simhost::GaugeDrawing drawing(5, 30, [&] { g.Draw(); }, [&] { ++g.settles; });
  drawing.Settle({&g.header});
  // The first delivery may have been under way before; the second began after it.
  EXPECT_EQ(g.draws, 6);
  EXPECT_EQ(drawing.DrawCount(), 6);
  EXPECT_EQ(g.settles, 1) << "the module settles after the drawing";
}

TEST(GaugeDrawing, DrawingEveryFramePicturesAreOnlySettledAsBefore) {
  RenderedGauge g;
  simhost::GaugeDrawing drawing(0, 30, [&] { g.Draw(); }, [&] { ++g.settles; });
  drawing.Settle({&g.header});
  EXPECT_EQ(g.draws, 0);
  EXPECT_EQ(g.settles, 1);
}

TEST(GaugePictureSchedule, SettlesBeforeEachPictureItWrites) {
  const std::string folder = "gauge-drawing-pictures";
  std::filesystem::remove_all(folder);
  simhost::GaugePictureSchedule schedule(folder, 1.0);
  int settles = 0;
  schedule.SetSettle([&] { ++settles; });
  EXPECT_EQ(schedule.Frame({}, 0.5), 0);
  EXPECT_EQ(settles, 0) << "no picture due";
  schedule.Frame({}, 1.0);
  EXPECT_EQ(settles, 1);
  schedule.Finish({});
  EXPECT_EQ(settles, 2);
  EXPECT_EQ(schedule.Failures(), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
