/*
 * Chooses one engine's rating mode once per pass and turns it into the torque percent and torque
 * bug. Mode selection starts from the mode stored on the last pass and lets lever changes, crew
 * requests, tests and time-outs override it in turn. The percent step then reads that mode and the
 * applied reduction step, so it has to run after the selection in the same pass. Percents come
 * from tables blended between neighbouring temperature or ISA rows, each row read at the altitude.
 */
#include "systems/FADECRatings.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace fadec {
namespace {

// Pairs one row's eight percents with its altitude breakpoints. The ratings use different altitude
// arrays, and a row given the wrong one still compiles but has its percents at the wrong heights.
constexpr LookupCurve Row(double y0, double y1, double y2, double y3, double y4, double y5, double y6, double y7,
                          const double (&x)[8]) {
  return LookupCurve{{x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]}, {y0, y1, y2, y3, y4, y5, y6, y7}};
}

constexpr double kTakeOffAltitudes_ft[8] = {0, 1000, 2000, 3000, 4000, 6000, 8000, 10000};
constexpr double kMcpAltitudes_ft[8] = {0, 4000, 8000, 12000, 16000, 20000, 23000, 25000};
constexpr double kMclAltitudes_ft[8] = {0, 5000, 10000, 14000, 18000, 20000, 22000, 25000};
constexpr double kMcrAltitudes_ft[8] = {4000, 8000, 12000, 16000, 20000, 22000, 24000, 25000};

// The top must lie at or just above the last row's index. Nine would do for ten rows; the small
// excess is absorbed by the index and weight clamps in BlendRows.
constexpr double kRowIndexTop = 9.05;   // ten-row tables
constexpr double kRowIndexTop3 = 2.05;  // three-row tables
// Together with the 0.5 in Rounded this rounds almost any fraction up while whole table values
// stay: 86.3 becomes 87.29 and gives 87, but 86 becomes 86.99 and gives 86.
constexpr double kRowRounding = 0.49;

constexpr double kMtopCap = 100.0;
constexpr double kMcpCap = 100.0;
constexpr double kTopCap = 90.0;
// The cap is applied before rounding, so a capped climb rating comes out as 91, not 90.
constexpr double kMclCap = 90.7;
constexpr double kMcrCap = 90.0;
constexpr int8_t kAutofeatherTestPercent = 90;

constexpr double kMcrBand0_lbs = 44100.0;
constexpr double kMcrBand1_lbs = 57320.0;
constexpr double kMcrBand2_lbs = 63930.0;

constexpr uint8_t kMaxReductionStepBase = 12;
constexpr uint8_t kReductionDelayPasses = 16;

constexpr double kRatingLeverDgr = 60.0;
constexpr double kReducedNpLeverLowDgr = 30.0;
constexpr int32_t kReducedNpLandingPasses = 420;
constexpr double kReducedNpMinNhPct = 45.0;
constexpr double kOtherEngineOilLowPsi = 50.0;
constexpr double kOtherEngineOilHighPsi = 60.0;
constexpr double kOtherEngineExcessTorque = 1000.0;
constexpr uint16_t kMtopTimeoutPasses = 160;
// Phases of the autofeather test countdown.
constexpr uint16_t kAfTestNtopFirst = 161, kAfTestNtopLast = 1183;
// A countdown of exactly 160 is in neither phase: it no longer forces NTOP, and it still holds the
// MTOP timer at zero.
constexpr uint16_t kAfTestIdleBelow = 160;

// Neighbouring rows and the weight of the upper one.
struct RowBlend {
  int i0, i1;
  double w;
};

