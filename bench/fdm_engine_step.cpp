// Cost of one step of the module's turboprop engine model, which runs for
// each engine 125 times per simulated second: spools, power, fuel flow and
// drain, ITT and the hand-over to the propeller. Once burning above idle
// with the throttle moving, once cranking on the starter.
#include <benchmark/benchmark.h>

#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "tests/fdm/TurbopropAircraft.h"

using namespace flightdynamics;

namespace {

void Step(benchmark::State& state, bool burning) {
  FGFDMExec exec;
  exec.Setdt(0.008);
  if (!LoadTurboprop(exec)) {
    state.SkipWithError(exec.GetLoadError().c_str());
    return;
  }
  auto* engine = static_cast<FG2StageTurboprop*>(exec.GetPropulsion()->GetEngine(0));
  engine->SetStarter(!burning);
  if (burning) {
    engine->NH = engine->NHfast = 60;
    engine->NL = engine->NLfast = 30;
    engine->Combustion = true;
  }
  FGTank* tank = exec.GetPropulsion()->GetTank(0);
  long step = 0;
  for (auto _ : state) {
    // Every second the throttle moves, so the spools keep moving, and the
    // tank is refilled, so the engine never runs on a dry tank.
    if (step++ % 125 == 0) {
      exec.GetFCS()->SetThrottlePos(0, (step / 125) % 2 ? 0.9 : 0.1);
      tank->SetContents(3000);
    }
    benchmark::DoNotOptimize(engine->Calculate());
  }
}

void BM_TurbopropStepBurning(benchmark::State& state) { Step(state, true); }
void BM_TurbopropStepCranking(benchmark::State& state) { Step(state, false); }
BENCHMARK(BM_TurbopropStepBurning);
BENCHMARK(BM_TurbopropStepCranking);

}  // namespace
