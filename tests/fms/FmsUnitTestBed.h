#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "tests/systems/SystemTestBed.h"

// The FMS with its VNAV and fuel stages and working state opened to tests,
// and a message list that keeps the CDU's rules: texts of two characters or
// fewer are ignored, and so is a text whose first 24 characters are listed.
class FmsUnderTest : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  using CFMSSystem::CheckVnavAlerter;
  using CFMSSystem::ComputeTurnAnticipation;
  using CFMSSystem::ComputeVnavGuidance;
  using CFMSSystem::UpdateFuelFlows;
  using CFMSSystem::UpdateFmsSensors;
  using CFMSSystem::UpdateFuelRecords;
  using CFMSSystem::UpdateVnav;
  using CFMSSystem::UpdateVnavDistance;

  using CFMSSystem::airborne;
  using CFMSSystem::fmsChangedBits;
  using CFMSSystem::fmsPassCount;
  using CFMSSystem::irsAlignCounter;
  using CFMSSystem::legChangePending;
  using CFMSSystem::pass_counter;
  using CFMSSystem::vnavAlerterPosted;
  using CFMSSystem::vnavAlertTimer;
  using CFMSSystem::vnavConstraintAltitude;
  using CFMSSystem::vnavDistance;
  using CFMSSystem::vnavDistanceHeld;
  using CFMSSystem::vnavEngageRequest;
  using CFMSSystem::vnavMessage;
  using CFMSSystem::vnavTodAlerted;

  std::vector<std::string> list[2];   // newest first
  std::vector<std::string> posts[2];  // every post call, taken or not

  int PostCount(int unit, const std::string& text) const {
    int n = 0;
    for (const std::string& p : posts[unit]) n += p == text;
    return n;
  }
  bool Listed(int unit, const std::string& text) const {
    for (const std::string& l : list[unit]) {
      if (l == text) return true;
    }
    return false;
  }

 protected:
  void PostFmsMessage(FMCUnitType& unit, const char* text) override {
    const int u = UnitIndex(unit);
    posts[u].push_back(text);
    const std::string t(text, strnlen(text, 24));
    if (t.size() <= 2) return;
    for (const std::string& l : list[u]) {
      if (l == t) return;
    }
    list[u].insert(list[u].begin(), t);
    if (list[u].size() > 32) list[u].pop_back();
  }
  void ClearFmsMessage(FMCUnitType& unit, const char* text) override {
    const std::string t(text);
    if (t.size() <= 2) return;
    std::erase(list[UnitIndex(unit)], t);
  }
};

// The aircraft in flight (the bridge's block starts with a reposition commanded).
class FmsUnitTestBed : public SystemTestBed<FmsUnderTest> {
 protected:
  FmsUnitTestBed() { GetFDESystemData(&registry_)->commendReposition = 0; }
  FMCUnitType& Unit() { return system_->block()->FMC[0]; }
};
