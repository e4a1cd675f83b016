#pragma once
#include "blocks/FADECSystemData.h"

// Control modes and governor references of one engine's FADEC, from the
// condition-lever position and the power-lever angle. Recomputed from scratch
// on every powered pass; only the feather timer carries over.
namespace fadec {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kAirFlightIdleDgr = 33.5;  // lowest effective lever angle in the air
inline constexpr double kReverseEndDgr = 18.5;     // reverse range ends here
inline constexpr int32_t kFeatherPasses = 160;
inline constexpr double kPass_s = 0.032;  // one FADEC pass
// Engine-model power at 100 % torque [ft*lbf/s]: the real engine's on the
// module's torque scale, a sixth of its shaft power of about 5070 shp.
inline constexpr double kFullTorquePower = 450000.0;

// Modes, fuel and blade governing, under-speed flags and the torque target,
// propeller speed and blade-angle references of one pass, before the rating.
// `is_blade_parked` carries the low propeller-speed park from pass to pass
// (true at start).
void SelectModesAndReferences(FADEC_engines_type& e, const LookupCurve& trq_target_curve,
                              const LookupCurve& Np_ref_curve, bool is_on_ground, bool& is_blade_parked);

// After the rating: propeller under-speed protection waits out the feather
// timer, which then counts down.
void UpdateUnderSpeedProtection(FADEC_engines_type& e);

}  // namespace fadec
