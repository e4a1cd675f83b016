#pragma once
#include <cstdint>

#include "blocks/FMCUnitType.h"

// The racetrack of a hold entry ("HA", "HF", "HM"): the chunks that bring the
// aircraft from where it arrives to the fix by the direct, teardrop or
// parallel entry, then one circuit (turn, outbound leg, turn, inbound leg).
// The navigation step flies the circuit again by stepping back from the
// inbound leg, which carries ChunkHoldLoop, to the first turn.

// The standard hold entries.
enum HoldEntryKind : uint8_t {
  kHoldEntryDirect = 1,
  kHoldEntryTeardrop = 2,
  kHoldEntryParallel = 3,
};

// A unit's memory of the hold it builds, kept between builds so that the
// entry flown does not change once the aircraft is near the fix.
struct HoldBuildState {
  static constexpr uint8_t kChooseAgain = 0xFF;
  uint8_t holdEntry = 0;        // 0 none chosen, a HoldEntryKind, or kChooseAgain
  double holdLegLength = 0.0;   // nm, from the leg time; 0 = compute again
  double holdTurnSpeed = 0.0;   // kt, sizes the turns
};

// Speeds the hold geometry is sized by.
struct HoldSpeeds {
  double true_airspeed_kt = 0.0;        // the unit's sensor data
  double calibrated_airspeed_kt = 0.0;  // the flight-dynamics block
};

// The entry an aircraft arriving on arrival_course_deg uses for a hold with
// that inbound course (both magnetic, degrees) and turn direction (1 left,
// anything else right).
uint8_t SelectHoldEntry(double inbound_course_deg, double arrival_course_deg, int turn_direction);

// Writes the hold's chunks from firstChunk on: 5 (direct), 8 (teardrop) or
// 9 (parallel); 0 and nothing written for a null entry or a first index above
// 191. Course in degrees magnetic, magVar in degrees east, leg time in hours,
// leg distance in nm (0: from the leg time).
uint16_t BuildHoldPattern(FMCUnitType& unit, HoldBuildState& state, const HoldSpeeds& speeds, double fixLat,
                          double fixLon, double inboundCourse, uint8_t turnDirection, double legDistance,
                          double legTime, double approachLat, double approachLon, const tFMS_waypoint* entry,
                          double magVar, uint16_t firstChunk);
