#include "module/CKVZ7Base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avionics/CEGPWSSystem.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "display/FontsSubsystem.h"
#include "fms/CFMSSystem.h"
#include "framework/CProp.h"
#include "framework/InterfaceSystem.h"
#include "framework/IcpTable.h"
#include "scripting/CScriptingSystem.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/ProcessAffinity.h"
#include "platform/win32/ProcessorIdentity.h"

namespace {

std::vector<size_t> g_teardown;

// An installation folder with the given settings file (none when empty).
std::string MakeInstall(const std::string& name, const std::string& settings) {
  const std::filesystem::path root = std::filesystem::current_path() / ("install_" + name);
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "ini");
  if (!settings.empty()) std::ofstream(root / "ini" / "kvz27.ini") << settings;
  return root.string();
}

BaseOptions Fast(bool manual = true) {
  BaseOptions o;
  o.manual_ticks = manual;
  o.thread_stop_timeout_ms = 100;
  o.drawing_startup_wait_ms = 0;
  return o;
}

// A receiver of the exchange whose next send, once armed, takes far longer
// than the stop timeout: the low thread's pass is then still inside it when
// the module stops, as with a situation save on a slow disk.
struct SlowConnector : IcpConnector {
  static constexpr auto kSlowSend = std::chrono::milliseconds(1000);
  std::atomic<int> sends{0};
  std::atomic<bool> is_armed{false};
  std::atomic<bool> is_inside{false};
  std::atomic<bool> has_left{false};
  void Send(const IcpVariableMessage*) override {
    ++sends;
    if (!is_armed.exchange(false)) return;
    is_inside = true;
    std::this_thread::sleep_for(kSlowSend);
    is_inside = false;
    has_left = true;
  }
};
SlowConnector g_slow_connector;  // outlives every thread of the test
std::atomic<bool> g_torn_down_while_busy{false};

template <class Predicate>
bool WaitUntil(Predicate done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

StatesSystemData* States(CKVZ7Base& base) { return base.registry()->get<StatesSystemData>(kStatesBlockKey); }

class CKVZ7BaseTest : public ::testing::Test {
 protected:
  void TearDown() override {
    win32::EndProcessAffinitySimulation();
    win32::SimulateInitialApicId(-1);
    SetSystemTeardownObserver(nullptr);
  }
};

}  // namespace

TEST_F(CKVZ7BaseTest, BuildsEverySystemInOrderAndTearsThemDownInTheirOrder) {
  const std::string install = MakeInstall("order", "[SYSTEM]\nTimingSource=3\n[GRAPHICS]\nEnable=1\n");
  g_teardown.clear();
  SetSystemTeardownObserver([](size_t slot) { g_teardown.push_back(slot); });
  {
    CKVZ7Base base(install, Fast());
    for (size_t i = 0; i < kSystemSlotCount; ++i) EXPECT_NE(base.slot(i), nullptr) << "slot " << i;
    EXPECT_EQ(base.registry()->count(), 89);  // with the bridge's own entry for its saved-state callbacks
    // Every system gets its own block first, then the blocks it reads, so the
    // block keys stand in the registry in the order of their first use.
    const std::vector<std::string> expected = {
        "States System data", "Electrical System Data", "FADEC System data", "Antiice System data",
        "FDE System data", "Fire System data", "PSEU System data", "Air System data", "Nav System data",
        "Cabin System data", "Sound System data", "Airdata System data", "FlightControls System data",
        "Instructor System data", "EFIS System data", "SharedCockpit System data", "Fuel System data",
        "EGPWS System data", "AFCS System data", "TCAS System data", "Audio System data", "FMC System data",
        "AHRS System data", "PCU System data", "Nav Data System data", "Oil System data",
        "Clocks System data", "Stall System data", "ASN System data", "FDR System data", "HGS System data",
        "Scripting System data", "Hydraulical System data", "CautionWarning System data",
        "CockpitInterface System data", "Interface System data", "Maintenance System data", "WXR System data",
        "Joystick System data"};
    std::vector<std::string> blocks;
    for (int32_t i = 0; i < base.registry()->count(); ++i) {
      const std::string name = base.registry()->nameAt(i);
      if (name.find(" System data") != std::string::npos || name == "Electrical System Data") blocks.push_back(name);
    }
    EXPECT_EQ(blocks, expected);
    for (const char* name : {"Fonts Subsystem", "Graphical Subsystem", "EGPWS SYS INST", "NavData Link",
                             "Scripting System instance", "SAVESTATE FDE SYSTEM", "LOADSTATE FDE SYSTEM",
                             "LOADSTATE FMS SYSTEM", "LOADSTATE CLOCKS SYSTEM"})
      EXPECT_NE(base.registry()->getObject(name), nullptr) << name;
  }
  const std::vector<size_t> teardown = {2,  1,  3,  4,  6,  16, 15, 14, 7,  8,  9,  10, 11, 12, 13, 17, 18, 19, 20, 22,
                                        21, 23, 25, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 35, 37, 39, 38, 5,  0};
  EXPECT_EQ(g_teardown, teardown);
}

