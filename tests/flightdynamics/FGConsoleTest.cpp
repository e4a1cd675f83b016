#include "flightdynamics/input_output/FGConsole.h"

#include <gtest/gtest.h>

#include "flightdynamics/input_output/FGConsoleCapture.h"

using namespace flightdynamics;

TEST(FGConsole, CaptureCollectsWholeLinesAndRestoresLevelAndStream) {
  int level_before = FGConsole::DebugLevel();
  {
    FGConsoleCapture outer(2);
    EXPECT_EQ(FGConsole::DebugLevel(), 2);
    FGConsole::Line("Unknown function type: ", "Injection", " in turbine definition.");
    {
      FGConsoleCapture inner(0);
      EXPECT_EQ(FGConsole::DebugLevel(), 0);
      FGConsole::Line("engine ", 1, " NH ", 64.2);
      EXPECT_EQ(inner.Lines(), std::vector<std::string>{"engine 1 NH 64.2"});
    }
    EXPECT_EQ(FGConsole::DebugLevel(), 2);
    FGConsole::WriteLine("second");
    EXPECT_EQ(outer.Lines(),
              (std::vector<std::string>{"Unknown function type: Injection in turbine definition.", "second"}));
    outer.Clear();
    EXPECT_TRUE(outer.Lines().empty());
  }
  EXPECT_EQ(FGConsole::DebugLevel(), level_before);
}
