// The stand-in host's frames played in this process against the module's
// own gauges, connector and render threads, as kvz27-host plays them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "host/gauges/DisplayGauges.h"
#include "module/HostPort.h"
#include "module/ModuleBlocks.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"
#include "simhost/HostPanelServices.h"
#include "simhost/SimConnectWorld.h"
#include "tests/support/SourcePaths.h"

extern "C" gauge::ImportEntry ImportTable[2];
extern "C" gauge::Linkage Linkage;
extern "C" const simconnect::SimConnectPort* kvz27_SimConnectPort();
extern "C" const gauge::HostPort* kvz27_HostPort();

namespace {

constexpr double kFrame_s = 1.0 / 30.0;
// The connector holds the model to the host for this many object-data
// messages after a reposition.
constexpr int kRepositionHoldMessages = 128;

std::atomic<int> g_pfd_draws{0};
bool CountPfdDraw(gdi::HDC, DisplayGraphics*, DisplaySurface*, uint8_t) {
  ++g_pfd_draws;
  return true;
}

class HostRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pfd_draws = 0;
    ImportTable[0].table = panel.table();
    const gauge::HostPort* port = kvz27_HostPort();
    port->set_manual_ticks(true);
    ModuleStartOptions options;
    options.manual_ticks = true;
    options.thread_stop_timeout_ms = 100;
    options.install_folder = std::string(SourceDir()) + "/aircraft";
    SetModuleStartOptions(options);
    ASSERT_TRUE(world.Attach(&kvz27_SimConnectPort));
    Linkage.module_init();
    for (gauge::GaugeHeader** g = Linkage.gauge_header_list; *g; ++g) gauges.push_back(*g);
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
    Call(gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
    DisplayRenderers().RenderPfd1 = CountPfdDraw;
  }
  void TearDown() override {
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    Linkage.module_deinit();
    world.Detach();
    ResetDisplayRenderers();
    SetModuleStartOptions({});
    ImportTable[0].table = nullptr;
  }
  void Call(int32_t service) {
    for (gauge::GaugeHeader* g : gauges)
      if (g->gauge_callback) g->gauge_callback(g, service, 0);
  }
  // One host frame with the module's ticks due in it (8 ms each).
  void Frame() {
    kvz27_HostPort()->run_ticks(4);
    world.Frame(kFrame_s);
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    Call(gauge::PANEL_SERVICE_PRE_DRAW);
  }
  uint8_t Reposition() const { return std::atomic_ref<uint8_t>(ModuleBlocks().fdeData_->commendReposition).load(); }

  simhost::HostPanelServices panel;
  simhost::SimConnectWorld world;
  std::vector<gauge::GaugeHeader*> gauges;
};

}  // namespace

TEST_F(HostRunTest, AParkedAircraftEndsTheStartRepositionAndTheDisplaysDraw) {
  // A parked aircraft's reference point stands above a known ground.
  EXPECT_GT(world.Get("PLANE ALT ABOVE GROUND", "Feet"), 0.0);
  EXPECT_EQ(world.Get("SIM ON GROUND", "Bool"), 1.0);

  int frames = 0;
  while (!world.ClientConnected() && frames < 600) {
    Frame();
    ++frames;
  }
  ASSERT_TRUE(world.ClientConnected());
  int after_connection = 0;
  while (Reposition() >= 2 && after_connection < kRepositionHoldMessages) {
    Frame();
    ++after_connection;
  }
  EXPECT_LT(Reposition(), 2) << "still repositioning " << after_connection << " frames after the connection";

  // The render thread runs on its own: give it frames to be woken in.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_pfd_draws.load() == 0 && std::chrono::steady_clock::now() < give_up) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(g_pfd_draws.load(), 0) << "the PFD renderer was never called";
}

TEST_F(HostRunTest, OnGroundPowerBothAirDataComputersReadTheFieldAndBothAttitudeReferencesAlign) {
  // The stand-in world parks the aircraft at a field 500 m high; its ground
  // power connects after about 18.5 s, then the air data computers run their
  // start-up and the attitude references their power-up test and alignment.
  const double field_ft = world.Get("GROUND ALTITUDE", "Feet");
  ASSERT_GT(field_ft, 1000.0);
  const AirdataSystemData* air = ModuleBlocks().airData_;
  const AHRSSystemData* ahrs = ModuleBlocks().AHRS_;
  ASSERT_NE(air, nullptr);
  ASSERT_NE(ahrs, nullptr);
  auto aligned = [&] {
    for (const AHRSUnitType& unit : ahrs->AHRS)
      if (unit.outputs.att_Valid == 0 || unit.outputs.hdg_Valid == 0) return false;
    return true;
  };
  auto powered = [&] { return air->ADC[0].PowerAvailable != 0 && air->ADC[1].PowerAvailable != 0; };
  // Two simulated minutes at most: power, the power-up test and the ground alignment.
  const int limit = static_cast<int>(120.0 / kFrame_s);
  int frames = 0;
  bool was_invalid = false;
  while (!(powered() && was_invalid && aligned()) && frames < limit) {
    Frame();
    ++frames;
    if (powered() && !aligned()) was_invalid = true;
  }
  EXPECT_TRUE(was_invalid) << "the references test and align once powered";
  EXPECT_TRUE(aligned()) << "after " << frames * kFrame_s << " s";
  for (const airdataDataADCType& adc : air->ADC) {
    EXPECT_EQ(adc.PowerAvailable, 1);
    EXPECT_NEAR(adc.outputs.altitude, field_ft, 50.0) << "ADC " << +adc.sideIndex;
  }
}
