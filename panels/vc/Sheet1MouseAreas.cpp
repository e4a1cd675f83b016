#include "panels/vc/Sheet1MouseAreas.h"

#include "host/gauges/layer/MouseAreaTable.h"
#include "panels/vc/Sheet1Controls.h"

gauge::MouseRect VCSheet1MouseAreaTable[kVCSheet1MouseAreaRows] = {};

namespace {

size_t FillVCSheet1MouseAreaTable() {
  MouseAreaTableBuilder table(VCSheet1MouseAreaTable, kVCSheet1MouseAreaRows);
  table.Controls(VCSheet1ControlAreas());
  return table.Finish();
}

// The module's load fills the table (static initialisation, before the
// host can call the linkage).
const size_t g_rows = FillVCSheet1MouseAreaTable();

}  // namespace

size_t VCSheet1MouseAreaRowCount() { return g_rows; }
