/*
 * Drives the collision-avoidance system through its shared data blocks: a test writes own-aircraft
 * values and traffic, runs the system, and reads back mode, advisory state, threat levels, message
 * code and display list. Traffic gets in either through the one-sample mailbox, which a whole pass
 * empties, or straight into the table, which skips the intake checks. Whole passes exercise the
 * pass counter, while Cycle calls the gather, mode and advisory steps directly and needs no
 * counting. State carries over between cycles, so tests with several rows first clear the traffic
 * and let an earlier advisory end.
 */
#include "avionics/CTCASSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "avionics/TCASGeometry.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "tests/support/AvionicsTestBed.h"
#include "tests/support/BlockCleanup.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadPerDeg = kPi / 180.0;
constexpr double kFtPerMetre = 3.2808399;
constexpr double kOwnLat_rad = 0.8;
constexpr double kOwnLon_rad = 0.2;
constexpr double kOwnAlt_ft = 10000.0;
// Row name and cell together address one breaker; it is the same cell that the pass-counter test
// reaches directly as CBs.Avionics[1][6].
constexpr const char* kBreakerRow = "electricsData_->CBs.Avionics[1]";
constexpr int kBreakerCell = 6;

// Starts from a state in which advisories can occur: powered, airborne, both transponders at mode
// 2, radio altitude 3,000 ft, heading north at 250 kt. A test then changes just the input it is
// about.
class TCASTest : public testing::Test {
 protected:
  // nav and tcas are references into blocks reached through bed, so bed has to be declared before
  // them: members are initialised in declaration order, whatever the order in this list.
  TCASTest() : bed("CTCASSystem"), nav(*GetNavSystemData(&bed.registry)), tcas(*bed.system->block()) {
    bed.SetBreakerPowered(kBreakerRow, kBreakerCell, true);
    for (atcTransponderType& t : nav.atcTransponders) t.mode = 2;
    SetRadioAltitude(3000.0);
    for (FADEC_engines_type& e : bed.fadec->FADEC_engines) e.sensors.Nh = 80.0;
    bed.SetOnGround(false);
    bed.fde->commendReposition = 0;
    FDESystemPositionType& pos = bed.Position();
    pos.latitude_rad = kOwnLat_rad;
    pos.longitude_rad = kOwnLon_rad;
    // The position block holds metres, so 10,000 ft goes in as 10000 / 3.2808399 = 3,048 m.
    pos.altitude_m = kOwnAlt_ft / kFtPerMetre;
    pos.heading_rad = 0.0;
    bed.fde->GS = 250.0;
  }

  // Current and previous altitude get the same value, so a comparison of the two sees no jump when
  // a test changes the height.
  void SetRadioAltitude(double ft) { nav.RadioAltimeters[0].altitude = nav.RadioAltimeters[0].altitude_prev = ft; }
  void SetOwnVs(double fpm) { bed.ahrs->AHRS[0].outputs.vSpeed = fpm; }

  // One advisory cycle on its own, with a mode update before it so the
  // inhibits follow the inputs.
  void Cycle() {
    bed.system->GatherInputs();
    bed.system->UpdateModeAndInputs();
    bed.system->RunAdvisoryCycle();
  }
  // Cycles as the sound system sees them: the code each one requested.
  std::vector<int> CyclesHearing(int n) {
    std::vector<int> heard;
    for (int i = 0; i < n; ++i) {
      Cycle();
      if (tcas.TCAS_aural_code != 0) heard.push_back(tcas.TCAS_aural_code);
      // The test takes the place of the consumer and clears the code after reading it, so one
      // request is not counted again in the next cycle.
      tcas.TCAS_aural_code = 0;
    }
    return heard;
  }

