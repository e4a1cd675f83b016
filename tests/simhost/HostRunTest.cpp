// The stand-in host's frames played in this process against the module's
// own gauges, connector and render threads, as kvz27-host plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numbers>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/TCASSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/NavSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/BinaryAngle.h"
#include "fms/CFMSSystem.h"
#include "module/CKVZ7Base.h"
#include "tools/NavDbWriter.h"
#include "tests/support/NavDbFixtures.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "module/HostPort.h"
#include "module/ModuleBlocks.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"
#include "simhost/HostLights.h"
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
    options.drawing_startup_wait_ms = 0;
    options.install_folder = InstallFolder();
    SetModuleStartOptions(options);
    ASSERT_TRUE(world.Attach(&kvz27_SimConnectPort));
    Linkage.module_init();
    for (gauge::GaugeHeader** g = Linkage.gauge_header_list; *g; ++g) gauges.push_back(*g);
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
    Call(gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
    DisplayRenderers().RenderPfd1 = CountPfdDraw;
  }
  // A copy of the project's aircraft: the module writes its livery's files
  // below the install folder, which must not be the source tree.
  virtual std::string InstallFolder() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::current_path() / "aircraft_install";
    fs::remove_all(folder);
    fs::copy(fs::path(SourceDir()) / "aircraft", folder, fs::copy_options::recursive);
    return folder.string();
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
    // As kvz27-host does: the key events sent so far reach the world first.
    for (; applied_key_events < panel.key_events().size(); ++applied_key_events) {
      const simhost::KeyEvent& event = panel.key_events()[applied_key_events];
      world.ApplyKeyEvent(event.event_id, event.parameter);
      simhost::ApplyLightKeyEvent(panel, event.event_id);
    }
    world.Frame(kFrame_s);
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    Call(gauge::PANEL_SERVICE_PRE_DRAW);
  }
  // Frames until the condition holds, for at most limit_s simulated seconds.
  template <class Condition>
  bool FramesUntil(Condition done, double limit_s) {
    for (int frames = 0; frames < static_cast<int>(limit_s / kFrame_s); ++frames) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // Cockpit input as the host thread writes it while the worker threads run.
  static void Press(uint8_t& control, uint8_t value) { std::atomic_ref<uint8_t>(control).store(value); }
  static uint8_t Read(const uint8_t& field) { return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(field)).load(); }
  uint8_t Reposition() const { return std::atomic_ref<uint8_t>(ModuleBlocks().fdeData_->commendReposition).load(); }

  simhost::HostPanelServices panel;
  simhost::SimConnectWorld world;
  std::vector<gauge::GaugeHeader*> gauges;
  size_t applied_key_events = 0;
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
  // The bridge confirms each placement, so once the connector's hold has run
  // out the model flies on its own (state 0).
  int after_connection = 0;
  while (Reposition() != 0 && after_connection < 2 * kRepositionHoldMessages) {
    Frame();
    ++after_connection;
  }
  EXPECT_EQ(Reposition(), 0) << "still repositioning " << after_connection << " frames after the connection";
  EXPECT_GE(after_connection, kRepositionHoldMessages / 2) << "the connector holds the model to the host first";
  // Flying from the host's place, the model settles onto its gear and stays there.
  for (int i = 0; i < 90; ++i) Frame();
  const FDESystemData* fde = ModuleBlocks().fdeData_;
  EXPECT_EQ(Reposition(), 0);
  EXPECT_EQ(Read(fde->gearContactL), 1);
  EXPECT_EQ(Read(fde->gearContactR), 1);
  EXPECT_EQ(Read(fde->gearContactC), 1);
  EXPECT_NEAR(fde->position.altitude_m, world.Get("GROUND ALTITUDE", "Feet") / 3.2808399, 10.0);

  // The render thread runs on its own: give it frames to be woken in.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_pfd_draws.load() == 0 && std::chrono::steady_clock::now() < give_up) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(g_pfd_draws.load(), 0) << "the PFD renderer was never called";
}

