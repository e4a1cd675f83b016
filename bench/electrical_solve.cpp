#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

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

}  // namespace
