/*
 * Decides, on each pass, which caution and warning lights have their condition met, and writes the
 * result as 1 or 0 into the light bytes of the inputs block. One table holds a source description
 * and a condition per light, and the light number is the position in that table. The conditions
 * read the other systems' data through one bundle of references and keep no state, so a light
 * follows its sources with no latch or delay here. Small helpers hold the tests that several
 * lights share or that need explaining. The evaluation order matters in one place, where a light
 * reads another light's byte.
 */
#include "avionics/CautionWarningLights.h"

#include <cmath>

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

using S = CautionLightSources;
using I = CautionWarning_InputsDataType;

// Shared by the DC generators, the AC generators and both TRUs, so a change moves all of those
// lights. The test is strictly greater: 80.0 stays dark, 80.1 lights.
constexpr double kGeneratorHot_degc = 80.0;
constexpr double kBatteryHot_degc = 65.0;
// Also the threshold of the nose steering light, where pressure above it is required for the
// light. A change made for the rudder therefore shifts the steering light too.
constexpr double kRudderActuatorLow_psi = 350.0;
// A stopped engine reads below this limit as well, since no running condition is tested along with
// it.
constexpr double kEngineOilLow_psi = 44.0;
// Higher than the 700 used by the two main system pressure lights. With all three systems at 800
// the elevator light is on while the pressure part of those two lights is still false.
constexpr double kElevatorPressLow_psi = 900.0;

// A light with no condition: its byte is never written.
constexpr CautionLight kNone{"none", nullptr};

