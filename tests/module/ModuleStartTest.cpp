#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/StatesSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "framework/CProp.h"
#include "host/gauges/DisplayRenderThread.h"
#include "module/CKVZ7Base.h"
#include "module/HostPort.h"
#include "module/ModuleBlocks.h"
#include "module/ModuleEntry.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelFolder.h"
#include "panels/vc/Sheet4Gauge.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"

extern "C" gauge::ImportEntry ImportTable[2];
extern "C" gauge::Linkage Linkage;
extern "C" const gauge::HostPort* kvz27_HostPort();

namespace {

class ModuleStartTest : public ::testing::Test {
 protected:
  void SetUp() override { Install("module_install", "[SYSTEM]\nTimingSource=0\n"); }
  void Install(const std::string& name, const std::string& settings) {
    const auto root = std::filesystem::current_path() / name;
    std::filesystem::create_directories(root / "ini");
    std::ofstream(root / "ini" / "kvz27.ini") << settings;
    ModuleStartOptions options;
    options.manual_ticks = true;
    options.thread_stop_timeout_ms = 50;
    options.drawing_startup_wait_ms = 0;
    options.install_folder = root.string();
    SetModuleStartOptions(options);
    install = root.string();
  }
  void TearDown() override {
    GaugeModuleStop();
    SetModuleStartOptions({});
  }
  std::string install;
};

}  // namespace

TEST(ModuleEntry, ExportsTheRecordsTheHostReads) {
  EXPECT_EQ(ImportTable[0].id, 0x0F);
  EXPECT_EQ(ImportTable[1].id, 0);
  EXPECT_EQ(Linkage.module_id, 0x13);
  EXPECT_EQ(Linkage.module_version, 0x900);
  EXPECT_NE(Linkage.module_init, nullptr);
  EXPECT_NE(Linkage.module_deinit, nullptr);
  ASSERT_NE(Linkage.gauge_header_list, nullptr);
  std::vector<std::string> names;
  for (gauge::GaugeHeader** g = Linkage.gauge_header_list; *g; ++g) names.push_back((*g)->gauge_name);
  const std::vector<std::string> expected = {"MainGauge",        "PFD1_gauge",      "MFD1_gauge",      "ED_gauge",
                                             "FMSPOPUP_gauge",   "ARCDUPOPUP_gauge", "STBYPOPUP_gauge", "SCPanel_gauge",
                                             "VC_sheet1_gauges", "VC_sheet2_gauges", "VC_sheet3_gauges"};
  EXPECT_EQ(names, expected);
}

TEST(ModuleEntry, InstallFolderIsTheParentOfTheModulesFolder) {
  EXPECT_EQ(InstallFolderOf("/sim/kvz27/gauges/libkvz27_main.so"), "/sim/kvz27");
  EXPECT_EQ(InstallFolderOf("gauges/libkvz27_main.so"), ".");
  EXPECT_EQ(InstallFolderOf(""), ".");
}

TEST_F(ModuleStartTest, SettingsRowsFromTheHostStandInPlaceOfTheFilesOwn) {
  Install("module_install_settings", "[EFIS]\nAFCS_FSX_SYNC=0\nPFD_QNH_SYNC=1\n");
  const gauge::HostPort* port = kvz27_HostPort();
  ASSERT_GE(port->version, 5u);
  // Texts that would not read back as given are refused.
  for (const char* bad : {"", "A=B", "[EFIS]", "A;B", "A\nB"}) {
    EXPECT_FALSE(port->add_setting(bad, "AFCS_FSX_SYNC", "1")) << bad;
    EXPECT_FALSE(port->add_setting("EFIS", bad, "1")) << bad;
  }
  EXPECT_FALSE(port->add_setting("EFIS", std::string(64, 'K').c_str(), "1"));
  EXPECT_FALSE(port->add_setting("EFIS", "K", std::string(256, '1').c_str()));
  ASSERT_TRUE(port->add_setting("EFIS", "AFCS_FSX_SYNC", "1"));
  // The hand-driven clock, asked for after the row, keeps it.
  port->set_manual_ticks(true);
  ModuleStartOptions options = CurrentModuleStartOptions();
  options.drawing_startup_wait_ms = 0;
  options.install_folder = install;
  SetModuleStartOptions(options);
  GaugeModuleStart();
  const AFCSSystemData* afcs = ModuleBlocks().AFCS_;
  ASSERT_NE(afcs, nullptr);
  EXPECT_EQ(+afcs->host_sync, 1);
  const SettingsTable& settings = ModuleBlocks().StatesData_->settings;
  EXPECT_EQ(settings.GetDouble("EFIS", "AFCS_FSX_SYNC", -1), 1.0);
  EXPECT_EQ(settings.GetDouble("EFIS", "PFD_QNH_SYNC", -1), 1.0);  // the file's other rows stay
}

