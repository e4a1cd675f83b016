/*
 * Re-exports navigation functions and counters of the flight management system and adds a fixture
 * for setting up navigation states by hand. A test appends plan entries with Add, lays chunks with
 * Straight or Arc, sets position and guidance, then calls one function or the whole
 * UpdateNavigation step. The chunk helpers store an entry's index and not the entry, so the
 * numbers given have to match the order in which the plan was filled.
 */
#pragma once
#include <cstring>

#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"
#include "tests/fms/FmsUnitTestBed.h"

// The FMS with its lateral-navigation functions and working state opened to
// tests, on the message list of FmsUnderTest.
class NavFms : public FmsUnderTest {
 public:
  using FmsUnderTest::FmsUnderTest;
  using CFMSSystem::BuildActivePath;
  using CFMSSystem::CheckIntercept;
  using CFMSSystem::CheckNextLeg;
  using CFMSSystem::UpdateMapAndVnavData;
  using CFMSSystem::CheckLegExtended;
  using CFMSSystem::CheckPositionQuality;
  using CFMSSystem::ComputeTurnAnticipation;
  using CFMSSystem::RebuildPath;
  using CFMSSystem::SequenceLegs;
  using CFMSSystem::UpdateHoldState;
  using CFMSSystem::UpdateNavigation;
  using CFMSSystem::UpdateWaypointPredictions;
  using CFMSSystem::ComputeLateralSteering;

  using CFMSSystem::activePathCounter;
  using CFMSSystem::cduState;
  using CFMSSystem::pathState;
  using CFMSSystem::predictionCycle;
  using CFMSSystem::mapCycle;
  using CFMSSystem::waypointAlert;

  using CFMSSystem::interceptCaptureDue;
  using CFMSSystem::lastToWaypointId;
  using CFMSSystem::legSequenced;
  using CFMSSystem::positionErrorCounter;
  using CFMSSystem::sequenceCounter;
};

// Hand-built plans and paths near 10N 10E, flown by unit 0 unless a test
// says otherwise.
class NavStepTestBed : public SystemTestBed<NavFms> {
 protected:
  static constexpr double kRad = 3.14159265358979323846 / 180.0;

  NavStepTestBed() {
    fde_ = GetFDESystemData(&registry_);
    fde_->commendReposition = 0;
    adc_ = GetAirdataSystemData(&registry_);
  }

  // Refers into the system's own block, so a write here is what the next navigation step reads. n
  // is not checked.
  FMCUnitType& Unit(int n = 0) { return system_->block()->FMC[n]; }
  FMCNavType& Nav(int n = 0) { return Unit(n).nav; }

  static GeoPosition Deg(double lat, double lon) { return {lat * kRad, lon * kRad}; }

  // A plan entry ending at its fix (kind 1), en route unless told.
  static tFMS_waypoint Entry(const char* code, int32_t id, GeoPosition fix = {}, uint8_t entry_kind = 4) {
    tFMS_waypoint e{};
    e.entry_kind = entry_kind;
    e.id = id;
    // Takes at most two characters; the zeroed entry supplies the terminator.
    std::memcpy(e.leg_code, code, strnlen(code, 2));
    std::strcpy(e.fix.ident, "FIX");
    e.fix.lat = fix.lat_rad;
    e.fix.lon = fix.lon_rad;
    // A position of exactly 0N 0E counts as no fix, so the default argument gives an entry without
    // one.
    e.fix.kind = fix.lat_rad != 0.0 || fix.lon_rad != 0.0 ? 1 : 0;
    return e;
  }
  tFMS_waypoint& Add(int n, const tFMS_waypoint& e) {
    tFMS_flight_plan& plan = Unit(n).mainFlightPlan;
    plan.entries[plan.count] = e;
    // Hands back the stored copy, so later changes through the reference go to the plan and not to
    // e.
    return plan.entries[plan.count++];
  }

