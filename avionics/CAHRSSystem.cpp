#include "avionics/CAHRSSystem.h"

#include "blocks/AirdataSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "framework/AtomicBytes.h"

namespace {

constexpr uint8_t kUnitLoad[2] = {76, 63};

// Momentary switches are written by the host's thread; taking and clearing
// them in one step loses no press that lands during a pass.

}  // namespace

CAHRSSystem::CAHRSSystem(CProp* registry)
    : BlockSystem(registry, 0),
      electricsData_(GetElectricalSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)) {
  if (block_) {
    // The hold-up starts full, so a unit that never gets power turns invalid
    // 255 passes after start; until its first pass it reads valid.
    for (AHRSUnitType& unit : block_->AHRS) {
      unit.powerHoldup = 255;
      unit.outputs.att_Valid = unit.outputs.hdg_Valid = unit.outputs.vSpeed_Valid = 1;
    }
  }
  constructed = 1;
}

AHRSInputs CAHRSSystem::GatherInputs() const {
  const electricsCBsType& cb = electricsData_->CBs;
  const FDESystemPositionType& pos = fdeData_->position;
  AHRSInputs in;
  in.is_powered[0] = cb.Avionics[9][1].powered != 0 || cb.Avionics[4][1].powered != 0;
  in.is_powered[1] = cb.Avionics[10][1].powered != 0 || cb.Avionics[3][1].powered != 0;
  in.pitch_rad = pos.pitch_rad;
  in.bank_rad = pos.bank_rad;
  in.true_heading_rad = pos.heading_rad;
  in.rates[0] = pos.phiDot_rps;
  in.rates[1] = pos.thetaDot_rps;
  in.rates[2] = pos.psiDot_rps;
  in.rates[3] = pos.pDot_rps2;
  in.rates[4] = pos.qDot_rps2;
  in.rates[5] = pos.rDot_rps2;
  in.accel[0] = fdeData_->pilot_acceleration_X;
  in.accel[1] = fdeData_->pilot_acceleration_Y;
  in.accel[2] = fdeData_->pilot_acceleration_Z;
  in.down_velocity_fps = pos.vDown_fps;
  in.magnetic_heading_rad = fdeData_->flightInstrumentData.magHeading_rad;
  in.is_on_ground = PSEU_->outputs.WOW != 0;
  in.advcau_bright = electricsData_->out.advcau_bright;
  in.adv_test = electricsData_->out.adv_test;
  for (int i = 0; i < 2; ++i) {
    in.adc_altitude_ft[i] = airData_->ADC[i].outputs.altitude;
    in.is_adc_invalid[i] = airData_->ADC[i].outputs.invalid != 0;
  }
  return in;
}

void CAHRSSystem::Update() {
  if (!block_ || !electricsData_ || !fdeData_ || !airData_ || !PSEU_) return;
  const AHRSInputs in = GatherInputs();
  electricsCBsType& cb = electricsData_->CBs;
  electricsCBType* const breakers[2][2] = {{&cb.Avionics[9][1], &cb.Avionics[4][1]},
                                           {&cb.Avionics[10][1], &cb.Avionics[3][1]}};
  // Unit 1 first: both units store the magnetic heading, so unit 2 compares
  // against what unit 1 stored in this pass.
  for (int n = 0; n < 2; ++n) {
    AHRSUnitType& unit = block_->AHRS[n];
    StepPowerHoldup(unit, in.is_powered[n]);
    breakers[n][0]->load = breakers[n][1]->load = kUnitLoad[n];
    CopyAttitude(unit, n, in);
    const uint8_t dg_pressed = AtomicTake(unit.controls.DGSwitchPressed);
    const uint8_t align_pressed = AtomicTake(unit.controls.AlignSwitchPressed);
    double stored_mag_rad = block_->AHRS_mag_input_from_FS_rad;
    UpdateHeading(unit, stored_mag_rad, dg_pressed, align_pressed, in);
    block_->AHRS_mag_input_from_FS_rad = stored_mag_rad;
  }
}
