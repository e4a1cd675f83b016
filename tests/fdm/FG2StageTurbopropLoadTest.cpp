#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "flightdynamics/input_output/FGConsole.h"
#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "flightdynamics/models/propulsion/FGStubEngine.h"
#include "tests/fdm/TurbopropFixture.h"

using namespace flightdynamics;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> LinesWith(const FGConsoleCapture& console, const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : console.Lines()) {
    if (line.find(text) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

FG2StageTurboprop* Engine(FGFDMExec& exec, int i) {
  return dynamic_cast<FG2StageTurboprop*>(exec.GetPropulsion()->GetEngine(i));
}

const char* const kProperties[] = {"NL",  "NH",     "NHfast", "NLfast",    "thrust",   "itt",
                                   "trq", "FF_pph", "FUEL_QTY_", "Ignition", "Cutoff"};

}  // namespace

TEST(TurbopropLoader, TwoEnginesOfTheModuleTypeAreNumberedInOrderWithATurbopropFlag) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTurboprop(exec)) << exec.GetLoadError();
  FGPropulsion& prop = *exec.GetPropulsion();
  ASSERT_EQ(prop.GetNumEngines(), 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(Engine(exec, i), nullptr);
    EXPECT_EQ(Engine(exec, i)->GetEngineNumber(), i);
    EXPECT_EQ(Engine(exec, i)->GetSourceTanks(), std::vector<int>{i});
  }
  EXPECT_EQ(exec.GetFCS()->GetNumThrottles(), 2);
  EXPECT_TRUE(prop.HaveFamily(FGPropulsion::kTurboprop));
  EXPECT_FALSE(prop.HaveFamily(FGPropulsion::kTurbine));
  // The placement comes from the aircraft's engine element.
  EXPECT_EQ(Engine(exec, 1)->GetLocation(), FGColumnVector3(450, 160, 0));
}

TEST(TurbopropLoader, ALibraryTurbopropAndTheModuleTypeShareOneFamilyAndDocumentOrder) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTurboprop(exec, TurbopropFolder() / "Engines", "MIXED")) << exec.GetLoadError();
  FGPropulsion& prop = *exec.GetPropulsion();
  ASSERT_EQ(prop.GetNumEngines(), 2);
  EXPECT_NE(dynamic_cast<FGTurboProp*>(prop.GetEngine(0)), nullptr);
  EXPECT_EQ(prop.GetEngine(0)->GetName(), "LibraryTurboprop");
  ASSERT_NE(Engine(exec, 1), nullptr);
  EXPECT_EQ(Engine(exec, 1)->GetEngineNumber(), 1);
  EXPECT_TRUE(prop.HaveFamily(FGPropulsion::kTurboprop));
  for (auto family : {FGPropulsion::kPiston, FGPropulsion::kTurbine, FGPropulsion::kRocket, FGPropulsion::kElectric}) {
    EXPECT_FALSE(prop.HaveFamily(family));
  }
  // Registering again keeps the keyword's place after the library turboprop.
  FG2StageTurboprop::RegisterEngineType();
  const auto& types = FGPropulsion::GetEngineTypes();
  ASSERT_EQ(types.size(), 6u);
  EXPECT_EQ(types[3].keyword, "turboprop_2stage_engine");
  EXPECT_EQ(types[3].family, FGPropulsion::kTurboprop);
}

