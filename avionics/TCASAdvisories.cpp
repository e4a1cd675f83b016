// The advisory cycle of the traffic computer: threat levels, the advisory
// state, the resolution bands, the aural messages and the training encounters.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#include "avionics/CTCASSystem.h"
#include "blocks/FDESystemData.h"
#include "framework/BinaryAngle.h"
#include "framework/LookupCurves.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

namespace {

using units::kPi;
using units::kTwoPi;
using units::kRadPerDeg;
constexpr int kBands = 20;
constexpr uint8_t kGreen = 1;
constexpr uint8_t kRed = 2;
constexpr uint16_t kRaHoldCycles = 10;
constexpr uint16_t kTaBeforeRaCycles = 4;
constexpr double kCycle_s = 1.024;
constexpr double kScenarioStart_s = 130.0;
constexpr double kScenarioEnd_s = -20.0;
constexpr uint32_t kTrainingIdBase = 0xFF000000u;
// Times to the closest approach beyond this mean the aircraft do not close.
constexpr double kNotClosing_min = 24.0 * 60.0;

// Range factor by the intruder's bearing off the nose (radians): the region
// reaches far ahead and little behind.
constexpr LookupCurve TcasBearingRangeCurve = {
    {0.0, 15.0 * kRadPerDeg, 30.0 * kRadPerDeg, 45.0 * kRadPerDeg, 60.0 * kRadPerDeg, 75.0 * kRadPerDeg,
     90.0 * kRadPerDeg, 179.0 * kRadPerDeg},
    {6.0, 5.7, 4.5, 3.0, 2.1, 1.5, 1.2, 0.75},
};

// Trial own vertical speed of band i, the middle of its shown range.
double BandSpeed_fpm(int i) { return 500.0 * i - 4750.0; }

// Vertical separation below which an intruder at its closest approach is a
// collision threat: traffic passing at the standard 1,000 ft (2,000 ft high
// up) separation is left to the traffic advisory.
double RaVerticalThreshold_ft(double own_alt_ft) {
  if (own_alt_ft < 20000.0) return 600.0;
  return own_alt_ft < 42000.0 ? 700.0 : 800.0;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double WrapTwoPi(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0.0 ? a + kTwoPi : a;
}

void SetAuralCode(uint8_t& code, uint8_t value) {
  // The sound system clears the code on its own thread.
  std::atomic_ref<uint8_t>(code).store(value, std::memory_order_relaxed);
}

struct ScenarioIntruder {
  uint32_t id_offset;
  double distance_nm, altitude_ft, vs_fpm, gs_kt, relative_heading_deg;
};

}  // namespace

double CTCASSystem::ComputeTimeToClosest(const TCASTrafficRecord& record, double trial_vs_fpm) const {
  return TimeToClosest_s(in_.own, record, trial_vs_fpm);
}

double CTCASSystem::ComputeClosestApproach(const TCASTrafficRecord& record, double trial_vs_fpm) const {
  return ClosestApproach_nm(in_.own, record, trial_vs_fpm);
}

// The vertical separation both aircraft keep at their closest approach as
// they climb or descend now, against the threshold for this height; traffic
// that is not closing is judged by its separation now.
bool CTCASSystem::IsVerticalThreat(const TCASTrafficRecord& record) const {
  const TCASOwnAircraft& own = in_.own;
  double t_min = ComputeTimeToClosest(record, own.vs_fpm) / 60.0;
  if (!(t_min < kNotClosing_min)) t_min = 0.0;
  const double own_alt_ft = own.alt_ft + own.vs_fpm * t_min;
  const double intruder_alt_ft = record.alt + record.vs * t_min;
  return std::fabs(own_alt_ft - intruder_alt_ft) < RaVerticalThreshold_ft(own.alt_ft);
}

bool CTCASSystem::IsInTrafficRegion(const TCASTrafficRecord& record, double scale) const {
  const TCASOwnAircraft& own = in_.own;
  const TCASRangeBearing rb = RangeAndBearing(own.lat_rad, own.lon_rad, record.lat, record.lon);
  // The bearing off the nose in the host's 32-bit binary angles, whose signed
  // difference wraps to -180..+180 degrees by itself.
  const int32_t diff = static_cast<int32_t>(BinaryAngle32(rb.bearing_rad) - BinaryAngle32(own.heading_rad));
  const double off_nose_rad = std::fabs(diff / kBinaryAngleUnitsPerDegree) * kRadPerDeg;
  const double reach_nm = TcasBearingRangeCurve.Evaluate(off_nose_rad) * scale;
  return reach_nm > rb.range_nm && std::fabs(record.alt - own.alt_ft) < 1500.0;
}

void CTCASSystem::EvaluateAdvisories() {
  TCASSystemData& b = *block_;
  const TCASOwnAircraft& own = in_.own;
  const int count = TrafficCount();
  TCASTrafficRecord* const traffic = b.tcasTraffic;

  if (ra_hold_ != 0) --ra_hold_;
  for (int r = 0; r < count; ++r) traffic[r].threat = 0;
  if (ra_hold_ == 0) std::memset(b.tcasVSColors, 0, sizeof b.tcasVSColors);
  if (b.TCAS_mode == 0) {
    b.TCAS_advisory_state = 0;
    return;
  }
  if (ra_hold_ == 0) {
    green_lower_ = green_upper_ = -1;
    target_vs_fpm_ = 0.0;
    crossing_ = 0;
  }
  own_vs_in_red_ = 0;
  double lowest_alt = 9999999.9, highest_alt = 0.0;
  double lowest_vs = 9999999.9;  // the crossing test needs no highest speed

  // A wider threshold while an RA stands or is being confirmed keeps it from
  // flickering at the edge.
  double threshold_nm = in_.radio_alt_prev_ft < 5500.0 ? 1.5 : 3.0;
  if (b.TCAS_advisory_state == 2 || ta_before_ra_ < kTaBeforeRaCycles) threshold_nm += 0.25;

  bool has_ra = false;
  for (int i = 0; i < kBands; ++i) {
    const double v = BandSpeed_fpm(i);
    double shortest_s = 999999.9;
    for (int r = 0; r < count; ++r) {
      TCASTrafficRecord& rec = traffic[r];
      shortest_s = std::min(shortest_s, ComputeTimeToClosest(rec, v));
      // The band's running shortest time, not this record's own.
      if (!(shortest_s < 30.0)) continue;
      const bool is_candidate = ComputeClosestApproach(rec, v) < threshold_nm && IsVerticalThreat(rec) &&
                                GreatCircleDistance_nm(own.lat_rad, own.lon_rad, rec.lat, rec.lon) <= 5.0 &&
                                rec.gs >= 50 && std::fabs(rec.alt - own.alt_ft) <= 2500.0;
      if (is_candidate) {
        rec.threat = std::max<uint8_t>(rec.threat, 3);
        has_ra = true;
      }
      lowest_alt = std::min<double>(lowest_alt, rec.alt);
      highest_alt = std::max<double>(highest_alt, rec.alt);
      lowest_vs = std::min<double>(lowest_vs, rec.vs);
    }
  }
  if (b.TCAS_mode < 2) has_ra = false;

  uint8_t state = b.TCAS_advisory_state;
  if (ra_hold_ == 0) {
    state = 0;
    if (has_ra) {
      state = 2;
    } else {
      for (int r = 0; r < count; ++r) {
        TCASTrafficRecord& rec = traffic[r];
        if (!IsInTrafficRegion(rec, 1.3)) continue;
        rec.threat = 1;
        if (IsInTrafficRegion(rec, 1.1) && rec.gs > 75 && ComputeTimeToClosest(rec, own.vs_fpm) < 52.0) {
          rec.threat = 2;
          state = 1;
        }
      }
    }
  }

  // An RA shows as a TA for the first cycles in which its condition holds.
  if (state < 2) {
    ta_before_ra_ = kTaBeforeRaCycles;
  } else if (ta_before_ra_ != 0) {
    --ta_before_ra_;
    state = 1;
    for (int r = 0; r < count; ++r) traffic[r].threat = std::min<uint8_t>(traffic[r].threat, 2);
  }

  if (state != 2) {
    std::memset(b.tcasVSColors, 0, sizeof b.tcasVSColors);
  } else {
    // Per band the closest approach over all intruders, each intruder's
    // misses scaled to its own range, then the bands scaled to 0..1: near 0
    // marks a band in which some intruder comes closest. The small terms keep
    // an intruder whose misses are all equal from dividing by zero.
    double score[kBands];
    std::fill(score, score + kBands, 99999999.999);
    for (int r = 0; r < count; ++r) {
      double m[kBands];
      double mmin = 99999999.9, mmax = 0.0;
      for (int i = 0; i < kBands; ++i) {
        m[i] = ComputeClosestApproach(traffic[r], BandSpeed_fpm(i));
        mmin = std::min(mmin, m[i]);
        mmax = std::max(mmax, m[i]);
      }
      for (int i = 0; i < kBands; ++i) score[i] = std::min(score[i], (m[i] - mmin) / ((mmax - mmin) + 0.00001));
    }
    double smin = 99999999.9, smax = 0.0;
    for (double s : score) {
      smin = std::min(smin, s);
      smax = std::max(smax, s);
    }
    for (double& s : score) s = (s - smin) / ((smax - smin) + 0.00001);

    if (ra_hold_ == 0 && smax > smin) {
      for (int i = 0; i < kBands; ++i)
        if (score[i] < 0.15) b.tcasVSColors[i] = kRed;
    }
    // No green range can be formed: the RA ends at once.
    if (std::all_of(b.tcasVSColors, b.tcasVSColors + kBands, [](uint8_t c) { return c == kRed; })) state = 0;

    // The band whose shown range (500 i - 5000 up to 500 i - 4500) holds own
    // vertical speed. Adding a further half band, as rounding to the trial
    // speeds would, put a speed of -100 ft/min into the band shown from 0 to
    // +500 and missed a red band the needle stands in.
    const int own_band = std::clamp(static_cast<int>(std::floor((own.vs_fpm + 5000.0) / 500.0)), 0, kBands - 1);
    own_vs_in_red_ = b.tcasVSColors[own_band] == kRed ? 1 : 0;

    // The cheapest band to fly to: small change of vertical speed, good
    // separation, and no steep climbs.
    int best = -1;
    double best_cost = 0.0;
    for (int i = 0; i < kBands; ++i) {
      if (b.tcasVSColors[i] == kRed) continue;
      const double w = (i - 10) * 500.0 + 250.0;
      const double cost = Clamp01(std::fabs(own.vs_fpm - w) / 5000.0 * 0.7) + Clamp01(1.0 - score[i]) +
                          Clamp01((w - 2000.0) / 3000.0);
      if (best < 0 || cost < best_cost) {
        best = i;
        best_cost = cost;
      }
    }
    if (best >= 0) {
      int lower = best;
      while (lower > 0 && b.tcasVSColors[lower - 1] != kRed) --lower;
      int upper = best;
      while (upper < kBands - 1 && b.tcasVSColors[upper + 1] != kRed) ++upper;
      green_lower_ = lower;
      green_upper_ = upper;
      if (ra_hold_ == 0) {
        for (int i = lower; i <= upper; ++i) b.tcasVSColors[i] = kGreen;
        target_vs_fpm_ = ((500.0 * lower - 5000.0) + (500.0 * upper - 4500.0)) / 2.0;
      }
    }

    if (green_lower_ >= 0 && green_upper_ >= 0) {
      if (own_vs_in_red_ == 1) {
        if ((target_vs_fpm_ > own.vs_fpm && highest_alt > own.alt_ft) ||
            (target_vs_fpm_ < own.vs_fpm && own.alt_ft > lowest_alt)) {
          crossing_ = 1;
        }
      } else if (std::fabs(own.vs_fpm - lowest_vs) > 2500.0) {
        crossing_ = 1;
      }
    }

    if (state != previous_cycle_state_ || own_vs_in_red_ == 1) {
      std::memcpy(saved_colors_, b.tcasVSColors, sizeof saved_colors_);
      saved_target_vs_fpm_ = target_vs_fpm_;
    } else {
      std::memcpy(b.tcasVSColors, saved_colors_, sizeof saved_colors_);
      target_vs_fpm_ = saved_target_vs_fpm_;
    }
  }

  previous_cycle_state_ = state;
  if ((b.TCAS_inhibit_flags & 4) != 0 && state == 2 && own_vs_in_red_ == 1 && target_vs_fpm_ > own.vs_fpm) state = 0;
  if ((b.TCAS_inhibit_flags & 2) != 0) state = 0;
  for (int r = 0; r < count; ++r) traffic[r].threat = std::min<uint8_t>(traffic[r].threat, state + 1);
  // A new RA stands for ten cycles, its bands unchanged meanwhile.
  if (ra_hold_ == 0 && state == 2) ra_hold_ = kRaHoldCycles;
  b.TCAS_advisory_state = state;
}

void CTCASSystem::UpdateAdvisoryCallout() {
  TCASSystemData& b = *block_;
  const uint8_t state = b.TCAS_advisory_state;
  const double own_vs = in_.own.vs_fpm;
  const double target = target_vs_fpm_;
  uint8_t code = 0;
  if (state != callout_previous_state_) {
    if (state == 1) {
      code = 16;
    } else if (state == 0 && callout_previous_state_ == 2) {
      code = 2;
    } else if (state == 2) {
      if (own_vs_in_red_ == 1) {
        code = target > own_vs ? (crossing_ ? 11 : 3) : (crossing_ ? 12 : 5);
      } else {
        code = crossing_ ? 13 : 10;
      }
    }
  } else if (callout_previous_in_red_ == 0 && own_vs_in_red_ == 1) {
    // Own vertical speed has entered a red band: a corrective message.
    if (std::fabs(target - own_vs) <= 500.0) {
      code = 1;
    } else if (target > 0.0) {
      code = callout_previous_sense_ < 0 ? 4 : 7;
    } else if (target < 0.0) {
      code = callout_previous_sense_ > 0 ? 6 : 8;
    }
  }
  if (code != 0) SetAuralCode(b.TCAS_aural_code, code);
  const uint8_t pending = std::atomic_ref<uint8_t>(b.TCAS_aural_code).load(std::memory_order_relaxed);
  if ((b.TCAS_inhibit_flags & 1) != 0 && pending == 7) SetAuralCode(b.TCAS_aural_code, 0);
  if ((b.TCAS_inhibit_flags & 2) != 0) SetAuralCode(b.TCAS_aural_code, 0);

  callout_previous_state_ = state;
  callout_previous_in_red_ = own_vs_in_red_;
  callout_previous_sense_ = target > own_vs + 500.0 ? 1 : (target < own_vs - 500.0 ? -1 : 0);
}

TCASTrafficRecord CTCASSystem::CreateScenarioIntruder(uint32_t id, double distance_offset_nm, double altitude_offset_ft,
                                                      double vs_fpm, double gs_kt, double relative_heading_rad) {
  const TCASOwnAircraft& own = in_.own;
  const double t_s = scenario_timer_s_;
  const int k = static_cast<int>(std::min<uint32_t>(id >= kTrainingIdBase ? id - kTrainingIdBase : 0, 2));

  const TCASLatLon meeting =
      GreatCircleDestination(own.lat_rad, own.lon_rad, own.heading_rad, t_s / 3600.0 * own.gs_kt + distance_offset_nm);
  double meeting_alt_ft;
  if (block_->TCAS_advisory_state == 0 || frozen_climb_fpm_[k] == 0.0) {
    const double climb_fpm = -60.0 * own.down_velocity_fps;
    meeting_alt_ft = climb_fpm * t_s / 60.0 + own.alt_ft;
    frozen_climb_fpm_[k] = climb_fpm;
    frozen_meeting_alt_ft_[k] = meeting_alt_ft;
  } else {
    meeting_alt_ft = t_s / 60.0 * frozen_climb_fpm_[k] + frozen_meeting_alt_ft_[k];
  }
  meeting_alt_ft = std::max(meeting_alt_ft, own.terrain_ft);

  // Relative heading 0 is head-on.
  const double heading = WrapTwoPi(own.heading_rad + relative_heading_rad + kPi);
  const TCASLatLon start =
      GreatCircleDestination(meeting.lat_rad, meeting.lon_rad, WrapTwoPi(heading + kPi), t_s / 3600.0 * gs_kt);
  const double alt_ft = std::max(-vs_fpm * t_s / 60.0 + meeting_alt_ft + altitude_offset_ft, own.terrain_ft);

  TCASTrafficRecord r{};
  r.lat = static_cast<float>(start.lat_rad);
  r.lon = static_cast<float>(start.lon_rad);
  r.alt = static_cast<float>(alt_ft);
  r.heading = static_cast<float>(heading);
  r.id = id;
  r.gs = SaturatingCast<int16_t>(gs_kt);
  r.vs = SaturatingCast<int16_t>(vs_fpm);
  r.threat = 0;
  return r;
}

void CTCASSystem::RunTrainingScenario() {
  TCASSystemData& b = *block_;
  const uint8_t scenario = b.TCASScenarioInput;
  if (scenario == 0) return;
  if (scenario > 7) {
    // Not a scenario of this unit: back to idle.
    b.TCASScenarioInput = 0;
    scenario_timer_s_ = kScenarioStart_s;
    return;
  }
  static constexpr ScenarioIntruder kScenarios[][2] = {
      {{0, 6.0, 700.0, 0.0, 450.0, 90.0}, {}},
      {{0, 3.0, 1200.0, 0.0, 450.0, 11.0}, {1, 3.0, -1200.0, 0.0, 450.0, 60.0}},
      {{0, 0.0, -150.0, 1000.0, 450.0, 0.0}, {}},
      {{0, 0.0, 300.0, 0.0, 450.0, 25.0}, {1, 0.0, -820.0, 0.0, 450.0, -35.0}},
      {{0, 0.5, 150.0, 0.0, 450.0, 90.0}, {}},
      {{0, 0.5, 0.0, 1000.0, 450.0, 90.0}, {}},
      {{0, 2.25, 100.0, 0.0, 220.0, 5.0}, {}},
  };
  // The host traffic is set aside for the cycle; samples refill the table
  // and the next cycle clears it again. So the table is empty here and the
  // at most two intruders always fit; the table's own limit stays in
  // AddTrafficRecord all the same.
  b.tcasTrafficCount = 0;
  ScenarioIntruder intruders[2] = {kScenarios[scenario - 1][0], kScenarios[scenario - 1][1]};
  // Scenario 7's intruder turns into a descent once the meeting time has passed.
  if (scenario == 7 && scenario_timer_s_ <= 0.0) intruders[0] = {0, 2.25, 100.0, -2300.0, 220.0, -5.0};
  for (const ScenarioIntruder& s : intruders) {
    if (s.gs_kt == 0.0) continue;  // no second intruder
    AddTrafficRecord(CreateScenarioIntruder(kTrainingIdBase + s.id_offset, s.distance_nm, s.altitude_ft, s.vs_fpm,
                                            s.gs_kt, s.relative_heading_deg * kRadPerDeg));
  }
  if (in_.is_reposition == 0) {
    scenario_timer_s_ -= kCycle_s;
    if (scenario_timer_s_ < kScenarioEnd_s) {
      scenario_timer_s_ = kScenarioStart_s;
      b.TCASScenarioInput = 0;
    }
  }
}
