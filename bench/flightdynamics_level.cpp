// Cost of one full step of the level-flight test aircraft, written in the
// format's usual style: coefficients on aero/qbar-area with rate damping on
// aero/bi2vel, aero/ci2vel and the air-relative rates, a pid altitude hold,
// three contact units in the air, external thrust. Trimmed at 5000 ft and
// 200 ft/s, then flown at the module's 8 ms rate.
#include <benchmark/benchmark.h>

#include "tests/flightdynamics/LevelFixture.h"

using namespace flightdynamics;

namespace {

void BM_LevelRunInFlight(benchmark::State& state) {
  FGFDMExec exec;
  if (!LoadLevel(exec)) {
    state.SkipWithError(exec.GetLoadError().c_str());
    return;
  }
  TrimLevel(exec, 5000.0, 200.0);
  exec.Setdt(0.008);
  for (int i = 0; i < 500; ++i) exec.Run();
  for (auto _ : state) {
    exec.Run();
    benchmark::DoNotOptimize(exec.GetPropagate()->GetLocation());
  }
}
BENCHMARK(BM_LevelRunInFlight);

}  // namespace
