/*
 * Exercises the navigation receivers, marker beacons, radio altimeters, transponders and
 * nearest-station lists against facilities invented for each test. A test fills the fixture's
 * vectors, publishes them as the navigation database, then calls single steps of the system or
 * whole scheduled passes, and reads the results from the shared data block. Publishing must follow
 * any change to the number of facilities, because the system sees the vectors only through
 * registered handles, counts and in-range lists. A station search has to come before the receiver
 * steps, which work from the station left in each slot.
 */
#include "avionics/CNavSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/StallSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

// One minute of arc along a meridian is one nautical mile, so a radian of latitude spans about
// 3437.75 NM.
constexpr double kNmPerRad = 60.0 * 57.29577951308232;
constexpr double kFeetPerMetre = 3.2808399;
constexpr double kLat0 = 0.8, kLon0 = 0.1;
constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

// The kinds are bits that can be combined, as in kVor | kHigh = 0x101, which no longer fits in a
// byte.
constexpr uint16_t kVor = 0x01, kTacan = 0x04, kNdb = 0x08, kLoc = 0x10, kGs = 0x20, kDme = 0x40, kHigh = 0x100;

// Indexed directly by slot number, so row 0 is an empty filler that must not be looked up: its
// empty number would make std::stoi throw. The second string is the breaker's index within the
// array.
const char* const kSlotBreakers[7][2] = {{"", ""},
                                          {"electricsData_->CBs.LeftDC[2]", "6"},
                                          {"electricsData_->CBs.Avionics[3]", "8"},
                                          {"electricsData_->CBs.Avionics[5]", "4"},
                                          {"electricsData_->CBs.Avionics[4]", "8"},
                                          {"electricsData_->CBs.Avionics[3]", "7"},
                                          {"electricsData_->CBs.Avionics[4]", "7"}};

// Positions north and east of the aircraft's start point, in nautical miles.
double LatAt(double north_nm) { return kLat0 + north_nm / kNmPerRad; }
// Meridians converge, so an eastward mile takes more longitude than a northward mile takes
// latitude: 20 NM is 0.00582 rad north but 0.00835 rad east. The cosine is taken at the start
// latitude, so offsets are slightly off for points far north or south of it.
double LonAt(double east_nm) { return kLon0 + east_nm / (kNmPerRad * std::cos(kLat0)); }

// The receivers over facility arrays built here, in place of the navigation
// database; every facility is in range, listed by its distance measure.
class NavTest : public testing::Test {
 protected:
  // Every breaker the tests later switch off starts powered, and repositioning is off so that the
  // passes follow their normal schedule.
  NavTest() : bed("CNavSystem") {
    for (int s = 1; s <= 6; ++s) SetSlotPowered(s, true);
    bed.SetBreakerPowered("electricsData_->CBs.LeftDC[1]", 9, true);
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[3]", 11, true);
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[4]", 11, true);
    bed.fde->commendReposition = 0;
    SetAircraft(0, 0, 10000);
  }
  // The handles are released while both the vectors and the bed still exist, since a destructor
  // body runs before any member is destroyed.
  ~NavTest() override { Unpublish(); }

  NavSystemData& nav() { return *bed.system->block(); }
  NavSourceType& slot(int s) { return nav().NavSources[s]; }
  NavDataSystemData& nd() { return *GetNavDataSystemData(&bed.registry); }
  CNavSystem& sys() { return *bed.system; }

  void SetSlotPowered(int s, bool on) {
    bed.SetBreakerPowered(kSlotBreakers[s][0], std::stoi(kSlotBreakers[s][1]), on);
  }
  void SetAircraft(double north_nm, double east_nm, double altitude_ft) {
    FDESystemPositionType& p = bed.Position();
    p.latitude_rad = LatAt(north_nm);
    p.longitude_rad = LonAt(east_nm);
    p.altitude_m = altitude_ft / kFeetPerMetre;
  }

  // Positions are rounded to float, so tests compare distances and bearings with a tolerance.
  void AddNavaid(const char* ident, double north_nm, double east_nm, uint16_t freq, uint16_t kind,
                 uint16_t elevation_ft = 0) {
    NavDataNavaidType n{};
    std::strncpy(n.ident, ident, 5);
    n.latitude = static_cast<float>(LatAt(north_nm));
    n.longitude = static_cast<float>(LonAt(east_nm));
    n.elevation_ft = elevation_ft;
    n.frequency = freq;
    n.kind_flags = kind;
    navaids_.push_back(n);
  }
  // The returned reference points into the vector and dies when a later AddIls makes it grow, so
  // use it at once.
  NavDataIlsType& AddIls(const char* ident, double north_nm, double east_nm, uint16_t freq, float course,
                         uint16_t glideslope = 0) {
    NavDataIlsType l{};
    std::strncpy(l.ident, ident, 5);
    l.latitude = LatAt(north_nm);
    l.longitude = LonAt(east_nm);
    l.course = course;
    l.glideslope = glideslope;
    l.frequency = freq;
    l.flags = kLoc;
    l.runway_index = -1;
    ils_.push_back(l);
    return ils_.back();
  }