TEST_F(ModuleStartTest, StartBuildsTheBaseOnceAndWritesTheDisplayDefaults) {
  GaugeModuleStop();  // without a start: nothing happens
  EXPECT_FALSE(IsModuleStarted());
  GaugeModuleStart();
  CKVZ7Base* base = ModuleBase();
  ASSERT_NE(base, nullptr);
  GaugeModuleStart();
  EXPECT_EQ(ModuleBase(), base);

  const EFISSystemData* efis = ModuleBlocks().EFISdata_;
  ASSERT_NE(efis, nullptr);
  for (const EFCPControlsType* panel : {&efis->EFCP_controls1, &efis->EFCP_controls2}) {
    EXPECT_EQ(+panel->PFD_brightness, 0x9000);
    EXPECT_EQ(+panel->MFD_brightness, 0x9000);
    EXPECT_EQ(+panel->WXTERR_Brightness, 0xD000);
  }
  EXPECT_EQ(+efis->ESCP_controls.ED_Brightness, 0x9000);
  EXPECT_EQ(+efis->STBY_.brightness, 144);
  for (const ARCDU_type& arcdu : efis->ARCDUs)
    for (uint8_t active : arcdu.cntrl_sound_volume_act) EXPECT_EQ(active, 1);
  EXPECT_STREQ(ModuleBlocks().StatesData_->installFolder, install.c_str());
  EXPECT_EQ(PanelFolder(), install);

  GaugeModuleStop();
  EXPECT_FALSE(IsModuleStarted());
  EXPECT_EQ(ModuleBase(), nullptr);
  EXPECT_EQ(ModuleBlocks().EFISdata_, nullptr);
}

namespace {

// The EFIS and flight-control blocks as the worker threads first find them.
struct StartSnapshot {
  bool is_taken = false;
  bool has_display_set = false;
  std::vector<unsigned char> efis, flight_controls;
};
StartSnapshot g_at_worker_start;

template <class T>
std::vector<unsigned char> Bytes(const T* block) {
  const auto* p = reinterpret_cast<const unsigned char*>(block);
  return block ? std::vector<unsigned char>(p, p + sizeof(T)) : std::vector<unsigned char>{};
}

void SnapshotAtWorkerStart() {
  CProp* registry = CKVZ7Base::Instance()->registry();
  g_at_worker_start.is_taken = true;
  g_at_worker_start.has_display_set = DisplayBlocks().FlightControls_ != nullptr;
  g_at_worker_start.efis = Bytes(GetEFISSystemData(registry));
  g_at_worker_start.flight_controls = Bytes(GetFlightControlsSystemData(registry));
}

}  // namespace