  // A traffic record range_nm from own aircraft at a true bearing, with its
  // altitude relative to own; also listed by the host connector.
  TCASTrafficRecord Record(uint32_t id, double range_nm, double bearing_deg, double rel_alt_ft, double heading_deg,
                           int16_t gs_kt, int16_t vs_fpm = 0) const {
    // The position is worked out in double and stored as float. Near 0.8 rad neighbouring floats
    // are about 6e-8 rad apart, some 0.0002 nm, far finer than the distances the tests compare.
    const TCASLatLon p = GreatCircleDestination(kOwnLat_rad, kOwnLon_rad, bearing_deg * kRadPerDeg, range_nm);
    TCASTrafficRecord r{};
    r.lat = static_cast<float>(p.lat_rad);
    r.lon = static_cast<float>(p.lon_rad);
    r.alt = static_cast<float>(kOwnAlt_ft + rel_alt_ft);
    r.id = id;
    r.heading = static_cast<float>(heading_deg * kRadPerDeg);
    r.gs = gs_kt;
    r.vs = vs_fpm;
    return r;
  }
  // Writes a table slot directly and lists the aircraft as well, because a record whose id is not
  // listed is removed in the next cycle. The counts are raised to slot + 1 but not lowered: Put(0,
  // r) with three aircraft present leaves three. Threat is overwritten along with the rest of the
  // record.
  void Put(int slot, const TCASTrafficRecord& r) {
    tcas.tcasTraffic[slot] = r;
    tcas.tcasVisionPlaneIndex[slot] = r.id;
    if (tcas.tcasTrafficCount <= slot) tcas.tcasTrafficCount = static_cast<uint8_t>(slot + 1);
    if (tcas.tcasVisionPlaneCount <= slot) tcas.tcasVisionPlaneCount = static_cast<uint8_t>(slot + 1);
  }
  // An intruder coming head-on with the given lateral offset (east), closing
  // 2 nm ahead at 500 kt: about 14 s to the closest approach.
  void PutOffsetIntruder(double offset_nm, double rel_alt_ft = 0.0) {
    // Goes 2 nm north first and then turns east for the offset, so the miss distance is the offset
    // itself. The time follows from 2 nm / 500 kt = 0.004 h = 14.4 s.
    const TCASLatLon ahead = GreatCircleDestination(kOwnLat_rad, kOwnLon_rad, 0.0, 2.0);
    const TCASLatLon p = GreatCircleDestination(ahead.lat_rad, ahead.lon_rad, kPi / 2.0, offset_nm);
    // Range 0 is a placeholder: this call supplies altitude, heading and speed, and the position
    // is replaced below. The fixed id 7 makes repeated calls move one aircraft instead of adding
    // more.
    TCASTrafficRecord r = Record(7, 0.0, 0.0, rel_alt_ft, 180.0, 250);
    r.lat = static_cast<float>(p.lat_rad);
    r.lon = static_cast<float>(p.lon_rad);
    Put(0, r);
  }
  // A sample as the connector hands it over, the aircraft listed first.
  void Offer(const TCASTrafficRecord& r, int16_t vs_fps = 0) {
    int listed = 0;
    while (listed < tcas.tcasVisionPlaneCount && tcas.tcasVisionPlaneIndex[listed] != r.id) ++listed;
    // An aircraft not yet listed is appended while there is room. With the list full, the sample
    // is still offered but its id stays unlisted.
    if (listed == tcas.tcasVisionPlaneCount && listed < TCASSystemData::kVisionPlanes) {
      tcas.tcasVisionPlaneIndex[listed] = r.id;
      tcas.tcasVisionPlaneCount = static_cast<uint8_t>(listed + 1);
    }
    TCASTrafficSample& s = tcas.tcasSample;
    s.lat = r.lat;
    s.lon = r.lon;
    s.alt = r.alt;
    s.heading = r.heading;
    s.gs = r.gs;
    // The sample's vertical speed is in feet per second and comes from the argument; the record's
    // own vs, in feet per minute, is not passed on.
    s.vs = vs_fps;
    s.id = r.id;
    // Ready is set after the other fields because it marks the mailbox as full; the pass that
    // follows takes the sample.
    s.ready = 1;
    bed.RunPasses(1);
  }
  // Gives the table slot or -1, so a result has to be checked before it is used as an index.
  int Find(uint32_t id) const {
    for (int i = 0; i < tcas.tcasTrafficCount; ++i)
      if (tcas.tcasTraffic[i].id == id) return i;
    return -1;
  }
  // Passes up to and including the next one whose count is a multiple of n.
  void RunToBoundary(int n) {
    // At least one pass is run even when the count already stands on a multiple, so consecutive
    // calls with 16 land on successive boundaries. From a count of 5, the call runs 11 passes and
    // stops at 16.
    do bed.RunPasses(1);
    while (bed.system->TcasPassCounter() % n != 0);
  }

  AvionicsTestBed<CTCASSystem> bed;
  NavSystemData& nav;
  TCASSystemData& tcas;
};

}  // namespace

// Traffic table

TEST_F(TCASTest, OwnAircraftEchoIsDroppedAndASampleALittleFartherAwayIsTaken) {
  TCASTrafficRecord echo = Record(11, 0.0, 0.0, 100.0, 0.0, 250);
  // 0.0004 rad of latitude is about 1.4 nm, so the position is not identical to own; together with
  // 100 ft of height it still counts as an echo.
  echo.lat = static_cast<float>(kOwnLat_rad + 0.0004);
  echo.lon = static_cast<float>(kOwnLon_rad + 0.0004);
  Offer(echo);
  EXPECT_EQ(+tcas.tcasSample.ready, 0);
  // The count is a byte, which gtest would print as a character; the unary plus turns it into an
  // int.
  EXPECT_EQ(+tcas.tcasTrafficCount, 0);

  TCASTrafficRecord near = echo;
  // Latitude and longitude stay those of the echo. The height difference alone, 150 ft instead of
  // 100, makes this a separate aircraft.
  near.alt = static_cast<float>(kOwnAlt_ft + 150.0);
  Offer(near, -10);
  ASSERT_EQ(+tcas.tcasTrafficCount, 1);
  EXPECT_EQ(+tcas.tcasTraffic[0].id, 11u);
  EXPECT_EQ(+tcas.tcasTraffic[0].vs, -600) << "feet per second become feet per minute";
  EXPECT_EQ(+tcas.tcasSample.ready, 0);
}