  // Hands the arrays to the receivers, every entry in range in list order.
  void Publish() {
    // The previous handles go first, because adding facilities may have moved a vector's storage
    // and left them pointing at the old block.
    Unpublish();
    NavDataSystemData& d = nd();
    d.Navaids = NavDataNavaidHandles::Register(navaids_.data());
    d.NavaidsCount = static_cast<uint32_t>(navaids_.size());
    d.ILSes = NavDataIlsHandles::Register(ils_.data());
    d.ILSesCount = static_cast<uint32_t>(ils_.size());
    d.Airports = NavDataAirportHandles::Register(airports_.data());
    d.AirportsCount = static_cast<uint32_t>(airports_.size());
    d.Runways = NavDataRunwayHandles::Register(runways_.data());
    d.RunwaysCount = static_cast<uint32_t>(runways_.size());
    const FDESystemPositionType& p = bed.Position();
    for (size_t k = 0; k < navaids_.size(); ++k) {
      d.InRange_navaids[k] = static_cast<int32_t>(k);
      // The measure is the plain sum of the latitude and longitude differences in radians, without
      // the cosine correction. A station 20 NM east scores 0.00835 and one 30 NM north 0.00873, so
      // an eastern station ranks farther than its true distance. It is taken from the aircraft's
      // position at this moment; a later SetAircraft does not refresh it.
      d.InRange_navaids_dist[k] = static_cast<float>(std::fabs(navaids_[k].latitude - p.latitude_rad) +
                                                     std::fabs(navaids_[k].longitude - p.longitude_rad));
    }
    d.InRange_navaids_count = static_cast<uint32_t>(navaids_.size());
    for (size_t k = 0; k < ils_.size(); ++k) {
      d.InRange_ils[k] = static_cast<int32_t>(k);
      d.InRange_ils_dist[k] = static_cast<float>(std::fabs(ils_[k].latitude - p.latitude_rad) +
                                                 std::fabs(ils_[k].longitude - p.longitude_rad));
    }
    d.InRange_ils_count = static_cast<uint32_t>(ils_.size());
    d.InRange_data_stable = 1;
  }
  // The in-range lists, their counts and the stable flag are left as they were; a test that wants
  // them empty has to clear them itself.
  void Unpublish() {
    NavDataSystemData& d = nd();
    NavDataNavaidHandles::Release(d.Navaids);
    NavDataIlsHandles::Release(d.ILSes);
    NavDataAirportHandles::Release(d.Airports);
    NavDataRunwayHandles::Release(d.Runways);
    d.Navaids = d.ILSes = d.Airports = d.Runways = 0;
    d.NavaidsCount = d.ILSesCount = d.AirportsCount = d.RunwaysCount = 0;
  }

  // One station search and one receiver step, in the schedule's order.
  void Receive() {
    sys().UpdateStations();
    // Both NAV receivers run before DME channels 5 and 6, which take their tuning from them.
    for (uint8_t s : {1, 3, 2, 4, 5, 6}) sys().ComputeReceiver(s);
  }

  // Declared ahead of the bed, so the storage behind the handles outlives the system that reads
  // it.
  std::vector<NavDataNavaidType> navaids_;
  std::vector<NavDataIlsType> ils_;
  std::vector<NavDataAirportType> airports_;
  std::vector<NavDataRunwayType> runways_;
  AvionicsTestBed<CNavSystem> bed;
};

TEST_F(NavTest, ConstructedDefaultsBeforeAnyPass) {
  // The unary plus hands the macro a promoted copy, so byte-sized fields print as numbers rather
  // than characters and no reference to the field itself is bound.
  EXPECT_EQ(+slot(1).freq, 11410);
  EXPECT_EQ(+slot(3).freq, 10840);
  EXPECT_EQ(+slot(2).freq, 3580);
  EXPECT_EQ(+slot(4).freq, 3580);
  EXPECT_EQ(+slot(7).navsource_type, 0x80);
  EXPECT_EQ(+slot(8).navsource_type, 0x80);
  for (int s = 0; s < 10; ++s) EXPECT_EQ(+slot(s).slot_index, s);
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(+nav().atcTransponders[t].mode, 0);
    EXPECT_EQ(+nav().atcTransponders[t].activeCode, 0x2116);
    EXPECT_EQ(+nav().atcTransponders[t].mode_request, t + 1);
  }
}

