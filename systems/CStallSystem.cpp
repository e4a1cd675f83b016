#include "systems/CStallSystem.h"

#include <atomic>

#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/AtomicBytes.h"

namespace {

constexpr uint8_t kModuleLoad = 25;  // of the breaker rating

}  // namespace

CStallSystem::CStallSystem(CProp* registry)
    : BlockSystem(registry, 8),
      StatesData_(GetStatesSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      Nav_(GetNavSystemData(registry)),
      Antiice_(GetAntiiceSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)) {
  constructed = 1;
}

void CStallSystem::Update() { Step(); }

StallInputs CStallSystem::GatherInputs() const {
  const electricsCBsType& cb = electricsData_->CBs;
  StallInputs in;
  in.is_pusher1_powered = cb.Avionics[6][10].powered != 0;
  in.is_pusher2_powered = cb.Avionics[1][10].powered != 0;
  in.is_ice_detection_powered = cb.ACVAR_a[6][1].powered != 0 || cb.ACVAR_a[6][4].powered != 0;
  for (int i = 0; i < 2; ++i) {
    in.is_adc_failed[i] = airData_->ADC[i].outputs.invalid != 0;
    in.adc_ias_kt[i] = airData_->ADC[i].outputs.IAS;
    in.torque_pct[i] = fdeData_->engine_Params[i].torqueFiltered_pct;
  }
  const FCU_data_type& fcu = FlightControls_->FCU;
  in.flap_angle_left_dgr = fcu.FlapAngleL_dgr;
  in.is_flap_left_valid = fcu.FlapIndL_valid != 0;
  in.flap_angle_right_dgr = fcu.FlapAngleR_dgr;
  in.is_flap_right_valid = fcu.FlapIndR_valid != 0;
  in.radio_altitude_ft = Nav_->RadioAltimeters[0].altitude;
  in.is_aoa_heater_left_on = Antiice_->outputs.AoaHeaterOnLeft != 0;
  in.is_aoa_heater_right_on = Antiice_->outputs.AoaHeaterOnRight != 0;
  in.icing_alpha_left = Antiice_->outputs.icingLevelAlphaSensorL;
  in.icing_alpha_right = Antiice_->outputs.icingLevelAlphaSensorR;
  in.icing_ambient = Antiice_->outputs.icingLevelAmbient;
  in.alpha_rad = fdeData_->flightInstrumentData.alpha_rad;
  in.weight_lbs = fdeData_->aircraftWeight_lbs;
  in.is_repositioning = AtomicLoad(fdeData_->commendReposition) != 0;
  in.is_weight_on_wheels = PSEU_->outputs.WOW != 0;
  in.advcau_bright = electricsData_->out.advcau_bright;
  in.adv_test = electricsData_->out.adv_test;
  return in;
}

void CStallSystem::Step() {
  if (!block_ || !StatesData_ || !electricsData_ || !fdeData_ || !FlightControls_ || !airData_ || !Nav_ ||
      !Antiice_ || !PSEU_)
    return;
  // Module power.
  electricsCBsType& cb = electricsData_->CBs;
  block_->SPM[0].powered = cb.Avionics[2][6].powered != 0;
  cb.Avionics[2][6].load = kModuleLoad;
  block_->SPM[1].powered = cb.Avionics[5][6].powered != 0;
  cb.Avionics[5][6].load = kModuleLoad;

  inputs_ = GatherInputs();
  UpdateComputers();
  UpdateStatusLights();
  RunSelfTest();
}

void CStallSystem::UpdateComputers() { StepStallComputers(*block_, state_, inputs_); }

void CStallSystem::UpdateStatusLights() { StepStallStatusLights(*block_, inputs_); }

void CStallSystem::RunSelfTest() {
  const StallRadioAltimeterTests tests = StepStallSelfTest(*block_, state_);
  // Each flag is written once with its final value, so the radio altimeters
  // never see the cleared state in the middle of a test.
  for (int i = 0; i < 2; ++i)
    std::atomic_ref<uint8_t>(Nav_->RadioAltimeters[i].test_request).store(tests.is_requested[i] ? 1 : 0);
}
