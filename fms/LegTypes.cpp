#include "fms/LegTypes.h"

const LegTypeRow LegTypeTable[kLegTypeRows] = {
    {"VA", LegPathKind::Heading, LegTermination::Altitude},
    {"VD", LegPathKind::Heading, LegTermination::DmeDistance},
    {"VI", LegPathKind::Heading, LegTermination::Intercept},
    {"VM", LegPathKind::Heading, LegTermination::Manual},
    {"VR", LegPathKind::Heading, LegTermination::Radial},
    {"CF", LegPathKind::Course, LegTermination::Fix},
    {"CA", LegPathKind::Course, LegTermination::Altitude},
    {"CD", LegPathKind::Course, LegTermination::DmeDistance},
    {"CI", LegPathKind::Course, LegTermination::Intercept},
    {"CR", LegPathKind::Course, LegTermination::Radial},
    {"FA", LegPathKind::FromFix, LegTermination::Altitude},
    {"FC", LegPathKind::FromFix, LegTermination::DistanceFromFix},
    {"FD", LegPathKind::FromFix, LegTermination::DmeDistance},
    {"FM", LegPathKind::FromFix, LegTermination::Manual},
    {"IF", LegPathKind::InitialFix, LegTermination::Fix},
    {"PI", LegPathKind::ProcedureTurn, LegTermination::Fix},
    {"AF", LegPathKind::Arc, LegTermination::Radial},
    {"DF", LegPathKind::DirectToFix, LegTermination::Fix},
    {"TF", LegPathKind::TrackToFix, LegTermination::Fix},
    {"HA", LegPathKind::Hold, LegTermination::Altitude},
    {"HF", LegPathKind::Hold, LegTermination::Fix},
    {"HM", LegPathKind::Hold, LegTermination::Manual},
    {"RF", LegPathKind::Arc, LegTermination::Fix},
    {"GP", LegPathKind::None, LegTermination::None},
};

namespace {

const LegTypeRow* FindLegType(const char* code) {
  if (!code || code[0] == 0 || code[1] == 0) return nullptr;
  for (int i = 0; i < kLegTypeRowsScanned; ++i) {
    if (LegTypeTable[i].code[0] == code[0] && LegTypeTable[i].code[1] == code[1]) return &LegTypeTable[i];
  }
  return nullptr;
}

}  // namespace

uint8_t GetLegPathKind(const char* code) {
  const LegTypeRow* row = FindLegType(code);
  return row ? static_cast<uint8_t>(row->path) : 0;
}

uint8_t GetLegTerminationKind(const char* code) {
  const LegTypeRow* row = FindLegType(code);
  return row ? static_cast<uint8_t>(row->termination) : 0;
}
