/*
 * Fills the shared set of block pointers that the rest of the module reads through ModuleBlocks().
 * Each getter takes the same registry and its result is stored without a check, so a reader has to
 * test a pointer before using it. GaugeModuleStart hands this work to the base object as a
 * callback that runs before the worker threads start, and GaugeModuleStop empties the set again
 * after deleting that object.
 */
#include "module/ModuleBlocks.h"

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/OilSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/TCASSystemData.h"
#include "blocks/WXRSystemData.h"

namespace {

// Overwrites whatever these fields held, so it belongs at start-up and not in a running cockpit.
// Without an EFIS block it does nothing and the remaining fetches still run.
void WriteDisplayDefaults(EFISSystemData* EFISdata_) {
  if (!EFISdata_) return;
  // Loops over addresses, so the writes land in the block itself and not in copies of the two
  // panels.
  for (EFCPControlsType* panel : {&EFISdata_->EFCP_controls1, &EFISdata_->EFCP_controls2}) {
    panel->PFD_brightness = 0x9000;
    panel->MFD_brightness = 0x9000;
    panel->WXTERR_Brightness = 0xD000;
  }
  EFISdata_->ESCP_controls.ED_Brightness = 0x9000;
  // 144 is 0x90, the high byte of the 0x9000 written above.
  EFISdata_->STBY_.brightness = 144;
}

}  // namespace

void FetchModuleBlocks(CProp* r) {
  // A reference, not a copy: each assignment below changes the shared set directly.
  ModuleBlockPointers& b = ModuleBlocks();
  b.StatesData_ = GetStatesSystemData(r);
  b.electricsData_ = GetElectricalSystemData(r);
  b.airData_ = GetAirdataSystemData(r);
  b.EFISdata_ = GetEFISSystemData(r);
  WriteDisplayDefaults(b.EFISdata_);
  b.fdeData_ = GetFDESystemData(r);
  b.Nav_ = GetNavSystemData(r);
  b.NavData_ = GetNavDataSystemData(r);
  b.FADEC_ = GetFADECSystemData(r);
  b.FMC_ = GetFMCSystemData(r);
  b.PSEU_ = GetPSEUSystemData(r);
  b.Fuel_ = GetFuelSystemData(r);
  b.Oil_ = GetOilSystemData(r);
  b.Hydraulical_ = GetHydraulicalSystemData(r);
  b.CautionWarning_ = GetCautionWarningSystemData(r);
  b.PCU_ = GetPCUSystemData(r);
  b.FlightControls_ = GetFlightControlsSystemData(r);
  b.AHRS_ = GetAHRSSystemData(r);
  b.AFCS_ = GetAFCSSystemData(r);
  b.Fire_ = GetFireSystemData(r);
  b.Antiice_ = GetAntiiceSystemData(r);
  b.Clocks_ = GetClocksSystemData(r);
  b.Stall_ = GetStallSystemData(r);
  b.TCAS_ = GetTCASSystemData(r);
  b.WXR_ = GetWXRSystemData(r);
  b.EGPWS_ = GetEGPWSSystemData(r);
  b.Cabin_ = GetCabinSystemData(r);
  b.FDR_ = GetFDRSystemData(r);
  b.Air_ = GetAirSystemData(r);
  b.Audio_ = GetAudioSystemData(r);
  b.Sound_ = GetSoundSystemData(r);
  b.SharedCockpit_ = GetSharedCockpitSystemData(r);
  b.HGS_ = GetHGSSystemData(r);
}
