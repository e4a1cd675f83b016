#include "systems/CElectricalSystem.h"

#include <algorithm>

#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "systems/ElectricalApu.h"
#include "systems/ElectricalBreakers.h"
#include "systems/ElectricalContactors.h"
#include "systems/ElectricalIndications.h"
#include "systems/ElectricalSourceFaults.h"
#include "systems/ElectricalSources.h"

namespace {

constexpr double kAmbientDegc = 20.0;
// A TRU turns the 115 V of its AC bus into about 28.3 V.
constexpr double kTruRatio = 4.067;
constexpr uint16_t kFullPassPhase = 0;
constexpr uint16_t kLastPhase = 3;

// The DC output a TRU is pulled toward: the best-fed phase of its AC bus
// through that phase's input breaker.
double TruSourceVoltage(const electricsCBType& feed_a, const electricsCBType& feed_b,
                        const electricsCBType& feed_c, const ElectricalElement& bus_a,
                        const ElectricalElement& bus_b, const ElectricalElement& bus_c) {
  return std::max({feed_a.powered * bus_a.Voltage, feed_b.powered * bus_b.Voltage,
                   feed_c.powered * bus_c.Voltage}) /
         kTruRatio;
}

}  // namespace

// The blocks it reads are fetched in a fixed order after its own: the order in
// which blocks are first created is the order they stand in the registry.
CElectricalSystem::CElectricalSystem(CProp* registry)
    : BlockSystem(registry, 0),
      solver_(std::make_unique<NetworkFastSolver>()),
      StatesData_(GetStatesSystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      Antiice_(GetAntiiceSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      Fire_(GetFireSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      Air_(GetAirSystemData(registry)),
      Nav_(GetNavSystemData(registry)),
      Cabin_(GetCabinSystemData(registry)),
      Sound_(GetSoundSystemData(registry)) {
  graph_.Clear();
  if (block_) {
    BuildNetwork();
    // Starting switch positions: batteries, generators and external power on.
    auto& c = block_->control;
    c.batMaster = c.dcExtPower = c.mainBat = c.auxBat = c.stbyBat = 1;
    c.dcGen1 = c.dcGen2 = c.acGen1 = c.acGen2 = 1;
    block_->gpuRequested = 1;
    block_->out.advcau_bright = 255;
    block_->gpuTimer = 0;
  }
  constructed = 1;
}

// The solver goes first; the base then frees both descriptor tables and the block.
CElectricalSystem::~CElectricalSystem() { solver_.reset(); }

void CElectricalSystem::Update() { RunPass(); }

void CElectricalSystem::RunPass() {
  if (!block_) return;
  phase_ = phase_ >= kLastPhase ? kFullPassPhase : static_cast<uint16_t>(phase_ + 1);
  if (phase_ == kFullPassPhase) {
    GatherInputs();
    UpdateSources();
    UpdateContactors();
    UpdateLoads();
    UpdateIndications();
  }
  SolveNetwork();
}

void CElectricalSystem::SolveNetwork() {
  if (use_plain_solver_) {
    plain_solver_.ambient_temperature_degc = kAmbientDegc;
    plain_solver_.Solve(graph_);
  } else {
    solver_->ambient_temperature_degc = kAmbientDegc;
    solver_->Solve(graph_);
  }
  // Taken after the solve, so a TRU follows its breakers one solve late.
  electricTypeOutputs& o = block_->out;
  const electricsCBsType& cb = block_->CBs;
  o.LeftTRU.SourceVoltage = TruSourceVoltage(cb.ACVAR_a[2][2], cb.ACVAR_b[2][2], cb.ACVAR_c[2][2],
                                             o.acA.LeftACBus, o.acB.LeftACBus, o.acC.LeftACBus);
  o.RightTRU.SourceVoltage = TruSourceVoltage(cb.ACVAR_a[2][5], cb.ACVAR_b[2][5], cb.ACVAR_c[2][5],
                                              o.acA.RightACBus, o.acB.RightACBus, o.acC.RightACBus);
}

// Taken once per full pass, before its first step. A block that could not be
// had leaves its inputs at their last values.
void CElectricalSystem::GatherInputs() {
  ElectricalInputs& in = inputs_;
  if (FADEC_) {
    for (int i = 0; i < 2; ++i) {
      const FADEC_engines_type& engine = FADEC_->FADEC_engines[i];
      in.Nh[i] = engine.sensors.Nh;
      in.NL[i] = engine.sensors.NL;
      in.prop_rpm[i] = engine.sensors.prop_rpm;
      in.starter[i] = engine.out.starter;
    }
  }
  if (fdeData_) {
    in.ground_speed_kt = fdeData_->GS;
    in.airspeed_kt = fdeData_->flightInstrumentData.IAS_kt;
    in.left_tank_fuel_lbs = fdeData_->engine_Params[0].fuelQuantity_lbs;
  }
  if (PSEU_) in.on_ground = PSEU_->outputs.WOW != 0;
  if (Fire_) {
    in.apu_fire = Fire_->ApuFireDetected != 0;
    in.apu_bottle_discharged = Fire_->bottles.APU_bottle_discharged != 0;
    in.apu_extinguisher_switch = Fire_->controls.APU_EXTG_SW != 0;
  }
  if (Air_) {
    in.bleed1_on = Air_->controls.bleed1_sw != 0;
    in.bleed2_on = Air_->controls.bleed2_sw != 0;
  }
  if (Cabin_) in.pushback_in_progress = Cabin_->pushBackInProgress != 0;
}

void CElectricalSystem::UpdateSources() {
  StepSources(*block_, inputs_, memory_);
  UpdateApu();
}

void CElectricalSystem::UpdateApu() { StepApu(*block_, inputs_, memory_); }

void CElectricalSystem::UpdateContactors() {
  const bool apu_on_line = block_->out.K26.State != 0 && block_->APU.genMode == 2;
  UpdateSourceFaults();
  StepContactors(*block_, graph_, inputs_.airspeed_kt, apu_on_line);
  UpdateNodeEnables();
}

void CElectricalSystem::UpdateSourceFaults() { StepSourceFaults(*block_, graph_, memory_); }

void CElectricalSystem::UpdateNodeEnables() { StepNodeEnables(*block_, graph_); }

// The two breaker steps alternate on every second call, the power step first,
// so each walks the grids once every four calls.
void CElectricalSystem::UpdateLoads() {
  ElectricalMemory& m = memory_;
  ++m.load_calls;
  if ((m.load_calls ^ m.load_calls_prev) & 2u) {
    m.load_toggle = m.load_toggle ? 0 : 1;
    if (m.load_toggle) {
      UpdateBreakerPower();
      ComputeBreakerSignatures();
    } else {
      SumBreakerLoads();
    }
  }
  m.load_calls_prev = m.load_calls;
  UpdateBusWeights(*block_);
}

void CElectricalSystem::SumBreakerLoads() { ::SumBreakerLoads(block_->CBs); }

void CElectricalSystem::UpdateBreakerPower() { ::UpdateBreakerPower(block_->CBs, block_->out); }

void CElectricalSystem::ComputeBreakerSignatures() { ::ComputeBreakerSignatures(block_->CBs); }

void CElectricalSystem::UpdateIndications() { StepIndications(*block_, memory_); }
