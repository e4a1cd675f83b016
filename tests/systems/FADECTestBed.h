#pragma once
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/OilSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "systems/CFADECSystem.h"
#include "tests/systems/SystemTestBed.h"

// The blocks the FADEC reads, set to a running engine: breakers powered, the
// flight model's engine at 70 % NH with its propeller at 1000 rpm, oil
// pressure, fuel in both tanks and the NH limit as the limit step leaves it.
// Lever angle and position are set directly (outside lever control).
class FADECTestBed : public SystemTestBed<CFADECSystem> {
 public:
  FADECTestBed() {
    fde_->modelLoaded = 1;
    fadec_->QTGEngineControl = 1;
    for (int i = 0; i < 2; ++i) {
      PowerBreakers(i, true);
      FDEEngineParamsData& p = fde_->engine_Params[i];
      p.NH_pct = 70;
      p.NHfast_pct = 70;
      p.idleNH_pct = 60;
      p.NHspan_pct = 40;
      p.propRPM = 1000;
      p.FF_pph = 500;
      p.ITT_C = 600;
      oil_->outs_.oil_pressure_psi[i] = 60;
      fuel_->systems[i].FuelQuantity_Kgs = 1000;
      fuel_->systems[i].engineRunning = 1;
      fadec_->FADEC_engines[i].limits.Nh_limit = 98.85;
      fadec_->FADEC_engines[i].CL_in_pos = 4;
      fadec_->FADEC_engines[i].PL_in_dgr = 35;
    }
  }

  void PowerBreakers(int engine, bool on) {
    electrics_->CBs.LeftDC[4][9 + engine].powered = on;
    electrics_->CBs.RightDC[4][9 + engine].powered = on;
  }
  FADEC_engines_type& Engine(int i) { return fadec_->FADEC_engines[i]; }

  FADECSystemData* fadec_ = system_->block();
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  ElectricalSystemData* electrics_ = GetElectricalSystemData(&registry_);
  OilSystemData* oil_ = GetOilSystemData(&registry_);
  FuelSystemData* fuel_ = GetFuelSystemData(&registry_);
  FireSystemData* fire_ = GetFireSystemData(&registry_);
  AntiiceSystemData* antiice_ = GetAntiiceSystemData(&registry_);
  PCUSystemData* pcu_ = GetPCUSystemData(&registry_);
  PSEUSystemData* pseu_ = GetPSEUSystemData(&registry_);
  FlightControlsSystemData* flight_controls_ = GetFlightControlsSystemData(&registry_);
  AirdataSystemData* airdata_ = GetAirdataSystemData(&registry_);
  SoundSystemData* sound_ = GetSoundSystemData(&registry_);
  SharedCockpitSystemData* shared_cockpit_ = GetSharedCockpitSystemData(&registry_);
};