// The table holds 27 aircraft. Updates must look for a known id before they look for room, or a
// full table would freeze the aircraft already in it.
TEST_F(TCASTest, KnownAircraftUpdateInPlaceWhenNearlyFullAndNewOnesAreDroppedWhenFull) {
  // Ids 100 to 125 fill slots 0 to 25 in order, which is why id 105 is looked for in slot 5 below.
  for (int i = 0; i < 26; ++i) Offer(Record(100 + i, 4.0 + 0.1 * i, 10.0 * i, 0.0, 0.0, 200));
  ASSERT_EQ(+tcas.tcasTrafficCount, 26);

  TCASTrafficRecord moved = Record(105, 9.0, 45.0, 700.0, 90.0, 210);
  Offer(moved);
  EXPECT_EQ(+tcas.tcasTrafficCount, 26);
  EXPECT_EQ(+tcas.tcasTraffic[5].id, 105u);
  EXPECT_FLOAT_EQ(tcas.tcasTraffic[5].alt, moved.alt);
  EXPECT_EQ(+tcas.tcasTraffic[5].gs, 210);

  Offer(Record(200, 8.0, 0.0, 0.0, 0.0, 200));  // the 27th
  ASSERT_EQ(+tcas.tcasTrafficCount, 27);
  Offer(Record(201, 8.0, 90.0, 0.0, 0.0, 200));
  EXPECT_EQ(+tcas.tcasTrafficCount, 27);
  EXPECT_EQ(Find(201), -1);
  EXPECT_EQ(+tcas.tcasSample.ready, 0) << "the mailbox is free again";
  // Id 200 took the last free slot, index 26, and its new speed has to show up there.
  Offer(Record(200, 7.0, 0.0, 0.0, 0.0, 190));
  EXPECT_EQ(+tcas.tcasTraffic[26].gs, 190) << "a listed aircraft is still updated when full";
}

// A bad latitude and a bad altitude are tried one after the other. The mailbox must be emptied in
// both cases, since a sample left in it would block those that follow.
TEST_F(TCASTest, SampleWithNonFinitePositionIsDropped) {
  TCASTrafficRecord r = Record(12, 4.0, 0.0, 0.0, 0.0, 250);
  r.lat = std::nanf("");
  Offer(r);
  r = Record(13, 4.0, 0.0, 0.0, 0.0, 250);
  r.alt = INFINITY;
  Offer(r);
  EXPECT_EQ(+tcas.tcasTrafficCount, 0);
  EXPECT_EQ(+tcas.tcasSample.ready, 0);
}

TEST_F(TCASTest, LostTrafficIsRemovedKeepingTheOrder) {
  for (int i = 0; i < 10; ++i) Put(i, Record(300 + i, 10.0 + i, 0.0, 0.0, 0.0, 200));
  // The 3rd and 4th have left the connector's list.
  tcas.tcasVisionPlaneIndex[2] = 900;
  tcas.tcasVisionPlaneIndex[3] = 901;
  Cycle();
  ASSERT_EQ(+tcas.tcasTrafficCount, 8);
  // Ids 302 and 303 were neighbours. A removal that moved the later records up and then stepped on
  // would pass over 303 and leave it in the table.
  const uint32_t expected[8] = {300, 301, 304, 305, 306, 307, 308, 309};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(+tcas.tcasTraffic[i].id, expected[i]) << i;
}

// Mode logic

TEST_F(TCASTest, DescentBelow900FtSwitchesToTaOnlyOncePerEntryAndAClimbAbove1100FtBack) {
  // Each call of RunToBoundary(16) ends on a pass that updates the mode, so the expectation after
  // it sees the effect of the inputs set before it.
  SetOwnVs(-1500.0);
  SetRadioAltitude(950.0);
  RunToBoundary(16);
  EXPECT_EQ(+tcas.TCAS_mode, 2);
  SetRadioAltitude(880.0);
  RunToBoundary(16);
  EXPECT_EQ(+tcas.TCAS_mode, 1);

  // The switch to TA only acts on entering the region below 900 ft, not on being in it. A
  // selection made afterwards therefore stands, here over two further updates.
  tcas.TCAS_mode = 2;  // the pilot selects TA/RA again, still descending
  RunToBoundary(16);
  RunToBoundary(16);
  EXPECT_EQ(+tcas.TCAS_mode, 2) << "no second switch while still in the region";

  // At 950 ft the aircraft is out of the region, which arms the switch again; the next update at
  // 850 ft counts as a new entry.
  SetRadioAltitude(950.0);  // out of the region and back in
  RunToBoundary(16);
  SetRadioAltitude(850.0);
  RunToBoundary(16);
  EXPECT_EQ(+tcas.TCAS_mode, 1);

  SetOwnVs(1500.0);
  SetRadioAltitude(1200.0);
  RunToBoundary(16);
  EXPECT_EQ(+tcas.TCAS_mode, 2);
}

