#pragma once
#include <cstdint>

#include "blocks/FADECSystemData.h"
#include "framework/LookupCurves.h"

// The limits the engine display draws and the fuel demand is capped by, and
// the temperature band, for one engine's FADEC.
namespace fadec {

// Limits of the rating mode at the static air temperature `sat_degc`: the
// take-off and continuous ratings have fixed limits, the others follow the
// block's limit curves. Without a temperature the limits stay.
void UpdateLimits(FADEC_engines_type_limit& limits, uint8_t rating_mode, double sat_degc, bool is_prop_deice_on,
                  const LookupCurve& Nh_limit_curve, const LookupCurve& ITT_limit_curve);

// One step of the four-state temperature band 0..3 with hysteresis; 0 above
// 170 kt.
uint8_t NextTemperatureBand(uint8_t band, double temperature_degc, double ias_kt);

}  // namespace fadec
