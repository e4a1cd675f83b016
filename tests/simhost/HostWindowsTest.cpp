// The host's panel windows: the configuration file, the copies of the
// placed gauges, their calls by window, the pointer words and references
// that reach them, and one picture per shown window.
#include "simhost/HostWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simhost/HostPanelServices.h"
#include "simhost/Scenario.h"

namespace {

using namespace simhost;

std::vector<std::string> g_calls;  // "GAUGE service [parameters]"
std::vector<uint32_t> g_clicks;

// Two elements: 2 x 1 pixels at (0, 0) of the panel, the second pixel
// without bit 15; 1 x 1 at (1, 1). A panel loads them at its place in the
// window.
uint16_t g_pixels_a[2] = {0x801F, 0x03E0};
uint16_t g_pixels_b[2] = {0xFC00, 0};
gauge::ElementHeader g_b{gauge::ELEMENT_TYPE_ICON, 2, 1, 1, 0, {1, 1, 4, g_pixels_b}, nullptr, {}};
gauge::ElementHeader g_a{gauge::ELEMENT_TYPE_STATIC_IMAGE, 1, 0, 0, 0, {2, 1, 4, g_pixels_a}, &g_b, {}};
gauge::ElementHeader* g_list = &g_a;

void Callback(gauge::GaugeHeader* g, int32_t service, uintptr_t) {
  if (service == gauge::PANEL_SERVICE_POST_INSTALL && g->elements_list) {
    g_a.x = g->x, g_a.y = g->y;
    g_b.x = g->x + 1, g_b.y = g->y + 1;
  }
  g_calls.push_back(std::string(g->gauge_name) + " " + std::to_string(service) +
                    (g->parameters ? std::string(" ") + g->parameters : std::string()));
}

bool Click(gauge::PixelPoint*, uint32_t flags) {
  g_clicks.push_back(flags);
  return false;
}

gauge::MouseRect g_mouse[] = {
    {gauge::MouseRectType::Parent, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::Child, 0, 0, 50, 50, 0, 0,
     gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_RIGHTRELEASE | gauge::MOUSE_MOVE, 0, nullptr, Click, 0},
    {gauge::MouseRectType::EndParent, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::End, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0},
};

gauge::GaugeHeader g_panel{.gauge_name = "Panel_gauge", .elements_list = &g_list, .gauge_callback = Callback,
                           .mouse_rect = g_mouse, .default_width = 300};
gauge::GaugeHeader g_other{.gauge_name = "Other_gauge", .gauge_callback = Callback};

const gauge::GaugeHeader* Lookup(const char* name) {
  if (!std::strcmp(name, "Panel_gauge")) return &g_panel;
  if (!std::strcmp(name, "Other_gauge")) return &g_other;
  return nullptr;
}

const char kConfig[] =
    "# windows\n"
    "window 30 \"Forward\" hidden\n"
    "gauge Panel_gauge 0 0\n"
    "gauge Other_gauge 10 700\n"
    "window 31 \"Forward 2\" shown   # the second instance\n"
    "gauge Panel_gauge 5 6 \"a parameter text of any length at all, it only picks the instance\"\n";

TEST(PanelWindowsConfig, ReadsWindowsWithTheirGaugesPlacesAndParameters) {
  PanelWindowConfig c;
  std::string error;
  ASSERT_TRUE(ParsePanelWindows(kConfig, "w.txt", Lookup, c, &error)) << error;
  ASSERT_EQ(c.windows.size(), 2u);
  EXPECT_EQ(c.windows[0].ident, 30);
  EXPECT_EQ(c.windows[0].name, "Forward");
  EXPECT_FALSE(c.windows[0].shown_at_start);
  ASSERT_EQ(c.windows[0].gauges.size(), 2u);
  EXPECT_EQ(c.windows[0].gauges[1].y, 700);
  EXPECT_FALSE(c.windows[0].gauges[0].has_parameters);
  EXPECT_TRUE(c.windows[1].shown_at_start);
  EXPECT_TRUE(c.windows[1].gauges[0].has_parameters);
}

TEST(PanelWindowsConfig, ABadLineNamesTheFileAndLine) {
  struct Row {
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {"gauge Panel_gauge 0 0\n", "w.txt:1: expected a window line before its gauges"},
      {"window 30 \"A\" hidden\ngauge Nope_gauge 0 0\n", "w.txt:2: expected a panel gauge of the module, not \"Nope_gauge\""},
      {"window 30 \"A\" hidden\n\nwindow 30 \"B\" shown\n", "w.txt:3: expected a window not given before (window 30 is at line 1)"},
      {"window 30 \"A\" open\n", "w.txt:1: expected window IDENT \"NAME\" shown|hidden"},
      {"window 0 \"A\" hidden\n", "w.txt:1: expected a window ident from 1 to 999999"},
      {"window 30 \"A\" hidden\ngauge Panel_gauge x 0\n", "w.txt:2: expected the gauge's place X Y in pixels (within 100000)"},
      {"window 30 \"A hidden\n", "w.txt:1: expected a closing quote"},
      {"panel 30\n", "w.txt:1: expected window or gauge, not \"panel\""},
  };
  for (const Row& r : rows) {
    PanelWindowConfig c;
    std::string error;
    EXPECT_FALSE(ParsePanelWindows(r.text, "w.txt", Lookup, c, &error)) << r.text;
    EXPECT_EQ(error, r.message);
  }
}

TEST(PanelWindowsConfig, AMissingFileIsNoWindows) {
  PanelWindowConfig c;
  std::string error;
  EXPECT_TRUE(LoadPanelWindows("no/such/windows.txt", Lookup, c, &error));
  EXPECT_TRUE(c.windows.empty());
}

class HostWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_clicks.clear();
    std::string error;
    ASSERT_TRUE(ParsePanelWindows(kConfig, "w.txt", Lookup, config_, &error)) << error;
  }
  HostPanelServices panel_;
  PanelWindowConfig config_;
};