TEST_F(CKVZ7BaseTest, TheFontTableIsFilledFromTheModuleResourcesWithoutTheDrawingObject) {
  win32::ClearRecordedMessageBoxes();
  CKVZ7Base base(MakeInstall("fonts", "[SYSTEM]\nTimingSource=3\n"), Fast());
  EXPECT_EQ(base.registry()->getObject("Graphical Subsystem"), nullptr);
  auto* fonts = base.registry()->get<FontsSubsystem>("Fonts Subsystem");
  ASSERT_NE(fonts, nullptr);
  ASSERT_NE(fonts->stringFormat, nullptr);
  EXPECT_EQ(fonts->stringFormat->GetFormatFlags(), 0);
  EXPECT_EQ(fonts->stringFormat->GetLanguage(), 0);
  EXPECT_NE(fonts->instance, nullptr);
  for (int cell : {12, 19, 26, 29, 32}) EXPECT_EQ(fonts->Font(cell)->GetLastStatus(), gdiplus::Ok) << cell;
  EXPECT_TRUE(fonts->GdiFont(11));
  EXPECT_TRUE(win32::RecordedMessageBoxes().empty());
}

TEST_F(CKVZ7BaseTest, WorkerMasksLeaveOutTheProcessorThatBuiltTheModule) {
  win32::SimulateProcessAffinity(15);
  win32::SimulateInitialApicId(2);
  CKVZ7Base base(MakeInstall("mask", "[SYSTEM]\nTimingSource=3\n"), Fast());
  StatesSystemData* s = States(base);
  EXPECT_EQ(+s->processMask, 11u);
  EXPECT_EQ(+s->systemThreadsMask, 11u);
  EXPECT_EQ(+s->graphicsThreadsMask, 11u);
}

TEST_F(CKVZ7BaseTest, BypassTakesTheConfiguredMasks) {
  win32::SimulateProcessAffinity(15);
  CKVZ7Base base(MakeInstall("bypass",
                             "[SYSTEM]\nTimingSource=3\ndisableFSXCPUBypass=1\nsystemThreadsCPUMask=12\n"
                             "graphicsThreadCPUMask=0\n"),
                 Fast());
  StatesSystemData* s = States(base);
  EXPECT_EQ(+s->systemThreadsMask, 12u);
  EXPECT_EQ(+s->graphicsThreadsMask, 15u);
}

