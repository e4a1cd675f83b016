#include "module/CKVZ7Base.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "avionics/CAFCSSystem.h"
#include "avionics/CAHRSSystem.h"
#include "avionics/CAirdataSystem.h"
#include "avionics/CAudioSystem.h"
#include "avionics/CCautionWarningSystem.h"
#include "avionics/CClocksSystem.h"
#include "avionics/CEFISSystem.h"
#include "avionics/CEGPWSSystem.h"
#include "avionics/CFDRSystem.h"
#include "avionics/CHGSSystem.h"
#include "avionics/CNavSystem.h"
#include "avionics/CTCASSystem.h"
#include "avionics/CWXRSystem.h"
#include "blocks/StatesSystemData.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "resources/ModuleResources.h"
#include "fdm/CFDESystem.h"
#include "fms/CFMSSystem.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/CProp.h"
#include "framework/CStatesSystem.h"
#include "framework/CWorkerThread.h"
#include "framework/InterfaceSystem.h"
#include "host/peripherals/CASNSystem.h"
#include "host/peripherals/CJoystickConnector.h"
#include "host/peripherals/CSharedCockpitSystem.h"
#include "framework/Random.h"
#include "host/connector/FDEFlightModelLink.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/P3DConnector.h"
#include "platform/win32/MultimediaTimer.h"
#include "platform/win32/ProcessorIdentity.h"
#include "platform/win32/Threads.h"
#include "platform/win32/TimerQueue.h"
#include "scripting/CCabinSystem.h"
#include "scripting/CInstructorSystem.h"
#include "scripting/CMaintenanceSystem.h"
#include "scripting/CScriptingSystem.h"
#include "sound/CSoundSystem.h"
#include "systems/CAntiiceSystem.h"
#include "systems/CElectricalSystem.h"
#include "systems/CFADECSystem.h"
#include "systems/CFireSystem.h"
#include "systems/CFlightControlsSystem.h"
#include "systems/CFuelSystem.h"
#include "systems/CHydraulicSystem.h"
#include "systems/COilSystem.h"
#include "systems/CPCUSystem.h"
#include "systems/CPSEUSystem.h"
#include "systems/CStallSystem.h"
#include "systems/air/CAirSystem.h"

namespace {

std::atomic<CKVZ7Base*> g_base{nullptr};
std::atomic<SystemTeardownObserver> g_teardown_observer{nullptr};
std::atomic<WorkerStartObserver> g_worker_start_observer{nullptr};

int64_t StandingCounter() { return 0; }
bool StandingCounterSource(int64_t* count) {
  *count = StandingCounter();
  return true;
}

using Factory = CSystem* (*)(CProp*);
template <class T>
CSystem* Make(CProp* registry) {
  return new T(registry);
}

struct SlotFactory {
  uint8_t slot;
  Factory make;
};

// Construction order of the systems after the states system: each gets or
// creates its own block first, so this order decides which builder runs when.
constexpr std::array<SlotFactory, 39> kConstructionOrder = {{
    {1, Make<CElectricalSystem>},      {2, Make<CAirdataSystem>},     {3, Make<CEFISSystem>},
    {4, Make<CFDESystem>},             {5, Make<CFADECSystem>},       {6, Make<CPSEUSystem>},
    {7, Make<CFuelSystem>},            {8, Make<CFireSystem>},        {9, Make<CClocksSystem>},
    {10, Make<CAntiiceSystem>},        {11, Make<CFDRSystem>},        {12, Make<CHGSSystem>},
    {13, Make<CAirSystem>},            {14, Make<CFMSSystem>},        {15, Make<CNavDataSystem>},
    {16, Make<CNavSystem>},            {17, Make<COilSystem>},        {18, Make<CHydraulicSystem>},
    {19, Make<CCautionWarningSystem>}, {20, Make<CPCUSystem>},        {22, Make<CFlightControlsSystem>},
    {21, Make<CAHRSSystem>},           {23, Make<CSoundSystem>},      {24, Make<CInstructorSystem>},
    {25, Make<CMaintenanceSystem>},    {26, Make<CAFCSSystem>},       {27, Make<CCabinSystem>},
    {28, Make<CScriptingSystem>},      {29, Make<CEGPWSSystem>},      {32, Make<CWXRSystem>},
    {31, Make<CTCASSystem>},           {30, Make<CStallSystem>},      {33, Make<CAudioSystem>},
    {34, Make<CSharedCockpitSystem>},  {37, Make<InterfaceSystem>},   {35, Make<CJoystickConnector>},
    {36, Make<CASNSystem>},            {38, Make<FSXConnector>},      {39, Make<P3DConnector>},
}};

// Teardown order. FADEC goes last of these, before the states system.
constexpr std::array<uint8_t, 39> kDestructionOrder = {
    2,  1,  3,  4,  6,  16, 15, 14, 7,  8,  9,  10, 11, 12, 13, 17, 18, 19, 20, 22,
    21, 23, 25, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 35, 37, 39, 38, 5};

void TimerQueueProc(void* parameter, uint8_t) {
  if (auto* base = g_base.load(); base && base == parameter) base->Tick();
}

void MultimediaTimerProc(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
  if (auto* base = g_base.load(); base && reinterpret_cast<uintptr_t>(base) == user) base->Tick();
}

void SuspendSelf() { win32::SuspendThread(win32::GetCurrentThread()); }

}  // namespace