// For t = 3.4 this gives rows 3 and 4 with weight 0.4 for row 4. Below the first row or past the
// last one both indexes meet on the end row, so nothing is extrapolated. A NaN index reads row 0.
RowBlend BlendRows(double t, double top, int row_count) {
  if (!(t == t)) t = 0.0;
  const double lo = std::clamp(t, 0.0, top);
  const double hi = std::clamp(t + 1.0, 0.0, top);
  const int last = row_count - 1;
  const int i0 = std::min(static_cast<int>(lo), last);
  const int i1 = std::min(static_cast<int>(hi), last);
  return {i0, i1, std::clamp(1.0 - (i1 - lo), 0.0, 1.0)};
}

uint8_t TakeOffOrContinuous(uint8_t bleed_mode) { return bleed_mode < 2 ? kRatingMTOP : kRatingMCP; }

// One ISA row of the cruise table, blended over the weight bands.
double CruiseRowAtWeight(int isa_row, double weight_lbs, double altitude_ft) {
  // Each ISA row owns three consecutive curves, lightest weight band first, so the cruise table's
  // order must match this index.
  const LookupCurve* bands = &RatingTables.MCR[3 * isa_row];
  const auto at = [&](int band) { return bands[band].Evaluate(altitude_ft); };
  double m;
  if (weight_lbs <= kMcrBand0_lbs) {
    m = at(0);
  } else if (weight_lbs <= kMcrBand1_lbs) {
    // Halfway between the bands, at 50710 lb, w is 6610 / 13220 = 0.5 and both curves count
    // equally.
    const double w = (weight_lbs - kMcrBand0_lbs) / (kMcrBand1_lbs - kMcrBand0_lbs);
    m = (1 - w) * at(0) + w * at(1);
  } else if (weight_lbs <= kMcrBand2_lbs) {
    const double w = (weight_lbs - kMcrBand1_lbs) / (kMcrBand2_lbs - kMcrBand1_lbs);
    m = (1 - w) * at(1) + w * at(2);
  } else {
    m = at(2);
  }
  // The cap has to act here, before the ISA rows are blended. At 16000 ft and ISA -10 the rows 95
  // and 84 become 90 and 84.49, which blend to 87; capped only afterwards they would give 90.
  return std::clamp(m + kRowRounding, 0.0, kMcrCap);
}

// Above a rating's corner temperature the engine is no longer flat-rated:
// what it can give falls with the temperature as the take-off rows do. A
// rating of 0 there would leave the torque to the bare lever curve, above
// every rating.
double HotDayLapse(double sat_degc, double corner_degc, double altitude_ft) {
  // The corner temperature goes through the same row index as the actual one, so the ratio is 1 at
  // the corner and does not jump there. Past +50 degrees the index is held, and the lapse falls no
  // further.
  const double at_corner =
      InterpolateRatingRows(RatingTables.TOP, (corner_degc + 40.0) / 10.0, kRowIndexTop, altitude_ft);
  const double hot = InterpolateRatingRows(RatingTables.TOP, (sat_degc + 40.0) / 10.0, kRowIndexTop, altitude_ft);
  return at_corner > 0.0 ? std::min(hot / at_corner, 1.0) : 0.0;
}

int8_t Rounded(double r, double cap) { return static_cast<int8_t>(std::floor(std::clamp(r, 0.0, cap) + 0.5)); }

}  // namespace

