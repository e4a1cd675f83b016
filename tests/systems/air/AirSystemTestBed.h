#pragma once
#include <memory>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "framework/CProp.h"
#include "systems/air/AirNode.h"
#include "systems/air/CAirSystem.h"
#include "tests/support/BlockCleanup.h"

// The air system on the calling thread, over zero-filled blocks of the
// systems it reads: electrical breakers, weight on wheels, the flight's
// altitude and outside temperature, the power levers and boot air.
class AirSystemTestBed {
 public:
  AirSystemTestBed()
      : electrics(GetElectricalSystemData(&registry)),
        pseu(GetPSEUSystemData(&registry)),
        fde(GetFDESystemData(&registry)),
        fadec(GetFADECSystemData(&registry)),
        antiice(GetAntiiceSystemData(&registry)),
        ahrs(GetAHRSSystemData(&registry)),
        system(std::make_unique<CAirSystem>(&registry)),
        air(*system->block()) {}
  ~AirSystemTestBed() {
    system.reset();
    ReleaseAllBlocks(registry);
  }
  AirSystemTestBed(const AirSystemTestBed&) = delete;
  AirSystemTestBed& operator=(const AirSystemTestBed&) = delete;

  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system->Update();
  }
  // Update calls at the normal rate: 125 a second.
  void RunFor(double seconds) { RunPasses(static_cast<int>(seconds * 125.0)); }

  AirNode& Node(int index) { return air.airSystem.nodes[index]; }

  void PowerIndications(bool on) { electrics->CBs.LeftDC[4][3].powered = on ? 1 : 0; }
  void SetFlight(double altitude_ft, double oat_degc, bool on_ground) {
    fde->position.altitude_m = altitude_ft / 3.2808399;
    fde->environmentalData.OAT_C = oat_degc;
    pseu->outputs.WOW = on_ground ? 1 : 0;
  }
  void SetPowerLevers(double angle_dgr) {
    fadec->FADEC_engines[0].PL_in_dgr = angle_dgr;
    fadec->FADEC_engines[1].PL_in_dgr = angle_dgr;
  }

  // Both engines running at the given NH with bleeds on and both packs in
  // automatic with their breakers powered; the aircraft's vertical speed.
  void RunEngines(double nh_pct, double vertical_speed_ftmin = 0) {
    for (int e = 0; e < 2; ++e) {
      fadec->FADEC_engines[e].sensors.Nh = nh_pct;
      fadec->FADEC_engines[e].sensors.NL = nh_pct;
      fadec->FADEC_engines[e].sensors.ITT = 450;
      fde->engine_Params[e].NH_pct = nh_pct;
      ahrs->AHRS[e].outputs.vSpeed = vertical_speed_ftmin;
    }
    air.controls.bleed1_sw = air.controls.bleed2_sw = 1;
    electrics->CBs.LeftDC[7][2].powered = 1;
    electrics->CBs.RightDC[6][16].powered = 1;
  }

  CProp registry;
  ElectricalSystemData* electrics;
  PSEUSystemData* pseu;
  FDESystemData* fde;
  FADECSystemData* fadec;
  AntiiceSystemData* antiice;
  AHRSSystemData* ahrs;
  std::unique_ptr<CAirSystem> system;
  AirSystemData& air;
};
