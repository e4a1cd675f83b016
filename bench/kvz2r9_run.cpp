// Cost of one full step of the project's aircraft KVZ2R9 at the module's
// 8 ms rate, as the bridge runs it: two turboprop engines on their
// propellers (2-D coefficient tables), the flight-control channels, the
// aerodynamic functions, eleven contact units and the integration. Once
// standing at idle, once climbing at 900 rpm.
#include <benchmark/benchmark.h>

#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "tests/fdm/KVZ2R9Aircraft.h"

using namespace flightdynamics;

namespace {

void Run(benchmark::State& state, bool flying) {
  FGFDMExec exec;
  NeutralBridgeInputs bridge;
  bridge.Tie(*exec.GetPropertyManager());
  exec.Setdt(0.008);
  if (!LoadKVZ2R9(exec)) {
    state.SkipWithError(exec.GetLoadError().c_str());
    return;
  }
  exec.Run();
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetLatitudeRadIC(0.834);
  ic.SetLongitudeRadIC(0.227);
  ic.SetAltitudeASLFtIC(flying ? 5000.0 : (exec.GetMassBalance()->GetXYZcg(3) + 30.0) / 12.0 + 0.02);
  ic.SetUBodyFpsIC(flying ? 300.0 : 0.0);
  exec.GetState()->Initialize(&ic);
  for (int e = 0; e < 2; ++e) {
    auto* engine = static_cast<FG2StageTurboprop*>(exec.GetPropulsion()->GetEngine(e));
    auto* prop = static_cast<FGPropeller*>(engine->GetThruster());
    engine->Combustion = true;
    engine->NH = engine->NHfast = flying ? 85.0 : 60.0;
    prop->RPM = flying ? 900.0 : 800.0;
    prop->Pitch = prop->ActualPitch = flying ? 40.0 : 4.0;
    exec.GetFCS()->SetThrottleCmd(e, flying ? 0.6 : 0.0);
  }
  for (int i = 0; i < 500; ++i) exec.Run();
  for (auto _ : state) {
    exec.Run();
    benchmark::DoNotOptimize(exec.GetPropagate()->GetLocation());
  }
  bridge.Untie(*exec.GetPropertyManager());
}

void BM_KVZ2R9RunAtIdle(benchmark::State& state) { Run(state, false); }
void BM_KVZ2R9RunClimbing(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_KVZ2R9RunAtIdle);
BENCHMARK(BM_KVZ2R9RunClimbing);

}  // namespace