// Each step leaves a mark: the search resets best_dist, the receivers write
// their breaker load, the marker step its own.
TEST_F(NavTest, StepsRunOnTheirPassesAndEveryPassWhileRecomputing) {
  Publish();
  // Zeroing the marks before the pass means that a mark seen afterwards can only come from that
  // pass. The database is empty here, yet best_dist still changes, as the search resets it before
  // looking at any facility.
  auto run_one = [&](bool& searched, bool& received, bool& marked) {
    slot(1).best_dist = 0;
    bed.Breaker("electricsData_->CBs.LeftDC[2]", 6).load = 0;
    bed.Breaker("electricsData_->CBs.LeftDC[1]", 9).load = 0;
    bed.RunPasses(1);
    searched = slot(1).best_dist != 0;
    received = bed.BreakerLoad("electricsData_->CBs.LeftDC[2]", 6) == 63;
    marked = bed.BreakerLoad("electricsData_->CBs.LeftDC[1]", 9) == 63;
  };
  // The search runs every 8th pass, the receivers every 4th and the markers every 16th, so pass 4
  // runs only the receivers, pass 8 adds the search and pass 16 runs all three.
  for (int pass = 1; pass <= 32; ++pass) {
    bool searched, received, marked;
    run_one(searched, received, marked);
    EXPECT_EQ(searched, pass % 8 == 0) << pass;
    EXPECT_EQ(received, pass % 4 == 0) << pass;
    EXPECT_EQ(marked, pass % 16 == 0) << pass;
  }
  nav().recompute_all = 1;
  bed.fde->commendReposition = 1;
  // None of passes 33 to 35 is a multiple of 4, so every step seen here is due to the recompute
  // flag, which stays set as long as the reposition lasts.
  for (int pass = 33; pass <= 35; ++pass) {
    bool searched, received, marked;
    run_one(searched, received, marked);
    EXPECT_TRUE(searched && received && marked) << pass;
    EXPECT_EQ(+nav().recompute_all, 1);
  }
  // The flag is cleared only after one more complete pass. This is pass 36, on which the schedule
  // alone would run the receivers but neither the search nor the markers.
  bed.fde->commendReposition = 0;
  bool searched, received, marked;
  run_one(searched, received, marked);
  EXPECT_TRUE(searched && received && marked);
  EXPECT_EQ(+nav().recompute_all, 0);
}

TEST_F(NavTest, TransponderModeFollowsItsRequest) {
  // Mode 0 ignores any request. From modes 1 and 2, a request of 0 gives mode 1 and a request of 1
  // or 2 gives mode 2.
  struct Row {
    uint8_t mode, request, expected;
  } rows[] = {{1, 2, 2}, {1, 1, 2}, {2, 0, 1}, {2, 1, 2}, {1, 0, 1}, {0, 2, 0}, {0, 0, 0}};
  for (const Row& r : rows) {
    nav().atcTransponders[1].mode = r.mode;
    nav().atcTransponders[1].mode_request = r.request;
    sys().UpdateTransponders();
    EXPECT_EQ(+nav().atcTransponders[1].mode, r.expected) << int{r.mode} << " " << int{r.request};
  }
}

TEST_F(NavTest, NearerStationOnTheFrequencyOrTwoStepsBelowItIsReceived) {
  // ABOV is nearest but sits above the tuned 11410, so it is out. FAR matches exactly, yet NEAR
  // wins at two steps below because only distance ranks the stations that qualify.
  AddNavaid("FAR", 30, 0, 11410, kVor);
  AddNavaid("NEAR", 0, 20, 11408, kVor);
  AddNavaid("ABOV", 0, 5, 11412, kVor);
  Publish();
  Receive();
  EXPECT_EQ(+slot(1).found, 1);
  EXPECT_STREQ(slot(1).ident, "NEAR");
  EXPECT_EQ(+slot(1).signal_valid, 1);

  // Only the station above the tuned frequency remains: nothing is received.
  navaids_.erase(navaids_.begin(), navaids_.begin() + 2);
  Publish();
  Receive();
  EXPECT_EQ(+slot(1).found, 0);
  EXPECT_EQ(+slot(1).signal_valid, 0);
  EXPECT_EQ(+slot(1).signal, 0.0);
  EXPECT_STREQ(slot(1).ident, "NEAR");  // the last station stays in the slot
}

TEST_F(NavTest, LocalizerPairHasNoBackCourseAndSingleLocalizerReversesIt) {
  SetAircraft(0, 0.2, 2000);  // south of the runway, a little east of its line
  AddIls("IBBB", 8, 0, 11030, 180.0f);  // serves the south-to-north runway's other direction
  AddIls("IAAA", 10, 0, 11030, 0.0f);
  slot(1).freq = 11030;
  Publish();
  Receive();
  // The search takes the nearer IBBB although the aircraft is on the approach side of IAAA. The
  // direction to IBBB is about 358.6 degrees against a course of 180, which puts the aircraft
  // behind it. With another localizer on the same frequency no back course is offered, so the
  // signal is zero.
  EXPECT_STREQ(slot(1).ident, "IBBB");
  EXPECT_EQ(+slot(1).bc_avail, 0);
  EXPECT_EQ(+slot(1).signal, 0.0);  // behind it, more than 45 degrees off its course

  ils_.pop_back();
  Publish();
  Receive();
  // With its partner gone, the same localizer at the same place becomes usable from behind.
  EXPECT_EQ(+slot(1).bc_avail, 1);
  EXPECT_EQ(+slot(1).signal_valid, 1);
  EXPECT_EQ(+slot(1).to_from, 0);
  const double back_course_needle = slot(1).needle;
  EXPECT_GT(back_course_needle, 0.0);

  // The same geometry on a front course deflects the other way.
  ils_[0].course = 0.0f;
  Publish();
  Receive();
  EXPECT_NEAR(slot(1).needle, -back_course_needle, 3e-3);

  // Off to the side of the localizer there is no signal.
  SetAircraft(8, 6, 2000);
  // The aircraft is now level with the localizer and 6 NM east of it, so the direction to it is
  // about 270 degrees, 90 degrees off the course of 0.
  Publish();
  Receive();
  EXPECT_EQ(+slot(1).signal, 0.0);
}