// The start writes the display defaults and reads the flight-control
// calibration again while it fetches the blocks: all of it before any worker
// thread starts, and nothing of it afterwards (no tick ran in between).
TEST_F(ModuleStartTest, StartWritesTheBlocksBeforeTheWorkerThreadsStart) {
  Install("module_start_order", "[SYSTEM]\nTimingSource=0\n[FLIGHTCONTROLS]\nELEVATOR0_CENTER=120\nELEVATOR0_DEFLECTION=900\n");
  g_at_worker_start = {};
  SetWorkerStartObserver(SnapshotAtWorkerStart);
  GaugeModuleStart();
  SetWorkerStartObserver(nullptr);
  ASSERT_TRUE(g_at_worker_start.is_taken);
  EXPECT_TRUE(g_at_worker_start.has_display_set);
  EXPECT_EQ(+ModuleBlocks().EFISdata_->EFCP_controls1.PFD_brightness, 0x9000);
  EXPECT_TRUE(g_at_worker_start.efis == Bytes(ModuleBlocks().EFISdata_)) << "EFIS block written after the workers started";
  EXPECT_TRUE(g_at_worker_start.flight_controls == Bytes(ModuleBlocks().FlightControls_))
      << "flight-control block written after the workers started";
}

namespace {

// What a renderer on the render thread sees of the display set.
std::atomic<StatesSystemData*> g_expected_states{nullptr};
std::atomic<int> g_probe_passes{0};
std::atomic<int> g_probe_faults{0};

void DrawProbe() {
  StatesSystemData* states = LoadDisplayPointer(DisplayBlocks().StatesData_);
  if (states != g_expected_states.load() || states == nullptr) {
    g_probe_faults.fetch_add(1);
    return;
  }
  // Touches the block, as a renderer does: freed memory shows under the sanitizers.
  volatile uint32_t mask = states->graphicsThreadsMask;
  (void)mask;
  g_probe_passes.fetch_add(1);
}

}  // namespace

// The render thread draws continuously while the module stops and starts
// again in the same process: it only ever reads the blocks of the module
// that runs, and nothing points at a stopped module's blocks.
TEST_F(ModuleStartTest, TheRenderThreadReadsOnlyTheRunningModulesBlocksAcrossRestarts) {
  Install("module_restart",
          "[SYSTEM]\nTimingSource=0\n[GRAPHICS]\nEnable=1\nLoadEqualization=1\n");
  g_probe_faults = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    GaugeModuleStart();
    ASSERT_TRUE(IsModuleStarted());
    const DisplayBlockPointers& shown = DisplayBlocks();
    EXPECT_EQ(shown.StatesData_, ModuleBlocks().StatesData_) << "fetched at start, before any surface";
    EXPECT_EQ(shown.fdeData_, ModuleBlocks().fdeData_);
    ASSERT_NE(shown.graphics, nullptr);
    g_expected_states = ModuleBlocks().StatesData_;
    std::atomic_ref<uint8_t>(ModuleBlocks().fdeData_->commendReposition).store(0);  // flying: pictures drawn

    g_probe_passes = 0;
    DisplayRenderThread::FillRenderSlot(kRenderSlotPfdPopup, DrawProbe);
    DisplayRenderThread::ResumeRenderThread();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (g_probe_passes.load() < 50 && std::chrono::steady_clock::now() < give_up) {
    }
    EXPECT_GE(g_probe_passes.load(), 50) << "the render thread draws";

    GaugeModuleStop();  // while the thread loops over its slots
    EXPECT_EQ(DisplayBlocks().StatesData_, nullptr);
    EXPECT_EQ(DisplayBlocks().fdeData_, nullptr);
    EXPECT_EQ(DisplayBlocks().graphics, nullptr);
  }
  EXPECT_EQ(g_probe_faults.load(), 0);
}

TEST_F(ModuleStartTest, StartAndStopLeaveNoPanelElementTableCurrent) {
  // A gauge's table made current, as a gauge does before its operations.
  PanelElementTable* table = AllocatePanelElementTable(2 * kPanelElementRecordBytes);
  uint16_t count = 1;
  SetCurrentElementTable(&table, &count);
  ASSERT_NE(PanelElementAt(0), nullptr);
  GaugeModuleStart();
  EXPECT_EQ(PanelElementAt(0), nullptr) << "the start forgets it";

  SetCurrentElementTable(&table, &count);
  GaugeModuleStop();
  EXPECT_EQ(PanelElementAt(0), nullptr) << "after the stop nothing points at a gauge's table";
  EXPECT_EQ(PanelFolder(), install) << "the folder text stays";
  delete table;
}