TEST_F(TCASTest, PowerAndTransponderModesDecideStandby) {
  // These three are set to non-zero values so that the zeros expected after the power loss prove a
  // reset and not just a default.
  tcas.TCAS_abs_altitude = 1;
  tcas.TCAS_altitude_window = 1;
  tcas.TCAS_test_active = 5;
  bed.SetBreakerPowered(kBreakerRow, kBreakerCell, false);
  bed.RunPasses(1);
  EXPECT_EQ(+tcas.TCAS_powered, 0);
  EXPECT_EQ(+tcas.TCAS_mode, 0);
  EXPECT_EQ(+tcas.TCAS_abs_altitude, 0);
  EXPECT_EQ(+tcas.TCAS_altitude_window, 0);
  EXPECT_EQ(+tcas.TCAS_test_active, 0);
  EXPECT_EQ(bed.BreakerLoad(kBreakerRow, kBreakerCell), 19);

  bed.SetBreakerPowered(kBreakerRow, kBreakerCell, true);
  // Losing power put the mode to 0, so TA/RA is selected again by hand before the transponders are
  // tried.
  tcas.TCAS_mode = 2;
  nav.atcTransponders[0].mode = 1;
  bed.RunPasses(1);
  EXPECT_EQ(+tcas.TCAS_mode, 2) << "one transponder on is enough";
  // Now the modes are 1 and 0. Neither counts as on, so a transponder at mode 1 does not keep the
  // system out of standby.
  nav.atcTransponders[1].mode = 0;
  RunToBoundary(16);
  EXPECT_EQ(+tcas.TCAS_mode, 0);
}

TEST_F(TCASTest, AbsoluteAltitudesFallBackToRelativeAfter112ModeUpdates) {
  Put(0, Record(400, 4.0, 90.0, 2000.0, 0.0, 200));
  RunToBoundary(16);
  bed.RunPasses(15);  // the next pass is a mode update anyway
  tcas.TCAS_abs_altitude = 1;
  // The first pass lands on the boundary, and 110 more boundaries follow at 16 passes each: 1 +
  // 1,760 passes hold 111 updates. The 16 passes run further down bring the 112th, on which the
  // setting falls back.
  bed.RunPasses(1 + 16 * 110);  // 111 mode updates
  EXPECT_EQ(+tcas.TCAS_abs_altitude, 1);
  bed.system->GatherInputs();
  // Building the list directly makes it reflect the present altitude setting without waiting for
  // an advisory cycle. Own 10,000 ft plus 2,000 ft gives 120 absolute; relative it is 20.
  bed.system->BuildTrafficDisplayList();
  ASSERT_EQ(+tcas.tcasACForNDCount, 1);
  EXPECT_EQ(tcas.tcasACForND[0].altitude, 120) << "absolute, in hundreds of feet";
  bed.RunPasses(16);
  EXPECT_EQ(+tcas.TCAS_abs_altitude, 0);
  bed.system->GatherInputs();
  bed.system->BuildTrafficDisplayList();
  EXPECT_EQ(tcas.tcasACForND[0].altitude, 20);
}

// Display list

TEST_F(TCASTest, DisplayWindowsFollowThreatAndRelativeAltitude) {
  struct Row {
    double rel_ft;
    uint8_t threat;
    uint8_t window;
    bool is_listed;
  };
  // Window 0 reaches 2,700 ft either way, both ends included. Window 1 extends the upper side to
  // 8,700 ft and window 2 the lower side to -8,700 ft. Their short sides differ: window 1 leaves
  // out -2,700 and takes -2,699, while window 2 still takes +2,700. The first row shows that a
  // threat of 2 is listed beyond window 0.
  const Row rows[] = {
      {3000.0, 2, 0, true},  {3000.0, 0, 0, false},  {3000.0, 0, 1, true},   {3000.0, 0, 2, false},
      {-2700.0, 0, 0, true}, {-2700.0, 0, 2, true},  {-2700.0, 0, 1, false}, {-2699.0, 0, 1, true},
      {8700.0, 0, 1, true},  {8800.0, 0, 1, false},  {-8700.0, 0, 2, true},  {2700.0, 0, 2, true},
  };
  bed.Position().altitude_m = 0.0;  // relative altitudes exact to the foot
  bed.system->GatherInputs();
  for (const Row& row : rows) {
    TCASTrafficRecord r = Record(500, 3.0, 90.0, 0.0, 0.0, 200);
    // Replaces the altitude from Record, which is based on 10,000 ft, because own altitude is 0
    // here.
    r.alt = static_cast<float>(row.rel_ft);
    r.threat = row.threat;
    Put(0, r);
    tcas.TCAS_altitude_window = row.window;
    // Only the list is built; no advisory cycle runs that could give the record a threat other
    // than the row's.
    bed.system->BuildTrafficDisplayList();
    EXPECT_EQ(tcas.tcasACForNDCount == 1, row.is_listed)
        << row.rel_ft << " ft, threat " << +row.threat << ", window " << +row.window;
  }
}

TEST_F(TCASTest, SymbolCarriesRangeBearingAltitudeAndArrowsAtTheirThreshold) {
  struct Row {
    int16_t vs_fpm;
    uint8_t status;
  };
  // The status is the threat, 2, plus 4 for a climb or 8 for a descent. An arrow appears from 500
  // ft/min on: 499 gives 2, 500 gives 2 + 4 = 6, and -500 gives 2 + 8 = 10.
  const Row rows[] = {{499, 2}, {500, 6}, {-499, 2}, {-500, 10}};
  bed.system->GatherInputs();
  for (const Row& row : rows) {
    TCASTrafficRecord r = Record(501, 3.0, 90.0, -1250.0, 0.0, 200, row.vs_fpm);
    r.threat = 2;
    Put(0, r);
    bed.system->BuildTrafficDisplayList();
    ASSERT_EQ(+tcas.tcasACForNDCount, 1);
    EXPECT_EQ(+tcas.tcasACForND[0].status, row.status) << row.vs_fpm;
  }
  const TCASAircraftForNDType& e = tcas.tcasACForND[0];
  // Range is in hundredths of a nautical mile, so 3 nm reads 300. A full circle is 65,536 bearing
  // units: 90 degrees is 16,384, and the tolerance of 20 units is about 0.1 degree. Altitude is in
  // hundreds of feet, -1,250 / 100 cut to -12.
  EXPECT_NEAR(e.range, 300, 1);
  EXPECT_NEAR(e.bearing, 16384, 20) << "due east";
  EXPECT_EQ(e.altitude, -12) << "relative, truncated toward zero";
}

