// Cost of one full step of the test aircraft at the module's 8 ms rate:
// flight controls with their channels, two engines, mass balance,
// aerodynamics, eleven contact units, external forces, the sum, the
// integration and the air data. Once standing on its wheels, once flying.
#include <benchmark/benchmark.h>

#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "tests/flightdynamics/TwinFixture.h"

using namespace flightdynamics;

namespace {

void Run(benchmark::State& state, double altitude_ft, double speed_fps) {
  FGFDMExec exec;
  if (!LoadTwin(exec)) {
    state.SkipWithError(exec.GetLoadError().c_str());
    return;
  }
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetLatitudeRadIC(0.834);
  ic.SetLongitudeRadIC(0.227);
  ic.SetAltitudeASLFtIC(altitude_ft);
  ic.SetUBodyFpsIC(speed_fps);
  exec.GetState()->Initialize(&ic);
  exec.Setdt(0.008);
  exec.GetFCS()->SetThrottleCmd(-1, 0.6);
  exec.GetFCS()->SetDeCmd(0.05);
  for (int i = 0; i < 500; ++i) exec.Run();  // settled on the struts, or flying
  for (auto _ : state) {
    exec.Run();
    benchmark::DoNotOptimize(exec.GetPropagate()->GetLocation());
  }
}

void BM_TwinRunOnTheGround(benchmark::State& state) { Run(state, 6.8, 0.0); }
void BM_TwinRunInFlight(benchmark::State& state) { Run(state, 10000.0, 400.0); }
BENCHMARK(BM_TwinRunOnTheGround);
BENCHMARK(BM_TwinRunInFlight);

}  // namespace
