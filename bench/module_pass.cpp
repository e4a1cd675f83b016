// Cost of the whole module's 8 ms pass: every system of the module running
// on the loaded aircraft in level flight at 5,000 ft and 180 kt indicated,
// driven as kvz27-host drives it: one tick (its critical, normal and low
// passes on the calling thread) per timed pass, and a host frame at 30 Hz
// between the ticks (four or five ticks a frame), in which a stand-in pilot
// holds the height and a throttle hand holds the speed. Each timed pass is
// checked to be the flying aircraft's: its flight model stepped and the
// aircraft within 300 ft and 15 kt of the state above.
//
// The module runs on the staged installation, with its terrain, navigation
// and sound files. Passes are timed in the thread's processor time, which
// leaves out the time a loaded machine gives to others (worst_wall_us gives
// the worst in wall time), less what an empty pair of the clock's reads
// measures. Rows report the mean pass (pass_us), its median,
// 99th percentile and worst pass; the flight model's own step is timed beside
// it on the same aircraft, and its share of the pass is reported as the
// counter fdm_share. Each system's visits are timed in wall time on every
// third pass and printed, heaviest first, after each run, with the systems
// of the worst of those passes; the timing itself adds two clock reads per
// slot visit to those passes, so the pass figures come from the others.
//
// Budget: a mean pass of at most 30 us on a quiet machine, so that the pass's
// 40 us hold on a loaded one; no pass above 1 ms, in the busy sky too. A row
// over budget ends with an error that says so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "avionics/CEGPWSSystem.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/TCASSystemData.h"
#include "framework/Scheduler.h"
#include "module/CKVZ7Base.h"
#include "module/HostPort.h"
#include "module/ModuleBlocks.h"
#include "platform/gauge/Gauge.h"
#include "simhost/HostPanelServices.h"
#include "simhost/PilotStandIn.h"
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
constexpr double kTick_s = 0.008;
constexpr double kCruiseAltitude_ft = 5000.0;
constexpr double kCruiseSpeed_kt = 180.0;
constexpr double kAltitudeTolerance_ft = 300.0;
constexpr double kSpeedTolerance_kt = 15.0;
constexpr double kMeanBudget_us = 30.0;
constexpr double kWorstBudget_us = 1000.0;

void FillPlan(FMCUnitType& unit, double lat_deg, double lon_deg);

