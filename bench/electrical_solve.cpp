// Cost of the electrical network's solve and of whole electrical passes on the
// wired aircraft network: one solve by the plain solver, one as the electrical
// system solves it (settled islands skipped, steady ones by their linear map,
// twins copied, those whose links all conduct swept by their summed shares),
// and whole passes on batteries and on the landing roll. Rows time processor
// time; the counters say how the islands were solved.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "framework/CProp.h"
#include "framework/IcpTable.h"
#include "systems/CElectricalSystem.h"
#include "systems/CNetworkSolver.h"

namespace {

// The blocks an electrical system read stay with the registry; free them as
// their owners would.
void FreeBlocks(CProp& registry) {
  for (int32_t i = 0; i < registry.count(); ++i)
    if (std::string(registry.nameAt(i)).rfind("ICP ", 0) == 0)
      FreeIcpTable(*static_cast<IcpTableHeader*>(registry.objectAt(i)));
  for (int32_t i = 0; i < registry.count(); ++i)
    if (std::string(registry.nameAt(i)).rfind("ICP ", 0) != 0) std::free(registry.objectAt(i));
}

// The wired aircraft network on ground power, settled.
std::unique_ptr<CElectricalSystem> OnGroundPower(CProp& registry) {
  auto system = std::make_unique<CElectricalSystem>(&registry);
  electricTypeOutputs& o = system->block()->out;
  o.K7.State = o.K8.State = o.K3.State = o.K4.State = o.K21.State = o.K9.State = 1;
  o.acA.K3a.State = o.acB.K3a.State = o.acC.K3a.State = 1;
  o.acA.K1a.State = o.acB.K1a.State = o.acC.K1a.State = 2;
  for (int i = 0; i < 100; ++i) system->SolveNetwork();
  return system;
}

// One solve of the network by the plain solver, the work the electrical
// system once did on every one of its N passes per tick.
void BM_ElectricalSolveNetworkPlain(benchmark::State& state) {
  CProp registry;
  auto system = OnGroundPower(registry);
  CNetworkSolver solver;
  solver.ambient_temperature_degc = 20.0;
  for (auto _ : state) {
    solver.Solve(system->graph());
    benchmark::DoNotOptimize(system->block()->out.LeftMainBus.Voltage);
  }
  system.reset();
  FreeBlocks(registry);
}
BENCHMARK(BM_ElectricalSolveNetworkPlain);

// The same network solved as the electrical system solves it: once settled,
// only the loads and temperatures move.
void BM_ElectricalSolveNetwork(benchmark::State& state) {
  CProp registry;
  auto system = OnGroundPower(registry);
  for (auto _ : state) {
    system->SolveNetwork();
    benchmark::DoNotOptimize(system->block()->out.LeftMainBus.Voltage);
  }
  system.reset();
  FreeBlocks(registry);
}
BENCHMARK(BM_ElectricalSolveNetwork);

// Whole electrical passes on batteries alone, the ground unit sent away: the
// batteries drain, so their side of the network never settles.
void BM_ElectricalPassOnBatteries(benchmark::State& state) {
  CProp registry;
  auto system = std::make_unique<CElectricalSystem>(&registry);
  system->block()->gpuRequested = 0;
  for (int i = 0; i < 4000; ++i) system->Update();
  for (auto _ : state) {
    system->Update();
    benchmark::DoNotOptimize(system->block()->out.LeftMainBus.Voltage);
  }
  system.reset();
  FreeBlocks(registry);
}
BENCHMARK(BM_ElectricalPassOnBatteries);

// Whole electrical passes on the landing roll: ground power away, both
// engines' generators carry the buses while the engines and propellers run
// down from approach power towards ground idle and the aircraft slows from
// 110 kt, so the sources' voltages move on every pass and the network never
// settles. The aircraft then rolls for 20 s and starts again.
// Budget: 10 us a pass (the system runs on every pass of the module's 8 ms
// tick); a row over budget ends with an error that says so.
void BM_ElectricalPassOnLandingRoll(benchmark::State& state) {
  constexpr double kBudget_us = 10.0;
  constexpr int kRollPasses = 2500;  // 20 s of 8 ms passes
  CProp registry;
  auto system = std::make_unique<CElectricalSystem>(&registry);
  FADECSystemData& fadec = *GetFADECSystemData(&registry);
  FDESystemData& fde = *GetFDESystemData(&registry);
  PSEUSystemData& pseu = *GetPSEUSystemData(&registry);
  ElectricalSystemData& block = *system->block();
  const auto roll = [&](int pass) {
    const double f = static_cast<double>(pass % kRollPasses) / kRollPasses;  // 0..1 along the roll
    for (FADEC_engines_type& engine : fadec.FADEC_engines) {
      engine.sensors.Nh = 82.0 - 16.0 * f;
      engine.sensors.NL = 90.0 - 20.0 * f;
      engine.sensors.prop_rpm = static_cast<int16_t>(1020.0 - 360.0 * f);
    }
    fde.GS = 110.0 * (1.0 - f) + 5.0;
    fde.flightInstrumentData.IAS_kt = fde.GS;
    pseu.outputs.WOW = 1;
  };
  roll(0);
  block.control.dcExtPower = block.control.acExtPower = 0;
  block.gpuRequested = 0;
  for (int i = 0; i < 4000; ++i) system->Update();
  const double gen1 = block.out.dcGen1.Voltage, gen2 = block.out.dcGen2.Voltage;
  if (!(gen1 > 26 && gen1 < 31 && gen2 > 26 && gen2 < 31 && block.out.LeftMainBus.Voltage > 26)) {
    state.SkipWithError("the generators did not come on line");
    system.reset();
    FreeBlocks(registry);
    return;
  }
  int pass = 0;
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  for (auto _ : state) {
    roll(pass++);
    system->Update();
    benchmark::DoNotOptimize(block.out.LeftMainBus.Voltage);
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  const double pass_us = ((t1.tv_sec - t0.tv_sec) * 1e6 + (t1.tv_nsec - t0.tv_nsec) * 1e-3) / pass;
  const double swept = static_cast<double>(system->solver().swept_islands());
  const double settled = static_cast<double>(system->solver().settled_islands());
  state.counters["islands_settled"] = swept + settled > 0 ? settled / (swept + settled) : 0.0;
  // Of the islands solved, those solved by their linear map, and the maps
  // worked out, per pass.
  state.counters["islands_mapped"] = swept > 0 ? static_cast<double>(system->solver().mapped_islands()) / swept : 0.0;
  state.counters["maps_per_pass"] = static_cast<double>(system->solver().maps_built()) / (pass + 4000);
  state.counters["islands_twinned"] = swept > 0 ? static_cast<double>(system->solver().twinned_islands()) / swept : 0.0;
  // Those whose links all conduct, swept by their summed shares.
  state.counters["islands_factored"] =
      swept > 0 ? static_cast<double>(system->solver().factored_islands()) / swept : 0.0;
  state.counters["bus_v"] = block.out.LeftMainBus.Voltage;
  state.counters["pass_us"] = pass_us;
  system.reset();
  FreeBlocks(registry);
  if (pass_us > kBudget_us) {
    char text[192];
    std::snprintf(text, sizeof text,
                  "over budget: %.1f us a pass (budget %.0f), %.2f of islands settled, %.2f of the rest mapped, "
                  "%.2f twinned, %.3f maps worked out a pass",
                  pass_us, kBudget_us, state.counters["islands_settled"].value,
                  state.counters["islands_mapped"].value, state.counters["islands_twinned"].value,
                  state.counters["maps_per_pass"].value);
    state.SkipWithError(text);
  }
}
// A fixed count, eight rolls, so that the budget is checked on the whole run.
BENCHMARK(BM_ElectricalPassOnLandingRoll)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
