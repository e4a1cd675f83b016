#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "systems/CHydraulicSystem.h"
#include "tests/systems/SystemTestBed.h"

namespace {

constexpr uint8_t kBright = 128;
constexpr int32_t kN3LowMainPsi = 900;  // a main system below it counts as lost

class CHydraulicSystemTest : public SystemTestBed<CHydraulicSystem> {
 protected:
  CHydraulicSystemTest() {
    electrics_->out.advcau_bright = kBright;
    // Engines with oil pressure, on the ground, every breaker powered.
    for (FADEC_engines_type& engine : fadec_->FADEC_engines) engine.sensors.oil_press = 60;
    pseu_->outputs.WOW = 1;
    for (electricsCBType* cb : Breakers()) cb->powered = 1;
  }

  std::vector<electricsCBType*> Breakers() {
    electricsCBsType& c = electrics_->CBs;
    return {&c.RightDC[1][6], &c.RightDC[1][7],  &c.LeftDC[7][8],   &c.RightDC[4][15],
            &c.LeftDC[4][16], &c.RCCB_a,         &c.RCCB_b,         &c.RCCB_c,
            &c.LeftDC[8][6],  &c.RightDC[8][12], &c.RightDC[8][11], &c.RightDC[7][12]};
  }
  void SetEngine(int e, double prop_rpm, double NL_pct) {
    fde_->engine_Params[e].propRPM = prop_rpm;
    fde_->engine_Params[e].NL_pct = NL_pct;
  }
  void SetEngines(double prop_rpm, double NL_pct) {
    SetEngine(0, prop_rpm, NL_pct);
    SetEngine(1, prop_rpm, NL_pct);
  }
  // Scheduler calls as the normal thread makes them: a pass on every second.
  void RunCalls(int n) {
    for (int i = 0; i < n; ++i) system_->Run(3);
  }

