/*
 * Turns tuned frequencies and the aircraft's position into radio navigation readings: bearings,
 * needles, DME distances, marker lights, radio altitude and lists of the nearest navaids and
 * airports. A slow search picks a station for slots 1 to 6, and a more frequent step computes what
 * those slots receive from it. Both work on copies and meet in the NavSources slots of the shared
 * block, so a search must have found a station before a receiver can show one. The nearest lists
 * are gathered piecemeal in private working lists and copied to the block when a scan is complete.
 */
#include "avionics/CNavSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/IlsChannel.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/BinaryAngle.h"
#include "framework/CProp.h"
#include "framework/GreatCircle.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

namespace {

constexpr double kNmPerMetre = 0.000539956803;
constexpr double kNmPerFoot = 0.0001645788335;
using units::kFeetPerMetre;

// Kind flags of a nav source.
constexpr uint16_t kVor = 0x0001, kTacan = 0x0004, kNdb = 0x0008, kLoc = 0x0010, kGs = 0x0020, kDme = 0x0040,
                   kFmsSource = 0x0080, kHighPower = 0x0100;

// Start value for the nearest-match comparison; a slot still holding it takes the first candidate
// whose measure is smaller.
constexpr double kNoMatch = 99999.0;
// Counted in station searches, not passes. Searches normally come 8 passes apart, so 300 of them
// last about 2400 passes.
constexpr uint16_t kIlsVisionHoldSearches = 300;
constexpr double kHalfDegree_rad = 0.008726646259971648;

// Breaker cell (row, cell) of slots 1..6.
struct Cell {
  bool is_dc;
  int row, cell;
};
// Indexed directly by slot number. Entry 0 is a filler, and ComputeReceiver rejects slots outside
// 1..6 before it indexes here.
constexpr Cell kSlotBreakers[7] = {{false, 0, 0}, {true, 2, 6},  {false, 3, 8}, {false, 5, 4},
                                   {false, 4, 8}, {false, 3, 7}, {false, 4, 7}};

// The limits ReceptionFactor takes: horizon, cone and fade are angles from the vertical in
// degrees, range is in nautical miles. A fade of 0 marks a slot without a station kind, and
// ComputeReceiver then skips the calculation, which would divide by it.
struct Reception {
  double horizon = 0, range = 0, cone = 0, fade = 0;
};
constexpr Reception kNdbStation{88.697656, 75, 0.0001, 0.2};
constexpr Reception kVorStation{88.69432, 75, 6.48, 0.2};
constexpr Reception kLocStation{89.9, 50, 0.5, 0.2};
constexpr Reception kDmeSignal{88.69, 75, 0.0001, 0.2};
// The cone does the work of a beam limit here: 79.9 degrees from the vertical cuts the signal at
// elevation angles above 10.1 degrees.
constexpr Reception kGsSignal{89.9, 30, 79.9, 0.01};

// Corrects by one turn at most, so the input must lie within -360..720: 370 gives 10, but 725
// would give 365. ToTurn handles larger values.
double To360(double deg) {
  if (deg >= 360.0) return deg - 360.0;
  if (deg < 0.0) return deg + 360.0;
  return deg;
}

// Brings a degree value of any size into 0..360.
double ToTurn(double deg) {
  deg = std::fmod(deg, 360.0);
  return deg < 0.0 ? deg + 360.0 : deg;
}

// Rounding can push a cosine slightly past 1, and acos would then return NaN, which would spread
// into distances and angles.
double Clamp1(double v) { return std::clamp(v, -1.0, 1.0); }

struct Leg {
  double distance_nm;
  double course_rad;  // true, 0..2 pi
};

// Great-circle distance and initial true course from the aircraft to points,
// its latitude's sine and cosine taken once.
class LegsFrom {
 public:
  LegsFrom(double lat_rad, double lon_rad) : origin_({lat_rad, lon_rad}) {}

  Leg To(double lat_s, double lon_s) const {
    const GreatCircleLeg leg = GreatCircleCourse(origin_, {lat_s, lon_s});
    return {leg.distance_rad * kNmPerRadian, leg.course_rad};
  }
  double SinLat() const { return origin_.sin_lat; }
  double CosLat() const { return origin_.cos_lat; }

 private:
  GreatCircleOrigin origin_;
};

// Angle between the vertical and the line to a point (degrees).
double Zenith(double height_nm, double distance_nm) {
  return std::fabs(Deg(std::acos(Clamp1(height_nm / (distance_nm + 1e-12)))));
}

// The target must hold at least 6 bytes. At most 4 characters are copied after clearing it, so the
// result is zero-terminated even when the source fills its four places.
void CopyIdent(char* to, const char* from) {
  std::memset(to, 0, 6);
  for (int i = 0; i < 4 && from[i] != 0; ++i) to[i] = from[i];
}

// A step works on a copy of a slot while other threads write its inputs
// (tuning, ADF mode, DME hold, selected course). On the copy-back an input
// the step left as it found it takes the block's current value, so a write
// made meanwhile is kept; one the step changed itself keeps the step's.
void CopyBack(const NavSourceType& at_copy_in, const NavSourceType& computed, NavSourceType& slot) {
  NavSourceType out = computed;
  // With 11410 at copy-in and still 11410 after the step, a 11030 tuned meanwhile survives. A DME
  // channel that has just followed its NAV receiver differs from its copy-in value, so the step's
  // frequency wins.
  if (out.freq == at_copy_in.freq) out.freq = slot.freq;
  out.adf_mode = slot.adf_mode;
  out.dme_hold = slot.dme_hold;
  out.selected_course = slot.selected_course;
  slot = out;
}

}  // namespace