TEST_F(CKVZ7BaseTest, EachTickSourceDrivesThePassesUntilTeardown) {
  for (int source : {0, 1, 2}) {
    SCOPED_TRACE(source);
    CKVZ7Base base(MakeInstall("tick" + std::to_string(source), "[SYSTEM]\nTimingSource=" + std::to_string(source) + "\n"),
                   Fast(false));
    EXPECT_TRUE(base.has_tick_source());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each thread's first pass may end after the others' on a loaded machine.
    auto all_ran = [&] {
      return base.PassesRun(WorkerKind::kCritical) > 0 && base.PassesRun(WorkerKind::kNormal) > 0 &&
             base.PassesRun(WorkerKind::kLow) > 0;
    };
    while ((base.TickCount() < 5 || !all_ran()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(base.TickCount(), 5);
    EXPECT_GT(base.PassesRun(WorkerKind::kCritical), 0u);
    EXPECT_GT(base.PassesRun(WorkerKind::kNormal), 0u);
    EXPECT_GT(base.PassesRun(WorkerKind::kLow), 0u);
  }
}

TEST_F(CKVZ7BaseTest, UnknownTimingSourceRunsNoSystem) {
  CKVZ7Base base(MakeInstall("none", "[SYSTEM]\nTimingSource=3\n"), Fast(false));
  EXPECT_FALSE(base.has_tick_source());
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(base.TickCount(), 0);
  EXPECT_EQ(base.PassesRun(WorkerKind::kCritical), 0u);
}

TEST_F(CKVZ7BaseTest, ManualTicksRunThePassesOnTheCallingThread) {
  CKVZ7Base base(MakeInstall("manual", "[SYSTEM]\nTimingSource=0\n"), Fast());
  EXPECT_FALSE(base.has_tick_source());
  EXPECT_EQ(base.RunTicks(10), 10);
  EXPECT_EQ(base.PassesRun(WorkerKind::kCritical), 10u);
  EXPECT_EQ(base.PassesRun(WorkerKind::kNormal), 10u);
  EXPECT_EQ(base.PassesRun(WorkerKind::kLow), 10u);
  // The exchange collected every descriptor record on its first pass, and the
  // shared id 0xFFFE means the weather engine's variable.
  const auto* exchange = base.registry()->get<InterfaceSystemData>(kInterfaceBlockKey);
  EXPECT_EQ(+exchange->recordCount, 40);
  EXPECT_STREQ(FindVariableById(exchange, 0xFFFE)->name, "ASN_->data_avail");
}

// The code the shared cockpit sends a variable's name as: each character as a
// signed byte times its 1-based position, summed in 32 bits.
int32_t NameCode(const char* name) {
  uint32_t sum = 0;
  for (uint32_t i = 1; name[i - 1] != '\0'; ++i) sum += static_cast<uint32_t>(static_cast<int8_t>(name[i - 1])) * i;
  return static_cast<int32_t>(sum);
}

// Names of the module's descriptors that share a name code: a write the other
// seat sends for either is refused, so it cannot land in the other variable.
TEST_F(CKVZ7BaseTest, ReceivedWritesForSharedNameCodesAreRefused) {
  CKVZ7Base base(MakeInstall("shared_codes", "[SYSTEM]\nTimingSource=0\n"), Fast());
  base.RunTicks(2);
  CScriptingSystem* scripting = nullptr;
  for (CSystem* system : base.slots())
    if (auto* found = dynamic_cast<CScriptingSystem*>(system)) scripting = found;
  ASSERT_NE(scripting, nullptr);
  const auto* exchange = base.registry()->get<InterfaceSystemData>(kInterfaceBlockKey);
  IcpDescriptor* fire = FindVariableByName(exchange, "Fire_->failures.force_engine2_fire");
  ASSERT_NE(fire, nullptr);
  const std::vector<int32_t>& shared = scripting->SharedNameCodes();
  struct Pair {
    const char* sent;
    const char* other;
  } pairs[] = {{"AHRS_->AHRS[1].powerOnTestProgress", "Fire_->failures.force_engine2_fire"}};
  for (const Pair& p : pairs) {
    const int32_t code = NameCode(p.sent);
    ASSERT_EQ(code, NameCode(p.other));
    EXPECT_TRUE(std::binary_search(shared.begin(), shared.end(), code)) << p.sent;
  }
  EXPECT_TRUE(std::binary_search(shared.begin(), shared.end(), NameCode("Interface_->situationControl")));
  // A name that two records describe is one variable to both seats: its
  // writes still apply.
  const int32_t twice = NameCode("FADEC_->start_selector");
  EXPECT_FALSE(std::binary_search(shared.begin(), shared.end(), twice));
  IcpDescriptor* selector = FindVariableByName(exchange, "FADEC_->start_selector");
  ASSERT_NE(selector, nullptr);
  const uint8_t before = *static_cast<const uint8_t*>(fire->address);
  scripting->SetVarICPAsDouble(NameCode("AHRS_->AHRS[1].powerOnTestProgress"), 1.0);
  EXPECT_EQ(*static_cast<const uint8_t*>(fire->address), before) << "no engine 2 fire from the other seat";
  scripting->SetVarICPAsDouble(twice, 2.0);
  EXPECT_EQ(*static_cast<const uint8_t*>(selector->address), 2);
}

// A hand-driven run is to repeat exactly, so however long the machine takes
// between two ticks, the module's counter shows none of it: the tick's start
// and the terrain fill's budget clock stand still together.
TEST_F(CKVZ7BaseTest, AHandDrivenClockShowsTheModuleNoWallTime) {
  CKVZ7Base base(MakeInstall("manual_counter", "[SYSTEM]\nTimingSource=0\n"), Fast());
  base.RunTicks(1);
  const int64_t first = States(base)->counterAtLastTick;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  base.RunTicks(1);
  const int64_t second = States(base)->counterAtLastTick;  // the packed field takes no reference
  EXPECT_EQ(second, first);
  auto* egpws = dynamic_cast<CEGPWSSystem*>(base.slot(29));
  ASSERT_NE(egpws, nullptr);
  EXPECT_EQ(egpws->read_counter(), first) << "no fill runs out of its tick's time";
  auto* fms = dynamic_cast<CFMSSystem*>(base.slot(14));
  ASSERT_NE(fms, nullptr);
  EXPECT_TRUE(fms->WaitsForCduRenderer()) << "no page build is held back by the render thread's timing";
}

TEST_F(CKVZ7BaseTest, MissingSettingsFileIsReportedAndEverythingRunsOnDefaults) {
  win32::ClearRecordedMessageBoxes();
  CKVZ7Base base(MakeInstall("nosettings", ""), Fast());
  const auto boxes = win32::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "KVZINI");
  StatesSystemData* s = States(base);
  EXPECT_EQ(+s->TimingSource, 0);
  EXPECT_EQ(+s->settingsRead, 1);
  EXPECT_STREQ(s->productId, "KVZ2R9");
  EXPECT_EQ(base.registry()->getObject("Graphical Subsystem"), nullptr);
}

TEST_F(CKVZ7BaseTest, StopWaitsForAPassThatOutlastsTheStopTimeoutBeforeFreeingTheSystems) {
  BaseOptions options = Fast(false);  // a stop timeout of 100 ms, a tenth of the slow send
  options.before_workers_start = [](CProp* registry) { registry->addObject("CONNECTOR slow", &g_slow_connector); };
  g_torn_down_while_busy = false;
  SetSystemTeardownObserver([](size_t) {
    if (g_slow_connector.is_inside) g_torn_down_while_busy = true;
  });
  auto base = std::make_unique<CKVZ7Base>(MakeInstall("slowpass", "[SYSTEM]\nTimingSource=0\n"), options);
  ASSERT_TRUE(WaitUntil([] { return g_slow_connector.sends.load() > 0; })) << "the exchange never sent";
  g_slow_connector.is_armed = true;
  ASSERT_TRUE(WaitUntil([] { return g_slow_connector.is_inside.load(); }));

  base.reset();
  EXPECT_TRUE(g_slow_connector.has_left) << "the stop returned while the low thread was still in its pass";
  EXPECT_FALSE(g_torn_down_while_busy) << "systems were destroyed under a running pass";
  // Had the stop given up on the thread, it would now run on in freed memory.
  WaitUntil([] { return g_slow_connector.has_left.load(); });
}