  HydraulicalSystemData* hyd_ = system_->block();
  HydraulicalSystemOuts& out_ = hyd_->outs_;
  HydraulicalSystemFailures& fail_ = hyd_->failures;
  ElectricalSystemData* electrics_ = GetElectricalSystemData(&registry_);
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  FADECSystemData* fadec_ = GetFADECSystemData(&registry_);
  FireSystemData* fire_ = GetFireSystemData(&registry_);
  FlightControlsSystemData* fc_ = GetFlightControlsSystemData(&registry_);
  PSEUSystemData* pseu_ = GetPSEUSystemData(&registry_);
};

template <class Network>
const FluidNode* Nodes(const Network& network) {
  return reinterpret_cast<const FluidNode*>(&network);
}

TEST_F(CHydraulicSystemTest, NetworksStartWithTheirNodeTablesAndStartingQuantities) {
  struct Row {
    int network;
    const char* name;
    uint8_t type;
    double head_psi, capacity, conductance_next, conductance_return, quantity;
  } const rows[] = {
      {1, "Reservoir", 1, 0, 1000, 0.02, 0, 7.5708},
      {1, "EDP", 3, 5500, 0.5, 0.02, 0, 0},
      {1, "SPU", 3, 4000, 0.33, 0.015, 0, 0.165},
      {1, "FSOV", 2, 0, 0.25, 0.02, 0, 0.125},
      {1, "EDP_CHK_VLV", 2, 0, 0.25, 0.02, 0, 0.125},
      {1, "SPU_CHK_VLV", 2, 0, 0.25, 0.01, 0.001, 0.125},
      {1, "PRESS_RELIEF_VLV", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "PRIO_VLV", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "ISOL_VLV", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "PTU_MOTOR", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "INBD_ROLL_SPOILERS_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "NORM_BRAKES_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "LH_ELEVATOR_OUTBD_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "RH_ELEVATOR_OUTBD_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "RUDDER_LOWER_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "FLAPS_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {1, "LEAKAGE", 2, 0, 1000, 0.01, 0, 500},
      {2, "Reservoir", 1, 0, 1000, 0.02, 0, 11.3562},
      {2, "EDP", 3, 5500, 0.5, 0.02, 0, 0},
      {2, "PTU_PUMP", 3, 4500, 0.2, 0.015, 0, 0.1},
      {2, "FSOV", 2, 0, 0.25, 0.02, 0, 0.125},
      {2, "EDP_CHK_VLV", 2, 0, 0.25, 0.02, 0, 0.125},
      {2, "PRESS_RELIEF_VLV", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "PTU_PUMP_CHK_VLV", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "ISOL_VLV", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "ALT_LDG_SHUTOFF_VLV", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "PBK_CHK_VLV", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "ELEV_DRAIN_COMPENSATOR", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "OUTBD_ROLL_SPOILERS_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "PARK_BRAKES_ACT", 2, 0, 0.25, 0.01, 0, 0.207},
      {2, "LH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "RH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "RUDDER_UPPER_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "NOSE_STEERING_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "LDG_GEAR_ACT", 2, 0, 0.25, 0.01, 0, 0.125},
      {2, "LEAKAGE", 2, 0, 1000, 0.01, 0, 500},
      {3, "Reservoir", 1, 0, 1000, 0.01, 0, 1.987335},
      {3, "DCMP", 3, 4000, 0.5, 0.01, 0, 0.25},
      {3, "DCMP_CHK_VLV", 2, 0, 0.15, 0.01, 0, 0.075},
      {3, "ISOL_VLV", 2, 0, 0.5, 0.01, 0.00000025, 0.25},
      {3, "LH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 0.000025, 0.125},
      {3, "RH_ELEVATOR_INBD_ACT", 2, 0, 0.25, 0.01, 0.000025, 0.125},
      {3, "LEAKAGE", 2, 0, 1000, 0.01, 0, 500},
  };
  ASSERT_EQ(std::size(rows), 17u + 19u + 7u);
  const FluidNode* networks[] = {Nodes(hyd_->systemN1), Nodes(hyd_->systemN2), Nodes(hyd_->systemN3)};
  int index[3] = {};
  for (const Row& r : rows) {
    const FluidNode& node = networks[r.network - 1][index[r.network - 1]++];
    SCOPED_TRACE(::testing::Message() << "N" << r.network << " " << r.name);
    EXPECT_STREQ(node.Name, r.name);
    EXPECT_EQ(+node.Type, +r.type);
    EXPECT_EQ(+node.HeadPsi, r.head_psi);
    EXPECT_EQ(+node.Capacity, r.capacity);
    EXPECT_EQ(+node.ConductanceNext, r.conductance_next);
    EXPECT_EQ(+node.ConductanceReturn, r.conductance_return);
    EXPECT_DOUBLE_EQ(+node.Quantity, r.quantity);
    EXPECT_EQ(+node.DrivePercent, 0.0);
    EXPECT_EQ(+node.LeakSizeSqInch, 0.0);
  }
}

TEST_F(CHydraulicSystemTest, EngineDrivenPumpPressureRisesWithTheEngineAndHoldsAgainstActuatorDemand) {
  // GIVEN stopped engines: nothing above the lines' own fill pressure.
  RunPasses(100);
  EXPECT_LT(+out_.N1_MAIN_HYD_PRESS_PSI, 200);
  EXPECT_LT(+out_.N2_MAIN_HYD_PRESS_PSI, 200);
  EXPECT_EQ(out_.N1_MAIN_HYD_PRESS_avail, 1);
  EXPECT_EQ(out_.N2_MAIN_HYD_PRESS_avail, 1);

  // WHEN the engines turn faster, THEN the pressures rise with them.
  int32_t previous_n1 = out_.N1_MAIN_HYD_PRESS_PSI, previous_n2 = out_.N2_MAIN_HYD_PRESS_PSI;
  for (double rpm : {200.0, 600.0}) {
    SetEngines(rpm, 0);
    RunPasses(400);
    SCOPED_TRACE(::testing::Message() << rpm << " rpm");
    EXPECT_GT(+out_.N1_MAIN_HYD_PRESS_PSI, previous_n1 + 300);
    EXPECT_GT(+out_.N2_MAIN_HYD_PRESS_PSI, previous_n2 + 300);
    EXPECT_GE(+out_.N1_EDP_PRESS_PSI, +out_.N1_MAIN_HYD_PRESS_PSI) << "the pump side leads the system";
    previous_n1 = out_.N1_MAIN_HYD_PRESS_PSI;
    previous_n2 = out_.N2_MAIN_HYD_PRESS_PSI;
  }
  EXPECT_GT(+out_.N1_MAIN_HYD_PRESS_PSI, 2900);
  EXPECT_GT(+out_.N2_MAIN_HYD_PRESS_PSI, 2900);
  EXPECT_EQ(out_.N1_HYD_PRIORITY_VLV_OPEN, 1);
  EXPECT_EQ(out_.N1_HYD_ISO_VLV_OPEN, 1);
  EXPECT_EQ(out_.N2_HYD_ISO_VLV_OPEN, 1);
  EXPECT_GT(+out_.PKBRK_ACC_PRESS_PSI, 2500) << "the parking-brake accumulator charges";

  // WHEN the flight controls draw fluid through the rudder actuators, THEN
  // the pumps hold the systems' pressure.
  hyd_->systemN1.RUDDER_LOWER_ACT.ConductanceReturn = 0.002;
  hyd_->systemN2.RUDDER_UPPER_ACT.ConductanceReturn = 0.002;
  RunPasses(400);
  EXPECT_GT(+out_.N1_MAIN_HYD_PRESS_PSI, 2500);
  EXPECT_GT(+out_.N2_MAIN_HYD_PRESS_PSI, 2500);
  EXPECT_GT(+hyd_->systemN1.RUDDER_LOWER_ACT.Pressure, 2000.0);

  // WHEN the engines stop on the ground, THEN the pressures bleed away
  // through the actuators, while the parking-brake accumulator keeps its
  // charge behind its check valve.
  SetEngines(0, 0);
  RunPasses(1500);
  EXPECT_LT(+out_.N1_MAIN_HYD_PRESS_PSI, 1000);
  EXPECT_LT(+out_.N2_MAIN_HYD_PRESS_PSI, 1000);
  EXPECT_EQ(out_.N1_HYD_ISO_VLV_OPEN, 0) << "isolated for lack of pressure on the ground";
  EXPECT_EQ(out_.N2_HYD_ISO_VLV_OPEN, 0);
  EXPECT_EQ(out_.N1_HYD_PRIORITY_VLV_OPEN, 0);
  EXPECT_GT(+out_.PKBRK_ACC_PRESS_PSI, 2500);
  EXPECT_EQ(out_.PTU_Operating, 0);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 0) << "no standby demand on the ground";

  // The elevator drain compensator is connected to nothing.
  EXPECT_EQ(+hyd_->systemN2.ELEV_DRAIN_COMPENSATOR.Quantity, 0.125);
}

TEST_F(CHydraulicSystemTest, StandbyPumpRunsThroughK7aAfterEightPassesOfDemand) {
  // GIVEN the flap lever moved with the parking brake released.
  fc_->sensors.FlapsInput = 1;
  // WHEN seven passes ask, THEN the contactor stays open; the eighth closes it.
  RunPasses(7);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 0);
  EXPECT_EQ(+hyd_->systemN1.SPU.DrivePercent, 0.0);
  RunPasses(1);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 1);
  EXPECT_EQ(+electrics_->out.acB.K7a.State, 1);
  EXPECT_EQ(+electrics_->out.acC.K7a.State, 1);
  EXPECT_EQ(+hyd_->systemN1.SPU.DrivePercent, 100.0);

  // One pass without demand opens it and starts the count again.
  fc_->sensors.FlapsInput = 0;
  RunPasses(1);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 0);
  EXPECT_EQ(+hyd_->systemN1.SPU.DrivePercent, 0.0);
  fc_->sensors.FlapsInput = 1;
  RunPasses(7);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 0);
  RunPasses(1);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 1);

  // The pump pressurises N1 through its check valve.
  RunPasses(400);
  EXPECT_GT(+out_.N1_STBY_HYD_PRESS_PSI, 2500);
  EXPECT_LE(+out_.N1_STBY_HYD_PRESS_PSI, 3800);
  EXPECT_GT(+out_.N1_MAIN_HYD_PRESS_PSI, 2500);
  EXPECT_EQ(out_.N1_STBY_HYD_PRESS_avail, 1);
  EXPECT_EQ(out_.stby_hydr_ON_indicator, 0) << "the lamp shows the switch, not the demand";

  // Without one motor phase, or failed, the pump stops with K7A closed.
  electrics_->CBs.RCCB_b.powered = 0;
  RunPasses(1);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 1);
  EXPECT_EQ(+hyd_->systemN1.SPU.DrivePercent, 0.0);
  electrics_->CBs.RCCB_b.powered = 1;
  fail_.N1SPUFail = 2;
  RunPasses(1);
  EXPECT_EQ(+hyd_->systemN1.SPU.DrivePercent, 0.0);

  // Without its control breaker nothing asks for it.
  fail_.N1SPUFail = 0;
  electrics_->CBs.RightDC[4][15].powered = 0;
  RunPasses(10);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 0);
}