TEST_F(HostRunTest, FromColdAndDarkThePfdWindowShowsThePowerUpTest) {
  ResetDisplayRenderers();  // the module's own PFD entry
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  const EFISSystemData* efis = ModuleBlocks().EFISdata_;
  ASSERT_NE(electrics, nullptr);
  ASSERT_NE(efis, nullptr);
  auto batteries = [&](uint8_t on) {
    for (uint8_t* sw : {&electrics->control.batMaster, &electrics->control.mainBat, &electrics->control.auxBat,
                        &electrics->control.stbyBat})
      Press(*sw, on);
  };
  batteries(0);
  ASSERT_TRUE(FramesUntil([&] { return world.ClientConnected(); }, 30));
  ASSERT_TRUE(FramesUntil([&] { return Reposition() < 2; }, 30));
  ASSERT_TRUE(FramesUntil([&] { return Read(efis->PFD1_.blank) == 1; }, 5)) << "the PFD never went dark";
  FramesUntil([] { return false; }, 8);  // dark long enough to test itself at power-up
  batteries(1);

  // The window's element image, filled by the host's pre-draw from the
  // picture the render thread drew after the frame before.
  const gauge::ImageBuffer& image = (*PFD1_gauge.elements_list)->image;
  auto pixel = [&](int32_t x, int32_t y) { return image.pixels[static_cast<size_t>(y) * image.stride_bytes / 2 + x]; };
  constexpr uint16_t kWhite = 0x7FFF, kGrey = 0x14A5, kGreen = 0x03E0, kBlack = 0;
  bool saw_white = false, saw_grey_cross = false, saw_grey = false;
  for (int frame = 0; frame < static_cast<int>(50 / kFrame_s); ++frame) {
    Frame();
    // One fresh picture per frame, so that no step of the test is skipped.
    // The thread stops twice per pass, so it is woken as the gauges' next
    // pre-draws would wake it until the pass has drawn and ended.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while ((!AtomicLoad(PfdPopupSurface().ready) || DisplayRenderThread::IsRenderBusy()) &&
           std::chrono::steady_clock::now() < give_up) {
      DisplayRenderThread::ResumeRenderThread();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const uint16_t corner = pixel(5, 5);
    const uint16_t cross = pixel(125, 140);
    saw_white |= corner == kWhite;
    saw_grey_cross |= corner == kGrey && cross == kGreen;
    saw_grey |= corner == kGrey && cross == kGrey;
    if (saw_grey && corner == kBlack && Read(efis->PFD1_.formatFlags) == 1) break;
  }
  EXPECT_TRUE(saw_white);
  EXPECT_TRUE(saw_grey_cross);
  EXPECT_TRUE(saw_grey) << "the last step of the test";
  EXPECT_EQ(Read(efis->PFD1_.formatFlags), 1) << "back to the normal page";
  EXPECT_EQ(pixel(5, 5), kBlack) << "the PFD format draws nothing yet";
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

TEST_F(HostRunTest, LeavingSetOnTheCaptainsClockSetsTheHostsClock) {
  // The host's clock events, as the connector sends them.
  constexpr uint32_t kClockHoursEvent = 0x1021B;
  constexpr uint32_t kClockMinutesEvent = 0x1021C;
  ClocksType& clock = ModuleBlocks().Clocks_->clock[0];
  ASSERT_TRUE(FramesUntil([&] { return world.ClientConnected() && Read(clock.mode_state) == 3; }, 120.0))
      << "the clock never showed UTC on power";

  Press(clock.controls_.modeSwitchPos, 3);
  ASSERT_TRUE(FramesUntil([&] { return Read(clock.set_field) == 1; }, 2.0));
  Press(clock.controls_.ET_pressed, 1);  // to the UTC hours
  ASSERT_TRUE(FramesUntil([&] { return Read(clock.set_field) == 2; }, 2.0));
  const int hours_before = Read(clock.clock_time.hours);
  const int minutes = Read(clock.clock_time.minutes);
  Press(clock.controls_.CHR_pressed, 1);
  ASSERT_TRUE(FramesUntil([&] { return Read(clock.controls_.CHR_pressed) == 0; }, 3.0));
  FramesUntil([] { return false; }, 0.2);
  const int hours_set = (hours_before + 1) % 24;
  ASSERT_EQ(Read(clock.clock_time.hours), hours_set);

  const size_t events_before = panel.key_events().size();
  Press(clock.controls_.modeSwitchPos, 2);
  auto sent = [&](uint32_t event, int value) {
    const auto& events = panel.key_events();
    for (size_t i = events_before; i < events.size(); ++i)
      if (events[i].event_id == event && events[i].parameter == value) return true;
    return false;
  };
  EXPECT_TRUE(FramesUntil([&] { return sent(kClockHoursEvent, hours_set); }, 5.0))
      << "the host was never told the set hour " << hours_set;
  EXPECT_TRUE(sent(kClockMinutesEvent, minutes));
  Frame();
  const double zulu_s = world.Get("ZULU TIME", "Seconds");
  EXPECT_EQ(static_cast<int>(zulu_s / 3600.0), hours_set) << "the host's own clock follows";
  EXPECT_EQ(static_cast<int>(zulu_s / 60.0) % 60, minutes);
}

TEST_F(HostRunTest, ALightSwitchedOnOrOffSendsItsKeyEventOnce) {
  ElectricalSystemData& electrics = *ModuleBlocks().electricsData_;
  constexpr uint32_t kLogoLightEvent = 0x10348;
  constexpr int32_t kLogoLightToken = 620;
  ASSERT_TRUE(FramesUntil([&] { return world.ClientConnected() && Reposition() < 2; }, 120.0));
  auto count = [&](size_t from) {
    size_t n = 0;
    for (size_t i = from; i < panel.key_events().size(); ++i) n += panel.key_events()[i].event_id == kLogoLightEvent;
    return n;
  };
  for (uint8_t on : {1, 0}) {
    const size_t before = panel.key_events().size();
    Press(electrics.control.logo_light_sw, on);
    FramesUntil([] { return false; }, 2.0);
    EXPECT_EQ(+Read(electrics.lights.LOGO_light) != 0, on != 0) << "the logo lights have power";
    EXPECT_EQ(count(before), 1u) << "switch " << +on;
    EXPECT_EQ(panel.Token(kLogoLightToken), on) << "the host's light follows";
  }
}

TEST_F(HostRunTest, TheLampTestLatchesBothMasterLights) {
  CautionWarningSystemData& cw = *ModuleBlocks().CautionWarning_;
  ElectricalSystemData& electrics = *ModuleBlocks().electricsData_;
  auto panel_powered = [&] {
    auto& row = electrics.CBs.RightDC[4];
    return Read(row[12].powered) != 0 || Read(row[13].powered) != 0;
  };
  ASSERT_TRUE(FramesUntil([&] { return world.ClientConnected() && Reposition() < 2 && panel_powered(); }, 120.0))
      << "the caution panel never got power";
  // The parked aircraft has cautions and warnings of its own: acknowledge them first.
  Press(cw.controls_.master_caution_reset_button, 255);
  Press(cw.controls_.master_warning_reset_button, 255);
  ASSERT_TRUE(FramesUntil(
      [&] { return Read(cw.outs_.master_caution_active) == 0 && Read(cw.outs_.master_warning_active) == 0; }, 5.0));
  FramesUntil([] { return false; }, 1.0);
  ASSERT_EQ(Read(cw.outs_.master_caution_active), 0);
  ASSERT_EQ(Read(cw.outs_.master_warning_active), 0);

  Press(electrics.control.lightstest_sw, 2);
  const bool latched = FramesUntil(
      [&] { return Read(cw.outs_.master_caution_active) == 1 && Read(cw.outs_.master_warning_active) == 1; }, 5.0);
  EXPECT_TRUE(latched) << "switch " << +Read(electrics.control.lightstest_sw) << " lit " << +Read(cw.lit_count)
                       << " brightness " << +Read(electrics.out.advcau_bright);
  const uint8_t bright = Read(electrics.out.advcau_bright);
  EXPECT_TRUE(FramesUntil([&] { return Read(cw.outs_.light_outputs[20]) == bright; }, 1.0))
      << "a caution without a condition of its own lights in the test";
  Press(electrics.control.lightstest_sw, 0);
}

TEST_F(HostRunTest, WorldTrafficReachesTheTrafficComputersTable) {
  ASSERT_TRUE(FramesUntil([&] { return world.ClientConnected() && Reposition() < 2; }, 120.0));
  // An aircraft about 3.4 nm north, 1000 ft above the field, coming south.
  const double lat = world.Get("Plane Latitude", "Radians");
  const double lon = world.Get("Plane Longitude", "Radians");
  const double field_ft = world.Get("GROUND ALTITUDE", "Feet");
  world.Traffic().push_back({4711, "N4711", lat + 0.001, lon, field_ft + 1000.0, std::numbers::pi, 200.0, 0.0});
  const TCASSystemData& tcas = *ModuleBlocks().TCAS_;
  auto listed = [&] {
    const int count = std::min<int>(Read(tcas.tcasTrafficCount), TCASSystemData::kTraffic);
    for (int i = 0; i < count; ++i)
      if (tcas.tcasTraffic[i].id == 4711u) return i;
    return -1;
  };
  // The connector scans the world for aircraft about every 20 s.
  ASSERT_TRUE(FramesUntil([&] { return listed() >= 0; }, 45.0))
      << "the aircraft never reached the table: listed " << +Read(tcas.tcasVisionPlaneCount) << ", mailbox "
      << +Read(tcas.tcasSample.ready) << " id " << tcas.tcasSample.id << ", reposition " << +Reposition();
  const TCASTrafficRecord& r = tcas.tcasTraffic[listed()];
  EXPECT_NEAR(r.alt, field_ft + 1000.0, 1.0);
  EXPECT_EQ(+r.gs, 200);
  EXPECT_NEAR(r.heading, std::numbers::pi, 1e-5);
  EXPECT_NEAR(r.lat, world.Traffic()[0].latitude_rad, 1e-4) << "where the world has it, give or take a few seconds";
  EXPECT_NEAR(r.lon, lon, 1e-6);
  // The connector refreshes each listed aircraft by its object id; the
  // world's aircraft answers, so it stays listed and keeps moving in the table.
  const double first_lat = r.lat;
  for (int i = 0; i < static_cast<int>(5.0 / kFrame_s); ++i) Frame();
  EXPECT_EQ(Read(tcas.tcasVisionPlaneCount), 1);
  ASSERT_GE(listed(), 0);
  EXPECT_LT(double{tcas.tcasTraffic[listed()].lat}, first_lat) << "coming south";
}

TEST_F(HostRunTest, ThePitchTrimSwitchesRunAtTheUnitsRateOncePowered) {
  FlightControlsSystemData& fc = *ModuleBlocks().FlightControls_;
  ElectricalSystemData& electrics = *ModuleBlocks().electricsData_;
  auto powered = [&] {
    auto& cb = electrics.CBs;
    return (Read(cb.LeftDC[4][7].powered) || Read(cb.RightDC[4][7].powered)) &&
           (Read(cb.LeftDC[3][12].powered) || Read(cb.RightDC[6][11].powered)) && Read(cb.LeftDC[4][6].powered);
  };
  ASSERT_TRUE(FramesUntil([&] { return world.ClientConnected() && Reposition() < 2 && powered(); }, 120.0))
      << "the trim and the flight-control unit never got power";
  Frame();
  // Standing with the flaps up: the rate of the schedule's end points (the
  // slow-speed one without air data, the flaps-up one once the flap angle
  // is known), never 0.
  const double rate = fc.FCECU.pitch_trim_rate;
  EXPECT_TRUE(rate == 0.0009375 || rate == 0.000571875) << rate;
  EXPECT_EQ(Read(fc.out.ElevatorTrimByte), 127);

  // The trim runs while the switch is held and stays where it was left, the
  // host's trim with it, though the autopilot is off.
  Press(fc.sensors.ElevatorTrimUp, 1);
  EXPECT_TRUE(FramesUntil([&] { return Read(fc.out.ElevatorTrimByte) < 126; }, 1.0));
  Press(fc.sensors.ElevatorTrimUp, 0);
  for (int i = 0; i < 30; ++i) Frame();
  const float trim = fc.out.ElevatorTrim_cmd;
  EXPECT_GT(trim, 0.0f);
  EXPECT_LT(Read(fc.out.ElevatorTrimByte), 127);
  EXPECT_NEAR(world.Get("ELEVATOR TRIM PCT", "Percent"), trim * 100.0, 0.01);
}

namespace {

// The project's aircraft with the navigation database built from the shipped
// SQL text, as the staged installation has it.
class HostRunOnShippedDatabaseTest : public HostRunTest {
 protected:
  std::string InstallFolder() override {
    namespace fs = std::filesystem;
    const fs::path folder = fs::current_path() / "shipped_install";
    fs::remove_all(folder);
    fs::copy(fs::path(SourceDir()) / "aircraft", folder, fs::copy_options::recursive);
    NavDbWriter writer((folder / "nav" / "nd.mdb").string());
    writer.ExecFile(NavDbSchemaFile());
    writer.ExecFile(NavDbDataFile());
    writer.Commit();
    EXPECT_EQ(writer.error(), "");
    return folder.string();
  }
};

}  // namespace

TEST_F(HostRunOnShippedDatabaseTest, BothFmsUnitsGetThePowerUpKeyAndRunTheirPasses) {
  const FMCSystemData* fmc = ModuleBlocks().FMC_;
  ASSERT_NE(fmc, nullptr);
  auto* fms = dynamic_cast<CFMSSystem*>(ModuleBase()->slot(14));
  ASSERT_NE(fms, nullptr);
  // 200 passes of the FMS, one every fourth tick, then the database is ready.
  const bool keyed = FramesUntil([&] { return Read(fmc->start_activator) == CFMSSystem::kPowerUpDone; }, 30.0);
  ASSERT_TRUE(keyed);
  for (const FMCUnitType& unit : fmc->FMC) EXPECT_EQ(Read(unit.eventState.key_press_input), CFMSSystem::kKeyOnOff);
  EXPECT_EQ(Read(ModuleBlocks().NavData_->NavDB_ready), 1);
  const uint32_t before = fms->FmsPassCount();
  EXPECT_GT(before, 0u);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_GT(fms->FmsPassCount(), before);
}

TEST_F(HostRunOnShippedDatabaseTest, OnTheRunwayNav1ShowsTheIlsNav2AVorWithDmeAndTheNearestListsNameShippedFacilities) {
  const NavSystemData& nav = *ModuleBlocks().Nav_;
  const gauge::HostPort* port = kvz27_HostPort();
  ASSERT_TRUE(FramesUntil([&] { return world.ClientConnected() && Reposition() < 2; }, 120.0));
  // The start position is HOMEFIELD's runway 09 at its middle, heading 090:
  // NAV 1 on its ILS "IXHW" (111.50), NAV 2 on the VOR-DME "HMV" (115.20),
  // about 4.9 nm north-east.
  ASSERT_EQ(port->write_variable("Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].freq", 11150), 0);
  ASSERT_EQ(port->write_variable("Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].freq", 11520), 0);
  const NavSourceType& nav1 = nav.NavSources[NavSystem_NAVSOURCE_NAV1];
  const NavSourceType& nav2 = nav.NavSources[NavSystem_NAVSOURCE_NAV2];
  auto received = [&] {
    return Read(nav1.needle_avail) != 0 && Read(nav1.gs_avail) != 0 && Read(nav2.dme_valid) != 0 &&
           Read(nav2.pointer_valid) != 0 && Read(nav.recompute_all) == 0;
  };
  const bool ok = FramesUntil(received, 60.0);
  const std::string ident1(nav1.ident, strnlen(nav1.ident, sizeof nav1.ident));
  const std::string ident2(nav2.ident, strnlen(nav2.ident, sizeof nav2.ident));
  ASSERT_TRUE(ok) << "NAV 1 " << ident1 << " needle " << +Read(nav1.needle_avail) << " gs " << +Read(nav1.gs_avail)
                  << ", NAV 2 " << ident2 << " dme " << +Read(nav2.dme_valid) << " pointer " << +Read(nav2.pointer_valid);
  for (int i = 0; i < 30; ++i) Frame();

  EXPECT_EQ(ident1, "IXHW");
  EXPECT_NE(nav1.navsource_type & 0x10, 0) << "a localizer";
  EXPECT_NE(nav1.navsource_type & 0x20, 0) << "with its glideslope";
  EXPECT_NEAR(double{nav1.needle}, 0.0, 0.1) << "on the centre line";
  const double gs = nav1.gs_needle;
  EXPECT_TRUE(std::isfinite(gs));
  EXPECT_LE(std::fabs(gs), 1.25);

  EXPECT_EQ(ident2, "HMV");
  EXPECT_NE(nav2.navsource_type & 0x01, 0) << "a VOR";
  EXPECT_NE(nav2.navsource_type & 0x40, 0) << "with its DME";
  // HMV stands at 48.05 N 11.10 E, the aircraft at 48.00 N 11.00 E.
  const double lat0 = 48.0 * std::numbers::pi / 180.0;
  const double north_nm = 0.05 * 60.0, east_nm = 0.10 * 60.0 * std::cos(lat0);
  const double distance_nm = std::hypot(north_nm, east_nm);
  EXPECT_NEAR(double{nav2.dme_distance}, distance_nm, 0.3) << "slant range from 1640 ft below the station's height";
  const double true_bearing = std::atan2(east_nm, north_nm) * 180.0 / std::numbers::pi;
  const double magnetic_variation = ModuleBlocks().fdeData_->flightInstrumentData.magVar_rad * 180.0 / std::numbers::pi;
  EXPECT_NEAR(BinaryAngleDifference_deg(double{nav2.bearing}, true_bearing - magnetic_variation), 0.0, 2.0)
      << "variation " << magnetic_variation;

  // The nearest lists, published whole: HMV first of the navaids (ILS
  // channels, NDBs and plain DMEs left out), HOMEFIELD first of the airports.
  auto idents = [](const _10Nearest_stations_data_type (&list)[10]) {
    std::vector<std::string> out;
    for (const auto& e : list)
      if (e.valid != 0) out.emplace_back(e.ident, strnlen(e.ident, sizeof e.ident));
    return out;
  };
  ASSERT_TRUE(FramesUntil([&] { return !idents(nav._10Nearest_Airports).empty(); }, 30.0));
  const std::vector<std::string> navaids = idents(nav._10Nearest_Navaids);
  const std::vector<std::string> airports = idents(nav._10Nearest_Airports);
  ASSERT_FALSE(navaids.empty());
  EXPECT_EQ(navaids.front(), "HMV");
  for (const char* left_out : {"HM", "KLO", "NB", "DOF", "IXHM", "IXHW"})
    EXPECT_EQ(std::count(navaids.begin(), navaids.end(), left_out), 0) << left_out;
  EXPECT_EQ(airports.size(), 8u) << "the region's eight airports, fewer than ten";
  EXPECT_EQ(airports.front(), "XKHM");
  // In the order of the lists' own measure, the sum of the latitude and
  // longitude differences: ALPENTOR (70 nm) comes before SEEWALD (66 nm).
  const double lat_a = ModuleBlocks().fdeData_->position.latitude_rad;
  const double lon_a = ModuleBlocks().fdeData_->position.longitude_rad;
  double last = 0;
  for (const auto& e : nav._10Nearest_Airports) {
    if (e.valid == 0) continue;
    const double measure = std::fabs(double{e.lat} - lat_a) + std::fabs(double{e.lon} - lon_a);
    EXPECT_GE(measure, last - 1e-6) << e.ident;
    last = measure;
  }
  const std::vector<std::string> expected = {"XKHM", "XKAL", "XKNB", "XKSW", "XKDO", "XKOT", "XKWE", "XKRH"};
  EXPECT_EQ(airports, expected);
  EXPECT_NEAR(double{nav._10Nearest_Airports[1].distance}, 70.3, 0.5) << "published as great-circle miles";
}