CKVZ7Base* CKVZ7Base::Instance() { return g_base.load(); }

void SetSystemTeardownObserver(SystemTeardownObserver observer) { g_teardown_observer = observer; }
void SetWorkerStartObserver(WorkerStartObserver observer) { g_worker_start_observer = observer; }

CKVZ7Base::CKVZ7Base(std::string install_folder, BaseOptions options) : options_(options) {
  g_base = this;
  registry_ = new CProp;
  // Common controls and the COM apartment have no counterpart on this platform.
  auto* states_system = new CStatesSystem(registry_);
  slots_[0] = states_system;
  StatesSystemData* states = states_system->Data();
  if (states) {
    std::snprintf(states->productId, sizeof states->productId, "%s", "KVZ2R9");
    std::snprintf(states->installFolder, sizeof states->installFolder, "%s", install_folder.c_str());
  }
  states_system->SetDrawingObjectMaker(&kGraphicalSubsystemMaker, options_.drawing_startup_wait_ms);
  // The host's rows first: the first row of a section and key wins.
  if (states) {
    for (const SettingAhead& row : options_.settings_ahead) {
      std::string section = row.section;
      states->settings.ParseLine(row.key + "=" + row.value, section);
    }
  }
  states_system->LoadSettings("kvz27.ini");
  if (states) std::atomic_ref<uint8_t>(states->settingsRead).store(1);
  states_system->ReadSystemSettings();

  fonts_ = new FontsSubsystem;
  fonts_->stringFormat = new gdiplus::StringFormat(0, 0);
  fonts_->instance = resources::ModuleInstance();
  LoadEmbeddedFonts(*fonts_);
  registry_->addObject(kFontsSubsystemKey, fonts_);

  ComputeThreadMasks();
  // Under the host's hand-driven clock a run is to repeat exactly, so the
  // generator the states system seeded from the time of day starts fixed.
  if (options_.manual_ticks) ModuleRandom().Seed(1);
  ConstructSystems();
  if (options_.manual_ticks) {
    StandStillCounters();
    if (auto* fms = dynamic_cast<CFMSSystem*>(slots_[14])) fms->WaitForCduRenderer(true);
  }
  context_ = {registry_, &tick_, slots_[38], slots_[39]};
  PublishModuleContext(&context_);
  if (options_.before_workers_start) options_.before_workers_start(registry_);

  timing_source_ = states ? states->TimingSource : 0;
  const uint32_t mask = states ? states->systemThreadsMask : 0;
  critical_thread_ = std::make_unique<CWorkerThread>([this] { CriticalThreadBody(); });
  normal_thread_ = std::make_unique<CWorkerThread>([this] { NormalThreadBody(); });
  low_thread_ = std::make_unique<CWorkerThread>([this] { LowThreadBody(); });
  for (CWorkerThread* t : {critical_thread_.get(), normal_thread_.get(), low_thread_.get()})
    t->SetStopTimeout(options_.thread_stop_timeout_ms);
  if (auto observer = g_worker_start_observer.load()) observer();
  critical_thread_->Start(win32::THREAD_PRIORITY_HIGHEST, mask);
  normal_thread_->Start(win32::THREAD_PRIORITY_NORMAL, mask);
  low_thread_->Start(win32::THREAD_PRIORITY_NORMAL, mask);
  if (!options_.manual_ticks) StartTickSource();
}

CKVZ7Base::~CKVZ7Base() {
  StopTickSource();
  if (options_.manual_ticks) FSXConnector::SetCounterSource(nullptr);
  tick_.stop.store(1);
  WaitForPendingCounts();
  low_thread_->Stop();
  normal_thread_->Stop();
  critical_thread_->Stop();
  if (polling_thread_) polling_thread_->Stop();

  // No worker runs now; the layers below stop seeing the parts that go next.
  if (CurrentModuleContext() == &context_) PublishModuleContext(nullptr);
  DestroySystems();
  if (fonts_) {
    registry_->removeObject(kFontsSubsystemKey);
    delete fonts_;
    fonts_ = nullptr;
  }
  if (auto observer = g_teardown_observer.load()) observer(0);
  delete slots_[0];
  slots_[0] = nullptr;
  registry_->releaseNames();
  delete registry_;
  registry_ = nullptr;
  g_base = nullptr;
}