TEST_F(TCASTest, TestInStandbyShowsThePatternThenAnEmptyList) {
  tcas.TCAS_mode = 0;
  bed.Position().heading_rad = kPi / 2.0;
  // Real traffic is in the table, yet the counts expected below are 4 and then 0: it appears
  // neither beside the pattern nor after it.
  Put(0, Record(600, 3.0, 90.0, 0.0, 0.0, 200));
  tcas.TCAS_test_active = 10;
  std::vector<int> counts;
  std::vector<int> heard;
  for (int cycle = 0; cycle < 12; ++cycle) {
    Cycle();
    counts.push_back(tcas.tcasACForNDCount);
    heard.push_back(tcas.TCAS_aural_code);
    tcas.TCAS_aural_code = 0;
    if (cycle == 0) {
      // Pattern bearings are true ones, turned with the aircraft. Heading 90 degrees is 16,384
      // units, so 90 degrees to the right gives 32,768, and 30 degrees to the left takes off 65536
      // / 12 = 5,461.
      EXPECT_EQ(+tcas.tcasACForND[0].bearing, 32768) << "heading plus 90 degrees";
      EXPECT_EQ(+tcas.tcasACForND[1].status, 6);
      EXPECT_EQ(+tcas.tcasACForND[3].bearing, 16384 - 5461);
      EXPECT_EQ(tcas.tcasACForND[2].altitude, -10);
    }
  }
  // Starting at 10, the test count drops by one per cycle: nine cycles show the pattern and the
  // tenth, where it reaches 0, empties the list. The message comes once, in the eighth cycle.
  EXPECT_EQ(counts, (std::vector<int>{4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0}));
  EXPECT_EQ(heard, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0}));
}

// The system draws the start of its pass counter from the generator it is given. A second
// generator with the same seed tells the test that number, so the pass of the next cycle can be
// worked out.
TEST(TCASPassCounter, FirstAdvisoryCycleFollowsTheInjectedGenerator) {
  for (uint32_t seed : {1u, 77u, 4242u}) {
    Random15 predict(seed);
    const int first = predict.Next();
    CProp registry;
    {
      // The inner scope ends the system's life before ReleaseAllBlocks frees the blocks it works
      // on.
      Random15 random(seed);
      CTCASSystem system(&registry, random);
      TCASSystemData& tcas = *system.block();
      GetElectricalSystemData(&registry)->CBs.Avionics[1][6].powered = 1;
      GetNavSystemData(&registry)->atcTransponders[0].mode = 2;
      tcas.TCAS_test_active = 10;
      system.Update();  // the first pass sees the constructor's selections as changed
      ASSERT_EQ(+tcas.TCAS_test_active, 9) << seed;
      int passes = 1;
      // Cycles are 128 passes apart, so 200 is a bound that is met only when no second cycle
      // comes.
      while (tcas.TCAS_test_active == 9 && passes < 200) {
        system.Update();
        ++passes;
      }
      // The first pass is included in passes. With a first draw of 300, which is 44 modulo 128,
      // the count reaches a multiple of 128 after 84 passes.
      EXPECT_EQ((first + passes) % 128, 0) << seed;
    }
    ReleaseAllBlocks(registry);
  }
}

// Advisories

TEST_F(TCASTest, HeadOnIntruderGivesATaAndOneMessageBeforeAnyRa) {
  // Both at 250 kt, level, 5 nm apart: about 36 s to meet, so no RA yet.
  Put(0, Record(700, 5.0, 0.0, 0.0, 180.0, 250));
  Cycle();
  EXPECT_EQ(+tcas.TCAS_advisory_state, 1);
  EXPECT_EQ(+tcas.tcasTraffic[0].threat, 2);
  EXPECT_EQ(tcas.TCAS_aural_code, 16);
  tcas.TCAS_aural_code = 0;

  // Closing on: the intruder moves 500 kt x 1.024 s per cycle.
  std::vector<int> heard;
  std::vector<int> states;
  for (int cycle = 1; cycle < 30; ++cycle) {
    // The intruder comes 500 x 1.024 / 3600 = 0.142 nm closer per cycle, from 5 nm to about 0.9 nm
    // in the last one. Put also zeroes its threat, so the level read after a cycle was set in that
    // cycle.
    Put(0, Record(700, 5.0 - cycle * 500.0 * 1.024 / 3600.0, 0.0, 0.0, 180.0, 250));
    heard.push_back(0);
    Cycle();
    states.push_back(tcas.TCAS_advisory_state);
    heard.back() = tcas.TCAS_aural_code;
    tcas.TCAS_aural_code = 0;
  }
  // This has to be an ASSERT: the search for the first RA below has no bound and ends because at
  // least one state is 2.
  ASSERT_EQ(states.back(), 2);
  size_t first_ra = 0;
  while (states[first_ra] != 2) ++first_ra;
  for (size_t i = 0; i < first_ra; ++i) EXPECT_EQ(heard[i], 0) << "cycle " << i + 1;
  EXPECT_TRUE(heard[first_ra] == 3 || heard[first_ra] == 5 || heard[first_ra] == 10 || heard[first_ra] == 11 ||
              heard[first_ra] == 12 || heard[first_ra] == 13)
      << heard[first_ra];
  EXPECT_EQ(tcas.tcasTraffic[0].threat, 3);
  int green = 0;
  // Colour 1 is green and 2 is red. An RA must leave at least one vertical speed band to fly to.
  for (uint8_t c : tcas.tcasVSColors) green += c == 1;
  EXPECT_GT(green, 0);
}