CNavSystem::CNavSystem(CProp* registry)
    : BlockSystem(registry, 0),
      StatesData_(GetStatesSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      Stall_(GetStallSystemData(registry)),
      NavData_(GetNavDataSystemData(registry)) {
  Reset();
  ResetNearest();
  constructed = 1;
}

void CNavSystem::Reset() {
  NavSystemData& d = *block_;
  // NAV frequencies are in hundredths and ADF frequencies in tenths, as ComputeReceiver decodes
  // them: 11410 becomes 114.10 and 3580 becomes 358.0.
  d.NavSources[NavSystem_NAVSOURCE_NAV1].freq = 11410;
  d.NavSources[NavSystem_NAVSOURCE_NAV2].freq = 10840;
  d.NavSources[NavSystem_NAVSOURCE_ADF1].freq = 3580;
  d.NavSources[NavSystem_NAVSOURCE_ADF2].freq = 3580;
  // These kinds are set once here and survive the station search, which writes back slots 1 to 6
  // only.
  d.NavSources[7].navsource_type = kFmsSource;
  d.NavSources[8].navsource_type = kFmsSource;
  for (int i = 0; i < NavSystemData::kSourceCount; ++i) d.NavSources[i].slot_index = static_cast<uint8_t>(i);
  gs_reference_offset_ = 0.0;
  for (int t = 0; t < 2; ++t) {
    atcTransponderType& x = d.atcTransponders[t];
    x.mode = 0;
    x.activeCode = 0x2116;
    x.unused = 0;
    x.mode_request = static_cast<uint8_t>(t + 1);
  }
}

void CNavSystem::ResetNearest() {
  std::memset(working_navaids_, 0, sizeof working_navaids_);
  std::memset(working_airports_, 0, sizeof working_airports_);
  navaid_scan_index_ = 0;
  airport_scan_index_ = 0;
}

void CNavSystem::Update() {
  UpdateReceivers();
  UpdateRadioAltimeter(0);
  UpdateRadioAltimeter(1);
  UpdateNearest();
  // Cleared last, so that the receivers, the station search and the nearest scan all see the same
  // request within one pass. While a reposition is commanded the flag stays up and the full
  // computation repeats on each pass.
  if (fdeData_->commendReposition == 0) block_->recompute_all = 0;
}

void CNavSystem::UpdateReceivers() {
  ++receiver_passes_;
  // The XOR leaves the counter bits that changed in this pass; bit n changes once every 2^n
  // passes. Going from 7 to 8 gives 0x0F, which contains 0x08 and 0x04, so both the search and the
  // receivers run.
  toggled_bits_ = receiver_passes_ ^ previous_receiver_passes_;
  previous_receiver_passes_ = receiver_passes_;
  const bool all = block_->recompute_all != 0;
  // Bit 5 changes only together with bit 3, so this comes to one search every 8 passes. It
  // precedes the receivers, which run every 4 passes, so they use the stations just found. Markers
  // and transponders follow every 16 passes.
  if ((toggled_bits_ & 0x28) != 0 || all) UpdateStations();
  if ((toggled_bits_ & 0x04) != 0 || all) {
    // A NAV slot has to be computed before the DME channel paired with it: its own computation
    // zeroes its DME readings, and the DME channel then writes them into it.
    for (uint8_t slot : {1, 3, 2, 4, 5, 6}) ComputeReceiver(slot);
  }
  if ((toggled_bits_ & 0x10) != 0 || all) {
    UpdateMarkerBeacons();
    UpdateTransponders();
  }
}

// A request of 0 brings modes above 1 down to 1, and a nonzero request lifts mode 1 to 2. Mode 0
// is left alone either way.
void CNavSystem::UpdateTransponders() {
  for (atcTransponderType& x : block_->atcTransponders) {
    if (x.mode_request == 0 && x.mode > 1)
      x.mode = 1;
    else if (x.mode_request != 0 && x.mode == 1)
      x.mode = 2;
  }
}

// Gives the strength of a signal from the angle off the vertical and the distance, as a factor
// that starts at 0 or 1 and is then scaled near the limits. in_cone reports that the aircraft is
// inside the cone above the station, where the factor is 0.
double CNavSystem::ReceptionFactor(double horizon, double range, double cone, double fade, double distance,
                                   double zenith, uint8_t& in_cone) {
  double q = 0.0;
  if (zenith < horizon) q = 1.0;
  if (distance < 30.0) q = 1.0;  // close in the horizon does not hide the station
  in_cone = 0;
  if (zenith < cone) {
    q = 0.0;
    in_cone = 1;
  }
  // Fades the signal out linearly towards the horizon. The next line does the same towards the
  // cone: with a cone of 6.48 and a fade of 0.2, a zenith angle of 6.58 halves the factor.
  if (zenith > horizon - fade) q *= std::fabs(zenith - horizon) / fade;
  if (std::fabs(zenith) < cone + fade) q *= std::fabs(zenith - cone) / fade;
  // The last 0.3 nm of range fade to zero: with a range of 75 and a distance of 74.85 the margin
  // is 0.15 and the factor is halved.
  const double margin = range - distance;
  if (margin < 0.0)
    q = 0.0;
  else if (margin < 0.3)
    q *= margin * 3.3333;
  return q;
}

// Matches the tuned frequencies of slots 1 to 6 against the in-range tables, navaids first and
// localizers second, then applies host data, the ADF test and DME pairing. While the tables are
// not stable it returns at once and the slots keep their last stations.
void CNavSystem::UpdateStations() {
  const NavDataSystemData& nd = *NavData_;
  if (nd.InRange_data_stable == 0) return;
  NavSystemData& block = *block_;
  std::memcpy(working_sources_, block.NavSources, sizeof working_sources_);
  NavSourceType at_copy_in[NavSystemData::kSourceCount];
  std::memcpy(at_copy_in, working_sources_, sizeof at_copy_in);
  NavSourceType* w = working_sources_;

  for (int s = 1; s <= 6; ++s) {
    // Clearing found does not clear the kind or position, so a slot without a match keeps the old
    // station's data; ComputeReceiver relies on found to blank its readings.
    w[s].found = 0;
    w[s].best_dist = kNoMatch;
  }

  // Navaids: the nearest on the tuned frequency, or up to two steps below it.
  const NavDataNavaidType* navaids = NavDataNavaidHandles::Resolve(nd.Navaids);
  const uint32_t navaid_count = navaids ? nd.NavaidsCount : 0;
  // The block is packed: its counts are copied before std::min takes them by reference.
  const uint32_t listed_navaids = nd.InRange_navaids_count;
  const uint32_t in_range_navaids = std::min<uint32_t>(listed_navaids, NavDataSystemData::kInRangeSlots);
  for (uint32_t k = 0; k < in_range_navaids && navaid_count != 0; ++k) {
    const int32_t index = nd.InRange_navaids[k];
    if (index < 0 || static_cast<uint32_t>(index) >= navaid_count) continue;
    const NavDataNavaidType& n = navaids[index];
    const double measure = nd.InRange_navaids_dist[k];
    for (int s = 1; s <= 6; ++s) {
      // The tuned value may exceed the station's by 0 to 2: 11412 still matches a station on
      // 11410, while 11413 or 11409 does not.
      const int step = int{w[s].freq} - int{n.frequency};
      if (n.frequency == 0 || step < 0 || step > 2 || !(w[s].best_dist > measure)) continue;
      w[s].best_dist = measure;
      CopyIdent(w[s].ident, n.ident);
      w[s].navsource_type = n.kind_flags;
      w[s].station_lat = n.latitude;
      w[s].station_lon = n.longitude;
      w[s].station_elev = n.elevation_ft;
      // Zeros mean that there is no separate DME antenna. The pairing step below and
      // ComputeReceiver test the sum of latitude and longitude for this.
      w[s].dme_lat = w[s].dme_lon = w[s].dme_elev = 0.0f;
      w[s].found = 1;
    }
  }
  // The localizers compete afresh, so one on the exact frequency replaces a navaid found above
  // even if that navaid was nearer.
  for (int s = 1; s <= 6; ++s) w[s].best_dist = kNoMatch;

  // Localizers: the nearest on the exact frequency; a second one on that
  // frequency facing the other way takes the back course away.
  const NavDataIlsType* ils = NavDataIlsHandles::Resolve(nd.ILSes);
  const uint32_t ils_count = ils ? nd.ILSesCount : 0;
  const NavDataRunwayType* runways = NavDataRunwayHandles::Resolve(nd.Runways);
  const uint32_t runway_count = runways ? nd.RunwaysCount : 0;
  const NavDataAirportType* airports = NavDataAirportHandles::Resolve(nd.Airports);
  const uint32_t airport_count = airports ? nd.AirportsCount : 0;
  const uint32_t listed_ils = nd.InRange_ils_count;
  const uint32_t in_range_ils = std::min<uint32_t>(listed_ils, NavDataSystemData::kInRangeSlots);
  bool have_last = false, twin = false;
  int last_course = 0;
  uint16_t last_freq = 0;
  for (uint32_t n = 0; n < in_range_ils && ils_count != 0; ++n) {
    const int32_t index = nd.InRange_ils[n];
    if (index < 0 || static_cast<uint32_t>(index) >= ils_count) continue;
    const NavDataIlsType& l = ils[index];
    const double measure = nd.InRange_ils_dist[n];
    for (int s = 1; s <= 6; ++s) {
      NavSourceType& x = w[s];
      if (l.frequency != 0 && l.frequency == x.freq && x.best_dist > measure) {
        x.best_dist = measure;
        // The mask keeps bits 3 to 7 and so drops the VOR, TACAN and high-power flags.
        x.navsource_type = l.flags & 0xF8;
        CopyIdent(x.ident, l.ident);
        x.loc_course = l.course;
        // The table holds hundredths of a degree: 300 becomes 3.0. A zero angle means that this
        // line pair adds no glideslope flag.
        x.gs_angle = l.glideslope / 100.0;
        if (x.gs_angle != 0.0) x.navsource_type |= kGs;
        // The localizer takes its airport's elevation; one without a runway
        // (or with a runway outside the tables) keeps its own.
        double elevation = l.elevation_ft;
        if (l.runway_index >= 0 && static_cast<uint32_t>(l.runway_index) < runway_count) {
          const uint32_t airport = runways[l.runway_index].airport_index;
          if (airport < airport_count) elevation = airports[airport].elevation_ft;
        }
        x.station_lat = l.latitude;
        x.station_lon = l.longitude;
        x.station_elev = elevation;
        x.gs_lat = l.latitude + l.offsets[0];
        x.gs_lon = l.longitude + l.offsets[1];
        x.gs_elev = elevation;
        x.dme_lat = static_cast<float>(l.latitude + l.offsets[2]);
        x.dme_lon = static_cast<float>(l.longitude + l.offsets[3]);
        x.dme_elev = static_cast<float>(elevation);
        x.pos_sum = x.station_lat + x.station_lon;
        x.found = 1;
        x.bc_avail = 1;
        have_last = true;
        last_course = SaturatingCast<int>(l.course);
        last_freq = l.frequency;
      }
      // Compares against the localizer most recently accepted by a slot. With 100 accepted and
      // another on the same frequency at 280, 280 + 180 = 460 points the same way as 100, so the
      // two are twins. A localizer compared with itself is 180 degrees off and does not count.
      if (have_last && l.frequency == last_freq) {
        const double e = BinaryAngleDifference_deg(last_course, l.course + 180.0);
        if (e > -2.0 && e < 2.0) twin = true;
      }
    }
  }
  if (twin) {
    for (int s = 1; s <= 3; ++s)
      if (w[s].freq == last_freq) w[s].bc_avail = 0;
  }

  // The host's own localizer data replaces the database position while the
  // two agree within half a degree of latitude.
  const double mag_var_deg = Deg(fdeData_->flightInstrumentData.magVar_rad);
  for (int side = 0; side < 2; ++side) {
    NavSourceType& x = w[side == 0 ? NavSystem_NAVSOURCE_NAV1 : NavSystem_NAVSOURCE_NAV2];
    if ((x.navsource_type & kLoc) == 0) continue;
    ilsVisionDataType& host = block.ilsVisionData[side];
    // Written before the flag is tested, so the host's record carries the tuned frequency even
    // while its localizer data is being ignored.
    host.freq = x.freq;
    if (host.loc_flag == 0) continue;
    if (std::fabs(x.station_lat - host.loc_lat) < kHalfDegree_rad) {
      block.ilsVisionHold[side] = kIlsVisionHoldSearches;
      if (host.loc_valid != 0) {
        x.navsource_type |= kLoc;
        x.station_lat = FiniteOr(host.loc_lat, x.station_lat);
        x.station_lon = FiniteOr(host.loc_lon, x.station_lon);
        x.station_elev = FiniteOr(host.loc_alt, x.station_elev);
        // The host's course is true and the slot's is magnetic: a course of 100 with a variation
        // of 10 is stored as 90.
        x.loc_course = To360(FiniteOr(host.loc_course - mag_var_deg, x.loc_course));
      }
      if (host.gs_valid != 0) {
        x.navsource_type |= kGs;
        x.gs_lat = FiniteOr(host.gs_lat, x.gs_lat);
        x.gs_lon = FiniteOr(host.gs_lon, x.gs_lon);
        x.gs_elev = FiniteOr(host.gs_alt, x.gs_elev);
        if (host.gs_angle != 0.0) x.gs_angle = FiniteOr(host.gs_angle, x.gs_angle);
      }
      if (host.dme_flags != 0) {
        x.dme_lat = static_cast<float>(FiniteOr(host.dme_lat, x.dme_lat));
        x.dme_lon = static_cast<float>(FiniteOr(host.dme_lon, x.dme_lon));
        x.dme_elev = static_cast<float>(FiniteOr(host.dme_alt, x.dme_elev));
      }
    } else if (block.ilsVisionHold[side] != 0) {
      // Disagreement is tolerated until the count set by the last agreement runs out. Until then
      // the flag stays up, and the database position is left in use.
      --block.ilsVisionHold[side];
    } else {
      host.loc_flag = 0;  // ignored until the host reports a localizer again
    }
  }

  // ADF test: the receiver shows a station whatever is in range.
  for (int s : {NavSystem_NAVSOURCE_ADF1, NavSystem_NAVSOURCE_ADF2}) {
    if ((w[s].adf_mode & 0x04) != 0) {
      w[s].navsource_type |= kNdb;
      // Without this, ComputeReceiver would blank the pointer flag again at its end when no
      // station is in range.
      w[s].found = 1;
    }
  }

  // A DME channel tuned with its NAV receiver measures to the NAV station's
  // DME antenna, else to its localizer or glideslope position.
  for (int pair = 0; pair < 2; ++pair) {
    const NavSourceType& nav = w[pair == 0 ? NavSystem_NAVSOURCE_NAV1 : NavSystem_NAVSOURCE_NAV2];
    NavSourceType& dme = w[pair == 0 ? NavSystem_NAVSOURCE_DME1 : NavSystem_NAVSOURCE_DME2];
    // On different frequencies, as while a DME is held, the channel keeps the station from its own
    // search.
    if (nav.freq != dme.freq) continue;
    if (nav.dme_lat + nav.dme_lon != 0.0f) {
      dme.dme_lat = nav.dme_lat;
      dme.dme_lon = nav.dme_lon;
      dme.dme_elev = nav.dme_elev;
    } else if ((nav.navsource_type & kGs) == 0) {
      dme.dme_lat = static_cast<float>(nav.station_lat);
      dme.dme_lon = static_cast<float>(nav.station_lon);
      dme.dme_elev = static_cast<float>(nav.station_elev);
    } else {
      dme.dme_lat = static_cast<float>(nav.gs_lat);
      dme.dme_lon = static_cast<float>(nav.gs_lon);
      dme.dme_elev = static_cast<float>(nav.gs_elev);
    }
  }

  // Only the searched slots go back; slots 0 and 7..9 belong to others.
  for (int s = 1; s <= 6; ++s) CopyBack(at_copy_in[s], w[s], block.NavSources[s]);
}

// Computes one slot's readings from the station the search left in it: power, signal strengths,
// pointer, course needle, glideslope and DME. Failures and a missing station are applied after the
// values are worked out, so the flags, not the numbers, tell whether a reading may be shown.
void CNavSystem::ComputeReceiver(uint8_t slot) {
  if (slot < 1 || slot > 6) return;
  NavSystemData& block = *block_;
  const NavSourceType at_copy_in = block.NavSources[slot];
  NavSourceType w = at_copy_in;

  const Cell& cell = kSlotBreakers[slot];
  electricsCBType& cb = cell.is_dc ? electricsData_->CBs.LeftDC[cell.row][cell.cell]
                                   : electricsData_->CBs.Avionics[cell.row][cell.cell];
  cb.load = 63;
  // The flags cleared here are partly recomputed below; found is the one that counts, since it
  // blanks the readings at the end. It is written back too, so after power returns the slot stays
  // blank until the next search finds the station again.
  if (cb.powered == 0) {
    w.bc_avail = w.signal_valid = w.needle_avail = w.pointer_valid = w.dme_valid = w.gs_avail = w.found = 0;
  }

  const uint16_t kind = w.navsource_type;
  Reception station;
  if (kind & kNdb)
    station = kNdbStation;
  else if (kind & kVor)
    station = kVorStation;
  else if (kind & kLoc)
    station = kLocStation;
  Reception dme_rx = kDmeSignal;
  // A high-power VOR reaches 150 nm instead of 75, and its DME likewise; localizers are excluded.
  if ((kind & kHighPower) && !(kind & kLoc)) {
    station.range *= 2.0;
    dme_rx.range *= 2.0;
  }
  // One member shared by the slots, in feet. Once a glideslope has been seen it stays at -17 until
  // Reset, which places the reference 17 ft below the antenna elevation.
  if (kind & kGs) gs_reference_offset_ = -17.0;

  const FDESystemPositionType& pos = fdeData_->position;
  const double lat_a = pos.latitude_rad, lon_a = pos.longitude_rad;
  const double alt_nm = pos.altitude_m * kNmPerMetre;
  const double mag_var = fdeData_->flightInstrumentData.magVar_rad;
  const LegsFrom aircraft(lat_a, lon_a);

  double gs_range = 0.0, gs_height = 0.0;
  if (kind & kGs) {
    const Leg g = aircraft.To(w.gs_lat, w.gs_lon);
    // Projects the distance onto the localizer course, so that flying beside the centreline does
    // not change the glide path angle. The variation is removed from the true course because
    // loc_course is magnetic.
    const double delta = BinaryAngleDifference_rad(w.loc_course / kDegreesPerRadian, g.course_rad - mag_var);
    const double along = std::cos(delta) * g.distance_nm;
    gs_height = alt_nm - (w.gs_elev + gs_reference_offset_) * kNmPerFoot;
    gs_range = std::sqrt(gs_height * gs_height + along * along);
    // A single field for the whole block: the last glideslope slot computed determines it, as with
    // gs_deviation below.
    block.gs_slant_range = gs_range;
  }

  const Leg st = aircraft.To(w.station_lat, w.station_lon);
  const double ds = st.distance_nm;
  double dd = 0.0;
  if (kind & kDme) {
    dd = ds;
    if (w.dme_lat + w.dme_lon != 0.0f) {
      const double h = std::fabs(std::acos(Clamp1(std::cos(w.dme_lon - lon_a) * aircraft.CosLat() * std::cos(w.dme_lat) +
                                                  aircraft.SinLat() * std::sin(w.dme_lat)))) *
                       kNmPerRadian;
      const double dh = alt_nm - w.dme_elev * kNmPerFoot;
      // Slant distance: 3 nm over the ground and 4 nm of height read 5 nm. Without an antenna
      // position the ground distance to the station is used.
      dd = std::sqrt(dh * dh + h * h);
    }
  }

  const double zs = Zenith(alt_nm, ds);
  const double zg = Zenith(gs_height, gs_range);
  const double zd = Zenith(alt_nm - w.station_elev * kNmPerFoot, dd);
  uint8_t unused_cone = 0;
  w.dme_signal = (kind & kDme) ? ReceptionFactor(dme_rx.horizon, dme_rx.range, dme_rx.cone, dme_rx.fade, dd, zd,
                                                 unused_cone)
                               : 0.0;
  w.gs_signal = (kind & kGs) ? ReceptionFactor(kGsSignal.horizon, kGsSignal.range, kGsSignal.cone, kGsSignal.fade,
                                               gs_range, zg, unused_cone)
                             : 0.0;
  // A slot of no station kind has all parameters 0: no signal.
  w.signal = station.fade > 0.0
                 ? ReceptionFactor(station.horizon, station.range, station.cone, station.fade, ds, zs, w.in_cone)
                 : 0.0;
  if (station.fade == 0.0) w.in_cone = 0;

  // Beyond 2 nm a localizer is not received in the side sectors, 45 to 135 degrees off its course.
  // With a course of 90 and a bearing of 270 the aircraft is in the back sector, which gives a
  // signal only while bc_avail is set.
  if ((kind & kLoc) && ds > 2.0) {
    const double bearing = To360(Deg(st.course_rad) - Deg(mag_var));
    const double e = BinaryAngleDifference_deg(w.loc_course, bearing);
    if ((e > -135.0 && e < -45.0) || (e > 45.0 && e < 135.0)) w.signal = 0.0;
    if (w.bc_avail == 0 && (e < -45.0 || e > 45.0)) w.signal = 0.0;
  }

  w.freq_value = (kind & kNdb) ? w.freq / 10.0 : w.freq / 100.0;
  w.signal_valid = w.needle_avail = w.pointer_valid = w.dme_valid = w.gs_avail = w.gs_in_range = 0;

  const uint16_t failures = block.navsources_failures[slot];
  if (kind & (kVor | kNdb | kLoc)) {
    w.signal_valid = w.signal > 0.05;
    w.bearing = w.signal_valid ? To360(Deg(st.course_rad - mag_var)) : 0.0;
    if (!w.signal_valid || (kind & kLoc)) {
      w.pointer = 0.0;
    } else {
      // Relative to the nose and not wrapped: a bearing of 30 on a heading of 90 gives -60.
      w.pointer = w.bearing - Deg(fdeData_->flightInstrumentData.magHeading_rad);
      w.pointer_valid = 1;
      if (w.adf_mode & 0x01) w.pointer = 90.0;
    }
    if (w.adf_mode & 0x04) {
      w.pointer_valid = 1;
      w.pointer = 90.0;
    }
    // Moves at most 2 degrees per computation, so a 90 degree swing takes 45 of them. The angle
    // difference makes it turn the short way round.
    w.pointer_filtered += std::clamp(BinaryAngleDifference_deg(w.pointer, w.pointer_filtered), -2.0, 2.0);

    const bool is_loc = (kind & kLoc) != 0;
    double course = is_loc ? w.loc_course : w.selected_course;
    if (kind & (kVor | kLoc)) {
      if (!w.signal_valid) {
        w.needle_avail = 0;
        w.to_from = 0;
      } else {
        double scale = is_loc ? 2.0 : 5.0;
        // 1 when the station's bearing lies less than 90 degrees from the selected course, 2
        // otherwise; a localizer has no such indication and stays at 0.
        w.to_from = is_loc ? 0 : (std::fabs(BinaryAngleDifference_deg(w.bearing, course)) < 90.0 ? 1 : 2);
        course = ToTurn(course);
        const double e = BinaryAngleDifference_deg(w.bearing, course);
        // The tangent has no usable value at these angles, so the previous cross track is kept
        // there. At 10 nm and 3 degrees it is about 0.52 nm.
        if (std::fabs(e) != 90.0 && std::fabs(e) != 270.0) w.cross_track = std::tan(e / kDegreesPerRadian) * ds;
        const double k = std::clamp(ds / 25.0, 0.0, 1.0);
        // Full deflection narrows with distance: for a VOR from 10 degrees at the station to 5 at
        // 25 nm and beyond, for a localizer from 8 to 4. At 12.5 nm a localizer has 6, so 3
        // degrees off gives half a deflection.
        scale *= 2.0 - k;
        if (is_loc) scale *= 2.0;
        // Near the reciprocal course the needle is measured from that course instead. With a scale
        // of 5, an error of 178 gives (180 - 178) / 5 = 0.4 and one of -178 gives -0.4, so it
        // passes smoothly through 0 at 180.
        if (scale > 180.0 - e)
          w.needle = Clamp1((180.0 - e) / scale);
        else if (scale > e + 180.0)
          w.needle = -Clamp1((180.0 + e) / scale);
        else
          w.needle = Clamp1(e / scale);
        w.needle_avail = (failures & 0x01) ? 0 : 1;
      }
    }
    if ((kind & kGs) && w.signal_valid && w.gs_signal > 0.5) {
      // Outside 25 degrees of the localizer course the needle is centred and gs_avail stays 0.
      if (std::fabs(BinaryAngleDifference_deg(w.bearing, course)) >= 25.0) {
        w.gs_needle = 0.0;
      } else {
        w.gs_avail = 1;
        // 90 - zg is the aircraft's elevation angle seen from the antenna. At 3.35 degrees on a
        // 3.0 degree path, g is -0.35 and the needle 0.5; full scale is 0.7 degrees, and the clamp
        // allows a quarter more.
        const double g = w.gs_angle - (90.0 - zg);
        w.gs_needle = std::clamp(-(g * 1.428571), -1.25, 1.25);
        block.gs_deviation = g;
        w.gs_in_range = std::fabs(w.gs_needle) < 1.0;
      }
    }
  }
  if (failures & 0x02) w.gs_avail = w.gs_in_range = 0;

  const bool is_dme_channel = slot == NavSystem_NAVSOURCE_DME1 || slot == NavSystem_NAVSOURCE_DME2;
  if (is_dme_channel) {
    w.dme_valid = w.dme_signal > 0.05 && (kind & kDme);
    if (w.dme_valid) {
      w.dme_distance = dd;
      const double gs = fdeData_->GS;
      // Distance over speed in minutes: 20 nm at 240 gives 5. At a ground speed of 80 or less the
      // time is 0, which also avoids dividing by zero.
      w.dme_time = gs > 80.0 ? SaturatingCast<uint16_t>(dd / gs * 60.0) : 0;
    }
    const NavSourceType& nav =
        block.NavSources[slot == NavSystem_NAVSOURCE_DME1 ? NavSystem_NAVSOURCE_NAV1 : NavSystem_NAVSOURCE_NAV2];
    // Without a hold the channel follows its NAV receiver. The frequency changes now, but the
    // station belonging to it arrives with the next search.
    if (nav.dme_hold == 0) {
      w.freq = nav.freq;
      w.freq_value = nav.freq_value;
    }
  } else {
    w.dme_distance = 0.0;
    w.dme_time = 0;
  }

  if (w.freq == 0) w.freq = (kind & kNdb) ? 3600 : 10850;

  if (w.found == 0) {
    w.signal_valid = w.needle_avail = w.pointer_valid = w.dme_valid = w.bc_avail = w.gs_avail = w.gs_in_range = 0;
    w.signal = w.dme_signal = w.gs_signal = 0.0;
    w.to_from = 0;
  }

  if (is_dme_channel) {
    NavSourceType& nav =
        block.NavSources[slot == NavSystem_NAVSOURCE_DME1 ? NavSystem_NAVSOURCE_NAV1 : NavSystem_NAVSOURCE_NAV2];
    // These three results go straight into the NAV slot, outside CopyBack, so its other fields are
    // untouched.
    nav.dme_valid = w.dme_valid;
    nav.dme_distance = w.dme_distance;
    nav.dme_time = w.dme_time;
  }
  CopyBack(at_copy_in, w, block.NavSources[slot]);
}

void CNavSystem::UpdateMarkerBeacons() {
  electricsCBType& cb = electricsData_->CBs.LeftDC[1][9];
  cb.load = 63;
  MarkerBeaconSourceType& m = block_->MarkerBeaconSource;
  const bool powered = cb.powered != 0;
  m.OM_receiving = powered ? m.OM_from_FS_flag : 0;
  m.MM_receiving = powered ? m.MM_from_FS_flag : 0;
  m.IM_receiving = powered ? m.IM_from_FS_flag : 0;
  // Lamp test: inner, outer, middle in turn, then off by itself.
  if (m.test_counter != 0) {
    if (m.test_counter < 24)
      m.IM_receiving = 1;
    else if (m.test_counter < 48)
      m.OM_receiving = 1;
    else if (m.test_counter < 72)
      m.MM_receiving = 1;
    // The count runs from 1 to 72 and returns to 0, giving the lamps 23, 24 and 24 steps.
    m.test_counter = m.test_counter < 72 ? static_cast<uint8_t>(m.test_counter + 1) : 0;
  }
}

void CNavSystem::UpdateRadioAltimeter(int side) {
  if (side < 0 || side > 1) return;
  electricsCBType& cb = electricsData_->CBs.Avionics[side == 0 ? 3 : 4][11];
  cb.load = 0;
  const bool powered = cb.powered != 0;
  RadioAltimeterType& ra = block_->RadioAltimeters[side];
  const FDESystemData& fde = *fdeData_;

  double target = 0.0;
  if (powered) {
    const bool zero_terrain = fde.ForceZeroElevation_FSI != 0 || fde.zeroElevationRequest != 0;
    const double terrain_m = zero_terrain ? 0.0 : fde.reportedAGL_m;
    // reportedAGL_m is used as the terrain's height and subtracted from the altitude: 500 m over
    // 200 m gives 984 ft, less 10 is 974. The reading is capped at 3000 ft.
    target = std::min((fde.position.altitude_m - terrain_m) * kFeetPerMetre - 10.0, 3000.0);
    ra.vertical_rate = -60.0 * fde.position.vDown_fps;
  }
  ra.valid = powered;

  // Own test on request. The pass count is one for both sides, and a side
  // without a request clears it, so the later stages are never reached.
  if (ra.test_request != 0 && powered) {
    ra.valid = 0;
    if (radio_altimeter_test_passes_ < 255) ++radio_altimeter_test_passes_;
    if (radio_altimeter_test_passes_ > 230) target = 500.0;
  } else {
    radio_altimeter_test_passes_ = 0;
  }

  if (powered && Stall_->STALL_computer_TEST_switch == side + 1) {
    // Stops at its maximum instead of wrapping, so a switch held for long stays in the 50 ft stage
    // and does not start again with the invalid one.
    if (ra.stall_test_counter < 0xFFFF) ++ra.stall_test_counter;
    if (ra.stall_test_counter < 64)
      ra.valid = 0;
    else if (ra.stall_test_counter < 230)
      target = 500.0;
    else
      target = 50.0;
  } else {
    ra.stall_test_counter = 0;
  }

  ra.altitude_prev = ra.altitude;
  // A target that is not finite leaves the altitude as it is; added once, a NaN would remain in it
  // for good.
  if (std::isfinite(target)) {
    ra.altitude += std::clamp(target - ra.altitude, -10.0, 10.0);
    // Larger jumps, such as after a reposition, are taken at once: from 0 to 3000 ft, 2990 remain
    // after the first step, so the target is set directly. From 0 to 1000 ft it takes 100 passes.
    if (std::fabs(target - ra.altitude) > 1100.0) ra.altitude = target;
  }
}

void CNavSystem::UpdateNearest() {
  ++nearest_passes_;
  if (nearest_passes_ < 4 && block_->recompute_all == 0) return;
  ScanNearestNavaids();
  ScanNearestAirports();
  ++bearing_passes_;
  // A scan index of 0 means that a list may just have been published. Its entries still carry the
  // sorting measure as distance and no bearing, so they are converted in the same pass.
  if (bearing_passes_ >= 4 || navaid_scan_index_ == 0 || airport_scan_index_ == 0) {
    ComputeNearestBearings();
    bearing_passes_ = 0;
  }
  nearest_passes_ = 0;
}

namespace {

// Puts a candidate into a working list sorted by its measure; an entry whose
// stored measure is not greater stays ahead.
void InsertNearest(_10Nearest_stations_data_type (&list)[10], const char* ident, float lat, float lon,
                   double measure, int32_t list_index) {
  for (int j = 0; j < 10; ++j) {
    if (list[j].valid && !(list[j].distance > measure)) continue;
    // Shifting from the end keeps entries from being overwritten before they are moved; the tenth
    // drops out. When ten nearer entries exist, the loop ends without inserting.
    for (int m = 9; m > j; --m) list[m] = list[m - 1];
    _10Nearest_stations_data_type& e = list[j];
    std::memset(e.ident, 0, sizeof e.ident);
    for (int i = 0; i < 4 && ident[i] != 0; ++i) e.ident[i] = ident[i];
    e.lat = lat;
    e.lon = lon;
    e.distance = static_cast<float>(measure);
    e.list_index = list_index;
    e.valid = 1;
    return;
  }
}

// A working list after publication: no entry, positions far off the globe.
void ClearWorkingList(_10Nearest_stations_data_type (&list)[10]) {
  std::memset(list, 0, sizeof list);
  for (auto& e : list) {
    e.lat = -500.0f;
    e.lon = -500.0f;
  }
}

}  // namespace

void CNavSystem::ScanNearestNavaids() {
  const NavDataSystemData& nd = *NavData_;
  if (nd.InRange_data_stable == 0) return;
  const uint32_t listed = nd.InRange_navaids_count;  // a copy of the packed field
  const uint32_t count = std::min<uint32_t>(listed, NavDataSystemData::kInRangeSlots);
  const NavDataNavaidType* navaids = NavDataNavaidHandles::Resolve(nd.Navaids);
  const uint32_t navaid_count = navaids ? nd.NavaidsCount : 0;
  if (navaid_scan_index_ >= count) navaid_scan_index_ = 0;
  const double lat_a = fdeData_->position.latitude_rad, lon_a = fdeData_->position.longitude_rad;
  // Handles at most 40 candidates per call, so 100 in range take three calls. An empty table
  // completes at once and publishes an empty list.
  const uint32_t end = std::min(count, navaid_scan_index_ + 40);
  for (uint32_t k = navaid_scan_index_; k < end; ++k) {
    const int32_t index = nd.InRange_navaids[k];
    if (index < 0 || static_cast<uint32_t>(index) >= navaid_count) continue;
    const NavDataNavaidType& n = navaids[index];
    if ((n.kind_flags & (kVor | kTacan)) == 0 || IsIlsChannel(n.frequency)) continue;
    // Sum of the coordinate differences in radians: a cheap measure for sorting, not a distance in
    // miles.
    const double measure = std::fabs(n.longitude - lon_a) + std::fabs(n.latitude - lat_a);
    // The stored index is the position in the in-range table, not in the navaid table; the airport
    // scan stores the airport table's own index.
    InsertNearest(working_navaids_, n.ident, n.latitude, n.longitude, measure, static_cast<int32_t>(k));
  }
  navaid_scan_index_ = end;
  if (navaid_scan_index_ >= count) {
    navaid_scan_index_ = 0;
    std::memcpy(block_->_10Nearest_Navaids, working_navaids_, sizeof working_navaids_);
    ClearWorkingList(working_navaids_);
  }
}

void CNavSystem::ScanNearestAirports() {
  const NavDataSystemData& nd = *NavData_;
  const NavDataAirportType* airports = NavDataAirportHandles::Resolve(nd.Airports);
  const uint32_t count = airports ? nd.AirportsCount : 0;
  if (airport_scan_index_ >= count) airport_scan_index_ = 0;
  const double lat_a = fdeData_->position.latitude_rad, lon_a = fdeData_->position.longitude_rad;
  // With 10000 airports a full scan takes 34 calls, and the published list stays unchanged
  // meanwhile.
  const uint32_t end = std::min(count, airport_scan_index_ + 300);
  for (uint32_t k = airport_scan_index_; k < end; ++k) {
    const NavDataAirportType& a = airports[k];
    const double measure = std::fabs(a.longitude - lon_a) + std::fabs(a.latitude - lat_a);
    InsertNearest(working_airports_, a.icao, a.latitude, a.longitude, measure, static_cast<int32_t>(k));
  }
  airport_scan_index_ = end;
  if (airport_scan_index_ >= count) {
    airport_scan_index_ = 0;
    std::memcpy(block_->_10Nearest_Airports, working_airports_, sizeof working_airports_);
    ClearWorkingList(working_airports_);
  }
}

// Replaces the sorting measure in both published lists by the great-circle distance and adds the
// bearings in radians. The entries are not sorted again, so the scan's order remains. rel_bearing
// is not wrapped: a course of 0.5 on a heading of 1.0 gives -0.5.
void CNavSystem::ComputeNearestBearings() {
  const FDESystemPositionType& pos = fdeData_->position;
  const LegsFrom aircraft(pos.latitude_rad, pos.longitude_rad);
  for (auto* list : {block_->_10Nearest_Navaids, block_->_10Nearest_Airports}) {
    for (int j = 0; j < 10; ++j) {
      _10Nearest_stations_data_type& e = list[j];
      if (!e.valid) continue;
      const Leg leg = aircraft.To(e.lat, e.lon);
      e.distance = static_cast<float>(std::fabs(leg.distance_nm));
      e.bearing = static_cast<float>(leg.course_rad);
      e.rel_bearing = static_cast<float>(leg.course_rad - pos.heading_rad);
    }
  }
}
