#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "framework/CProp.h"
#include "framework/SaveState.h"
#include "tests/support/BlockCleanup.h"
#include "tests/systems/SystemTestBed.h"

// The situation loader's call of the FMS callback, and the FMS teardown.

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

class ReloadFms : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  using CFMSSystem::RebuildPath;
};

// As the loader calls every "LOADSTATE" record: a null buffer, 65535 bytes.
uint16_t CallLoadState(CProp& registry) {
  auto callback = reinterpret_cast<SaveStateCallback>(registry.getObject("LOADSTATE FMS SYSTEM"));
  EXPECT_NE(callback, nullptr);
  return callback ? callback(nullptr, 65535, &registry) : 0;
}

class FmsStateReloadTest : public SystemTestBed<ReloadFms> {
 protected:
  FmsStateReloadTest() { GetFDESystemData(&registry_)->commendReposition = 0; }
  FMCUnitType& Unit(int n) { return system_->block()->FMC[n]; }

  // The record as a situation brings it back: a course leg being flown on
  // its second chunk, with chunks whose plan references mean nothing now.
  void RestoreFlyingUnit(int n) {
    FMCUnitType& unit = Unit(n);
    unit.sensorData.latitude = 10.0 * kRad;
    unit.sensorData.longitude = 10.0 * kRad;
    tFMS_waypoint& to = unit.nav.active_to;
    to.entry_kind = 2;
    to.id = 5;
    std::strcpy(to.leg_code, "CA");
    to.course = 90.0f;
    to.altitude = 4000;
    unit.mainFlightPlan.count = 1;
    unit.mainFlightPlan.entries[0] = to;
    for (int c = 0; c < 3; ++c) {
      unit.nav.FMCPathChunks[c].type = kChunkStraight;
      unit.nav.FMCPathChunks[c].waypoint = 0xDEAD0000u + c;
    }
    unit.nav.FMCPathChunks[199].type = kChunkArc;  // stale beyond the count too
    unit.nav.FMCPathChunksCount = 3;
    unit.nav.FMCToChunk = 1;
  }

  void ExpectEmptyPath(int n) {
    const FMCNavType& nav = Unit(n).nav;
    EXPECT_EQ(+nav.FMCPathChunksCount, 0) << n;
    EXPECT_EQ(+nav.FMCToChunk, -1) << n;
    EXPECT_EQ(+nav.load_flag, 1) << n;
    const FMCPathChunk zero{};
    for (int c = 0; c < FMCNavType::kMaxChunks; ++c)
      ASSERT_EQ(std::memcmp(&nav.FMCPathChunks[c], &zero, sizeof zero), 0) << "unit " << n << " chunk " << c;
  }
};

TEST_F(FmsStateReloadTest, ALoadedSituationsChunksAreClearedByTheNextPassAndTheLegIsBuiltAgain) {
  RestoreFlyingUnit(0);
  RestoreFlyingUnit(1);

  EXPECT_EQ(CallLoadState(registry_), 0) << "the callback takes no bytes";
  // The load runs on another thread than the pass: nothing is cleared under it.
  EXPECT_EQ(+Unit(0).nav.FMCPathChunksCount, 3);

  RunPasses(1);  // the navigation database is not even there: the reset still happens first
  ExpectEmptyPath(0);
  ExpectEmptyPath(1);
  EXPECT_EQ(+Unit(0).mainFlightPlan.count, 1) << "the plan stays as loaded";
  EXPECT_EQ(+Unit(0).nav.active_to.id, 5);

  // The pending rebuild builds the leg flown from the loaded path entries.
  system_->RebuildPath(Unit(0));
  EXPECT_EQ(+Unit(0).nav.FMCPathChunksCount, 1);
  EXPECT_EQ(+Unit(0).nav.FMCPathChunks[0].type, kChunkStraight);
  EXPECT_EQ(+Unit(0).nav.load_flag, 0);
}

TEST_F(FmsStateReloadTest, WithoutALoadThePassKeepsTheChunks) {
  RestoreFlyingUnit(0);
  RunPasses(2);
  EXPECT_EQ(+Unit(0).nav.FMCPathChunksCount, 3);
  EXPECT_EQ(+Unit(0).nav.FMCToChunk, 1);

  CallLoadState(registry_);
  RunPasses(1);
  ExpectEmptyPath(0);
  Unit(0).nav.FMCPathChunksCount = 2;  // built again
  RunPasses(1);
  EXPECT_EQ(+Unit(0).nav.FMCPathChunksCount, 2) << "one load, one reset";
}

TEST_F(FmsStateReloadTest, ALoadReachesOnlyTheFmsOfItsOwnRegistry) {
  CProp other_registry;
  auto other = std::make_unique<ReloadFms>(&other_registry);
  other->block()->FMC[0].nav.FMCPathChunksCount = 4;
  RestoreFlyingUnit(0);

  CallLoadState(registry_);
  RunPasses(1);
  other->Update();

  ExpectEmptyPath(0);
  EXPECT_EQ(+other->block()->FMC[0].nav.FMCPathChunksCount, 4);
  other.reset();
  ReleaseAllBlocks(other_registry);
}

TEST_F(FmsStateReloadTest, TeardownFreesTheBlockAndTakesItsCallbackAlong) {
  system_.reset();
  EXPECT_EQ(registry_.getObject("FMC System data"), nullptr);
  EXPECT_EQ(registry_.getObject("ICP FMC System"), nullptr);
  // A later situation load finds no callback that could reach a freed block.
  EXPECT_EQ(registry_.getObject("LOADSTATE FMS SYSTEM"), nullptr);
}

TEST(FmsStateReloadWithoutSystemTest, ABlockWithNoFmsRunningIsResetAtOnce) {
  CProp registry;
  FMCSystemData* block = GetFMCSystemData(&registry);
  block->FMC[1].nav.FMCPathChunksCount = 3;
  block->FMC[1].nav.FMCToChunk = 2;
  block->FMC[1].nav.FMCPathChunks[2].type = kChunkArc;

  EXPECT_EQ(CFMSSystem::LoadState(nullptr, 65535, &registry), 0);

  EXPECT_EQ(+block->FMC[1].nav.FMCPathChunksCount, 0);
  EXPECT_EQ(+block->FMC[1].nav.FMCToChunk, -1);
  EXPECT_EQ(+block->FMC[1].nav.FMCPathChunks[2].type, kChunkEmpty);
  EXPECT_EQ(+block->FMC[0].nav.load_flag, 1);
  ReleaseAllBlocks(registry);
}

}  // namespace
