#include "panels/vc/Sheet3MouseAreas.h"

#include "host/gauges/layer/MouseAreaTable.h"
#include "panels/vc/Sheet3Arcdu.h"
#include "panels/vc/Sheet3CduKeys.h"
#include "panels/vc/Sheet3DisplayPanels.h"
#include "panels/vc/Sheet3Pedestal.h"
#include "panels/vc/Sheet3RadioWxr.h"
#include "panels/vc/Sheet3TestTrimHgs.h"

gauge::MouseRect Sheet3MouseAreaTable[kSheet3MouseAreaCapacity] = {};

namespace {

// The controls in the order the host reads them: glareshield and pedestal
// panels from left to right, then the trims, the lighting knobs, the popup
// row, the test switches, the HGS keys and the texts over lamps.
size_t FillSheet3MouseAreaTable() {
  MouseAreaTableBuilder table(Sheet3MouseAreaTable, kSheet3MouseAreaCapacity);
  table.Controls(AhrsControlAreas());
  table.Controls(PedestalPushbuttonAreas());
  table.Controls(EfisControlPanelAreas(0));
  table.Controls(EfisControlPanelAreas(1));
  table.Controls(SystemDisplayPanelAreas());
  table.Controls(ArcduControlAreas(0));
  table.Controls(ArcduControlAreas(1));
  table.Controls(CduKeyAreas(0));
  table.Controls(CduKeyAreas(1));
  table.Controls(TrimSwitchAreas());
  table.Controls(InstrumentLightingAreas());
  table.Controls(StandbyVhfAreas());
  table.Controls(WeatherRadarAreas());
  table.Controls(PopupButtonAreas());
  table.Controls(TestSwitchAreas());
  table.Controls(HgsKeyAreas());
  for (const MouseAreaEntry& e : PedestalTooltipOnlyAreas()) table.TooltipOnly(e.area, e.tooltip);
  return table.Finish();
}

// The module's load fills the table (static initialisation, before the
// host can call the linkage).
const size_t g_rows = FillSheet3MouseAreaTable();

}  // namespace

size_t Sheet3MouseAreaRows() { return g_rows; }