// Row order is fixed by the index formulas in RatingPercent, coldest row first. The zeros in the
// two hottest MTOP rows lie beyond the MTOP temperature limit and get no weight there: at 8000 ft
// the limit is 30 degrees, which is row 7, while the zeros start in row 8.
const RatingTablesType RatingTables = {
    {
        Row(100, 100, 100, 100, 100, 100, 100, 100, kTakeOffAltitudes_ft),
        Row(100, 100, 100, 100, 100, 100, 100, 100, kTakeOffAltitudes_ft),
        Row(100, 100, 100, 100, 100, 100, 100, 100, kTakeOffAltitudes_ft),
        Row(100, 100, 100, 100, 100, 100, 100, 100, kTakeOffAltitudes_ft),
        Row(100, 100, 100, 100, 100, 100, 100, 95, kTakeOffAltitudes_ft),
        Row(100, 100, 100, 100, 100, 100, 96, 88, kTakeOffAltitudes_ft),
        Row(100, 100, 100, 100, 100, 96, 88, 81, kTakeOffAltitudes_ft),
        Row(100, 100, 100, 98, 94, 86, 79, 73, kTakeOffAltitudes_ft),
        Row(99, 95, 91, 87, 83, 75, 0, 0, kTakeOffAltitudes_ft),
        Row(87, 87, 0, 0, 0, 0, 0, 0, kTakeOffAltitudes_ft),
    },
    Row(50, 40, 40, 40, 40, 30, 30, 30, kTakeOffAltitudes_ft),
    {
        Row(90, 90, 90, 90, 90, 90, 90, 90, kTakeOffAltitudes_ft),
        Row(90, 90, 90, 90, 90, 90, 90, 90, kTakeOffAltitudes_ft),
        Row(90, 90, 90, 90, 90, 90, 90, 90, kTakeOffAltitudes_ft),
        Row(90, 90, 90, 90, 90, 90, 90, 90, kTakeOffAltitudes_ft),
        Row(90, 90, 90, 90, 90, 90, 90, 86, kTakeOffAltitudes_ft),
        Row(90, 90, 90, 90, 90, 90, 87, 80, kTakeOffAltitudes_ft),
        Row(90, 90, 90, 90, 90, 87, 80, 74, kTakeOffAltitudes_ft),
        Row(90, 90, 90, 89, 85, 78, 72, 66, kTakeOffAltitudes_ft),
        Row(90, 87, 83, 79, 76, 68, 64, 58, kTakeOffAltitudes_ft),
        Row(79, 79, 76, 69, 67, 60, 56, 50, kTakeOffAltitudes_ft),
    },
    Row(50, 40, 40, 40, 40, 30, 30, 30, kTakeOffAltitudes_ft),
    {
        // The cells above 100 are kept as the engine data give them: the cap
        // of 100 on the continuous rating hides them.
        Row(100, 100, 138, 111.75, 94, 79, 69, 63, kMcpAltitudes_ft),
        Row(100, 116, 98, 82, 69, 57, 49, 44, kMcpAltitudes_ft),
        Row(94, 78, 66, 54, 47.5, 38.5, 33, 28.8, kMcpAltitudes_ft),
    },
    {
        Row(90.7, 90.7, 94.5, 94.5, 86.9, 81.2, 75.2, 67.4, kMclAltitudes_ft),
        Row(90.9, 90.7, 95, 86.4, 77.1, 72.2, 66.9, 59.7, kMclAltitudes_ft),
        Row(90.5, 83.3, 76.8, 70.6, 63.7, 60.4, 56.7, 51.5, kMclAltitudes_ft),
    },
    {
        // The 95 at 16000 ft of the coldest rows stands out of its row; it is
        // kept as given, since the cruise rows are held to 90 before use.
        Row(90, 90, 90, 95, 85, 80, 75, 73, kMcrAltitudes_ft),
        Row(90, 90, 90, 95, 85, 80, 75, 73, kMcrAltitudes_ft),
        Row(90, 90, 90, 95, 85, 80, 75, 73, kMcrAltitudes_ft),
        Row(90, 90, 90, 84, 76, 72, 68, 65, kMcrAltitudes_ft),
        Row(90, 90, 90, 84, 75, 71, 68, 64, kMcrAltitudes_ft),
        Row(90, 90, 90, 84, 75, 71, 68, 63, kMcrAltitudes_ft),
        Row(84, 80, 76, 70, 64, 60, 57, 55, kMcrAltitudes_ft),
        Row(84, 80, 76, 70, 64, 60, 57, 55, kMcrAltitudes_ft),
        Row(84, 80, 76, 70, 63, 59, 56, 54, kMcrAltitudes_ft),
    },
};

