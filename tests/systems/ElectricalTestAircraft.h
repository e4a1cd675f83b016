#pragma once
#include <memory>

#include "blocks/CabinSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "framework/CProp.h"
#include "systems/CElectricalSystem.h"
#include "tests/support/BlockCleanup.h"

// The electrical system from its constructed defaults with the blocks it
// reads, parked on the ground with fuel in the left tank and the engines
// stopped.
struct ElectricalTestAircraft {
  ElectricalTestAircraft() {
    fadec = GetFADECSystemData(&registry);
    fde = GetFDESystemData(&registry);
    fire = GetFireSystemData(&registry);
    pseu = GetPSEUSystemData(&registry);
    cabin = GetCabinSystemData(&registry);
    pseu->outputs.WOW = 1;
    fde->engine_Params[0].fuelQuantity_lbs = 2000;
    system = std::make_unique<CElectricalSystem>(&registry);
    d = system->block();
  }
  ~ElectricalTestAircraft() {
    system.reset();
    ReleaseAllBlocks(registry);
  }
  ElectricalTestAircraft(const ElectricalTestAircraft&) = delete;
  ElectricalTestAircraft& operator=(const ElectricalTestAircraft&) = delete;

  CProp registry;
  FADECSystemData* fadec = nullptr;
  FDESystemData* fde = nullptr;
  FireSystemData* fire = nullptr;
  PSEUSystemData* pseu = nullptr;
  CabinSystemData* cabin = nullptr;
  std::unique_ptr<CElectricalSystem> system;
  ElectricalSystemData* d = nullptr;
};
