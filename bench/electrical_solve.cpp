#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/CProp.h"
#include "framework/IcpTable.h"
#include "systems/CElectricalSystem.h"

namespace {

// One solve of the wired aircraft network on ground power, the work the
// electrical system does on every one of its N passes per tick.
void BM_ElectricalSolveNetwork(benchmark::State& state) {
  CProp registry;
  auto system = std::make_unique<CElectricalSystem>(&registry);
  electricTypeOutputs& o = system->block()->out;
  o.K7.State = o.K8.State = o.K3.State = o.K4.State = o.K21.State = o.K9.State = 1;
  o.acA.K3a.State = o.acB.K3a.State = o.acC.K3a.State = 1;
  o.acA.K1a.State = o.acB.K1a.State = o.acC.K1a.State = 2;
  for (int i = 0; i < 100; ++i) system->SolveNetwork();

  for (auto _ : state) {
    system->SolveNetwork();
    benchmark::DoNotOptimize(o.LeftMainBus.Voltage);
  }

  system.reset();
  // The blocks it read stay with the registry; free them as their owners would.
  for (int32_t i = 0; i < registry.count(); ++i)
    if (std::string(registry.nameAt(i)).rfind("ICP ", 0) == 0)
      FreeIcpTable(*static_cast<IcpTableHeader*>(registry.objectAt(i)));
  for (int32_t i = 0; i < registry.count(); ++i)
    if (std::string(registry.nameAt(i)).rfind("ICP ", 0) != 0) std::free(registry.objectAt(i));
}
BENCHMARK(BM_ElectricalSolveNetwork);

}  // namespace