// Only idlefc, the two functions and the three tables given: every other
// item at its default, and the derived rates from those.
TEST_F(TurbopropEngine, AMinimalDefinitionTakesTheDefaultsAndDerivesTheRates) {
  EXPECT_EQ(engine->GetName(), "TP");
  EXPECT_EQ(engine->GetType(), FGEngine::etTurbine);
  EXPECT_EQ(static_cast<int>(engine->GetType()), 3);
  EXPECT_EQ(engine->IdleNH, 60);
  EXPECT_EQ(engine->IdleNL, 30);
  EXPECT_EQ(engine->MaxNH, 100);
  EXPECT_EQ(engine->MaxNL, 100);
  EXPECT_EQ(engine->MilThrust, 10000);
  EXPECT_EQ(engine->MaxThrust, 10000);
  EXPECT_EQ(engine->TSFC, 0.8);
  EXPECT_EQ(engine->IdleFC, 0.3);
  EXPECT_EQ(engine->ITTDelay, 0.5);
  EXPECT_EQ(engine->BypassRatio, 0);
  EXPECT_EQ(engine->BleedDemand, 0);
  EXPECT_EQ(engine->FuelFlowFactor, 1);
  EXPECT_EQ(engine->delay, 20);
  EXPECT_EQ(engine->NH_factor, 40);
  EXPECT_EQ(engine->NL_factor, 70);
  // Before the first step: spools, targets and fuel flow 0, no combustion,
  // ITT at the total air temperature (the standard day's 15 deg C).
  EXPECT_EQ(engine->NH + engine->NL + engine->NHfast + engine->NLfast + engine->GetFuelFlowRate(), 0.0);
  EXPECT_FALSE(engine->Combustion);
  EXPECT_NEAR(engine->TAT, 14.98889, 1e-5);
  EXPECT_EQ(engine->ITT, engine->TAT);
  EXPECT_NEAR(engine->OilTemp_degK, 14.98889 + 273, 1e-5);
  // The thruster took the executive's step once, at load.
  EXPECT_EQ(prop->GetdeltaT(), kDt);
  exec.Setdt(0.02);
  EXPECT_EQ(prop->GetdeltaT(), kDt);
}

// Every scalar given (milthrust in kW, converted to HP; maxthrust bare), a second tsfc that
// does not count, and the functions after itt_delay, where they are found.
TEST(TurbopropDefinition, EveryItemIsReadOnceAndBypassSetsTheSpoolRate) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTurboprop(exec, TurbopropFolder() / "bypass")) << exec.GetLoadError();
  FG2StageTurboprop& e = *Engine(exec, 0);
  EXPECT_NEAR(e.MilThrust, 26.82044, 1e-5);  // 20 kW in HP
  EXPECT_EQ(e.MaxThrust, 12000);
  EXPECT_EQ(e.BypassRatio, 1);
  EXPECT_EQ(e.delay, 15);
  EXPECT_EQ(e.BleedDemand, 0.05);
  EXPECT_EQ(e.TSFC, 0.6);
  EXPECT_EQ(e.IdleFC, 0.25);
  EXPECT_EQ(e.IdleNL, 25);
  EXPECT_EQ(e.IdleNH, 62);
  EXPECT_EQ(e.MaxNL, 98);
  EXPECT_EQ(e.MaxNH, 102);
  EXPECT_EQ(e.ITTDelay, 0.8);
  EXPECT_EQ(e.NH_factor, 40);
  EXPECT_EQ(e.NL_factor, 73);
  // The functions are published under the engine's prefix.
  EXPECT_EQ(exec.GetPropertyManager()->GetDouble("propulsion/engine[1]/IdleThrust"), 0.1);
  EXPECT_EQ(exec.GetPropertyManager()->GetDouble("propulsion/engine[0]/MilThrust"), 0.8);
}

TEST(TurbopropDefinition, AFunctionBeforeItt_delayIsNotFound) {
  FGFDMExec exec;
  FGConsoleCapture console;
  EXPECT_FALSE(LoadTurboprop(exec, TurbopropFolder() / "function_first"));
  EXPECT_NE(exec.GetLoadError().find("function_first/TP2Stage.xml:3: turboprop_2stage_engine \"TPF\" has no "
                                     "function IdleThrust after <itt_delay>"),
            std::string::npos)
      << exec.GetLoadError();
  EXPECT_TRUE(console.Contains(exec.GetLoadError()));
  EXPECT_EQ(exec.GetPropulsion(), nullptr);
}