TEST_F(CHydraulicSystemTest, StandbyPumpComesOnInTheAirWhenTheEnginePumpLosesPressure) {
  SetEngines(1020, 80);
  RunPasses(400);
  pseu_->outputs.WOW = 0;
  RunPasses(20);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 0);
  // Engine 1 stops in flight.
  SetEngine(0, 0, 0);
  RunPasses(300);
  EXPECT_LT(+out_.N1_EDP_PRESS_PSI, 900);
  EXPECT_EQ(+electrics_->out.acA.K7a.State, 1);
  EXPECT_GT(+out_.N1_MAIN_HYD_PRESS_PSI, 2400) << "the standby pump holds N1";
}

TEST_F(CHydraulicSystemTest, FireHandleClosesTheShutOffValveAndStopsTheEnginePump) {
  SetEngines(1020, 80);
  RunPasses(300);
  EXPECT_EQ(out_.N1_FSW_CLOSED_SIGNAL, 0);
  EXPECT_EQ(out_.Hyd_FSOV_1_open_light, kBright);
  EXPECT_EQ(out_.Hyd_FSOV_1_closed_light, 0);
  EXPECT_EQ(electrics_->CBs.RightDC[1][6].load, 0);
  EXPECT_EQ(+hyd_->systemN1.FSOV.ConductanceNext, 0.01);

  fire_->controls.handle1_pulled = 1;
  RunPasses(1);
  EXPECT_EQ(out_.N1_FSW_CLOSED_SIGNAL, 1);
  EXPECT_EQ(+hyd_->systemN1.FSOV.ConductanceNext, 0.0);
  EXPECT_EQ(+hyd_->systemN1.EDP.DrivePercent, 0.0) << "no drive whatever the engine speed";
  EXPECT_EQ(electrics_->CBs.RightDC[1][6].load, 16);
  EXPECT_EQ(out_.Hyd_FSOV_1_closed_light, kBright);
  EXPECT_EQ(out_.Hyd_FSOV_1_open_light, 0);
  EXPECT_EQ(out_.N2_FSW_CLOSED_SIGNAL, 0) << "engine 2's valve stays open";
  EXPECT_GT(+hyd_->systemN2.EDP.DrivePercent, 99.0);
  RunPasses(1000);
  EXPECT_LT(+out_.N1_EDP_PRESS_PSI, 900);

  // Without its breaker the valve stays where it is and shows nothing.
  electrics_->CBs.RightDC[1][6].powered = 0;
  fire_->controls.handle1_pulled = 0;
  RunPasses(1);
  EXPECT_EQ(out_.N1_FSW_CLOSED_SIGNAL, 0);
  EXPECT_EQ(+hyd_->systemN1.FSOV.ConductanceNext, 0.0);
  EXPECT_EQ(out_.Hyd_FSOV_1_closed_light, 0);
  EXPECT_EQ(out_.Hyd_FSOV_1_open_light, 0);
  // Without the lamp breaker the valve moves but its lamps are dark.
  electrics_->CBs.RightDC[1][6].powered = 1;
  electrics_->CBs.LeftDC[7][8].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+hyd_->systemN1.FSOV.ConductanceNext, 0.01);
  EXPECT_EQ(out_.Hyd_FSOV_1_open_light, 0);
  EXPECT_EQ(out_.Hyd_FSOV_2_open_light, 0);
}