TEST_F(NavTest, LocalizerElevationComesFromItsRunwaysAirportWhenThereIsOne) {
  // The airport's 456 is used only when both links hold. With one runway and one airport
  // published, runway index -1 or 7 and airport index 9 lead nowhere, and the localizer's own 123
  // stands.
  struct Row {
    int32_t runway_index;
    uint16_t airport_index;
    double expected_elev;
  } rows[] = {{-1, 0, 123}, {0, 0, 456}, {0, 9, 123}, {7, 0, 123}};
  airports_.push_back({"KAPT", 0, 0, 456});
  runways_.push_back({});
  slot(1).freq = 11030;
  AddIls("IAAA", 10, 0, 11030, 0.0f).elevation_ft = 123;
  for (const Row& r : rows) {
    ils_[0].runway_index = r.runway_index;
    runways_[0].airport_index = r.airport_index;
    Publish();
    Receive();
    EXPECT_EQ(+slot(1).station_elev, r.expected_elev) << r.runway_index << " " << r.airport_index;
  }
}

TEST_F(NavTest, VorNeedleScaleWidensTowardTheStation) {
  AddNavaid("VOR", 40, 0, 11410, kVor);  // bearing 0 from the aircraft
  Publish();
  // The needle is the bearing minus the course, divided by the full-scale angle. At 40 NM full
  // scale is 5 degrees, so course 2.5 gives -0.5, and 355 wraps round to +1.0. At half a mile it
  // is 9.9 degrees, so 4.95 gives -0.5 and 9 gives -0.909. The near rows fly at 1000 ft to stay
  // well to the side of the overhead cone.
  struct Row {
    double north_nm, altitude_ft, course, needle;
  } rows[] = {{0, 10000, 2.5, -0.5}, {0, 10000, 5.0, -1.0}, {0, 10000, 355.0, 1.0},
              {39.5, 1000, 4.95, -0.5}, {39.5, 1000, 9.0, -0.909}};
  for (const Row& r : rows) {
    SetAircraft(r.north_nm, 0, r.altitude_ft);
    slot(1).selected_course = r.course;
    Receive();
    ASSERT_EQ(+slot(1).needle_avail, 1);
    EXPECT_NEAR(slot(1).needle, r.needle, 0.01) << r.north_nm << " " << r.course;
    EXPECT_EQ(+slot(1).to_from, 1);
  }
  // The bearing to the station is still 0, so the opposite course turns the flag from 1 to 2.
  slot(1).selected_course = 180.0;
  Receive();
  EXPECT_EQ(+slot(1).to_from, 2);

  nav().navsources_failures[1] = 1;
  Receive();
  EXPECT_EQ(+slot(1).needle_avail, 0);
}

TEST_F(NavTest, GlideslopeNeedleFullScaleAndLimit) {
  AddIls("IGS", 5, 0, 11030, 0.0f, 300);
  slot(1).freq = 11030;
  Publish();
  // Height above the glidepath origin 17 ft below the antenna, at the angle.
  auto fly = [&](double angle_deg) {
    // Converts 5 NM to feet, about 30381. At 3 degrees the height above the glidepath origin is
    // about 1592 ft, so the aircraft is placed at 1575 ft.
    const double along_ft = 5.0 / 0.0001645788335;
    SetAircraft(0, 0, along_ft * std::tan(angle_deg * kRadPerDeg) - 17.0);
    Receive();
  };
  // The published glideslope of 300 means 3.00 degrees and full scale is 0.7 degrees: at 2.65 the
  // needle is -0.35 / 0.7 = -0.5. Beyond full scale it goes on moving but counts as out of range,
  // as at 2.25 with -1.0714. At 2.0 the quotient would be -1.43, and the limit of 1.25 holds it.
  struct Row {
    double angle, needle;
    int in_range;  // -1: at the edge, not checked
  } rows[] = {{3.0, 0.0, 1}, {2.65, -0.5, 1}, {3.35, 0.5, 1}, {2.3, -1.0, -1}, {2.25, -1.0714, 0}, {2.0, -1.25, 0}};
  for (const Row& r : rows) {
    fly(r.angle);
    ASSERT_EQ(+slot(1).gs_avail, 1) << r.angle;
    EXPECT_NEAR(slot(1).gs_needle, r.needle, 2e-3) << r.angle;
    if (r.in_range >= 0) {
      EXPECT_EQ(+slot(1).gs_in_range, r.in_range) << r.angle;
    }
  }
  // Failure value 2 takes away only the glideslope and leaves the localizer needle, whereas value
  // 1 removes the needle.
  nav().navsources_failures[1] = 2;
  fly(3.0);
  EXPECT_EQ(+slot(1).gs_avail, 0);
  EXPECT_EQ(+slot(1).needle_avail, 1);
}

