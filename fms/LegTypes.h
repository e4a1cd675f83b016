#pragma once
#include <cstdint>

// Classification of a plan entry's two-letter ARINC 424 leg code into the
// shape of its path and the way the leg ends.
enum LegPathKind : uint8_t {
  kPathNone = 0,
  kPathInitialFix = 1,
  kPathArc = 2,
  kPathCourse = 3,
  kPathHeading = 4,
  kPathHold = 6,
  kPathProcedureTurn = 7,
  kPathTrackToFix = 8,
  kPathDirectToFix = 10,
  kPathFromFix = 11,
};

enum LegTermination : uint8_t {
  kEndNone = 0,
  kEndAltitude = 2,
  kEndFix = 3,
  kEndRadial = 4,
  kEndDmeDistance = 5,
  kEndManual = 6,
  kEndDistanceFromFix = 7,
  kEndIntercept = 8,
};

// Only the first two characters count, case-sensitively; null, a code shorter
// than two characters or an unknown code gives 0.
uint8_t GetLegPathKind(const char* code);
uint8_t GetLegTerminationKind(const char* code);