TEST_F(TCASTest, RaConditionShowsATaForFourCyclesAndAnRaOnTheFifth) {
  // Without this cycle the four TA cycles counted below would not be assured, since the
  // confirmation counts down from full.
  Cycle();  // no traffic: the confirming count is full
  PutOffsetIntruder(0.0);
  std::vector<int> states;
  for (int i = 0; i < 5; ++i) {
    Cycle();
    states.push_back(tcas.TCAS_advisory_state);
  }
  EXPECT_EQ(states, (std::vector<int>{1, 1, 1, 1, 2}));
}

TEST_F(TCASTest, TaOnlyDeclaresNoRa) {
  tcas.TCAS_mode = 1;
  // Eight cycles are more than the five after which the same intruder gives an RA in TA/RA mode.
  for (int i = 0; i < 8; ++i) {
    PutOffsetIntruder(0.0);
    Cycle();
    EXPECT_EQ(+tcas.TCAS_advisory_state, 1);
    EXPECT_LE(+tcas.tcasTraffic[0].threat, 2);
  }
}

TEST_F(TCASTest, OnTheGroundNoAdvisoryAndNoMessage) {
  bed.SetOnGround(true);
  PutOffsetIntruder(0.0);
  EXPECT_TRUE(CyclesHearing(8).empty());
  EXPECT_EQ(+tcas.TCAS_advisory_state, 0);
  EXPECT_LE(+tcas.tcasTraffic[0].threat, 1);
  // Bit 1 of the inhibit flags is set on the ground; the mask leaves the other bits open.
  EXPECT_EQ(tcas.TCAS_inhibit_flags & 2, 2);
}

TEST_F(TCASTest, RaThresholdFollowsRadioAltitude) {
  struct Row {
    double radio_alt_ft;
    double offset_nm;
    bool is_ra;
  };
  // Each pair of offsets brackets a threshold: between 1.4 and 1.6 nm at a radio altitude of 3,000
  // ft, and between 2.9 and 3.1 nm at 6,000 ft.
  const Row rows[] = {{3000.0, 1.4, true}, {3000.0, 1.6, false}, {6000.0, 2.9, true}, {6000.0, 3.1, false}};
  for (const Row& row : rows) {
    SetRadioAltitude(row.radio_alt_ft);
    // An empty table lets a standing advisory run out. Up to 12 cycles are allowed for it, and the
    // ASSERT below stops the test if a row would start with an old one.
    tcas.tcasTrafficCount = 0;
    for (int i = 0; i < 12 && tcas.TCAS_advisory_state != 0; ++i) Cycle();  // any earlier RA ends
    ASSERT_EQ(+tcas.TCAS_advisory_state, 0);
    PutOffsetIntruder(row.offset_nm);
    for (int i = 0; i < 5; ++i) Cycle();
    EXPECT_EQ(tcas.TCAS_advisory_state == 2, row.is_ra) << row.radio_alt_ft << " ft, " << row.offset_nm << " nm";
  }
}

TEST_F(TCASTest, AnIntruderNeedsLessThan1500FtOfVerticalSeparationForATrafficAdvisory) {
  struct Row {
    double rel_alt_ft;
    bool is_advisory;
  };
  // The limit itself is outside: 1,490 ft gives an advisory and 1,500 ft does not, above and below
  // alike.
  const Row rows[] = {{1490.0, true}, {1500.0, false}, {-1490.0, true}, {-1500.0, false}, {3000.0, false}};
  tcas.TCAS_mode = 1;  // TA only: the resolution test's own 2,500 ft window stays out of it
  for (const Row& row : rows) {
    tcas.tcasTrafficCount = 0;
    for (int i = 0; i < 12 && tcas.TCAS_advisory_state != 0; ++i) Cycle();  // any earlier advisory ends
    ASSERT_EQ(+tcas.TCAS_advisory_state, 0);
    PutOffsetIntruder(0.0, row.rel_alt_ft);
    for (int i = 0; i < 5; ++i) Cycle();
    EXPECT_EQ(tcas.TCAS_advisory_state != 0, row.is_advisory) << row.rel_alt_ft << " ft";
  }
}

