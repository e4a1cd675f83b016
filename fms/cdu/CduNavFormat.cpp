#include <cstdio>

#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"

namespace {

// A hold's ident: its recommended navaid, "/H", and "*" when it is flown over.
void FormatHoldIdent(const tFMS_waypoint& entry, char* out, size_t size) {
  snprintf(out, size, "%.*s/H%s", NavSearchResult::kIdentChars - 1, entry.navaid.ident, entry.fly_over ? "*" : "");
}

}  // namespace

void CFMSSystem::WritePlanEntryIdent(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row,
                                     uint8_t colour, uint8_t size) {
  if (static_cast<LegPathKind>(GetLegPathKind(entry.leg_code)) != LegPathKind::Hold) {
    WriteLegLabel(unit, entry, column, row, colour, size);
    return;
  }
  FormatHoldIdent(entry, cduTextBuffer, sizeof cduTextBuffer);
  WriteCduTextAt(unit, cduTextBuffer, column, row, cduWriteBlink ? cdu_screen::kMagenta : colour, size);
  cduWriteBlink = 0;
}
