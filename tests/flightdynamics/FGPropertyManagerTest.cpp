#include "flightdynamics/input_output/FGPropertyManager.h"

#include <gtest/gtest.h>

#include "flightdynamics/input_output/FGConsoleCapture.h"

using namespace flightdynamics;

namespace {

// A model with members and getters of the kinds the models publish.
struct Model {
  double NL = 0.0;
  int Ignition = 0;
  bool Cutoff = false;
  double thrust = 1234.5;
  double axes[3] = {1.0, 2.0, 3.0};

  double GetThrust() const { return thrust; }
  double GetAxis(int i) const { return axes[i]; }
  void SetAxis(int i, double value) { axes[i] = value; }
  double GetGain() const { return gain; }
  void SetGain(double value) { gain = value; }
  double gain = 0.5;
};

}  // namespace

TEST(FGPropertyManager, MemberTiesReadAndWriteBothWays) {
  FGPropertyManager pm;
  Model m;
  ASSERT_TRUE(pm.Tie("propulsion/engine[0]/NL", &m.NL));
  ASSERT_TRUE(pm.Tie("propulsion/engine[0]/Ignition", &m.Ignition));
  ASSERT_TRUE(pm.Tie("propulsion/engine[0]/Cutoff", &m.Cutoff));

  m.NL = 42.5;
  m.Ignition = 3;
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/NL"), 42.5);
  EXPECT_EQ(pm.GetInt("propulsion/engine[0]/Ignition"), 3);

  // A write through the tree lands in the member, as a direct write would.
  EXPECT_TRUE(pm.SetBool("propulsion/engine[0]/Cutoff", true));
  EXPECT_TRUE(m.Cutoff);
  EXPECT_TRUE(pm.SetDouble("propulsion/engine[0]/NL", 7.0));
  EXPECT_EQ(m.NL, 7.0);
  // Nodes are found by path, with or without the index of the first one.
  EXPECT_TRUE(pm.HasNode("propulsion/engine/NL"));
  EXPECT_EQ(pm.GetNode("propulsion/engine[0]/NL"), pm.GetNode("/propulsion[0]/engine[0]/NL"));
  EXPECT_TRUE(pm.IsTied("propulsion/engine[0]/NL"));
  EXPECT_FALSE(pm.HasNode("propulsion/engine[1]/NL"));
  EXPECT_EQ(pm.GetDouble("propulsion/engine[1]/NL", -1.0), -1.0);
}

TEST(FGPropertyManager, TieCopiesAnExistingValueOnlyWhenAsked) {
  FGPropertyManager pm;
  pm.SetDouble("a", 5.0);
  pm.SetDouble("b", 6.0);
  double a = 1.0, b = 2.0, c = 3.0;
  ASSERT_TRUE(pm.Tie("a", &a));              // copy-existing-value on by default
  ASSERT_TRUE(pm.Tie("b", &b, false));
  ASSERT_TRUE(pm.Tie("c", &c));              // nothing to copy: keeps its own
  EXPECT_EQ(a, 5.0);
  EXPECT_EQ(b, 2.0);
  EXPECT_EQ(pm.GetDouble("b"), 2.0);
  EXPECT_EQ(c, 3.0);

  Model m;
  pm.SetDouble("gain", 0.9);
  ASSERT_TRUE(pm.Tie("gain", &m, &Model::GetGain, &Model::SetGain));
  EXPECT_EQ(m.gain, 0.9);
}

TEST(FGPropertyManager, GetterTiesAreReadOnlyAndIndexedTiesReachTheirAxis) {
  FGPropertyManager pm;
  Model m;
  ASSERT_TRUE(pm.Tie("propulsion/engine[0]/thrust", &m, &Model::GetThrust));
  ASSERT_TRUE(pm.Tie("velocities/v-fps", &m, 1, &Model::GetAxis, &Model::SetAxis));

  m.thrust = 99.0;
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/thrust"), 99.0);
  EXPECT_FALSE(pm.SetDouble("propulsion/engine[0]/thrust", 1.0));
  EXPECT_EQ(m.thrust, 99.0);

  EXPECT_EQ(pm.GetDouble("velocities/v-fps"), 2.0);
  EXPECT_TRUE(pm.SetDouble("velocities/v-fps", 8.0));
  EXPECT_EQ(m.axes[1], 8.0);
  EXPECT_EQ(m.axes[0], 1.0);
}

TEST(FGPropertyManager, TyingATiedNameFailsWithAMessageAndKeepsTheFirstTie) {
  FGPropertyManager pm;
  FGConsoleCapture console;
  double first = 1.0, second = 2.0;
  ASSERT_TRUE(pm.Tie("KVZ/ExternalForce", &first));
  EXPECT_FALSE(pm.Tie("KVZ/ExternalForce", &second));
  Model m;
  EXPECT_FALSE(pm.Tie("KVZ/ExternalForce", &m, &Model::GetThrust));
  EXPECT_FALSE(pm.Tie("bad name", &second));
  EXPECT_FALSE(pm.Tie("", &second));
  EXPECT_EQ(console.Lines(), (std::vector<std::string>{
                                 "Failed to tie property KVZ/ExternalForce: it is already tied",
                                 "Failed to tie property KVZ/ExternalForce: it is already tied",
                                 "Failed to tie property bad name: ' ' found in propertyname after ''; "
                                 "name may contain only ._- and alphanumeric characters",
                                 "Failed to tie property : empty name",
                             }));
  first = 11.0;
  EXPECT_EQ(pm.GetDouble("KVZ/ExternalForce"), 11.0);
}

TEST(FGPropertyManager, UntieLeavesTheLastValueAndFreesTheName) {
  FGPropertyManager pm;
  FGConsoleCapture console;
  double nh = 64.2, other = 0.0;
  ASSERT_TRUE(pm.Tie("propulsion/engine[0]/NH", &nh));
  ASSERT_TRUE(pm.Untie("propulsion/engine[0]/NH"));
  EXPECT_FALSE(pm.IsTied("propulsion/engine[0]/NH"));
  nh = 1.0;  // no longer reached
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/NH"), 64.2);
  pm.SetDouble("propulsion/engine[0]/NH", 70.0);
  EXPECT_EQ(nh, 1.0);
  // The name can be tied again, and the new member takes the value left behind.
  ASSERT_TRUE(pm.Tie("propulsion/engine[0]/NH", &other));
  EXPECT_EQ(other, 70.0);
  EXPECT_TRUE(console.Lines().empty());

  EXPECT_FALSE(pm.Untie("propulsion/engine[9]/NH"));
  EXPECT_TRUE(console.Contains("Failed to untie property propulsion/engine[9]/NH: it is not tied"));
}

// A manager that shares a tree (as a child model would) unties its own ties
// when it ends, so the tree never reaches into a destroyed model.
TEST(FGPropertyManager, DestructionUntiesWhatTheManagerTied) {
  FGPropertyManager owner;
  {
    FGPropertyManager shared(owner.GetNode());
    Model m;
    m.NL = 33.0;
    ASSERT_TRUE(shared.Tie("propulsion/engine[1]/NL", &m.NL));
    EXPECT_TRUE(owner.IsTied("propulsion/engine[1]/NL"));
  }
  EXPECT_FALSE(owner.IsTied("propulsion/engine[1]/NL"));
  EXPECT_EQ(owner.GetDouble("propulsion/engine[1]/NL"), 33.0);
}