  // A straight chunk from a to b built from the plan entry at entry_index.
  FMCPathChunk& Straight(int n, int index, GeoPosition a, GeoPosition b, int entry_index, uint16_t flags = 0) {
    FMCPathChunk& c = Nav(n).FMCPathChunks[index];
    c = FMCPathChunk{};
    c.type = kChunkStraight;
    c.waypoint = PathChunkEntryRef(entry_index);
    c.startLat = a.lat_rad;
    c.startLon = a.lon_rad;
    c.endLat = b.lat_rad;
    c.endLon = b.lon_rad;
    const GreatCircleLeg leg = GreatCircleCourse(a, b);
    c.course = leg.course_rad;
    c.length = leg.distance_rad * kNmPerRadian;
    c.flags = static_cast<uint16_t>(flags | ChunkInPlan);
    // The count grows but does not shrink here: laying chunk 5 makes it 6, laying chunk 0 again
    // leaves it at 6. A test that needs a shorter path sets the count itself.
    if (Nav(n).FMCPathChunksCount < index + 1) Nav(n).FMCPathChunksCount = static_cast<uint16_t>(index + 1);
    return c;
  }

  // An arc about centre from radial r0 to radial r1 (degrees true).
  FMCPathChunk& Arc(int n, int index, GeoPosition centre, double radius_nm, double r0_deg, double r1_deg,
                    bool right, int entry_index) {
    FMCPathChunk& c = Nav(n).FMCPathChunks[index];
    c = FMCPathChunk{};
    c.type = kChunkArc;
    c.waypoint = PathChunkEntryRef(entry_index);
    const GeoPosition s = ProjectPosition(centre, r0_deg, radius_nm);
    const GeoPosition e = ProjectPosition(centre, r1_deg, radius_nm);
    // The plain average needs radials written without a wrap at north: 350 to 370 has its middle
    // at 360 and spans 20 degrees, while 350 to 10 would put it at 180 and make the length below
    // span 340.
    const GeoPosition m = ProjectPosition(centre, (r0_deg + r1_deg) / 2.0, radius_nm);
    c.startLat = s.lat_rad;
    c.startLon = s.lon_rad;
    c.midLat = m.lat_rad;
    c.midLon = m.lon_rad;
    c.endLat = e.lat_rad;
    c.endLon = e.lon_rad;
    c.centreLat = centre.lat_rad;
    c.centreLon = centre.lon_rad;
    c.radius = radius_nm;
    c.length = radius_nm * std::fabs(r1_deg - r0_deg) * kRad;
    // The turn side is taken as told and not worked out from the radials: a right turn needs
    // r1_deg above r0_deg.
    c.flags = static_cast<uint16_t>((right ? ChunkTurnRight : ChunkTurnLeft) | ChunkInPlan);
    if (Nav(n).FMCPathChunksCount < index + 1) Nav(n).FMCPathChunksCount = static_cast<uint16_t>(index + 1);
    return c;
  }

  void Place(int n, GeoPosition p, double track_deg, double speed_kt) {
    FMCSensorDataType& s = Unit(n).sensorData;
    s.latitude = p.lat_rad;
    s.longitude = p.lon_rad;
    s.track = track_deg * kRad;
    // Heading equals track and, below, airspeed equals ground speed, so there is no drift,
    // variation or wind to allow for.
    s.magneticHeading = track_deg * kRad;
    s.groundSpeed = speed_kt;
    s.trueAirspeed = speed_kt;
  }

  // Fresh guidance for the active chunk as the steering would leave it.
  void Guidance(int n, double distance_to_go, double relative_bearing = 0.0, double cross_track = 0.0) {
    FMCNavType& nav = Nav(n);
    nav.leg_distance_to_go = distance_to_go;
    nav.relativeBearingToGo = relative_bearing;
    nav.cross_track = cross_track;
    // 1 is to and 2 is from: 45 degrees gives 1, 95 gives 2, and exactly 90 already counts as
    // from.
    nav.toFromIndicator = std::fabs(relative_bearing) < 90.0 ? 1.0 : 2.0;
    nav.steeringUpdated = 1;
  }

  // Puts the unit's sequencing counter one before its evaluation pass.
  void ArmSequencing(int n) { system_->sequenceCounter[n] = static_cast<uint16_t>((15 * n + 31) % 32); }

  FDESystemData* fde_;
  AirdataSystemData* adc_;
};