TEST_F(CHydraulicSystemTest, IsolationValveFailuresDifferWithoutPower) {
  SetEngines(1020, 80);
  RunPasses(300);
  fail_.N1ISOValveFail = 2;
  fail_.N2ISOValveFail = 2;
  RunPasses(1);
  EXPECT_EQ(out_.N1_HYD_ISO_VLV_OPEN, 0);
  EXPECT_EQ(out_.N2_HYD_ISO_VLV_OPEN, 0);
  electrics_->CBs.LeftDC[7][8].powered = 0;
  RunPasses(1);
  EXPECT_EQ(out_.N1_HYD_ISO_VLV_OPEN, 1) << "N1's valve rests open without power";
  EXPECT_EQ(+hyd_->systemN1.ISOL_VLV.ConductanceNext, 0.01);
  EXPECT_EQ(out_.N2_HYD_ISO_VLV_OPEN, 0) << "N2's failure acts without power";

  // A failed priority valve cuts the flaps and the transfer unit's motor off.
  fail_.N1PRIOValveFail = 2;
  RunPasses(1);
  EXPECT_EQ(out_.N1_HYD_PRIORITY_VLV_OPEN, 0);
  EXPECT_EQ(+hyd_->systemN1.PRIO_VLV.ConductanceNext, 0.0);
}

