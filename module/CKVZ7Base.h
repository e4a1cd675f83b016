#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/ModuleContext.h"
#include "framework/Scheduler.h"
#include "framework/TickState.h"
#include "module/SettingAhead.h"

class CProp;
class CWorkerThread;
class CStatesSystem;
class FontsSubsystem;
class FSXConnector;
class FlightModelLink;
class P3DConnector;
struct StatesSystemData;

namespace win32 {
struct TimerQueueObject;
struct TimerQueueTimerObject;
}  // namespace win32

// How the base object runs its clock. The defaults are the module's; the
// stand-in host and tests drive the clock by hand and shorten the stops.
struct BaseOptions {
  bool manual_ticks = false;           // start no tick source; RunTicks drives the passes
  uint32_t thread_stop_timeout_ms = 2000;
  // After the drawing object starts its drawing library. The stand-in's start
  // is complete when it returns, so nothing is waited for by default; a wait
  // there only delayed every module start by its length.
  uint32_t drawing_startup_wait_ms = 0;
  std::vector<SettingAhead> settings_ahead;  // read before the settings file
  // Runs once the systems exist and before any worker thread starts: whatever
  // the start writes into the blocks is written here, so no pass sees it
  // half-written.
  std::function<void(CProp* registry)> before_workers_start;
};

// Tests watch the teardown: called with each slot number as its system goes.
using SystemTeardownObserver = void (*)(size_t slot);
void SetSystemTeardownObserver(SystemTeardownObserver observer);
// Tests watch the start: called right before the worker threads start.
using WorkerStartObserver = void (*)();
void SetWorkerStartObserver(WorkerStartObserver observer);

// The one object that owns the simulation: registry, settings, the forty
// systems, the three worker threads and the 8 ms tick.
class CKVZ7Base {
 public:
  explicit CKVZ7Base(std::string install_folder, BaseOptions options = {});
  ~CKVZ7Base();
  CKVZ7Base(const CKVZ7Base&) = delete;
  CKVZ7Base& operator=(const CKVZ7Base&) = delete;

  // The module's single base instance, or null before construction.
  static CKVZ7Base* Instance();

  void Tick();
  void RunCriticalPass();
  void RunNormalPass();
  void RunLowPass();
  void CriticalThreadBody();
  void NormalThreadBody();
  void LowThreadBody();
  void PollTimerLoop();

  // Runs count ticks, each with the passes its pending counts call for, on the
  // calling thread (manual clock only). Returns the tick count.
  int32_t RunTicks(int32_t count);

  CProp* registry() const { return registry_; }
  int32_t TickCount() const { return tick_.TickCount(); }
  const SystemSlots& slots() const { return slots_; }
  CSystem* slot(size_t index) const { return index < slots_.size() ? slots_[index] : nullptr; }
  FSXConnector* fsx_connector() const;
  P3DConnector* p3d_connector() const;
  uint8_t timing_source() const { return timing_source_; }
  bool has_tick_source() const;
  const TickState& tick_state() const { return tick_; }
  // Passes run so far per thread (critical, normal, low), for the host's report.
  uint64_t PassesRun(WorkerKind kind) const;

 private:
  void ComputeThreadMasks();
  void ConstructSystems();
  void StandStillCounters();
  void DestroySystems();
  void StartTickSource();
  void StopTickSource();
  void WaitForPendingCounts();
  void Resume(WorkerKind kind);
  StatesSystemData* States() const;

  BaseOptions options_;
  SystemSlots slots_{};
  CProp* registry_ = nullptr;
  FontsSubsystem* fonts_ = nullptr;
  TickState tick_;
  uint8_t timing_source_ = 0;
  uint32_t multimedia_timer_ = 0;
  win32::TimerQueueObject* timer_queue_ = nullptr;
  win32::TimerQueueTimerObject* queue_timer_ = nullptr;
  std::unique_ptr<CWorkerThread> polling_thread_;
  std::unique_ptr<CWorkerThread> critical_thread_;
  std::unique_ptr<CWorkerThread> normal_thread_;
  std::unique_ptr<CWorkerThread> low_thread_;
  std::unique_ptr<FlightModelLink> flight_model_link_;  // the connector's view of the bridge
  std::atomic<uint64_t> passes_[3] = {0, 0, 0};
  ModuleContext context_;  // what the layers below see of this object
};
