// Cost of one computing pass of the air data system (both computers, every
// fourth critical pass) and of the attitude and heading reference system
// (both units, every critical pass), with the flight model climbing and
// turning so that the followers, filters and heading steps keep working.
#include <benchmark/benchmark.h>

#include <memory>
#include <type_traits>

#include "avionics/CAHRSSystem.h"
#include "avionics/CAirdataSystem.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "framework/CProp.h"

namespace {

// The blocks both systems read, powered, in flight; freed in reverse.
struct Blocks {
  Blocks() {
    electrics = GetElectricalSystemData(&registry);
    fde = GetFDESystemData(&registry);
    GetPSEUSystemData(&registry);
    GetFlightControlsSystemData(&registry);
    GetInstructorSystemData(&registry);
    GetAntiiceSystemData(&registry);
    GetEFISSystemData(&registry);
    GetSharedCockpitSystemData(&registry);
    electricsCBsType& cb = electrics->CBs;
    for (electricsCBType* c : {&cb.Avionics[7][1], &cb.Avionics[6][1], &cb.LeftDC[10][5], &cb.Avionics[9][1],
                               &cb.Avionics[4][1], &cb.Avionics[10][1], &cb.Avionics[3][1]})
      c->powered = 1;
    fde->environmentalData.QNH_hPa = 1013.25;
    fde->flightInstrumentData.IAS_kt = 200;
  }
  ~Blocks() {
    ReleaseSharedCockpitSystemData(&registry);
    ReleaseEFISSystemData(&registry);
    ReleaseAntiiceSystemData(&registry);
    ReleaseInstructorSystemData(&registry);
    ReleaseFlightControlsSystemData(&registry);
    ReleasePSEUSystemData(&registry);
    ReleaseFDESystemData(&registry);
    ReleaseElectricalSystemData(&registry);
  }
  // Climbing at about 1000 ft/min and turning right at 3 degrees a second
  // (8 ms passes); the airspeed swings between 150 and 250 kt.
  void Advance(long pass) {
    fde->position.altitude_m += 0.04;
    fde->flightInstrumentData.magHeading_rad = 0.0004 * static_cast<double>(pass % 15000);
    fde->position.heading_rad = fde->flightInstrumentData.magHeading_rad;
    fde->flightInstrumentData.IAS_kt = (pass / 500) % 2 ? 250 : 150;
    fde->position.vDown_fps = -16.7;
  }

  CProp registry;
  ElectricalSystemData* electrics;
  FDESystemData* fde;
};

template <class System>
void OnePass(benchmark::State& state) {
  Blocks blocks;
  {
    // Both systems exist, as in the module: each reads the other's block.
    auto air_data = std::make_unique<CAirdataSystem>(&blocks.registry);
    auto ahrs = std::make_unique<CAHRSSystem>(&blocks.registry);
    System* system = nullptr;
    if constexpr (std::is_same_v<System, CAirdataSystem>)
      system = air_data.get();
    else
      system = ahrs.get();
    long pass = 0;
    for (auto _ : state) {
      blocks.Advance(pass++);
      system->Update();
      benchmark::ClobberMemory();
    }
    ahrs.reset();
    air_data.reset();
  }
}

void AirdataPass(benchmark::State& state) { OnePass<CAirdataSystem>(state); }
void AHRSPass(benchmark::State& state) { OnePass<CAHRSSystem>(state); }

}  // namespace

BENCHMARK(AirdataPass);
BENCHMARK(AHRSPass);
