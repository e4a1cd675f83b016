#include "fms/CFMSSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/EFISSystemData.h"
#include "fms/navdata/CNavDataSystem.h"
#include "tests/systems/SystemTestBed.h"

namespace {

// Records every step of the chain with the unit and the per-pass flags it saw.
class RecordingFms : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  struct Call {
    std::string step;
    int unit;
    uint8_t plan_changed[2];
  };
  std::vector<Call> calls;
  bool edit_plan_of_unit0 = false;

 protected:
  void Record(const char* step, FMCUnitType& unit) {
    calls.push_back({step, UnitIndex(unit), {block_->FMC[0].mainFlightPlan.changed, block_->FMC[1].mainFlightPlan.changed}});
  }
  void UpdateFmsSensors(FMCUnitType& u) override { Record("sensors", u); }
  void ProcessCduKeys(FMCUnitType& u) override {
    if (edit_plan_of_unit0 && UnitIndex(u) == 0) {
      u.mainFlightPlan.changed = 1;  // a key handler edited the plan
      u.nav.load_flag = 1;
    }
    Record("keys", u);
  }
  void UpdateFmsAnnunciators(FMCUnitType& u) override { Record("annunciators", u); }
  void RefreshCduPage(FMCUnitType& u) override { Record("page", u); }
  void UpdateNavigation(FMCUnitType& u) override { Record("navigation", u); }
  void UpdateVnav(FMCUnitType& u) override { Record("vnav", u); }
  void ComputeLateralSteering(FMCUnitType& u) override { Record("lateral steering", u); }
  void ComputeSteeringCommand(FMCUnitType& u) override { Record("steering command", u); }
  void UpdateFuelRecords(FMCUnitType& u) override { Record("fuel", u); }
};

class CFMSSystemTest : public SystemTestBed<RecordingFms> {
 protected:
  // The navigation database's object as the FMS finds it, ready or not.
  void AddNavData(uint8_t ready) {
    nav_ = std::make_unique<CNavDataSystem>(&registry_);
    nav_->block()->NavDB_ready = ready;
  }
  ~CFMSSystemTest() override {
    system_.reset();
    nav_.reset();
  }
  FMCSystemData& Fmc() { return *system_->block(); }
  uint8_t Key(int unit) { return std::atomic_ref<uint8_t>(Fmc().FMC[unit].eventState.key_press_input).load(); }

  std::unique_ptr<CNavDataSystem> nav_;
};

TEST_F(CFMSSystemTest, ConstructionGivesBothUnitsTheirStartValues) {
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const FMCUnitType& u = Fmc().FMC[n];
    EXPECT_EQ(u.num, n);
    EXPECT_EQ(u.sensorData.IRS_.ControlKnob, 1);
    EXPECT_EQ(+u.nav.direct_to_entry_id, -1);
    EXPECT_EQ(+u.nav.FMCToChunk, -1);
    EXPECT_EQ(+u.vnav.active_point.id, -1);
    EXPECT_EQ(+u.vnav.next_point.id, -1);
    for (const tFMS_vnav_point& p : u.vnav.points) EXPECT_EQ(+p.id, -1);
    EXPECT_EQ(+u.vnav.default_VS, -1800);
    EXPECT_FLOAT_EQ(+u.vnav.default_FPA, -3.5f);
    EXPECT_FLOAT_EQ(+u.vnav.target_VS, -1800.0f);
    EXPECT_EQ(+u.eventState.page_id, 2);
    EXPECT_EQ(+u.eventState.sub_page, 1);
    EXPECT_EQ(u.eventState.selftest_countdown, 232);
    EXPECT_EQ(u.eventState.return_depth, 0);
    EXPECT_EQ(u.eventState.key_press_input, 0);
    const FMC_fuel_type& f = u.fuel;
    EXPECT_EQ(f.entry_option, 1);
    EXPECT_EQ(+f.pax_weight, 187);
    EXPECT_EQ(+f.basic_weight, 37438);
    for (int32_t v : {int32_t{f.pax_count}, +f.pax_load, +f.cargo, +f.zero_fuel_weight, +f.gross_weight,
                      +f.alternate_fuel_lbs, +f.hold_fuel_lbs, +f.extra_fuel_lbs, +f.total_reserves}) {
      EXPECT_EQ(v, -1);
    }
    EXPECT_DOUBLE_EQ(+f.fuel_onboard_lbs, -1.0);
    EXPECT_EQ(+f.total_fuel_flow, 0);
    EXPECT_EQ(+u.mainFlightPlan.count, 0);
  }
  EXPECT_EQ(Fmc().start_activator, 0);
  EXPECT_EQ(system_->WeightUnitFactor(), 1.0);
  EXPECT_EQ(system_->NavDataLink(), nullptr);
  EXPECT_NE(registry_.getObject("LOADSTATE FMS SYSTEM"), nullptr);
}

