#include "systems/ElectricalContactors.h"

#include <gtest/gtest.h>

#include "blocks/ElectricalSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"
#include "tests/systems/NetworkTestSupport.h"

namespace {

// Packed block fields are compared through a copy (unary +): gtest's
// comparisons take references, which a packed field cannot give.

// The contactor rules on a fresh block with the starting switches on and the
// contactor logic powered; the graph has no nodes, so node enables are left out.
class ElectricalContactorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d = GetElectricalSystemData(&registry);
    auto& c = d->control;
    c.batMaster = c.dcExtPower = c.mainBat = c.auxBat = c.stbyBat = 1;
    c.dcGen1 = c.dcGen2 = c.acGen1 = c.acGen2 = 1;
    d->CBs.LeftDC[10][8].powered = 1;
  }
  void TearDown() override { ReleaseAllBlocks(registry); }
  void Step(double airspeed_kt = 0.0, bool apu_on_line = false) {
    StepContactors(*d, *graph, airspeed_kt, apu_on_line);
  }

  CProp registry;
  ElectricalSystemData* d = nullptr;
  std::unique_ptr<NetworkGraph> graph = MakeGraph();
};

TEST_F(ElectricalContactorsTest, WithoutLogicPowerOnlyTheBatteryContactorsAndPhaseCopiesMove) {
  electricTypeOutputs& o = d->out;
  d->CBs.LeftDC[10][8].powered = 0;
  o.K21.State = o.K9.State = o.K1.State = 1;
  o.acA.K1a.State = 2;
  d->control.mainBat = 0;
  Step();
  EXPECT_EQ(+o.K21.State, 1);
  EXPECT_EQ(+o.K9.State, 1);
  EXPECT_EQ(+o.K1.State, 1);
  EXPECT_EQ(+o.K8.State, 0) << "never set, stays open";
  EXPECT_EQ(+o.K3.State, 1);
  EXPECT_EQ(+o.K4.State, 1);
  EXPECT_EQ(+o.K24.State, 1);
  EXPECT_EQ(+o.S3.State, 1);
  EXPECT_EQ(+o.S4.State, 0);
  EXPECT_EQ(+o.acC.K1a.State, 2);

  d->CBs.RightDC[10][9].powered = 1;  // the other feed of the logic
  Step();
  EXPECT_EQ(+o.K1.State, 0);
}

TEST_F(ElectricalContactorsTest, GroundPowerKeepsTheGeneratorsOffLineAndTiesTheBuses) {
  electricTypeOutputs& o = d->out;
  o.DCextPower.SourceVoltage = 27.55;
  d->CBs.RightDC[8][6].powered = 1;
  o.dcGen1.SourceVoltage = o.dcGen2.SourceVoltage = 28.5;
  o.LeftMainBus.Voltage = o.RightMainBus.Voltage = 26.0;
  Step();
  EXPECT_EQ(+o.K9.State, 1);
  EXPECT_EQ(+o.K1.State, 0);
  EXPECT_EQ(+o.K2.State, 0);
  EXPECT_EQ(+o.K21.State, 0) << "the tie follows K9 one pass late";
  Step();
  EXPECT_EQ(+o.K21.State, 1);
  EXPECT_EQ(+d->CBs.RightDC[8][6].load, 32);

  d->control.dcExtPower = 0;
  Step();
  EXPECT_EQ(+o.K9.State, 0);
  EXPECT_EQ(+o.K1.State, 1) << "generator above its bus";
  o.LeftMainBus.Voltage = 28.5;
  Step();
  EXPECT_EQ(+o.K1.State, 0) << "no reverse current";
}

TEST_F(ElectricalContactorsTest, CrankingClosesTheStarterPathRegardlessOfTheSwitches) {
  electricTypeOutputs& o = d->out;
  d->CBs.RightDC[8][10].closed = 1;
  d->control.dcGen1 = d->control.mainBat = d->control.auxBat = 0;
  d->sensors.eng1_starter = 1;
  Step();
  EXPECT_EQ(+o.K1.State, 1);
  EXPECT_EQ(+o.K7.State, 1);
  EXPECT_EQ(+o.K8.State, 1);
  EXPECT_EQ(+o.K25.State, 0);

  d->control.batMaster = 0;
  Step();
  EXPECT_EQ(+o.K7.State, 0) << "the battery master is still needed";
  EXPECT_EQ(+o.K8.State, 0);
  EXPECT_EQ(+o.K1.State, 1);
}

TEST_F(ElectricalContactorsTest, AcBusesFollowGeneratorHealthExternalPowerAndTheirLatches) {
  electricTypeACPhase& a = d->out.acA;
  d->out.LeftEssentialBus.Voltage = 28.0;
  struct Row {
    const char* note;
    int32_t left_age, right_age;
    bool external;
    uint16_t left_bus_fault;
    int32_t k1a, k2a, k3a, k4a;
  };
  const Row rows[] = {
      {"both healthy: each bus on its own generator", 0, 0, false, 0, 1, 1, 2, 2},
      {"generator 1 failed: the left bus takes the tie from generator 2", 193, 0, false, 0, 2, 1, 2, 2},
      {"generator 2 failed", 0, 193, false, 0, 1, 2, 2, 2},
      {"failed for exactly 192 passes still counts as healthy", 192, 0, false, 0, 1, 1, 2, 2},
      {"external power feeds both ties", 0, 0, true, 0, 2, 2, 1, 1},
      {"an AC bus over-current latch opens its contactor", 0, 0, false, 2, 0, 1, 2, 2},
  };
  for (const Row& row : rows) {
    d->logic.LACGen_fault_count = row.left_age;
    d->logic.RACGen_fault_count = row.right_age;
    d->control.acExtPower = row.external ? 1 : 0;
    a.ACExtPower.SourceVoltage = row.external ? 118.0 : 0.0;
    d->logic.LACBus_fault = row.left_bus_fault;
    Step();
    EXPECT_EQ(+a.K1a.State, row.k1a) << row.note;
    EXPECT_EQ(+a.K2a.State, row.k2a) << row.note;
    EXPECT_EQ(+a.K3a.State, row.k3a) << row.note;
    EXPECT_EQ(+a.K4a.State, row.k4a) << row.note;
    EXPECT_EQ(+d->out.acB.K2a.State, row.k2a) << row.note << " (phase B copies phase A)";
  }
}

}  // namespace
