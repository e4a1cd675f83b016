#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "blocks/FDESystemData.h"
#include "fms/navdata/CNavDataSystem.h"

namespace {

constexpr double kWindowRad = 0.03490658503988659;       // 2 degrees
constexpr double kWideWindowRad = 0.05235987755982989;   // 3 degrees, navaids of class H or B
constexpr uint16_t kWideClassFlag = 0x0100;

// Adds index i to an in-range list when the facility lies strictly inside the
// window; once the list is full the last slot is only overwritten.
// The count of a list so far goes in and comes back by value: the block's
// count field is packed and binds no reference.
uint32_t TestEntry(double lat, double lon, double window, double own_lat, double own_lon, int32_t index,
                   int32_t* indices, float* distances, uint32_t count) {
  const double dlat = std::fabs(lat - own_lat);
  const double dlon = std::fabs(lon - own_lon);
  if (!(dlat < window && dlon < window)) return count;
  const uint32_t at = std::min(count, CNavDataSystem::kInRangeMax);
  indices[at] = index;
  distances[at] = static_cast<float>(dlat + dlon);
  return count < CNavDataSystem::kInRangeMax ? count + 1 : count;
}

}  // namespace

// The lists are rebuilt a few entries per pass; the receivers take them only
// while the stable byte is 1, which it is from the end of a scan until the
// next one begins.
void CNavDataSystem::ScanInRangeFacilities() {
  NavDataSystemData* d = block_;
  if (!d) return;
  if (rescanWait > kRescanPasses) rescanWait = 0;
  if (rescanWait != 0) {
    --rescanWait;
    return;
  }
  std::atomic_ref<uint8_t> stable(d->InRange_data_stable);
  if (stable.load() == 1) {
    d->InRange_navaids_count = 0;
    d->InRange_ils_count = 0;
    scanPhase = 0;
  }
  stable.store(0);

  const double own_lat = fde_ ? fde_->position.latitude_rad : 0.0;
  const double own_lon = fde_ ? fde_->position.longitude_rad : 0.0;
  uint32_t i = scanCursor;
  int tested = 0;
  if (scanPhase == 0) {
    const NavDataNavaidType* navaids = NavDataNavaidHandles::Resolve(d->Navaids);
    const uint32_t n = navaids ? d->NavaidsCount : 0;
    for (; i < n && tested < kScanStepEntries; ++i, ++tested) {
      const NavDataNavaidType& v = navaids[i];
      const double window = (v.kind_flags & kWideClassFlag) ? kWideWindowRad : kWindowRad;
      d->InRange_navaids_count = TestEntry(v.latitude, v.longitude, window, own_lat, own_lon, static_cast<int32_t>(i),
                                           d->InRange_navaids, d->InRange_navaids_dist, d->InRange_navaids_count);
    }
    scanCursor = i;
    if (scanCursor >= n) {
      scanPhase = 1;
      scanCursor = 0;
    }
    return;
  }

  const NavDataIlsType* ils = NavDataIlsHandles::Resolve(d->ILSes);
  const uint32_t n = ils ? d->ILSesCount : 0;
  for (; i < n && tested < kScanStepEntries; ++i, ++tested) {
    d->InRange_ils_count = TestEntry(ils[i].latitude, ils[i].longitude, kWindowRad, own_lat, own_lon,
                                     static_cast<int32_t>(i), d->InRange_ils, d->InRange_ils_dist, d->InRange_ils_count);
  }
  scanCursor = i;
  if (scanCursor >= n) {
    scanCursor = 0;
    // While the aircraft is being moved the lists stand for one pass only.
    if (fde_ == nullptr || std::atomic_ref<uint8_t>(fde_->commendReposition).load() == 0) rescanWait = kRescanPasses;
    stable.store(1);
  }
}

void CNavDataSystem::ResetWaypointDefinition() {
  PilotWaypointType& w = waypointDefinition;
  std::memset(&w, 0, sizeof w);
  w.radial1 = -1;
  w.radial2 = -1;
  w.distance1 = -1;
  w.latitude = w.longitude = PilotWaypointType::kUnset;
  w.reference1_latitude = w.reference1_longitude = PilotWaypointType::kUnset;
  w.reference2_latitude = w.reference2_longitude = PilotWaypointType::kUnset;
}

void CNavDataSystem::ResetSearchState() {
  searchCount[0] = searchCount[1] = 0;
  ResetWaypointDefinition();
  searchIdent[0][0] = searchIdent[1][0] = '\0';
  for (int unit = 0; unit < 2; ++unit) {
    pilotWaypoints[unit].reset();
    pilotWaypointCount[unit] = 0;
  }
  ImportPilotWaypoints(0);
  ImportPilotWaypoints(1);
}
