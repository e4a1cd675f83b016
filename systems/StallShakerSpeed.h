#pragma once
#include <cstdint>

#include "framework/LookupCurves.h"

// Stall reference speeds [kt] against gross weight [lb], one curve per flap
// band; held at the end values outside 44000..64000 lb.
#define KVZ_STALL_REF_WEIGHTS {44000, 48000, 52000, 54000, 56000, 58000, 62000, 64000}
inline constexpr LookupCurve kStallRefFlapsUp = {KVZ_STALL_REF_WEIGHTS, {130, 135, 141, 143, 146, 149, 154, 157}};
inline constexpr LookupCurve kStallRefFlaps5 = {KVZ_STALL_REF_WEIGHTS, {119, 125, 130, 132, 135, 137, 142, 144}};
inline constexpr LookupCurve kStallRefFlaps10 = {KVZ_STALL_REF_WEIGHTS, {111, 116, 121, 123, 126, 128, 132, 134}};
inline constexpr LookupCurve kStallRefFlaps15 = {KVZ_STALL_REF_WEIGHTS, {106, 111, 115, 118, 120, 122, 126, 128}};
inline constexpr LookupCurve kStallRefFlaps35 = {KVZ_STALL_REF_WEIGHTS, {101, 106, 110, 112, 114, 116, 120, 122}};
// Past 37 degrees the reference no longer depends on weight.
inline constexpr LookupCurve kStallRefFlapsFull = {KVZ_STALL_REF_WEIGHTS, {120, 120, 120, 120, 120, 120, 120, 120}};
#undef KVZ_STALL_REF_WEIGHTS

// The curve of the flap band: below 2.5, 7.5, 12.5, 22.5 and 37 degrees, then
// 37 and above.
const LookupCurve& StallReferenceCurve(uint8_t flap_angle_dgr);

// Shaker speed [kt]: the reference (+20 kt with the reference-speed increment)
// over 1.23, plus 5 kt, plus 5 kt less up to 5 kt of engine torque margin.
double ShakerSpeed_kt(uint8_t flap_angle_dgr, double weight_lbs, bool has_ref_speed_increment,
                      double torque1_pct, double torque2_pct);
