#include <cmath>
#include <cstring>

#include "blocks/EFISSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"
#include "framework/Units.h"

namespace {

using units::kDegPerRad;
constexpr int kPlanRecords = 63;  // the last record is left for the runway or the descent point
constexpr const char* kNextLegUndefined = "NEXT LEG UNDEFINED";

// A point in polar form from the map centre: nm and degrees true.
struct PolarPoint {
  float distance;
  float bearing;
};
PolarPoint Polar(GeoPosition centre, double lat, double lon) {
  const GreatCircleLeg leg = GreatCircleCourse(centre, {lat, lon});
  return {static_cast<float>(leg.distance_rad * 60.0 * kDegPerRad), static_cast<float>(leg.course_rad * kDegPerRad)};
}
// The record is byte-packed: its fields are written by value.
void SetStart(EFISSystemFMCPathChunk& r, PolarPoint p) {
  r.startDistNm = p.distance;
  r.startBearingDeg = p.bearing;
}
void SetMid(EFISSystemFMCPathChunk& r, PolarPoint p) {
  r.midDistNm = p.distance;
  r.midBearingDeg = p.bearing;
}
void SetEnd(EFISSystemFMCPathChunk& r, PolarPoint p) {
  r.endDistNm = p.distance;
  r.endBearingDeg = p.bearing;
}

void CopyIdent(char (&to)[7], const char* from, size_t max) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from, strnlen(from, max));
}

// The label of a constraint: 60000 + flight level, or feet + 1000 (0..65000).
uint16_t AltitudeLabel(double altitude_ft, uint8_t flight_level) {
  const double a = std::isfinite(altitude_ft) ? std::trunc(altitude_ft) : 0.0;
  if (flight_level) {
    const double label = std::trunc(a / 100.0) + 60000.0;
    return static_cast<uint16_t>(std::clamp(label, 60000.0, 65535.0));
  }
  return static_cast<uint16_t>(std::clamp(a + 1000.0, 0.0, 65000.0));
}

}  // namespace

