#include "panels/vc/Sheet2MouseAreas.h"

#include "panels/vc/MouseAreaTable.h"
#include "panels/vc/Sheet2FlightGuidance.h"
#include "panels/vc/Sheet2Glareshield.h"

gauge::MouseRect VCSheet2MouseAreaTable[kVCSheet2MouseAreaRows] = {};

namespace {

size_t FillVCSheet2MouseAreaTable() {
  MouseAreaTableBuilder table(VCSheet2MouseAreaTable, kVCSheet2MouseAreaRows);
  table.Controls(VCSheet2GlareshieldFirstAreas());
  table.Controls(VCSheet2FlightGuidanceAreas());
  table.Controls(VCSheet2GlareshieldSecondAreas());
  // The lighting, air-conditioning, overhead and pedestal controls go here,
  // before the autopilot cancels.
  table.Controls(VCSheet2AutopilotCancelAreas());
  return table.Finish();
}

// The module's load fills the table (static initialisation, before the
// host can call the linkage).
const size_t g_rows = FillVCSheet2MouseAreaTable();

}  // namespace

size_t VCSheet2MouseAreaRowCount() { return g_rows; }
