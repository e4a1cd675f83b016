#include <set>

#include "host/gauges/SharedCockpitPanelGauge.h"
#include "tests/host/gauges/PopupTestBed.h"

using popup_test::AreaAt;
using popup_test::Press;

namespace {

gauge::ElementHeader* Element(int n) {
  gauge::ElementHeader* e = *SCPanel_gauge.elements_list;
  for (int i = 0; e && i < n; ++i) e = e->next;
  return e;
}

const gauge::MouseRect* FcsButton() { return AreaAt(SCPanel_gauge.mouse_rect, 58, 33); }
const gauge::MouseRect* EngButton() { return AreaAt(SCPanel_gauge.mouse_rect, 105, 34); }
const gauge::MouseRect* BothButton() { return AreaAt(SCPanel_gauge.mouse_rect, 152, 34); }
const gauge::MouseRect* ConnectButton() { return AreaAt(SCPanel_gauge.mouse_rect, 198, 34); }

class SharedCockpitPanelTest : public popup_test::PopupTestBed {
 protected:
  void SetUp() override {
    PopupTestBed::SetUp();
    ResetSCPanel();
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
  }
  void TearDown() override {
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    PopupTestBed::TearDown();
  }
  static void Call(int32_t service) { SCPanelGaugeCallback(&SCPanel_gauge, service, 0); }
  static std::set<int> LitLamps() {
    std::set<int> lit;
    for (int n = 3; n <= 16; ++n)
      if (!(Element(n)->image_flags & gauge::IMAGE_HIDDEN)) lit.insert(n);
    return lit;
  }
};

TEST_F(SharedCockpitPanelTest, RoleButtonsAlternateAndAPanelThatMayNotSendStaysSlave) {
  Press(FcsButton(), gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(+shared->FCSStatus, 'S') << "first press from 0";
  Press(FcsButton(), gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(+shared->FCSStatus, 'M');
  Press(EngButton(), gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(+shared->ENGStatus, 'S');
  EXPECT_EQ(+shared->FCSStatus, 'M') << "each button its own role";

  Press(BothButton(), gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(+shared->FCSStatus, 'M');
  EXPECT_EQ(+shared->ENGStatus, 'M');
  Press(BothButton(), gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(+shared->FCSStatus, 'S');
  EXPECT_EQ(+shared->ENGStatus, 'S');

  shared->broadcastNotAllowed = 1;
  for (const gauge::MouseRect* button : {FcsButton(), EngButton(), BothButton(), FcsButton(), BothButton()}) {
    Press(button, gauge::MOUSE_LEFTSINGLE);
    EXPECT_EQ(+shared->FCSStatus, 'S');
    EXPECT_EQ(+shared->ENGStatus, 'S');
  }

  Press(ConnectButton(), gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(+shared->connected, 1);
  Press(ConnectButton(), gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(+shared->connected, 0);
  EXPECT_EQ(SoundId(), 0) << "no button clicks";
  for (const gauge::MouseRect* b : {FcsButton(), EngButton(), BothButton(), ConnectButton()})
    EXPECT_EQ(b->event_flags, gauge::MOUSE_LEFTSINGLE);
}

TEST_F(SharedCockpitPanelTest, LampsShowWhatTheBlockHolds) {
  const struct {
    uint8_t fcs, eng, connected, quality, no_broadcast;
    std::set<int> lit;
    const char* note;
  } rows[] = {
      {'S', 'S', 0, 0, 0, {6, 7, 8, 9}, "both slave, not connected"},
      {'M', 'M', 0, 0, 0, {3, 4, 5, 6}, "both master"},
      {'M', 'S', 0, 0, 0, {3, 6, 8}, "different roles: no both lamp"},
      {0, 0, 0, 0, 0, {6}, "no roles"},
      {'M', 'S', 1, 3, 0, {3, 8, 11, 12, 13}, "connected, quality 3"},
      {'M', 'S', 1, 0, 0, {3, 8, 10}, "connected, quality 0"},
      {'M', 'S', 1, 5, 0, {3, 8, 11, 12, 13, 14, 15}, "quality 5"},
      {'M', 'S', 1, 9, 0, {3, 8, 11, 12, 13, 14, 15}, "quality past the bars"},
      {'S', 'S', 1, 4, 1, {7, 8, 9, 16}, "connected without broadcast"},
      {'S', 'S', 0, 4, 1, {6, 7, 8, 9}, "not connected: no bars, no broadcast lamp"},
  };
  for (const auto& r : rows) {
    shared->FCSStatus = r.fcs;
    shared->ENGStatus = r.eng;
    shared->connected = r.connected;
    shared->linkQuality = r.quality;
    shared->broadcastNotAllowed = r.no_broadcast;
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(LitLamps(), r.lit) << r.note;
  }
}

TEST_F(SharedCockpitPanelTest, ClosedWindowReopensWithinElevenPreUpdatesWhileConnected) {
  shared->connected = 1;
  popup_test::g_windows.is_visible = false;
  int first_open = -1;
  for (int i = 1; i <= 11 && first_open < 0; ++i) {
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    if (!popup_test::g_windows.shown.empty()) first_open = i;
  }
  EXPECT_EQ(first_open, 11) << "the countdown starts at 10";
  EXPECT_EQ(popup_test::g_windows.shown, std::vector<uint32_t>{195});
  EXPECT_EQ(popup_test::g_windows.asked, std::vector<uint32_t>{195});

  // Visible: asked again eleven pre-updates later, not opened.
  popup_test::g_windows = {};
  popup_test::g_windows.is_visible = true;
  for (int i = 0; i < 11; ++i) Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(popup_test::g_windows.asked.size(), 1u);
  EXPECT_TRUE(popup_test::g_windows.shown.empty());

  // Not connected: the window is left alone.
  popup_test::g_windows = {};
  shared->connected = 0;
  for (int i = 0; i < 22; ++i) Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(popup_test::g_windows.shown.empty());
}

TEST_F(SharedCockpitPanelTest, InstallMakesTheLayerAndPreDrawDoesNothing) {
  EXPECT_EQ(SCPanelStatics().layer_count, 17);
  EXPECT_EQ(SCPanelStatics().LightMapIndex, 0) << "record 0 is the dome light map";
  EXPECT_NE(Element(1)->image_flags & gauge::IMAGE_HIDDEN, 0u);
  electrics->lights.DOME_light = 1;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(SCPanelStatics().LightMapIndex, 0);
  electrics->lights.DOME_light = 0;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(SCPanelStatics().LightMapIndex, -1);
  const uint32_t flags = Element(3)->image_flags;
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(Element(3)->image_flags, flags);
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(SCPanelStatics().layer, nullptr);
}

}  // namespace