// Level traffic passing at the standard separation gets a traffic advisory
// at most; an intruder whose climb or descent closes the separation by the
// closest approach still gets its resolution advisory.
TEST_F(TCASTest, ResolutionAdvisoryNeedsTheVerticalSeparationToCloseBelowItsThreshold) {
  struct Row {
    double rel_alt_ft;
    int16_t intruder_vs_fpm;
    double own_vs_fpm;
    bool is_ra;
    const char* note;
  };
  // About 14.4 s remain to the closest approach. At 3,000 ft/min that changes the height
  // difference by 720 ft: 1,000 ft shrinks to 280, close to the 300 ft of the last row, while
  // climbing away from traffic below widens it to 1,720.
  const Row rows[] = {
      {1000.0, 0, 0.0, false, "level, 1,000 ft above"},
      {-1000.0, 0, 0.0, false, "level, 1,000 ft below"},
      {2000.0, 0, 0.0, false, "level, 2,000 ft above"},
      {1000.0, -3000, 0.0, true, "1,000 ft above, descending onto us"},
      {1000.0, 0, 3000.0, true, "1,000 ft above, we climb into it"},
      {-1000.0, 0, 3000.0, false, "1,000 ft below, we climb away"},
      {300.0, 0, 0.0, true, "level, 300 ft above"},
  };
  for (const Row& row : rows) {
    tcas.tcasTrafficCount = 0;
    SetOwnVs(0.0);
    for (int i = 0; i < 12 && tcas.TCAS_advisory_state != 0; ++i) Cycle();
    ASSERT_EQ(+tcas.TCAS_advisory_state, 0) << row.note;
    SetOwnVs(row.own_vs_fpm);
    // The RA may come in any of the six cycles, so it is noted when seen instead of being read at
    // the end.
    bool seen_ra = false;
    for (int i = 0; i < 6; ++i) {
      PutOffsetIntruder(0.0, row.rel_alt_ft);
      // Put back after PutOffsetIntruder, which writes a record with a vertical speed of 0 in each
      // cycle.
      tcas.tcasTraffic[0].vs = row.intruder_vs_fpm;
      Cycle();
      seen_ra = seen_ra || tcas.TCAS_advisory_state == 2;
    }
    EXPECT_EQ(seen_ra, row.is_ra) << row.note;
  }
}

TEST_F(TCASTest, RaThresholdIsWiderWhileAnRaStands) {
  Cycle();
  PutOffsetIntruder(1.0);
  for (int i = 0; i < 5; ++i) Cycle();
  ASSERT_EQ(+tcas.TCAS_advisory_state, 2);
  // 1.7 nm is farther out than the 1.6 nm that gives no new RA at this radio altitude, so threat 3
  // here shows the wider limit at work.
  PutOffsetIntruder(1.7);
  Cycle();
  EXPECT_EQ(+tcas.tcasTraffic[0].threat, 3) << "within 1.75 nm";
  PutOffsetIntruder(1.8);
  Cycle();
  EXPECT_EQ(+tcas.tcasTraffic[0].threat, 0);
  // The state outlasts the threat: the intruder's level is back at 0 while the RA is still shown.
  EXPECT_EQ(+tcas.TCAS_advisory_state, 2) << "held";
}

// Own vertical speed entering a red band while a climb is the way out asks
// for an increase of climb, which is withdrawn with gear down and landing
// flaps. The red band is the one whose shown range holds the speed.
TEST_F(TCASTest, EnteringRedAsksForIncreaseClimbUnlessLanding) {
  struct Row {
    double own_vs_fpm;
    bool is_landing;
    int code;
    const char* note;
  };
  const Row rows[] = {
      {-1250.0, false, 7, "in the red band -1500..-1000"},
      {-1250.0, true, 0, "withdrawn with gear down and flaps beyond 1"},
      {-600.0, false, 7, "in the red band -1000..-500"},
      {-400.0, false, 0, "in the band -500..0, clear of red"},
      {-2100.0, false, 0, "in the band -2500..-2000, clear of red"},
  };
  for (const Row& row : rows) {
    bed.flight_controls->sensors.GearHandlePos = row.is_landing ? 1 : 0;
    bed.flight_controls->sensors.FlapsInput = row.is_landing ? 2 : 0;
    tcas.tcasTrafficCount = 0;
    SetOwnVs(0.0);
    for (int i = 0; i < 12 && tcas.TCAS_advisory_state != 0; ++i) Cycle();
    // Slightly below and level: the descents to its altitude are red
    // (bands 6 to 8, -2000..-500 ft/min), the climbs green.
    Put(0, Record(800, 2.0, 0.0, -300.0, 180.0, 250));
    for (int i = 0; i < 5; ++i) Cycle();
    ASSERT_EQ(+tcas.TCAS_advisory_state, 2);
    // The colours and the target are preconditions. If one of them differs, the row stops here, so
    // a wrong message code below points at the speed check and not at the choice of advisory.
    ASSERT_EQ(+tcas.tcasVSColors[5], 0);
    for (int band : {6, 7, 8}) ASSERT_EQ(+tcas.tcasVSColors[band], 2) << band;
    ASSERT_EQ(+tcas.tcasVSColors[9], 1);
    ASSERT_GT(bed.system->TargetVerticalSpeed_fpm(), 500.0);
    // Removes the message of the RA itself, so a code read after the next cycle comes from the
    // change of speed.
    tcas.TCAS_aural_code = 0;
    SetOwnVs(row.own_vs_fpm);
    Cycle();
    EXPECT_EQ(tcas.TCAS_aural_code, row.code) << row.note;
  }
}