// The module loaded and started by a host, past its connection and start-up,
// with both engines running and their generators carrying the buses, flown
// off the runway and levelled at 5,000 ft and 180 kt.
class RunningModule {
 public:
  RunningModule() {
    ImportTable[0].table = panel_.table();
    kvz27_HostPort()->set_manual_ticks(true);
    ModuleStartOptions options;
    options.manual_ticks = true;
    options.thread_stop_timeout_ms = 100;
    options.install_folder = KVZ_INSTALL_TREE;
    SetModuleStartOptions(options);
    world_.Set("BRAKE PARKING POSITION", "Position", 1.0);
    world_.Attach(&kvz27_SimConnectPort);
    Linkage.module_init();
    for (gauge::GaugeHeader** g = Linkage.gauge_header_list; *g; ++g) gauges_.push_back(*g);
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
    Call(gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
    // Twenty simulated seconds: connected, repositioned, powered.
    Wait(20);
    engines_running_ = StartEngines();
    if (engines_running_) cruising_ = TakeOffAndLevel();
  }
  ~RunningModule() {
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    Linkage.module_deinit();
    world_.Detach();
    SetModuleStartOptions({});
    ImportTable[0].table = nullptr;
  }
  // One tick of the module: its passes.
  void Pass() {
    kvz27_HostPort()->run_ticks(1);
    ticks_due_ -= 1.0;
  }
  // A host frame whenever one is due, at 30 Hz against the 8 ms ticks as
  // kvz27-host runs them.
  void HostFrameIfDue() {
    if (ticks_due_ < 1.0) HostFrame();
  }
  void Tick() {
    Pass();
    HostFrameIfDue();
  }
  bool Flying() const { return ModuleBlocks().fdeData_ && ModuleBlocks().fdeData_->modelLoaded; }
  // Both engines run and their generators carry the buses.
  bool EnginesRunning() const { return engines_running_; }
  // Levelled at the cruise height and speed after the climb.
  bool Cruising() const { return cruising_; }
  double Altitude_ft() const { return world_.Get("PLANE ALTITUDE", "Feet"); }
  double Speed_kt() const { return ModuleBlocks().fdeData_->flightInstrumentData.IAS_kt; }
  double ModelTime_s() const { return ModuleBlocks().fdeData_->modelTime_s; }
  // The busy sky: a full plan on both FMS units from the aircraft onwards,
  // the transponder on and the traffic computer at TA/RA, and 27 aircraft
  // closing in from all round within 400 ft of the aircraft's height, listed
  // by the connector's 20 s scan before the timed passes start.
  bool MakeBusy() {
    FMCSystemData* fmc = ModuleBlocks().FMC_;
    if (!fmc) return false;
    const double lat_deg = world_.Get("Plane Latitude", "Degrees");
    const double lon_deg = world_.Get("Plane Longitude", "Degrees");
    for (FMCUnitType& unit : fmc->FMC) FillPlan(unit, lat_deg, lon_deg);
    Write("Nav_->atcTransponders[0].mode", 1);
    Wait(5);
    Write("TCAS_->TCAS_mode", 2);
    Wait(10);
    constexpr int kTargets = 27;
    for (int i = 0; i < kTargets; ++i) {
      const double bearing_deg = 360.0 * i / kTargets;
      world_.PlaceTraffic(5000 + i, bearing_deg, 9.0 + (i % 4), 200.0 * (i % 5 - 2), bearing_deg + 180.0, 250.0,
                          0.0);
    }
    Wait(20);
    return Read("TCAS_->TCAS_mode") == 2 && InCruise();
  }
  bool InCruise() const {
    return std::fabs(Altitude_ft() - kCruiseAltitude_ft) <= kAltitudeTolerance_ft &&
           std::fabs(Speed_kt() - kCruiseSpeed_kt) <= kSpeedTolerance_kt;
  }

 private:
  void Call(int32_t service) {
    for (gauge::GaugeHeader* g : gauges_)
      if (g->gauge_callback) g->gauge_callback(g, service, 0);
  }
  void HostFrame() {
    ticks_due_ += kFrame_s / kTick_s;
    world_.Frame(kFrame_s);
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    Fly();
  }
  void Wait(double time_s) {
    for (double t = 0; t < time_s; t += kTick_s) Tick();
  }
  // Ticks until the condition holds, at most the time given.
  template <typename Condition>
  bool WaitFor(Condition condition, double time_s) {
    for (double t = 0; t < time_s; t += kTick_s) {
      if (condition()) return true;
      Tick();
    }
    return false;
  }
  double Read(const char* name) const {
    double value = 0;
    return kvz27_HostPort()->read_variable(name, &value) ? value : 0.0;
  }
  bool Write(const char* name, double value) const { return kvz27_HostPort()->write_variable(name, value) == 0; }
  void Power(double percent) {
    world_.Set("GENERAL ENG THROTTLE LEVER POSITION:1", "Percent", percent);
    world_.Set("GENERAL ENG THROTTLE LEVER POSITION:2", "Percent", percent);
  }
  // The pilot's hands, once per host frame: the stand-in's elevator and
  // aileron, and in cruise the height held through the vertical speed and
  // the speed through the power levers.
  void Fly() {
    if (holding_cruise_) {
      const double vs = std::clamp(3.0 * (kCruiseAltitude_ft - Altitude_ft()), -1000.0, 1000.0);
      pilot_.HoldVerticalSpeed(vs);
      const double error_kt = kCruiseSpeed_kt - Speed_kt();
      power_integral_ = std::clamp(power_integral_ + error_kt * kFrame_s, -200.0, 200.0);
      Power(std::clamp(70.0 + 4.0 * error_kt + 0.5 * power_integral_, 30.0, 100.0));
    }
    if (!pilot_.Flying()) return;
    simhost::PilotSenses senses;
    senses.pitch_deg = -world_.Get("PLANE PITCH DEGREES", "Degrees");
    senses.bank_deg = -world_.Get("PLANE BANK DEGREES", "Degrees");
    senses.vertical_speed_fpm = world_.Get("VERTICAL SPEED", "Feet per minute");
    const simhost::PilotControls controls = pilot_.Step(senses, kFrame_s);
    if (controls.elevator) world_.Set("ELEVATOR POSITION", "Position", *controls.elevator);
    if (controls.aileron) world_.Set("AILERON POSITION", "Position", *controls.aileron);
  }
  // The cockpit's own switches and levers, as a scenario moves them: each
  // engine started on ground power through its start panel, then the
  // generators on line and ground power off.
  bool StartEngines() {
    Power(0);
    if (!Write("electricsData_->control.dcExtPower", 1)) return false;
    Wait(3);
    for (int engine = 2; engine >= 1; --engine) {
      const std::string n = std::to_string(engine);
      const std::string nh = "FADEC_->FADEC_engines[" + std::to_string(engine - 1) + "].sensors.Nh";
      Write(("FADEC_->controls.ignition" + n).c_str(), 1);
      Write("FADEC_->controls.start_selector_trigger", engine);
      Wait(1);
      Write("FADEC_->controls.start_button_trigger", 1);
      if (!WaitFor([&] { return Read(nh.c_str()) > 12; }, 30)) return false;
      world_.Set(("GENERAL ENG PROPELLER LEVER POSITION:" + n).c_str(), "Percent", 100.0);
      if (!WaitFor([&] { return Read(nh.c_str()) > 58; }, 60)) return false;  // idle is 60 %
      Wait(5);
    }
    Wait(5);
    Write("FADEC_->controls.ignition1", 0);
    Write("FADEC_->controls.ignition2", 0);
    for (const char* generator : {"dcGen1", "dcGen2", "acGen1", "acGen2"})
      Write((std::string("electricsData_->control.") + generator).c_str(), 1);
    Wait(2);
    Write("electricsData_->control.dcExtPower", 0);
    Wait(3);
    const auto between = [&](const char* name, double low, double high) {
      const double v = Read(name);
      return v >= low && v <= high;
    };
    return between("electricsData_->out.dcGen1.Voltage", 26, 31) &&
           between("electricsData_->out.dcGen2.Voltage", 26, 31) &&
           between("electricsData_->out.LeftMainBus.Voltage", 26, 31) &&
           between("electricsData_->out.RightMainBus.Voltage", 26, 31);
  }
  // The take-off and climb of the cold-and-dark scenario, levelled at the
  // cruise height, then a minute for the speed and height to settle.
  bool TakeOffAndLevel() {
    const auto above_ground = [&] { return world_.Get("PLANE ALT ABOVE GROUND", "Feet"); };
    world_.Set("FLAPS HANDLE INDEX", "Number", 1.0);
    Wait(2);
    world_.Set("BRAKE PARKING POSITION", "Position", 0.0);
    Power(100);
    if (!WaitFor([&] { return Speed_kt() > 110; }, 90)) return false;
    pilot_.HoldBank(0);
    pilot_.HoldPitch(8);
    if (!WaitFor([&] { return above_ground() > 100; }, 60)) return false;
    world_.Set("GEAR HANDLE POSITION", "Number", 0.0);
    if (!WaitFor([&] { return above_ground() > 1000; }, 120)) return false;
    world_.Set("FLAPS HANDLE INDEX", "Number", 0.0);
    pilot_.HoldPitch(6);
    if (!WaitFor([&] { return Altitude_ft() > kCruiseAltitude_ft - 200; }, 600)) return false;
    holding_cruise_ = true;
    Wait(60);
    return InCruise();
  }

  simhost::HostPanelServices panel_;
  simhost::SimConnectWorld world_;
  std::vector<gauge::GaugeHeader*> gauges_;
  simhost::PilotStandIn pilot_;
  double ticks_due_ = kFrame_s / kTick_s;
  double power_integral_ = 0;
  bool holding_cruise_ = false;
  bool engines_running_ = false;
  bool cruising_ = false;
};

// 128 entries from the aircraft's position eastward, every other one 10 nm
// to the north so that each fix is a turn, a hold and a procedure turn among
// them, flying the first leg.
void FillPlan(FMCUnitType& unit, double lat_deg, double lon_deg) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  constexpr int kEntries = tFMS_flight_plan::kMaxEntries;
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  plan.count = kEntries;
  for (int i = 0; i < kEntries; ++i) {
    tFMS_waypoint e{};
    e.entry_kind = 4;
    e.id = static_cast<uint16_t>(1000 + i);
    std::memcpy(e.leg_code, i == 0 ? "IF" : "TF", 2);
    std::snprintf(e.fix.ident, sizeof e.fix.ident, "W%03d", i);
    e.fix.lat = (lat_deg + (i % 2 == 0 ? 0.0 : 10.0 / 60.0)) * kRad;
    e.fix.lon = (lon_deg + 0.12 * i) * kRad;
    e.fix.kind = 1;
    e.fix.magVar = 3.0 * kRad;
    if (i == 40 || i == 80) {
      std::memcpy(e.leg_code, i == 40 ? "HM" : "PI", 2);
      e.course = i == 40 ? 270.0f : 330.0f;
      e.turn_direction = 2;
      e.distance = 4.0f;
    }
    plan.entries[i] = e;
  }
  plan.changed = 1;
  unit.nav.active_from = plan.entries[0];
  unit.nav.active_to = plan.entries[1];
  unit.nav.direct_to_entry_id = plan.entries[2].id;
  unit.nav.FMCToChunk = -1;
}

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

