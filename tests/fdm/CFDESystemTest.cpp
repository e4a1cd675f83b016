#include "fdm/CFDESystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fdm/CFDEGroundCallback.h"
#include "fdm/FG2StageTurboprop.h"
#include "fdm/FdeSavedState.h"
#include "fdm/FlightModelHandles.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "tests/fdm/BridgeBed.h"

namespace {

using flightdynamics::FGFDMExec;

constexpr const char* kLoadError = "CFDESystem: Could not load an airplane ";

std::vector<uint8_t> Bytes(const FDESystemData* d) {
  const auto* p = reinterpret_cast<const uint8_t*>(d);
  return {p, p + sizeof *d};
}

// An empty folder of its own under the test's working folder.
std::filesystem::path EmptyFolder(const char* name) {
  std::filesystem::path folder = std::filesystem::current_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

TEST(CFDESystem, LoadsTheAircraftFromTheInstallFolderAndSetsItsDefaults) {
  BridgeBed bed;
  const FDESystemData* d = bed.d;
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(bed.log.lines().empty()) << bed.log.lines().front();
  // The published names exist before the definition that reads them loads.
  EXPECT_FALSE(bed.console.Contains("KVZ/")) << bed.console.Lines().front();

  EXPECT_EQ(d->modelLoaded, 1);
  FGFDMExec* exec = bed.fde->FlightModel();
  ASSERT_NE(exec, nullptr);
  EXPECT_EQ(FlightModelHandles::Resolve(d->flightModel), exec);
  EXPECT_EQ(exec->GetModelName(), "KVZ2R9");
  EXPECT_EQ(exec->GetFullAircraftPath(), BridgeInstallFolder()) << "the model name is not appended";
  // One suspend and resume leave the step at 0.008 s.
  EXPECT_DOUBLE_EQ(exec->GetDeltaT(), 0.008);
  EXPECT_FALSE(exec->IntegrationSuspended());
  EXPECT_NE(dynamic_cast<CFDEGroundCallback*>(exec->GetGroundCallback()), nullptr);
  ASSERT_EQ(exec->GetPropulsion()->GetNumEngines(), 2);
  EXPECT_NE(dynamic_cast<flightdynamics::FG2StageTurboprop*>(exec->GetPropulsion()->GetEngine(1)), nullptr);

  // Contact units 1, 2, 9 and 10 of the definition, in inches.
  // The project's aircraft has all four main wheels at z = -30 in.
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(bed.fde->ContactZ(i), -30.0) << i;

  EXPECT_EQ(d->commendReposition, 2);
  EXPECT_EQ(double{d->environmentalData.QNH_hPa}, 1013.0);
  EXPECT_EQ(uint16_t{d->settleCounter}, 255);
  EXPECT_EQ(double{d->position.az_fps2}, 32.0);
  EXPECT_EQ(double{d->position_loopback.w_fps}, -32.0);
  EXPECT_EQ(d->ForceZeroElevation_FSI, 0);
  EXPECT_EQ(d->updateBusy, 0);

  EXPECT_EQ(bed.reg.getObject("SAVESTATE FDE SYSTEM"), reinterpret_cast<void*>(&FdeSaveState));
  EXPECT_EQ(bed.reg.getObject("LOADSTATE FDE SYSTEM"), reinterpret_cast<void*>(&FdeLoadState));
}

TEST(CFDESystem, PublishedPropertiesReadTheirMembersAndRefuseWrites) {
  BridgeBed bed;
  ASSERT_EQ(bed.d->modelLoaded, 1);
  // The yaw correction follows the block; the others hold their members' defaults.
  bed.d->engine_Params[0].torqueFiltered_pct = 50.0;
  bed.d->engine_Params[1].torqueFiltered_pct = 50.0;
  bed.d->flightInstrumentData.IAS_kt = 200.0;

  struct Row {
    const char* name;
    double value;
  };
  const Row rows[] = {
      {"KVZ/WingLiftFactorLeft", 1.0},   {"KVZ/WingLiftFactorRight", 1.0},
      {"KVZ/WingLiftAdditionLeft", 0.0}, {"KVZ/WingLiftAdditionRight", 0.0},
      {"KVZ/WingDragFactorLeft", 1.0},   {"KVZ/WingDragFactorRight", 1.0},
      {"KVZ/EngineYawMomentCorrection", -60000.0}, {"KVZ/ExternalForce", 0.0},
  };
  flightdynamics::FGPropertyManager& pm = *bed.fde->FlightModel()->GetPropertyManager();
  for (const Row& row : rows) {
    EXPECT_TRUE(pm.IsTied(row.name)) << row.name;
    EXPECT_DOUBLE_EQ(pm.GetDouble(row.name, 99.0), row.value) << row.name;
    pm.SetDouble(row.name, 12345.0);
    EXPECT_DOUBLE_EQ(pm.GetDouble(row.name, 99.0), row.value) << row.name << " took a write";
  }
  bed.d->flightInstrumentData.IAS_kt = 20.0;
  EXPECT_DOUBLE_EQ(pm.GetDouble("KVZ/EngineYawMomentCorrection"), 0.0) << "read live, not at tie time";
}

TEST(CFDESystem, EngineYawMomentCorrectionFollowsTorqueAirspeedAndFactor) {
  BridgeBed bed;
  struct Row {
    double torque_left, torque_right, ias_kt, factor, expected;
    const char* note;
  };
  const Row rows[] = {
      {50, 50, 200, 1.0, -60000.0, "above 180 kt: full"},
      {50, 50, 180, 1.0, -60000.0, "at 180 kt: full"},
      {50, 50, 100, 1.0, -60000.0 * 100 / 180, "100 kt: airspeed scaling only"},
      {50, 50, 62.5, 1.0, -10416.666666666666, "62.5 kt: both scalings"},
      {50, 50, 25, 1.0, 0.0, "at 25 kt: the fade starts at 0"},
      {50, 50, 24.9, 1.0, 0.0, "below 25 kt: none"},
      {-10, -10, 200, 1.0, 0.0, "negative torques count as 0"},
      {50, -10, 200, 1.0, -30000.0, "one engine"},
      {50, 50, 200, 0.5, -30000.0, "the propwash factor"},
  };
  for (const Row& row : rows) {
    bed.d->engine_Params[0].torqueFiltered_pct = row.torque_left;
    bed.d->engine_Params[1].torqueFiltered_pct = row.torque_right;
    bed.d->flightInstrumentData.IAS_kt = row.ias_kt;
    bed.d->yawDueToPropwash = row.factor;
    EXPECT_NEAR(bed.fde->FdeEngineYawMomentCorrection(), row.expected, 1e-6) << row.note;
  }
}

TEST(CFDESystem, CelsiusToRankine) {
  EXPECT_DOUBLE_EQ(CFDESystem::CelsiusToRankine(15.0), 518.67);
  EXPECT_NEAR(CFDESystem::CelsiusToRankine(-273.15), 0.0, 1e-9);
}

TEST(CFDESystem, APassInStateThreeChangesNothingButUpdateBusy) {
  BridgeBed bed;
  bed.d->commendReposition = 3;
  bed.d->reportedAGL_m = 500.0;  // would move the ground, and no host position would place the aircraft
  const std::vector<uint8_t> before = Bytes(bed.d);
  const double elevation_m = bed.fde->GroundElevation_m();

  bed.RunPasses(3);

  EXPECT_EQ(Bytes(bed.d), before);
  EXPECT_EQ(bed.d->updateBusy, 0);
  EXPECT_EQ(bed.fde->GroundElevation_m(), elevation_m);
}

TEST(CFDESystem, AMissingDefinitionIsRetriedEveryPassWithABoundedLog) {
  BridgeBed bed(EmptyFolder("empty_install"));
  EXPECT_EQ(bed.LogLines(kLoadError), 1) << "the attempt at construction";
  EXPECT_EQ(bed.d->modelLoaded, 0);

  bed.d->commendReposition = 0;
  const std::vector<uint8_t> before = Bytes(bed.d);
  bed.RunPasses(1);
  EXPECT_EQ(bed.LogLines(kLoadError), 2);
  EXPECT_EQ(Bytes(bed.d), before) << "the pass ends at the failed load";

  // Attempts 1..125 log each, then only every 125th: 250 among the first 300.
  bed.RunPasses(298);
  EXPECT_EQ(bed.LogLines(kLoadError), 126);
  EXPECT_EQ(bed.d->modelLoaded, 0);
  EXPECT_EQ(bed.d->updateBusy, 0);

  // Once the definition is there the next pass loads it; the retries had tied
  // the published names already, which must not stand in the way.
  bed.SetInstallFolder(BridgeInstallFolder());
  bed.log.Clear();
  bed.RunPasses(1);
  EXPECT_EQ(bed.d->modelLoaded, 1);
  EXPECT_TRUE(bed.log.lines().empty());
  EXPECT_DOUBLE_EQ(bed.fde->FlightModel()->GetPropertyManager()->GetDouble("KVZ/WingLiftFactorLeft"), 1.0);
}

TEST(CFDESystem, AReloadRequestLoadsTheAircraftAgainWithItsTies) {
  BridgeBed bed;
  FGFDMExec* exec = bed.fde->FlightModel();
  const auto* first_callback = exec->GetGroundCallback();
  bed.fde->RequestReload();
  bed.RunPasses(1);

  EXPECT_TRUE(bed.log.lines().empty()) << bed.log.lines().front();
  EXPECT_EQ(bed.d->modelLoaded, 1);
  EXPECT_EQ(bed.fde->FlightModel(), exec);
  EXPECT_NE(exec->GetGroundCallback(), first_callback);
  EXPECT_DOUBLE_EQ(exec->GetDeltaT(), 0.008);
  EXPECT_TRUE(exec->GetPropertyManager()->IsTied("KVZ/ExternalForce"));
}

// Given a pass that flew the project's aircraft, when a reload finds a new
// airframe in the install folder (each engine of its own file, with its own
// idle NH), then the next pass reads the new airframe's engines.
TEST(CFDESystem, APassAfterAReloadReadsTheNewAirframesEngines) {
  namespace fs = std::filesystem;
  const fs::path folder = EmptyFolder("reloaded_airframe");
  fs::copy(BridgeInstallFolder() / "KVZ2R9.xml", folder / "KVZ2R9.xml");
  fs::copy(BridgeInstallFolder() / "Engines", folder / "Engines");
  BridgeBed bed(folder);
  bed.RunPasses(1);
  for (int e = 0; e < 2; ++e) ASSERT_DOUBLE_EQ(bed.d->engine_Params[e].idleNH_pct, 60.0) << e;

  const std::string engine = ReadText(folder / "Engines" / "Turboprop2Stage.xml");
  const std::string idle = "<idleNH> 60 </idleNH>";
  ASSERT_NE(engine.find(idle), std::string::npos);
  const char* const names[] = {"TurbopropLeft", "TurbopropRight"};
  const char* const idles[] = {"<idleNH> 58 </idleNH>", "<idleNH> 62 </idleNH>"};
  for (int e = 0; e < 2; ++e) {
    std::string text = engine;
    text.replace(text.find(idle), idle.size(), idles[e]);
    WriteText(folder / "Engines" / (std::string(names[e]) + ".xml"), text);
  }
  std::string airframe = ReadText(folder / "KVZ2R9.xml");
  const std::string used = "<engine file=\"Turboprop2Stage\">";
  for (const char* name : names) {
    const size_t at = airframe.find(used);
    ASSERT_NE(at, std::string::npos);
    airframe.replace(at, used.size(), "<engine file=\"" + std::string(name) + "\">");
  }
  WriteText(folder / "KVZ2R9.xml", airframe);

  bed.fde->RequestReload();
  bed.RunPasses(1);  // the reload ends this pass
  bed.RunPasses(1);

  EXPECT_TRUE(bed.log.lines().empty()) << bed.log.lines().front();
  EXPECT_DOUBLE_EQ(bed.d->engine_Params[0].idleNH_pct, 58.0);
  EXPECT_DOUBLE_EQ(bed.d->engine_Params[1].idleNH_pct, 62.0);
}

TEST(CFDESystem, GroundElevationFollowsTheHostUnlessZeroIsForced) {
  BridgeBed bed;
  bed.d->commendReposition = 0;
  bed.d->position_loopback.latitude_rad = 0.8;
  bed.d->position_loopback.longitude_rad = 0.2;
  bed.d->reportedAGL_m = 500.0;
  bed.RunPasses(1);
  EXPECT_DOUBLE_EQ(bed.fde->GroundElevation_m(), 500.01);
  const auto* ground = dynamic_cast<CFDEGroundCallback*>(bed.fde->FlightModel()->GetGroundCallback());
  ASSERT_NE(ground, nullptr);
  EXPECT_DOUBLE_EQ(ground->GroundRadius_ft(), 20925650.0 + 500.01 * 3.2808399);

  bed.d->ForceZeroElevation_FSI = 1;
  bed.RunPasses(1);
  EXPECT_EQ(double{bed.d->reportedAGL_m}, 0.0) << "the host's report is discarded";
  EXPECT_EQ(bed.fde->GroundElevation_m(), 0.0);
  EXPECT_DOUBLE_EQ(ground->GroundRadius_ft(), 20925650.0);

  bed.d->ForceZeroElevation_FSI = 0;
  bed.d->zeroElevationRequest = 1;
  bed.d->reportedAGL_m = 300.0;
  bed.RunPasses(1);
  EXPECT_EQ(double{bed.d->reportedAGL_m}, 0.0);
  EXPECT_EQ(bed.fde->GroundElevation_m(), 0.0);
}

TEST(CFDESystem, WithoutAHostPositionTheAircraftWaitsAtTheDefaultStart) {
  BridgeBed bed;
  bed.d->commendReposition = 0;
  FGFDMExec* exec = bed.fde->FlightModel();
  exec->GetPropertyManager()->SetDouble("atmosphere/T-sl-dev-F", 12.0);

  struct Row {
    double latitude_rad, longitude_rad;
    bool is_default;
    const char* note;
  };
  const Row rows[] = {
      {0.0, 0.0, true, "nothing reported"},
      {0.25, -0.25, true, "a sum of exactly 0 counts as no position"},
      {0.25, 0.0, false, "a reported position stays"},
  };
  for (const Row& row : rows) {
    std::memset(&bed.d->position, 0, sizeof bed.d->position);
    std::memset(&bed.d->position_loopback, 0, sizeof bed.d->position_loopback);
    bed.d->position_loopback.latitude_rad = row.latitude_rad;
    bed.d->position_loopback.longitude_rad = row.longitude_rad;
    bed.RunPasses(1);
    // The pass's outputs then overwrite `position` with the model's state;
    // the host record keeps the default start it was given.
    if (row.is_default) {
      EXPECT_EQ(double{bed.d->position_loopback.latitude_rad}, 0.8341370644776296) << row.note;
      EXPECT_EQ(double{bed.d->position_loopback.longitude_rad}, 0.22686618648816992) << row.note;
      EXPECT_EQ(double{bed.d->position_loopback.altitude_m}, 431.29199934443614) << row.note;
      EXPECT_EQ(double{bed.d->position_loopback.pitch_rad}, 0.04363323129985824) << row.note;
      EXPECT_EQ(double{bed.d->position_loopback.bank_rad}, 0.0) << row.note;
      EXPECT_EQ(double{bed.d->position_loopback.heading_rad}, 5.934119456780721) << row.note;
      EXPECT_EQ(double{bed.d->position_loopback.u_fps}, 0.0) << row.note;
      EXPECT_EQ(exec->GetPropertyManager()->GetDouble("atmosphere/T-sl-dev-F", 99.0), 0.0) << row.note;
    } else {
      EXPECT_EQ(double{bed.d->position_loopback.latitude_rad}, 0.25) << row.note;
      EXPECT_EQ(double{bed.d->position_loopback.longitude_rad}, 0.0) << row.note;
    }
  }
}

TEST(CFDESystem, UnloadWhileAPassIsStuckBusyGivesUpAfterTheBoundedWait) {
  BridgeBed bed;
  const uint32_t handle = bed.d->flightModel;
  bed.d->updateBusy = 1;  // a critical thread that never left its pass
  bed.fde.reset();

  EXPECT_EQ(bed.LogLines("CFDESystem: a pass was still running at unload"), 1);
  EXPECT_EQ(FlightModelHandles::Resolve(handle), nullptr);
  EXPECT_EQ(bed.reg.getObject("SAVESTATE FDE SYSTEM"), nullptr);
  EXPECT_EQ(bed.reg.getObject("LOADSTATE FDE SYSTEM"), nullptr);
  EXPECT_EQ(bed.reg.getObject("FDE System data"), nullptr);
}