TEST_F(HostWindowsTest, AWindowsGaugesAreInstalledWhenItIsFirstShownAndCalledWhileShown) {
  HostWindows windows(config_, Lookup, panel_);
  EXPECT_FALSE(panel_.WindowVisible(30));
  EXPECT_TRUE(panel_.WindowVisible(31)) << "shown at start";
  windows.Frame();
  const std::string p31 = " a parameter text of any length at all, it only picks the instance";
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Panel_gauge 3" + p31, "Panel_gauge 14" + p31, "Panel_gauge 6" + p31,
                                               "Panel_gauge 10" + p31}));
  g_calls.clear();
  ASSERT_TRUE(windows.SetShown(30, true));
  EXPECT_FALSE(windows.SetShown(99, true));
  windows.SetShown(31, false);
  windows.Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Panel_gauge 3", "Other_gauge 3", "Panel_gauge 14", "Other_gauge 14",
                                               "Panel_gauge 6", "Other_gauge 6", "Panel_gauge 10", "Other_gauge 10"}));
  g_calls.clear();
  windows.Kill();
  EXPECT_EQ(g_calls.size(), 3u) << "both windows' gauges were installed";
}

// Between visual frames (--draw-rate) a frame updates the shown windows'
// gauges only; their drawing comes with the visual frame or a picture.
TEST_F(HostWindowsTest, AFrameWithoutDrawingUpdatesOnlyAndDrawCallsThePreDraw) {
  HostWindows windows(config_, Lookup, panel_);
  windows.Draw();
  EXPECT_TRUE(g_calls.empty()) << "no window is installed yet";
  windows.Frame(false);
  const std::string p31 = " a parameter text of any length at all, it only picks the instance";
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Panel_gauge 3" + p31, "Panel_gauge 14" + p31, "Panel_gauge 6" + p31}));
  g_calls.clear();
  windows.Draw();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Panel_gauge 10" + p31}));
  g_calls.clear();
  windows.SetShown(31, false);
  windows.Draw();
  EXPECT_TRUE(g_calls.empty()) << "a hidden window is not drawn";
}