TEST_F(NavTest, NoSignalInsideTheOverheadCone) {
  AddNavaid("VOR", 0, 0, 11410, kVor);
  Publish();
  Receive();
  EXPECT_EQ(+slot(1).in_cone, 1);
  EXPECT_EQ(+slot(1).signal, 0.0);
  EXPECT_EQ(+slot(1).signal_valid, 0);
  EXPECT_EQ(+slot(1).needle_avail, 0);
}

TEST_F(NavTest, ReceptionFactorFadesAtTheHorizonRangeAndCone) {
  // The cone flag is an output argument. The other arguments are the horizon angle, range limit,
  // cone angle, width of the cone's edge fade, distance and the angle to be judged, which is small
  // overhead and near 90 at the horizon.
  uint8_t cone = 0;
  const double h = 88.69432;
  // Close in, the horizon fades the signal from both sides of its limit.
  EXPECT_LT(CNavSystem::ReceptionFactor(h, 75, 6.48, 0.2, 20, h - 0.009, cone), 0.05);
  EXPECT_LT(CNavSystem::ReceptionFactor(h, 75, 6.48, 0.2, 20, h + 0.009, cone), 0.05);
  // The factor is not confined to 1: past the horizon but within 30 NM it reaches 2.
  EXPECT_NEAR(CNavSystem::ReceptionFactor(h, 75, 6.48, 0.2, 20, h + 0.4, cone), 2.0, 1e-9);
  // Beyond 30 NM the horizon cuts it.
  EXPECT_EQ(CNavSystem::ReceptionFactor(h, 75, 6.48, 0.2, 40, h + 0.4, cone), 0.0);
  // Range: the last 0.3 NM fade, nothing beyond.
  EXPECT_NEAR(CNavSystem::ReceptionFactor(h, 75, 6.48, 0.2, 74.9, 80, cone), 0.33333, 1e-4);
  EXPECT_EQ(CNavSystem::ReceptionFactor(h, 75, 6.48, 0.2, 75.01, 80, cone), 0.0);
  // Cone edge fade and the cone itself.
  EXPECT_NEAR(CNavSystem::ReceptionFactor(h, 75, 6.48, 0.2, 10, 6.58, cone), 0.5, 1e-9);
  EXPECT_EQ(cone, 0);
  EXPECT_EQ(CNavSystem::ReceptionFactor(h, 75, 6.48, 0.2, 10, 6.0, cone), 0.0);
  EXPECT_EQ(cone, 1);
}

TEST_F(NavTest, RangeLimitOfNormalAndHighPowerVors) {
  AddNavaid("NORM", 120, 0, 11410, kVor);
  AddNavaid("HIGH", 120, 0, 11300, kVor | kHigh);
  slot(3).freq = 11300;
  SetAircraft(0, 0, 30000);
  Publish();
  Receive();
  // Being found says only that the search matched a station; reception is judged afterwards. The
  // high-power station at the same distance and height is received, so it is the range limit and
  // not the horizon that silences the normal one.
  EXPECT_EQ(+slot(1).found, 1);
  EXPECT_EQ(+slot(1).signal_valid, 0);
  EXPECT_EQ(+slot(3).signal_valid, 1);
  // std::remainder folds bearings on both sides of north around zero, so 359.995 compares as
  // -0.005.
  EXPECT_NEAR(std::remainder(slot(3).bearing, 360.0), 0.0, 0.01);
}

TEST_F(NavTest, DmeDistanceTimeAndItsBreaker) {
  AddNavaid("VDME", 20, 0, 11410, kVor | kDme);
  Publish();
  // At 120 knots the 20 NM take 20 / 120 hours, or 10 minutes.
  bed.fde->GS = 120;
  // Two calls are needed for a distance: only the second one searches with channel 5 already on
  // 11410.
  Receive();
  Receive();  // the DME channel takes the NAV frequency on the first step
  EXPECT_EQ(+slot(5).freq, 11410);
  EXPECT_EQ(+slot(1).dme_valid, 1);
  EXPECT_NEAR(slot(1).dme_distance, 20.0, 0.1);
  EXPECT_EQ(+slot(1).dme_time, 10);

  // Below some ground speed the time is reported as 0 instead of the 15 minutes that 80 knots
  // would give.
  bed.fde->GS = 80;
  Receive();
  EXPECT_EQ(+slot(1).dme_time, 0);

  SetSlotPowered(5, false);
  // The distance is shown in slot 1 but comes from channel 5, so that channel's breaker blanks it.
  Receive();
  EXPECT_EQ(+slot(1).dme_valid, 0);
  EXPECT_EQ(+slot(1).signal_valid, 1);  // the VOR itself is still received
}

TEST_F(NavTest, DmeHoldKeepsTheChannelFrequency) {
  slot(5).freq = 11200;
  slot(1).dme_hold = 1;
  Receive();
  EXPECT_EQ(+slot(5).freq, 11200);
  slot(1).dme_hold = 0;
  Receive();
  EXPECT_EQ(+slot(5).freq, 11410);
}