TEST_F(CHydraulicSystemTest, ConsumersBehindAShutValveBleedToTheReturnWithinASecond) {
  // GIVEN both systems at pressure, every actuator charged
  SetEngines(1020, 80);
  RunPasses(300);
  auto& n1 = hyd_->systemN1;
  auto& n2 = hyd_->systemN2;
  const FluidNode* consumers[] = {&n1.INBD_ROLL_SPOILERS_ACT, &n1.NORM_BRAKES_ACT, &n1.FLAPS_ACT,
                                  &n2.OUTBD_ROLL_SPOILERS_ACT, &n2.NOSE_STEERING_ACT, &n2.LDG_GEAR_ACT};
  for (const FluidNode* node : consumers) EXPECT_GT(+node->Pressure, 2000.0) << node->Name;

  // WHEN the isolation and priority valves shut (failed), for a second of passes
  fail_.N1ISOValveFail = fail_.N2ISOValveFail = fail_.N1PRIOValveFail = 2;
  RunPasses(63);
  // THEN nothing behind them holds the pressure actuators need; the systems
  // themselves and the parking-brake accumulator behind its check valve keep theirs
  for (const FluidNode* node : consumers) EXPECT_LT(+node->Pressure, 800.0) << node->Name;
  EXPECT_GT(+out_.N1_MAIN_HYD_PRESS_PSI, 2500);
  EXPECT_GT(+out_.N2_MAIN_HYD_PRESS_PSI, 2500);
  EXPECT_GT(+out_.PKBRK_ACC_PRESS_PSI, 2500);

  // WHEN the valves open again, THEN the consumers charge again
  fail_.N1ISOValveFail = fail_.N2ISOValveFail = fail_.N1PRIOValveFail = 0;
  RunPasses(300);
  for (const FluidNode* node : consumers) EXPECT_GT(+node->Pressure, 2000.0) << node->Name;
}

TEST_F(CHydraulicSystemTest, PowerTransferUnitPressurisesN2FromN1) {
  // GIVEN engine 2's pump failed in flight.
  SetEngines(1020, 80);
  pseu_->outputs.WOW = 0;
  fail_.N2EDPFail = 2;
  electrics_->CBs.RightDC[8][11].powered = 0;  // transfer unit unpowered at first
  RunPasses(400);
  EXPECT_EQ(out_.PTU_Operating, 0);
  EXPECT_LT(+out_.N2_MAIN_HYD_PRESS_PSI, 500);
  EXPECT_EQ(+hyd_->systemN2.EDP.DrivePercent, 0.0);
  EXPECT_EQ(+hyd_->systemN2.EDP.ConductanceNext, 0.005);

  // WHEN it has power, THEN it runs and moves N1 pressure into N2.
  electrics_->CBs.RightDC[8][11].powered = 1;
  RunPasses(1);
  EXPECT_EQ(out_.PTU_Operating, 1);
  EXPECT_EQ(out_.PTU_Operating_light, kBright);
  EXPECT_GT(+hyd_->systemN2.PTU_PUMP.DrivePercent, 80.0);
  RunPasses(400);
  EXPECT_GT(+out_.N2_MAIN_HYD_PRESS_PSI, 2000);
  EXPECT_GT(+out_.N1_MAIN_HYD_PRESS_PSI, 2400);

  // A failed unit stops in the same pass.
  fail_.PTUFail = 2;
  RunPasses(1);
  EXPECT_EQ(out_.PTU_Operating, 0);
  EXPECT_EQ(+hyd_->systemN2.PTU_PUMP.DrivePercent, 0.0);
  EXPECT_DOUBLE_EQ(+hyd_->systemN1.EDP_CHK_VLV.ConductanceReturn, 0.0001);
}