// An unknown function name is reported and skipped, an unknown table name
// skipped silently; AugThrust is kept.
TEST(TurbopropDefinition, AnUnknownFunctionIsReportedAndLoadingGoesOn) {
  FGFDMExec exec;
  FGConsoleCapture console;
  ASSERT_TRUE(LoadTurboprop(exec, TurbopropFolder() / "unknown_function")) << exec.GetLoadError();
  const std::vector<std::string> expected(2, "Unknown function type: Injection in turbine definition.");
  EXPECT_EQ(console.Lines(), expected);
  EXPECT_TRUE(exec.GetPropertyManager()->IsTied("propulsion/engine[0]/AugThrust"));
  EXPECT_FALSE(exec.GetPropertyManager()->HasNode("propulsion/engine[0]/Injection"));
}

// What the step divides by or evaluates without a check must be there.
TEST(TurbopropDefinition, ADefinitionTheStepCannotRunOnIsRefusedWithItsFileAndItem) {
  std::ifstream in(TurbopropFolder() / "Engines/TP2Stage.xml");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string original = buffer.str();
  struct Case {
    const char* from;
    const char* to;
    const char* fault;
  };
  const Case cases[] = {
      {"<idlefc> 0.3 </idlefc>", "", "has no <idlefc>"},
      {"name=\"IdleThrust\"", "name=\"AugThrust\"", "has no function IdleThrust"},
      {"name=\"MilThrust\"", "name=\"AugThrust\"", "has no function MilThrust"},
      {"name=\"ITT_NL\"", "name=\"ITT\"", "has no table ITT_NL"},
      {"name=\"NL_NH_SPINUP\"", "name=\"NL_NH\"", "has no table NL_NH_SPINUP"},
      {"name=\"FF_NH_MIN_SPINUP\"", "name=\"FF_NH\"", "has no table FF_NH_MIN_SPINUP"},
      {"<idlefc>", "<idleNH> 0 </idleNH> <idlefc>", "needs <idleNH> above 0"},
      {"<idlefc>", "<maxNH> 60 </maxNH> <idlefc>", "needs <maxNH> above <idleNH>"},
      {"<idlefc>", "<bypassratio> -3 </bypassratio> <idlefc>", "needs <bypassratio> above -3"},
      {"<idlefc>", "<itt_delay> 0 </itt_delay> <idlefc>", "needs <itt_delay> above 0"},
  };
  const fs::path folder = fs::temp_directory_path() / ("kvz_tp_refused_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  FGFDMExec exec;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::string text = original;
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream(folder / "TP2Stage.xml") << text;
    FGConsoleCapture console;
    EXPECT_FALSE(LoadTurboprop(exec, folder));
    EXPECT_NE(exec.GetLoadError().find("TP2Stage.xml:4: turboprop_2stage_engine \"TP\" " + std::string(c.fault)),
              std::string::npos)
        << exec.GetLoadError();
    EXPECT_EQ(console.Lines(), std::vector<std::string>{exec.GetLoadError()});
  }
  fs::remove_all(folder);
  // The executive loads the sound definition afterwards.
  ASSERT_TRUE(LoadTurboprop(exec)) << exec.GetLoadError();
}

TEST_F(TurbopropEngine, ItsPropertiesReadAndWriteTheMembers) {
  engine->NH = 61;
  engine->NL = 31;
  engine->NHfast = 62;
  engine->NLfast = 32;
  engine->ITT = 500;
  SetFuelFlow(321);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/NH"), 61);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/NL"), 31);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/NHfast"), 62);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/NLfast"), 32);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/itt"), 500);
  // FUEL_QTY_ is the fuel flow as well.
  EXPECT_EQ(engine->GetFuelFlowRate(), 321);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/FUEL_QTY_"), 321);
  pm.SetDouble("propulsion/engine[0]/FUEL_QTY_", 123);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/FF_pph"), 123);
  // Cutoff and Ignition through the tree, as the bridge writes them directly.
  EXPECT_TRUE(pm.SetBool("propulsion/engine[0]/Cutoff", true));
  EXPECT_TRUE(engine->Cutoff);
  EXPECT_FALSE(Engine(exec, 1)->Cutoff);
  EXPECT_TRUE(pm.SetInt("propulsion/engine[1]/Ignition", 1));
  EXPECT_EQ(Engine(exec, 1)->Ignition, 1);
  // Thrust is read only; trq is the propeller's power required of the last step.
  EXPECT_FALSE(pm.SetDouble("propulsion/engine[0]/thrust", 5));
  prop->power_required = 250;
  Steps(1);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/trq"), 250);
  EXPECT_EQ(pm.GetDouble("propulsion/engine[0]/thrust"), engine->GetThrust());
}