TEST_F(NavTest, AdfTestShowsNinetyDegreesWithoutAStation) {
  // The arrays are empty, so the found flag and the pointer on slot 2 come from the test mode
  // alone; slot 4, not in test, shows what an ADF without a station gives.
  Publish();
  slot(2).adf_mode = 0x04;
  Receive();
  EXPECT_EQ(+slot(2).found, 1);
  EXPECT_EQ(+slot(2).pointer_valid, 1);
  EXPECT_EQ(+slot(2).pointer, 90.0);
  EXPECT_EQ(+slot(2).pointer_filtered, 2.0);  // slewing 2 degrees a step
  EXPECT_EQ(+slot(4).pointer_valid, 0);
}

TEST_F(NavTest, HostLocalizerReplacesTheDatabasePositionUntilItsHoldRunsOut) {
  AddIls("IAAA", 10, 0, 11030, 0.0f);
  slot(1).freq = 11030;
  Publish();
  bed.Instruments().magVar_rad = 2.0 * kRadPerDeg;
  ilsVisionDataType& host = nav().ilsVisionData[0];
  host.loc_flag = 0x80;
  host.loc_valid = 1;
  host.loc_course = 12.0;
  // Only 0.3 NM north and 0.1 NM east of the database position, close enough for the host's data
  // to be accepted.
  host.loc_lat = LatAt(10.3);
  host.loc_lon = LonAt(0.1);
  host.loc_alt = 250;
  sys().UpdateStations();
  EXPECT_EQ(+host.freq, 11030);
  EXPECT_EQ(+nav().ilsVisionHold[0], 300);
  EXPECT_DOUBLE_EQ(+slot(1).station_lat, host.loc_lat);
  EXPECT_DOUBLE_EQ(+slot(1).station_elev, 250.0);
  // The host's course of 12 less the 2 degrees of magnetic variation gives 10.
  EXPECT_NEAR(slot(1).loc_course, 10.0, 1e-9);
  EXPECT_EQ(+slot(1).found, 1);

  // The host reports a localizer a degree away: the database position is
  // used, and the host data is dropped when the hold has run out.
  host.loc_lat = LatAt(70);
  // Each rejected update takes one off the hold, so 300 of them bring it to exactly 0 with the
  // host data still present; the next update is the one that drops it.
  for (int i = 0; i < 300; ++i) sys().UpdateStations();
  EXPECT_EQ(+nav().ilsVisionHold[0], 0);
  EXPECT_EQ(+host.loc_flag, 0x80);
  EXPECT_FLOAT_EQ(static_cast<float>(slot(1).station_lat), static_cast<float>(LatAt(10)));
  sys().UpdateStations();
  EXPECT_EQ(+host.loc_flag, 0);
}

TEST_F(NavTest, UnstableListsLeaveTheSlotsAndBadIndicesFindNothing) {
  AddNavaid("VOR", 10, 0, 11410, kVor);
  Publish();
  Receive();
  ASSERT_EQ(+slot(1).found, 1);
  nd().InRange_data_stable = 0;
  nd().InRange_navaids[0] = 5;  // the lists are being rewritten
  NavSourceType before[10];
  std::memcpy(before, nav().NavSources, sizeof before);
  sys().UpdateStations();
  // A byte comparison over all ten slots shows that the search changes nothing while the lists are
  // unstable, even though index 5 points past the single navaid.
  EXPECT_EQ(std::memcmp(before, nav().NavSources, sizeof before), 0);
  Receive();
  EXPECT_EQ(+slot(1).signal_valid, 1);  // still computed from the station found before

  nd().InRange_data_stable = 1;
  // One index lies past the end of the published array and one below its start; both must be
  // skipped without being read.
  for (int32_t bad : {5, -1}) {
    nd().InRange_navaids[0] = bad;
    nd().InRange_navaids_count = 1;
    Receive();
    EXPECT_EQ(+slot(1).found, 0) << bad;
    EXPECT_EQ(+slot(1).signal_valid, 0) << bad;
  }
  // A count beyond the list's slots reads only the slots there are.
  for (int32_t& index : nd().InRange_navaids) index = -1;
  // All entries are -1, so a search that stays within the list finds nothing, whatever the count
  // claims.
  nd().InRange_navaids_count = 5000;
  Receive();
  EXPECT_EQ(+slot(1).found, 0);

  // No database at all: nothing is found and the outputs are cleared.
  Unpublish();
  nd().InRange_navaids_count = 0;
  Receive();
  EXPECT_EQ(+slot(1).found, 0);
  EXPECT_EQ(+slot(1).needle_avail, 0);
}

