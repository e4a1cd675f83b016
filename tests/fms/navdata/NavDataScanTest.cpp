/*
 * Checks the scan that lists navaids and ILSes near the aircraft, along with what the first pass
 * resets. Each pass advances the scan by a limited group, first through the navaids and then
 * through the ILSes; when both are done the stable byte in the shared block becomes 1. A scan test
 * usually installs rows, places the aircraft in the shared flight data, runs passes until the byte
 * is up and then reads the lists. These hold array indices, so the row with ID 1 appears as 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "blocks/FDESystemData.h"
#include "tests/fms/navdata/NavDataTestBed.h"

namespace {

using namespace navdata_test;

// The same position goes into all three pairs of coordinate columns, so the result does not depend
// on which pair the scan reads.
std::vector<V> IlsAt(int id, double lat, double lon) {
  return {I(id),   I(0),  I(0x1103000), R(3.0),  R(lat),  R(lon),  I(1),   T("IXX"),
          R(90.0), I(50), I(0),         I(1000), R(lat),  R(lon),  R(lat), R(lon)};
}

class InRangeScanTest : public CNavDataSystemTest {
 protected:
  InRangeScanTest() { fde_->commendReposition = 0; }  // the flight model drives (a new block asks for a reposition)
  // The aircraft where the scan looks, in degrees.
  void PlaceAircraft(double lat_deg, double lon_deg) {
    fde_->position.latitude_rad = lat_deg * kDegToRad;
    fde_->position.longitude_rad = lon_deg * kDegToRad;
  }
  uint8_t Stable() { return Nav().InRange_data_stable; }
  // Runs passes until a scan stands; the number of passes it took.
  int PassesToStable(int limit = 200) {
    // A pass runs before the byte is read, so a scan that simply goes on standing gives 1. The -1
    // returned at the limit equals no expected count.
    for (int n = 1; n <= limit; ++n) {
      RunPasses(1);
      if (Stable() == 1) return n;
    }
    return -1;
  }
  std::vector<int32_t> NavaidList() {
    return {Nav().InRange_navaids, Nav().InRange_navaids + Nav().InRange_navaids_count};
  }
  std::vector<int32_t> IlsList() { return {Nav().InRange_ils, Nav().InRange_ils + Nav().InRange_ils_count}; }

  FDESystemData* fde_ = GetFDESystemData(&registry_);
};

// Each axis is compared with the window by itself, while the stored distance is the sum of both
// offsets. Navaid 4 at 1.9 and 0.5 degrees is therefore listed with 2.4, more than its window of
// 2. Navaid 2 is 2.5 degrees away like navaid 1 but lacks the wider class, and drops out.
TEST_F(InRangeScanTest, TheWindowIsThreeDegreesForClassHAndBAndTwoOtherwiseWithAStrictEdge) {
  const double edge_deg = 2.0;  // exactly the 2 degree window in radians once converted
  InstallTables({{"Navaids",
                  {Navaid(1, I(1), I(0), T("H"), R(2.5), R(0.0)), Navaid(2, I(1), I(0), T("L"), R(2.5), R(0.0)),
                   Navaid(3, I(1), I(0), T("B"), R(0.0), R(-2.9)), Navaid(4, I(1), I(0), T("T"), R(1.9), R(0.5)),
                   Navaid(5, I(1), I(0), T("H"), R(3.1), R(0.0))}},
                 {"ILSes", {IlsAt(1, edge_deg, 0.0), IlsAt(2, 1.99, 0.0), IlsAt(3, 0.0, -edge_deg)}}});
  PlaceAircraft(0.0, 0.0);
  ASSERT_EQ(PassesToStable(), 2);
  EXPECT_EQ(NavaidList(), (std::vector<int32_t>{0, 2, 3}));
  EXPECT_FLOAT_EQ(Nav().InRange_navaids_dist[0], static_cast<float>(2.5 * kDegToRad));
  // Distances follow the order of the list: entry 2 belongs to array index 3, not 2.
  EXPECT_FLOAT_EQ(Nav().InRange_navaids_dist[2], static_cast<float>(2.4 * kDegToRad));
  EXPECT_EQ(IlsList(), (std::vector<int32_t>{1}));
  EXPECT_FLOAT_EQ(Nav().InRange_ils_dist[0], static_cast<float>(1.99 * kDegToRad));
}

// The plain difference between 179.5 and -179.5 is 359 degrees, far outside the window, though the
// meridians are 1 degree apart. ILS 2 is also 1 degree away but on the same side, and is found.
TEST_F(InRangeScanTest, LongitudesDoNotWrapAt180Degrees) {
  InstallTables({{"Navaids", {Navaid(1, I(1), I(0), T("H"), R(10.0), R(179.5))}},
                 {"ILSes", {IlsAt(1, 10.0, 179.5), IlsAt(2, 10.0, -178.5)}}});
  PlaceAircraft(10.0, -179.5);
  ASSERT_EQ(PassesToStable(), 2);
  EXPECT_EQ(Nav().InRange_navaids_count, 0u);
  EXPECT_EQ(IlsList(), (std::vector<int32_t>{1}));
}

TEST_F(InRangeScanTest, ACrowdedRegionListsTheFirst1023InArrayOrder) {
  NavDbTable navaids{"Navaids", {}};
  for (int i = 1; i <= 1100; ++i) navaids.rows.push_back(Navaid(i, I(1), I(0), T("L"), R(48.0), R(11.0)));
  InstallTables({navaids});
  PlaceAircraft(48.0, 11.0);
  // 1100 navaids in groups of 20 take 55 passes, and the empty ILS phase one more. The list is
  // full in the 52nd pass, yet the scan still walks the rest.
  ASSERT_EQ(PassesToStable(), 55 + 1);
  ASSERT_EQ(Nav().InRange_navaids_count, 1023u);
  for (int32_t i = 0; i < 1023; ++i) ASSERT_EQ(Nav().InRange_navaids[i], i);
}

TEST_F(InRangeScanTest, EachPhaseTakesOnePassPerStartedGroupOfTwentyAndTheByteDropsWhileScanning) {
  struct Case {
    int navaids, ilses, passes;
  };
  // A phase with nothing to do still costs a pass, and a group begun counts whole: 41 navaids take
  // 3 passes and 21 ILSes take 2, giving 5, while 20 and 20 take 1 each.
  for (const Case c : {Case{0, 0, 2}, Case{40, 0, 3}, Case{20, 20, 2}, Case{41, 21, 5}}) {
    SCOPED_TRACE(testing::Message() << c.navaids << " navaids, " << c.ilses << " ILSes");
    system_.reset();  // a fresh system on a fresh block and database each time
    system_ = std::make_unique<CNavDataSystem>(&registry_);
    std::filesystem::remove(DatabasePath());
    NavDbTable navaids{"Navaids", {}}, ilses{"ILSes", {}};
    for (int i = 1; i <= c.navaids; ++i) navaids.rows.push_back(Navaid(i, I(1), I(0), T("L"), R(0.0), R(0.0)));
    for (int i = 1; i <= c.ilses; ++i) ilses.rows.push_back(IlsAt(i, 0.0, 0.0));
    InstallTables({navaids, ilses});
    PlaceAircraft(0.0, 0.0);
    EXPECT_EQ(PassesToStable(), c.passes);
    EXPECT_EQ(Nav().InRange_navaids_count, static_cast<uint32_t>(c.navaids));
    EXPECT_EQ(Nav().InRange_ils_count, static_cast<uint32_t>(c.ilses));
  }
}

TEST_F(InRangeScanTest, AStandingScanWaits13800PassesThenStartsAfresh) {
  InstallTables({{"Navaids", {Navaid(1, I(1), I(0), T("L"), R(48.0), R(11.0))}},
                 {"ILSes", {IlsAt(1, 48.0, 11.0)}}});
  PlaceAircraft(48.0, 11.0);
  ASSERT_EQ(PassesToStable(), 2);
  // The lists stand while the aircraft moves away.
  PlaceAircraft(20.0, 11.0);
  RunPasses(13800);
  EXPECT_EQ(Stable(), 1);
  EXPECT_EQ(NavaidList(), (std::vector<int32_t>{0}));
  // The next pass begins a new scan: counts reset, byte down until it completes.
  RunPasses(1);
  EXPECT_EQ(Stable(), 0);
  EXPECT_EQ(Nav().InRange_navaids_count, 0u);
  // The second pass does the ILSes. At 20 north both rows are 28 degrees away, so the new lists
  // are empty.
  RunPasses(1);
  EXPECT_EQ(Stable(), 1);
  EXPECT_EQ(Nav().InRange_ils_count, 0u);
}

TEST_F(InRangeScanTest, WhileRepositioningEveryCompletedScanIsFollowedAtOnceByANewOne) {
  InstallTables({{"Navaids", {Navaid(1, I(1), I(0), T("L"), R(48.0), R(11.0))}}});
  fde_->commendReposition = 2;
  PlaceAircraft(0.0, 0.0);
  ASSERT_EQ(PassesToStable(), 2);
  EXPECT_EQ(Nav().InRange_navaids_count, 0u);
  PlaceAircraft(48.0, 11.0);  // the host moves the aircraft
  RunPasses(1);
  EXPECT_EQ(Stable(), 0);
  RunPasses(1);
  EXPECT_EQ(Stable(), 1);
  EXPECT_EQ(NavaidList(), (std::vector<int32_t>{0}));
  // Once the flight model drives again the lists stand.
  fde_->commendReposition = 0;
  // One more scan follows the standing one and completes in two passes; the 100 further passes
  // then fall within the wait.
  ASSERT_EQ(PassesToStable(), 2);
  RunPasses(100);
  EXPECT_EQ(Stable(), 1);
}

TEST_F(InRangeScanTest, WithoutADatabaseTheEmptyListsStillBecomeStable) {
  ASSERT_EQ(PassesToStable(), 2);
  EXPECT_EQ(Nav().InRange_navaids_count + Nav().InRange_ils_count, 0u);
}

// A cleared record is not all zero: radials and distance hold -1 and the coordinates hold
// 1.239e-7, which is compared exactly.
void ExpectClearedDefinition(const PilotWaypointType& w) {
  EXPECT_EQ(w.ident[0], '\0');
  EXPECT_EQ(w.reference1_ident[0], '\0');
  EXPECT_EQ(w.reference2_ident[0], '\0');
  EXPECT_EQ(+w.ID, 0);
  EXPECT_EQ(+w.radial1, -1);
  EXPECT_EQ(+w.radial2, -1);
  EXPECT_EQ(+w.distance1, -1);
  for (double x : {+w.latitude, +w.longitude, +w.reference1_latitude, +w.reference1_longitude,
                   +w.reference2_latitude, +w.reference2_longitude}) {
    EXPECT_EQ(x, 1.239e-7);
  }
}

TEST_F(CNavDataSystemTest, TheFirstPassResetsTheSearchStateAndTheDefinitionRecord) {
  CNavDataSystem& s = *system_;
  s.searchCount[0] = 7;
  s.searchCount[1] = 9;
  std::strcpy(s.searchIdent[0], "ABCDE");
  std::strcpy(s.searchIdent[1], "XY");
  // State is given leftover values before the pass, so the checks show an actual reset or, for
  // procedureCount, that the pass left it alone.
  std::memset(&s.waypointDefinition, 0x5A, sizeof s.waypointDefinition);
  s.pilotWaypoints[1] = std::make_unique<PilotWaypointType[]>(3);
  s.pilotWaypointCount[1] = 3;
  s.procedureCount = 12;
  RunPasses(1);
  EXPECT_EQ(s.searchCount[0] + s.searchCount[1], 0);
  EXPECT_EQ(s.searchIdent[0][0], '\0');
  EXPECT_EQ(s.searchIdent[1][0], '\0');
  EXPECT_EQ(s.pilotWaypoints[0], nullptr);
  EXPECT_EQ(s.pilotWaypoints[1], nullptr);
  EXPECT_EQ(s.pilotWaypointCount[1], 0);
  EXPECT_EQ(s.procedureCount, 12);  // the CDU sets it before it fills the list
  ExpectClearedDefinition(s.waypointDefinition);

  // The CDU's own call clears an edited record again.
  std::strcpy(s.waypointDefinition.ident, "WPT01");
  s.waypointDefinition.radial1 = 450;
  s.waypointDefinition.latitude = 0.8;
  s.ResetWaypointDefinition();
  ExpectClearedDefinition(s.waypointDefinition);
}

}  // namespace
