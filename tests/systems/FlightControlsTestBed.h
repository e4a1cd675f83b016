#pragma once
#include <cstdint>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "systems/CFlightControlsSystem.h"
#include "tests/systems/SystemTestBed.h"

inline constexpr uint16_t kCentre = 32768;
inline constexpr double kDeflection = 32760.0;
inline constexpr uint8_t kBright = 128;

// A word for a control position -1..1 with the host connector's scaling.
inline uint16_t Word(double position) { return static_cast<uint16_t>(position * kDeflection + kCentre); }
// Passes an elevator half needs for its full travel, -1 to 1, and a few more.
constexpr int kElevatorTravelPasses = 130;

// The flight controls with the host connector's calibration on every axis,
// full hydraulic pressure at every actuator, the trim breakers powered and the
// aircraft standing still.
class FlightControlsBed : public SystemTestBed<CFlightControlsSystem> {
 protected:
  FlightControlsBed()
      : fc(*system_->block()),
        electrics(*GetElectricalSystemData(&registry_)),
        afcs(*GetAFCSSystemData(&registry_)),
        fde(*GetFDESystemData(&registry_)),
        hyd(*GetHydraulicalSystemData(&registry_)),
        air_data(*GetAirdataSystemData(&registry_)),
        stall(*GetStallSystemData(&registry_)),
        fadec(*GetFADECSystemData(&registry_)),
        pseu(*GetPSEUSystemData(&registry_)) {
    auto& p = fc.ini_params;  // packed: set field by field, never through pointers
    p.ELEVATOR0_CENTER = p.ELEVATOR1_CENTER = p.AILERON0_CENTER = p.AILERON1_CENTER = kCentre;
    p.RUDDER0_CENTER = p.RUDDER1_CENTER = p.TILLER_CENTER = kCentre;
    p.ELEVATOR0_DEFLECTION = p.ELEVATOR1_DEFLECTION = p.AILERON0_DEFLECTION = p.AILERON1_DEFLECTION = kDeflection;
    p.RUDDER0_DEFLECTION = p.RUDDER1_DEFLECTION = p.TILLER_DEFLECTION = kDeflection;
    p.BRAKEL0_ON = p.BRAKER0_ON = p.BRAKEL1_ON = p.BRAKER1_ON = 65535.0;
    auto& s = fc.sensors;
    s.Elevator0_ADC = s.Elevator1_ADC = s.Aileron0_ADC = s.Aileron1_ADC = kCentre;
    s.Rudder0_ADC = s.Rudder1_ADC = s.Tiller_ADC = kCentre;
    SetAllActuatorPressures(3000.0);
    auto& cb = electrics.CBs;
    for (electricsCBType* c : {&cb.LeftDC[4][7], &cb.RightDC[4][7], &cb.LeftDC[4][6], &cb.LeftDC[8][7],
                               &cb.LeftDC[7][5], &cb.LeftDC[7][6], &cb.LeftDC[7][7], &cb.LeftDC[7][11],
                               &cb.LeftDC[7][12], &cb.RightDC[7][6]})
      c->powered = 1;
    electrics.out.advcau_bright = kBright;
    fde.commendReposition = 0;  // flying, not being placed by the host
  }

  void SetAllActuatorPressures(double psi) {
    SetLeftElevatorPressures(psi);
    hyd.systemN1.RH_ELEVATOR_OUTBD_ACT.Pressure = psi;
    hyd.systemN2.RH_ELEVATOR_INBD_ACT.Pressure = psi;
    hyd.systemN3.RH_ELEVATOR_INBD_ACT.Pressure = psi;
    hyd.systemN2.RUDDER_UPPER_ACT.Pressure = psi;
    hyd.systemN1.RUDDER_LOWER_ACT.Pressure = psi;
    hyd.systemN1.INBD_ROLL_SPOILERS_ACT.Pressure = psi;
    hyd.systemN2.OUTBD_ROLL_SPOILERS_ACT.Pressure = psi;
    hyd.systemN1.FLAPS_ACT.Pressure = psi;
    hyd.systemN1.NORM_BRAKES_ACT.Pressure = psi;
    hyd.systemN2.NOSE_STEERING_ACT.Pressure = psi;
  }
  void SetLeftElevatorPressures(double psi) {
    hyd.systemN1.LH_ELEVATOR_OUTBD_ACT.Pressure = psi;
    hyd.systemN2.LH_ELEVATOR_INBD_ACT.Pressure = psi;
    hyd.systemN3.LH_ELEVATOR_INBD_ACT.Pressure = psi;
  }
  void EngageAutopilot() { afcs.outputs.AP_engaged = 3; }
  void PowerFcecu() { electrics.CBs.LeftDC[3][12].powered = electrics.CBs.RightDC[6][11].powered = 1; }

  FlightControlsSystemData& fc;
  ElectricalSystemData& electrics;
  AFCSSystemData& afcs;
  FDESystemData& fde;
  HydraulicalSystemData& hyd;
  AirdataSystemData& air_data;
  StallSystemData& stall;
  FADECSystemData& fadec;
  PSEUSystemData& pseu;
};