TEST_F(CFMSSystemTest, ConstructionClearsTheOptionByteTakesTheWeightUnitAndDeletesTheKeyLogs) {
  system_.reset();
  GetFMCSystemData(&registry_)->pause_option = 7;
  GetEFISSystemData(&registry_)->FUEL_KG_UNITS = 1;
  const char* const logs[] = {"CKVZ27FMS1.log", "CKVZ27FMS2.log", "CKVZ27FMS1.log.1", "CKVZ27FMS2.log.1"};
  for (const char* name : logs) std::ofstream(name) << "keys\n";
  system_ = std::make_unique<RecordingFms>(&registry_);
  EXPECT_EQ(Fmc().pause_option, 0);
  EXPECT_DOUBLE_EQ(system_->WeightUnitFactor(), 2.20463414);
  for (const char* name : logs) EXPECT_FALSE(std::filesystem::exists(name)) << name;
}

TEST_F(CFMSSystemTest, ThePowerUpKeyReachesBothUnitsOnceAfter200PassesWhileTheDatabaseIsNeverReady) {
  AddNavData(0);
  RunPasses(199);
  EXPECT_EQ(Key(0) | Key(1), 0);
  EXPECT_EQ(Fmc().start_activator, 199);
  RunPasses(1);
  EXPECT_EQ(Key(0), CFMSSystem::kKeyOnOff);
  EXPECT_EQ(Key(1), CFMSSystem::kKeyOnOff);
  EXPECT_EQ(Fmc().start_activator, 201);
  // Taken by the key step, it never comes again.
  Fmc().FMC[0].eventState.key_press_input = 0;
  Fmc().FMC[1].eventState.key_press_input = 0;
  RunPasses(1000);
  EXPECT_EQ(Key(0) | Key(1), 0);
  EXPECT_EQ(Fmc().start_activator, 201);
  EXPECT_EQ(system_->FmsPassCount(), 0u);
  EXPECT_TRUE(system_->calls.empty());
}

TEST_F(CFMSSystemTest, WithoutTheLinkOrWithTheReadyByteClearTheUnitsStayIdle) {
  RunPasses(10);  // no "NavData Link" at all
  EXPECT_EQ(system_->NavDataLink(), nullptr);
  AddNavData(0);
  RunPasses(10);
  EXPECT_EQ(system_->NavDataLink(), nav_.get());
  EXPECT_EQ(system_->FmsPassCount(), 0u);
  EXPECT_TRUE(system_->calls.empty());
  // The database becomes ready later: the units start on the next pass.
  nav_->block()->NavDB_ready = 1;
  RunPasses(1);
  EXPECT_EQ(system_->FmsPassCount(), 1u);
  EXPECT_EQ(system_->calls.size(), 18u);
}

TEST_F(CFMSSystemTest, ThePassClockCountsFromTheFirstReadyPass) {
  AddNavData(1);
  const uint32_t changed[] = {1, 3, 1, 7, 1, 3, 1, 15};
  for (uint32_t pass = 1; pass <= 8; ++pass) {
    RunPasses(1);
    EXPECT_EQ(system_->FmsPassCount(), pass);
    EXPECT_EQ(system_->FmsChangedBits(), changed[pass - 1]) << pass;
  }
}

TEST_F(CFMSSystemTest, EachUnitRunsItsNineStepsInOrderUnit0First) {
  AddNavData(1);
  RunPasses(1);
  const std::vector<std::string> chain = {"sensors",    "keys", "annunciators",     "page",
                                          "navigation", "vnav", "lateral steering", "steering command", "fuel"};
  ASSERT_EQ(system_->calls.size(), 2 * chain.size());
  for (size_t i = 0; i < system_->calls.size(); ++i) {
    EXPECT_EQ(system_->calls[i].step, chain[i % chain.size()]) << i;
    EXPECT_EQ(system_->calls[i].unit, i < chain.size() ? 0 : 1) << i;
  }
}

TEST_F(CFMSSystemTest, APlanChangeIsSeenByTheUnitsLaterStepsAndClearedBeforeTheOtherUnitsChain) {
  AddNavData(1);
  system_->edit_plan_of_unit0 = true;
  RunPasses(1);
  const auto& calls = system_->calls;
  ASSERT_EQ(calls.size(), 18u);
  EXPECT_EQ(calls[0].plan_changed[0], 0);  // sensors run before the key step
  for (size_t i = 1; i < 9; ++i) EXPECT_EQ(calls[i].plan_changed[0], 1) << calls[i].step;
  for (size_t i = 9; i < 18; ++i) EXPECT_EQ(calls[i].plan_changed[0], 0) << calls[i].step;
  EXPECT_EQ(Fmc().FMC[0].mainFlightPlan.changed, 0);
  EXPECT_EQ(Fmc().FMC[0].nav.load_flag, 0);
}

}  // namespace
