#pragma once
// The automatic flight control system with every block it reads: both
// modules powered, level flight on good sensors, NAV 1 and NAV 2 tuned to
// VORs at full-scale deviation, the autopilot off.
#include <gtest/gtest.h>

#include "avionics/AFCSButtons.h"
#include "avionics/CAFCSSystem.h"
#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace afcs_test {

using namespace afcs;

inline constexpr double kRadPerDeg = 1.0 / 57.29577951308232;
inline constexpr uint16_t kVor = 0x0001, kLoc = 0x0010, kGsKind = 0x0020, kFms = 0x0080;

struct AFCSBench {
  AFCSBench() : bed("CAFCSSystem") {
    nav = GetNavSystemData(&bed.registry);
    fmc = GetFMCSystemData(&bed.registry);
    hgs = GetHGSSystemData(&bed.registry);
    SetModulePower(0, true);
    SetModulePower(1, true);
    bed.SetBreakerPowered("electricsData_->CBs.LeftDC[8]", 5, true);  // autopilot servos
    bed.SetAdvisoryLights(200, 0);
    bed.SetOnGround(false);
    bed.fde->commendReposition = 0;
    for (auto& unit : bed.ahrs->AHRS) unit.outputs.att_Valid = unit.outputs.hdg_Valid = unit.outputs.vSpeed_Valid = 1;
    for (auto& adc : bed.air_data->ADC) {
      adc.outputs.invalid = 0;
      adc.outputs.altitude = 10000.0;
      adc.outputs.IAS = 180.0;
    }
    SetAttitude(0.0, 0.0);
    SetHeading(90.0);
    bed.efis->PFD1_.NAVSource = NavSystem_NAVSOURCE_NAV1;
    bed.efis->PFD2_.NAVSource = NavSystem_NAVSOURCE_NAV2;
    bed.efis->PFD2_.adcSource = bed.efis->PFD2_.ahrsSource = 1;
    bed.efis->bugs.HDG_L_bug = bed.efis->bugs.HDG_R_bug = 90;
    for (int k = 0; k < NavSystemData::kSourceCount; ++k) nav->NavSources[k].slot_index = static_cast<uint8_t>(k);
    for (int k : {NavSystem_NAVSOURCE_NAV1, NavSystem_NAVSOURCE_NAV2}) {
      NavSourceType& s = nav->NavSources[k];
      s.navsource_type = kVor;
      s.needle_avail = 1;
      s.needle = 1.0;
    }
  }
  ~AFCSBench() {
    bed.system.reset();
    ReleaseNavSystemData(&bed.registry);
    ReleaseFMCSystemData(&bed.registry);
    ReleaseHGSSystemData(&bed.registry);
  }

  // One pass of the system (it runs on every fourth call of its slot).
  void Pass(int n = 1) { bed.RunPasses(4 * n); }
  // A momentary panel button: pressed for one pass, then released for one.
  void Press(uint8_t code) {
    afcs().inputs.mode_button = code;
    Pass();
    afcs().inputs.mode_button = 0;
    Pass();
  }
  void SetModulePower(int i, bool on) {
    bed.SetBreakerPowered(i == 0 ? "electricsData_->CBs.Avionics[7]" : "electricsData_->CBs.Avionics[6]", 7, on);
  }
  // Both attitude units; degrees, pitch positive nose down, bank positive left wing down.
  void SetAttitude(double pitch, double bank) {
    for (auto& unit : bed.ahrs->AHRS) {
      unit.outputs.Pitch_rad = pitch * kRadPerDeg;
      unit.outputs.Bank_rad = bank * kRadPerDeg;
    }
  }
  void SetHeading(double deg) {
    for (auto& unit : bed.ahrs->AHRS) unit.outputs.MHDG_rad = deg * kRadPerDeg;
  }
  void SetVerticalSpeed(double fpm) {
    for (auto& unit : bed.ahrs->AHRS) unit.outputs.vSpeed = fpm;
  }
  void SetAltitude(double ft) {
    for (auto& adc : bed.air_data->ADC) adc.outputs.altitude = ft;
  }
  void SetAirspeed(double kt) {
    for (auto& adc : bed.air_data->ADC) adc.outputs.IAS = kt;
  }
  // The autopilot and its yaw damper engaged as the engagement step leaves them.
  void Engage() { afcs().outputs.AP_engaged = afcs().outputs.YD_engaged = 3; }
  // Both PFDs on the same source slot, both modules reading it.
  NavSourceType& UseSource(int slot) {
    bed.efis->PFD1_.NAVSource = bed.efis->PFD2_.NAVSource = static_cast<uint8_t>(slot);
    return nav->NavSources[slot];
  }
  NavSourceType& Localizer(bool back_course = false) {
    NavSourceType& s = UseSource(NavSystem_NAVSOURCE_NAV1);
    s.navsource_type = kLoc | kGsKind;
    s.bc_avail = back_course ? 1 : 0;
    return s;
  }
  // FMS 1 steering with the vertical path available.
  NavSourceType& FmsSource() {
    NavSourceType& s = UseSource(7);
    s.navsource_type = kFms;
    s.needle_avail = 1;
    s.needle = 0.5;
    s.gs_avail = s.gs_in_range = 1;
    s.gs_needle = 0.0;
    fmc->FMC[0].vnav.path_state = 2;
    return s;
  }

  AFCSSystemData& afcs() { return *bed.system->block(); }
  FGMType& fgm(int i = 0) { return afcs().FGM[i]; }

  AvionicsTestBed<CAFCSSystem> bed;
  NavSystemData* nav;
  FMCSystemData* fmc;
  HGSSystemData* hgs;
};

}  // namespace afcs_test
