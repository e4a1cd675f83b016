#pragma once
#include <cstdint>

// Flight-plan legs by their two-letter ARINC 424 path-terminator codes, and
// the kinds and flags of the path chunks they are built into.

// How a leg's path is flown. Values 5 and 9 do not occur.
enum class LegPathKind : uint8_t {
  None = 0,
  InitialFix = 1,
  Arc = 2,
  Course = 3,
  Heading = 4,
  Hold = 6,
  ProcedureTurn = 7,
  TrackToFix = 8,
  DirectToFix = 10,
  FromFix = 11,
};

// What ends a leg. Value 1 does not occur.
enum class LegTermination : uint8_t {
  None = 0,
  Altitude = 2,
  Fix = 3,
  Radial = 4,
  DmeDistance = 5,
  Manual = 6,
  DistanceFromFix = 7,
  Intercept = 8,
};

struct LegTypeRow {
  char code[3];
  LegPathKind path;
  LegTermination termination;
};

// The table the look-ups scan; its last row ("GP", the glide-path marker) is
// never matched, so that code classifies as unknown.
inline constexpr int kLegTypeRows = 24;
inline constexpr int kLegTypeRowsScanned = 23;
extern const LegTypeRow LegTypeTable[kLegTypeRows];

// The kinds of a plan entry's code: the first two characters are compared,
// case-sensitively, with the table; null, a code shorter than two characters
// or one not listed gives 0.
uint8_t GetLegPathKind(const char* code);
uint8_t GetLegTerminationKind(const char* code);

// FMCPathChunk::type.
enum PathChunkType : uint8_t {
  kChunkEmpty = 0,     // nothing to fly
  kChunkStraight = 1,  // great circle from start to end
  kChunkArc = 2,       // about the centre with the radius
};

// FMCPathChunk::flags.
enum PathChunkFlags : uint16_t {
  ChunkTurnLeft = 0x0001,        // arc flown counter-clockwise
  ChunkTurnRight = 0x0002,       // arc flown clockwise
  ChunkNoAnticipation = 0x0004,  // sequenced only within 0.1 nm of the end
  ChunkHoldLoop = 0x0010,        // last chunk of a holding circuit
  ChunkInPlan = 0x0020,          // part of the displayed route
  ChunkFromFix = 0x0040,
  ChunkManual = 0x0080,          // ends only by pilot action
  ChunkStartValid = 0x0100,
  ChunkEndValid = 0x0200,
  ChunkProcedureTurn = 0x0400,   // chunk of a course-reversal pattern
};