StatesSystemData* CKVZ7Base::States() const {
  return registry_ ? registry_->get<StatesSystemData>(kStatesBlockKey) : nullptr;
}

void CKVZ7Base::ComputeThreadMasks() {
  StatesSystemData* s = States();
  if (!s) return;
  s->systemThreadsMask = s->processMask;
  s->graphicsThreadsMask = s->processMask;
  if (s->disableFSXCPUBypass == 0) {
    if (s->processMask != 0) {
      // Keep the worker threads off the processor that runs the host's thread.
      const uint32_t apic_id = win32::CpuidInitialApicId();
      s->processMask &= ~(uint32_t{1} << (apic_id % 32));
      s->systemThreadsMask = s->processMask;
      s->graphicsThreadsMask = s->processMask;
    }
  } else {
    if (s->systemThreadsCPUMask != 0) s->systemThreadsMask = s->systemThreadsCPUMask;
    if (s->graphicsThreadCPUMask != 0) s->graphicsThreadsMask = s->graphicsThreadCPUMask;
  }
}

void CKVZ7Base::StandStillCounters() {
  // Under the hand-driven clock no real time passes that the module should
  // see: the host's frames come as fast as the machine allows, so a frame
  // time measured on the performance counter would move the connector's
  // prediction (and with it the model) by whatever the machine was doing.
  // With the counter standing still the connector takes the frame rate the
  // host reports, and the terrain picture's fill never runs out of its time.
  tick_.read_counter = StandingCounter;
  FSXConnector::SetCounterSource(StandingCounterSource);
  if (auto* egpws = dynamic_cast<CEGPWSSystem*>(slots_[29])) egpws->read_counter = StandingCounter;
}

void CKVZ7Base::ConstructSystems() {
  for (const SlotFactory& f : kConstructionOrder) slots_[f.slot] = f.make(registry_);
  // The connector moves the host's loads into the bridge's model and predicts
  // its visual state through this link.
  if (auto* bridge = dynamic_cast<CFDESystem*>(slots_[4])) {
    flight_model_link_ = std::make_unique<FDEFlightModelLink>(*bridge);
    if (FSXConnector* connector = fsx_connector()) connector->SetFlightModelLink(flight_model_link_.get());
  }
}

void CKVZ7Base::DestroySystems() {
  if (FSXConnector* connector = fsx_connector()) connector->SetFlightModelLink(nullptr);
  for (uint8_t slot : kDestructionOrder) {
    if (auto observer = g_teardown_observer.load()) observer(slot);
    delete slots_[slot];
    slots_[slot] = nullptr;
  }
  flight_model_link_.reset();
}

bool CKVZ7Base::has_tick_source() const {
  return multimedia_timer_ != 0 || queue_timer_ != nullptr || polling_thread_ != nullptr;
}

void CKVZ7Base::StartTickSource() {
  StatesSystemData* s = States();
  switch (timing_source_) {
    case 1:
      multimedia_timer_ = win32::timeSetEvent(8, 0, MultimediaTimerProc, reinterpret_cast<uintptr_t>(this),
                                              win32::TIME_PERIODIC | win32::TIME_KILL_SYNCHRONOUS);
      win32::timeBeginPeriod(1);
      break;
    case 0:
      timer_queue_ = win32::CreateTimerQueue();
      if (timer_queue_)
        win32::CreateTimerQueueTimer(&queue_timer_, timer_queue_, TimerQueueProc, this, 8, 8,
                                     win32::WT_EXECUTEINTIMERTHREAD);
      win32::timeBeginPeriod(1);
      break;
    case 2:
      polling_thread_ = std::make_unique<CWorkerThread>([this] { PollTimerLoop(); });
      // The polling loop leaves as soon as it next runs, but at the lowest
      // priority on a busy machine that can take longer than a shortened stop
      // timeout; a stop that gave up on it would leave it polling this
      // object's memory (and ticking a new base built at the same address).
      polling_thread_->SetStopTimeout(std::max(options_.thread_stop_timeout_ms, CWorkerThread::kDefaultStopTimeout_ms));
      polling_thread_->Start(win32::THREAD_PRIORITY_LOWEST, s ? s->systemThreadsMask : 0);
      win32::ResumeThread(polling_thread_->Handle());
      break;
    default:
      break;  // no tick: the worker threads stay suspended and no system runs
  }
}