// The route for the navigation display of the unit's side, every sixteenth
// call, the two sides eight calls apart. The count is cleared first and grows
// record by record, so the display thread never reads a record half written
// as valid.
void CFMSSystem::UpdateMapAndVnavData(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  mapCycle[u] = static_cast<uint8_t>((mapCycle[u] + 1) % 16);
  if (mapCycle[u] != (u == 0 ? 7 : 15) || !efisData) return;
  FMCNavType& nav = unit.nav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  EFISFMCPathDataType& out = efisData->FMCPathData[u];
  out.EFISPathChunksCount = 0;
  if (nav.FMCToChunk == -1) return;
  const int chunks = PathChunkCount(nav);

  const GeoPosition ownPosition{unit.sensorData.latitude, unit.sensorData.longitude};
  GeoPosition centre = ownPosition;
  // On the FPL page with the side's display in plan mode, a sub-page showing
  // entries beyond the active one centres the map on the first of them.
  const uint8_t planMode = u == 0 ? efisData->MFD1_.planMode : efisData->MFD2_.planMode;
  if (unit.eventState.page_id == 6 && planMode) {
    const int first = (static_cast<int>(unit.eventState.sub_page) - 1) * 5;
    const int active = FindPlanEntry(plan, nav.active_to.id);
    if (first > active) {
      int found = -1;
      for (int j = 0; j < 5 && found < 0; ++j) {
        if (first + j < PlanCount(plan)) found = FirstChunkOfEntry(nav, first + j);
      }
      if (found >= 0) {
        const FMCPathChunk& c = nav.FMCPathChunks[found];
        if (c.endLat + c.endLon != 0.0) centre = {c.endLat, c.endLon};
      }
    }
  }
  efisData->FMCPathDataCenter_latrad[u] = centre.lat_rad;
  efisData->FMCPathDataCenter_lonrad[u] = centre.lon_rad;

  auto nextRecord = [&]() -> EFISSystemFMCPathChunk& {
    EFISSystemFMCPathChunk& r = out.EFISPathChunks[out.EFISPathChunksCount];
    r = EFISSystemFMCPathChunk{};
    return r;
  };

  // A hold at the present position: its course and its fix.
  const tFMS_waypoint& from = nav.active_from;
  const tFMS_waypoint& to = nav.active_to;
  if (std::strncmp(from.fix.ident + 1, "PPOS", 4) == 0 && to.leg_code[0] == 'H' && nav.FMCToChunk == 0 &&
      chunks > 0) {
    EFISSystemFMCPathChunk& r = nextRecord();
    r.flags = 0x22;
    r.startDistNm = 0.0f;
    r.startBearingDeg = static_cast<float>(nav.FMCPathChunks[0].course * kDegPerRad);
    SetEnd(r, Polar(centre, to.fix.lat, to.fix.lon));
    out.EFISPathChunksCount = 1;
  }

  const tFMS_vnav_type& vnav = unit.vnav;
  for (int k = 0; k < chunks && out.EFISPathChunksCount < kPlanRecords; ++k) {
    const FMCPathChunk& c = nav.FMCPathChunks[k];
    if ((c.flags & ChunkInPlan) == 0) continue;
    const tFMS_waypoint* e = PathChunkSource(c, unit);
    EFISSystemFMCPathChunk& r = nextRecord();
    uint8_t flags = 0;
    if (c.type == kChunkArc) flags |= 0x01;
    if (e && e->id != 0 && e->id == to.id) flags |= 0x02;
    if (nav.pvorModeActive) flags |= 0x04;
    if (c.flags & ChunkFromFix) flags |= 0x08;
    if (c.flags & ChunkProcedureTurn) flags |= 0x20;
    r.flags = flags;
    CopyIdent(r.ident, c.ident, 6);
    SetStart(r, Polar(centre, c.startLat, c.startLon));
    if (c.midLon != 0.0) SetMid(r, Polar(centre, c.midLat, c.midLon));
    if (flags != 0 || (c.centreLat == 0.0 && c.centreLon == 0.0)) {
      SetEnd(r, Polar(centre, c.endLat, c.endLon));
    } else {
      SetEnd(r, Polar(centre, c.centreLat, c.centreLon));
    }
    r.altitudeLabel = 0xFFFF;
    if (e && e->id >= 0) {
      const tFMS_vnav_point* point = nullptr;
      if (vnav.active_point.id == e->id) point = &vnav.active_point;
      else if (vnav.next_point.id == e->id) point = &vnav.next_point;
      for (int p = 0; !point && p < tFMS_vnav_type::kFurtherPoints; ++p) {
        if (vnav.points[p].id == e->id) point = &vnav.points[p];
      }
      if (point) {
        uint8_t level = 0;
        uint8_t kind = 0;
        const double altitude = GetConstraintAltitude(unit, *point, &level, &kind);
        if (kind != 0) r.altitudeLabel = AltitudeLabel(altitude, level);
      }
    }
    ++out.EFISPathChunksCount;
  }

  // The runway of an armed or active approach.
  if (nav.approach_state != 0 && out.EFISPathChunksCount < EFISFMCPathDataType::kChunks) {
    EFISSystemFMCPathChunk& r = nextRecord();
    r.flags = 0x30;
    SetStart(r, Polar(centre, plan.approach.approach_runway_lat, plan.approach.approach_runway_lon));
    r.midBearingDeg = static_cast<float>(plan.approach.approach_runway_heading * kDegPerRad);
    r.ident[0] = 'R';
    r.ident[1] = 'W';
    std::memcpy(r.ident + 2, plan.approach.runway, strnlen(plan.approach.runway, 3));
    ++out.EFISPathChunksCount;
  }

  // The top of descent, measured back from the end of the active VNAV point's chunk.
  if (vnav.VNAV_mode == 1 && out.EFISPathChunksCount < EFISFMCPathDataType::kChunks) {
    EFISSystemFMCPathChunk& r = nextRecord();
    r.flags = 0xE0;
    int k = -1;
    if (vnav.active_point.id == to.id) k = ActiveChunk(nav);
    else k = FirstChunkOfEntry(nav, FindPlanEntry(plan, vnav.active_point.id));
    int base = -1;
    double rest = 0.0;
    if (k >= 0) {
      const float d = vnav.tod_distance - static_cast<float>(vnav.active_point.offset);
      double sum = 0.0;
      if (d > 0.0f) {
        for (int j = k; j >= 0 && base < 0; --j) {
          sum += nav.FMCPathChunks[j].length;
          if (sum > d) {
            base = j;
            rest = sum - d;
          }
        }
      } else {
        for (int j = k + 1; j < chunks && base < 0; ++j) {
          const double length = nav.FMCPathChunks[j].length;
          sum += length;
          if (d + sum > 0.0) {
            base = j;
            rest = std::max(0.0, length - (d + sum));
          }
        }
      }
    }
    if (base >= 0) {
      const FMCPathChunk& b = nav.FMCPathChunks[base];
      if (b.startLat + b.startLon != 0.0) {
        GeoPosition tod{b.startLat, b.startLon};
        if (rest != 0.0) tod = ProjectPosition(tod, b.course * kDegPerRad, rest);
        SetStart(r, Polar(centre, tod.lat_rad, tod.lon_rad));
        CopyIdent(r.ident, "<TOD>", 6);
        ++out.EFISPathChunksCount;
      }
    }
  }

  if (centre.lat_rad == ownPosition.lat_rad && centre.lon_rad == ownPosition.lon_rad) {
    efisData->FMCPathDataCenter_latrad[u] = 0.0;
    efisData->FMCPathDataCenter_lonrad[u] = 0.0;
  }
}

// The waypoint alert, and the CDU messages of a last waypoint passed and of a
// glide-path marker coming up as the next leg.
void CFMSSystem::CheckNextLeg(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  const FMCNavType& nav = unit.nav;
  const tFMS_waypoint& to = nav.active_to;
  const bool present = to.entry_kind != 0;
  const bool hasNext = nav.direct_to_entry_id != -1;
  waypointAlert[u] = present && to.predictedDistance < 5.0f && hasNext;

  // Past the last fix of the plan or the last before a discontinuity; the
  // message stays until there is a leg to fly again.
  const bool extended = ActiveLegExtended(nav, unit.mainFlightPlan);
  if (extended && !legExtendedShown[u]) PostFmsMessage(unit, kCurrentLegExtended);
  if (!extended) ClearFmsMessage(unit, kCurrentLegExtended);
  legExtendedShown[u] = extended;

  if (to.predictedTime > 1.0 / 3600.0 && to.predictedTime < 0.0008333333333333334 && hasNext) {
    const int next = FindPlanEntry(unit.mainFlightPlan, nav.direct_to_entry_id);
    if (next >= 0) {
      const tFMS_waypoint& e = unit.mainFlightPlan.entries[next];
      if (e.leg_code[0] == 'G' && e.leg_code[1] == 'P') PostFmsMessage(unit, kNextLegUndefined);
    }
  } else {
    ClearFmsMessage(unit, kNextLegUndefined);
  }
}
