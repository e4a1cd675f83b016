#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "fdm/CFDESystem.h"
#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "framework/CProp.h"
#include "tests/fdm/TestPropeller.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SourcePaths.h"

// The install folder the bridge loads from: the aircraft definition at its
// top, engine and propeller files in Engines/. The project's own aircraft
// takes the fixture's place with this one line once it is in the tree.
inline std::filesystem::path BridgeInstallFolder() {
  return std::filesystem::path(SourceDir()) / "aircraft";
}

// The blocks are packed, so their fields may sit at odd addresses; the tests
// hand them to the check macros (which take references) as copies, through a
// leading + or an explicit conversion.

// A registry with the states block pointing at `folder`, and the bridge on it.
// The log and console captures see every line from construction on.
struct BridgeBed {
  CProp reg;
  LogCapture log;
  flightdynamics::FGConsoleCapture console;  // the library's own messages
  std::unique_ptr<CFDESystem> fde;
  FDESystemData* d = nullptr;

  explicit BridgeBed(const std::filesystem::path& folder = BridgeInstallFolder()) {
    TestPropeller::Register();
    StatesSystemData* states = GetStatesSystemData(&reg);
    std::snprintf(states->productId, sizeof states->productId, "%s", "KVZ2R9");
    SetInstallFolder(folder);
    fde = std::make_unique<CFDESystem>(&reg);
    d = fde->block();
  }
  ~BridgeBed() {
    fde.reset();
    ReleaseAllBlocks(reg);
  }
  BridgeBed(const BridgeBed&) = delete;
  BridgeBed& operator=(const BridgeBed&) = delete;

  void SetInstallFolder(const std::filesystem::path& folder) {
    StatesSystemData* states = GetStatesSystemData(&reg);
    std::snprintf(states->installFolder, sizeof states->installFolder, "%s", folder.string().c_str());
  }
  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) fde->Update();
  }
  int LogLines(const std::string& text) const {
    int n = 0;
    for (const std::string& line : log.lines()) n += line.find(text) != std::string::npos;
    return n;
  }
};
