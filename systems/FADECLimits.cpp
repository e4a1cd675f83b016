#include "systems/FADECLimits.h"

#include <cmath>

#include "systems/FADECRatings.h"

namespace fadec {
namespace {

constexpr double kTakeOffNhLimitPct = 100.0;
constexpr double kTakeOffIttLimitDegc = 880.0;
constexpr double kPropDeiceOilTempMinDegc = 55.0;
constexpr double kNTOPLimitPct = 100.5;
constexpr double kBandMaxIasKt = 170.0;

}  // namespace

void UpdateLimits(FADEC_engines_type_limit& limits, uint8_t rating_mode, double sat_degc, bool is_prop_deice_on,
                  const LookupCurve& Nh_limit_curve, const LookupCurve& ITT_limit_curve) {
  const bool is_take_off = rating_mode == kRatingMTOP || rating_mode == kRatingMCP;
  if (is_take_off) {
    limits.Nh_limit = kTakeOffNhLimitPct;
    limits.ITT_limit = kTakeOffIttLimitDegc;
  } else if (std::isfinite(sat_degc)) {
    limits.Nh_limit = Nh_limit_curve.Evaluate(sat_degc);
    limits.ITT_limit = ITT_limit_curve.Evaluate(sat_degc);
  }
  limits.oil_temp_min = is_prop_deice_on ? kPropDeiceOilTempMinDegc : 0.0;
  limits.NTOP_limit = kNTOPLimitPct;
}

uint8_t NextTemperatureBand(uint8_t band, double t, double ias_kt) {
  if (ias_kt > kBandMaxIasKt) return 0;
  // The thresholds are those of an engine temperature, but the band is kept
  // on the static air temperature as it always was; nothing reads the band.
  switch (band) {
    case 0: return t > 95 ? 1 : 0;
    case 1: return t > 98 ? 2 : (t < 85 ? 0 : 1);
    case 2: return t > 102 ? 3 : (t < 89 ? 1 : 2);
    case 3: return t < 93 ? 2 : 3;
    default: return band;
  }
}

}  // namespace fadec
