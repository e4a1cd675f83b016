// Cost of one step of the dynamics core at the module's 8 ms rate: the
// atmosphere, gravity, the fourth-order integration of the rigid body and the
// derived air data, with forces held as the airframe models will hand them over.
#include <benchmark/benchmark.h>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/models/FGPropagate.h"

using namespace flightdynamics;

namespace {

void BM_FdmRun(benchmark::State& state) {
  FGFDMExec exec;
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetLatitudeRadIC(0.834);
  ic.SetLongitudeRadIC(0.227);
  ic.SetAltitudeASLFtIC(10000);
  ic.SetThetaDegIC(2.5);
  ic.SetPsiDegIC(340);
  ic.SetUBodyFpsIC(400);
  exec.GetState()->Initialize(&ic);
  // About 29 t: 2000 slugs; lift balancing the weight.
  exec.SetMassProperties(2000.0, FGMatrix33(3.0e5, 0, -1.0e4, 0, 6.0e5, 0, -1.0e4, 0, 8.5e5));
  exec.SetForcesAndMoments(FGColumnVector3(500, 0, -64000), FGColumnVector3(10, 200, -5));
  exec.Setdt(0.008);
  for (auto _ : state) {
    exec.Run();
    benchmark::DoNotOptimize(exec.GetPropagate()->GetLocation());
  }
}
BENCHMARK(BM_FdmRun);

}  // namespace