TEST_F(CHydraulicSystemTest, N3PumpCyclesOnItsAccumulatorAndCountsItsRunningSeconds) {
  // GIVEN the N3 isolation valve opened by its switch.
  hyd_->controls_.n3_isol_vlv_open_switch = 1;
  RunCalls(2);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 0);
  EXPECT_EQ(out_.N3_FSW_LIGHT, kBright);
  EXPECT_EQ(out_.N3_DCMP_OPERATES, 1);
  EXPECT_EQ(electrics_->CBs.RightDC[7][12].load, 64);

  // It runs until the accumulator passes 3250 psi, counting whole seconds.
  int calls = 2;
  int32_t highest_psi = 0;
  while (out_.N3_DCMP_OPERATES && calls < 20000) {
    highest_psi = std::max(highest_psi, int32_t{out_.N3_ACC_PRESS_PSI});
    if (calls == 252) {
      EXPECT_EQ(+out_.N3_DCMP_TIMER_SEC, 1) << "the first second steps at call 127";
    }
    if (calls == 254) {
      EXPECT_EQ(+out_.N3_DCMP_TIMER_SEC, 2);
    }
    RunCalls(2);
    calls += 2;
  }
  ASSERT_EQ(out_.N3_DCMP_OPERATES, 0);
  EXPECT_GT(calls, 254) << "the pump ran long enough to show the timer";
  EXPECT_GT(+out_.N3_ACC_PRESS_PSI, 3250);
  EXPECT_LE(highest_psi, 3250);
  EXPECT_EQ(+out_.N3_DCMP_TIMER_SEC, 0) << "the timer resets when the pump stops";
  EXPECT_EQ(electrics_->CBs.RightDC[7][12].load, 0);
  EXPECT_GT(+out_.N3_MAIN_HYD_PRESS_PSI, 3000) << "the elevators have pressure";

  // The elevators draw on the accumulator; the pump stays off inside the band
  // and starts again below 2600 psi.
  hyd_->systemN3.LH_ELEVATOR_INBD_ACT.ConductanceReturn = 0.002;
  int32_t lowest_psi = out_.N3_ACC_PRESS_PSI;
  while (!out_.N3_DCMP_OPERATES && calls < 40000) {
    lowest_psi = std::min(lowest_psi, int32_t{out_.N3_ACC_PRESS_PSI});
    RunCalls(2);
    calls += 2;
  }
  ASSERT_EQ(out_.N3_DCMP_OPERATES, 1);
  EXPECT_LT(+out_.N3_ACC_PRESS_PSI, 2600);
  EXPECT_GE(lowest_psi, 2600);

  // Closing the valve stops the pump; the accumulator holds behind it.
  hyd_->systemN3.LH_ELEVATOR_INBD_ACT.ConductanceReturn = 0.000025;
  RunCalls(400);
  hyd_->controls_.n3_isol_vlv_open_switch = 0;
  RunCalls(2);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 1);
  EXPECT_EQ(out_.N3_DCMP_OPERATES, 0);
  const int32_t held_psi = out_.N3_ACC_PRESS_PSI;
  RunCalls(400);
  EXPECT_NEAR(+out_.N3_ACC_PRESS_PSI, held_psi, 50);
}

TEST_F(CHydraulicSystemTest, N3ValveOpensInTheAirOnLowSystemOrOilPressure) {
  SetEngines(1020, 80);
  RunPasses(400);
  pseu_->outputs.WOW = 0;
  RunPasses(1);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 1) << "both systems pressurised";
  for (FADEC_engines_type& engine : fadec_->FADEC_engines) engine.sensors.oil_press = 43;
  RunPasses(1);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 0) << "both engines without oil pressure";
  fadec_->FADEC_engines[0].sensors.oil_press = 60;
  RunPasses(1);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 1) << "one engine with oil pressure";
  // Oil pressure normal on both: one main system losing pressure opens it in
  // the air, not on the ground.
  fadec_->FADEC_engines[1].sensors.oil_press = 60;
  fail_.N1EDPFail = fail_.N1SPUFail = 2;  // both system 1 pumps failed
  for (int i = 0; i < 4000 && out_.N1_MAIN_HYD_PRESS_PSI >= kN3LowMainPsi; ++i) RunPasses(1);
  ASSERT_LT(+out_.N1_MAIN_HYD_PRESS_PSI, kN3LowMainPsi);
  EXPECT_GE(+out_.N2_MAIN_HYD_PRESS_PSI, kN3LowMainPsi);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 0) << "system 1 low in the air";
  pseu_->outputs.WOW = 1;
  RunPasses(1);
  EXPECT_LT(+out_.N1_MAIN_HYD_PRESS_PSI, kN3LowMainPsi);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 1) << "system 1 low on the ground";
  pseu_->outputs.WOW = 0;
  fail_.N1EDPFail = fail_.N1SPUFail = 0;
  // A failed pump does not run with the valve open.
  fail_.N3DCMPFail = 2;
  hyd_->controls_.n3_isol_vlv_open_switch = 1;
  RunPasses(1);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 0);
  EXPECT_EQ(out_.N3_DCMP_OPERATES, 0);
  // Without the breaker the valve is closed, also with the switch on.
  electrics_->CBs.RightDC[7][12].powered = 0;
  RunPasses(1);
  EXPECT_EQ(out_.N3_FSW_CLOSED_SIGNAL, 1);
  EXPECT_EQ(out_.N3_FSW_LIGHT, 0);
}