// The result already carries the rounding allowance, so callers must not add it again. `top` has
// to belong to the number of rows passed.
double InterpolateRatingRows(std::span<const LookupCurve> rows, double t, double top, double altitude_ft) {
  const RowBlend b = BlendRows(t, top, static_cast<int>(rows.size()));
  return (1 - b.w) * rows[b.i0].Evaluate(altitude_ft) + b.w * rows[b.i1].Evaluate(altitude_ft) + kRowRounding;
}

std::optional<int8_t> RatingPercent(uint8_t mode, const RatingConditions& c, uint8_t applied_reduction_step) {
  // Minus one is a real result that overwrites the stored percent, unlike the empty result below,
  // which lets the last percent stand.
  if (mode == kRatingNone) return int8_t{-1};
  if (mode > kRatingMCR || !std::isfinite(c.sat_degc) || !std::isfinite(c.altitude_ft)) return std::nullopt;
  const double T = c.sat_degc;
  const double A = c.altitude_ft;
  // Rows are 10 degrees apart from -40, so -5 degrees gives 3.5, midway between the -10 and 0
  // rows.
  const double take_off_row = (T + 40.0) / 10.0;
  switch (mode) {
    case kRatingMTOP: {
      const double limit_degc = RatingTables.MTOP_temperature_limit.Evaluate(A);
      if (T <= limit_degc)
        return Rounded(InterpolateRatingRows(RatingTables.MTOP, take_off_row, kRowIndexTop, A), kMtopCap);
      // Hotter than its corner the engine gives the torque of the corner,
      // lowered with the temperature as the take-off rows fall.
      const double at_limit = InterpolateRatingRows(RatingTables.MTOP, (limit_degc + 40.0) / 10.0, kRowIndexTop, A);
      // At 1000 ft the limit is 40 degrees. At 45 degrees the corner value is 95.49 and the lapse
      // 83.49 / 87.49, about 0.954, which gives 91 percent.
      return Rounded(at_limit * HotDayLapse(T, limit_degc, A), kMtopCap);
    }
    case kRatingMCP:
      return Rounded(InterpolateRatingRows(RatingTables.MCP, (T + 50.0) / 45.0, kRowIndexTop3, A), kMcpCap);
    case kRatingNTOP: {
      // Hotter than its corner the take-off rows go on falling with the
      // temperature; the engine has nothing left to give for the de-icing.
      double r = InterpolateRatingRows(RatingTables.TOP, take_off_row, kRowIndexTop, A);
      // The extra percent goes in before the cap, so it has no effect where the table already
      // gives 90.
      if (c.is_deice_on && T <= RatingTables.TOP_temperature_limit.Evaluate(A)) r += 1.0;
      return Rounded(r, kTopCap);
    }
    case kRatingRDCTOP: {
      const double r = InterpolateRatingRows(RatingTables.TOP, take_off_row, kRowIndexTop, A);
      // Rounding and capping come first, so the step removes whole percents from the NTOP value
      // without de-icing: 90 with a step of 13 gives 77.
      const int reduced = Rounded(r, kTopCap) - applied_reduction_step;
      return static_cast<int8_t>(reduced < 1 ? 0 : reduced);
    }
    case kRatingMCL: {
      // The row follows the deviation from ISA, not the temperature itself. At 10000 ft ISA is -5,
      // so +5 degrees is a deviation of 10 and gives row 1.5.
      const double isa_row = (T - IsaTemperatureCurve.Evaluate(A) + 20.0) / 20.0;
      return Rounded(InterpolateRatingRows(RatingTables.MCL, isa_row, kRowIndexTop3, A), kMclCap);
    }
    case kRatingMCR: {
      // Weight is tested only here, so a missing weight does not hold up the other ratings.
      if (!std::isfinite(c.weight_lbs)) return std::nullopt;
      const double m[3] = {CruiseRowAtWeight(0, c.weight_lbs, A), CruiseRowAtWeight(1, c.weight_lbs, A),
                           CruiseRowAtWeight(2, c.weight_lbs, A)};
      const double isa_row = (T - IsaTemperatureCurve.Evaluate(A) + 20.0) / 20.0;
      const RowBlend b = BlendRows(isa_row, kRowIndexTop3, 3);
      // The three row values already include the rounding allowance, so the blend adds none.
      return Rounded((1 - b.w) * m[b.i0] + b.w * m[b.i1], kMcrCap);
    }
    default:
      return std::nullopt;
  }
}