TEST_F(NavTest, MarkerLampsFollowTheHostAndTheTestSequence) {
  MarkerBeaconSourceType& m = nav().MarkerBeaconSource;
  m.MM_from_FS_flag = 1;
  sys().UpdateMarkerBeacons();
  EXPECT_EQ(+m.MM_receiving, 1);
  EXPECT_EQ(+m.OM_receiving + m.IM_receiving, 0);
  bed.SetBreakerPowered("electricsData_->CBs.LeftDC[1]", 9, false);
  sys().UpdateMarkerBeacons();
  EXPECT_EQ(+m.MM_receiving, 0);

  // The sequence is started with the breaker still off and runs regardless. It lights the lamps
  // for 23, 24 and 24 steps, 71 in all, and the last two steps show them dark again.
  m.test_counter = 1;
  std::string lamps;
  for (int step = 0; step < 73; ++step) {
    sys().UpdateMarkerBeacons();
    lamps += m.IM_receiving ? 'I' : m.OM_receiving ? 'O' : m.MM_receiving ? 'M' : '-';
  }
  EXPECT_EQ(lamps, std::string(23, 'I') + std::string(24, 'O') + std::string(24, 'M') + "--");
  EXPECT_EQ(+m.test_counter, 0);
}

TEST_F(NavTest, RadioHeightCapSlewJumpAndZeroElevation) {
  RadioAltimeterType& ra = nav().RadioAltimeters[0];
  bed.fde->reportedAGL_m = 100.0;
  // The value in reportedAGL_m is subtracted from the altitude, so it acts as the ground's height.
  // The altimeter also reads 10 ft less than the aircraft's height, and the lambda adds that back
  // so that the argument is the expected reading.
  auto height = [&](double feet) { bed.Position().altitude_m = 100.0 + (feet + 10.0) / kFeetPerMetre; };
  height(1000);
  for (int i = 0; i < 50; ++i) sys().UpdateRadioAltimeter(0);
  EXPECT_NEAR(ra.altitude, 500.0, 1e-6);  // 10 ft a pass
  EXPECT_NEAR(ra.altitude_prev, 490.0, 1e-6);
  EXPECT_EQ(+ra.valid, 1);

  height(5000);
  sys().UpdateRadioAltimeter(0);
  EXPECT_NEAR(ra.altitude, 3000.0, 1e-6);  // more than 1100 ft off: jumps, capped

  bed.fde->ForceZeroElevation_FSI = 1;
  // With the ground taken as zero the reading is 2500 - 10 = 2490. That is 510 ft below the
  // present 3000, too little for a jump, so it takes 51 of the 60 passes to slew there.
  bed.Position().altitude_m = 2500.0 / kFeetPerMetre;
  for (int i = 0; i < 60; ++i) sys().UpdateRadioAltimeter(0);
  EXPECT_NEAR(ra.altitude, 2490.0, 1e-6);

  bed.Position().vDown_fps = 10.0;
  // Ten feet a second downwards is 600 ft a minute, negative for descent.
  sys().UpdateRadioAltimeter(0);
  EXPECT_EQ(+ra.vertical_rate, -600.0);

  bed.SetBreakerPowered("electricsData_->CBs.Avionics[3]", 11, false);
  // Set by hand to less than 1100 ft from zero, since from 2490 the reading would jump instead of
  // slewing.
  ra.altitude = 1000.0;
  sys().UpdateRadioAltimeter(0);
  EXPECT_EQ(+ra.valid, 0);
  EXPECT_NEAR(ra.altitude, 990.0, 1e-6);  // slews to 0
  EXPECT_EQ(+ra.vertical_rate, -600.0);

  bed.SetBreakerPowered("electricsData_->CBs.Avionics[3]", 11, true);
  ra.test_request = 1;
  sys().UpdateRadioAltimeter(0);
  EXPECT_EQ(+ra.valid, 0);
}

TEST_F(NavTest, StallWarningTestDrivesTheRadioHeight) {
  RadioAltimeterType& ra = nav().RadioAltimeters[0];
  bed.fde->reportedAGL_m = 0.0;
  bed.Position().altitude_m = 1010.0 / kFeetPerMetre;
  bed.stall->STALL_computer_TEST_switch = 1;
  std::string validity;
  for (int pass = 1; pass <= 64; ++pass) {
    sys().UpdateRadioAltimeter(0);
    sys().UpdateRadioAltimeter(1);
    if (pass == 63 || pass == 64) validity += ra.valid ? 'V' : '-';
  }
  EXPECT_EQ(validity, "-V");
  EXPECT_EQ(+nav().RadioAltimeters[1].valid, 1);
  // The height climbs 10 ft a pass towards the true 1000 for 63 passes, reaching 630, and the 64th
  // turns it back to 620.
  EXPECT_NEAR(ra.altitude, 620.0, 1e-6);  // heading for 500 ft from the 64th pass
  for (int pass = 65; pass <= 240; ++pass) sys().UpdateRadioAltimeter(0);
  // It settles at 500 on pass 76 and stays there to pass 229; the eleven passes from 230 to 240
  // then take off 110 ft.
  EXPECT_NEAR(ra.altitude, 390.0, 1e-6);  // and for 50 ft from the 230th
  EXPECT_EQ(+ra.stall_test_counter, 240);
  bed.stall->STALL_computer_TEST_switch = 2;
  sys().UpdateRadioAltimeter(0);
  EXPECT_EQ(+ra.stall_test_counter, 0);
}