TEST_F(CHydraulicSystemTest, FailuresActOnTheirChangeOnly) {
  FluidNode& reservoir = hyd_->systemN1.Reservoir;
  reservoir.TemperatureC = 100;
  fail_.N1ReservoirLeak = 1;
  RunPasses(1);
  EXPECT_EQ(+reservoir.LeakSizeSqInch, -0.2);
  EXPECT_LE(+reservoir.TemperatureC, 80.0) << "the change limits the temperature";

  // A later write to the leak is not undone while the byte stays the same.
  reservoir.LeakSizeSqInch = -0.5;
  RunPasses(5);
  EXPECT_EQ(+reservoir.LeakSizeSqInch, -0.5);
  fail_.N1ReservoirLeak = 0;
  RunPasses(1);
  EXPECT_EQ(+reservoir.LeakSizeSqInch, 0.0);

  // Leak and overheat: the reservoir is held at 150 degrees on every pass.
  fail_.N1ReservoirLeak = 5;
  RunPasses(1);
  EXPECT_EQ(+reservoir.LeakSizeSqInch, -0.2);
  reservoir.TemperatureC = 20;
  RunPasses(1);
  EXPECT_NEAR(+reservoir.TemperatureC, 150.0, 1.0);

  // Pump, standby unit, transfer unit and N3 pump leaks.
  struct Row {
    uint8_t* failure;
    FluidNode* node;
    double leak;
  } const rows[] = {
      {&fail_.N1EDPFail, &hyd_->systemN1.EDP, 0.2},          {&fail_.N1SPUFail, &hyd_->systemN1.SPU, 0.1},
      {&fail_.PTUFail, &hyd_->systemN1.PTU_MOTOR, 0.2},      {&fail_.N2ReservoirLeak, &hyd_->systemN2.Reservoir, -0.2},
      {&fail_.N2EDPFail, &hyd_->systemN2.EDP, 0.2},          {&fail_.N3ReservoirLeak, &hyd_->systemN3.Reservoir, -0.2},
      {&fail_.N3DCMPFail, &hyd_->systemN3.DCMP, 1.0 / 15.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.node->Name);
    *r.failure = 1;
    RunPasses(1);
    EXPECT_DOUBLE_EQ(+r.node->LeakSizeSqInch, r.leak);
    r.node->LeakSizeSqInch = 0;
    RunPasses(1);
    EXPECT_EQ(+r.node->LeakSizeSqInch, 0.0) << "acts once";
    *r.failure = 0;
    r.node->LeakSizeSqInch = 0.3;
    RunPasses(1);
    EXPECT_EQ(+r.node->LeakSizeSqInch, 0.0) << "clearing the byte closes the leak";
  }

  // A reservoir leak drains the reservoir into the leakage node.
  const double before = hyd_->systemN2.Reservoir.Quantity;
  fail_.N2ReservoirLeak = 1;
  RunPasses(200);
  EXPECT_LT(+hyd_->systemN2.Reservoir.Quantity, before - 0.1);
}

TEST_F(CHydraulicSystemTest, BreakerLoadsFollowWhatEachFunctionDraws) {
  electricsCBsType& cbs = electrics_->CBs;
  cbs.RCCB_a.load = cbs.RCCB_b.load = cbs.RCCB_c.load = 9;
  RunPasses(1);
  EXPECT_EQ(cbs.RightDC[4][15].load, 2) << "standby pump control";
  EXPECT_EQ(cbs.RCCB_a.load, 0);
  EXPECT_EQ(cbs.RCCB_b.load, 0);
  EXPECT_EQ(cbs.RCCB_c.load, 0);
  EXPECT_EQ(cbs.RightDC[1][6].load, 0);
  EXPECT_EQ(cbs.RightDC[1][7].load, 0);
  EXPECT_EQ(cbs.RightDC[7][12].load, 0);
  fire_->controls.handle2_pulled = 1;
  hyd_->controls_.n3_isol_vlv_open_switch = 1;
  RunPasses(1);
  EXPECT_EQ(cbs.RightDC[1][6].load, 0);
  EXPECT_EQ(cbs.RightDC[1][7].load, 16) << "closing the N2 fire shut-off valve";
  EXPECT_EQ(cbs.RightDC[7][12].load, 64) << "N3 pump running";
}