// The systems' shares of a pass, heaviest first; the light tail is summed.
void PrintBreakdown(const char* title, const SlotMeter& meter, double passes, double pass_us) {
  constexpr size_t kShown = 12;
  std::vector<const SlotSchedule*> entries;
  for (const SlotSchedule& e : kSlotSchedule) entries.push_back(&e);
  std::stable_sort(entries.begin(), entries.end(), [&](const SlotSchedule* a, const SlotSchedule* b) {
    return meter.seconds[a->slot] > meter.seconds[b->slot];
  });
  double systems_us = 0, rest_us = 0;
  std::printf("%-24s %9s %7s\n", title, "us/pass", "share");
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

// The calling thread's processor time: what a pass costs, without the time
// the machine gave to others.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What an empty pair of processor-time reads measures (a system call each,
// about a microsecond and a half on a virtual machine): taken off each timed
// pass, so that the pass figures hold the pass alone.
double TimerOverhead_us() {
  std::vector<double> empty_us;
  for (int i = 0; i < 1001; ++i) {
    const double t0 = ThreadSeconds();
    empty_us.push_back((ThreadSeconds() - t0) * 1e6);
  }
  std::nth_element(empty_us.begin(), empty_us.begin() + 500, empty_us.end());
  return empty_us[500];
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  const size_t k = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
  return values[k];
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
  if (!module.Cruising()) {
    state.SkipWithError("the aircraft did not level at 5,000 ft and 180 kt");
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
  CEGPWSSystem* egpws = nullptr;
  for (CSystem* system : base->slots())
    if (auto* e = dynamic_cast<CEGPWSSystem*>(system)) egpws = e;
  if (!egpws) {
    state.SkipWithError("the module has no EGPWS");
    return;
  }
  // With the argument 2 the sky is busy: a full plan and 27 targets.
  if (state.range(0) == 2 && !module.MakeBusy()) {
    state.SkipWithError("the plan, the traffic computer or the targets could not be set up");
    return;
  }
  const uint64_t terrain_reads_before = egpws->rows_read_on_pass;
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
  const double timer_us = TimerOverhead_us();
  std::vector<double> passes_us, metered_us;
  passes_us.reserve(static_cast<size_t>(state.max_iterations));
  metered_us.reserve(static_cast<size_t>(state.max_iterations));
  double fdm_s = 0, worst_us = 0, worst_metered_us = 0, worst_wall_us = 0;
  SlotMeter meter, before, worst;
  std::string fault;
  uint64_t pass_count = 0;
  for (auto _ : state) {
    // Every third pass is metered: the meter's own clock reads (two a slot
    // visit, some forty visits a pass) would otherwise count as the pass's.
    // Three shares no factor with the systems' rate dividers (powers of two),
    // so each set of passes holds every system's turns alike.
    const bool metered = pass_count++ % 3 == 0;
    SetSlotMeter(metered ? &meter : nullptr);
    const double model_time_s = module.ModelTime_s();
    before = meter;
    const auto w0 = Clock::now();
    const double c0 = ThreadSeconds();
    module.Pass();
    const double c1 = ThreadSeconds();
    const auto w1 = Clock::now();
    module.HostFrameIfDue();
    const double wall_s = std::chrono::duration<double>(w1 - w0).count();
    const double pass_us = std::max((c1 - c0) * 1e6 - timer_us, 0.0);
    if (metered && pass_us > worst_metered_us) {
      worst_metered_us = pass_us;
      for (size_t i = 0; i < kSystemSlotCount; ++i) worst.seconds[i] = meter.seconds[i] - before.seconds[i];
    }
    (metered ? metered_us : passes_us).push_back(pass_us);
    worst_us = std::max(worst_us, pass_us);
    worst_wall_us = std::max(worst_wall_us, wall_s * 1e6);
    state.SetIterationTime(pass_us * 1e-6);
    if (fault.empty() && !(module.ModelTime_s() > model_time_s)) fault = "the flight model did not step";
    if (fault.empty() && !module.InCruise()) {
      char text[96];
      std::snprintf(text, sizeof text, "the aircraft left the cruise: %.0f ft, %.0f kt", module.Altitude_ft(),
                    module.Speed_kt());
      fault = text;
    }
    const auto f0 = Clock::now();
    exec.Run();
    fdm_s += std::chrono::duration<double>(Clock::now() - f0).count();
    benchmark::DoNotOptimize(exec.GetPropagate()->GetLocation());
  }
  SetSlotMeter(nullptr);
  bridge.Untie(*exec.GetPropertyManager());
  const auto mean = [](const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
  };
  const double mean_us = mean(passes_us);
  const double fdm_step_us = fdm_s / static_cast<double>(passes_us.size() + metered_us.size()) * 1e6;
  state.counters["pass_us"] = mean_us;
  state.counters["median_us"] = Percentile(passes_us, 0.5);
  state.counters["p99_us"] = Percentile(passes_us, 0.99);
  state.counters["worst_us"] = worst_us;
  state.counters["worst_wall_us"] = worst_wall_us;
  state.counters["fdm_step_us"] = fdm_step_us;
  state.counters["fdm_share"] = mean_us > 0 ? fdm_step_us / mean_us : 0.0;
  // Terrain rows the EGPWS had to read on the pass itself, not ahead.
  state.counters["terrain_rows_on_pass"] = static_cast<double>(egpws->rows_read_on_pass - terrain_reads_before);
  // The targets the traffic computer holds at the end (27 in the busy sky).
  if (const TCASSystemData* tcas = ModuleBlocks().TCAS_) state.counters["tcas_targets"] = tcas->tcasTrafficCount;
  state.counters["altitude_ft"] = module.Altitude_ft();
  state.counters["ias_kt"] = module.Speed_kt();
  // Of the electrical islands met during the run, the share found settled.
  const double swept = static_cast<double>(electrical->solver().swept_islands() - swept_before);
  const double settled = static_cast<double>(electrical->solver().settled_islands() - settled_before);
  state.counters["islands_settled"] = swept + settled > 0 ? settled / (swept + settled) : 0.0;
  std::printf("passes: mean %.1f us, median %.1f us, 99th percentile %.1f us, worst %.0f us (%.0f us wall)\n",
              mean_us, state.counters["median_us"].value, state.counters["p99_us"].value, worst_us, worst_wall_us);
  std::printf("metered passes: mean %.1f us, worst %.0f us\n", mean(metered_us), worst_metered_us);
  PrintBreakdown("system", meter, static_cast<double>(metered_us.size()), mean(metered_us));
  PrintBreakdown("system (worst metered pass)", worst, 1, worst_metered_us);
  if (!fault.empty()) {
    state.SkipWithError(fault.c_str());
  } else if ((state.range(0) == 0 && mean_us > kMeanBudget_us) || (state.range(0) != 1 && worst_us > kWorstBudget_us)) {
    char text[96];
    std::snprintf(text, sizeof text, "over budget: mean %.1f us (budget %.0f), worst %.0f us (budget %.0f)", mean_us,
                  kMeanBudget_us, worst_us, kWorstBudget_us);
    state.SkipWithError(text);
  }
}
// Case 0 flies as above, case 1 with the plain electrical solver, case 2 in
// a busy sky (a full plan on both FMS units, 27 converging targets). A fixed
// count, so that each repetition is one run and prints one breakdown:
// twelve seconds of flight.
BENCHMARK(BM_ModulePass)
    ->ArgName("case")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1500)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
