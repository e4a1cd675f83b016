#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "blocks/FADECSystemData.h"
#include "framework/LookupCurves.h"

// Engine ratings of one engine's FADEC: the rating mode from the condition
// lever and the crew's requests, and the rating's torque percent from tables
// of static air temperature, altitude and, for cruise, aircraft weight.
namespace fadec {

enum EngineRatingMode : uint8_t {
  kRatingNone = 0,
  kRatingMTOP = 1,
  kRatingMCP = 2,
  kRatingNTOP = 3,
  kRatingRDCTOP = 4,
  kRatingMCL = 5,
  kRatingMCR = 6,
};

// Rating torque percent by altitude [ft], one row per temperature (or per
// weight band and ISA deviation for cruise).
struct RatingTablesType {
  LookupCurve MTOP[10];  // static air temperature -40, -30 .. +50 degrees C
  LookupCurve MTOP_temperature_limit;  // altitude -> highest static air temperature [degC]
  LookupCurve TOP[10];   // NTOP and RDC TOP, temperatures as MTOP
  LookupCurve TOP_temperature_limit;
  LookupCurve MCP[3];    // static air temperature -50, -5, +40 degrees C
  LookupCurve MCL[3];    // ISA deviation -20, 0, +20 degrees C
  LookupCurve MCR[9];    // weight band + 3 x ISA row; bands 44100, 57320, 63930 lb
};
extern const RatingTablesType RatingTables;

// Altitude [ft] -> ISA temperature [degC].
inline constexpr LookupCurve IsaTemperatureCurve = {
    {0, 5000, 10000, 14000, 18000, 20000, 22000, 25000},
    {15, 5, -5, -13, -21, -25, -29, -35},
};

// The interpolation between neighbouring rows every rating table uses: the
// fractional row index `t` is held to 0..`top`, each row is read at the
// altitude, and 0.49 is added to the blend.
double InterpolateRatingRows(std::span<const LookupCurve> rows, double t, double top, double altitude_ft);

// What the rating percent depends on besides the mode.
struct RatingConditions {
  double sat_degc;
  double altitude_ft;
  double weight_lbs;
  bool is_deice_on;  // propeller or manual boot de-ice: one percent more in NTOP
};

// The rating torque percent of `mode`; no value for a mode that leaves the
// percent as it is (and for conditions that are not numbers).
// RDC TOP takes `applied_reduction_step` off its percent.
std::optional<int8_t> RatingPercent(uint8_t mode, const RatingConditions& c, uint8_t applied_reduction_step = 0);

// The next RDC TOP reduction step: 0 -> 1 -> 3 .. -> 13, then held.
uint8_t NextReductionStep(uint8_t step);

// Per engine, the rating state the FADEC object keeps between passes.
struct EngineRatingState {
  uint16_t mtopTimer = 0;              // passes in MTOP with both levers below 60 degrees
  int32_t reducedNpLandingCount = 0;   // passes since the reduced-NP-landing latch was set
  uint8_t reductionDelay = 0;          // passes the applied step has lagged the requested one
  uint8_t appliedReductionStep = 0;    // the reduction applied to the RDC TOP percent
};

// What the rating mode selection reads besides this engine's record.
struct RatingModeInputs {
  const FADEC_engines_type& other;  // the other engine's record
  double other_excess_torque;       // the other engine's propeller excess torque
  uint16_t af_test_counter;         // the propeller control's autofeather test countdown
  bool is_on_ground;
};

// The rating mode of one pass, with the crew's request consumed, the
// reduction step, the reduced-NP-landing latch and the MTOP time-out.
void SelectRatingMode(FADEC_engines_type& e, EngineRatingState& state, const RatingModeInputs& in);

// The rating percent and the torque bug that follow the mode.
void UpdateRatingPercent(FADEC_engines_type& e, const EngineRatingState& state, const RatingConditions& c,
                         uint16_t af_test_counter);

}  // namespace fadec