TEST_F(HostWindowsTest, EachPlacementIsACopyAtItsPlace) {
  HostWindows windows(config_, Lookup, panel_);
  gauge::GaugeHeader* second = windows.Find("31/Panel_gauge");
  gauge::GaugeHeader* first = windows.Find("30/Panel_gauge");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_NE(first, &g_panel);
  EXPECT_EQ(second->x, 5);
  EXPECT_EQ(second->width, 300) << "the default width";
  EXPECT_EQ(first->parameters, nullptr);
  EXPECT_EQ(windows.Find("Panel_gauge"), second) << "a bare name prefers a shown window";
  EXPECT_EQ(windows.Find("40/Panel_gauge"), nullptr);
  EXPECT_EQ(windows.Find("Nope_gauge"), nullptr);
}

TEST_F(HostWindowsTest, PointerActionsReachOnlyGaugesOfShownWindows) {
  HostWindows windows(config_, Lookup, panel_);
  GaugeMouse mouse;
  MouseAction a;
  ASSERT_TRUE(ParseMouseAction("30/Panel_gauge:10,10:rightclick@0", a, nullptr));
  EXPECT_EQ(ApplyMouseAction(mouse, &windows, {}, a), 0) << "window 30 is hidden";
  windows.SetShown(30, true);
  EXPECT_EQ(ApplyMouseAction(mouse, &windows, {}, a), 2);
  ASSERT_TRUE(ParseMouseAction("Panel_gauge:10,10:move@0", a, nullptr));
  EXPECT_EQ(ApplyMouseAction(mouse, &windows, {}, a), 1);
  ASSERT_TRUE(ParseMouseAction("Panel_gauge:10,10:rightpress@0", a, nullptr));
  EXPECT_EQ(ApplyMouseAction(mouse, &windows, {}, a), 1);
  ASSERT_TRUE(ParseMouseAction("Panel_gauge:60,10:rightrelease@0", a, nullptr));
  EXPECT_EQ(ApplyMouseAction(mouse, &windows, {}, a), 0) << "released off the area: it takes no leave";
  EXPECT_EQ(g_clicks, (std::vector<uint32_t>{gauge::MOUSE_RIGHTSINGLE, gauge::MOUSE_RIGHTRELEASE, gauge::MOUSE_MOVE,
                                             gauge::MOUSE_RIGHTSINGLE}));
}

TEST_F(HostWindowsTest, AShownWindowsPictureHasItsGaugesShownElementsAndTransparency) {
  HostWindows windows(config_, Lookup, panel_);
  EXPECT_TRUE(windows.Pictures().empty()) << "nothing installed yet";
  windows.Frame();
  const std::vector<NamedPicture> pictures = windows.Pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].name, "window-31");
  const Picture& p = pictures[0].picture;
  ASSERT_EQ(p.width, 5 + 2);
  ASSERT_EQ(p.height, 6 + 2);
  EXPECT_EQ(p.pixels[6 * p.width + 5], 0x001F);
  EXPECT_EQ(p.pixels[6 * p.width + 6], 0) << "no bit 15: transparent";
  EXPECT_EQ(p.pixels[7 * p.width + 6], 0x7C00);
}

TEST(ScenarioPanelWords, WindowStepsAndPanelReferencesParse) {
  Scenario s;
  std::string error;
  ASSERT_TRUE(ParseScenario("window 70 show\nwindow 70 hide\nexpect panel:31/CLPanel_gauge:99 between 1 and 1\n"
                            "click CBACPanel_gauge:50,80:rightclick\n",
                            "s", s, &error))
      << error;
  ASSERT_EQ(s.steps.size(), 4u);
  EXPECT_EQ(s.steps[0].action, ActionKind::kWindow);
  EXPECT_EQ(s.steps[0].token, 70);
  EXPECT_EQ(s.steps[0].value, 1);
  EXPECT_EQ(s.steps[1].value, 0);
  EXPECT_EQ(s.steps[2].target.kind, VariableRef::Kind::kPanelElement);
  EXPECT_EQ(s.steps[2].target.name, "31/CLPanel_gauge");
  EXPECT_EQ(s.steps[2].target.element, 99);
  EXPECT_EQ(s.steps[3].click.kind, MouseActionKind::kRightClickPressRelease);
  EXPECT_FALSE(ParseScenario("window 70 open\n", "s", s, &error));
  EXPECT_EQ(error, "s:1: expected window IDENT show|hide");
  EXPECT_FALSE(ParseScenario("expect panel:CLPanel_gauge:x between 1 and 1\n", "s", s, &error));
}

}  // namespace
