#include "fms/LegTypes.h"

namespace {

struct LegType {
  char code[3];
  uint8_t path;
  uint8_t termination;
};

// "GP" (glide-path marker entries) is deliberately absent: it classifies as
// an unknown code.
constexpr LegType kLegTypes[] = {
    {"VA", kPathHeading, kEndAltitude},        {"VD", kPathHeading, kEndDmeDistance},
    {"VI", kPathHeading, kEndIntercept},       {"VM", kPathHeading, kEndManual},
    {"VR", kPathHeading, kEndRadial},          {"CF", kPathCourse, kEndFix},
    {"CA", kPathCourse, kEndAltitude},         {"CD", kPathCourse, kEndDmeDistance},
    {"CI", kPathCourse, kEndIntercept},        {"CR", kPathCourse, kEndRadial},
    {"FA", kPathFromFix, kEndAltitude},        {"FC", kPathFromFix, kEndDistanceFromFix},
    {"FD", kPathFromFix, kEndDmeDistance},     {"FM", kPathFromFix, kEndManual},
    {"IF", kPathInitialFix, kEndFix},          {"PI", kPathProcedureTurn, kEndFix},
    {"AF", kPathArc, kEndRadial},              {"DF", kPathDirectToFix, kEndFix},
    {"TF", kPathTrackToFix, kEndFix},          {"HA", kPathHold, kEndAltitude},
    {"HF", kPathHold, kEndFix},                {"HM", kPathHold, kEndManual},
    {"RF", kPathArc, kEndFix},
};

const LegType* FindLegType(const char* code) {
  if (!code || code[0] == '\0' || code[1] == '\0') return nullptr;
  for (const LegType& t : kLegTypes) {
    if (t.code[0] == code[0] && t.code[1] == code[1]) return &t;
  }
  return nullptr;
}

}  // namespace

uint8_t GetLegPathKind(const char* code) {
  const LegType* t = FindLegType(code);
  return t ? t->path : 0;
}

uint8_t GetLegTerminationKind(const char* code) {
  const LegType* t = FindLegType(code);
  return t ? t->termination : 0;
}
