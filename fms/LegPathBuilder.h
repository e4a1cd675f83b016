#pragma once
#include <cstdint>

#include "blocks/FMCUnitType.h"
#include "fms/HoldPattern.h"
#include "framework/GreatCircle.h"

// Turns a unit's flight plan into its chain of path chunks: straight
// great-circle segments and arcs, built entry by entry from the entries' leg
// codes. Each entry is built with the one before it, and may move the end of
// the chunk built just before it (an intercept leg ends where the next leg's
// path is met), so the entries of one path are always built in order.

// What the builder reads of other blocks, gathered once per rebuild.
// Non-finite values are replaced by 0 when gathered.
struct LegPathInputs {
  GeoPosition present_position{};  // the unit's FMS position, radians
  double mag_var_rad = 0.0;         // at the aircraft, east positive (true = magnetic + variation)
  double drift_angle_rad = 0.0;     // ground track minus true heading
  double ground_speed_kt = 0.0;
  double vertical_speed_fpm = 0.0;  // the unit's side
  double altitude_ft = 0.0;         // the unit's side
  bool weight_on_wheels = false;
  HoldSpeeds hold_speeds;           // size the holding patterns
};

// A unit's memory of what its path was last built from.
struct PathRebuildState {
  int32_t lastPathKey = 0;             // sum of the ids of the two path entries and the next plan entry
  uint16_t lastRepositionCommand = 0;  // the flight-dynamics reposition command seen last
  uint8_t pathRebuilt = 0;             // set on a rebuild; taken and cleared by the predictions
  HoldBuildState hold;                 // the holds built into the path
};

// Builds one entry into chunks from chunkIndex on and returns how many were
// written (0 for a null entry, or an index outside the chunk list). It fills
// each chunk's length and course, writes the entry's computed end position
// and may write the previous entry's; a previous entry whose fix is "(PPOS)"
// gets the present position as its fix. A hold entry writes its whole
// pattern, with the unit's hold state.
uint16_t BuildLegPath(FMCUnitType& unit, const LegPathInputs& inputs, tFMS_waypoint* previousEntry,
                      tFMS_waypoint* entry, uint16_t chunkIndex, HoldBuildState& hold);

// Rebuilds the unit's chunk list from the leg being flown and the plan
// entries after it, when something it was built from changed: a rebuild
// request (cleared here), another leg or next entry, an edited plan, or the
// end of a reposition (a reposition command returning to 0).
void RebuildPath(FMCUnitType& unit, const LegPathInputs& inputs, uint8_t reposition_command, PathRebuildState& state);

// Where the great circle leaving `start` on a true course meets the circle of
// radius_nm about `centre`. The along-track distances (nm, negative behind the
// start) tell the two points apart: far_point lies further along the course.
struct CourseCircleCrossing {
  bool found = false;
  GeoPosition far_point{-1.0, -1.0};
  GeoPosition near_point{-1.0, -1.0};
  double far_along_nm = 0.0;
  double near_along_nm = 0.0;
};
CourseCircleCrossing IntersectCourseCircle(GeoPosition start, double course_rad, GeoPosition centre,
                                           double radius_nm);