TEST(TurbopropProperties, AValueSetBeforeTheLoadIsTakenAndNoneIsLeftTiedAfterTheEngineGoes) {
  FGFDMExec exec;
  FGPropertyManager& pm = *exec.GetPropertyManager();
  pm.SetBool("propulsion/engine[1]/Cutoff", true);
  ASSERT_TRUE(LoadTurboprop(exec)) << exec.GetLoadError();
  EXPECT_TRUE(Engine(exec, 1)->Cutoff);
  for (const char* name : kProperties) {
    EXPECT_TRUE(pm.IsTied("propulsion/engine[1]/" + std::string(name))) << name;
  }
  EXPECT_FALSE(exec.LoadModel("NOPE", false));  // drops the loaded aircraft first
  for (const char* name : kProperties) {
    EXPECT_FALSE(pm.IsTied("propulsion/engine[1]/" + std::string(name))) << name;
  }
  // Nothing reaches into the destroyed engine.
  EXPECT_TRUE(pm.SetDouble("propulsion/engine[1]/NH", 50));
  EXPECT_TRUE(pm.SetBool("propulsion/engine[1]/Cutoff", false));
}

TEST(TurbopropConsole, ConstructionAndDestructionTracesFollowTheDebugLevel) {
  for (int level : {0, 2, 64, 66}) {
    SCOPED_TRACE(level);
    FGConsoleCapture console(level);
    {
      FGFDMExec exec;
      ASSERT_TRUE(LoadTurboprop(exec)) << exec.GetLoadError();
    }
    std::vector<std::string> expected;
    for (int engine = 0; engine < 2; ++engine) {
      if (level & 2) expected.push_back("Instantiated: FG2StageTurboprop");
      if (level & 64) {
        expected.push_back("FG2StageTurboprop: two-spool free-turbine turboprop engine model, revision 1");
        expected.push_back("FG2StageTurboprop: engine file root turboprop_2stage_engine");
      }
    }
    if (level & 2) expected.insert(expected.end(), 2, "Destroyed:    FG2StageTurboprop");
    EXPECT_EQ(LinesWith(console, "FG2StageTurboprop"), expected);
    if (level == 0) {
      EXPECT_TRUE(console.Lines().empty());
    }
  }
}

TEST_F(TurbopropEngine, LabelsAndValuesNameBothSpoolsThenTheThruster) {
  engine->NL = 31.5;
  engine->NH = 62.25;
  EXPECT_EQ(engine->GetEngineLabels(","),
            "TP_NL[0],TP_NH[0],TestProp_Torque[0],TestProp_PFactor_Pitch[0],TestProp_PFactor_Yaw[0],"
            "TestProp_Thrust[0],TestProp_RPM[0]");
  EXPECT_EQ(engine->GetEngineValues("|"), "31.5|62.25|0|0|0|0|0");
}

TEST_F(TurbopropEngine, PowerAvailableRisesSteeperAbove077) {
  const struct {
    double throttle, percent;
  } rows[] = {{0.0, 0.0}, {0.5, 32.47}, {0.77, 50.0038}, {0.8, 56.524}, {1.0, 100.0}};
  for (const auto& row : rows) {
    Throttle(row.throttle);
    Steps(1);
    EXPECT_NEAR(engine->GetPowerAvailable(), row.percent, 1e-9) << row.throttle;
  }
}