// Training scenarios

TEST_F(TCASTest, Scenario3FlownLevelGivesTaThenRaBeforeTheMeetingPointAndEnds) {
  // A host aircraft far away, still fed by the connector.
  const TCASTrafficRecord host = Record(42, 30.0, 180.0, 0.0, 0.0, 200);
  tcas.tcasVisionPlaneIndex[0] = host.id;
  tcas.tcasVisionPlaneCount = 1;
  tcas.TCASScenarioInput = 3;
  // 1000 stands for not seen yet. The scenario timer starts at 130 and counts down to 0 at the
  // meeting point, so it cannot be mistaken for a real time, and later events have smaller values.
  double ta_at_s = 1000.0;
  double ra_at_s = 1000.0;
  bool is_mirrored = false;
  // The bound is 200 advisory cycles of 128 passes, about 205 s at 1.024 s each, more than the
  // scenario needs.
  for (int pass = 0; pass < 200 * 128 && tcas.TCASScenarioInput != 0; ++pass) {
    // Offer runs one pass itself, so both branches advance by exactly one pass. The host aircraft
    // is refreshed every 64 passes.
    if (tcas.tcasSample.ready == 0 && pass % 64 == 0) {
      Offer(host);
    } else {
      bed.RunPasses(1);
    }
    const double t = bed.system->ScenarioTimer_s();
    if (tcas.TCAS_advisory_state >= 1 && ta_at_s > 999.0) ta_at_s = t;
    if (tcas.TCAS_advisory_state == 2 && ra_at_s > 999.0) ra_at_s = t;
    const TCASTrainingTrafficRecord& slot = tcas.tcasTrainingAC[0];
    // 0xFF000000 is the id of the scenario's intruder. On its first appearance the training slot
    // is compared with the traffic record of the same id; the altitude there is the record's value
    // cut to 16 bits.
    if (!is_mirrored && slot.id == 0xFF000000u) {
      const int a = Find(0xFF000000u);
      ASSERT_GE(a, 0);
      EXPECT_EQ(+slot.gs10, 4500);
      EXPECT_EQ(+slot.vs, 1000);
      EXPECT_EQ(+slot.alt, static_cast<uint16_t>(tcas.tcasTraffic[a].alt));
      EXPECT_FLOAT_EQ(slot.lat, tcas.tcasTraffic[a].lat);
      is_mirrored = true;
    }
  }
  EXPECT_TRUE(is_mirrored);
  EXPECT_GT(ta_at_s, 15.0);
  EXPECT_LT(ta_at_s, 45.0) << "about half a minute before the meeting point";
  EXPECT_LT(ra_at_s, ta_at_s);
  EXPECT_GT(ra_at_s, 0.0) << "still before the meeting point";
  EXPECT_EQ(+tcas.TCASScenarioInput, 0);
  EXPECT_DOUBLE_EQ(bed.system->ScenarioTimer_s(), 130.0);

  // After the scenario two more cycles run with the host still being fed. Its aircraft must
  // remain, and the intruder must leave both the table and the training slot.
  for (int i = 0; i < 2 * 128; ++i) i % 64 == 0 ? Offer(host) : bed.RunPasses(1);
  ASSERT_EQ(+tcas.tcasTrafficCount, 1);
  EXPECT_EQ(+tcas.tcasTraffic[0].id, 42u);
  EXPECT_EQ(+tcas.tcasTrainingAC[0].id, 0u);
}

TEST_F(TCASTest, Scenario7IntruderDescendsOnceTheTimerPassesZero) {
  tcas.TCASScenarioInput = 7;
  Cycle();
  ASSERT_EQ(+tcas.tcasTrafficCount, 1);
  EXPECT_EQ(+tcas.tcasTraffic[0].vs, 0);
  EXPECT_NEAR(tcas.tcasTraffic[0].heading, 185.0 * kRadPerDeg, 1e-5);
  while (bed.system->ScenarioTimer_s() > 0.0) Cycle();
  // The loop stops right after the timer reaches zero; one more cycle carries the new descent and
  // heading into the traffic table.
  Cycle();
  EXPECT_EQ(+tcas.tcasTraffic[0].vs, -2300);
  EXPECT_NEAR(tcas.tcasTraffic[0].heading, 175.0 * kRadPerDeg, 1e-5);
  EXPECT_EQ(+tcas.tcasTrainingAC[0].gs10, 2200);
}

// An unknown number is set back to 0 within a single cycle and creates no intruder, neither in the
// table nor in the training slot.
TEST_F(TCASTest, ScenarioNumberOutsideItsRangeReturnsToIdle) {
  tcas.TCASScenarioInput = 9;
  Cycle();
  EXPECT_EQ(+tcas.TCASScenarioInput, 0);
  EXPECT_EQ(+tcas.tcasTrafficCount, 0);
  EXPECT_EQ(+tcas.tcasTrainingAC[0].id, 0u);
}