void CKVZ7Base::StopTickSource() {
  if (timing_source_ == 1 && multimedia_timer_ != 0) {
    win32::timeEndPeriod(1);
    win32::timeKillEvent(multimedia_timer_);
    multimedia_timer_ = 0;
  } else if (timing_source_ == 0 && timer_queue_ && queue_timer_) {
    win32::timeEndPeriod(1);
    win32::DeleteTimerQueueTimer(timer_queue_, queue_timer_, nullptr);
    win32::DeleteTimerQueueEx(timer_queue_, nullptr);
    queue_timer_ = nullptr;
    timer_queue_ = nullptr;
  } else if (timer_queue_) {
    win32::DeleteTimerQueueEx(timer_queue_, nullptr);
    timer_queue_ = nullptr;
  }
}

void CKVZ7Base::WaitForPendingCounts() {
  // A worker that suspended itself right after the last tick raised its count
  // would keep that count for ever: resume it while waiting, and give up after
  // the stop timeout so that unload never hangs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.thread_stop_timeout_ms);
  const struct {
    std::atomic<uint8_t>* pending;
    CWorkerThread* thread;
  } waits[] = {{&tick_.critical_pending, critical_thread_.get()},
               {&tick_.normal_pending, normal_thread_.get()},
               {&tick_.low_pending, low_thread_.get()}};
  for (const auto& w : waits) {
    while (w.pending->load() != 0 && std::chrono::steady_clock::now() < deadline) {
      if (!options_.manual_ticks) win32::ResumeThread(w.thread->Handle());
      std::this_thread::yield();
    }
  }
  while (tick_.polling_running.load() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
}

void CKVZ7Base::Resume(WorkerKind kind) {
  CWorkerThread* t = kind == WorkerKind::kCritical ? critical_thread_.get()
                     : kind == WorkerKind::kNormal ? normal_thread_.get()
                                                   : low_thread_.get();
  if (t) win32::ResumeThread(t->Handle());
}

void CKVZ7Base::Tick() {
  tick_.Tick(States(), [this](WorkerKind kind) { Resume(kind); });
}

int32_t CKVZ7Base::RunTicks(int32_t count) {
  if (!options_.manual_ticks) return TickCount();
  const auto no_suspend = [] {};
  for (int32_t i = 0; i < count; ++i) {
    tick_.Tick(States(), [&](WorkerKind kind) {
      switch (kind) {
        case WorkerKind::kCritical:
          while (tick_.critical_pending.load() != 0) tick_.CriticalTurn([this] { RunCriticalPass(); }, no_suspend);
          break;
        case WorkerKind::kNormal:
          while (tick_.normal_pending.load() != 0) tick_.NormalTurn([this] { RunNormalPass(); }, no_suspend);
          break;
        case WorkerKind::kLow:
          tick_.LowTurn([this] { RunLowPass(); }, no_suspend);
          break;
      }
    });
  }
  return TickCount();
}

void CKVZ7Base::RunCriticalPass() {
  StatesSystemData* s = States();
  ::RunCriticalPass(slots_, s ? s->N : 1);
  passes_[0].fetch_add(1, std::memory_order_relaxed);
}

void CKVZ7Base::RunNormalPass() {
  StatesSystemData* s = States();
  ::RunNormalPass(slots_, TickCount(), s ? s->N : 1);
  passes_[1].fetch_add(1, std::memory_order_relaxed);
}

void CKVZ7Base::RunLowPass() {
  ::RunLowPass(slots_, TickCount());
  passes_[2].fetch_add(1, std::memory_order_relaxed);
}

uint64_t CKVZ7Base::PassesRun(WorkerKind kind) const { return passes_[static_cast<int>(kind)].load(); }

void CKVZ7Base::CriticalThreadBody() {
  if (g_base.load() != this) return;
  tick_.CriticalTurn([this] { RunCriticalPass(); }, SuspendSelf);
}

void CKVZ7Base::NormalThreadBody() {
  if (g_base.load() != this) return;
  tick_.NormalTurn([this] { RunNormalPass(); }, SuspendSelf);
}

void CKVZ7Base::LowThreadBody() {
  if (g_base.load() != this) return;
  tick_.LowTurn([this] { RunLowPass(); }, SuspendSelf);
}

void CKVZ7Base::PollTimerLoop() {
  if (g_base.load() != this) return;
  if (StatesSystemData* s = States()) tick_.PollTimerLoop(*s, [this] { Tick(); });
}

FSXConnector* CKVZ7Base::fsx_connector() const { return static_cast<FSXConnector*>(slots_[38]); }
P3DConnector* CKVZ7Base::p3d_connector() const { return static_cast<P3DConnector*>(slots_[39]); }