TEST_F(NavTest, NearestNavaidsLeaveOutIlsChannelsNdbsAndPlainDmes) {
  // The three navaids to be left out are the closest ones, so any of them slipping through would
  // head the list.
  AddNavaid("VORB", 20, 0, 11410, kVor);
  AddNavaid("ILSV", 5, 0, 10810, kVor);  // a VOR on a localizer channel
  AddNavaid("NDB", 6, 0, 3580, kNdb);
  AddNavaid("DME", 7, 0, 11500, kDme);
  AddNavaid("TACA", 30, 0, 11300, kTacan);
  AddNavaid("VORA", 10, 0, 11600, kVor | kDme);
  Publish();
  sys().ScanNearestNavaids();
  _10Nearest_stations_data_type* list = nav()._10Nearest_Navaids;
  const char* expected[] = {"VORA", "VORB", "TACA"};
  for (int j = 0; j < 3; ++j) {
    EXPECT_STREQ(list[j].ident, expected[j]);
    EXPECT_EQ(+list[j].valid, 1);
  }
  // The entry keeps the navaid's position in the published array, where VORA was added last.
  EXPECT_EQ(+list[0].list_index, 5);
  EXPECT_EQ(+list[3].valid, 0);
  EXPECT_EQ(+list[3].lat, 0.0f);  // the first publication is of the zeroed list

  sys().ScanNearestNavaids();
  EXPECT_EQ(+list[3].valid, 0);
  EXPECT_EQ(+list[3].lat, -500.0f);
  EXPECT_EQ(+list[9].lon, -500.0f);

  sys().ComputeNearestBearings();
  EXPECT_NEAR(list[0].distance, 10.0, 0.05);
  EXPECT_NEAR(std::remainder(list[0].bearing, 2.0 * 3.14159265358979323846), 0.0, 1e-3);
  bed.Position().heading_rad = 1.0;
  sys().ComputeNearestBearings();
  // The relative bearing is the bearing less the heading, so with a bearing near 0 and a heading
  // of 1 rad, adding 1 must return to zero or a full turn.
  EXPECT_NEAR(std::remainder(list[2].rel_bearing + 1.0, 2.0 * 3.14159265358979323846), 0.0, 1e-3);
}

TEST_F(NavTest, NearestListsArePublishedOnlyAfterAFullPass) {
  // V0 lies 50 NM away and V49 only 1 NM, so the nearest entries come last. Together with the
  // airport moved to index 349, this makes a list published after a partial scan show the wrong
  // names.
  for (int k = 0; k < 50; ++k) AddNavaid(("V" + std::to_string(k)).c_str(), 50 - k, 0, 11410, kVor);
  for (int k = 0; k < 350; ++k)
    airports_.push_back({"A", static_cast<float>(LatAt(-k - 1)), static_cast<float>(LonAt(0)), 0});
  std::strcpy(airports_[349].icao, "NEAR");
  airports_[349].latitude = static_cast<float>(LatAt(0.5));
  Publish();
  sys().ScanNearestNavaids();
  sys().ScanNearestAirports();
  EXPECT_EQ(+nav()._10Nearest_Navaids[0].valid, 0);
  EXPECT_EQ(+nav()._10Nearest_Airports[0].valid, 0);
  sys().ScanNearestNavaids();
  sys().ScanNearestAirports();
  EXPECT_STREQ(nav()._10Nearest_Navaids[0].ident, "V49");
  EXPECT_STREQ(nav()._10Nearest_Navaids[9].ident, "V40");
  EXPECT_STREQ(nav()._10Nearest_Airports[0].ident, "NEAR");
  EXPECT_EQ(+nav()._10Nearest_Airports[0].list_index, 349);
  EXPECT_EQ(+nav()._10Nearest_Airports[9].valid, 1);

  // An unstable in-range list freezes the navaids; the airports go on.
  nd().InRange_data_stable = 0;
  // Written straight into the published storage, so the scan sees the move without another
  // Publish. The plain airport 1 NM south then becomes the nearest.
  airports_[349].latitude = static_cast<float>(LatAt(-400));
  for (int i = 0; i < 4; ++i) {
    sys().ScanNearestNavaids();
    sys().ScanNearestAirports();
  }
  EXPECT_STREQ(nav()._10Nearest_Navaids[0].ident, "V49");
  EXPECT_STRNE(nav()._10Nearest_Airports[0].ident, "NEAR");
}

TEST_F(NavTest, NearestScansRunEveryFourthPass) {
  AddNavaid("VORA", 10, 0, 11600, kVor);
  Publish();
  // With a single navaid one scan covers the whole list, so the result appears on the very first
  // pass that scans, the fourth.
  bed.RunPasses(3);
  EXPECT_EQ(+nav()._10Nearest_Navaids[0].valid, 0);
  bed.RunPasses(1);
  EXPECT_EQ(+nav()._10Nearest_Navaids[0].valid, 1);
  EXPECT_NEAR(nav()._10Nearest_Navaids[0].distance, 10.0, 0.05);  // bearings right after publication
}

}  // namespace
