#include "avionics/CAirdataSystem.h"

#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"

CAirdataSystem::CAirdataSystem(CProp* registry)
    : BlockSystem(registry, 4),
      electricsData_(GetElectricalSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      Instructor_(GetInstructorSystemData(registry)),
      Antiice_(GetAntiiceSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      SharedCockpit_(GetSharedCockpitSystemData(registry)) {
  constructed = 1;
}

AirdataInputs CAirdataSystem::GatherInputs() const {
  const electricsCBsType& cb = electricsData_->CBs;
  AirdataInputs in;
  in.is_valve_powered = cb.LeftDC[10][5].powered != 0;
  in.is_adc_powered[0] = cb.Avionics[7][1].powered != 0;
  in.is_adc_powered[1] = cb.Avionics[6][1].powered != 0;
  in.advcau_bright = electricsData_->out.advcau_bright;
  in.adv_test = electricsData_->out.adv_test;
  in.is_on_ground = PSEU_->outputs.WOW != 0 && PSEU_->outputs.unpowered == 0;
  in.altitude_m = fdeData_->position.altitude_m;
  in.ias_kt = fdeData_->flightInstrumentData.IAS_kt;
  in.mach = fdeData_->flightInstrumentData.Mach;
  in.tas_kt = fdeData_->flightInstrumentData.TAS_kt;
  in.oat_degc = fdeData_->environmentalData.OAT_C;
  in.sea_level_pressure_hpa = fdeData_->environmentalData.QNH_hPa;
  in.icing_pitot_left = Antiice_->outputs.icingLevelPitotTubeL;
  in.icing_pitot_right = Antiice_->outputs.icingLevelPitotTubeR;
  in.is_knob_in_hpa = EFISdata_->QNH_HPA_UNITS != 0;
  in.is_setting_synchronised = EFISdata_->QNH_SYNC != 0;
  in.is_shared_cockpit_connected = SharedCockpit_->connected != 0;
  return in;
}

void CAirdataSystem::Update() {
  if (!block_ || !electricsData_ || !PSEU_ || !fdeData_ || !Antiice_ || !EFISdata_ || !SharedCockpit_) return;
  inputs_ = GatherInputs();
  electricsCBsType& cb = electricsData_->CBs;

  SelectSources();
  block_->ADC[0].PowerAvailable = inputs_.is_adc_powered[0];
  cb.Avionics[7][1].load = kAdcLoad;
  ReadSensors(0);
  ComputeADC(0);
  block_->ADC[1].PowerAvailable = inputs_.is_adc_powered[1];
  cb.Avionics[6][1].load = kAdcLoad;
  ReadSensors(1);
  ComputeADC(1);
  block_->output_WarningTone = (block_->ADC[0].outputs.overspeed || block_->ADC[1].outputs.overspeed) ? 1 : 0;
}

void CAirdataSystem::SelectSources() {
  const IsolationValveResult valve = StepIsolationValve(*block_, cross_side_, inputs_);
  electricsData_->CBs.LeftDC[10][5].load = valve.load;
  is_cross_side_ = valve.is_cross_side;
}

void CAirdataSystem::ReadSensors(int side) { ReadAirdataSensors(block_->ADC[side].sensors, side_[side], inputs_); }

void CAirdataSystem::ComputeADC(int side) {
  airdataDataADCType& adc = block_->ADC[side];
  AirdataSources src = cross_side_;
  if (!is_cross_side_) {
    src.ias_kt = adc.sensors.IAS;
    src.pressure_altitude_ft = adc.sensors.pressureAltitude;
    src.mach = adc.sensors.Mach;
    src.tas_kt = adc.sensors.TAS;
  }
  const uint8_t test_switch = block_->controls_Operational_Test_Switch;
  StepAirDataComputer(adc, block_->ADC[1 - side], side, side_[side], src, test_switch, inputs_);
}