uint8_t NextReductionStep(uint8_t step) {
  // The limit is tested before the step is raised, so 11 still passes and becomes 13, the highest
  // step reached from 0.
  if (step >= kMaxReductionStepBase) return step;
  step = static_cast<uint8_t>(step + 2);
  // Only the first request meets an even number: 0 becomes 2 and is taken back to 1. From there
  // adding 2 keeps the step odd.
  return step % 2 == 0 ? static_cast<uint8_t>(step - 1) : step;
}

// The order of the blocks is the priority: a later one overwrites the mode an earlier one chose.
// The record keeps the previous pass's mode until the last line, so code in between must work on
// the local `mode`.
void SelectRatingMode(FADEC_engines_type& e, EngineRatingState& state, const RatingModeInputs& in) {
  const FADEC_engines_type& other = in.other;
  const uint8_t cl = e.CL_in_pos;
  uint8_t mode = e.engine_rating_mode;

  // The lever sets the mode only when it moves. Otherwise the stored mode carries on, which lets a
  // crew request outlast the pass that consumed it.
  if (e.CL_changed) {
    if (cl <= 1) mode = kRatingNone;
    else if (cl == 2) mode = kRatingMCR;
    else if (cl == 3) mode = kRatingMCL;
    else if (cl == 4) mode = kRatingNTOP;
  }
  if (e.reduced_Np_landing && cl >= 2) mode = kRatingNTOP;

  switch (e.engine_rating_mode_override_requested) {
    case 1:
      if (cl == 4) mode = TakeOffOrContinuous(e.bleed_mode);
      break;
    case 3:
      if (mode == kRatingRDCTOP && cl > 0) mode = kRatingNTOP;
      break;
    case 4:
      if (cl > 0 && (mode == kRatingNTOP || mode == kRatingRDCTOP)) mode = kRatingRDCTOP;
      // The step advances even if the mode did not become RDC TOP; the reset after the switch then
      // clears it again.
      e.rating_reduction_step = NextReductionStep(e.rating_reduction_step);
      break;
    case 5:
      if (cl == 2 || cl == 3) mode = kRatingMCL;
      break;
    case 6:
      if (cl == 2 || cl == 3) mode = kRatingMCR;
      break;
    case 7:
      // A toggle: a set latch is switched off; only a clear one is switched
      // on, or the request could never switch it off while the levers stay
      // where it was switched on.
      if (e.reduced_Np_landing) {
        mode = kRatingMCR;
        e.reduced_Np_landing = 0;
        e.CL_prev_pos = 0;  // the next pass sees a lever change
      } else if (e.PL_in_dgr > kReducedNpLeverLowDgr && e.PL_in_dgr < kRatingLeverDgr &&
                 other.PL_in_dgr > kReducedNpLeverLowDgr && other.PL_in_dgr < kRatingLeverDgr && cl == 2 &&
                 other.CL_in_pos == 2) {
        // NTOP is set here as well because the latch test above has already run for this pass.
        mode = kRatingNTOP;
        state.reducedNpLandingCount = 0;
        e.reduced_Np_landing = 1;
      }
      break;
    default:
      break;
  }
  // A request is used up even when its lever conditions were not met, so it cannot take effect
  // later when the levers move.
  e.engine_rating_mode_override_requested = 0;
  // Leaving RDC TOP drops the reduction, so the next request starts again from step 1.
  if (mode != kRatingRDCTOP) e.rating_reduction_step = 0;

  if (in.af_test_counter >= kAfTestNtopFirst && in.af_test_counter <= kAfTestNtopLast) mode = kRatingNTOP;
  // Uptrim comes after the autofeather test and so wins over its NTOP.
  if (e.uptrim) mode = TakeOffOrContinuous(e.bleed_mode);
  // With the other engine running normally there is nothing to make up for.
  if ((mode == kRatingMTOP || mode == kRatingMCP) && other.sensors.oil_press > kOtherEngineOilLowPsi &&
      other.sensors.oil_press < kOtherEngineOilHighPsi && in.other_excess_torque > kOtherEngineExcessTorque)
    mode = kRatingNTOP;
  // A stored MTOP has to follow a bleed selection made since. This works one way only: a stored
  // MCP is not raised back to MTOP here.
  if (mode == kRatingMTOP && cl == 4) mode = TakeOffOrContinuous(e.bleed_mode);

  if (in.af_test_counter < kAfTestIdleBelow && e.PL_in_dgr < kRatingLeverDgr && other.PL_in_dgr < kRatingLeverDgr &&
      mode == kRatingMTOP) {
    // The passes must be consecutive, since one pass outside the conditions restarts the count.
    // NTOP follows on the 161st, after about 5.2 s at 0.032 s a pass.
    ++state.mtopTimer;
  } else {
    state.mtopTimer = 0;
  }
  if (state.mtopTimer > kMtopTimeoutPasses) {
    state.mtopTimer = 0;
    mode = kRatingNTOP;
  }

  if (e.reduced_Np_landing) {
    // With the condition lever at 4 the time-out does not release the latch, so the count can run
    // on and is held at its maximum instead of overflowing.
    if (state.reducedNpLandingCount < INT32_MAX) ++state.reducedNpLandingCount;
    if ((state.reducedNpLandingCount > kReducedNpLandingPasses && cl < 4) || e.PL_in_dgr > kRatingLeverDgr ||
        in.is_on_ground || e.uptrim || e.sensors.Nh < kReducedNpMinNhPct) {
      e.reduced_Np_landing = 0;
      // This replaces whatever was chosen above, uptrim's mode included, for the rest of the pass.
      mode = kRatingNTOP;
      e.CL_prev_pos = 0;
    }
  } else {
    state.reducedNpLandingCount = 0;
  }

  if (e.rating_reduction_step == 0) {
    state.reductionDelay = 0;
    state.appliedReductionStep = 0;
  } else if (state.appliedReductionStep != e.rating_reduction_step) {
    // The wait is not restarted by a further request. Steps 1 and 3 requested within it are
    // applied together, from 0 straight to 3, on the 17th pass after the first.
    ++state.reductionDelay;
    if (state.reductionDelay > kReductionDelayPasses) {
      state.appliedReductionStep = e.rating_reduction_step;
      state.reductionDelay = 0;
    }
  }
  e.engine_rating_mode = mode;
}

// Call it after SelectRatingMode, which settles both the mode and the applied reduction step used
// here.
void UpdateRatingPercent(FADEC_engines_type& e, const EngineRatingState& state, const RatingConditions& c,
                         uint16_t af_test_counter) {
  if (const std::optional<int8_t> percent = RatingPercent(e.engine_rating_mode, c, state.appliedReductionStep))
    e.engine_rating_procent = *percent;
  // During the whole countdown NTOP shows a fixed 90, whatever temperature and altitude would
  // give.
  if (af_test_counter != 0 && e.engine_rating_mode == kRatingNTOP) e.engine_rating_procent = kAutofeatherTestPercent;
  // With no rating selected the bug takes the percent's -1 too.
  if (e.int_system_mode > 1) e.trq_bug = e.engine_rating_procent;
  else e.trq_bug = e.int_system_mode == 1 ? 0.0 : -1.0;
}

}  // namespace fadec