// The fourth cockpit sheet is not linked; the host gets it by name, and a
// scenario pulls and pushes breakers through their closed bytes.
TEST_F(ModuleStartTest, TheHostPortOffersTheFourthSheetAndTheBreakersClosedBytes) {
  const gauge::HostPort* port = kvz27_HostPort();
  ASSERT_GE(port->version, 7u);
  EXPECT_EQ(port->extra_gauge("VC_sheet4_gauges"), &VC_sheet4_gauges);
  EXPECT_EQ(port->extra_gauge("VC_sheet3_gauges"), nullptr);
  EXPECT_EQ(port->extra_gauge(nullptr), nullptr);
  for (gauge::GaugeHeader** g = Linkage.gauge_header_list; *g; ++g) EXPECT_NE(*g, &VC_sheet4_gauges);

  GaugeModuleStart();
  electricsCBsType& cb = ModuleBlocks().electricsData_->CBs;
  double v = -1;
  ASSERT_TRUE(port->read_variable("electricsData_->CBs.Avionics[1][1].closed", &v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(port->write_variable("electricsData_->CBs.Avionics[1][1].closed", 0), 0);
  EXPECT_EQ(cb.Avionics[1][1].closed, 0);
  EXPECT_EQ(port->write_variable("electricsData_->CBs.ACVAR_b[7][6].closed", 0), 0);
  EXPECT_EQ(cb.ACVAR_b[7][6].closed, 0);
  EXPECT_EQ(cb.ACVAR_a[7][6].closed, 1);
  EXPECT_EQ(port->write_variable("electricsData_->CBs.RightDC[10][17].closed", 0), 0);
  EXPECT_EQ(cb.RightDC[10][17].closed, 0);
  EXPECT_EQ(port->write_variable("electricsData_->CBs.LeftDC[2][3].closed", 256), 2) << "past the byte";
  EXPECT_EQ(cb.LeftDC[2][3].closed, 1);
  // The powered byte reads, but it is the electrical system's to write.
  EXPECT_TRUE(port->read_variable("electricsData_->CBs.Avionics[1][13].powered", &v));
  EXPECT_EQ(port->write_variable("electricsData_->CBs.Avionics[1][13].powered", 1), 1);
  // The HUD's on byte stands in for the guidance computer, which the schedule does not step.
  EXPECT_EQ(port->write_variable("HGS_->HUDOutput.hudOn", 1), 0);
  EXPECT_EQ(ModuleBlocks().HGS_->HUDOutput.hudOn, 1);
  // So do the control panel's power byte and its redraw count, which the
  // panel's renderer counts down and a scenario reads back.
  EXPECT_EQ(port->write_variable("HGS_->computerPowerB", 1), 0);
  EXPECT_EQ(port->write_variable("HGS_->panelRedraw", 8), 0);
  EXPECT_EQ(ModuleBlocks().HGS_->computerPowerB, 1);
  ASSERT_TRUE(port->read_variable("HGS_->panelRedraw", &v));
  EXPECT_EQ(v, 8);
  // Outside a grid, or not the closed byte: no such variable.
  for (const char* name : {"electricsData_->CBs.Avionics[12][1].closed", "electricsData_->CBs.ACVAR_a[1][7].closed",
                           "electricsData_->CBs.LeftDC[-1][1].closed", "electricsData_->CBs.LeftDC[1][1].rating",
                           "electricsData_->CBs.LeftDC[1].closed", "electricsData_->CBs.AC[1][1].closed"}) {
    EXPECT_FALSE(port->read_variable(name, &v)) << name;
    EXPECT_EQ(port->write_variable(name, 0), 1) << name;
  }
}