TEST_F(CHydraulicSystemTest, LampTestLightsEveryLampAtTheAdvisoryBrightness) {
  RunPasses(1);
  EXPECT_EQ(out_.Hyd_FSOV_1_open_light, kBright) << "a lamp that is on shows the brightness, not 1";
  EXPECT_EQ(out_.Hyd_FSOV_1_closed_light, 0);
  EXPECT_EQ(out_.stby_hydr_ON_indicator, 0);
  EXPECT_EQ(out_.PTU_Operating_light, 0);
  electrics_->out.adv_test = 1;
  electrics_->out.advcau_bright = 255;
  RunPasses(1);
  for (uint8_t lamp :
       {out_.Hyd_FSOV_1_closed_light, out_.Hyd_FSOV_1_open_light, out_.Hyd_FSOV_2_closed_light,
        out_.Hyd_FSOV_2_open_light, out_.N3_FSW_LIGHT, out_.stby_hydr_ON_indicator, out_.PTU_Operating_light})
    EXPECT_EQ(lamp, 255);
  EXPECT_EQ(out_.PTU_Operating, 0) << "the test lights lamps, not functions";
  electrics_->out.adv_test = 0;
  RunPasses(1);
  EXPECT_EQ(out_.Hyd_FSOV_1_closed_light, 0);
  EXPECT_EQ(out_.Hyd_FSOV_1_open_light, 255);
}

TEST_F(CHydraulicSystemTest, QuantityResetRefillsAtOnceAndClearsTheRequestSixtyFourPassesLater) {
  hyd_->systemN1.Reservoir.Quantity = 3.0;
  hyd_->systemN2.Reservoir.Quantity = 20.0;
  hyd_->systemN3.Reservoir.Quantity = 0.5;
  fail_.resetHydQuantity = 1;
  RunPasses(1);
  EXPECT_EQ(+hyd_->systemN1.Reservoir.Quantity, 7.5708);
  EXPECT_EQ(+hyd_->systemN2.Reservoir.Quantity, 11.3562);
  EXPECT_EQ(+hyd_->systemN3.Reservoir.Quantity, 1.987335);
  RunPasses(63);
  EXPECT_EQ(fail_.resetHydQuantity, 1);
  RunPasses(1);
  EXPECT_EQ(fail_.resetHydQuantity, 0);

  // Clearing the request early ends the hold; a new one refills again.
  fail_.resetHydQuantity = 1;
  RunPasses(10);
  fail_.resetHydQuantity = 0;
  RunPasses(1);
  hyd_->systemN1.Reservoir.Quantity = 2.0;
  fail_.resetHydQuantity = 1;
  RunPasses(1);
  EXPECT_EQ(+hyd_->systemN1.Reservoir.Quantity, 7.5708);
}

TEST_F(CHydraulicSystemTest, ReadingsStayInRangeAndBadInputsAreNotTaken) {
  // A reservoir above its full contents shows 100 %; one under suction 0.
  hyd_->systemN1.Reservoir.Quantity = 9.0;
  hyd_->systemN2.Reservoir.Quantity = -0.5;
  RunPasses(1);
  EXPECT_EQ(out_.N1_HYD_QTY_PROC, 100);
  EXPECT_EQ(out_.N2_HYD_QTY_PROC, 0);
  EXPECT_EQ(out_.N2_FSW_CLOSED_SIGNAL, 1) << "an empty reservoir closes the fire shut-off valve";

  SetEngines(1020, 80);
  RunPasses(5);
  fde_->engine_Params[0].propRPM = std::nan("");
  fde_->environmentalData.OAT_C = std::nan("");
  RunPasses(5);
  EXPECT_EQ(+hyd_->systemN1.EDP.DrivePercent, 100.0) << "the last speed stays";
  EXPECT_EQ(+hyd_->systemN1.EDP.ConductanceNext, 0.025);
  EXPECT_TRUE(std::isfinite(+hyd_->systemN1.FSOV.TemperatureC));
}

}  // namespace
