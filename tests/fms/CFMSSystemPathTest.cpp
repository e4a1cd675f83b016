#include <gtest/gtest.h>

#include <cstring>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "tests/systems/SystemTestBed.h"

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

class PathFms : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  using CFMSSystem::GetDistanceToVnavPoint;
  using CFMSSystem::pathState;
  using CFMSSystem::RebuildPath;
};

// The system hands each unit's path builder the values of that unit's side.
class CFMSSystemPathTest : public SystemTestBed<PathFms> {
 protected:
  CFMSSystemPathTest() {
    fde_ = GetFDESystemData(&registry_);
    fde_->commendReposition = 0;
    fde_->GS = 180.0;
    ahrs_ = GetAHRSSystemData(&registry_);
    adc_ = GetAirdataSystemData(&registry_);
  }

  // A course-to-altitude leg flown on unit n: climbing to 4000 ft.
  FMCUnitType& FlyClimb(int n) {
    FMCUnitType& unit = system_->block()->FMC[n];
    unit.sensorData.latitude = 10.0 * kRad;
    unit.sensorData.longitude = 10.0 * kRad;
    tFMS_waypoint& to = unit.nav.active_to;
    to.entry_kind = 2;
    to.id = 5;
    std::strcpy(to.leg_code, "CA");
    to.course = 90.0f;
    to.altitude = 4000;
    return unit;
  }

  FDESystemData* fde_;
  AHRSSystemData* ahrs_;
  AirdataSystemData* adc_;
};

TEST_F(CFMSSystemPathTest, EachUnitClimbsAtItsOwnSidesRateFromItsOwnAltitude) {
  ahrs_->AHRS[0].outputs.vSpeed = 3000.0;
  adc_->ADC[0].outputs.altitude = 3000.0;
  ahrs_->AHRS[1].outputs.vSpeed = 1500.0;
  adc_->ADC[1].outputs.altitude = 1000.0;
  FMCUnitType& unit = FlyClimb(1);

  system_->RebuildPath(unit);

  ASSERT_EQ(+unit.nav.FMCPathChunksCount, 1);
  // 3000 ft at 1500 ft/min and 180 kt: 6 nm, from the aircraft on the active leg.
  EXPECT_NEAR(unit.nav.FMCPathChunks[0].length, 6.0, 1e-3);
  EXPECT_NEAR(unit.nav.FMCPathChunks[0].startLat, 10.0 * kRad, 1e-12);
  EXPECT_EQ(system_->pathState[1].pathRebuilt, 1);
  EXPECT_EQ(system_->pathState[0].pathRebuilt, 0);
}

TEST_F(CFMSSystemPathTest, ValuesThatAreNoNumbersCountAsZero) {
  ahrs_->AHRS[0].outputs.vSpeed = std::nan("");
  adc_->ADC[0].outputs.altitude = std::nan("");
  fde_->flightInstrumentData.magVar_rad = std::nan("");
  FMCUnitType& unit = FlyClimb(0);

  system_->RebuildPath(unit);

  // From 0 ft at the floor rate of 750 ft/min: capped at 10 nm, due east.
  ASSERT_EQ(+unit.nav.FMCPathChunksCount, 1);
  EXPECT_NEAR(unit.nav.FMCPathChunks[0].length, 10.0, 1e-3);
  EXPECT_NEAR(unit.nav.FMCPathChunks[0].course, 90.0 * kRad, 0.01);
}

TEST_F(CFMSSystemPathTest, RebuildWaitsForTheEndOfAReposition) {
  FMCUnitType& unit = FlyClimb(0);
  system_->RebuildPath(unit);
  ASSERT_EQ(+unit.nav.FMCPathChunksCount, 1);
  unit.nav.FMCPathChunksCount = 0;
  fde_->commendReposition = 1;
  system_->RebuildPath(unit);
  EXPECT_EQ(+unit.nav.FMCPathChunksCount, 0);
  fde_->commendReposition = 0;
  system_->RebuildPath(unit);
  EXPECT_EQ(+unit.nav.FMCPathChunksCount, 1);
}

// VNAV measures along the built path, whose first chunk is the leg flown.
TEST_F(CFMSSystemPathTest, VnavMeasuresAlongTheBuiltPath) {
  FMCUnitType& unit = system_->block()->FMC[0];
  auto entry = [](int32_t id, const char* code, double lat_deg, double lon_deg) {
    tFMS_waypoint e{};
    e.entry_kind = 4;
    e.id = id;
    std::strcpy(e.leg_code, code);
    e.fix.lat = lat_deg * kRad;
    e.fix.lon = lon_deg * kRad;
    e.fix.kind = 1;
    return e;
  };
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  plan.count = 3;
  plan.entries[0] = entry(2, "TF", 10.0, 10.0);
  plan.entries[1] = entry(3, "TF", 10.2, 10.0);
  plan.entries[2] = entry(4, "TF", 10.5, 10.0);
  unit.nav.active_from = entry(1, "IF", 9.8, 10.0);
  unit.nav.active_to = plan.entries[0];
  unit.nav.direct_to_entry_id = 3;
  system_->RebuildPath(unit);
  ASSERT_EQ(+unit.nav.FMCPathChunksCount, 3);
  unit.nav.FMCToChunk = 0;
  unit.nav.leg_distance_to_go = 5.0;

  tFMS_vnav_point point{};
  point.id = 4;
  uint8_t ok = 0;
  const double nm = system_->GetDistanceToVnavPoint(unit, point, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_NEAR(nm, 5.0 + 12.0 + 18.0, 1e-3);
}

}  // namespace
