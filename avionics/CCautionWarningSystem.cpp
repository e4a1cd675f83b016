#include "avionics/CCautionWarningSystem.h"

#include "avionics/CautionWarningLights.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/OilSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"

namespace {
// The panel's two breakers, cells 12 and 13 of this DC row.
constexpr int kPanelBreakerRow = 4;
constexpr int kPanelBreakerCells[2] = {12, 13};
constexpr uint8_t kLampTestPosition = 2;
}  // namespace

CCautionWarningSystem::CCautionWarningSystem(CProp* registry)
    : BlockSystem(registry, 16),
      electricsData_(GetElectricalSystemData(registry)),
      Hydraulical_(GetHydraulicalSystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      EGPWS_(GetEGPWSSystemData(registry)),
      Stall_(GetStallSystemData(registry)),
      Fuel_(GetFuelSystemData(registry)),
      FDR_(GetFDRSystemData(registry)),
      Antiice_(GetAntiiceSystemData(registry)),
      Fire_(GetFireSystemData(registry)),
      Cabin_(GetCabinSystemData(registry)),
      Air_(GetAirSystemData(registry)),
      PCU_(GetPCUSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      Oil_(GetOilSystemData(registry)) {
  constructed = 1;
}

void CCautionWarningSystem::EvaluateLightConditions() {
  const CautionLightSources sources{*electricsData_, *Hydraulical_, *FADEC_,  *PSEU_,    *PCU_,   *FlightControls_,
                                    *airData_,      *EGPWS_,      *Stall_,  *Fuel_,    *FDR_,   *Antiice_,
                                    *Fire_,         *Cabin_,      *Air_,    *EFISdata_, *Oil_};
  ::EvaluateLightConditions(sources, block_->ins_);
}

void CCautionWarningSystem::Update() {
  if (!block_ || !electricsData_ || !Hydraulical_ || !FADEC_ || !PSEU_ || !FlightControls_ || !airData_ || !EGPWS_ ||
      !Stall_ || !Fuel_ || !FDR_ || !Antiice_ || !Fire_ || !Cabin_ || !Air_ || !PCU_ || !EFISdata_ || !Oil_)
    return;
  EvaluateLightConditions();

  auto& row = electricsData_->CBs.RightDC[kPanelBreakerRow];
  CautionPanelInputs in;
  in.is_powered = row[kPanelBreakerCells[0]].powered != 0 || row[kPanelBreakerCells[1]].powered != 0;
  // The draw follows the lights lit by the previous update.
  const uint8_t load = CautionPanelLoad(block_->lit_count);
  for (int cell : kPanelBreakerCells) row[cell].load = load;
  in.is_lamp_test = electricsData_->control.lightstest_sw == kLampTestPosition;
  in.brightness = electricsData_->out.advcau_bright;
  in.is_advisory_test = electricsData_->out.adv_test != 0;
  StepCautionPanel(*block_, panel_, in);
}