// Absolute difference, so it does not matter which side reads high. Three lights use it with their
// own limits of 5, 17 and 70 kt: 120 against 126 gives 6, which exceeds only the first. The
// invalid flags are not considered here; a light that cares tests them separately.
double AirspeedSplit_kt(const S& s) {
  return std::fabs(s.air_data.ADC[0].outputs.IAS - s.air_data.ADC[1].outputs.IAS);
}
// One invalid computer is enough, even if the other one is good.
bool IsAdcInvalid(const S& s) { return s.air_data.ADC[0].outputs.invalid || s.air_data.ADC[1].outputs.invalid; }
// Any value of gen other than 1 selects generator 2. The three phases are separate elements with
// their own temperatures, so one hot phase lights the generator's lamp even when the other two are
// cool.
bool IsAnyAcGenHot(const S& s, int gen) {
  for (const electricTypeACPhase* p : {&s.electrics.out.acA, &s.electrics.out.acB, &s.electrics.out.acC}) {
    const ElectricalElement& g = gen == 1 ? p->acGen1 : p->acGen2;
    if (g.Temperature > kGeneratorHot_degc) return true;
  }
  return false;
}
double RudderPressure1_psi(const S& s) { return s.hydraulics.systemN1.RUDDER_LOWER_ACT.Pressure; }
double RudderPressure2_psi(const S& s) { return s.hydraulics.systemN2.RUDDER_UPPER_ACT.Pressure; }
// The inboard roll spoilers hang on hydraulic system 1, the outboard on system 2.
bool IsInboardSpoilerFault(const S& s) { return s.flight_controls.FCECU.spoiler_1_off != 0; }
// Read by two lights, the #2 hydraulic pressure light and light 25, so a change to this test
// reaches both.
bool IsOutboardSpoilerFault(const S& s) { return s.flight_controls.FCECU.spoiler_2_off != 0; }
// One blank screen out of the five is enough. The result feeds the combined light that also covers
// the air data computers and the pack controllers.
bool IsDisplayNotOperating(const S& s) {
  const EFISSystemData& e = s.efis;
  return e.PFD1_.blank || e.MFD1_.blank || e.ED_.blank || e.MFD2_.blank || e.PFD2_.blank;
}
// The propeller electronic control is at fault without its unit's power, and
// when a pitch valve it drives has failed open or shut: the blade no longer
// follows its command, and only the overspeed governor or the feather holds
// the propeller.
bool IsPecFailed(const S& s, int unit) {
  const OilSystemFailures& f = s.oil.failures_;
  // The same unit index addresses both the PCU array and the oil system's failure arrays, so the
  // two must keep the same numbering. The table passes 0 and 1, and there is no range check.
  return s.pcu.PCUs[unit].electricalPowerAvail == 0 || f.PCUVALVE_fine_failed[unit] != 0 ||
         f.PCUVALVE_coarse_failed[unit] != 0;
}
// The fuel block has no pressure sensor; the engine inlet has pressure while
// the engine-driven pump turns (NH above 7 %) or the auxiliary pump runs.
bool IsEngineFuelPressureLow(const S& s, int side) {
  const FUELSysType& f = s.fuel.systems[side];
  // Both sources must be absent. A stopped engine with its auxiliary pump running keeps the light
  // dark, and so does a running engine with the pump off.
  return f.engineRunning == 0 && f.AuxFuelPumpOperating == 0;
}
// The propeller de-ice timer switched on without either of its controller
// breakers: the timer cannot run its cycle.
bool IsDeiceTimerUnpowered(const S& s) {
  const electricsCBsType& cb = s.electrics.CBs;
  // Either breaker alone can feed the timer, so both must be dead before the light comes on. With
  // the switch at 0 the breakers do not matter.
  return s.antiice.controls.prop_timer_sw != 0 && cb.LeftDC[5][12].powered == 0 && cb.LeftDC[7][1].powered == 0;
}
// The flap control unit without power on its control channel or on either
// indication channel (the FCU publishes a channel's state as its valid byte).
bool IsFlapPowerLost(const S& s) {
  const FCU_data_type& fcu = s.flight_controls.FCU;
  // One lost channel is enough, because the three tests are joined by or. The separate flap fault
  // light reads the FCU's own fault flag and is independent of this one.
  return s.electrics.CBs.LeftDC[7][11].powered == 0 || fcu.FlapIndL_valid == 0 || fcu.FlapIndR_valid == 0;
}
// Takes the left and right commands of one spoiler pair, so the inboard and outboard lights share
// the same rule.
bool RollSpoilerOnGround(const S& s, float left_cmd, float right_cmd) {
  const FlightControlsSystemData& f = s.flight_controls;
  // Two cases light it: both panels commanded above 0.7 with the switch at 0, or ground deployment
  // active while at least one panel is commanded below 0.6. The bands leave a gap: with the switch
  // at 0 and deployment active, commands of 0.75 and 0.65 satisfy neither case, since 0.65 is not
  // above 0.7 and not below 0.6.
  return (left_cmd > 0.7f && right_cmd > 0.7f && f.FCECU.gaugedata.spoilers_flighttaxi_switch == 0) ||
         (f.FCECU.ground_spoilers_deploy != 0 && (left_cmd < 0.6f || right_cmd < 0.6f));
}

}  // namespace

