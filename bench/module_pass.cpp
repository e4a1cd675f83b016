// Cost of the whole module's 8 ms pass: every system of the module running
// on the loaded aircraft, driven by the stand-in host as kvz27-host drives it
// (one tick: its critical, normal and low passes on the calling thread). The
// flight model's own step is timed beside it on the same aircraft, and its
// share of the pass is reported as the counter fdm_share. Each system's visits
// are timed over the same passes and printed, heaviest first, after each run
// (the timing itself adds two clock reads per slot visit to pass_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "blocks/FDESystemData.h"
#include "framework/Scheduler.h"
#include "module/CKVZ7Base.h"
#include "module/HostPort.h"
#include "module/ModuleBlocks.h"
#include "platform/gauge/Gauge.h"
#include "simhost/HostPanelServices.h"
#include "simhost/SimConnectWorld.h"
#include "systems/CElectricalSystem.h"
#include "tests/fdm/KVZ2R9Aircraft.h"

extern "C" gauge::ImportEntry ImportTable[2];
extern "C" gauge::Linkage Linkage;
extern "C" const simconnect::SimConnectPort* kvz27_SimConnectPort();
extern "C" const gauge::HostPort* kvz27_HostPort();

using namespace flightdynamics;

namespace {

constexpr double kFrame_s = 1.0 / 30.0;

// The module loaded and started by a host whose aircraft flies at 5,000 ft
// and 180 kt, past its connection and start-up, with both engines running at
// cruise power and their generators carrying the buses.
class RunningModule {
 public:
  RunningModule() {
    ImportTable[0].table = panel_.table();
    kvz27_HostPort()->set_manual_ticks(true);
    ModuleStartOptions options;
    options.manual_ticks = true;
    options.thread_stop_timeout_ms = 100;
    options.install_folder = InstallFolder().string();
    SetModuleStartOptions(options);
    world_.Set("PLANE ALTITUDE", "Feet", 5000.0);
    world_.Set("AIRSPEED TRUE", "Knots", 180.0);
    world_.Set("VELOCITY BODY Z", "Knots", 180.0);
    world_.Set("GEAR HANDLE POSITION", "Number", 0.0);
    world_.Set("BRAKE PARKING POSITION", "Position", 0.0);
    world_.Attach(&kvz27_SimConnectPort);
    Linkage.module_init();
    for (gauge::GaugeHeader** g = Linkage.gauge_header_list; *g; ++g) gauges_.push_back(*g);
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
    Call(gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
    // Twenty simulated seconds: connected, repositioned, powered.
    for (int f = 0; f < 600; ++f) Frame();
    engines_running_ = StartEngines();
  }
  ~RunningModule() {
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    Linkage.module_deinit();
    world_.Detach();
    SetModuleStartOptions({});
    ImportTable[0].table = nullptr;
  }
  void Frame() {
    kvz27_HostPort()->run_ticks(4);
    world_.Frame(kFrame_s);
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  }
  bool Flying() const { return ModuleBlocks().fdeData_ && ModuleBlocks().fdeData_->modelLoaded; }
  // Both engines run and their generators carry the buses.
  bool EnginesRunning() const { return engines_running_; }

 private:
  void Call(int32_t service) {
    for (gauge::GaugeHeader* g : gauges_)
      if (g->gauge_callback) g->gauge_callback(g, service, 0);
  }
  // The cockpit's own switches and levers, as a scenario moves them: each
  // engine started on ground power through its start panel, then the
  // generators on line and ground power off.
  bool StartEngines() {
    const gauge::HostPort* port = kvz27_HostPort();
    const auto set = [&](const char* name, double value) { return port->write_variable(name, value) == 0; };
    const auto read = [&](const char* name) {
      double value = 0;
      return port->read_variable(name, &value) ? value : 0.0;
    };
    // Frames until the value passes the threshold, at most the time given.
    const auto wait_above = [&](const char* name, double threshold, double time_s) {
      for (double t = 0; t < time_s; t += kFrame_s) {
        if (read(name) > threshold) return true;
        Frame();
      }
      return false;
    };
    const auto wait = [&](double time_s) {
      for (double t = 0; t < time_s; t += kFrame_s) Frame();
    };
    world_.Set("GENERAL ENG THROTTLE LEVER POSITION:1", "Percent", 0.0);
    world_.Set("GENERAL ENG THROTTLE LEVER POSITION:2", "Percent", 0.0);
    if (!set("electricsData_->control.dcExtPower", 1)) return false;
    wait(3);
    for (int engine = 2; engine >= 1; --engine) {
      const std::string n = std::to_string(engine);
      const std::string nh = "FADEC_->FADEC_engines[" + std::to_string(engine - 1) + "].sensors.Nh";
      set(("FADEC_->controls.ignition" + n).c_str(), 1);
      set("FADEC_->controls.start_selector_trigger", engine);
      wait(1);
      set("FADEC_->controls.start_button_trigger", 1);
      if (!wait_above(nh.c_str(), 12, 30)) return false;
      world_.Set(("GENERAL ENG PROPELLER LEVER POSITION:" + n).c_str(), "Percent", 100.0);
      if (!wait_above(nh.c_str(), 58, 60)) return false;  // idle is 60 %
      wait(5);
    }
    wait(5);
    set("FADEC_->controls.ignition1", 0);
    set("FADEC_->controls.ignition2", 0);
    for (const char* generator : {"dcGen1", "dcGen2", "acGen1", "acGen2"})
      set((std::string("electricsData_->control.") + generator).c_str(), 1);
    wait(2);
    set("electricsData_->control.dcExtPower", 0);
    // Cruise power, and time for the engines and buses to settle there.
    world_.Set("GENERAL ENG THROTTLE LEVER POSITION:1", "Percent", 80.0);
    world_.Set("GENERAL ENG THROTTLE LEVER POSITION:2", "Percent", 80.0);
    wait(20);
    const auto between = [&](const char* name, double low, double high) {
      const double v = read(name);
      return v >= low && v <= high;
    };
    return between("electricsData_->out.dcGen1.Voltage", 26, 31) &&
           between("electricsData_->out.dcGen2.Voltage", 26, 31) &&
           between("electricsData_->out.LeftMainBus.Voltage", 26, 31) &&
           between("electricsData_->out.RightMainBus.Voltage", 26, 31);
  }

  simhost::HostPanelServices panel_;
  simhost::SimConnectWorld world_;
  std::vector<gauge::GaugeHeader*> gauges_;
  bool engines_running_ = false;
};

// The aircraft alone in the flight-dynamics library, climbing.
bool LoadClimbing(FGFDMExec& exec, NeutralBridgeInputs& bridge) {
  bridge.Tie(*exec.GetPropertyManager());
  exec.Setdt(0.008);
  if (!LoadKVZ2R9(exec)) return false;
  exec.Run();
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetAltitudeASLFtIC(5000.0);
  ic.SetUBodyFpsIC(300.0);
  exec.GetState()->Initialize(&ic);
  for (int e = 0; e < 2; ++e) {
    auto* engine = static_cast<FG2StageTurboprop*>(exec.GetPropulsion()->GetEngine(e));
    auto* prop = static_cast<FGPropeller*>(engine->GetThruster());
    engine->Combustion = true;
    engine->NH = engine->NHfast = 85.0;
    prop->RPM = 900.0;
    prop->Pitch = prop->ActualPitch = 40.0;
    exec.GetFCS()->SetThrottleCmd(e, 0.6);
  }
  for (int i = 0; i < 500; ++i) exec.Run();
  return true;
}

// The systems' shares of the pass, heaviest first; the light tail is summed.
void PrintBreakdown(const SlotMeter& meter, double passes, double pass_us) {
  constexpr size_t kShown = 12;
  std::vector<const SlotSchedule*> entries;
  for (const SlotSchedule& e : kSlotSchedule) entries.push_back(&e);
  std::stable_sort(entries.begin(), entries.end(), [&](const SlotSchedule* a, const SlotSchedule* b) {
    return meter.seconds[a->slot] > meter.seconds[b->slot];
  });
  double systems_us = 0, rest_us = 0;
  std::printf("%-24s %9s %7s\n", "system", "us/pass", "share");
  for (size_t i = 0; i < entries.size(); ++i) {
    const double us = meter.seconds[entries[i]->slot] / passes * 1e6;
    systems_us += us;
    if (i < kShown) std::printf("%-24s %9.2f %6.1f%%\n", entries[i]->class_name, us, 100.0 * us / pass_us);
    else rest_us += us;
  }
  std::printf("%-24s %9.2f %6.1f%%\n", "(the other systems)", rest_us, 100.0 * rest_us / pass_us);
  std::printf("%-24s %9.2f %6.1f%%\n", "all systems", systems_us, 100.0 * systems_us / pass_us);
  std::printf("%-24s %9.2f\n", "whole pass", pass_us);
}

void BM_ModulePass(benchmark::State& state) {
  RunningModule module;
  if (!module.Flying()) {
    state.SkipWithError("the module did not load its flight model");
    return;
  }
  if (!module.EnginesRunning()) {
    state.SkipWithError("the engines did not start or the generators did not come on line");
    return;
  }
  // With the argument 1 the electrical network is solved by the plain solver,
  // for a before and after in the same conditions.
  CKVZ7Base* base = ModuleBase();
  auto* electrical = base ? dynamic_cast<CElectricalSystem*>(base->slots()[1]) : nullptr;
  if (!electrical) {
    state.SkipWithError("the module has no electrical system");
    return;
  }
  if (state.range(0) == 1) electrical->UsePlainSolver();
  const uint64_t swept_before = electrical->solver().swept_islands();
  const uint64_t settled_before = electrical->solver().settled_islands();
  FGFDMExec exec;
  NeutralBridgeInputs bridge;
  if (!LoadClimbing(exec, bridge)) {
    state.SkipWithError(exec.GetLoadError().c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  double pass_s = 0, fdm_s = 0;
  SlotMeter meter;
  SetSlotMeter(&meter);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    kvz27_HostPort()->run_ticks(1);
    const auto t1 = Clock::now();
    exec.Run();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(exec.GetPropagate()->GetLocation());
    pass_s += std::chrono::duration<double>(t1 - t0).count();
    fdm_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  SetSlotMeter(nullptr);
  const double n = static_cast<double>(state.iterations());
  state.counters["pass_us"] = pass_s / n * 1e6;
  state.counters["fdm_step_us"] = fdm_s / n * 1e6;
  state.counters["fdm_share"] = pass_s > 0 ? fdm_s / pass_s : 0.0;
  // Of the electrical islands met during the run, the share found settled.
  const double swept = static_cast<double>(electrical->solver().swept_islands() - swept_before);
  const double settled = static_cast<double>(electrical->solver().settled_islands() - settled_before);
  state.counters["islands_settled"] = swept + settled > 0 ? settled / (swept + settled) : 0.0;
  PrintBreakdown(meter, n, pass_s / n * 1e6);
  bridge.Untie(*exec.GetPropertyManager());
}
// A fixed count, so that each repetition is one run and prints one breakdown.
BENCHMARK(BM_ModulePass)
    ->ArgName("plain_electrical_solve")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