// The position is the light number, 14 entries to a row: row 2, column 11 is 2 * 14 + 11 = 39.
// Inserting, removing or reordering an entry renumbers the lights behind it, so an unused position
// needs kNone as a placeholder. The text names the source fields and plays no part in the
// evaluation. The second parameter gives access to the light bytes already written; light 25 is
// the one condition that uses it.
const CautionLight kCautionLights[CautionWarningSystemData::kLightCount] = {
    // Row 0
    {"FCECU.pitch_trim_CL", [](const S& s, const I&) { return s.flight_controls.FCECU.pitch_trim_CL != 0; }},
    {"logic.LACBus_fault", [](const S& s, const I&) { return s.electrics.logic.LACBus_fault != 0; }},
    {"Antiice outputs.StbyPitotHeatOff", [](const S& s, const I&) { return s.antiice.outputs.StbyPitotHeatOff != 0; }},
    {"Stall ice_detecting_valid", [](const S& s, const I&) { return s.stall.ice_detecting_valid == 0; }},
    // FLT COMPT DUCT HOT: the flight-compartment pack is ECU 1, the right
    // air cycle machine that feeds the flight deck.
    {"Air logic.ECUs[1].overheat", [](const S& s, const I&) { return s.air.logic.ECUs[1].overheat != 0; }},
    {"outs_.N1_HYD_ISO_VLV_OPEN", [](const S& s, const I&) { return s.hydraulics.outs_.N1_HYD_ISO_VLV_OPEN == 0; }},
    {"PCUs[0] power/Oil PCUVALVE failures", [](const S& s, const I&) { return IsPecFailed(s, 0); }},
    {"Fuel systems[0].engineRunning/AuxFuelPumpOperating",
     [](const S& s, const I&) { return IsEngineFuelPressureLow(s, 0); }},
    {"Fuel systems[1].engineRunning/AuxFuelPumpOperating",
     [](const S& s, const I&) { return IsEngineFuelPressureLow(s, 1); }},
    {"PCUs[1] power/Oil PCUVALVE failures", [](const S& s, const I&) { return IsPecFailed(s, 1); }},
    {"out.Spoilers_LI_cmd/RI_cmd",
     [](const S& s, const I&) {
       return RollSpoilerOnGround(s, s.flight_controls.out.Spoilers_LI_cmd, s.flight_controls.out.Spoilers_RI_cmd);
     }},
    {"out.Spoilers_LO_cmd/RO_cmd",
     [](const S& s, const I&) {
       return RollSpoilerOnGround(s, s.flight_controls.out.Spoilers_LO_cmd, s.flight_controls.out.Spoilers_RO_cmd);
     }},
    {"Stall SPM1_fail", [](const S& s, const I&) { return s.stall.SPM1_fail != 0; }},
    {"FDR CL_FDR", [](const S& s, const I&) { return s.fdr.CL_FDR != 0; }},
    // Row 1
    {"CBs.LeftDC[4]/RightDC[4] cell 8, ADC IAS",
     [](const S& s, const I&) {
       // Both breakers must be powered and the airspeeds must agree within 5 kt to keep the light
       // dark. A split of exactly 5.0 does not light it.
       return s.electrics.CBs.LeftDC[4][8].powered == 0 || s.electrics.CBs.RightDC[4][8].powered == 0 ||
              AirspeedSplit_kt(s) > 5.0;
     }},
    {"logic.RACBus_fault", [](const S& s, const I&) { return s.electrics.logic.RACBus_fault != 0; }},
    {"Antiice outputs.LeftPitotHeatOff", [](const S& s, const I&) { return s.antiice.outputs.LeftPitotHeatOff != 0; }},
    {"Antiice outputs.RightPitotHeatOff",
     [](const S& s, const I&) { return s.antiice.outputs.RightPitotHeatOff != 0; }},
    // CABIN DUCT HOT: the cabin pack is ECU 0, the left air cycle machine.
    {"Air logic.ECUs[0].overheat", [](const S& s, const I&) { return s.air.logic.ECUs[0].overheat != 0; }},
    {"outs_.N2_HYD_ISO_VLV_OPEN", [](const S& s, const I&) { return s.hydraulics.outs_.N2_HYD_ISO_VLV_OPEN == 0; }},
    kNone,  // #1 BLEED HOT
    {"outs_.N1_EDP_PRESS_PSI, FADEC_engines[0].CL_in_pos",
     [](const S& s, const I&) {
       // Low pump pressure or the control lever flag at 0 lights it, each on its own. At 1600 psi
       // exactly, the pressure part is already satisfied and only the flag decides.
       return s.hydraulics.outs_.N1_EDP_PRESS_PSI < 1600 || s.fadec.FADEC_engines[0].CL_in_pos == 0;
     }},
    {"outs_.N2_EDP_PRESS_PSI, FADEC_engines[1].CL_in_pos",
     [](const S& s, const I&) {
       return s.hydraulics.outs_.N2_EDP_PRESS_PSI < 1600 || s.fadec.FADEC_engines[1].CL_in_pos == 0;
     }},
    kNone,  // #2 BLEED HOT
    {"systemN1.SPU.TemperatureC", [](const S& s, const I&) { return s.hydraulics.systemN1.SPU.TemperatureC > 110.0; }},
    {"FCECU.spoiler_2_off, ADC IAS and invalid, FADEC Nh, light 39",
     [](const S& s, const I& ins) {
       // The split counts only with engine 0's Nh above 60: speeds of 160 and 80 give 80 kt, which
       // lights it at Nh 65 but not at Nh 55. An invalid computer needs no such support. Light 39
       // is read as a finished byte, so it must have been evaluated earlier in the same pass.
       return (IsOutboardSpoilerFault(s) && s.air_data.ADC[0].outputs.IAS < 150.0) ||
              (AirspeedSplit_kt(s) > 70.0 && s.fadec.FADEC_engines[0].sensors.Nh > 60.0) || IsAdcInvalid(s) ||
              ins.Light(39) != 0;
     }},
    {"Stall SPM2_fail", [](const S& s, const I&) { return s.stall.SPM2_fail != 0; }},
    {"EGPWS GPWS_test_sequence_active", [](const S& s, const I&) { return s.egpws.GPWS_test_sequence_active != 0; }},
    // Row 2
    {"FCECU.failure_flags bit 0", [](const S& s, const I&) { return (s.flight_controls.FCECU.failure_flags & 1) != 0; }},
    {"logic.LMainBus_fault/RMainBus_fault",
     [](const S& s, const I&) { return s.electrics.logic.LMainBus_fault != 0 || s.electrics.logic.RMainBus_fault != 0; }},
    {"Antiice outputs.IntakeHeaterFaultLeft",
     [](const S& s, const I&) { return s.antiice.outputs.IntakeHeaterFaultLeft != 0; }},
    {"Antiice outputs.IntakeHeaterFaultRight",
     [](const S& s, const I&) { return s.antiice.outputs.IntakeHeaterFaultRight != 0; }},
    kNone,  // CABIN PACK HOT
    {"out.K25.State", [](const S& s, const I&) { return s.electrics.out.K25.State == 0; }},
    {"out.dcGen1.Temperature", [](const S& s, const I&) { return s.electrics.out.dcGen1.Temperature > kGeneratorHot_degc; }},
    {"logic.DCGen1_fault, out.K1, logic.LMainBus_fault, out.K9",
     [](const S& s, const I&) {
       const ElectricalSystemData& e = s.electrics;
       // K1 at State 0 is not enough by itself; it must coincide with a left main bus fault or a
       // non-zero K9. The generator's own fault flag lights it whatever the contactors do.
       return e.logic.DCGen1_fault != 0 || (e.out.K1.State == 0 && (e.logic.LMainBus_fault != 0 || e.out.K9.State != 0));
     }},
    {"logic.DCGen2_fault, out.K2, logic.RMainBus_fault, out.K9",
     [](const S& s, const I&) {
       const ElectricalSystemData& e = s.electrics;
       // Mirrors the entry for generator 1 with K2 and the right main bus, while K9 is common to
       // both. Changes to one entry normally belong in the other too.
       return e.logic.DCGen2_fault != 0 || (e.out.K2.State == 0 && (e.logic.RMainBus_fault != 0 || e.out.K9.State != 0));
     }},
    {"out.dcGen2.Temperature", [](const S& s, const I&) { return s.electrics.out.dcGen2.Temperature > kGeneratorHot_degc; }},
    {"outs_.N1_MAIN_HYD_PRESS_PSI, FCECU.spoiler_1_off",
     [](const S& s, const I&) { return s.hydraulics.outs_.N1_MAIN_HYD_PRESS_PSI < 700 || IsInboardSpoilerFault(s); }},
    {"outs_.N2_MAIN_HYD_PRESS_PSI, FCECU.spoiler_2_off",
     [](const S& s, const I&) { return s.hydraulics.outs_.N2_MAIN_HYD_PRESS_PSI < 700 || IsOutboardSpoilerFault(s); }},
    {"Stall pusher_inop", [](const S& s, const I&) { return s.stall.pusher_inop != 0; }},
    {"sensors.PBrake_handle", [](const S& s, const I&) { return s.flight_controls.sensors.PBrake_handle != 0; }},
    // Row 3
    // The elevators lose their power when all three systems are low.
    {"outs_.N1/N2/N3_MAIN_HYD_PRESS_PSI",
     [](const S& s, const I&) {
       const HydraulicalSystemOuts& h = s.hydraulics.outs_;
       // A single system at 900 psi or more keeps this light dark: pressures of 0, 0 and 950 do
       // not light it.
       return h.N1_MAIN_HYD_PRESS_PSI < kElevatorPressLow_psi && h.N2_MAIN_HYD_PRESS_PSI < kElevatorPressLow_psi &&
              h.N3_MAIN_HYD_PRESS_PSI < kElevatorPressLow_psi;
     }},
    {"logic.LTRU_failed", [](const S& s, const I&) { return s.electrics.logic.LTRU_failed != 0; }},
    kNone,  // WSHLD CTRL
    {"Antiice outputs.PropDeiceFault", [](const S& s, const I&) { return s.antiice.outputs.PropDeiceFault != 0; }},
    kNone,  // FLT COMPT PACK HOT
    {"out.K8.State", [](const S& s, const I&) { return s.electrics.out.K8.State == 0; }},
    {"out.acA/acB/acC.acGen1.Temperature", [](const S& s, const I&) { return IsAnyAcGenHot(s, 1); }},
    {"logic.LACGen_fault, out.acA.K1a",
     [](const S& s, const I&) { return s.electrics.logic.LACGen_fault != 0 || s.electrics.out.acA.K1a.State != 1; }},
    {"logic.RACGen_fault, out.acA.K2a",
     [](const S& s, const I&) { return s.electrics.logic.RACGen_fault != 0 || s.electrics.out.acA.K2a.State != 1; }},
    {"out.acA/acB/acC.acGen2.Temperature", [](const S& s, const I&) { return IsAnyAcGenHot(s, 2); }},
    // The lower rudder actuator is on system 1, the upper on system 2.
    {"FCECU.rudder_L_PCU_off, systemN1.RUDDER_LOWER_ACT.Pressure",
     [](const S& s, const I&) {
       // The pressure part needs no switch action, so an unpressurised system 1 lights this with
       // the actuator still selected on.
       return s.flight_controls.FCECU.rudder_L_PCU_off != 0 || RudderPressure1_psi(s) < kRudderActuatorLow_psi;
     }},
    {"FCECU.rudder_H_PCU_off, systemN2.RUDDER_UPPER_ACT.Pressure",
     [](const S& s, const I&) {
       return s.flight_controls.FCECU.rudder_H_PCU_off != 0 || RudderPressure2_psi(s) < kRudderActuatorLow_psi;
     }},
    // The FCECU's anti-skid lights are the inboard and outboard fault lamps.
    {"FCECU.gaugedata.antiskid_light1",
     [](const S& s, const I&) { return s.flight_controls.FCECU.gaugedata.antiskid_light1 != 0; }},
    {"FCECU.gaugedata.antiskid_light2",
     [](const S& s, const I&) { return s.flight_controls.FCECU.gaugedata.antiskid_light2 != 0; }},
    // Row 4
    {"outs_.N3_DCMP_TIMER_SEC, outs_.N3_DCMP_OPERATES, PSEU outputs.WOW",
     [](const S& s, const I&) {
       // All three must hold together: the timer at 61 or more, the unit operating and weight on
       // wheels. In flight the light stays dark however long the unit has run.
       return s.hydraulics.outs_.N3_DCMP_TIMER_SEC >= 61 && s.hydraulics.outs_.N3_DCMP_OPERATES != 0 &&
              s.pseu.outputs.WOW != 0;
     }},
    {"logic.RTRU_failed", [](const S& s, const I&) { return s.electrics.logic.RTRU_failed != 0; }},
    kNone,  // WSHLD HOT
    {"Antiice controls.prop_timer_sw, CBs.LeftDC[5] 12/LeftDC[7] 1",
     [](const S& s, const I&) { return IsDeiceTimerUnpowered(s); }},
    {"out.LeftTRU.Temperature", [](const S& s, const I&) { return s.electrics.out.LeftTRU.Temperature > kGeneratorHot_degc; }},
    {"out.K7.State", [](const S& s, const I&) { return s.electrics.out.K7.State == 0; }},
    {"outs_.N1_reservoir_temp_C", [](const S& s, const I&) { return s.hydraulics.outs_.N1_reservoir_temp_C > 107; }},
    {"FADEC_engines[0].FADEC_failure low byte",
     [](const S& s, const I&) { return (s.fadec.FADEC_engines[0].FADEC_failure & 0xFF) != 0; }},
    {"FADEC_engines[1].FADEC_failure low byte",
     [](const S& s, const I&) { return (s.fadec.FADEC_engines[1].FADEC_failure & 0xFF) != 0; }},
    {"outs_.N2_reservoir_temp_C", [](const S& s, const I&) { return s.hydraulics.outs_.N2_reservoir_temp_C > 107; }},
    {"ADC IAS, both rudder actuator pressures",
     [](const S& s, const I&) {
       // The rudder part needs both actuators low, and then both individual rudder lights are on
       // as well. One low actuator lights only its own.
       return AirspeedSplit_kt(s) > 17.0 ||
              (RudderPressure1_psi(s) < kRudderActuatorLow_psi && RudderPressure2_psi(s) < kRudderActuatorLow_psi);
     }},
    {"FCU.FlapFault", [](const S& s, const I&) { return s.flight_controls.FCU.FlapFault != 0; }},
    {"sensors.alt_TOP_switch_on", [](const S& s, const I&) { return s.flight_controls.sensors.alt_TOP_switch_on != 0; }},
    kNone,  // WT ON WHEELS
    // Row 5
    {"control.emerg_lights_sw", [](const S& s, const I&) { return s.electrics.control.emerg_lights_sw == 1; }},
    kNone,  // INTERNAL BAGG DOOR
    kNone,  // SIDE WDO HOT
    {"Antiice outputs.DeicePressureLow", [](const S& s, const I&) { return s.antiice.outputs.DeicePressureLow != 0; }},
    {"out.RightTRU.Temperature",
     [](const S& s, const I&) { return s.electrics.out.RightTRU.Temperature > kGeneratorHot_degc; }},
    {"ADC testActive/invalid, ECU overheat, toEFISreducebrightness, display blank",
     [](const S& s, const I&) {
       const AirLogicType& air = s.air.logic;
       // The brightness reduction is reported only on the ground and below 50 kt on computer 0; at
       // other times it is ignored. The remaining sources light it in any phase of flight,
       // including a self-test on either computer.
       return s.air_data.ADC[0].outputs.testActive || s.air_data.ADC[1].outputs.testActive || IsAdcInvalid(s) ||
              air.ECUs[0].overheat || air.ECUs[1].overheat ||
              (air.toEFISreducebrightness && s.pseu.outputs.WOW && s.air_data.ADC[0].outputs.IAS < 50.0) ||
              IsDisplayNotOperating(s);
     }},
    kNone,  // #1 FUEL FLTR BYPASS
    {"Fuel systems[0].lowFuel", [](const S& s, const I&) { return s.fuel.systems[0].lowFuel != 0; }},
    {"Fuel systems[1].lowFuel", [](const S& s, const I&) { return s.fuel.systems[1].lowFuel != 0; }},
    kNone,  // #2 FUEL FLTR BYPASS
    {"APU.fail", [](const S& s, const I&) { return s.electrics.APU.fail != 0; }},
    {"CBs.LeftDC[7] 11, FCU.FlapIndL_valid/FlapIndR_valid", [](const S& s, const I&) { return IsFlapPowerLost(s); }},
    {"sensors.steeringSwitch, systemN2.NOSE_STEERING_ACT.Pressure, CBs.LeftDC[6] 3/RightDC[5] 14",
     [](const S& s, const I&) {
       const ElectricalSystemData& e = s.electrics;
       // Lights with the steering switch at 0 only while steering is otherwise available: pressure
       // above 350 psi and at least one of the two breakers powered. Losing the pressure or both
       // breakers therefore puts this light out.
       return s.flight_controls.sensors.steeringSwitch == 0 &&
              s.hydraulics.systemN2.NOSE_STEERING_ACT.Pressure > kRudderActuatorLow_psi &&
              (e.CBs.LeftDC[6][3].powered != 0 || e.CBs.RightDC[5][14].powered != 0);
     }},
    {"Fuel FuelPanelOpenSwitch", [](const S& s, const I&) { return s.fuel.FuelPanelOpenSwitch != 0; }},
    // Row 6 (warnings)
    {"Air logic.cabinAltitudeIndication", [](const S& s, const I&) { return s.air.logic.cabinAltitudeIndication > 9800.0; }},
    {"Fire loopFaultFlags",
     [](const S& s, const I&) {
       // The first non-zero flag settles it, so the light tells that some loop has a fault but not
       // which one.
       for (uint8_t flag : s.fire.loopFaultFlags)
         if (flag != 0) return true;
       return false;
     }},
    {"Fire AftBaggageSmokeDetected/FwdBaggageSmokeDetected",
     [](const S& s, const I&) { return s.fire.AftBaggageSmokeDetected != 0 || s.fire.FwdBaggageSmokeDetected != 0; }},
    kNone,  // TOUCHED RWY
    kNone,  // -------
    kNone,  // -------
    {"FADEC_engines[0].sensors.oil_press",
     [](const S& s, const I&) { return s.fadec.FADEC_engines[0].sensors.oil_press < kEngineOilLow_psi; }},
    {"FADEC_engines[0].FADEC_failure bit 0",
     [](const S& s, const I&) { return (s.fadec.FADEC_engines[0].FADEC_failure & 1) != 0; }},
    {"FADEC_engines[1].FADEC_failure bit 0",
     [](const S& s, const I&) { return (s.fadec.FADEC_engines[1].FADEC_failure & 1) != 0; }},
    {"FADEC_engines[1].sensors.oil_press",
     [](const S& s, const I&) { return s.fadec.FADEC_engines[1].sensors.oil_press < kEngineOilLow_psi; }},
    {"out.stbyBattery.Temperature", [](const S& s, const I&) { return s.electrics.out.stbyBattery.Temperature > kBatteryHot_degc; }},
    {"out.auxBattery.Temperature", [](const S& s, const I&) { return s.electrics.out.auxBattery.Temperature > kBatteryHot_degc; }},
    {"out.mainBattery.Temperature", [](const S& s, const I&) { return s.electrics.out.mainBattery.Temperature > kBatteryHot_degc; }},
    {"Cabin inputs door bytes",
     [](const S& s, const I&) {
       const CabinDataInputsType& d = s.cabin.inputs;
       // Any one door byte is enough. Airspeed and weight on wheels play no part, so an open door
       // lights it on the ground too.
       return d.DoorFWDPAX_open || d.DoorAFTPAX_open || d.DoorFWDBAGGAGE_open || d.DoorAFTBAGGAGE_open ||
              d.DoorEMERGEXIT_open || d.DoorSERVICE_open;
     }},
};

// Call it after the source systems have been updated for the pass, since it reads their current
// values directly. It covers the conditions alone and writes nothing but the light bytes.
void EvaluateLightConditions(const CautionLightSources& sources, CautionWarning_InputsDataType& ins) {
  // Light 25 reads light 39's fresh condition.
  constexpr int kReadFirst = 39;
  // In plain ascending order light 25 would see light 39's byte from the previous pass and follow
  // it one pass late. The condition is called without a null test, so this entry must never become
  // kNone.
  ins.Light(kReadFirst) = kCautionLights[kReadFirst].condition(sources, ins) ? 1 : 0;
  for (int i = 0; i < CautionWarningSystemData::kLightCount; ++i) {
    // Light 39 is skipped because it is already done. The null test must precede the call below,
    // and it leaves the bytes of kNone entries at whatever value they already hold.
    if (i == kReadFirst || !kCautionLights[i].condition) continue;
    // False is written as 0 as well, so a light's byte clears on the first pass after its
    // condition ends. A new condition that reads another light's byte needs that light evaluated
    // first, either by a lower number or by the same treatment as light 39.
    ins.Light(i) = kCautionLights[i].condition(sources, ins) ? 1 : 0;
  }
}
